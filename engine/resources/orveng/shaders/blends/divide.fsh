#version 300 es
precision highp float;
// One-mode composite: divide.
const int kBlendMode = 9;
#include "blends/blend_simple.glsl"
