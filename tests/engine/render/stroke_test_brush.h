#pragma once

// A round brush with every jitter off, and straight test strokes.

#include "BrushModel.pb.h"
#include "OrvPath.h"

namespace orv::test {

inline Brush roundBrush(float width)
{
    Brush b;
    b.set_ver(40);
    b.set_enginever(1);
    b.set_width(width);
    b.set_maxwidth(500);
    b.set_minwidth(1);
    b.set_smallwidthpercent(0.1f);
    b.set_supportpressure(true);
    b.set_alpha(1);
    b.set_smallalpha(1);
    b.set_brushflow(1);
    b.set_smallbrushflowpercent(1);
    b.set_hardness(1);
    b.set_roundness(1);
    b.set_roundnessmin(1);
    b.set_spacing(0.1f);
    b.set_texscale(1);
    b.set_color(int32_t(0xFF000000u));
    return b;
}

// Straight stroke from (x0, y) to (x1, y) at one pressure.
inline void straightStroke(OrvPath& path, float x0, float x1, float y, float pressure, int seed = 7)
{
    path.seed(seed, false, 38);
    path.setStartPoint(x0, y, pressure, 0, 1, 0, -1.0f);
    path.addPoint(x1, y, 0, 0, pressure, 0, -1.0f);
}

} // namespace orv::test
