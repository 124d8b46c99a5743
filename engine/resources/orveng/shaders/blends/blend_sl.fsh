#version 300 es
precision highp float;
// Stroke composite of the stroke kinds that carry colour jitter: brush colour
// moved by "colorRand" (hue, saturation, value shifts, and a mix amount),
// then the shared texture, mask and blend steps.
uniform vec2 brushOpacity;
uniform vec2 slParams;
uniform vec4 colorRand;
uniform vec3 colorHSVRand;

#include "blends/stroke_composite.glsl"

vec3 rgbToHsv(vec3 c)
{
    float mx = max(max(c.r, c.g), c.b);
    float mn = min(min(c.r, c.g), c.b);
    float d = mx - mn;
    float h = 0.0;
    if (d > 0.0) {
        if (mx == c.r)
            h = mod((c.g - c.b) / d, 6.0);
        else if (mx == c.g)
            h = (c.b - c.r) / d + 2.0;
        else
            h = (c.r - c.g) / d + 4.0;
    }
    return vec3(h / 6.0, mx > 0.0 ? d / mx : 0.0, mx);
}

vec3 hsvToRgb(vec3 c)
{
    vec3 k = mod(c.x * 6.0 + vec3(5.0, 3.0, 1.0), 6.0);
    return c.z - c.z * c.y * clamp(min(k, 4.0 - k), 0.0, 1.0);
}

void main()
{
    vec2 uv = vTexcoord;
    vec3 rgb = color.rgb;
    if (colorRand.w > 0.0) {
        vec3 hsv = rgbToHsv(rgb) + colorRand.xyz + colorHSVRand;
        hsv.x = fract(hsv.x);
        rgb = mix(rgb, hsvToRgb(clamp(hsv, vec3(-1.0, 0.0, 0.0), vec3(2.0, 1.0, 1.0))), colorRand.w);
    }
    if (slParams.x > 0.5)
        rgb = mix(rgb, hollowCol.rgb, 1.0 - slParams.y);
    fragColor = compositeStroke(strokeSource(uv, rgb, brushOpacity.x), uv);
}
