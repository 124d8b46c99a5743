// Outlines of recognised shapes: points along the ideal shape in the order
// and direction the user drew, each with the pressure the stroke had at the
// matching place.

#include "ShapeRecognizer.h"

#include <algorithm>
#include <cmath>

namespace {

using shape_recognition::kTwoPi;
using shape_recognition::position;
using shape_recognition::wrapAngle;

constexpr double kDegreeStep = 0.017453292519943295;
constexpr int kTableSteps = 360;

float secondaryOf(const OrvPoint& p)
{
    return p.secondaryPressure < 0.0f ? p.pressure : p.secondaryPressure;
}

// The stroke's cumulative length and its two pressure profiles.
struct StrokeTables {
    QList<double> cum;
    QList<float> pressures;
    QList<float> secondary;
    double total = 1.0; // the stroke length, at least 1
};

StrokeTables tablesOf(const QList<OrvPoint>& points)
{
    StrokeTables tables;
    tables.cum.reserve(points.size());
    for (int i = 0; i < points.size(); ++i) {
        if (i == 0) {
            tables.cum.append(0.0);
        } else {
            const float dx = points[i].x - points[i - 1].x;
            const float dy = points[i].y - points[i - 1].y;
            tables.cum.append(tables.cum.last() + std::sqrt(double(dx) * dx + double(dy) * dy));
        }
        tables.pressures.append(points[i].pressure);
        tables.secondary.append(secondaryOf(points[i]));
    }
    tables.total = std::max(1.0, tables.cum.isEmpty() ? 0.0 : tables.cum.last());
    return tables;
}

// The value at arc length x, linear between the stroke points.
float valueAt(const QList<double>& cum, const QList<float>& values, double x)
{
    const int size = std::min(cum.size(), values.size());
    if (size == 0)
        return 0.0f;
    int lo = 0;
    int hi = size - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (x > cum[mid])
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return values[0];
    if (cum[lo - 1] >= cum[lo])
        return values[lo];
    const float f = std::clamp(float((x - cum[lo - 1]) / (cum[lo] - cum[lo - 1])), 0.0f, 1.0f);
    return values[lo - 1] + f * (values[lo] - values[lo - 1]);
}

void appendSample(ShapeOutline& outline, const StrokeTables& tables, const OrvPoint& point, double atLength)
{
    outline.points.append(point);
    outline.pressures.append(valueAt(tables.cum, tables.pressures, atLength));
    outline.secondaryPressures.append(valueAt(tables.cum, tables.secondary, atLength));
}

int sampleCount(int n, int least, int most)
{
    return n < least ? least : std::min(n, most);
}

// An ellipse centred at (cx, cy), semi-axes a and b, turned by phi.
struct EllipseFrame {
    double cx, cy, a, b, cosPhi, sinPhi;

    EllipseFrame(double x, double y, double ra, double rb, double degrees)
        : cx(x), cy(y), a(ra), b(rb), cosPhi(std::cos(degrees * 0.017453292)), sinPhi(std::sin(degrees * 0.017453292))
    {
    }
    // The parametric angle of a point, in (-pi, pi].
    double angleOf(double x, double y) const
    {
        return std::atan2(((y - cy) * cosPhi - (x - cx) * sinPhi) / b, ((y - cy) * sinPhi + (x - cx) * cosPhi) / a);
    }
    double normalizedAngleOf(double x, double y) const
    {
        const double angle = angleOf(x, y);
        return angle < 0.0 ? angle + kTwoPi : angle;
    }
    OrvPoint at(double theta) const
    {
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        return position(cx + a * c * cosPhi - b * s * sinPhi, cy + a * c * sinPhi + b * s * cosPhi);
    }
};

// The parametric angle swept by the stroke, starting from `from`.
double sweptAngle(const QList<OrvPoint>& points, const EllipseFrame& frame, double from)
{
    double swept = 0.0;
    double previous = from;
    for (int i = 1; i < points.size(); ++i) {
        const double current = frame.angleOf(points[i].x, points[i].y);
        swept += wrapAngle(current - previous);
        previous = current;
    }
    return swept;
}

} // namespace

float ShapeRecognizer::valueAtLength(const QList<double>& cum, const QList<float>& values, double total, double u)
{
    return valueAt(cum, values, total * u);
}

