// Shape outlines of the stroke path: smooth curves through control points,
// rectangles, ellipses and arcs.

#include "OrvPath.h"

#include "Math.h"
#include "RenderLog.h"

#include <cmath>
#include <functional>

namespace {

constexpr int kSmoothEllipseSteps = 180;

struct Vec {
    double x = 0.0;
    double y = 0.0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y}; }

Vec vec(const OrvPoint& p)
{
    return {p.x, p.y};
}

struct Handles {
    Vec in;
    Vec out;
};

Handles handlesAt(const std::vector<OrvPoint>& pts, std::size_t i, double s)
{
    const std::size_t n = pts.size();
    const Vec p = vec(pts[i]);
    const Vec m1 = 0.5 * (p + vec(pts[(i + n - 1) % n]));
    const Vec m2 = 0.5 * (p + vec(pts[(i + 1) % n]));
    const Vec offset = p - 0.5 * (m1 + m2);
    return {p + s * (m1 + offset - p), p + s * (m2 + offset - p)};
}

} // namespace

void OrvPath::curve(const std::vector<OrvPoint>& controls, float smoothing, bool closed, std::vector<int>* counts)
{
    const std::size_t n = controls.size();
    if (counts)
        counts->assign(n, 0);
    if (n < 2 || !std::isfinite(m_step) || m_step <= 0.0) {
        if (n >= 2)
            qCWarning(lcOrvRender) << "stroke step" << m_step << "is not positive; curve not placed";
        m_published = m_count;
        return;
    }
    std::vector<Handles> handles(n);
    for (std::size_t i = 0; i < n; ++i)
        handles[i] = handlesAt(controls, i, smoothing);
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const OrvPoint& a = controls[i];
        const OrvPoint& b = controls[(i + 1) % n];
        const int before = m_count;
        const auto control = [](Vec v) { return OrvPoint(float(v.x), float(v.y)); };
        if (!closed && i == 0)
            emitQuadratic(a, control(handles[1].in), b);
        else if (!closed && i + 1 == segments)
            emitQuadratic(a, control(handles[i].out), b);
        else
            emitCubic(a, control(handles[i].out), control(handles[(i + 1) % n].in), b);
        if (counts)
            (*counts)[i] = m_count - before;
        m_segmentEnds.push_back(m_count);
    }
    m_published = m_count;
}

namespace {

// Places points along a parametric segment at equal parameter steps of the
// chord-sum length, from the start while below that length.
void placeAlong(const std::function<Vec(double)>& at, double step, const std::function<void(Vec)>& place)
{
    double length = 0.0;
    Vec previous = at(0.0);
    for (int i = 1; i <= 10; ++i) {
        const Vec next = at(i / 10.0);
        length += std::hypot(next.x - previous.x, next.y - previous.y);
        previous = next;
    }
    for (double d = 0.0; d < length; d += step)
        place(at(d / length));
}

} // namespace

void OrvPath::emitQuadratic(const OrvPoint& a, const OrvPoint& control, const OrvPoint& b)
{
    const Vec p0 = vec(a), c = vec(control), p1 = vec(b);
    placeAlong([&](double t) { return (1 - t) * (1 - t) * p0 + (2 * t * (1 - t)) * c + (t * t) * p1; }, m_step,
               [&](Vec v) { nextPoint() = OrvPoint(float(v.x), float(v.y), 100.0f); });
}

void OrvPath::emitCubic(const OrvPoint& a, const OrvPoint& c1, const OrvPoint& c2, const OrvPoint& b)
{
    const Vec p0 = vec(a), q1 = vec(c1), q2 = vec(c2), p1 = vec(b);
    placeAlong(
        [&](double t) {
            const double u = 1 - t;
            return (u * u * u) * p0 + (3 * u * u * t) * q1 + (3 * u * t * t) * q2 + (t * t * t) * p1;
        },
        m_step, [&](Vec v) { nextPoint() = OrvPoint(float(v.x), float(v.y), 100.0f); });
}

void OrvPath::handlePoint(int mode, PathShape type, int phase, float x, float y, int lineMode)
{
    m_shapeType = type;
    m_startPhase = phase;
    const OrvPoint p = m_last;
    const bool moved = !(Math::equal(p.x, x) && Math::equal(p.y, y));
    if (phase != 1 || type == PathShape::None) {
        m_shapeCorner = OrvPoint(x, y, 100.0f);
        return;
    }
    switch (type) {
    case PathShape::FreeLine:
        addPoint(x, y, 0.0f, lineMode, 100.0f, 0.0f, -1.0f);
        break;
    case PathShape::Rectangle:
        if (moved) {
            addPoint(x, p.y, 0.0f, lineMode, 100.0f, 0.0f, -1.0f);
            addPoint(x, y, 0.0f, lineMode, 100.0f, 0.0f, -1.0f);
            addPoint(p.x, y, 0.0f, lineMode, 100.0f, 0.0f, -1.0f);
            addPoint(p.x, p.y, 0.0f, lineMode, 100.0f, 0.0f, -1.0f);
        }
        break;
    case PathShape::Ellipse:
        if (moved) {
            const float cx = (p.x + x) / 2.0f;
            const float cy = (p.y + y) / 2.0f;
            const float rx = std::fabs(x - p.x) / 2.0f;
            const float ry = std::fabs(y - p.y) / 2.0f;
            if (mode >= 14)
                addSmoothEllipse(cx, cy, rx, ry, 0.0f, lineMode);
            else
                addMidpointEllipse(cx, cy, int(rx), int(ry));
        }
        break;
    default:
        m_shapeCorner = OrvPoint(x, y, 100.0f);
        break;
    }
}

