#include "ShapeRecognizer.h"

#include "GeometryHelpers.h"
#include "LeastSquares.h"
#include "PaintContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using shape_recognition::kNoFit;
using shape_recognition::position;

constexpr double kDegrees = 57.29577951308232; // per radian
const QString kPauseJob = QStringLiteral("ShapeRecognizer-pause");

float direction(const OrvPoint& from, const OrvPoint& to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}

// Rule P: the step from direction a1 to a2 turns the positive way.
bool positiveStep(double a1, double a2)
{
    if (a1 > 0.0)
        return a2 > a1 || a2 < a1 - Math::PI;
    return a1 < a2 && a2 < a1 + Math::PI;
}

} // namespace

// The state of one recognition, step by step.
struct ShapeRecognizer::Classification {
    int n = 0;
    float width = 0.0f;  // of the stroke's bounding box
    float height = 0.0f;
    StrokeSegment whole; // the whole stroke's analysis
    QList<OrvPoint> V;   // vertices
    QList<int> S;        // their stroke indices
    // The raw fit: centre, semi-axes (shorter, longer) and rotation.
    double qcx = 0.0, qcy = 0.0, qa = 0.0, qb = 0.0, qrot = 0.0;
    bool valid = false;
    double minor = 0.0;
    double major = 0.0;
    double axisRatio = 0.0;
    OrvPoint lastVertex;
    bool closed = false;
    double winding = 0.0; // degrees
    int kind = RecognizedShapeKind::None;
    QList<OrvPoint> vertices;

    double tb() const { return whole.bendBalance; }
    int far() const { return whole.farthest; }
};

ShapeEllipse::ShapeEllipse(float x, float y, float a, float b, float rotation)
    : angle(rotation), cx(x), cy(y), rx(a), ry(b)
{
    corners = {position(cx - rx, cy - ry), position(cx - rx, cy + ry), position(cx + rx, cy + ry),
               position(cx + rx, cy - ry)};
}

ShapeArc::ShapeArc(float x, float y, float a, float b, float rotation, float x0, float y0, float x1, float y1,
                   float x2, float y2)
    : ShapeEllipse(x, y, a, b, rotation), start(position(x0, y0)), middle(position(x1, y1)), end(position(x2, y2))
{
}

ShapeRecognizer::ShapeRecognizer() = default;

void ShapeRecognizer::init(PaintContext* paintContext, std::function<void()> pause)
{
    context = paintContext;
    onPause = std::move(pause);
}

void ShapeRecognizer::setLinks(ShapeRecognizerLinks links)
{
    m_links = std::move(links);
}

int ShapeRecognizer::hostDelayMs() const
{
    return m_links.line2ShapeDelayMs ? m_links.line2ShapeDelayMs() : kDefaultDelayMs;
}

bool ShapeRecognizer::hostSupportsPressure() const
{
    return m_links.line2ShapeSupportPress ? m_links.line2ShapeSupportPress() : true;
}

float ShapeRecognizer::viewMax() const
{
    const QSizeF size = m_links.viewSize ? m_links.viewSize() : QSizeF();
    return float(std::max(size.width(), size.height()));
}

void ShapeRecognizer::reset()
{
    ++generation;
    kind = RecognizedShapeKind::None;
    points.clear();
    minSize = 0.0f;
    hasArmPoint = false;
    recognized = false;
    stopped = false;
    clockStartMs = -1;
}

void ShapeRecognizer::cancelPending()
{
    ++generation;
    stopped = true;
}

