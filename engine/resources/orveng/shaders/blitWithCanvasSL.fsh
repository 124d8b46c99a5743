#version 300 es
precision highp float;
// Merge of strokes of stroke brushes (outline and fill brushes). Mode 2
// (NO_BLEND) writes the tinted stroke for the blur passes; mode 3
// (ONLY_BLEND) composites the blurred stroke; mode 1 does both at once.
#define MERGE_TEXTURE 1
#define MERGE_LAYER_MASK 1
uniform vec2 brushOpacity;
uniform vec4 maskColor;
uniform int blitType;
uniform ivec3 blendType;
uniform vec2 blendStren;
uniform float lMaskLayer;
uniform vec2 slParams;
uniform vec4 colorRand;
uniform vec4 colorHSVRand;

#include "brush/stroke_merge.glsl"
#ifdef COL_SPA_TRANS
#include "common/color_transform.glsl"
#endif

void main()
{
    vec2 uv = vTexcoord;
#ifdef ONLY_BLEND
    // The blurred, tinted stroke.
    vec4 src = texture(mask, uv);
#else
    // slParams: the stroke keeps its own colours; the fill's transparency.
    vec4 src = mergeSource(uv, slParams.x > 0.5, brushOpacity.x * (1.0 - slParams.y), false, 1.0, 0, false);
    // Per-stroke brightness jitter.
    src.rgb *= clamp(1.0 + (colorHSVRand.z - 0.5) * 2.0 * colorRand.z, 0.0, 2.0);
    src.rgb = min(src.rgb, vec3(src.a));
#endif
#ifdef NO_BLEND
    fragColor = src;
#else
    if (lMaskLayer > 0.5) {
#ifdef ERASER_BRU
        mergeWriteMask(src, true);
#else
        mergeWriteMask(src, false);
#endif
        return;
    }
#ifdef COL_SPA_TRANS
    src = orvColorTransform(src);
#endif
#ifdef ERASER_BRU
    mergeWrite(src, 0, true, blitType == 2);
#else
    mergeWrite(src, blendType.x, false, blitType == 2);
#endif
#endif
}
