#version 300 es
precision highp float;
// Layer drawn through the deformed grid of a map of version 0 or 1.
in vec2 vTexcoord;
in vec2 vPlain;
uniform sampler2D layerMask;

#include "brush/liquid_blit.glsl"

void main()
{
    vec4 color = displacedLayer(vPlain, (vTexcoord - vPlain) * srcImgSize);
    writeLayer(color, texture(layerMask, vPlain).r);
}
