#version 300 es
precision highp float;
// One-mode composite: colour.
const int kBlendMode = 10;
#include "blends/blend_simple.glsl"
