#pragma once

// Feeding input points into a stroke path the way the input code smooths a
// stroke: the first segment to the first midpoint, then quadratic curves
// through each input point to the next midpoint, and finally the last point.

#include "OrvPath.h"
#include "StrokePathSet.h"

#include <cmath>
#include <vector>

namespace orv::test {

struct InputPoint {
    float x = 0.0f;
    float y = 0.0f;
    float pressure = 100.0f;
    float rotation = 0.0f;
    float tilt = 0.0f;
};

// A straight stroke of `inputs` input points, ten samples each.
inline void straightStrokeOfInputs(OrvPath& path, int inputs)
{
    path.reset();
    path.setStep(1.0);
    path.setStartPoint(0, 0, 100, 0, 1, 0, -1);
    for (int i = 1; i <= inputs; ++i)
        path.addPoint(float(10 * i), 0, 0, 0, 100, 0, -1);
}

inline void startAt(OrvPath& path, const InputPoint& p)
{
    path.setStartPoint(p.x, p.y, p.pressure, p.rotation, 1, p.tilt, -1.0f);
}

inline void startAt(StrokePathSet& paths, const InputPoint& p)
{
    paths.setStartPointEx(p.x, p.y, p.pressure, p.rotation, p.tilt, -1.0f);
}

template <typename PathLike>
void feedSmoothed(PathLike& path, const std::vector<InputPoint>& in, int mode)
{
    if (in.empty())
        return;
    startAt(path, in.front());
    for (std::size_t i = 1; i < in.size(); ++i) {
        const InputPoint& prev = in[i - 1];
        const InputPoint& cur = in[i];
        const float mx = (prev.x + cur.x) / 2.0f;
        const float my = (prev.y + cur.y) / 2.0f;
        if (i == 1) {
            path.addPoint(mx, my, cur.rotation, mode, cur.pressure, cur.tilt, -1.0f);
            continue;
        }
        PathCurvePoint c;
        c.controlX = prev.x;
        c.controlY = prev.y;
        c.endX = mx;
        c.endY = my;
        c.pressure = cur.pressure;
        c.rotation = cur.rotation;
        c.mode = mode;
        c.tilt = cur.tilt;
        path.addCurvePoint(c);
    }
    const InputPoint& last = in.back();
    path.addPoint(last.x, last.y, last.rotation, mode, last.pressure, last.tilt, -1.0f);
}

// A wavy stroke of n input points with changing pressure and rotation.
inline std::vector<InputPoint> wavyStroke(int n, float scale = 1.0f)
{
    std::vector<InputPoint> out;
    for (int i = 0; i < n; ++i) {
        const float t = float(i);
        out.push_back({scale * (10.0f + 3.0f * t), scale * (100.0f + 20.0f * std::sin(t * 0.3f)),
                       50.0f + 50.0f * std::sin(t * 0.1f), std::fmod(t * 7.0f, 360.0f), 30.0f});
    }
    return out;
}

inline double distance(const OrvPoint& a, const OrvPoint& b)
{
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

} // namespace orv::test
