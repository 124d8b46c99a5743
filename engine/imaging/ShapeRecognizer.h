#pragma once

// Turns a freehand stroke into a geometric shape: a line, rectangle,
// polygon, ellipse, arc or open polyline, or nothing. The canvas view owns
// one recogniser for its life, feeds it every pointer position of a stroke
// and, when the pen rests, is called back to ask for a recognition. The
// result carries the shape's parameters and an outline resampled from them
// that keeps the stroke's pressure profile. Render thread only; the pause
// timer's delayed function only queues a job back onto it.
//
// Positions are the input events' view pixels.

#include "Math.h"
#include "OrvGeometry.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <limits>

class PaintContext;

struct RecognizedShapeKind {
    enum : int {
        None = 0,
        Line = 1,       // two vertices
        Rectangle = 3,  // four vertices
        Polygon = 5,    // closed, 3 to 16 vertices
        Ellipse = 6,    // a circle has equal semi-axes
        EllipseArc = 7, // arc of the fitted ellipse or circle
        Polyline = 10,  // open, 3 to 16 vertices
        CircleArc = 11, // arc of the circle through start, middle and end
    };
};

struct ShapeEllipse {
    ShapeEllipse(float cx, float cy, float rx, float ry, float angle);
    virtual ~ShapeEllipse() = default;

    float angle = 0.0f; // rotation in degrees
    float cx = 0.0f;
    float cy = 0.0f;
    float rx = 0.0f;
    float ry = 0.0f;
    QList<OrvPoint> corners; // of the unrotated bounding box
};

struct ShapeArc : ShapeEllipse {
    ShapeArc(float cx, float cy, float rx, float ry, float angle, float x0, float y0, float x1, float y1, float x2,
             float y2);

    OrvPoint start;
    OrvPoint middle;
    OrvPoint end;
};

// The result of a recognition. The caller takes over the records behind
// `vertices`, `ellipse` and `arc`; this value owns only `points`.
struct RecognizedShape {
    int kind = RecognizedShapeKind::None;
    QList<OrvPoint>* vertices = nullptr; // positions only
    ShapeEllipse* ellipse = nullptr;
    ShapeArc* arc = nullptr;
    QList<OrvPoint> points; // the outline with pressures
    double turns = 1.0;     // how often the outline runs round the shape
};

// The analysis of the stroke points from `begin` to `end`.
struct StrokeSegment {
    int32_t begin = 0;
    int32_t end = 0;
    int32_t farthest = 0; // interior point farthest from the chord; 0 when none lies off it
    bool split = false;   // that point lies farther than the tolerance
    QList<OrvPoint> reduced; // the run thinned to points more than the tolerance apart
    QList<double> bends;     // signed angle per point of `reduced`
    int32_t positiveBends = 0;
    int32_t negativeBends = 0;
    double bendBalance = 0.0; // near 1: the run bends one way throughout
};

// One outline builder's product.
struct ShapeOutline {
    QList<OrvPoint> points;
    QList<float> pressures;
    QList<float> secondaryPressures;
    double turns = 1.0;
};

// What the recogniser needs of its canvas view and host. The view fills it
// when it sets up its shape tool; tests fill it with fakes.
struct ShapeRecognizerLinks {
    // The open draft's canvas size and the view's size, in pixels.
    std::function<QSizeF()> canvasSize;
    std::function<QSizeF()> viewSize;
    // Runs fn after ms milliseconds, through the host's thread so that
    // input waiting there comes first (OrvGLView::postDelayed).
    std::function<void(int ms, std::function<void()> fn)> delay;
    // Queues a named job for the render thread (OrvGLView::queueEvent);
    // without it the paint context's view queues it.
    std::function<void(std::function<void()> job, const QString& name)> queueEvent;
    // Host settings: the rest time before the pause check, and whether a
    // shape keeps the stroke's pressures (else they all become 100).
    std::function<int()> line2ShapeDelayMs;
    std::function<bool()> line2ShapeSupportPress;
};

class ShapeRecognizer {
public:
    static constexpr int kMaxPoints = 1000;
    static constexpr qint64 kMaxStrokeMs = 5800;
    static constexpr int kDefaultDelayMs = 500; // when the host setting is not reachable

    ShapeRecognizer();

    void init(PaintContext* context, std::function<void()> onPause);
    void setLinks(ShapeRecognizerLinks links);

    // Starts a new stroke.
    void reset();
    // Appends a stroke point made at timeMs (the input's own clock) and,
    // with arm, (re)arms the pause check. A point that came later than the
    // rest time after the arming runs the check first: the pen rested there.
    void addPt(float x, float y, float pressure, bool arm, float secondaryPressure, qint64 timeMs);
    // The stroke ends at timeMs: when the pen had rested long enough by
    // then, the pause check runs first. True when it ran.
    bool endAt(qint64 timeMs);
    // Voids pending pause checks and ignores later points until reset.
    void cancelPending();
    // Classifies the current stroke; keeps the stroke.
    RecognizedShape recognize();

