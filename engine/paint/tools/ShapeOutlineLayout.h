#pragma once

// The geometry behind a shape opened from a recognised stroke: where its
// control points start, how its outline points are spread along the shape
// after an edit, and the polyline that makes a drawn ellipse follow its
// true curve. Plain functions on plain lists, so that they are tested
// without a view.

#include "OrvGeometry.h"

#include <QList>

#include <cstdint>

class OrvPath;
struct RecognizedShape;

namespace shapeoutline {

// Cumulative arc length per degree of the ellipse (a cos θ, b sin θ):
// 361 entries, T[0] = 0.
QList<double> ellipseArcTable(double a, double b);
// The table for (a, b), rebuilt only when they changed.
const QList<double>& cachedArcTable(QList<double>& table, float built[2], float a, float b);

// Where a closed polygon outline starts: the first outline point projected
// onto the closing edge (last vertex to first vertex).
struct LineStart {
    int vertex = -1;
    float fraction = 0.0f;
};
LineStart lineStart(const OrvPoint& firstOutline, const QList<OrvPoint>& vertices);

// Where an ellipse outline starts, as a fraction of the perimeter, and
// which way it runs. fraction stays -1 for a degenerate ellipse.
struct EllipseStart {
    double fraction = -1.0;
    bool forward = true;
};
// ctrl: the ellipse's four axis ends (view pixels); outline in view pixels.
EllipseStart ellipseStart(const QList<OrvPoint>& ctrl, const QList<OrvPoint>& outline, QList<double>& table,
                          float built[2]);

// Moves the outline points (positions only) evenly along the polyline, in
// walk order, turns times round when closed. The start of a closed walk is
// startVertex at startFraction along its edge. edgeLengths receives the
// lengths of the edges walked over.
void spreadOnPolyline(QList<OrvPoint>& outline, QList<OrvPoint> vertices, bool closed, double turns,
                      int startVertex, float startFraction, QList<double>* edgeLengths);
// ctrl: the four axis ends; the outline at equal arc length from the start.
void spreadOnEllipse(QList<OrvPoint>& outline, const QList<OrvPoint>& ctrl, double startFraction, bool forward,
                     double turns, QList<double>& table, float built[2]);
// ctrl: the four axis ends, then the arc's two ends; always the side longer
// than half the ellipse.
void spreadOnMajorArc(QList<OrvPoint>& outline, const QList<OrvPoint>& ctrl, bool fromSecondEnd);
// ctrl: start, a point on the arc, end (a quadratic through the middle one).
void spreadOnMinorArc(QList<OrvPoint>& outline, const QList<OrvPoint>& ctrl);

// The recognised vertices (already in the control points' space) turned
// into the control points of a shape type; MinorArc takes its three points
// from the outline when it has more than two.
QList<OrvPoint> initialControlPoints(int shapeType, const QList<OrvPoint>& vertices, const QList<OrvPoint>& outline);

// The major arc's test. ctrl: the four axis ends (canvas pixels); s, m, e:
// the arc's start, middle and end. Either appends the two arc ends projected
// onto the ellipse (stays a major arc) or answers the three points of a
// minor arc.
struct ArcChoice {
    bool minor = false;
    QList<OrvPoint> points; // the new control points
};
ArcChoice chooseArc(const QList<OrvPoint>& ctrl, const OrvPoint& s, const OrvPoint& m, const OrvPoint& e,
                    const QList<OrvPoint>& outline);

// A channel of the drawn path (taper, taper2 or tilt of each point) laid
// onto the outline by arc length. Empty when a value is not finite, when
// every value is the default or when the path is empty.
enum class Channel { Taper, Taper2, Tilt };
QList<float> resampleChannel(const OrvPath& drawn, Channel channel, const QList<OrvPoint>& outline);

// The polyline a drawn ellipse is stroked along. ctrl: its four axis ends
// in canvas pixels; outline in canvas pixels. Each guide point carries the
// fractional index of the outline point it belongs to.
struct GuideGeometry {
    double centre[2] = {0, 0};
    double u[2] = {0, 0};
    double v[2] = {0, 0};
    double cross = 0;
    double tolSq = 0;
    int32_t budget = 0;
    int32_t source = 0;
    double lastAngle = 0;
    double arcStart = 0;
    double arcSpan = 0;
};
constexpr int kGuideLimit = 2048;
// Empty when the ellipse is degenerate or the outline has fewer than two
// points. arcTable is rebuilt only when the axes changed.
QList<float> buildEllipseGuide(const QList<OrvPoint>& ctrl, const QList<OrvPoint>& outline, float zoom,
                               QList<double>& arcTable, double arcTableFor[3], GuideGeometry& geometry);

// Linear interpolation of a per-outline-point list at a fractional index;
// past the end the default, the next value past the end the current one.
float valueAtIndex(const QList<float>& list, double z, float defaultValue);

// What a recognised stroke opens as in the shape tool: the key's line type
// (DrawLine.LineType), the shape type, its vertices (view pixels) and its
// rotation in degrees. False for a kind that opens nothing or for missing
// vertex data.
struct RecognizedOpening {
    int lineType = 0;
    int shapeType = 0;
    QList<OrvPoint> vertices;
    float angleDeg = 0.0f;
};
bool openingFor(const RecognizedShape& shape, RecognizedOpening& out);

} // namespace shapeoutline
