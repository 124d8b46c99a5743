#version 300 es
precision highp float;
// Perspective guide control points.
#include "common/icon_quad.glsl"
