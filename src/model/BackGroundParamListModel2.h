#pragma once

#include "model/BackGroundParamModel.h"
#include "olm/QOlm.h"

namespace orv::app {

// The papers on the canvas-creation pages: the presets to pick from; the
// pick is only remembered, never applied. GUI thread only.
class BackGroundParamListModel2 : public qolm::QOlm<BackGroundParamModel> {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)

public:
    explicit BackGroundParamListModel2(QObject* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int value);

    // Lists the engine's presets afresh and selects the first.
    Q_INVOKABLE void loadData();

signals:
    void currentIndexChanged();

private:
    int m_currentIndex = -1;
};

} // namespace orv::app
