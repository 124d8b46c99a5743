// The recogniser's measures: segment analysis, fit errors, circle helpers
// and the tests that tell a smooth curve from a polygon with corners.

#include "ShapeRecognizer.h"

#include "GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using shape_recognition::kNoFit;
using shape_recognition::kTwoPi;
using shape_recognition::wrapAngle;

constexpr double kThirtyDegrees = 0.5235987755982988;
constexpr double kTenDegrees = 0.17453292519943295;
constexpr double kTwentyDegrees = 0.3490658503988659;

// Rule Q: the turn from direction a1 to a2 is negative.
bool negativeTurn(double a1, double a2)
{
    if (a1 > 0.0)
        return a2 < a1 && a1 - a2 < Math::PI;
    return a2 < a1;
}

} // namespace

double ShapeRecognizer::distance(const OrvPoint& a, const OrvPoint& b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

double ShapeRecognizer::angleAt(const OrvPoint& vertex, const OrvPoint& a, const OrvPoint& b)
{
    const double ux = double(a.x) - vertex.x;
    const double uy = double(a.y) - vertex.y;
    const double vx = double(b.x) - vertex.x;
    const double vy = double(b.y) - vertex.y;
    const double lu = std::sqrt(ux * ux + uy * uy);
    const double lv = std::sqrt(vx * vx + vy * vy);
    if (lu == 0.0 || lv == 0.0)
        return 0.0;
    return std::acos(std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0));
}

StrokeSegment ShapeRecognizer::analyzeSegment(int begin, int end, float tolerance) const
{
    StrokeSegment segment;
    segment.begin = begin;
    segment.end = end;
    const OrvPoint& a = points[begin];
    const OrvPoint& b = points[end];
    const double cx = double(b.x) - a.x;
    const double cy = double(b.y) - a.y;
    const double chordSq = cx * cx + cy * cy;
    double greatest = 0.0;
    for (int i = begin + 1; i < end; ++i) {
        const OrvPoint& p = points[i];
        double t = 0.0;
        if (chordSq > 0.0)
            t = std::clamp(((double(p.x) - a.x) * cx + (double(p.y) - a.y) * cy) / chordSq, 0.0, 1.0);
        const double dx = double(p.x) - (a.x + t * cx);
        const double dy = double(p.y) - (a.y + t * cy);
        const double d = dx * dx + dy * dy;
        if (d > greatest) {
            greatest = d;
            segment.farthest = i;
        }
    }
    const double tolSq = double(tolerance) * tolerance;
    segment.split = tolSq < greatest;

    segment.reduced.append(a);
    for (int i = begin + 1; i <= end; ++i) {
        const OrvPoint& last = segment.reduced.last();
        const double dx = double(points[i].x) - last.x;
        const double dy = double(points[i].y) - last.y;
        if (dx * dx + dy * dy > tolSq)
            segment.reduced.append(points[i]);
    }

    const QList<OrvPoint>& r = segment.reduced;
    segment.bends = QList<double>(r.size(), 0.0);
    for (int j = 1; j + 1 < r.size(); ++j) {
        double bend = angleAt(r[j], r[j - 1], r[j + 1]);
        const float a1 = std::atan2(r[j].y - r[j - 1].y, r[j].x - r[j - 1].x);
        const float a2 = std::atan2(r[j + 1].y - r[j].y, r[j + 1].x - r[j].x);
        if (negativeTurn(a1, a2))
            bend = -bend;
        segment.bends[j] = bend;
        (bend > 0.0 ? segment.positiveBends : segment.negativeBends) += 1;
    }
    if (r.size() >= 3) {
        const int most = std::max(segment.positiveBends, segment.negativeBends);
        segment.bendBalance = double(std::abs(segment.positiveBends - segment.negativeBends)) / most;
    }
    return segment;
}

// --- Fit measures ---

namespace {

double boundsDiagonal(const OrvRect& bounds)
{
    return std::max(double(std::hypot(bounds.right - bounds.left, std::fabs(bounds.bottom - bounds.top))), 1.0);
}

} // namespace

double ShapeRecognizer::ellipseError(double cx, double cy, double a, double b, double rotation) const
{
    if (!(a > 0.0) || !(b > 0.0))
        return kNoFit;
    if (points.isEmpty())
        return 1.0;
    const double phi = rotation * 0.017453292;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    double sum = 0.0;
    for (const OrvPoint& p : points) {
        const double dx = double(p.x) - cx;
        const double dy = double(p.y) - cy;
        const double x = dx * cosPhi + dy * sinPhi;
        const double y = dy * cosPhi - dx * sinPhi;
        const double theta = std::atan2(y, x);
        const double rho = std::sqrt(x * x + y * y);
        const double radius = 1.0 / std::hypot(std::cos(theta) / a, std::sin(theta) / b);
        sum += std::fabs(rho - radius);
    }
    return sum / points.size() / boundsDiagonal(bounds);
}

