// The plain geometry of recognised shapes: arc-length tables, where an
// outline starts, spreading the outline points over a shape, the major/minor
// arc choice, the attribute channels and the ellipse guide.
#include "Math.h"
#include "ShapeOutlineLayout.h"

#include "GeometryHelpers.h"
#include "OrvPath.h"
#include "ShapeModule.h"

#include <algorithm>
#include <cmath>

namespace shapeoutline {

namespace {

constexpr double kTwoPi = 2.0 * Math::PI;
constexpr double kDegree = Math::PI / 180.0;

OrvPoint midpoint(const OrvPoint& a, const OrvPoint& b)
{
    return OrvPoint((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
}

double wrapPositive(double angle)
{
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0)
        angle += kTwoPi;
    return angle;
}

// Into (-π, π].
double wrapSigned(double angle)
{
    angle = std::fmod(angle, kTwoPi);
    if (angle <= -Math::PI)
        angle += kTwoPi;
    else if (angle > Math::PI)
        angle -= kTwoPi;
    return angle;
}

QList<double> cumulative(const QList<OrvPoint>& points)
{
    QList<double> out;
    out.reserve(points.size());
    double total = 0;
    for (int i = 0; i < points.size(); ++i) {
        if (i > 0)
            total += std::hypot(double(points[i].x) - points[i - 1].x, double(points[i].y) - points[i - 1].y);
        out.append(total);
    }
    return out;
}

// Degrees along a table, by binary search over its 360 buckets.
double angleAtLength(const QList<double>& t, double length)
{
    const auto it = std::lower_bound(t.begin(), t.begin() + 360, length);
    const int lo = int(it - t.begin());
    if (lo == 0)
        return 0.0;
    const double span = t[lo] - t[lo - 1];
    const double fraction = t[lo - 1] >= t[lo] ? 0.0 : (length - t[lo - 1]) / span;
    return lo - 1 + fraction;
}

} // namespace

QList<double> ellipseArcTable(double a, double b)
{
    QList<double> t(361, 0.0);
    for (int i = 1; i <= 360; ++i) {
        const double theta = (i - 0.5) * kDegree;
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        t[i] = t[i - 1] + std::sqrt(b * b * c * c + a * a * s * s) * kDegree;
    }
    return t;
}

const QList<double>& cachedArcTable(QList<double>& table, float built[2], float a, float b)
{
    if (table.size() != 361 || built[0] != a || built[1] != b) {
        table = ellipseArcTable(a, b);
        built[0] = a;
        built[1] = b;
    }
    return table;
}

LineStart lineStart(const OrvPoint& first, const QList<OrvPoint>& vertices)
{
    LineStart start;
    const int b = int(vertices.size());
    if (b < 2)
        return start;
    const OrvPoint& from = vertices[b - 1];
    const OrvPoint& to = vertices[0];
    const double dx = double(to.x) - from.x;
    const double dy = double(to.y) - from.y;
    const double lengthSq = dx * dx + dy * dy;
    double t = lengthSq > 0 ? ((double(first.x) - from.x) * dx + (double(first.y) - from.y) * dy) / lengthSq : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    if (t >= 0.999999) {
        start.vertex = 0;
        start.fraction = 0.0f;
    } else {
        start.vertex = b - 1;
        start.fraction = t <= 1e-6 ? 0.0f : float(t);
    }
    return start;
}

EllipseStart ellipseStart(const QList<OrvPoint>& ctrl, const QList<OrvPoint>& outline, QList<double>& table,
                          float built[2])
{
    EllipseStart start;
    if (ctrl.size() < 4 || outline.isEmpty())
        return start;
    double cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        cx += ctrl[i].x / 4.0;
        cy += ctrl[i].y / 4.0;
    }
    const double ux = ctrl[3].x - cx, uy = ctrl[3].y - cy;
    const double vx = ctrl[2].x - cx, vy = ctrl[2].y - cy;
    const double det = vy * ux - vx * uy;
    if (!(std::abs(det) > 0.001))
        return start;
    const auto angleOf = [&](const OrvPoint& p) {
        const double dx = p.x - cx, dy = p.y - cy;
        const double alpha = (dx * vy - dy * vx) / det;
        const double beta = (ux * dy - uy * dx) / det;
        return wrapPositive(std::atan2(beta, alpha));
    };
    const float a = float(std::max(std::hypot(ux, uy), 1.0));
    const float b = float(std::max(std::hypot(vx, vy), 1.0));
    const QList<double>& t = cachedArcTable(table, built, a, b);
    const double first = angleOf(outline[0]);
    const double degrees = first / kDegree;
    const int i = std::min(int(degrees), 359);
    start.fraction = (t[i] + (t[i + 1] - t[i]) * (degrees - i)) / t[360];
    for (int k = 1; k < outline.size(); ++k) {
        const double diff = wrapSigned(angleOf(outline[k]) - first);
        if (std::abs(diff) > 1e-6) {
            start.forward = diff > 0;
            break;
        }
    }
    return start;
}

void spreadOnPolyline(QList<OrvPoint>& outline, QList<OrvPoint> vertices, bool closed, double turns, int startVertex,
                      float startFraction, QList<double>* edgeLengths)
{
    const int count = int(vertices.size());
    if (closed && startVertex >= 0 && startVertex < count) {
        QList<OrvPoint> rotated;
        if (startFraction > 0) {
            const OrvPoint& a = vertices[startVertex];
            const OrvPoint& b = vertices[(startVertex + 1) % count];
            rotated.append(OrvPoint(a.x + (b.x - a.x) * startFraction, a.y + (b.y - a.y) * startFraction));
            for (int k = 1; k <= count; ++k)
                rotated.append(vertices[(startVertex + k) % count]);
        } else {
            for (int k = 0; k < count; ++k)
                rotated.append(vertices[(startVertex + k) % count]);
        }
        vertices = rotated;
    }
    const int n = int(vertices.size());
    const int N = int(outline.size());
    if (n < 2 || N == 0)
        return;
    const int edges = closed ? n : n - 1;
    QList<double> lengths;
    double perimeter = 0;
    for (int e = 0; e < edges; ++e) {
        const OrvPoint& a = vertices[e];
        const OrvPoint& b = vertices[(e + 1) % n];
        lengths.append(std::hypot(double(b.x) - a.x, double(b.y) - a.y));
        perimeter += lengths.last();
    }
    if (edgeLengths)
        *edgeLengths = lengths;
    const double walkLength = closed ? turns * perimeter : perimeter;
    const int steps = closed ? int(std::ceil(turns)) * n : n - 1;
    const double stopAt = std::max(1e-9, perimeter * 1e-9);

    struct Walked {
        int edge;
        double part;
        double walkedSoFar;
    };
    QList<Walked> walk;
    double remaining = walkLength;
    double walked = 0;
    for (int s = 0; s < steps; ++s) {
        if (remaining <= stopAt)
            break;
        const int e = s % edges;
        if (lengths[e] <= 0)
            continue;
        const double part = std::min(lengths[e], remaining);
        remaining -= part;
        walked += part;
        walk.append({e, part, walked});
    }

    outline[0].x = vertices[0].x;
    outline[0].y = vertices[0].y;
    const int W = int(walk.size());
    const int base = std::min(W, N - 1);
    const int extra = N - 1 - base;
    int placed = 0; // after point 0
    for (int o = 1; o <= W; ++o) {
        const Walked& w = walk[o - 1];
        const int target = o == W ? N - 1 : int(std::lround(extra * w.walkedSoFar / walkLength)) + (base * o) / W;
        const int q = target - placed;
        const OrvPoint& a = vertices[w.edge];
        const OrvPoint& b = vertices[(w.edge + 1) % n];
        const double reach = w.part / lengths[w.edge];
        for (int k = 1; k <= q; ++k) {
            const double f = double(k) / q * reach;
            OrvPoint& p = outline[1 + placed + k - 1];
            p.x = float(a.x + (b.x - a.x) * f);
            p.y = float(a.y + (b.y - a.y) * f);
        }
        if (q > 0)
            placed += q;
    }
    for (int i = 1 + placed; i < N; ++i) {
        outline[i].x = outline[placed].x;
        outline[i].y = outline[placed].y;
    }
}

void spreadOnEllipse(QList<OrvPoint>& outline, const QList<OrvPoint>& ctrl, double startFraction, bool forward,
                     double turns, QList<double>& table, float built[2])
{
    if (ctrl.size() < 4)
        return;
    const int N = int(outline.size());
    double cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        cx += ctrl[i].x / 4.0;
        cy += ctrl[i].y / 4.0;
    }
    const double ux = ctrl[3].x - cx, uy = ctrl[3].y - cy;
    const double vx = ctrl[2].x - cx, vy = ctrl[2].y - cy;
    const QList<double>& t = cachedArcTable(table, built, float(std::max(std::hypot(ux, uy), 1.0)),
                                            float(std::max(std::hypot(vx, vy), 1.0)));
    const double perimeter = std::max(t[360], 1.0);
    const double s = std::max(startFraction, 0.0) * perimeter;
    for (int i = 0; i < N; ++i) {
        const double w = N == 1 ? 0.0 : perimeter * turns * i / (N - 1);
        double along = std::fmod(forward ? s + w : s - w, perimeter);
        if (along < 0)
            along += perimeter;
        const double angle = angleAtLength(t, along) * kDegree;
        outline[i].x = float(cx + std::cos(angle) * ux + std::sin(angle) * vx);
        outline[i].y = float(cy + std::cos(angle) * uy + std::sin(angle) * vy);
    }
}

