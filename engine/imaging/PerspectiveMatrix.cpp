#include "PerspectiveMatrix.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
using M3 = std::array<double, 9>;

// Twice the signed area of a, b, c.
double cross(const QPointF& a, const QPointF& b, const QPointF& c)
{
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

// The projective map of the unit square onto q: (0, 0) -> q0, (1, 0) -> q1,
// (1, 1) -> q2, (0, 1) -> q3. The caller has checked that q is a proper
// quadrilateral, so the denominator is not 0.
M3 squareToQuad(const QPointF q[4])
{
    const double sx = q[0].x() - q[1].x() + q[2].x() - q[3].x();
    const double sy = q[0].y() - q[1].y() + q[2].y() - q[3].y();
    double g = 0, h = 0;
    if (sx != 0 || sy != 0) {
        const double dx1 = q[1].x() - q[2].x(), dx2 = q[3].x() - q[2].x();
        const double dy1 = q[1].y() - q[2].y(), dy2 = q[3].y() - q[2].y();
        const double den = dx1 * dy2 - dx2 * dy1;
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
    }
    return {q[1].x() - q[0].x() + g * q[1].x(), q[3].x() - q[0].x() + h * q[3].x(), q[0].x(),
            q[1].y() - q[0].y() + g * q[1].y(), q[3].y() - q[0].y() + h * q[3].y(), q[0].y(),
            g, h, 1.0};
}

M3 multiply(const M3& a, const M3& b)
{
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    return r;
}

// Adjugate: the inverse up to a factor, which the projective map ignores.
M3 adjugate(const M3& m)
{
    return {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
            m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
            m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
}
} // namespace

bool SkMatrix::isProjectiveQuad(const QPointF q[4])
{
    double spread = 0;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(q[i].x()) || !std::isfinite(q[i].y()))
            return false;
        for (int j = i + 1; j < 4; ++j)
            spread = std::max(spread, std::max(std::abs(q[i].x() - q[j].x()), std::abs(q[i].y() - q[j].y())));
    }
    // A triangle thinner than a millionth of the spread counts as a line.
    const double limit = 1e-6 * spread * spread;
    const int triples[4][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 0, 1}};
    for (const auto& t : triples) {
        if (!(std::abs(cross(q[t[0]], q[t[1]], q[t[2]])) > limit))
            return false;
    }
    return true;
}

bool SkMatrix::setPolyToPoly(const QPointF src[], const QPointF dst[], int count)
{
    if (count != 4 || !src || !dst || !isProjectiveQuad(src) || !isProjectiveQuad(dst))
        return false;
    const M3 m = multiply(squareToQuad(dst), adjugate(squareToQuad(src)));
    if (m[8] == 0 || !std::isfinite(m[8]))
        return false;
    float s[9];
    for (int i = 0; i < 9; ++i) {
        s[i] = float(m[i] / m[8]);
        if (!std::isfinite(s[i]))
            return false;
    }
    std::copy(s, s + 9, m_s);
    return true;
}

QPointF SkMatrix::mapPoint(const QPointF& p) const
{
    const double x = m_s[0] * p.x() + m_s[1] * p.y() + m_s[2];
    const double y = m_s[3] * p.x() + m_s[4] * p.y() + m_s[5];
    const double w = m_s[6] * p.x() + m_s[7] * p.y() + m_s[8];
    if (w == 0)
        return p;
    return {x / w, y / w};
}

void SkMatrix::mapPoints(QPointF points[], int count) const
{
    for (int i = 0; i < count; ++i)
        points[i] = mapPoint(points[i]);
}

void SkMatrix::mapRect(OrvRect* dst, const OrvRect& src) const
{
    if (!dst)
        return;
    QPointF c[4] = {{src.left, src.top}, {src.right, src.top}, {src.right, src.bottom}, {src.left, src.bottom}};
    mapPoints(c, 4);
    double l = c[0].x(), t = c[0].y(), r = l, b = t;
    for (const QPointF& p : c) {
        l = std::min(l, p.x());
        t = std::min(t, p.y());
        r = std::max(r, p.x());
        b = std::max(b, p.y());
    }
    dst->set(float(l), float(t), float(r), float(b));
}

void SkMatrix::setCollapse(const QPointF& p)
{
    const float s[9] = {0, 0, float(p.x()), 0, 0, float(p.y()), 0, 0, 1};
    std::copy(s, s + 9, m_s);
}

QMatrix4x4 SkMatrix::toMatrix4x4() const
{
    return QMatrix4x4(m_s[0], m_s[1], 0, m_s[2], //
                      m_s[3], m_s[4], 0, m_s[5], //
                      0, 0, 1, 0,                //
                      m_s[6], m_s[7], 0, m_s[8]);
}
