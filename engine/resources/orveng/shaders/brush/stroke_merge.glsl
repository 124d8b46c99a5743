// Shared part of the stroke merge programs: the stroke surface ("mask",
// premultiplied dab colours) is tinted with the brush colour, shaped by the
// stroke-mask surface ("aaTex": dual brush or leaf fill) and the brush
// texture, limited by the selection and composited onto the layer ("mTex")
// with the brush blend type. The live display writes layer and stroke
// together for the caller's layer blending, limited by the layer mask; the
// commit writes the new layer pixels. The program's switches pick the
// inputs it has:
//   MERGE_TEXTURE   the brush texture group ("texTex" and its uniforms)
//   MERGE_DUAL      dual brush and the ivec blend type
//   MERGE_LAYER_MASK, MERGE_COL_SPACE (colour-space transform)
in vec2 vTexcoord;

uniform sampler2D mTex;
uniform sampler2D mask;
uniform sampler2D aaTex;
uniform sampler2D selMask;
#ifndef MERGE_NO_OPACITY
uniform float opacity;
#else
const float opacity = 1.0;
#endif
#ifndef MERGE_ERASER_ONLY
uniform vec4 color;
#else
const vec4 color = vec4(0.0, 0.0, 0.0, 1.0);
#endif
#ifndef MERGE_ERASER_ONLY
uniform int isLockAlpha;
uniform vec4 hollowCol;
#else
const int isLockAlpha = 0;
#endif
#ifdef MERGE_PLAIN
const int useSelMask = MERGE_PLAIN_SEL;
#else
uniform int useSelMask;
#endif
uniform vec2 texSiz;

#include "blends/blend_modes.glsl"

#ifdef MERGE_TEXTURE
uniform sampler2D texTex;
uniform int useTex;
uniform vec2 useTexCol;
uniform vec2 texWidth;
uniform float texScale;
uniform float contrast;
uniform vec2 depth;
uniform vec2 reverseTex;
uniform int texBlendType;
uniform vec2 texOffset;
uniform vec2 rotRad;

// Blend mode standing for each texture blend type 0..10; 11..14 are the
// height modes.
float mergeTexturedCoverage(float cover, float t)
{
    const int kModeOfTexBlend[11] = int[11](1, 4, 5, 14, 16, 6, 7, 22, 23, 25, 9);
    float shaped;
    if (texBlendType == 11 || texBlendType == 13)
        shaped = clamp(cover * 2.0 - (1.0 - t), 0.0, 1.0);
    else if (texBlendType == 12 || texBlendType == 14)
        shaped = cover >= 1.0 - t ? cover : 0.0;
    else
        shaped = orvBlendChannel(kModeOfTexBlend[clamp(texBlendType, 0, 10)], cover, t);
    return mix(cover, shaped, clamp(depth.x, 0.0, 1.0));
}

vec4 mergeTexture()
{
    vec2 p = gl_FragCoord.xy + texOffset;
    p = vec2(rotRad.y * p.x - rotRad.x * p.y, rotRad.x * p.x + rotRad.y * p.y);
    return texture(texTex, fract(p / max(texWidth * texScale, vec2(1.0))));
}

float mergeTextureValue(vec4 tex)
{
    float t = tex.a > 0.0 ? orvLum(tex.rgb / tex.a) : 0.0;
    if (reverseTex.x > 0.5)
        t = 1.0 - t;
    return clamp((t - 0.5) * (1.0 + contrast / 100.0) + 0.5, 0.0, 1.0);
}
#endif

#ifdef MERGE_DUAL
uniform int dualBru;
// Channel blend of each dual blend mode 0..11 (normal, multiply, darken,
// colour burn, linear burn, lighten, colour dodge, overlay, hard mix,
// difference, subtract, divide); 12 is the linear height mode.
float dualCoverage(float cover, float dual, int mode, bool blended)
{
    if (!blended)
        return cover * dual;
    const int kModeOfDual[12] = int[12](0, 1, 4, 5, 14, 16, 6, 7, 22, 23, 25, 9);
    if (mode == 12)
        return clamp(cover * 2.0 - (1.0 - dual), 0.0, 1.0);
    return orvBlendChannel(kModeOfDual[clamp(mode, 0, 11)], cover, dual) * step(0.0001, dual);
}
#endif