void spreadOnMajorArc(QList<OrvPoint>& outline, const QList<OrvPoint>& ctrl, bool fromSecondEnd)
{
    const int N = int(outline.size());
    if (N < 2 || ctrl.size() < 6)
        return;
    double cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        cx += ctrl[i].x / 4.0;
        cy += ctrl[i].y / 4.0;
    }
    const double a = std::max(std::hypot(ctrl[3].x - cx, ctrl[3].y - cy), 1.0);
    const double b = std::max(std::hypot(ctrl[2].x - cx, ctrl[2].y - cy), 1.0);
    const double rho = std::atan2(ctrl[3].y - cy, ctrl[3].x - cx);
    const double cr = std::cos(rho), sr = std::sin(rho);
    const OrvPoint& S = fromSecondEnd ? ctrl[5] : ctrl[4];
    const OrvPoint& E = fromSecondEnd ? ctrl[4] : ctrl[5];
    const auto param = [&](const OrvPoint& p) {
        const double dx = p.x - cx, dy = p.y - cy;
        return wrapPositive(std::atan2((dx * -sr + dy * cr) / b, (dx * cr + dy * sr) / a));
    };
    const double phiS = param(S);
    const double delta = wrapPositive(param(E) - phiS);
    const bool ahead = delta > Math::PI;
    const double span = ahead ? delta : kTwoPi - delta;
    for (int i = 0; i < N; ++i) {
        const double g = double(i) / (N - 1) * span;
        const double phi = wrapPositive(ahead ? phiS + g : phiS - g);
        const double ca = a * std::cos(phi), sb = b * std::sin(phi);
        outline[i].x = float(cx + ca * cr - sb * sr);
        outline[i].y = float(cy + ca * sr + sb * cr);
    }
}

