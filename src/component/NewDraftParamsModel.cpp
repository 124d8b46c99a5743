#include "component/NewDraftParamsModel.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace orv::app {

NewDraftParamsModel::NewDraftParamsModel(QObject* parent) : QObject(parent) {}

std::optional<int> NewDraftParamsModel::truncatedToInt(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    // A cast of a value outside the int range is undefined; hold it at the
    // nearest end instead.
    const double t = std::trunc(value);
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(t);
}

bool NewDraftParamsModel::storeSize(int& field, float value)
{
    // Compared as written, so 1920.5 after 1920 announces again.
    if (float(field) == value)
        return false;
    const std::optional<int> stored = truncatedToInt(value);
    if (!stored) {
        qWarning() << "NewDraftParamsModel: canvas size refused, not a number";
        return false;
    }
    field = *stored;
    return true;
}

void NewDraftParamsModel::setWidth(float width)
{
    if (storeSize(m_params.width, width))
        emit WidthChanged();
}

void NewDraftParamsModel::setHeight(float height)
{
    if (storeSize(m_params.height, height))
        emit HeightChanged();
}

void NewDraftParamsModel::setUnit(int unit)
{
    if (m_params.unit == unit)
        return;
    m_params.unit = unit;
    emit UnitChanged();
}

void NewDraftParamsModel::writeUnit(float unit)
{
    if (const std::optional<int> value = truncatedToInt(unit))
        setUnit(*value);
    else
        qWarning() << "NewDraftParamsModel: unit refused, not a number";
}

void NewDraftParamsModel::setPPi(int ppi)
{
    if (m_params.ppi == ppi)
        return;
    m_params.ppi = ppi;
    emit PPiChanged();
}

void NewDraftParamsModel::writePPi(float ppi)
{
    if (const std::optional<int> value = truncatedToInt(ppi))
        setPPi(*value);
    else
        qWarning() << "NewDraftParamsModel: resolution refused, not a number";
}

void NewDraftParamsModel::setType(int type)
{
    if (m_params.type == type)
        return;
    m_params.type = type;
    emit TypeChanged();
}

void NewDraftParamsModel::setBackgroundIndex(int index)
{
    if (m_params.backgroundIndex == index)
        return;
    m_params.backgroundIndex = index;
    emit backgroundIndexChanged();
}

void NewDraftParamsModel::setCreateFromImages(const QStringList& images)
{
    m_params.createFromImages = images;
    emit createFromImagesChanged();
}

void NewDraftParamsModel::setCreateFromPsd(const QString& path)
{
    m_params.createFromPsd = path;
    emit createFromPsdChanged();
}

void NewDraftParamsModel::setCreateFromGif(const QString& path)
{
    m_params.createFromGif = path;
    emit createFromGifChanged();
}

void NewDraftParamsModel::setTitle(const QString& title)
{
    m_params.title = title;
    emit titleChanged();
}

void NewDraftParamsModel::setWigglyDraw(bool on)
{
    if (m_params.wigglyDraw == on)
        return;
    m_params.wigglyDraw = on;
    emit wigglyDrawChanged();
}

void NewDraftParamsModel::setIsAnimDraft(bool on)
{
    if (m_params.isAnimDraft == on)
        return;
    m_params.isAnimDraft = on;
    emit isAnimDraftChanged();
}

void NewDraftParamsModel::setAnimFrameRate(int rate)
{
    if (m_params.animFrameRate == rate)
        return;
    m_params.animFrameRate = rate;
    emit animFrameRateChanged();
}

void NewDraftParamsModel::setAnimTimeSec(float seconds)
{
    if (m_params.animTimeSec == seconds)
        return;
    m_params.animTimeSec = seconds;
    emit animTimeSecChanged();
}

void NewDraftParamsModel::setColorSpace(const QString& name)
{
    if (m_params.colorSpace == name)
        return;
    m_params.colorSpace = name;
    emit colorSpaceChanged();
}

} // namespace orv::app