void OrvPath::addRotatedEllipse(const RotatedEllipse& e)
{
    const float cx = (e.axisX1 + e.axisX2) / 2.0f;
    const float cy = (e.axisY1 + e.axisY2) / 2.0f;
    const float rx = std::hypot(e.axisX2 - e.axisX1, e.axisY2 - e.axisY1) / 2.0f;
    const float angle = std::atan2(e.axisY2 - e.axisY1, e.axisX2 - e.axisX1);
    addSmoothEllipse(cx, cy, rx, e.otherRadius, angle, e.mode);
}

void OrvPath::addEllipseArc(const EllipseArc& arc)
{
    float end = arc.endDegrees;
    if (end < arc.startDegrees)
        end += 360.0f;
    const auto at = [&](float degrees) {
        const double a = Math::toRadians(degrees);
        return OrvPoint(float(arc.centerX + arc.radiusX * std::cos(a)), float(arc.centerY + arc.radiusY * std::sin(a)));
    };
    const OrvPoint first = at(arc.startDegrees);
    setStartPoint(first.x, first.y, 100.0f, 0.0f, 1, 0.0f, -1.0f);
    for (float degrees = arc.startDegrees + 1.0f; degrees <= end; degrees += 1.0f) {
        const OrvPoint p = at(degrees);
        addPoint(p.x, p.y, 0.0f, arc.mode, 100.0f, 0.0f, -1.0f);
    }
}

// 180 steps of 2 degrees, smoothed through the midpoints of the steps.
void OrvPath::addSmoothEllipse(float cx, float cy, float rx, float ry, float angle, int mode)
{
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    const auto at = [&](int k) {
        const double a = Math::toRadians(float(2 * k));
        const double ex = rx * std::cos(a);
        const double ey = ry * std::sin(a);
        return OrvPoint(float(cx + ex * cs - ey * sn), float(cy + ex * sn + ey * cs));
    };
    const auto mid = [](const OrvPoint& a, const OrvPoint& b) { return OrvPoint((a.x + b.x) / 2, (a.y + b.y) / 2); };
    OrvPoint previous = at(0);
    setStartPoint(previous.x, previous.y, 100.0f, 0.0f, 1, 0.0f, -1.0f);
    const OrvPoint firstMid = mid(previous, at(1));
    addPoint(firstMid.x, firstMid.y, 0.0f, mode, 100.0f, 0.0f, -1.0f);
    previous = at(1);
    for (int k = 2; k <= kSmoothEllipseSteps; ++k) {
        const OrvPoint current = at(k);
        const OrvPoint end = mid(previous, current);
        PathCurvePoint in;
        in.controlX = previous.x;
        in.controlY = previous.y;
        in.endX = end.x;
        in.endY = end.y;
        in.mode = mode;
        addCurvePoint(in);
        previous = current;
    }
    addPoint(previous.x, previous.y, 0.0f, mode, 100.0f, 0.0f, -1.0f);
}

namespace {

// The integer midpoint walk of one ellipse quadrant, from (0, ry) to (rx, 0).
std::vector<std::pair<int, int>> quadrantWalk(int rx, int ry)
{
    std::vector<std::pair<int, int>> out;
    const double rx2 = double(rx) * rx;
    const double ry2 = double(ry) * ry;
    int x = 0;
    int y = ry;
    double px = 0.0;
    double py = 2.0 * rx2 * y;
    double p = ry2 - rx2 * ry + 0.25 * rx2;
    while (px < py) {
        out.emplace_back(x, y);
        ++x;
        px += 2.0 * ry2;
        if (p < 0.0) {
            p += ry2 + px;
        } else {
            --y;
            py -= 2.0 * rx2;
            p += ry2 + px - py;
        }
    }
    p = ry2 * (x + 0.5) * (x + 0.5) + rx2 * (y - 1.0) * (y - 1.0) - rx2 * ry2;
    while (y >= 0) {
        out.emplace_back(x, y);
        --y;
        py -= 2.0 * rx2;
        if (p > 0.0) {
            p += rx2 - py;
        } else {
            ++x;
            px += 2.0 * ry2;
            p += rx2 - py + px;
        }
    }
    return out;
}

} // namespace

// Quadrants in turn, the second and fourth walked backwards, so the outline
// runs round the ellipse without jumps.
void OrvPath::addMidpointEllipse(float cx, float cy, int rx, int ry)
{
    const std::vector<std::pair<int, int>> walk = quadrantWalk(rx, ry);
    const int signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (int q = 0; q < 4; ++q) {
        const bool backwards = q % 2 == 1;
        for (std::size_t i = 0; i < walk.size(); ++i) {
            const auto& [ox, oy] = walk[backwards ? walk.size() - 1 - i : i];
            appendPoint(cx + float(signs[q][0] * ox), cy + float(signs[q][1] * oy), 100.0f, 0.0f, 0.0f, -1.0f);
        }
    }
}
