#pragma once

namespace orv::test {

// One dab of a round or square tip, in canvas pixels.
struct DabCase {
    const char* name;
    float hardness = 1;
    float roundness = 1;
    float angle = 0;
    float radius = 10;
    float opacity = 1;
    bool square = false;
    float cx = 16;
    float cy = 16;
};

// The dab's coverage at a pixel centre: a round (or square) tip, flattened
// by roundness, rotated with the dab, solid to the hardness and falling off
// smoothly to the rim, with a one-pixel anti-aliased edge centred on the rim
// of round tips.
float cpuCoverage(const DabCase& dab, float px, float py);

// How far the GPU's coverage may stray from cpuCoverage.
inline constexpr float kCoverageTolerance = 2.5f / 255;

} // namespace orv::test
