#version 300 es
precision highp float;
#include "brush/legacy_brush.fsh.glsl"
