#version 300 es
precision highp float;
// Stroke merge of the current stroke generations, for the preview, the
// commit and the brush preview: dual brush, brush texture, hollow, border
// and water-colour looks, layer mask and the colour-space transform.
// MERGE_PLAIN: the program of a stroke without those looks, blended as
// normal, its blit type, stroke-mask and selection switches fixed
// (MERGE_PLAIN_BLIT, MERGE_PLAIN_AA, MERGE_PLAIN_SEL). llvmpipe runs every
// branch of a program for every pixel, taken or not, so what a stroke does
// not use is left out of its program.
#ifndef MERGE_PLAIN
#define MERGE_TEXTURE 1
#define MERGE_DUAL 1
#endif
#define MERGE_LAYER_MASK 1
uniform vec4 hollowCol1;
uniform vec2 brushOpacity;
uniform vec4 maskColor;
#ifdef MERGE_PLAIN
const int blitType = MERGE_PLAIN_BLIT;
const int useAaTex = MERGE_PLAIN_AA;
#else
uniform int blitType;
uniform int useAaTex;
#endif
uniform ivec2 isHollow;
uniform int useBrushOpa;
uniform ivec3 blendType;
uniform int useShapeColor;
uniform int useBorder;
uniform vec2 borderWs;
uniform int borderType;
uniform float calBorderF;
uniform int renderCount;
uniform vec2 blendStren;
uniform int wcBorder;
uniform vec3 wcHard;
uniform int transmit;
uniform ivec2 dualTransmit;
uniform float lMaskLayer;
uniform float previewList;

#include "brush/stroke_merge.glsl"
#include "brush/stroke_hollow.glsl"
#include "brush/stroke_look.glsl"
#ifdef COL_SPA_TRANS
#include "common/color_transform.glsl"
#endif

#ifdef MERGE_PLAIN
void main()
{
    vec2 uv = vTexcoord;
    float bo = useBrushOpa == 1 ? brushOpacity.x : 1.0;
    vec4 src = mergeSource(uv, useShapeColor == 1, bo, useAaTex == 1, 0.0, 0, false);
    mergeWrite(src, 0, false, blitType == 2);
}
#else
void main()
{
    vec2 uv = vTexcoord;
    float bo = useBrushOpa == 1 ? brushOpacity.x : 1.0;
    float dual = texture(aaTex, uv).a * brushOpacity.y;
    vec4 src = mergeSource(uv, useShapeColor == 1, bo, useAaTex == 1 && dualBru == 0, dual, blendType.y,
                           blendType.z == 1);
    if (isHollow.x == 1)
        src = hollowSource(src, uv, isHollow.y == 1 && dualBru == 1 ? hollowCol1 : hollowCol);
    src = repeatedSource(src, renderCount);
    if (calBorderF > 0.5 && useBorder == 1)
        src = borderSource(src, borderWs.x, borderWs.y);
    if (calBorderF > 0.5 && wcBorder == 1)
        src = waterEdgeSource(src, wcHard);
    if (lMaskLayer > 0.5) {
        mergeWriteMask(src, false);
        return;
    }
#ifdef COL_SPA_TRANS
    src = orvColorTransform(src);
#endif
    mergeWrite(src, blendType.x, false, blitType == 2);
}
#endif
