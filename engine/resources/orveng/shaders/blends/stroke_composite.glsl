// Shared part of the two stroke composites: a finished stroke (coverage in
// "canvasTex", per-stamp colour in "srcLayerTex", anti-aliasing in "aaTex")
// is tinted, shaped by the brush texture and composited onto the layer with
// the layer's blend mode, given as an index of the mode menu order.
in vec2 vTexcoord;

uniform sampler2D aaTex;
uniform sampler2D canvasTex;
uniform sampler2D srcLayerTex;
uniform sampler2D dstLayerTex;
uniform sampler2D selMask;
uniform sampler2D texTex;
uniform sampler2D layerMask;
uniform vec4 color;
uniform vec4 hollowCol;
uniform float srcLockAlpha;
uniform float dstLockAlpha;
uniform float srcLayerOpacity;
uniform float dstLayerOpacity;
uniform int eraser;
uniform int useSelMask;
uniform ivec3 bruBlendType;
uniform int blendMode;
uniform vec2 canvSiz;
uniform vec2 blendStren;
uniform int useTex;
uniform vec2 useTexCol;
uniform int texBlendType;
uniform vec2 texWidth;
uniform float texScale;
uniform float contrast;
uniform vec2 depth;
uniform vec2 reverseTex;
uniform int pThrough;
uniform vec2 texOffset;
uniform vec2 rotRad;
uniform int useLayerMask;
uniform int drawMaskLayer;

#include "blends/dst_color.glsl"
#include "blends/blend_modes.glsl"

// Blend mode of each index of the mode menu order.
const int kModeOfIndex[28] = int[28](0, 13, 4, 1, 5, 14, 15, 16, 2, 6, 3, 17, 7, 8, 18, 19, 20, 21, 22, 23, 24, 25,
                                      9, 26, 12, 10, 11, 27);

int strokeBlendMode()
{
    return blendMode >= 0 && blendMode < 28 ? kModeOfIndex[blendMode] : 0;
}

// The brush texture at this canvas pixel: its lightness shapes the coverage,
// its colour may tint the stroke.
vec4 brushTexture()
{
    vec2 p = gl_FragCoord.xy + texOffset;
    p = vec2(rotRad.y * p.x - rotRad.x * p.y, rotRad.x * p.x + rotRad.y * p.y);
    return texture(texTex, fract(p / max(texWidth * texScale, vec2(1.0))));
}

float textureValue(vec4 tex)
{
    float t = tex.a > 0.0 ? dot(tex.rgb / tex.a, vec3(0.299, 0.587, 0.114)) : 0.0;
    if (reverseTex.x > 0.5)
        t = 1.0 - t;
    return clamp((t - 0.5) * (1.0 + contrast) + 0.5, 0.0, 1.0);
}

// Blend mode standing for each texture blend type 0..10 (multiply, darken,
// colour burn, linear burn, lighten, colour dodge, overlay, hard mix,
// difference, subtract, divide); 11..14 are the height modes.
const int kModeOfTexBlend[11] = int[11](1, 4, 5, 14, 16, 6, 7, 22, 23, 25, 9);

// The stroke's coverage shaped by the texture value, by the texture blend
// type, at the texture depth.
float texturedCoverage(float cover, float t)
{
    float shaped;
    if (texBlendType == 11 || texBlendType == 13)
        shaped = clamp(cover * 2.0 - (1.0 - t), 0.0, 1.0);
    else if (texBlendType == 12 || texBlendType == 14)
        shaped = cover >= 1.0 - t ? cover : 0.0;
    else
        shaped = orvBlendChannel(kModeOfTexBlend[clamp(texBlendType, 0, 10)], cover, t);
    return mix(cover, shaped, clamp(depth.x, 0.0, 1.0));
}

vec4 strokeSource(vec2 uv, vec3 rgb, float opacity)
{
    float cover = texture(canvasTex, uv).a * texture(aaTex, uv).a;
    if (useTex == 1) {
        vec4 tex = brushTexture();
        cover = texturedCoverage(cover, textureValue(tex));
        if (useTexCol.y > 0.5 && tex.a > 0.0)
            rgb = mix(rgb, tex.rgb / tex.a, useTexCol.x > 0.5 ? 1.0 : 0.5);
    }
    float a = cover * opacity;
    if (srcLockAlpha > 0.5)
        a *= texture(srcLayerTex, uv).a;
    vec4 src = vec4(rgb * a, a) * srcLayerOpacity;
    // The selection mask keeps what is left out in its alpha.
    if (useSelMask == 1)
        src *= 1.0 - texture(selMask, uv).a;
    if (useLayerMask == 1)
        src *= texture(layerMask, uv).r;
    return src;
}

vec4 compositeStroke(vec4 src, vec2 uv)
{
    vec4 dst = ORV_DST_COLOR(uv) * dstLayerOpacity;
    if (drawMaskLayer == 1)
        return orvCompositeMask(src.a, dst.r, eraser == 1);
    if (eraser == 1)
        return dst * (1.0 - src.a);
    bool lock = dstLockAlpha > 0.5;
    vec4 blended = orvComposite(strokeBlendMode(), src, dst, lock, gl_FragCoord.xy);
    if (blendStren.y > 0.5)
        blended = mix(orvComposite(0, src, dst, lock, gl_FragCoord.xy), blended, blendStren.x);
    return blended;
}
