#version 300 es
// Brush dabs of the second stroke format, with smudge strokes.
#define BRUSH_V1 1
#include "brush/legacy_brush.vsh.glsl"
