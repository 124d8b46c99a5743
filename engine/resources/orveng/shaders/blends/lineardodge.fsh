#version 300 es
precision highp float;
// One-mode composite: linear dodge.
const int kBlendMode = 3;
#include "blends/blend_simple.glsl"
