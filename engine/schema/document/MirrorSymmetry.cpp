#include "MirrorSymmetry.h"

#include <algorithm>
#include <cmath>

namespace orv::schema {
namespace {

enum MirrorType { None = 0, Axis = 1, Perpendicular = 2, BothLines = 3, Radial = 4, Kaleidoscope = 5 };

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// Reflection of p across the line through c with direction (dx, dy).
QPointF reflect(QPointF p, QPointF c, double dx, double dy)
{
    const QPointF v = p - c;
    const double along = v.x() * dx + v.y() * dy;
    return c + QPointF(2.0 * along * dx, 2.0 * along * dy) - v;
}

QPointF reflectAxis(const MirrorInfo& m, QPointF p)
{
    const double a = radians(m.angle());
    return reflect(p, QPointF(m.centerx(), m.centery()), std::cos(a), std::sin(a));
}

QPointF reflectPerpendicular(const MirrorInfo& m, QPointF p)
{
    const double a = radians(m.angle());
    return reflect(p, QPointF(m.centerx(), m.centery()), -std::sin(a), std::cos(a));
}

// Rotation about the centre; positive angles turn from +x towards +y.
QPointF rotate(const MirrorInfo& m, QPointF p, double degrees)
{
    const QPointF c(m.centerx(), m.centery());
    const QPointF v = p - c;
    const double a = radians(degrees);
    const double cs = std::cos(a);
    const double sn = std::sin(a);
    return c + QPointF(v.x() * cs - v.y() * sn, v.x() * sn + v.y() * cs);
}

void appendRotations(const MirrorInfo& m, QPointF p, int n, std::vector<QPointF>& out)
{
    for (int k = 0; k < n; ++k)
        out.push_back(rotate(m, p, k * 360.0 / n));
}

} // namespace

int effectiveSectionCount(const MirrorInfo& mirror)
{
    return std::clamp(mirror.sectioncount(), 2, 8);
}

int effectiveDaturaCount(const MirrorInfo& mirror)
{
    return std::clamp(mirror.daturacount(), 3, 8);
}

int mirrorCopyCount(const MirrorInfo& mirror)
{
    switch (mirror.mirrortype()) {
    case Axis:
    case Perpendicular:
        return 2;
    case BothLines:
        return 4;
    case Radial:
        return effectiveSectionCount(mirror);
    case Kaleidoscope:
        return 2 * effectiveDaturaCount(mirror);
    default:
        return 1;
    }
}

std::vector<QPointF> mirrorCopies(const MirrorInfo& mirror, QPointF p)
{
    std::vector<QPointF> out;
    out.reserve(std::size_t(mirrorCopyCount(mirror)));
    switch (mirror.mirrortype()) {
    case Axis:
        out = {p, reflectAxis(mirror, p)};
        break;
    case Perpendicular:
        out = {p, reflectPerpendicular(mirror, p)};
        break;
    case BothLines: {
        const QPointF c(mirror.centerx(), mirror.centery());
        out = {p, reflectPerpendicular(mirror, p), reflectAxis(mirror, p), 2.0 * c - p};
        break;
    }
    case Radial:
        appendRotations(mirror, p, effectiveSectionCount(mirror), out);
        break;
    case Kaleidoscope: {
        const int n = effectiveDaturaCount(mirror);
        appendRotations(mirror, p, n, out);
        appendRotations(mirror, reflectPerpendicular(mirror, p), n, out);
        break;
    }
    default:
        out = {p};
        break;
    }
    return out;
}

} // namespace orv::schema
