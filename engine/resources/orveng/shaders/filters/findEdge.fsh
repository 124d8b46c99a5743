#version 300 es
precision highp float;
// Sobel edges of the luminance, drawn dark on white; "thickness" spaces
// the taps in pixels. Zero thickness leaves the image as it is.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform vec2 size;
uniform float thickness;

float luma(vec2 uv)
{
    vec4 c = texture(srcTex, uv);
    // Transparent pixels read as white paper.
    return dot(c.rgb + (1.0 - c.a), kLumaWeights);
}

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    vec4 filtered = c;
    if (thickness > 0.0 && size.x > 0.0 && size.y > 0.0) {
        vec2 t = min(thickness, 16.0) / size;
        float tl = luma(vTexcoord + vec2(-t.x, t.y)), tc = luma(vTexcoord + vec2(0.0, t.y));
        float tr = luma(vTexcoord + t), ml = luma(vTexcoord - vec2(t.x, 0.0));
        float mr = luma(vTexcoord + vec2(t.x, 0.0)), bl = luma(vTexcoord - t);
        float bc = luma(vTexcoord - vec2(0.0, t.y)), br = luma(vTexcoord + vec2(t.x, -t.y));
        float gx = (tr + 2.0 * mr + br) - (tl + 2.0 * ml + bl);
        float gy = (tl + 2.0 * tc + tr) - (bl + 2.0 * bc + br);
        float edge = clamp(length(vec2(gx, gy)), 0.0, 1.0);
        filtered = vec4(vec3(1.0 - edge), 1.0);
    }
    fragColor = restrictToPaintedArea(c, filtered, vTexcoord);
}