    // --- Measures and tests, named because the outline sampling and the
    // tests use them ---
    StrokeSegment analyzeSegment(int begin, int end, float tolerance) const;
    static double angleAt(const OrvPoint& vertex, const OrvPoint& a, const OrvPoint& b);
    static double distance(const OrvPoint& a, const OrvPoint& b);
    double ellipseError(double cx, double cy, double a, double b, double rotation) const;
    double circleError(double cx, double cy, double r) const;
    double polylineError(const QList<OrvPoint>& vertices, bool closed) const;
    bool isStraight(const StrokeSegment& segment, const OrvPoint& a, const OrvPoint& b) const;
    bool isSmoothCurve(const QList<OrvPoint>& vertices, const QList<int>& indices, bool closed, bool loop,
                       bool strict) const;
    bool isSmoothOpenCurve(const QList<OrvPoint>& vertices, const QList<int>& indices) const;
    bool closesLoop() const;
    static QList<float> circleThrough(float x0, float y0, float x1, float y1, float x2, float y2);
    QList<float> fitCircle() const;

    // --- Outline sampling ---
    static float valueAtLength(const QList<double>& cum, const QList<float>& values, double total, double u);
    float nearestPressure(float x, float y, bool secondary) const;
    OrvPoint pointAtLength(const QList<double>& cum, double s) const;
    OrvPoint pointAtLengthWrapped(const QList<double>& cum, double length, double s, bool closed) const;
    ShapeOutline lineOutline(const OrvPoint& a, const OrvPoint& b) const;
    ShapeOutline polygonOutline(QList<OrvPoint> vertices, bool closed) const;
    ShapeOutline ellipseOutline() const;
    ShapeOutline ellipseArcOutline(float cx, float cy, float rx, float ry, float angle,
                                   const QList<float>& arcPoints) const;
    ShapeOutline circleArcOutline(const QList<float>& arcPoints) const;
    static void smoothValues(QList<float>& values);

    PaintContext* context = nullptr;
    qint64 clockStartMs = -1; // the first point's input time; -1: not running
    qint64 armTimeMs = 0;     // input time of the arming point
    int64_t armedGeneration = -1; // the generation a pause check waits with
    int64_t generation = 0;
    OrvPoint armPoint;
    bool hasArmPoint = false;
    int kind = RecognizedShapeKind::None;
    QList<float> ellipseParams; // cx, cy, semi-axis a, semi-axis b, rotation in degrees
    QList<float> arcPoints;     // x0, y0, x1, y1, x2, y2
    QList<OrvPoint> points;
    std::function<void()> onPause;
    bool recognized = false;
    float minSize = 0.0f;
    float minExtent = 10.0f;
    float minGap = 2.0f;
    float armRadius = 3.0f;
    bool stopped = false;
    OrvRect bounds;

private:
    struct Classification;

    void armPauseCheck();
    void pauseCheck(int64_t expected);
    // Runs the pending pause check when the pen rested for the rest time
    // before the input at timeMs. True when it ran.
    bool restedBefore(qint64 timeMs);
    int hostDelayMs() const;
    bool hostSupportsPressure() const;
    float viewMax() const;

    // Steps of recognize().
    void simplify(Classification& c) const;
    void fitStrokeEllipse(Classification& c);
    void closeAndWind(Classification& c) const;
    void pruneStraightVertices(Classification& c) const;
    void classifyTwoVertices(Classification& c);
    void classifyClosed(Classification& c);
    void classifyOpen(Classification& c);
    void polylineFallback(Classification& c) const;
    void rectangleTest(Classification& c) const;
    bool nearlyStraightStroke() const;
    RecognizedShape assemble(Classification& c);

    // The stroke's cumulative length and the bend measures of the shape tests.
    QList<double> cumulativeLengths() const;
    double turnAt(const QList<double>& cum, const OrvPoint& q, double t, double s, bool closed, double length) const;
    bool windowBent(const QList<double>& cum, double from, double width, double k, bool closed, double length) const;

    ShapeRecognizerLinks m_links;
};

// What the recogniser's own source files share.
namespace shape_recognition {

inline constexpr double kTwoPi = 2.0 * Math::PI;

// The error of a shape that does not fit at all.
inline constexpr double kNoFit = std::numeric_limits<double>::max();

// A point of an ideal shape: no pressure yet, no secondary pressure.
inline OrvPoint position(double x, double y)
{
    return OrvPoint(float(x), float(y), 0.0f, 0.0f, 0.0f, -1.0f);
}

// Folds a step between two directions in [-pi, pi] back into that range.
inline double wrapAngle(double angle)
{
    if (angle > Math::PI)
        angle -= 2.0 * Math::PI;
    else if (angle < -Math::PI)
        angle += 2.0 * Math::PI;
    return angle;
}

} // namespace shape_recognition
