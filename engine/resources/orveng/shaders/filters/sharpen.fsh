#version 300 es
precision highp float;
// Unsharp step over the four neighbours, scaled by sharpStren.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform float sharpStren;

void main()
{
    vec2 t = 1.0 / vec2(textureSize(srcTex, 0));
    vec4 c = texture(srcTex, vTexcoord);
    vec4 around = texture(srcTex, vTexcoord + vec2(t.x, 0.0)) + texture(srcTex, vTexcoord - vec2(t.x, 0.0))
                + texture(srcTex, vTexcoord + vec2(0.0, t.y)) + texture(srcTex, vTexcoord - vec2(0.0, t.y));
    vec4 s = clamp(c + sharpStren * (4.0 * c - around), 0.0, 1.0);
    s.rgb = min(s.rgb, vec3(s.a));
    fragColor = restrictToPaintedArea(c, s, vTexcoord);
}
