#pragma once

#include <array>

namespace orv::test {

// Premultiplied RGBA in 0..1.
using Rgba = std::array<float, 4>;

// The layer blend modes 0..27 computed on the CPU from their published
// definitions, for comparison with the GPU programs.
Rgba compositeReference(int mode, const Rgba& src, const Rgba& dst, bool lockAlpha, int x, int y);

} // namespace orv::test
