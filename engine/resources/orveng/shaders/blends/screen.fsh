#version 300 es
precision highp float;
// One-mode composite: screen.
const int kBlendMode = 2;
#include "blends/blend_simple.glsl"