void ShapeRecognizer::addPt(float x, float y, float pressure, bool arm, float secondaryPressure, qint64 timeMs)
{
    if (stopped || !onPause)
        return;
    if (restedBefore(timeMs) && stopped)
        return;
    if (points.size() >= kMaxPoints || (clockStartMs >= 0 && timeMs - clockStartMs >= kMaxStrokeMs)) {
        stopped = true;
        ++generation;
        return;
    }
    const OrvPoint point(x, y, pressure, 0.0f, 0.0f, secondaryPressure);
    if (points.isEmpty()) {
        const QSizeF canvas = m_links.canvasSize ? m_links.canvasSize() : QSizeF();
        double side = std::max(canvas.width(), canvas.height());
        if (!(side > 0.0)) {
            const QSizeF view = m_links.viewSize ? m_links.viewSize() : QSizeF();
            side = std::max(view.width(), view.height());
        }
        minSize = float(0.03 * side);
        bounds = OrvRect(x, y, x, y);
        clockStartMs = timeMs;
    } else {
        bounds.left = std::min(bounds.left, x);
        bounds.top = std::min(bounds.top, y);
        bounds.right = std::max(bounds.right, x);
        bounds.bottom = std::max(bounds.bottom, y);
    }
    points.append(point);

    if (!arm || recognized || points.size() <= 2)
        return;
    const float radiusSq = armRadius * armRadius;
    if (hasArmPoint) {
        const float dx = point.x - armPoint.x;
        const float dy = point.y - armPoint.y;
        if (dx * dx + dy * dy < radiusSq)
            return; // the pen has not moved far enough since the last arming
    }
    armPoint = point;
    hasArmPoint = true;
    armTimeMs = timeMs;
    armPauseCheck();
}

bool ShapeRecognizer::endAt(qint64 timeMs)
{
    return !stopped && onPause && restedBefore(timeMs);
}

bool ShapeRecognizer::restedBefore(qint64 timeMs)
{
    if (armedGeneration != generation || recognized || stopped || timeMs - armTimeMs < hostDelayMs())
        return false;
    // The timer still waiting comes too late: it is voided.
    pauseCheck(++generation);
    return true;
}

void ShapeRecognizer::armPauseCheck()
{
    const int64_t armed = ++generation;
    if (!m_links.delay)
        return;
    armedGeneration = armed;
    // The delayed function runs off the render thread: it reads nothing of
    // the recogniser and only queues the check back onto the render thread.
    const auto queue = m_links.queueEvent;
    PaintViewLink* view = context ? context->view : nullptr;
    m_links.delay(hostDelayMs(), [this, queue, view, armed] {
        auto job = [this, armed] { pauseCheck(armed); };
        if (queue)
            queue(job, kPauseJob);
        else if (view)
            view->queueEvent(job, kPauseJob, false);
    });
}

void ShapeRecognizer::pauseCheck(int64_t expected)
{
    if (generation != expected || recognized || stopped || points.isEmpty())
        return;
    armedGeneration = -1;
    const float dx = points.last().x - armPoint.x;
    const float dy = points.last().y - armPoint.y;
    if (dx * dx + dy * dy < armRadius * armRadius && onPause)
        onPause();
}

// --- Recognition ---

void ShapeRecognizer::simplify(Classification& c) const
{
    const float tol = std::min(8.0f, std::max(4.0f, ((c.width + c.height) * 0.5f) / 10.0f));
    QList<int> begins{0};
    QList<int> ends{c.n - 1};
    QList<StrokeSegment> runs;
    bool first = true;
    while (!begins.isEmpty()) {
        const int begin = begins.takeLast();
        const int end = ends.takeLast();
        StrokeSegment segment = analyzeSegment(begin, end, tol);
        if (first) {
            c.whole = segment;
            first = false;
        }
        if (segment.split) {
            // The left half is analysed next, so finished runs arrive in order.
            begins.append(segment.farthest);
            ends.append(segment.end);
            begins.append(segment.begin);
            ends.append(segment.farthest);
        } else {
            runs.append(segment);
        }
    }
    c.V.append(points[runs.first().begin]);
    c.S.append(runs.first().begin);
    for (const StrokeSegment& run : runs) {
        c.V.append(points[run.end]);
        c.S.append(run.end);
    }
}

