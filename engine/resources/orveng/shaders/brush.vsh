#version 300 es
// Brush dabs of the oldest stroke format.
#include "brush/legacy_brush.vsh.glsl"