void spreadOnMinorArc(QList<OrvPoint>& outline, const QList<OrvPoint>& ctrl)
{
    const int N = int(outline.size());
    if (N < 2 || ctrl.size() < 3)
        return;
    const OrvPoint& p0 = ctrl[0];
    const OrvPoint& p2 = ctrl[2];
    // The quadratic's control point that puts P1 on the curve at g = 0.5.
    const double qx = 2.0 * ctrl[1].x - (p0.x + p2.x) / 2.0;
    const double qy = 2.0 * ctrl[1].y - (p0.y + p2.y) / 2.0;
    for (int i = 0; i < N; ++i) {
        const double g = double(i) / (N - 1);
        const double h = 1.0 - g;
        outline[i].x = float(h * h * p0.x + 2.0 * g * h * qx + g * g * p2.x);
        outline[i].y = float(h * h * p0.y + 2.0 * g * h * qy + g * g * p2.y);
    }
}

QList<OrvPoint> initialControlPoints(int shapeType, const QList<OrvPoint>& v, const QList<OrvPoint>& outline)
{
    QList<OrvPoint> ctrl;
    const auto at = [](const OrvPoint& p) { return OrvPoint(p.x, p.y); };
    switch (shapeType) {
    case ShapeType::Line:
    case ShapeType::LineStrip:
    case ShapeType::Curve:
        for (const OrvPoint& p : v)
            ctrl.append(at(p));
        break;
    case ShapeType::Ellipse:
    case ShapeType::MajorArc:
        if (v.size() >= 4)
            ctrl = {midpoint(v[0], v[3]), midpoint(v[0], v[1]), midpoint(v[1], v[2]), midpoint(v[2], v[3])};
        break;
    case ShapeType::Rectangle:
        if (v.size() >= 4)
            ctrl = {midpoint(v[3], v[0]), at(v[0]), midpoint(v[0], v[1]), at(v[1]),
                    midpoint(v[1], v[2]), at(v[2]), midpoint(v[2], v[3]), at(v[3])};
        break;
    case ShapeType::Polygon: {
        const int n = int(v.size());
        for (int k = 0; k < n; ++k) {
            ctrl.append(at(v[k]));
            ctrl.append(midpoint(v[k], v[(k + 1) % n]));
        }
        break;
    }
    case ShapeType::MinorArc: {
        const int n = int(outline.size());
        if (n > 2)
            ctrl = {at(outline[0]), at(outline[n / 2]), at(outline[n - 1])};
        else if (v.size() >= 7)
            ctrl = {at(v[4]), at(v[5]), at(v[6])};
        break;
    }
    default:
        break;
    }
    return ctrl;
}

