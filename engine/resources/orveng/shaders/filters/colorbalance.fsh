#version 300 es
precision highp float;
// Shifts shadows, midtones and highlights separately, weighted by luminance.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform vec3 shadowsShift;
uniform vec3 midtonesShift;
uniform vec3 highlightsShift;
uniform int preserveLuminosity;

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    vec3 rgb = unpremultiply(c);
    float l = dot(rgb, kLumaWeights);
    float ws = (1.0 - l) * (1.0 - l);
    float wh = l * l;
    float wm = 1.0 - ws - wh;
    vec3 shifted = clamp(rgb + ws * shadowsShift + wm * midtonesShift + wh * highlightsShift, 0.0, 1.0);
    if (preserveLuminosity == 1)
        shifted += l - dot(shifted, kLumaWeights);
    fragColor = restrictToPaintedArea(c, premultiply(shifted, c.a), vTexcoord);
}
