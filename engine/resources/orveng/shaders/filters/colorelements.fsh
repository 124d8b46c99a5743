#version 300 es
precision highp float;
// Hue shift in radians (0 neutral), saturation and contrast as factors
// (1 neutral), brightness as an offset (0 neutral): the values the hue and
// saturation panel writes.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform float brightness;
uniform float contrast;
uniform float saturation;
uniform float hue;
uniform int ver;

// Rotation about the grey axis keeps luminance-neutral greys fixed.
vec3 rotateHue(vec3 c, float r)
{
    float k = 1.0 / 3.0;
    float s = sqrt(k) * sin(r);
    float cs = cos(r);
    float t = k * (1.0 - cs);
    mat3 m = mat3(cs + t, t + s, t - s,
                  t - s, cs + t, t + s,
                  t + s, t - s, cs + t);
    return m * c;
}

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    vec3 rgb = rotateHue(unpremultiply(c), hue);
    float grey = dot(rgb, kLumaWeights);
    rgb = mix(vec3(grey), rgb, saturation);
    rgb = (rgb - 0.5) * contrast + 0.5 + brightness;
    fragColor = restrictToPaintedArea(c, premultiply(rgb, c.a), vTexcoord);
}
