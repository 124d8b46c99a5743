#version 300 es
precision highp float;
// Noise of noiseType 0 (white) or otherwise turbulent value noise at
// "scale" and "frequence", added to the image or, with blendColor, mixed
// with it; singleColor makes it grey.
#include "filters/filter_common.glsl"
#include "filters/filter_noise.glsl"
uniform sampler2D tex;
uniform int noiseType;
uniform int singleColor;
uniform int blendColor;
uniform float scale;
uniform float strength;
uniform float frequence;
uniform float turbulence;

float sampleNoise(vec2 p, float seed)
{
    if (noiseType == 0)
        return hash12(floor(p) + seed);
    vec2 q = p * max(frequence, 0.001) / max(scale, 1.0) + seed;
    float n = valueNoise(q);
    n += clamp(turbulence, 0.0, 1.0) * (valueNoise(q * 2.0 + 7.0) - 0.5);
    return clamp(n, 0.0, 1.0);
}

void main()
{
    vec4 c = texture(tex, vTexcoord);
    vec3 rgb = unpremultiply(c);
    vec2 p = gl_FragCoord.xy;
    vec3 n = vec3(sampleNoise(p, 0.0));
    if (singleColor == 0)
        n = vec3(n.x, sampleNoise(p, 19.0), sampleNoise(p, 53.0));
    float k = clamp(strength, 0.0, 1.0);
    vec3 outRgb = blendColor == 1 ? mix(rgb, n, k) : rgb + (n - 0.5) * k;
    fragColor = restrictToPaintedArea(c, premultiply(outRgb, c.a), vTexcoord);
}