void ShapeRecognizer::fitStrokeEllipse(Classification& c)
{
    std::vector<float> xs;
    std::vector<float> ys;
    xs.reserve(size_t(c.n));
    ys.reserve(size_t(c.n));
    double sumX = 0.0;
    double sumY = 0.0;
    for (const OrvPoint& p : points) {
        xs.push_back(p.x);
        ys.push_back(p.y);
        sumX += p.x;
        sumY += p.y;
    }
    std::vector<float> fit(5, 0.0f);
    fitEllipse(xs, ys, fit);
    const double shorter = fit[2];
    const double longer = fit[3];
    c.qcx = fit[0];
    c.qcy = fit[1];
    c.qa = shorter / 2.0;
    c.qb = longer / 2.0;
    c.qrot = fit[4];

    // Nearly equal axes snap to a circle.
    if (std::fabs(shorter - longer) < (shorter + longer) * 0.5 * 0.2) {
        const float r = float((shorter + longer) * 0.5 * 0.5);
        ellipseParams = {fit[0], fit[1], r, r, 0.0f};
    } else {
        ellipseParams = {fit[0], fit[1], float(shorter / 2.0), float(longer / 2.0), fit[4]};
    }

    const double a = ellipseParams[2];
    const double b = ellipseParams[3];
    c.minor = std::min(a, b);
    c.major = std::max(a, b);
    c.axisRatio = c.major > 0.0 ? c.minor / c.major : 0.0;
    const double centroidDistance
        = std::hypot(sumX / c.n - double(ellipseParams[0]), sumY / c.n - double(ellipseParams[1]));
    bool finite = true;
    for (float value : ellipseParams)
        finite = finite && std::isfinite(value);
    c.valid = finite && c.minor > 0.0 && c.minor <= viewMax() && centroidDistance <= c.major;
}

void ShapeRecognizer::closeAndWind(Classification& c) const
{
    c.closed = false;
    c.winding = 0.0;
    if (c.V.size() <= 2)
        return;
    const OrvPoint centre = position(ellipseParams[0], ellipseParams[1]);
    const OrvPoint& v0 = c.V.first();
    if (distance(v0, c.V.last()) < c.minor)
        c.closed = angleAt(centre, v0, c.V.last()) * kDegrees <= 30.0;

    double winding = 0.0;
    for (int k = 1; k < c.V.size(); ++k) {
        const double angle = angleAt(centre, c.V[k - 1], c.V[k]);
        const bool positive = positiveStep(direction(centre, c.V[k - 1]), direction(centre, c.V[k]));
        winding += positive ? angle : -angle;
    }
    c.winding = winding * kDegrees;

    if (std::fabs(c.winding) >= 360.0) {
        const double diag = std::sqrt(double(c.width) * c.width + double(c.height) * c.height);
        if (distance(c.V.last(), v0) / diag <= 0.4 || distance(points.last(), points.first()) / diag <= 0.3)
            c.closed = true;
    }
    if (c.closed) {
        c.V.removeLast();
        c.S.removeLast();
    }
}

void ShapeRecognizer::pruneStraightVertices(Classification& c) const
{
    if (c.V.size() <= 2)
        return;
    const int m = c.V.size();
    const int from = c.closed ? m - 1 : m - 2;
    const int to = c.closed ? 0 : 1;
    for (int i = from; i >= to; --i) {
        const int size = c.V.size();
        if (i >= size)
            continue;
        const OrvPoint prev = c.V[(i + size - 1) % size];
        const OrvPoint next = c.V[(i + size + 1) % size];
        const OrvPoint& v = c.V[i];
        const double theta = angleAt(v, prev, next);
        const double d1 = double(prev.x - v.x) * (prev.x - v.x) + double(prev.y - v.y) * (prev.y - v.y);
        const double d2 = double(v.x - next.x) * (v.x - next.x) + double(v.y - next.y) * (v.y - next.y);
        const double r = d1 + d2 > 0.0 ? std::fabs(d1 - d2) / (d1 + d2) : 0.0;
        // Between edges of equal length a vertex goes above 160 degrees,
        // between very unequal ones already above 120.
        if (theta > (160.0 - 40.0 * r * r) * 0.017453292) {
            c.V.removeAt(i);
            c.S.removeAt(i);
        }
    }
}

