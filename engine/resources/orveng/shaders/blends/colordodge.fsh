#version 300 es
precision highp float;
// One-mode composite: colour dodge.
const int kBlendMode = 6;
#include "blends/blend_simple.glsl"
