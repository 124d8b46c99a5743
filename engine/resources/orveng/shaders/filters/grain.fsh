#version 300 es
precision highp float;
// Film grain of amplitude stren; colourful grain varies per channel.
// Version 1 and above fades the grain in deep shadows and highlights.
#include "filters/filter_common.glsl"
#include "filters/filter_noise.glsl"
uniform sampler2D srcTex;
uniform float stren;
uniform int ver;
uniform int colorful;

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    vec3 rgb = unpremultiply(c);
    vec2 p = floor(gl_FragCoord.xy);
    vec3 n = vec3(hash12(p) - 0.5);
    if (colorful == 1)
        n = vec3(n.x, hash12(p + 17.0) - 0.5, hash12(p + 41.0) - 0.5);
    float amount = stren;
    if (ver >= 1) {
        float l = dot(rgb, kLumaWeights);
        amount *= 1.0 - abs(2.0 * l - 1.0);
    }
    fragColor = restrictToPaintedArea(c, premultiply(rgb + amount * n, c.a), vTexcoord);
}
