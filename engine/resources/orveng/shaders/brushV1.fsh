#version 300 es
precision highp float;
#define BRUSH_V1 1
#include "brush/legacy_brush.fsh.glsl"
