#version 300 es
precision highp float;
// Gradient map: luminance picks one of 256 straight RGBA colours, mixed
// with the source by strength; the source alpha is kept.
#include "filters/filter_common.glsl"
layout(std140) uniform lookupUbo {
    vec4 ramp[256];
};
uniform float strength;
uniform sampler2D tex;

void main()
{
    vec4 c = texture(tex, vTexcoord);
    vec3 rgb = unpremultiply(c);
    int index = int(clamp(floor(dot(rgb, kLumaWeights) * 255.0 + 0.5), 0.0, 255.0));
    vec3 mapped = mix(rgb, clamp(ramp[index].rgb, 0.0, 1.0), clamp(strength, 0.0, 1.0));
    fragColor = restrictToPaintedArea(c, premultiply(mapped, c.a), vTexcoord);
}
