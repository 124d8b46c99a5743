#pragma once

// The brush pressure curve as the stroke code uses it, on a 0-100 scale on
// both axes. The curve rules and the spline cache are the brush record
// helpers' (PressureCurve); this adds the brush-level calls and the dab size
// that pressure gives.

#include "PressureCurve.h"

#include <QJsonArray>

// The points themselves when they form a usable curve, else none.
orv::schema::CurvePoints validatedPressureCurve(const orv::schema::CurvePoints& points);
// Replaces the brush's curve by the validated points of the array.
void setPressureCurveFromJson(Brush& brush, const QJsonArray& array);
// The brush's validated points as {"x", "y"} objects; empty without a curve.
QJsonArray pressureCurveToJson(const Brush& brush);
// The pressure through the brush's curve: unchanged without a usable curve
// or for a pressure below 0 or not finite, else clamped to 0-100.
float applyPressureCurve(const Brush& brush, float pressure);
// The dual brush's pressure: its own curve when it keeps one
// (pressureCurveIndependent), else the main brush's.
float applyDualPressureCurve(const Brush& main, const Brush& dual, float pressure);

// Dab size for a pressure (0-100) before jitter, tilt and taper: from the
// brush's minimum to its maximum size along its width response. Brushes that
// ignore pressure give the maximum size.
float pressureDabSize(const Brush& brush, float pressure, int lineVersion);
