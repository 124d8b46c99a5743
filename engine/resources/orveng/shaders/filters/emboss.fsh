#version 300 es
precision highp float;
// 3 x 3 kernel on the colour, row 0 one texel up (GL rows); alpha kept.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform float ufilt[9];
uniform vec2 texsize;

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    vec3 sum = vec3(0.0);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            vec2 offset = vec2(float(col - 1), float(1 - row)) * texsize;
            sum += ufilt[row * 3 + col] * unpremultiply(texture(srcTex, vTexcoord + offset));
        }
    fragColor = restrictToPaintedArea(c, premultiply(sum, c.a), vTexcoord);
}
