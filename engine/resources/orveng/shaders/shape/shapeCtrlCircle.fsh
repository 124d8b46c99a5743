#version 300 es
precision highp float;
// Shape tool handles.
#include "common/icon_quad.glsl"
