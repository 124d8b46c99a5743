#pragma once

// The pieces of dab layout that the current and the first-generation
// layouts share. Internal to the stroke renderer.

#include "DabVertexStreams.h"
#include "StrokeDabLayout.h"

#include <array>

namespace dab_layout {

constexpr double kPi = 3.14159265358979323846;

// Position, stamp coordinates 0..1 across the dab, and shape texture
// coordinates within the shape's content rect.
struct Corner {
    float x, y, u, v, su, sv;
};
using Quad = std::array<Corner, 4>; // top left, top right, bottom right, bottom left

// What the point step hands each dab step.
struct PointInput {
    float x = 0, y = 0;
    float p = 1;      // pressure 0..1
    float w = 1;      // width response
    float f = 1;      // flow response
    float taper = 0;  // 1 - taper factor
    double angle = 0; // direction
    float pointX = 0, pointY = 0;
    int index = 0;
    bool firstDab = false;
};

// One placed dab before its quad is laid out.
struct Dab {
    float x = 0, y = 0;
    double size = 0;
    float flow = 1, opacity = 1, roundness = 1, depth = 1, pressure = 1;
    double angle = 0;
    std::array<float, 4> colour{};
    float textureAngle = 0;
    int flip = 0; // 0 none, 1 x, 2 y, 3 both
    bool snapped = false;
    float pointX = 0, pointY = 0; // the point the dab belongs to
    int index = 0;                // its point index
};

// Whether the program anti-aliases the dab's round rim, and so draws its
// edge ramp half a pixel past it.
bool antiAliasedRoundTip(const StrokeRenderState& s);
// Grows an upright quad by `pad` pixels on each side, its stamp and shape
// coordinates running on so the tip stays where it was.
void growQuad(Quad& q, float pad);
// The outer half of the anti-aliased edge needs a pixel beyond the rim.
constexpr float kAntiAliasPad = 1.0f;

void applySpread(StrokeRenderState& s, OrvPath& path, const PointInput& in, Dab& d);
void drawColour(StrokeRenderState& s, OrvPath& path, Dab& d);
int spreadCopies(StrokeRenderState& s, OrvPath& path);
void rotateQuad(Quad& q, float cx, float cy, double angle);
// Lays the dab and its mirror copies into the streams; direction is the
// travel direction (ribbons), firstDab whether the stroke has none yet.
void emitCopies(StrokeRenderState& s, const Quad& quad, const Dab& d, double direction, bool firstDab, int width,
                int height, DabBatchResult& out, DabVertexStreams& streams);

} // namespace dab_layout