float ShapeRecognizer::nearestPressure(float x, float y, bool secondary) const
{
    const OrvPoint* nearest = nullptr;
    float best = 0.0f;
    for (const OrvPoint& p : points) {
        const float dx = p.x - x;
        const float dy = p.y - y;
        const float d = dx * dx + dy * dy;
        if (!nearest || d < best) {
            nearest = &p;
            best = d;
        }
    }
    if (!nearest)
        return 0.0f;
    return secondary ? secondaryOf(*nearest) : nearest->pressure;
}

OrvPoint ShapeRecognizer::pointAtLength(const QList<double>& cum, double s) const
{
    const int size = std::min(cum.size(), points.size());
    if (size == 0)
        return position(0.0, 0.0);
    if (size == 1)
        return position(points[0].x, points[0].y);
    int lo = 1;
    int hi = size - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (s > cum[mid])
            lo = mid + 1;
        else
            hi = mid;
    }
    // Not clamped: a length outside the stroke extends its first or last step.
    const double step = cum[lo] - cum[lo - 1];
    const double f = step > 0.0 ? (s - cum[lo - 1]) / step : 0.0;
    const OrvPoint& a = points[lo - 1];
    const OrvPoint& b = points[lo];
    return position(a.x + (double(b.x) - a.x) * f, a.y + (double(b.y) - a.y) * f);
}

OrvPoint ShapeRecognizer::pointAtLengthWrapped(const QList<double>& cum, double length, double s, bool closed) const
{
    if (closed && length > 0.0 && !cum.isEmpty() && !points.isEmpty()) {
        s = std::fmod(std::fmod(s, length) + length, length);
        const int last = std::min(cum.size(), points.size()) - 1;
        if (s > cum[last]) {
            // On the gap that closes the stroke.
            const double f = (s - cum[last]) / (length - cum[last]);
            const OrvPoint& a = points[last];
            const OrvPoint& b = points[0];
            return position(a.x + (double(b.x) - a.x) * f, a.y + (double(b.y) - a.y) * f);
        }
    }
    return pointAtLength(cum, s);
}

ShapeOutline ShapeRecognizer::lineOutline(const OrvPoint& a, const OrvPoint& b) const
{
    const StrokeTables tables = tablesOf(points);
    ShapeOutline outline;
    const int count = sampleCount(points.size(), 20, 200);
    for (int k = 0; k < count; ++k) {
        const float u = float(k) / float(count - 1);
        const OrvPoint p = position(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u);
        appendSample(outline, tables, p, tables.total * u);
    }
    return outline;
}

