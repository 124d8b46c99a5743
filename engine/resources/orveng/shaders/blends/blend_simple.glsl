// Body of the one-mode composite programs; the including file sets
// kBlendMode. mergeType 1 composites a layer; otherwise a stroke canvas
// tinted with the brush colour.
in vec2 vTexcoord;

uniform sampler2D aaTex;
uniform sampler2D canvasTex;
uniform sampler2D srcLayerTex;
uniform sampler2D dstLayerTex;
uniform sampler2D selMask;
uniform sampler2D layerMask;
uniform vec4 color;
uniform vec4 hollowCol;
uniform float brushOpacity;
uniform int mergeType;
uniform float srcLockAlpha;
uniform float dstLockAlpha;
uniform float srcLayerOpacity;
uniform float dstLayerOpacity;
uniform int useAaTex;
uniform int isHollow;
uniform int eraser;
uniform int openColorRand;
uniform int useShapeColor;
uniform int useBrushOpa;
uniform int useSelMask;
uniform int useLayerMask;
uniform int drawMaskLayer;

#include "blends/dst_color.glsl"
#include "blends/blend_modes.glsl"

vec4 sourceColor(vec2 uv)
{
    if (mergeType == 1)
        return texture(srcLayerTex, uv) * srcLayerOpacity;
    float cover = texture(canvasTex, uv).a;
    if (useAaTex == 1)
        cover *= texture(aaTex, uv).a;
    vec4 tint = texture(srcLayerTex, uv);
    vec3 rgb = (useShapeColor == 1 || openColorRand == 1) && tint.a > 0.0 ? tint.rgb / tint.a : color.rgb;
    if (isHollow == 1)
        rgb = hollowCol.rgb;
    float a = cover * (useBrushOpa == 1 ? brushOpacity : 1.0);
    if (srcLockAlpha > 0.5)
        a *= texture(srcLayerTex, uv).a;
    return vec4(rgb * a, a);
}

void main()
{
    vec2 uv = vTexcoord;
    vec4 src = sourceColor(uv);
    // The selection mask keeps what is left out in its alpha.
    if (useSelMask == 1)
        src *= 1.0 - texture(selMask, uv).a;
    if (useLayerMask == 1)
        src *= texture(layerMask, uv).r;
    vec4 dst = ORV_DST_COLOR(uv) * dstLayerOpacity;
    if (drawMaskLayer == 1)
        fragColor = orvCompositeMask(mergeType == 1 ? src.r : src.a, dst.r, eraser == 1);
    else if (eraser == 1)
        fragColor = dst * (1.0 - src.a);
    else
        fragColor = orvComposite(kBlendMode, src, dst, dstLockAlpha > 0.5, gl_FragCoord.xy);
}
