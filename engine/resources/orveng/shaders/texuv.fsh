#version 300 es
precision highp float;
// Rewrites the whole displacement map: type 1 writes the rest state (the
// caller's constant-alpha blending keeps a share of the old map), type 2
// scales the displacements by "percent". Source and target are the same
// grid, margin included, so texels map one to one.
in vec2 vTexcoord;
uniform sampler2D uvTex;
uniform float percent;
uniform int type;
uniform int ver;
uniform float ccc;
uniform vec2 liqTexS;
uniform vec2 texOff;
out vec4 fragColor;

#include "brush/liquid_map.glsl"

void main()
{
    vec2 d = vec2(0.0);
    if (type == 2)
        d = liquidMapRead(texture(uvTex, vTexcoord).rg, ccc) * percent;
    fragColor = liquidMapWrite(d, ccc);
}