bool ShapeRecognizer::nearlyStraightStroke() const
{
    const OrvPoint& first = points.first();
    const OrvPoint& last = points.last();
    const double chord = distance(first, last);
    if (!(chord > 1.0))
        return false;
    float farthest = 0.0f;
    for (const OrvPoint& p : points)
        farthest = std::max(farthest, distanceToLine(p.x, p.y, first.x, first.y, last.x, last.y));
    return farthest / chord < 0.05;
}

void ShapeRecognizer::classifyTwoVertices(Classification& c)
{
    const OrvPoint& v0 = c.V[0];
    const OrvPoint& v1 = c.V[1];
    if (distance(v0, v1) <= minSize)
        return;
    if (c.closed) {
        if (c.axisRatio < 0.4 && c.valid)
            c.kind = RecognizedShapeKind::Ellipse;
        return;
    }
    c.kind = RecognizedShapeKind::Line;
    if ((c.axisRatio > 0.2 && c.valid) || !isStraight(c.whole, v0, v1))
        c.kind = RecognizedShapeKind::CircleArc;
    if (c.kind == RecognizedShapeKind::CircleArc && nearlyStraightStroke())
        c.kind = RecognizedShapeKind::Line;
    if (c.kind == RecognizedShapeKind::CircleArc) {
        const OrvPoint& mid = points[c.far()];
        arcPoints = {points.first().x, points.first().y, mid.x, mid.y, points.last().x, points.last().y};
    } else {
        c.vertices = {v0, v1};
    }
}

void ShapeRecognizer::classifyClosed(Classification& c)
{
    const float diagonal = std::hypot(c.width, c.height);
    const double e = c.valid && diagonal >= c.major ? ellipseError(c.qcx, c.qcy, c.qa, c.qb, c.qrot) : kNoFit;
    const double p = polylineError(c.V, true);
    const double winding = std::fabs(c.winding);
    if (p > 1e-6 && e < 0.08) {
        if (0.8 * p > e) {
            c.kind = RecognizedShapeKind::Ellipse;
        } else if (e < 0.03
                   && (isSmoothCurve(c.V, c.S, true, false, false)
                       || (winding > 360.0 && isSmoothCurve(c.V, c.S, false, true, false)))) {
            c.kind = RecognizedShapeKind::Ellipse;
        }
    }
    if (c.kind != RecognizedShapeKind::None)
        return;

    const OrvPoint& first = points.first();
    if (e < 0.03 && c.tb() > 0.45 && c.V.size() < 16 && winding > 300.0 && winding < 360.0
        && distance(points.last(), first) > 2.0 * minGap && isSmoothCurve(c.V, c.S, false, false, true)) {
        // Nearly once round but not closing: an arc. `closed` stays set, so
        // the arc is never promoted to an ellipse.
        c.V.append(c.lastVertex);
        c.S.append(c.n - 1);
        classifyOpen(c);
        return;
    }
    if (c.V.size() >= 5 && distance(c.lastVertex, first) >= minSize) {
        c.V.append(c.lastVertex);
        c.S.append(c.n - 1);
        polylineFallback(c);
        return;
    }
    if (c.V.size() >= 3 && c.V.size() <= 16) {
        c.kind = RecognizedShapeKind::Polygon;
        c.vertices = c.V;
        if (c.V.size() == 4)
            rectangleTest(c);
    }
}

