#version 300 es
precision highp float;
// Brightness becomes transparency: white vanishes, dark lines stay.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    vec3 rgb = unpremultiply(c);
    float a = c.a * (1.0 - dot(rgb, kLumaWeights));
    fragColor = restrictToPaintedArea(c, premultiply(rgb, a), vTexcoord);
}