double ShapeRecognizer::circleError(double cx, double cy, double r) const
{
    if (!(r >= 1.0) || points.isEmpty())
        return kNoFit;
    double sum = 0.0;
    for (const OrvPoint& p : points)
        sum += std::fabs(std::hypot(double(p.x) - cx, double(p.y) - cy) - r);
    return sum / points.size() / boundsDiagonal(bounds);
}

double ShapeRecognizer::polylineError(const QList<OrvPoint>& vertices, bool closed) const
{
    if (vertices.size() < 2 || points.isEmpty())
        return 1.0;
    const int segments = closed ? vertices.size() : vertices.size() - 1;
    double sum = 0.0;
    for (const OrvPoint& p : points) {
        double nearest = std::numeric_limits<double>::max();
        for (int k = 0; k < segments; ++k) {
            const OrvPoint& a = vertices[k];
            const OrvPoint& b = vertices[(k + 1) % vertices.size()];
            const double ex = double(b.x) - a.x;
            const double ey = double(b.y) - a.y;
            const double lengthSq = ex * ex + ey * ey;
            double t = 0.0;
            if (lengthSq >= 1e-6)
                t = std::clamp(((double(p.x) - a.x) * ex + (double(p.y) - a.y) * ey) / lengthSq, 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(double(p.x) - (a.x + t * ex), double(p.y) - (a.y + t * ey)));
        }
        sum += nearest;
    }
    return sum / points.size() / boundsDiagonal(bounds);
}

// --- Circle helpers ---

QList<float> ShapeRecognizer::circleThrough(float x0, float y0, float x1, float y1, float x2, float y2)
{
    const double det = 2.0 * (double(x0) * (y1 - y2) + double(x1) * (y2 - y0) + double(x2) * (y0 - y1));
    if (std::fabs(det) < 1e-6)
        return {};
    const double q0 = double(x0) * x0 + double(y0) * y0;
    const double q1 = double(x1) * x1 + double(y1) * y1;
    const double q2 = double(x2) * x2 + double(y2) * y2;
    const double cx = (q0 * (y1 - y2) + q1 * (y2 - y0) + q2 * (y0 - y1)) / det;
    const double cy = (q0 * (x2 - x1) + q1 * (x0 - x2) + q2 * (x1 - x0)) / det;
    return {float(cx), float(cy), float(std::hypot(double(x0) - cx, double(y0) - cy))};
}

QList<float> ShapeRecognizer::fitCircle() const
{
    const int n = points.size();
    if (n < 3)
        return {};
    // x^2 + y^2 + D x + E y + F = 0 in the least-squares sense.
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, sxxx = 0, syyy = 0, sxyy = 0, sxxy = 0;
    for (const OrvPoint& p : points) {
        const double x = p.x;
        const double y = p.y;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
        sxxx += x * x * x;
        syyy += y * y * y;
        sxyy += x * y * y;
        sxxy += x * x * y;
    }
    const double a[3][3] = {{sxx, sxy, sx}, {sxy, syy, sy}, {sx, sy, double(n)}};
    const double r[3] = {-(sxxx + sxyy), -(sxxy + syyy), -(sxx + syy)};
    const auto det3 = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
               + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double det = det3(a);
    if (std::fabs(det) < 1e-10)
        return {};
    double solution[3];
    for (int col = 0; col < 3; ++col) {
        double m[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m[i][j] = j == col ? r[i] : a[i][j];
        }
        solution[col] = det3(m) / det;
    }
    const double cx = -solution[0] / 2.0;
    const double cy = -solution[1] / 2.0;
    const double radiusSq = cx * cx + cy * cy - solution[2];
    if (!(radiusSq > 0.0))
        return {};
    return {float(cx), float(cy), float(std::sqrt(radiusSq))};
}

// --- Shape tests ---

QList<double> ShapeRecognizer::cumulativeLengths() const
{
    QList<double> cum(points.size(), 0.0);
    for (int i = 1; i < points.size(); ++i)
        cum[i] = cum[i - 1] + double(std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y));
    return cum;
}

double ShapeRecognizer::turnAt(const QList<double>& cum, const OrvPoint& q, double t, double s, bool closed,
                               double length) const
{
    const OrvPoint r = closed ? pointAtLengthWrapped(cum, length, t - s, true) : pointAtLength(cum, t - s);
    const OrvPoint u = closed ? pointAtLengthWrapped(cum, length, t + s, true) : pointAtLength(cum, t + s);
    const double ax = double(q.x) - r.x;
    const double ay = double(q.y) - r.y;
    const double bx = double(u.x) - q.x;
    const double by = double(u.y) - q.y;
    return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
}

