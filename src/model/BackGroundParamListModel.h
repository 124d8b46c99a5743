#pragma once

#include "model/BackGroundParamModel.h"
#include "olm/QOlm.h"

namespace orv::app {

// The drawing window's paper panel: every preset with the canvas's current
// paper marked. Choosing a paper, and changing a strength of the chosen
// one, applies it to the canvas at once. GUI thread only.
class BackGroundParamListModel : public qolm::QOlm<BackGroundParamModel> {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)

public:
    explicit BackGroundParamListModel(QObject* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int value);

    // Empties the list, then asks the current view for the canvas's paper
    // and lists the presets when the answer comes; nothing without a view.
    Q_INVOKABLE void loadData();

signals:
    void currentIndexChanged();

private:
    void fillFrom(int canvasPaperIndex);
    void applyCurrent();
    void applyStrength(BackGroundParamModel* item, void (BackGroundParams::*setter)(float), float value);

    int m_currentIndex = -1;
    // Answers of loads that a later load replaced are dropped.
    quint64 m_loadSerial = 0;
};

} // namespace orv::app
