#version 300 es
precision highp float;
// Colour fringes: red and blue sampled away from and toward the centre.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform float stren;
uniform vec2 centerPos;
uniform vec2 _size;

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    vec2 shift = (vTexcoord - centerPos) * stren * 0.05;
    vec4 r = texture(srcTex, vTexcoord + shift);
    vec4 b = texture(srcTex, vTexcoord - shift);
    float a = max(c.a, max(r.a, b.a));
    vec4 filtered = vec4(r.r, c.g, b.b, a);
    filtered.rgb = min(filtered.rgb, vec3(a));
    fragColor = restrictToPaintedArea(c, filtered, vTexcoord);
}