void ShapeRecognizer::classifyOpen(Classification& c)
{
    const double e = ellipseError(c.qcx, c.qcy, c.qa, c.qb, c.qrot);
    const double p = polylineError(c.V, false);
    if (!(c.tb() > 0.45 && e < 0.08 && p > 1e-6)) {
        polylineFallback(c);
        return;
    }
    bool curveOk = false;
    if (!(0.8 * p > e)) {
        if (e < 0.03 && isSmoothCurve(c.V, c.S, false, std::fabs(c.winding) > 360.0, false)) {
            curveOk = true;
        } else {
            polylineFallback(c);
            return;
        }
    }

    // Which way each vertex turns, seen from the one before.
    int pos = 0;
    int neg = 0;
    for (int l = 0; l + 2 < c.V.size(); ++l) {
        const double a1 = direction(c.V[l], c.V[l + 1]);
        const double a2 = direction(c.V[l], c.V[l + 2]);
        const bool positive = a1 > 0.0 ? (a2 >= a1 || a2 <= a1 - Math::PI) : (a1 < a2 && a2 < a1 + Math::PI);
        (positive ? pos : neg) += 1;
    }
    const bool arcLike = pos == 0 || neg == 0 || (pos == 1 && neg > 2) || (pos > 2 && neg == 1)
                         || (c.tb() > 0.7 && std::min(pos, neg) <= 1) || curveOk || isSmoothOpenCurve(c.V, c.S);
    if (!arcLike) {
        polylineFallback(c);
        return;
    }

    const OrvPoint& s = points.first();
    const OrvPoint& m = points[c.far()];
    const OrvPoint& t = points.last();
    const OrvPoint centre = position(ellipseParams[0], ellipseParams[1]);
    if (angleAt(centre, s, m) + angleAt(centre, m, t) <= angleAt(centre, s, t) + 0.0005 && distance(s, t) <= minSize) {
        polylineFallback(c);
        return;
    }
    if (nearlyStraightStroke()) {
        c.kind = RecognizedShapeKind::Line;
        c.vertices = {s, t};
        return;
    }
    c.kind = RecognizedShapeKind::EllipseArc;
    arcPoints = {s.x, s.y, m.x, m.y, t.x, t.y};
    if (!c.closed && c.tb() > 0.85 && c.valid && std::fabs(c.winding) > 350.0
        && ellipseError(ellipseParams[0], ellipseParams[1], ellipseParams[2], ellipseParams[3], ellipseParams[4])
               < 0.08)
        c.kind = RecognizedShapeKind::Ellipse;
}

void ShapeRecognizer::polylineFallback(Classification& c) const
{
    if (c.kind != RecognizedShapeKind::None || c.V.size() > 16)
        return;
    for (const OrvPoint& v : c.V) {
        if (distance(v, c.V.first()) > minSize) {
            c.kind = RecognizedShapeKind::Polyline;
            c.vertices = c.V;
            return;
        }
    }
}

void ShapeRecognizer::rectangleTest(Classification& c) const
{
    const QList<OrvPoint>& v = c.V;
    const double d = 1.4 * minSize;
    if (!(distance(v[0], v[2]) > d && distance(v[1], v[3]) > d))
        return;
    for (int k = 0; k < 4; ++k) {
        const double corner = angleAt(v[k], v[(k + 3) % 4], v[(k + 1) % 4]);
        if (!(corner > 1.3089969389957472 && corner < 1.8325957145940461))
            return;
    }
    // Square the corners: the second vertex moves onto the circle over the
    // first diagonal, the fourth mirrors it, so the diagonals are equal.
    const double mx = (double(v[0].x) + v[2].x) / 2.0;
    const double my = (double(v[0].y) + v[2].y) / 2.0;
    const double h = distance(v[0], v[2]) / 2.0;
    const double ox = v[1].x - mx;
    const double oy = v[1].y - my;
    const double len = std::hypot(ox, oy);
    if (!(len > 0.0))
        return;
    const OrvPoint v1 = position(mx + ox * h / len, my + oy * h / len);
    c.kind = RecognizedShapeKind::Rectangle;
    c.vertices = {position(v[0].x, v[0].y), v1, position(v[2].x, v[2].y), position(2.0 * mx - v1.x, 2.0 * my - v1.y)};
}

RecognizedShape ShapeRecognizer::recognize()
{
    Classification c;
    c.n = points.size();
    c.width = bounds.right - bounds.left;
    c.height = std::fabs(bounds.bottom - bounds.top);
    kind = RecognizedShapeKind::None;
    if (stopped || c.n < 2 || (c.width < minExtent && c.height < minExtent))
        return RecognizedShape();

    simplify(c);
    fitStrokeEllipse(c);
    c.lastVertex = c.V.last();
    closeAndWind(c);
    pruneStraightVertices(c);

    if (c.V.size() == 2)
        classifyTwoVertices(c);
    else if (c.V.size() > 2 && c.closed)
        classifyClosed(c);
    else if (c.V.size() > 2)
        classifyOpen(c);
    return assemble(c);
}