ArcChoice chooseArc(const QList<OrvPoint>& ctrl, const OrvPoint& s, const OrvPoint& m, const OrvPoint& e,
                    const QList<OrvPoint>& outline)
{
    ArcChoice choice;
    if (ctrl.size() < 4)
        return choice;
    const double cx = (double(ctrl[0].x) + ctrl[2].x) / 2.0;
    const double cy = (double(ctrl[0].y) + ctrl[2].y) / 2.0;
    // Angles with y up.
    const auto angleOf = [&](const OrvPoint& p) { return wrapPositive(std::atan2(-(p.y - cy), p.x - cx)); };
    const double as = angleOf(s), am = angleOf(m), ae = angleOf(e);
    const OrvPoint sp = pointOnEllipse(ctrl[0], ctrl[1], ctrl[2], s);
    const OrvPoint ep = pointOnEllipse(ctrl[0], ctrl[1], ctrl[2], e);
    const double pi = double(3.1415927410125732f);
    int order = 0; // 1: S' then E'; 2: E' then S'; 0: minor arc
    if (as < ae) {
        if (as < am && am < ae)
            order = ae - as >= pi ? 1 : 0;
        else
            order = ae - as <= pi ? 2 : 0;
    } else if (ae < am && am < as) {
        order = as - ae >= pi ? 2 : 0;
    } else {
        order = as - ae > pi ? 0 : 1;
    }
    choice.points = ctrl.mid(0, 4);
    if (order == 1) {
        choice.points << sp << ep;
        return choice;
    }
    if (order == 2) {
        choice.points << ep << sp;
        return choice;
    }
    choice.minor = true;
    const int n = int(outline.size());
    if (n < 3)
        choice.points = {sp, pointOnEllipse(ctrl[0], ctrl[1], ctrl[2], midpoint(sp, ep)), ep};
    else
        choice.points = {OrvPoint(outline[0].x, outline[0].y), OrvPoint(outline[n / 2].x, outline[n / 2].y),
                         OrvPoint(outline[n - 1].x, outline[n - 1].y)};
    return choice;
}

