#pragma once

#include <QString>

// Layer blend modes 0..27 share the brush blend numbering; 28 is
// pass-through and 29 the normal mode of a new group.
constexpr int kBlendModeCount = 28;
constexpr int kNormalMode = 0;
// Its noise follows the pixel's position on the target.
constexpr int kDissolveMode = 13;
constexpr int kPassThroughMode = 28;
constexpr int kGroupNormalMode = 29;

// The index the stroke composite programs take as "blendMode" (the mode
// menu order); modes without one give 0.
int blendIndexOfMode(int mode);

// Fragment source of the one-mode composite program of a mode.
QString blendShaderFragmentFile(int mode);

// Third component of "bruBlendType": 1 when the dual mode is in 1..10 or
// above 12.
int bruBlendTypeSwitch(int dualMode);

