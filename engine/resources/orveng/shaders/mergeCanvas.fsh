#version 300 es
precision highp float;
// Commit of a stroke of the oldest generations into its layer, composited
// with the brush blend type where the framebuffer can be read.
#define MERGE_NO_OPACITY 1
uniform float brushOpacity;
uniform int useAaTex;
uniform int isHollow;
uniform int useBrushOpa;
uniform int bruBlendType;
uniform int useShapeColor;

#include "brush/stroke_merge.glsl"
#include "brush/stroke_hollow.glsl"

void main()
{
    vec2 uv = vTexcoord;
    vec4 src = mergeSource(uv, useShapeColor == 1, useBrushOpa == 1 ? brushOpacity : 1.0, useAaTex == 1, 1.0, 0,
                           false);
    if (isHollow == 1)
        src = hollowSource(src, uv, hollowCol);
    mergeWrite(src, bruBlendType, false, true);
}