RecognizedShape ShapeRecognizer::assemble(Classification& c)
{
    RecognizedShape result;
    kind = c.kind;
    result.kind = c.kind;
    if (c.kind == RecognizedShapeKind::None)
        return result;

    ShapeOutline outline;
    switch (c.kind) {
    case RecognizedShapeKind::Line:
    case RecognizedShapeKind::Rectangle:
    case RecognizedShapeKind::Polygon:
    case RecognizedShapeKind::Polyline: {
        auto* vertices = new QList<OrvPoint>();
        for (const OrvPoint& v : c.vertices)
            vertices->append(position(v.x, v.y));
        result.vertices = vertices;
        QList<OrvPoint> withPressure = *vertices;
        for (OrvPoint& v : withPressure) {
            v.pressure = nearestPressure(v.x, v.y, false);
            v.secondaryPressure = nearestPressure(v.x, v.y, true);
        }
        if (c.kind == RecognizedShapeKind::Line)
            outline = lineOutline(withPressure[0], withPressure[1]);
        else
            outline = polygonOutline(withPressure, c.kind != RecognizedShapeKind::Polyline);
        break;
    }
    case RecognizedShapeKind::Ellipse:
        result.ellipse = new ShapeEllipse(ellipseParams[0], ellipseParams[1], ellipseParams[2], ellipseParams[3],
                                          ellipseParams[4]);
        outline = ellipseOutline();
        break;
    case RecognizedShapeKind::CircleArc:
        result.arc = new ShapeArc(ellipseParams[0], ellipseParams[1], ellipseParams[2], ellipseParams[3], 0.0f,
                                  arcPoints[0], arcPoints[1], arcPoints[2], arcPoints[3], arcPoints[4], arcPoints[5]);
        outline = circleArcOutline(arcPoints);
        break;
    case RecognizedShapeKind::EllipseArc: {
        // The arc's own ellipse: the fit, or a circle where that fits better.
        QList<float> ellipse = ellipseParams;
        const QList<float> through
            = circleThrough(arcPoints[0], arcPoints[1], arcPoints[2], arcPoints[3], arcPoints[4], arcPoints[5]);
        if (!c.valid) {
            QList<float> circle = fitCircle();
            if (circle.isEmpty())
                circle = through;
            if (!circle.isEmpty())
                ellipse = {circle[0], circle[1], circle[2], circle[2], 0.0f};
        } else if (c.axisRatio > 0.85 && !through.isEmpty()
                   && ellipseError(ellipseParams[0], ellipseParams[1], ellipseParams[2], ellipseParams[3],
                                   ellipseParams[4])
                          > circleError(through[0], through[1], through[2])) {
            ellipse = {through[0], through[1], through[2], through[2], 0.0f};
        }
        result.arc = new ShapeArc(ellipse[0], ellipse[1], ellipse[2], ellipse[3], ellipse[4], arcPoints[0],
                                  arcPoints[1], arcPoints[2], arcPoints[3], arcPoints[4], arcPoints[5]);
        outline = ellipseArcOutline(ellipse[0], ellipse[1], ellipse[2], ellipse[3], ellipse[4], arcPoints);
        break;
    }
    default:
        break;
    }

    if (outline.pressures.size() > 2) {
        smoothValues(outline.pressures);
        smoothValues(outline.secondaryPressures);
    }
    if (!hostSupportsPressure()) {
        std::fill(outline.pressures.begin(), outline.pressures.end(), 100.0f);
        std::fill(outline.secondaryPressures.begin(), outline.secondaryPressures.end(), 100.0f);
    }
    for (int k = 0; k < outline.points.size(); ++k) {
        OrvPoint& point = outline.points[k];
        point.pressure = k < outline.pressures.size() ? outline.pressures[k] : 0.0f;
        point.secondaryPressure = k < outline.secondaryPressures.size() ? outline.secondaryPressures[k] : point.pressure;
    }
    result.points = outline.points;
    result.turns = outline.turns;
    recognized = true;
    return result;
}
