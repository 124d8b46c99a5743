#version 300 es
precision highp float;
// One-mode composite: darken.
const int kBlendMode = 4;
#include "blends/blend_simple.glsl"
