#pragma once

// A brush's pressure curve: 2 to 6 control points on 0-100 that map input
// pressure to output pressure, evaluated as a line or a cubic spline.

#include "BrushModel.pb.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace orv::schema {

struct CurvePoint {
    float x = 0;
    float y = 0;
};
using CurvePoints = std::vector<CurvePoint>;

// True for a curve that changes pressure: 2 to 6 finite points within 0-100
// with x strictly increasing (two points more than 0.005 apart), and not the
// identity (x 0 to 100 with every y equal to its x).
bool isUsableCurve(const CurvePoints& points);

CurvePoints curvePoints(const Brush& brush);
// Stores a usable curve, or clears the field.
void setCurvePoints(Brush& brush, const CurvePoints& points);

// The compact JSON array form [{"x":..,"y":..},...]; "[]" for no usable curve.
QString curveToJson(const CurvePoints& points);
// Reads the JSON array form; anything unusable gives an empty list.
CurvePoints curveFromJson(QStringView json);

// Maps pressure p (0-100). Without a usable curve, or for p below 0 or not
// finite, p is returned; a finite result is clamped to 0-100. Splines are
// kept in a process-wide cache of 16; any thread may call this.
float evaluateCurve(const CurvePoints& points, float pressure);
// Empties the spline cache; a canvas view does this when it goes away.
void clearPressureCurveCache();
std::size_t pressureCurveCacheSize();

// The brush whose curve drives `dual`, the dual brush of `main`.
const Brush& dualCurveSource(const Brush& main, const Brush& dual);

} // namespace orv::schema
