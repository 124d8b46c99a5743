#include "model/BackGroundParamModel.h"
#include "model/StoreProperty.h"

#include <QBuffer>
#include <QByteArray>

namespace orv::app {

namespace {

QString pngDataUrl(const QImage& image)
{
    QByteArray png;
    if (!image.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

BackGroundParamModel::BackGroundParamModel(QObject* parent) : QObject(parent) {}

void BackGroundParamModel::fill(BackGroundParams* paper)
{
    setParams(paper);
    if (!paper)
        return;
    setSourceIndex(paper->getIndex());
    setIconPath(pngDataUrl(paper->getIconImage(kIconSize, kIconSize)));
    setName(paper->getName());
    setAlphaPercent(paper->getAlphaPercent());
    setLightPercent(paper->getLightPercent());
    setShadowPercent(paper->getShadowPercent());
    setDepositionPercent(paper->getDepositionPercent());
    setScalePercent(paper->getScalePercent());
}

void BackGroundParamModel::setSourceIndex(int value)
{
    storeProperty(this, m_sourceIndex, value, &BackGroundParamModel::sourceIndexChanged);
}

void BackGroundParamModel::setIconPath(const QString& value)
{
    storeProperty(this, m_iconPath, value, &BackGroundParamModel::iconPathChanged);
}

void BackGroundParamModel::setName(const QString& value)
{
    storeProperty(this, m_name, value, &BackGroundParamModel::nameChanged);
}

void BackGroundParamModel::setAlphaPercent(float value)
{
    storeProperty(this, m_alphaPercent, value, &BackGroundParamModel::alphaPercentChanged);
}

void BackGroundParamModel::setLightPercent(float value)
{
    storeProperty(this, m_lightPercent, value, &BackGroundParamModel::lightPercentChanged);
}

void BackGroundParamModel::setShadowPercent(float value)
{
    storeProperty(this, m_shadowPercent, value, &BackGroundParamModel::shadowPercentChanged);
}

void BackGroundParamModel::setDepositionPercent(float value)
{
    storeProperty(this, m_depositionPercent, value, &BackGroundParamModel::depositionPercentChanged);
}

void BackGroundParamModel::setScalePercent(float value)
{
    storeProperty(this, m_scalePercent, value, &BackGroundParamModel::scalePercentChanged);
}

void BackGroundParamModel::setParams(BackGroundParams* value)
{
    storeProperty(this, m_params, value, &BackGroundParamModel::paramsChanged);
}

QImage BackGroundParamModel::iconImage(int width, int height) const
{
    return m_params ? m_params->getIconImage(width, height) : QImage();
}

} // namespace orv::app
