#version 300 es
precision highp float;
// One-mode composite: soft light.
const int kBlendMode = 8;
#include "blends/blend_simple.glsl"
