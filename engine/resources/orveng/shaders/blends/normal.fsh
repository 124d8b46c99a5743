#version 300 es
precision highp float;
// One-mode composite: normal.
const int kBlendMode = 0;
#include "blends/blend_simple.glsl"
