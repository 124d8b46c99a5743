#version 300 es
precision highp float;
// Brush dabs of the current stroke format. The features a brush uses are
// switched on by defines. The dab coverage comes from a round or square tip
// with hardness falloff, or from a shape texture; the brush texture shapes
// it; colour effects tint it. Where the destination can be read
// (framebuffer fetch or an image binding) the dab is blended here,
// otherwise it is written premultiplied for fixed-function blending.
in vec2 vStamp;
in vec2 vShapeUv;
in float vRadius;
in float vOpacity;
in vec4 vColorRand;
in vec2 vPressure;
in float vRoundness;
in vec2 vCent;
in vec2 vOriCent;
in vec2 vSmudgeShift;
in vec2 vTilt;
in float vTexOffset;
in vec2 vTexcoord1;
in float vSmudge;
in vec4 vCenterTex;
in float vDither;

uniform sampler2D baseImage;
uniform sampler2D shapeTex;
uniform sampler2D uvTex;
uniform sampler2D selMask;
uniform float roundness;
uniform vec2 texWidth;
uniform float hardness;
uniform float texScale;
uniform float contrast;
uniform vec2 depth2;
uniform ivec2 ver;
uniform vec4 brushColor;
uniform vec4 hollowCol;
uniform float hollowVal;
uniform int mixCol;
uniform vec4 colorRand;
uniform vec4 colorPress;
uniform vec2 texSiz;
uniform vec2 blendStrenAA;
uniform ivec2 needReturn;
uniform int vertReverseTex;
uniform vec2 minColorP;
uniform vec4 texOffsetV2;
uniform vec4 texDragOffs;
uniform vec2 randAlp;
uniform float rgbAssiColScal;
uniform vec3 tramRevShaTex;
uniform float tiltSpread;
uniform float tmbLen;
uniform float tmbTaper;
uniform vec2 blurRadi;
uniform float tmbStrenth;
uniform int tmbType;
uniform vec4 mixColStren;

#include "blends/blend_modes.glsl"
#include "brush/brush_switches.glsl"
#include "brush/brush_color.glsl"

#if defined(EXT_SHADER_FRAMEBUFFER_FETCH)
inout vec4 fragColor;
#define ORV_HAS_DST 1
#elif defined(ARM_SHADER_FRAMEBUFFER_FETCH)
out vec4 fragColor;
#define ORV_HAS_DST 1
#elif defined(ARB_shader_image_load_store) && (defined(IMAGE2D_RGBA16F) || defined(IMAGE2D_RGBA8))
out vec4 fragColor;
#define ORV_IMAGE_DST 1
#define ORV_HAS_DST 1
#else
out vec4 fragColor;
#endif

#if defined(ORV_IMAGE_DST) && defined(IMAGE2D_RGBA16F)
#define ORV_IMAGE image2d16f
#elif defined(ORV_IMAGE_DST)
#define ORV_IMAGE image2d
#endif

vec4 readDestination()
{
#if defined(EXT_SHADER_FRAMEBUFFER_FETCH)
    return fragColor;
#elif defined(ARM_SHADER_FRAMEBUFFER_FETCH)
    return gl_LastFragColorARM;
#elif defined(ORV_IMAGE_DST)
    return imageLoad(ORV_IMAGE, ivec2(gl_FragCoord.xy));
#else
    return texture(uvTex, gl_FragCoord.xy / max(texSiz, vec2(1.0)));
#endif
}

// Dab position with roundness and tilt applied; 1 is the rim.
vec2 dabPoint()
{
    float r = vRoundness > 0.0 ? vRoundness : roundness;
#ifdef USE_TILT_ANGLE
    // A tilted pen flattens the dab by the spread of the brush.
    r *= mix(1.0, abs(cos(vTilt.x)), tiltSpread);
#endif
    r = max(r, 0.01);
    vec2 q = vStamp;
#ifdef ROUNDNESS_HORI
    q.x /= r;
#else
    q.y /= r;
#endif
    return q;
}

float tipDistance(vec2 q)
{
#ifdef IS_SQUARE
    return max(abs(q.x), abs(q.y));
#else
    return length(q);
#endif
}

// Hardness keeps the core solid; beyond it the tip falls off smoothly.
float tipFalloff(float d)
{
    float h = clamp(hardness, 0.0, 1.0);
#ifdef NEED_AA
    // The edge ramp of a hard tip runs on half a pixel past the rim, where
    // antiAliasing() takes it to 0; a soft tip has faded out by the rim.
    if (h >= 1.0)
        return 1.0;
#endif
    if (d >= 1.0)
        return 0.0;
    if (h >= 1.0 || d <= h)
        return 1.0;
#ifdef LINE_VER_BELOW_17
    return (1.0 - d) / (1.0 - h);
#else
    return 1.0 - smoothstep(h, 1.0, d);
#endif
}

vec4 shapeSample(vec2 q)
{
#ifdef USE_MIP_MAP_LOD0
    return textureLod(shapeTex, vShapeUv, 0.0);
#else
    return texture(shapeTex, vShapeUv);
#endif
}

float shapeCoverage(vec4 shape)
{
#ifdef RGB_TO_ALPHA
    // Dark parts of a shape paint, light parts stay clear.
    float a = shape.a * (1.0 - orvLum(shape.a > 0.0 ? shape.rgb / shape.a : vec3(0.0)));
#else
    float a = shape.a;
#endif
    return tramRevShaTex.y > 0.5 ? 1.0 - a : a;
}

float antiAliasing(float d)
{
#ifdef NEED_AA
    // A one-pixel edge centred on the rim: 1 half a pixel inside, 0 half a
    // pixel outside (the quad is grown to reach it).
    return clamp((1.0 - d) * max(vRadius, 1.0) + 0.5, 0.0, 1.0);
#else
    return 1.0;
#endif
}

#include "brush/brush_texture.glsl"
#include "brush/brush_output.glsl"

void main()
{
    vec2 q = dabPoint();
    float d = tipDistance(q);
#ifdef USE_SHAPE
    vec4 shape = shapeSample(q);
    // The quad is the shape's rect: only its outside is clear.
    float cover = max(abs(q.x), abs(q.y)) > 1.0 ? 0.0 : shapeCoverage(shape);
#else
    vec4 shape = vec4(1.0);
    float cover = tipFalloff(d) * antiAliasing(d);
#endif
#ifndef CAL_OUTSIDE_CIRCLE
    if (cover <= 0.0)
        discard;
#endif
#ifdef PIXEL_CANV
    cover = cover >= 0.5 ? 1.0 : 0.0;
#endif
#ifdef USE_TEX
    vec4 tex = brushTextureSample();
    cover = texturedCoverage(cover, textureValue(tex));
#else
    vec4 tex = vec4(1.0);
#endif
    float alpha = clamp(cover * vOpacity * randomAlpha(), 0.0, 1.0);
#ifdef FLOW_SMOO
    alpha = alpha * alpha * (3.0 - 2.0 * alpha);
#endif
#ifdef USE_SEL_MASK
    // The selection mask keeps what is left out in its alpha.
    alpha *= 1.0 - texture(selMask, gl_FragCoord.xy / max(texSiz, vec2(1.0))).a;
#endif
    vec3 rgb = dabColor(shape, tex, d);
    alpha *= hollowAlpha(d);
    writeDab(rgb, alpha);
}
