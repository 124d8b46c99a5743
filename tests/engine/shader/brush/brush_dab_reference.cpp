#include "brush_dab_reference.h"

#include <algorithm>
#include <cmath>

namespace orv::test {
namespace {
float smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
} // namespace

float cpuCoverage(const DabCase& c, float px, float py)
{
    const float dx = px - c.cx, dy = py - c.cy;
    const float cs = std::cos(c.angle), sn = std::sin(c.angle);
    const float u = (dx * cs + dy * sn) / c.radius;
    const float v = (-dx * sn + dy * cs) / c.radius / std::max(c.roundness, 0.01f);
    const float d = c.square ? std::max(std::fabs(u), std::fabs(v)) : std::hypot(u, v);
    // A hard round tip's one-pixel edge ramp is centred on the rim: it runs
    // on half a pixel past it. A soft tip has faded out by the rim.
    const bool pastRim = !c.square && c.hardness >= 1;
    if (d >= 1 && !pastRim)
        return 0;
    const float falloff = (c.hardness >= 1 || d <= c.hardness) ? 1.0f : 1.0f - smoothstep(c.hardness, 1, d);
    const float aa = c.square ? 1.0f : std::clamp((1 - d) * std::max(c.radius, 1.0f) + 0.5f, 0.0f, 1.0f);
    return falloff * aa;
}

} // namespace orv::test