bool ShapeRecognizer::windowBent(const QList<double>& cum, double from, double width, double k, bool closed,
                                 double length) const
{
    const auto at = [&](double s) {
        return closed ? pointAtLengthWrapped(cum, length, s, true) : pointAtLength(cum, s);
    };
    const OrvPoint a = at(from);
    const OrvPoint m = at(from + width / 2.0);
    const OrvPoint b = at(from + width);
    const double abx = double(b.x) - a.x;
    const double aby = double(b.y) - a.y;
    const double amx = double(m.x) - a.x;
    const double amy = double(m.y) - a.y;
    return std::fabs(amx * aby - amy * abx) > k * (abx * abx + aby * aby);
}

bool ShapeRecognizer::isStraight(const StrokeSegment& segment, const OrvPoint& a, const OrvPoint& b) const
{
    const float phi = std::atan2(b.y - a.y, b.x - a.x);
    int taken = 0;
    int aside = 0;
    const OrvPoint* last = nullptr;
    for (int i = segment.begin; i <= segment.end; ++i) {
        const OrvPoint& p = points[i];
        if (last && !(distance(p, *last) > 4.0))
            continue;
        last = &p;
        ++taken;
        const float theta = std::atan2(p.y - a.y, p.x - a.x);
        const bool onSide = phi > 0.0f ? (phi - Math::PI < theta && theta < phi)
                                       : (phi < theta && theta < phi + Math::PI);
        if (onSide)
            ++aside;
    }
    // Points scattered to both sides of the line: a shaky straight stroke.
    const double share = double(aside) / std::max(taken, 1);
    if (0.3 < share && share < 0.7)
        return true;
    const OrvPoint& far = points[segment.farthest];
    return distanceToLine(far.x, far.y, a.x, a.y, b.x, b.y) / float(distance(a, b)) < 0.06f;
}

bool ShapeRecognizer::isSmoothCurve(const QList<OrvPoint>& vertices, const QList<int>& indices, bool closed,
                                    bool loop, bool strict) const
{
    const int n = points.size();
    const int count = vertices.size();
    if (count < 4 || count > 16 || n <= count + 1 || indices.size() != count)
        return false;
    const QList<double> cum = cumulativeLengths();
    const double gap = std::hypot(points.last().x - points.first().x, points.last().y - points.first().y);
    const double length = cum[n - 1] + (closed ? gap : 0.0);
    const double g = 0.04 * length;
    if (closed && gap > g)
        return false;
    if (2.0 * minGap > g)
        return false; // shorter than 100
    if (loop && !closesLoop())
        return false;

    const auto bent = [&](double from, double width, double k) {
        return windowBent(cum, from, width, k, closed, length);
    };
    if (loop) {
        // Both ends of a looping stroke must curve.
        const bool startCurves = bent(0.0, 2.0 * g, 0.015) || (bent(0.0, 3.0 * g, 0.015) && bent(0.0, g, 0.005));
        const bool endCurves = bent(length - 2.0 * g, 2.0 * g, 0.015)
                               || (bent(length - 3.0 * g, 3.0 * g, 0.015) && bent(length - g, g, 0.005));
        if (!startCurves || !endCurves)
            return false;
    }

    QList<double> at(count);
    for (int i = 0; i < count; ++i) {
        if (indices[i] < 0 || indices[i] >= n)
            return false;
        at[i] = cum[indices[i]];
    }

    double prevTurn = 0.0;
    int smooth = 0;
    int examined = 0;
    int segments = 0;
    int curved = 0;
    int slight = 0;
    bool rounded = strict;
    const double bigTurn = closed ? kTwentyDegrees : kTenDegrees;
    for (int l = 0; l < count; ++l) {
        const double t = at[l];
        const double u = l >= 1 ? at[l - 1] : (closed ? at[count - 1] - length : 0.0);
        const double f = l + 1 < count ? at[l + 1] : (closed ? length + at[0] : length);
        const double e = std::min(std::min(f - t, t - u) / 3.0, g);
        bool end = !closed && g > std::min(length - t, t);
        if (e <= 0.0) {
            if (closed)
                return false;
        } else {
            const double p1 = std::fabs(turnAt(cum, vertices[l], t, e, closed, length));
            const double t3 = turnAt(cum, vertices[l], t, 3.0 * e, closed, length);
            const double y = std::fabs(t3);
            if (loop)
                end = end && p1 > Math::PI / 2.0 && y > Math::PI / 2.0;
            const bool sharp = p1 > kThirtyDegrees && p1 > 0.75 * y;
            if (!end) {
                if (sharp && 0.25 * e >= minGap) {
                    // A corner that is round at a finer scale.
                    const double t4 = turnAt(cum, vertices[l], t, e / 4.0, closed, length);
                    if (t4 * t3 <= 0.0 || std::fabs(t4) > 0.65 * p1)
                        return false;
                    rounded = true;
                    ++examined;
                } else {
                    ++examined;
                    if (sharp)
                        return false;
                }
                if (y > bigTurn) {
                    if (t3 * prevTurn < 0.0)
                        return false;
                    prevTurn = t3;
                    if (p1 < 0.7 * y)
                        ++smooth;
                }
            }
        }

        const double len = f - t;
        if (len > 0.0) {
            ++segments;
            const double from = t + 0.25 * len;
            const bool isBent = bent(from, 0.5 * len, 0.015);
            if (loop && (l == 0 || f == length) && len > 2.0 * minGap) {
                if (!isBent)
                    return false;
                ++curved;
            } else if (isBent) {
                ++curved;
            }
            if (bent(from, 0.5 * len, 0.005))
                ++slight;
        }
    }

    const bool special = !closed && !loop && smooth > 2 && examined == smooth && 2 * curved == segments
                         && slight == segments;
    const bool single = !closed && !loop && smooth == 1 && examined == 1 && segments > 1 && curved == segments;
    if (!special && !single) {
        if (smooth < (closed ? 3 : 2))
            return false;
        if (3 * smooth < 2 * examined)
            return false;
    }
    if ((segments >= 2 * curved && !special) || (rounded && curved != segments))
        return false;
    return true;
}