QList<float> resampleChannel(const OrvPath& drawn, Channel channel, const QList<OrvPoint>& outline)
{
    const int m = drawn.pointCount();
    const int n = int(outline.size());
    if (m <= 0 || n == 0)
        return {};
    const float fallback = channel == Channel::Tilt ? 0.0f : 1.0f;
    QList<float> values;
    QList<double> lengths;
    bool allDefault = true;
    double total = 0;
    for (int j = 0; j < m; ++j) {
        const OrvPoint& p = drawn.point(j);
        const float v = channel == Channel::Taper ? p.mainTaper : channel == Channel::Taper2 ? p.assistTaper
                                                                                             : p.tiltAngle;
        if (!std::isfinite(v))
            return {};
        if (j > 0)
            total += std::hypot(double(p.x) - drawn.point(j - 1).x, double(p.y) - drawn.point(j - 1).y);
        values.append(v);
        lengths.append(total);
        allDefault = allDefault && v == fallback;
    }
    if (allDefault || !std::isfinite(total))
        return {};
    QList<float> out(n, values[0]);
    if (m == 1)
        return out;
    out[n - 1] = values[m - 1];
    const QList<double> own = cumulative(outline);
    const double S = own.last();
    int seg = 1;
    for (int g = 1; g < n - 1; ++g) {
        const double t = S > 0 ? own[g] / S : double(g) / (n - 1);
        double fraction = 0;
        if (total > 0) {
            const double target = t * total;
            while (seg < m - 1 && lengths[seg] < target)
                ++seg;
            const double span = lengths[seg] - lengths[seg - 1];
            fraction = span > 0 ? std::clamp((target - lengths[seg - 1]) / span, 0.0, 1.0) : 0.0;
        } else {
            seg = std::min(int((m - 1) * t) + 1, m - 1);
        }
        out[g] = float(values[seg - 1] + (values[seg] - values[seg - 1]) * fraction);
    }
    return out;
}

float valueAtIndex(const QList<float>& list, double z, float defaultValue)
{
    const int i = int(z);
    if (i < 0 || i >= list.size())
        return defaultValue;
    const float current = list[i];
    const float next = i + 1 < list.size() ? list[i + 1] : current;
    return float(current + (next - current) * (z - i));
}

namespace {

// The ellipse guide's construction state.
struct GuideBuilder {
    GuideGeometry& g;
    const QList<double>& table;
    QList<float>& out;

    double gx(double theta) const { return g.centre[0] + g.v[0] * std::cos(theta) + g.u[0] * std::sin(theta); }
    double gy(double theta) const { return g.centre[1] + g.v[1] * std::cos(theta) + g.u[1] * std::sin(theta); }

    double arc(double theta) const
    {
        const double k = std::floor(theta / kTwoPi);
        const double d = std::clamp((theta - k * kTwoPi) / kDegree, 0.0, 360.0);
        const int i = std::min(int(d), 359);
        return table[i] + (table[i + 1] - table[i]) * (d - i) + k * table[360];
    }

    double tangentAngle(double theta) const
    {
        return std::atan2(-g.v[1] * std::sin(theta) + g.u[1] * std::cos(theta),
                          -g.v[0] * std::sin(theta) + g.u[0] * std::cos(theta));
    }

    void append(double x, double y, double index)
    {
        out << float(x) << float(y) << float(index);
    }

    void subdivide(double ax, double ay, double t0, double bx, double by, double t1, double z, int depth)
    {
        for (;;) {
            const double tm = (t0 + t1) / 2.0;
            const double mx = gx(tm), my = gy(tm);
            if (depth >= 8 || g.budget < 1 || (float(mx) == float(ax) && float(my) == float(ay)))
                break;
            const double cx = bx - ax, cy = by - ay;
            const double chordSq = cx * cx + cy * cy;
            const double t = chordSq > 0 ? std::clamp(((mx - ax) * cx + (my - ay) * cy) / chordSq, 0.0, 1.0) : 0.0;
            const double ox = mx - (ax + t * cx), oy = my - (ay + t * cy);
            const double turn = std::abs(wrapSigned(tangentAngle(t1) - tangentAngle(t0)));
            if (ox * ox + oy * oy <= g.tolSq && turn <= 10.0 * kDegree)
                break;
            --g.budget;
            const double fraction = g.arcSpan != 0 ? (arc(tm) - g.arcStart) / g.arcSpan : 0.0;
            const double zm = (g.source - 1) + std::clamp(fraction, 0.0, 1.0);
            subdivide(ax, ay, t0, mx, my, tm, zm, depth + 1);
            ax = mx;
            ay = my;
            t0 = tm;
            ++depth;
        }
        append(bx, by, z);
    }
};

} // namespace

