#version 300 es
precision highp float;
// Commit of an eraser stroke: its coverage, shaped by the dual brush and the
// brush texture, removes the layer's colour and alpha.
#define MERGE_NO_OPACITY 1
#define MERGE_ERASER_ONLY 1
#define MERGE_TEXTURE 1
#define MERGE_DUAL 1
uniform vec3 brushOpacity;
uniform int useAaTex;
uniform int useBrushOpa;
uniform ivec2 blendType;
uniform vec2 blendStren;

#include "brush/stroke_merge.glsl"

void main()
{
    vec2 uv = vTexcoord;
    float bo = useBrushOpa == 1 ? brushOpacity.x : 1.0;
    float dual = texture(aaTex, uv).a * brushOpacity.y;
    vec4 src = mergeSource(uv, false, bo, useAaTex == 1 && dualBru == 0, dual, blendType.x, blendType.y == 1);
    mergeWrite(src, 0, true, true);
}