ShapeOutline ShapeRecognizer::polygonOutline(QList<OrvPoint> vertices, bool closed) const
{
    ShapeOutline outline;
    if (vertices.isEmpty() || points.isEmpty())
        return outline;
    const StrokeTables tables = tablesOf(points);
    const int n = points.size();

    if (closed) {
        // Start where the stroke started: on the closing edge when the first
        // point lies within it.
        const OrvPoint e0 = vertices.last();
        const OrvPoint e1 = vertices.first();
        const double ex = double(e1.x) - e0.x;
        const double ey = double(e1.y) - e0.y;
        const double lengthSq = ex * ex + ey * ey;
        double t = 0.0;
        if (lengthSq != 0.0)
            t = std::clamp(((double(points[0].x) - e0.x) * ex + (double(points[0].y) - e0.y) * ey) / lengthSq, 0.0,
                           1.0);
        if (t > 1e-6 && t < 0.999999) {
            OrvPoint start = position(e0.x + t * ex, e0.y + t * ey);
            start.pressure = points[0].pressure;
            vertices.prepend(start);
        } else if (t < 0.999999) {
            vertices.prepend(vertices.takeLast());
        }
    }

    const int m = vertices.size();
    const int edges = closed ? m : m - 1;
    QList<float> len(std::max(edges, 0), 0.0f);
    double perimeter = 0.0;
    for (int k = 0; k < edges; ++k) {
        const OrvPoint& a = vertices[k];
        const OrvPoint& b = vertices[(k + 1) % m];
        len[k] = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
        perimeter += len[k];
    }
    const double d = std::max(1.0, perimeter);
    const double e = tables.total;
    // A stroke that went round more than once gives an outline that does too.
    const double repeat = closed && e > 1.15 * d ? std::min(3.0, e / d) : 1.0;
    int f = std::min(300, int(double(sampleCount(n, 8, 200)) * repeat));

    const OrvPoint& firstFrom = closed ? points[0] : vertices[0];
    outline.points.append(position(vertices[0].x, vertices[0].y));
    outline.pressures.append(firstFrom.pressure);
    outline.secondaryPressures.append(secondaryOf(firstFrom));

    // Count the edges walked, then spread the points over them by length.
    const double g = repeat * d;
    const double eps = std::max(1e-9, 1e-9 * d);
    const int limit = edges * int(std::ceil(repeat));
    int k = 0;
    double h = g;
    for (int step = 0; step < limit && h > eps; ++step) {
        const float edge = len[step % edges];
        if (edge > 0.0f) {
            h -= std::min(h, double(edge));
            ++k;
        }
    }
    f = std::max(f, k + 1);
    const int spare = f - (k + 1);

    double remaining = g;
    double done = 0.0;
    int prev = 0;
    int used = 0;
    for (int step = 0; step < limit && used < k; ++step) {
        const int edge = step % edges;
        if (!(len[edge] > 0.0f))
            continue;
        const double take = std::min(remaining, double(len[edge]));
        remaining -= take;
        const double reach = done + take;
        ++used;
        const int mark = used == k ? f - 1 : int(std::lround(spare * reach / g)) + used;
        const OrvPoint& a = vertices[edge];
        const OrvPoint& b = vertices[(edge + 1) % m];
        for (int o = 1; o <= mark - prev; ++o) {
            const double q = o * take / (mark - prev);
            const double w = q / len[edge];
            appendSample(outline, tables, position(a.x + (double(b.x) - a.x) * w, a.y + (double(b.y) - a.y) * w),
                         (q + done) / g * e);
        }
        prev = mark;
        done = reach;
    }
    outline.turns = repeat;
    return outline;
}

ShapeOutline ShapeRecognizer::ellipseOutline() const
{
    ShapeOutline outline;
    if (points.isEmpty() || ellipseParams.size() < 5)
        return outline;
    const StrokeTables tables = tablesOf(points);
    const int n = points.size();
    const EllipseFrame frame(ellipseParams[0], ellipseParams[1], ellipseParams[2], ellipseParams[3],
                             ellipseParams[4]);

    // Cumulative arc length at 1 degree steps (midpoint rule).
    double table[kTableSteps + 1];
    table[0] = 0.0;
    for (int i = 1; i <= kTableSteps; ++i) {
        const double theta = (i - 0.5) * Math::PI / 180.0;
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        table[i] = table[i - 1] + std::sqrt(frame.b * frame.b * c * c + frame.a * frame.a * s * s) * kDegreeStep;
    }
    const double perimeter = std::max(1.0, table[kTableSteps]);
    double repeat = tables.total > 1.15 * perimeter ? std::min(3.0, tables.total / perimeter) : 1.0;
    if (!hostSupportsPressure())
        repeat = 1.0;
    const int count = int(double(sampleCount(n, 60, 200)) * repeat);

    const auto lengthTo = [&](double alpha) {
        const double d = alpha * 360.0 / kTwoPi;
        const int w = std::clamp(int(d), 0, kTableSteps);
        double length = table[w];
        if (w < kTableSteps)
            length += (table[w + 1] - table[w]) * (d - w);
        return length;
    };
    const double start = frame.normalizedAngleOf(points.first().x, points.first().y);
    const double end = frame.normalizedAngleOf(points.last().x, points.last().y);
    const double startLen = lengthTo(start);
    const double endLen = lengthTo(end);
    // Whole turns beyond the direct way from start to end.
    const double swept = sweptAngle(points, frame, start);
    const double loops = std::round((swept - (end - start)) / kTwoPi);
    const double span = loops * perimeter + (endLen - startLen);

    for (int i = 0; i < count; ++i) {
        const double u = double(i) / double(count - 1);
        double s = std::fmod(u * span + startLen, perimeter);
        if (s < 0.0)
            s += perimeter;
        int lo = 0;
        int hi = kTableSteps;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (s > table[mid])
                lo = mid + 1;
            else
                hi = mid;
        }
        double theta = 0.0;
        if (lo > 0) {
            const double f = table[lo - 1] >= table[lo] ? 0.0 : (s - table[lo - 1]) / (table[lo] - table[lo - 1]);
            theta = (lo - 1 + f) * kTwoPi / 360.0;
        }
        appendSample(outline, tables, frame.at(theta), tables.total * u);
    }
    outline.turns = std::fabs(span) / perimeter;
    return outline;
}

