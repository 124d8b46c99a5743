#pragma once

#include "BackGroundParams.h"

#include <QImage>
#include <QObject>
#include <QString>

namespace orv::app {

// One background paper for the screens: the engine preset it stands for
// (never owned; presets live for the process) and the values shown for it.
// Writes emit only when the value differs (floats compared exactly).
class BackGroundParamModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int sourceIndex READ sourceIndex WRITE setSourceIndex NOTIFY sourceIndexChanged)
    Q_PROPERTY(QString iconPath READ iconPath WRITE setIconPath NOTIFY iconPathChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(float alphaPercent READ alphaPercent WRITE setAlphaPercent NOTIFY alphaPercentChanged)
    Q_PROPERTY(float lightPercent READ lightPercent WRITE setLightPercent NOTIFY lightPercentChanged)
    Q_PROPERTY(float shadowPercent READ shadowPercent WRITE setShadowPercent NOTIFY shadowPercentChanged)
    Q_PROPERTY(
        float depositionPercent READ depositionPercent WRITE setDepositionPercent NOTIFY depositionPercentChanged)
    Q_PROPERTY(float scalePercent READ scalePercent WRITE setScalePercent NOTIFY scalePercentChanged)
    Q_PROPERTY(BackGroundParams* params READ params WRITE setParams NOTIFY paramsChanged)

public:
    static constexpr int kIconSize = 60;

    explicit BackGroundParamModel(QObject* parent = nullptr);

    // Takes every value from the paper, each with its signal: the paper,
    // index, icon as a PNG data URL, name, then the five strengths.
    void fill(BackGroundParams* paper);

    int sourceIndex() const { return m_sourceIndex; }
    void setSourceIndex(int value);
    QString iconPath() const { return m_iconPath; }
    void setIconPath(const QString& value);
    QString name() const { return m_name; }
    void setName(const QString& value);
    float alphaPercent() const { return m_alphaPercent; }
    void setAlphaPercent(float value);
    float lightPercent() const { return m_lightPercent; }
    void setLightPercent(float value);
    float shadowPercent() const { return m_shadowPercent; }
    void setShadowPercent(float value);
    float depositionPercent() const { return m_depositionPercent; }
    void setDepositionPercent(float value);
    float scalePercent() const { return m_scalePercent; }
    void setScalePercent(float value);
    BackGroundParams* params() const { return m_params; }
    void setParams(BackGroundParams* value);

    // The paper's icon at that size; a null image without a paper.
    Q_INVOKABLE QImage iconImage(int width, int height) const;

signals:
    void sourceIndexChanged();
    void iconPathChanged();
    void nameChanged();
    void alphaPercentChanged();
    void lightPercentChanged();
    void shadowPercentChanged();
    void depositionPercentChanged();
    void scalePercentChanged();
    void paramsChanged();

private:
    int m_sourceIndex = 0;
    QString m_iconPath;
    QString m_name;
    float m_alphaPercent = -1.f;
    float m_lightPercent = -1.f;
    float m_shadowPercent = -1.f;
    float m_depositionPercent = -1.f;
    float m_scalePercent = -1.f;
    BackGroundParams* m_params = nullptr;
};

} // namespace orv::app
