#pragma once

// Upgrade of brush records written by earlier versions to the current brush
// record version.

#include "BrushModel.pb.h"

namespace orv::schema {

inline constexpr int kCurrentBrushVersion = 31;

// Applies the version steps to the brush and its dual brush; built-in brushes
// only get the steps from version 28 on. True when anything changed.
bool upgradeBrush(Brush& brush);

} // namespace orv::schema
