#version 300 es
precision highp float;
// One-mode composite: overlay.
const int kBlendMode = 7;
#include "blends/blend_simple.glsl"
