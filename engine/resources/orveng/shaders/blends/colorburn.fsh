#version 300 es
precision highp float;
// One-mode composite: colour burn.
const int kBlendMode = 5;
#include "blends/blend_simple.glsl"
