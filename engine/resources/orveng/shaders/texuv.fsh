#version 300 es
precision highp float;
// Rewrites the whole displacement map: type 1 writes the rest state (the
// caller's constant-alpha blending keeps a share of the old map), type 2
// scales the displacements by "percent".
in vec2 vTexcoord;
uniform sampler2D uvTex;
uniform float percent;
uniform int type;
uniform int ver;
uniform float ccc;
uniform vec2 liqTexS;
uniform vec2 texOff;
out vec4 fragColor;

void main()
{
    if (type == 2)
        fragColor = vec4(texture(uvTex, vTexcoord + texOff.x / liqTexS).rg * percent, 0.0, 1.0);
    else
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
