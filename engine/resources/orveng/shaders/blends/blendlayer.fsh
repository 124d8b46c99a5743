#version 300 es
precision highp float;
// Layer composite for every mode, chosen by BLEND_<mode>; BLEND_28 alone
// (pass-through or group-normal without the pass-through switch) composites
// as normal. BLEND_THROUGH: the source is a pass-through group already
// composed over a copy of the destination, so opacity fades between them.
// PLAIN_LAYER: no layer mask, edit texture, lock-alpha texture or mask target.
in vec2 vTexcoord;

uniform sampler2D srcLayerTex;
uniform sampler2D dstLayerTex;
uniform sampler2D layerMaskTex;
uniform sampler2D editTex;
uniform sampler2D lockAlphaTex;
uniform float srcLayerOpacity;
uniform float dstLayerOpacity;
uniform float dstLockAlpha;
uniform vec2 canvSiz;
uniform int useLayerMask;
uniform int editTexType;
uniform int toLayerMask;
uniform int lockAlpha;

#include "blends/dst_color.glsl"

#include "blends/blend_modes.glsl"

#if defined(BLEND_1)
const int kBlendMode = 1;
#elif defined(BLEND_2)
const int kBlendMode = 2;
#elif defined(BLEND_3)
const int kBlendMode = 3;
#elif defined(BLEND_4)
const int kBlendMode = 4;
#elif defined(BLEND_5)
const int kBlendMode = 5;
#elif defined(BLEND_6)
const int kBlendMode = 6;
#elif defined(BLEND_7)
const int kBlendMode = 7;
#elif defined(BLEND_8)
const int kBlendMode = 8;
#elif defined(BLEND_9)
const int kBlendMode = 9;
#elif defined(BLEND_10)
const int kBlendMode = 10;
#elif defined(BLEND_11)
const int kBlendMode = 11;
#elif defined(BLEND_12)
const int kBlendMode = 12;
#elif defined(BLEND_13)
const int kBlendMode = 13;
#elif defined(BLEND_14)
const int kBlendMode = 14;
#elif defined(BLEND_15)
const int kBlendMode = 15;
#elif defined(BLEND_16)
const int kBlendMode = 16;
#elif defined(BLEND_17)
const int kBlendMode = 17;
#elif defined(BLEND_18)
const int kBlendMode = 18;
#elif defined(BLEND_19)
const int kBlendMode = 19;
#elif defined(BLEND_20)
const int kBlendMode = 20;
#elif defined(BLEND_21)
const int kBlendMode = 21;
#elif defined(BLEND_22)
const int kBlendMode = 22;
#elif defined(BLEND_23)
const int kBlendMode = 23;
#elif defined(BLEND_24)
const int kBlendMode = 24;
#elif defined(BLEND_25)
const int kBlendMode = 25;
#elif defined(BLEND_26)
const int kBlendMode = 26;
#elif defined(BLEND_27)
const int kBlendMode = 27;
#else
const int kBlendMode = 0;
#endif

void main()
{
    vec2 uv = vTexcoord;
    vec4 src = texture(srcLayerTex, uv);
#ifdef PLAIN_LAYER
    // The path below without the textures and switches that are off: a
    // software renderer samples them on every pixel all the same.
    vec4 dst = ORV_DST_COLOR(uv) * dstLayerOpacity;
#ifdef BLEND_THROUGH
    fragColor = mix(dst, src, srcLayerOpacity);
#else
    fragColor = orvComposite(kBlendMode, src * srcLayerOpacity, dst, dstLockAlpha > 0.5, gl_FragCoord.xy);
#endif
#else
    if (editTexType > 0) {
        vec4 edit = texture(editTex, uv);
        src = edit + src * (1.0 - edit.a);
    }
    float coverage = useLayerMask == 1 ? texture(layerMaskTex, uv).r : 1.0;
#ifndef BLEND_THROUGH
    src *= coverage;
#endif
    vec4 dst = ORV_DST_COLOR(uv) * dstLayerOpacity;
    vec4 result;
    if (toLayerMask == 1) {
        result = orvCompositeMask(src.r * srcLayerOpacity, dst.r, false);
    } else {
#ifdef BLEND_THROUGH
        // Where the mask hides the group, what lies below shows unchanged.
        result = mix(dst, src, srcLayerOpacity * coverage);
#else
        result = orvComposite(kBlendMode, src * srcLayerOpacity, dst, dstLockAlpha > 0.5, gl_FragCoord.xy);
#endif
    }
    if (lockAlpha == 1)
        result = mix(dst, result, texture(lockAlphaTex, uv).a);
    fragColor = result;
#endif
}
