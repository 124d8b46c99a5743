#include "ShapeMorph.h"

#include "OrvPath.h"
#include "StrokePathSet.h"

#include <algorithm>
#include <cmath>

namespace {

bool finitePoint(const OrvPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.pressure) && std::isfinite(p.secondaryPressure)
        && std::isfinite(p.mainTaper) && std::isfinite(p.assistTaper) && std::isfinite(p.tiltAngle)
        && std::isfinite(p.rotAngle);
}

OrvPoint mixPoints(const OrvPoint& a, const OrvPoint& b, double t)
{
    const auto mix = [t](float u, float v) { return float(u + (v - u) * t); };
    OrvPoint p;
    p.x = mix(a.x, b.x);
    p.y = mix(a.y, b.y);
    p.pressure = mix(a.pressure, b.pressure);
    p.secondaryPressure = mix(a.secondaryPressure, b.secondaryPressure);
    p.mainTaper = mix(a.mainTaper, b.mainTaper);
    p.assistTaper = mix(a.assistTaper, b.assistTaper);
    p.tiltAngle = mix(a.tiltAngle, b.tiltAngle);
    p.rotAngle = mix(a.rotAngle, b.rotAngle);
    return p;
}

OrvPath& pathOf(StrokePathSet& set, int copy)
{
    return copy == 0 ? set.primary() : set.copy(copy - 1);
}

} // namespace

std::optional<QList<double>> ShapeMorph::arcLengths(const OrvPath& path)
{
    QList<double> out;
    out.reserve(path.pointCount());
    double total = 0;
    for (int i = 0; i < path.pointCount(); ++i) {
        const OrvPoint& p = path.point(i);
        if (!finitePoint(p))
            return std::nullopt;
        if (i > 0)
            total += std::hypot(double(p.x) - path.point(i - 1).x, double(p.y) - path.point(i - 1).y);
        out.append(total);
    }
    return out;
}

OrvPoint ShapeMorph::sampleAt(const OrvPath& path, const QList<double>& lengths, double x)
{
    const int m = path.pointCount();
    if (m <= 0)
        return OrvPoint();
    if (x <= 0 || m == 1)
        return path.point(0);
    if (x >= 1)
        return path.point(m - 1);
    const double total = lengths.last();
    if (!(total > 0)) {
        const double at = x * (m - 1);
        const int i = std::min(int(at), m - 2);
        return mixPoints(path.point(i), path.point(i + 1), at - i);
    }
    const double target = x * total;
    const auto it = std::upper_bound(lengths.begin(), lengths.end(), target);
    const int k = std::clamp(int(it - lengths.begin()), 1, m - 1);
    const double span = lengths[k] - lengths[k - 1];
    const double t = span > 0 ? std::clamp((target - lengths[k - 1]) / span, 0.0, 1.0) : 0.0;
    return mixPoints(path.point(k - 1), path.point(k), t);
}

bool ShapeMorph::build(StrokePathSet& drawnPaths, StrokePathSet& shapePaths)
{
    clear();
    if (drawnPaths.primary().pointCount() <= 1 || shapePaths.primary().pointCount() <= 1)
        return false;
    const int used = shapePaths.mirror() ? 3 : 1;
    QList<Entry> built;
    for (int copy = 0; copy < used; ++copy) {
        OrvPath& source = pathOf(drawnPaths, copy).pointCount() > 0 ? pathOf(drawnPaths, copy)
                                                                     : drawnPaths.primary();
        OrvPath& target = pathOf(shapePaths, copy);
        const auto sourceLengths = arcLengths(source);
        const auto targetLengths = arcLengths(target);
        if (!sourceLengths || !targetLengths)
            return false;
        const int n = target.pointCount();
        const double total = n > 0 ? targetLengths->last() : 0.0;
        for (int j = 0; j < n; ++j) {
            const double x = total > 0 ? (*targetLengths)[j] / total : double(j) / std::max(n - 1, 1);
            const OrvPoint from = sampleAt(source, *sourceLengths, x);
            if (!finitePoint(from))
                return false;
            OrvPoint& point = target.pointAt(j);
            built.append({&point, from, point});
        }
    }
    entries = built;
    running = true;
    timer.start();
    step();
    return true;
}

OrvPoint ShapeMorph::interpolate(const OrvPoint& a, const OrvPoint& b, float t)
{
    const auto mix = [t](float u, float v) { return u + (v - u) * t; };
    OrvPoint p;
    p.x = mix(a.x, b.x);
    p.y = mix(a.y, b.y);
    p.pressure = mix(a.pressure, b.pressure);
    p.mainTaper = mix(a.mainTaper, b.mainTaper);
    p.assistTaper = mix(a.assistTaper, b.assistTaper);
    p.tiltAngle = mix(a.tiltAngle, b.tiltAngle);
    p.secondaryPressure = mix(a.secondaryPressure < 0 ? a.pressure : a.secondaryPressure,
                              b.secondaryPressure < 0 ? b.pressure : b.secondaryPressure);
    float turn = std::fmod(b.rotAngle - a.rotAngle, 360.0f);
    if (turn > 180.0f)
        turn -= 360.0f;
    else if (turn < -180.0f)
        turn += 360.0f;
    p.rotAngle = a.rotAngle + t * turn;
    return p;
}

bool ShapeMorph::step()
{
    return advance(timer.isValid() ? timer.elapsed() : durationMs);
}

bool ShapeMorph::advance(qint64 elapsedMs)
{
    if (!running)
        return false;
    if (elapsedMs < durationMs) {
        const float t = float(std::max<qint64>(elapsedMs, 0)) / float(durationMs);
        for (const Entry& e : entries) {
            const OrvPoint p = interpolate(e.from, e.to, t);
            const float secondary = e.target->secondaryPressure;
            *e.target = p;
            e.target->secondaryPressure = secondary;
        }
        return true;
    }
    landAll();
    clear();
    return false;
}

void ShapeMorph::finish()
{
    if (!running)
        return;
    landAll();
    clear();
}

void ShapeMorph::landAll()
{
    for (const Entry& e : entries) {
        OrvPoint& p = *e.target;
        p.x = e.to.x;
        p.y = e.to.y;
        p.pressure = e.to.pressure;
        p.mainTaper = e.to.mainTaper;
        p.assistTaper = e.to.assistTaper;
        p.tiltAngle = e.to.tiltAngle;
        p.rotAngle = e.to.rotAngle;
    }
}

void ShapeMorph::clear()
{
    entries.clear();
    running = false;
}