QList<float> buildEllipseGuide(const QList<OrvPoint>& ctrl, const QList<OrvPoint>& outline, float zoom,
                               QList<double>& arcTable, double arcTableFor[3], GuideGeometry& g)
{
    QList<float> out;
    const int N = int(outline.size());
    if (ctrl.size() < 4 || N < 2)
        return out;
    double cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        cx += ctrl[i].x / 4.0;
        cy += ctrl[i].y / 4.0;
    }
    g.centre[0] = cx;
    g.centre[1] = cy;
    g.u[0] = ctrl[2].x - cx;
    g.u[1] = ctrl[2].y - cy;
    g.v[0] = ctrl[3].x - cx;
    g.v[1] = ctrl[3].y - cy;
    const double tol = 0.25 / std::max(double(std::abs(zoom)), 1.0);
    g.tolSq = tol * tol;
    g.cross = g.u[1] * g.v[0] - g.u[0] * g.v[1];
    const double uu = g.u[0] * g.u[0] + g.u[1] * g.u[1];
    const double vv = g.v[0] * g.v[0] + g.v[1] * g.v[1];
    const double uv = g.u[0] * g.v[0] + g.u[1] * g.v[1];
    if (!std::isfinite(g.cross) || !std::isfinite(uu) || !std::isfinite(vv) || !std::isfinite(g.tolSq)
        || g.cross * g.cross <= uu * vv * 1e-12)
        return out;
    g.budget = std::max(0, kGuideLimit - N);
    if (arcTable.size() != 361 || arcTableFor[0] != vv || arcTableFor[1] != uu || arcTableFor[2] != uv) {
        arcTable = QList<double>(361, 0.0);
        for (int i = 1; i <= 360; ++i) {
            const double theta = (i - 0.5) * kDegree;
            const double c = std::cos(theta), s = std::sin(theta);
            arcTable[i] = arcTable[i - 1] + std::sqrt(std::max(0.0, uu * c * c + vv * s * s - 2.0 * uv * s * c)) * kDegree;
        }
        arcTableFor[0] = vv;
        arcTableFor[1] = uu;
        arcTableFor[2] = uv;
    }
    GuideBuilder builder{g, arcTable, out};
    // P - c = α v + β u.
    const double det = g.v[0] * g.u[1] - g.v[1] * g.u[0];
    const auto angleOf = [&](const OrvPoint& p) {
        const double dx = p.x - cx, dy = p.y - cy;
        const double alpha = (dx * g.u[1] - dy * g.u[0]) / det;
        const double beta = (g.v[0] * dy - g.v[1] * dx) / det;
        return std::atan2(beta, alpha);
    };
    g.source = 0;
    g.lastAngle = angleOf(outline[0]);
    builder.append(outline[0].x, outline[0].y, 0.0);
    for (int j = 1; j < N; ++j) {
        g.source = j;
        const OrvPoint& prev = outline[j - 1];
        const OrvPoint& p = outline[j];
        const double theta = g.lastAngle + wrapSigned(angleOf(p) - g.lastAngle);
        g.arcStart = builder.arc(g.lastAngle);
        g.arcSpan = builder.arc(theta) - g.arcStart;
        if (std::abs(g.arcSpan) > 1e-9)
            builder.subdivide(prev.x, prev.y, g.lastAngle, p.x, p.y, theta, j, 0);
        else
            builder.append(p.x, p.y, j);
        g.lastAngle = theta;
    }
    return out;
}

} // namespace shapeoutline