bool ShapeRecognizer::isSmoothOpenCurve(const QList<OrvPoint>& vertices, const QList<int>& indices) const
{
    const int n = points.size();
    if (n < 2 || indices.size() != vertices.size())
        return false;
    const QList<double> cum = cumulativeLengths();
    const double length = cum[n - 1];
    const double g = 0.04 * length;
    if (2.0 * minGap > g)
        return false;
    double prevTurn = 0.0;
    bool result = false;
    for (int i = 1; i + 1 < vertices.size(); ++i) {
        if (indices[i] <= 0 || indices[i] >= n)
            continue;
        const double t = cum[indices[i]];
        double d = std::min(length - t, t);
        if (g > d)
            continue;
        d = std::min(d / 3.0, g);
        const double p1 = std::fabs(turnAt(cum, vertices[i], t, d, false, length));
        const double t3 = turnAt(cum, vertices[i], t, 3.0 * d, false, length);
        const double y = std::fabs(t3);
        if (p1 > kThirtyDegrees && p1 > 0.75 * y)
            return false;
        if (y > kTwentyDegrees) {
            if (t3 * prevTurn < 0.0)
                return false;
            if (p1 < 0.6 * y)
                result = true;
            prevTurn = t3;
        }
    }
    return result;
}

bool ShapeRecognizer::closesLoop() const
{
    const int n = points.size();
    if (n < 2 || ellipseParams.size() < 2)
        return false;
    const double cx = ellipseParams[0];
    const double cy = ellipseParams[1];
    // The angle swept round the centre, point by point.
    QList<double> ang(n, 0.0);
    double previous = std::atan2(float(points[0].y - cy), float(points[0].x - cx));
    for (int i = 1; i < n; ++i) {
        const double current = std::atan2(float(points[i].y - cy), float(points[i].x - cx));
        ang[i] = ang[i - 1] + wrapAngle(current - previous);
        previous = current;
    }
    const double s = ang[n - 1] > 0.0 ? 1.0 : ang[n - 1] < 0.0 ? -1.0 : 0.0;
    int i0 = 0;
    for (int i = 1; i < n; ++i) {
        if (s * ang[i] < s * ang[i0])
            i0 = i;
    }
    const double tolerance = boundsDiagonal(bounds) * 0.025;

    // After one full turn beyond the start, is the stroke back on its path?
    int k = i0;
    for (int j = i0 + 1; j < n; ++j) {
        const double f = s * ang[j] - kTwoPi;
        if (!(s * ang[i0] <= f))
            continue;
        while (k + 1 < j && f > s * ang[k + 1])
            ++k;
        const double lo = s * ang[k];
        const double hi = k + 1 < j ? s * ang[k + 1] : lo;
        if (k + 1 < j && lo < hi && lo <= f && f <= hi) {
            const double w = (f - lo) / (hi - lo);
            const double x = points[k].x + (double(points[k + 1].x) - points[k].x) * w;
            const double y = points[k].y + (double(points[k + 1].y) - points[k].y) * w;
            if (std::hypot(double(points[j].x) - x, double(points[j].y) - y) <= tolerance)
                return true;
        }
    }
    return false;
}