ShapeOutline ShapeRecognizer::ellipseArcOutline(float cx, float cy, float rx, float ry, float angle,
                                                const QList<float>& arc) const
{
    ShapeOutline outline;
    if (points.isEmpty() || arc.size() < 6)
        return outline;
    const StrokeTables tables = tablesOf(points);
    const EllipseFrame frame(cx, cy, rx, ry, angle);
    const double t0 = frame.normalizedAngleOf(arc[0], arc[1]);
    const double swept = sweptAngle(points, frame, t0);
    const bool ccw = swept > 0.0;
    const double sweep = std::min(std::fabs(swept), kTwoPi);
    const int count = sampleCount(points.size(), 30, 200);
    for (int i = 0; i < count; ++i) {
        const double u = double(i) / double(count - 1);
        double alpha = ccw ? t0 + sweep * u : t0 - sweep * u;
        if (alpha < 0.0)
            alpha += kTwoPi;
        alpha = std::fmod(alpha, kTwoPi);
        appendSample(outline, tables, frame.at(alpha), tables.total * u);
    }
    return outline;
}

ShapeOutline ShapeRecognizer::circleArcOutline(const QList<float>& arc) const
{
    ShapeOutline outline;
    if (points.isEmpty() || arc.size() < 6)
        return outline;
    const StrokeTables tables = tablesOf(points);
    const int count = sampleCount(points.size(), 30, 200);
    const double x0 = arc[0], y0 = arc[1], x1 = arc[2], y1 = arc[3], x2 = arc[4], y2 = arc[5];
    const double det = 2.0 * (x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1));
    if (std::fabs(det) < 1e-4) {
        // Collinear: the straight way from the first to the last point.
        for (int i = 0; i < count; ++i) {
            const float u = float(i) / float(count - 1);
            appendSample(outline, tables, position(x0 + (x2 - x0) * u, y0 + (y2 - y0) * u), tables.total * u);
        }
        return outline;
    }
    const double q0 = x0 * x0 + y0 * y0;
    const double q1 = x1 * x1 + y1 * y1;
    const double q2 = x2 * x2 + y2 * y2;
    const double cx = (q0 * (y1 - y2) + q1 * (y2 - y0) + q2 * (y0 - y1)) / det;
    const double cy = (q0 * (x2 - x1) + q1 * (x0 - x2) + q2 * (x1 - x0)) / det;
    const double radius = std::max(1.0, std::hypot(x0 - cx, y0 - cy));
    const double a0 = std::atan2(y0 - cy, x0 - cx);
    double am = std::atan2(y1 - cy, x1 - cx) - a0;
    double ae = std::atan2(y2 - cy, x2 - cx) - a0;
    if (am < 0.0)
        am += kTwoPi;
    if (ae < 0.0)
        ae += kTwoPi;
    // The way round that passes the middle point.
    const bool ccw = ae > am && am > 0.001;
    const double sweep = ccw ? ae : kTwoPi - ae;
    for (int i = 0; i < count; ++i) {
        const double u = double(i) / double(count - 1);
        double alpha = ccw ? a0 + u * sweep : a0 - u * sweep;
        if (!ccw && alpha < 0.0)
            alpha += kTwoPi;
        appendSample(outline, tables, position(cx + std::cos(alpha) * radius, cy + std::sin(alpha) * radius),
                     tables.total * u);
    }
    return outline;
}

void ShapeRecognizer::smoothValues(QList<float>& values)
{
    if (values.size() <= 2)
        return;
    const QList<float> original = values;
    const int size = original.size();
    for (int i = 0; i < size; ++i) {
        const int from = std::max(0, i - 2);
        const int to = std::min(i + 2, size - 1);
        float sum = 0.0f;
        for (int j = from; j <= to; ++j)
            sum += original[j];
        values[i] = sum / float(to - from + 1);
    }
}
