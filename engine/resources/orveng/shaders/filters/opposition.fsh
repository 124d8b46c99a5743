#version 300 es
precision highp float;
// Inverts the colour; alpha is kept.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    fragColor = restrictToPaintedArea(c, premultiply(1.0 - unpremultiply(c), c.a), vTexcoord);
}
