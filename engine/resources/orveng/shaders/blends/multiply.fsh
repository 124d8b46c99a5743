#version 300 es
precision highp float;
// One-mode composite: multiply.
const int kBlendMode = 1;
#include "blends/blend_simple.glsl"
