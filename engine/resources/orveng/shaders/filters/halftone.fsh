#version 300 es
precision highp float;
// Halftone dots on a grid of dotSize pixels: type 0 black dots sized by
// darkness, otherwise coloured dots of the cell's colour; alpha kept.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform float dotSize;
uniform float texWidth;
uniform float texHeight;
uniform int type;

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    vec4 filtered = c;
    if (dotSize >= 2.0 && texWidth > 0.0 && texHeight > 0.0) {
        vec2 size = vec2(texWidth, texHeight);
        vec2 pixel = vTexcoord * size;
        vec2 centre = (floor(pixel / dotSize) + 0.5) * dotSize;
        vec4 cell = texture(srcTex, centre / size);
        vec3 rgb = unpremultiply(cell);
        float darkness = 1.0 - dot(rgb, kLumaWeights);
        float radius = sqrt(darkness) * dotSize * 0.70710678;
        bool inside = distance(pixel, centre) < radius;
        vec3 ink = type == 0 ? vec3(0.0) : rgb;
        vec3 outRgb = inside ? ink : vec3(1.0);
        if (type != 0)
            outRgb = distance(pixel, centre) < dotSize * 0.5 ? ink : vec3(1.0);
        filtered = premultiply(outRgb, c.a);
    }
    fragColor = restrictToPaintedArea(c, filtered, vTexcoord);
}
