#version 300 es
precision highp float;
// Each channel through its 256-level table; lut[level] holds the red,
// green, blue and alpha tables' outputs (0..255) at that level.
#include "filters/filter_common.glsl"
layout(std140) uniform chanUbo {
    ivec4 lut[256];
};
uniform sampler2D tex;

int level(float v)
{
    return int(clamp(floor(v * 255.0 + 0.5), 0.0, 255.0));
}

void main()
{
    vec4 c = texture(tex, vTexcoord);
    vec3 rgb = unpremultiply(c);
    vec4 mapped = vec4(float(lut[level(rgb.r)].r), float(lut[level(rgb.g)].g),
                       float(lut[level(rgb.b)].b), float(lut[level(c.a)].a)) / 255.0;
    fragColor = restrictToPaintedArea(c, premultiply(mapped.rgb, clamp(mapped.a, 0.0, 1.0)), vTexcoord);
}
