#pragma once

#include <array>

namespace orv::test {

// Premultiplied RGBA in 0..1.
using Rgba = std::array<float, 4>;

// Straight destination colours the blend fixtures draw over, one a row.
inline constexpr Rgba kBlendDests[8] = {
    {0.2f, 0.3f, 0.4f, 1.0f}, {0.85f, 0.65f, 0.1f, 1.0f}, {0.5f, 0.12f, 0.7f, 0.7f},  {0.1f, 0.1f, 0.1f, 1.0f},
    {0.7f, 0.9f, 0.3f, 0.5f}, {0.35f, 0.55f, 0.95f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.9f, 0.45f, 0.6f, 0.25f}};

// The layer blend modes 0..27 computed on the CPU from their published
// definitions, for comparison with the GPU programs.
Rgba compositeReference(int mode, const Rgba& src, const Rgba& dst, bool lockAlpha, int x, int y);

} // namespace orv::test
