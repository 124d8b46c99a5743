#pragma once

// The dabs of one stroke laid out for a small square texture.

#include "StrokeDabLayout.h"

namespace orv::test {

inline constexpr int kDabSide = 64;

struct DabLayout {
    DabVertexStreams streams;
    DabBatchResult result;
    StrokeRenderState state;
};

} // namespace orv::test
