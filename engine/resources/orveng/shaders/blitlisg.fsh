#version 300 es
precision highp float;
// Layer drawn through a map of version 0 or 1, one lookup a pixel.
in vec2 vTexcoord;
uniform sampler2D liqUvTex;
uniform sampler2D layerMask;

#include "brush/liquid_blit.glsl"
#include "brush/liquid_map.glsl"

void main()
{
    // Old maps hold displacements in 8-bit steps.
    vec2 d = liquidMapRead(texture(liqUvTex, vTexcoord).rg, 255.0);
    writeLayer(displacedLayer(vTexcoord, d), texture(layerMask, vTexcoord).r);
}
