#include "StrokePressure.h"

#include "BrushSizeRules.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

using orv::schema::CurvePoints;

orv::schema::CurvePoints validatedPressureCurve(const CurvePoints& points)
{
    return orv::schema::isUsableCurve(points) ? points : CurvePoints{};
}

void setPressureCurveFromJson(Brush& brush, const QJsonArray& array)
{
    const QString text = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    orv::schema::setCurvePoints(brush, orv::schema::curveFromJson(text));
}

QJsonArray pressureCurveToJson(const Brush& brush)
{
    QJsonArray out;
    for (const orv::schema::CurvePoint& p : validatedPressureCurve(orv::schema::curvePoints(brush)))
        out.append(QJsonObject{{QStringLiteral("x"), double(p.x)}, {QStringLiteral("y"), double(p.y)}});
    return out;
}

float applyPressureCurve(const Brush& brush, float pressure)
{
    if (brush.pressurecurvepoints_size() == 0)
        return pressure;
    return orv::schema::evaluateCurve(orv::schema::curvePoints(brush), pressure);
}

float applyDualPressureCurve(const Brush& main, const Brush& dual, float pressure)
{
    return applyPressureCurve(orv::schema::dualCurveSource(main, dual), pressure);
}

namespace {

bool newEngine(const Brush& brush)
{
    return brush.enginever() >= 1;
}

float maxDabSize(const Brush& brush)
{
    if (!newEngine(brush) && !brush.useshape())
        return brush.width() * (1.0f + 0.2f * (1.0f - brush.hardness()));
    return brush.width();
}

float minDabSize(const Brush& brush, int lineVersion)
{
    const bool percent = brush.pressusepercent() || (newEngine(brush) && lineVersion > 22);
    if (percent)
        return maxDabSize(brush) * brush.smallwidthpercent();
    return std::min(brush.maxwidth(), brush.smallwidth());
}

} // namespace

float pressureDabSize(const Brush& brush, float pressure, int lineVersion)
{
    const float maxSize = maxDabSize(brush);
    if (!(brush.ver() < 8 || brush.supportpressure()))
        return maxSize;
    const float p = std::isfinite(pressure) ? pressure / 100.0f : 1.0f;
    const orv::schema::PressureResponse response = orv::schema::pressureResponse(brush.widthpressfunc());
    const float w = (1.0f - p) * response.lower + p * response.upper;
    const float minSize = minDabSize(brush, lineVersion);
    return (maxSize - minSize) * w + minSize;
}
