#version 300 es
precision highp float;
// Stroke merge of the oldest stroke generations (version 13 and below):
// brush colour or the stroke's own colours, hollow colour, brush opacity.
uniform float brushOpacity;
uniform int isColorMask;
uniform int useAaTex;
uniform int isHollow;
uniform int useBrushOpa;
uniform int bruBlendType;
uniform int openColorRand;
uniform int useShapeColor;

#include "brush/stroke_merge.glsl"
#include "brush/stroke_hollow.glsl"

void main()
{
    vec2 uv = vTexcoord;
    bool ownColors = useShapeColor == 1 || openColorRand == 1;
    vec4 src = mergeSource(uv, ownColors, useBrushOpa == 1 ? brushOpacity : 1.0, useAaTex == 1, 1.0, 0, false);
    if (isHollow == 1)
        src = hollowSource(src, uv, hollowCol);
    if (isColorMask == 1)
        src = vec4(vec3(0.5) * src.a, src.a);
    mergeWrite(src, bruBlendType, false, false);
}