#ifdef MERGE_LAYER_MASK
uniform sampler2D layerMask;
uniform int useLayerMask;
uniform int drawMaskLayer;
#endif

// The stroke's colour and coverage at uv, premultiplied.
vec4 mergeSource(vec2 uv, bool shapeColor, float brushOpacity, bool useAa, float dual, int dualMode,
                 bool dualBlended)
{
    vec4 stroke = texture(mask, uv);
    float cover = stroke.a;
    vec3 rgb = shapeColor && stroke.a > 0.0 ? stroke.rgb / stroke.a : color.rgb;
#ifdef MERGE_DUAL
    if (dualBru == 1)
        cover = dualCoverage(cover, dual, dualMode, dualBlended);
#endif
    if (useAa)
        cover *= texture(aaTex, uv).a;
#ifdef MERGE_TEXTURE
    if (useTex == 1) {
        vec4 tex = mergeTexture();
        cover = mergeTexturedCoverage(cover, mergeTextureValue(tex));
        if (useTexCol.y > 0.5 && tex.a > 0.0)
            rgb = mix(rgb, tex.rgb / tex.a, useTexCol.x > 0.5 ? 1.0 : 0.5);
    }
#endif
    float a = clamp(cover * brushOpacity, 0.0, 1.0);
    // The selection mask keeps what is left out in its alpha.
    if (useSelMask == 1)
        a *= 1.0 - texture(selMask, uv).a;
    return vec4(rgb * a, a);
}

// The layer under the stroke. A commit into the layer itself reads it from
// the framebuffer where the driver allows it; otherwise "mTex" holds it.
#if defined(EXT_SHADER_FRAMEBUFFER_FETCH)
inout vec4 fragColor;
#define MERGE_HAS_DST 1
#define MERGE_DST fragColor
#elif defined(ARM_SHADER_FRAMEBUFFER_FETCH)
out vec4 fragColor;
#define MERGE_HAS_DST 1
#define MERGE_DST gl_LastFragColorARM
#else
out vec4 fragColor;
#endif

vec4 mergeLayer(vec2 uv, bool commit)
{
#ifdef MERGE_HAS_DST
    if (commit)
        return MERGE_DST;
#endif
    return texture(mTex, uv);
}

vec4 mergeComposite(int mode, vec4 src, vec4 dst, bool lockAlpha, bool eraser)
{
    if (eraser)
        return dst * (1.0 - src.a);
    return orvComposite(clamp(mode, 0, 27), src, dst, lockAlpha, gl_FragCoord.xy);
}

// Writes the layer with the stroke composited in: the new layer pixels for
// a commit, or the layer as shown (times opacity, limited by the layer
// mask) for the live display.
void mergeWrite(vec4 src, int mode, bool eraser, bool commit)
{
    vec4 result = mergeComposite(mode, src, mergeLayer(vTexcoord, commit), isLockAlpha == 1, eraser);
#ifdef MERGE_LAYER_MASK
    if (!commit && useLayerMask == 1 && drawMaskLayer == 0)
        result *= texture(layerMask, vTexcoord).r;
#endif
    fragColor = result * opacity;
}

// A commit into a mask layer: the stroke moves the mask value toward the
// brush colour's brightness (white reveals, black hides).
void mergeWriteMask(vec4 src, bool eraser)
{
    float m = mergeLayer(vTexcoord, true).r;
    float a = clamp(src.a * opacity, 0.0, 1.0);
    fragColor = vec4(eraser ? m * (1.0 - a) : mix(m, orvLum(color.rgb), a));
}
