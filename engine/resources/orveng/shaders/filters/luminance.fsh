#version 300 es
precision highp float;
// Highlights for the bloom: pixels brighter than thresh, the rest cleared.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform float thresh;

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    float l = dot(unpremultiply(c), kLumaWeights);
    fragColor = l > thresh ? c : vec4(0.0);
}
