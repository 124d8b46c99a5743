// Brush dabs of earlier stroke formats. Every feature is a uniform, so one
// program serves all brushes of its generation; blending is fixed-function
// (premultiplied over), or replacement for smudge dabs, which return the
// final colour.
in vec2 vStamp;
in float vRadius;
in float vOpacity;
in vec3 vColorRand;
in vec2 vCent;
in vec2 vOriCent;
in vec2 vSmudgeShift;
in float vTexOffset;
in float vSSS;

uniform sampler2D baseImage;
uniform sampler2D shapeTex;
uniform sampler2D uvTex;
uniform sampler2D selMask;
uniform float roundness;
uniform int roundnessHori;
uniform float texWidth;
uniform float hardness;
uniform float texScale;
uniform int useTex;
uniform int reverseTex;
uniform int useShape;
uniform int reverseShape;
uniform float contrast;
uniform float depth;
uniform int ver;
uniform int pixelPen;
uniform int shapeColor;
uniform int isSquare;
uniform int rgbToAlpha;
uniform vec4 brushColor;
uniform float hollowVal;
uniform int isTmb;
uniform float opacity;
uniform float tmbStrenth;
uniform int transmit;
uniform int useSelMask;
uniform int pixelCanv;
#ifdef BRUSH_V1
uniform int lineVer;
uniform int useShapeColor;
uniform vec4 hollowCol;
uniform int holAlpInd;
uniform int texBlendType;
uniform float tmbLen;
uniform float tmbTaper;
uniform float blurRadi;
uniform vec2 texSiz;
uniform vec3 colorRand;
uniform int useColDither;
uniform int needAA;
#else
uniform vec4 colorRand;
uniform int noAA;
#endif
#if defined(EXT_SHADER_FRAMEBUFFER_FETCH)
inout vec4 fragColor;
#define LEGACY_CANVAS_HERE fragColor
#elif defined(ARM_SHADER_FRAMEBUFFER_FETCH)
out vec4 fragColor;
#define LEGACY_CANVAS_HERE gl_LastFragColorARM
#else
out vec4 fragColor;
#define LEGACY_CANVAS_HERE texture(uvTex, gl_FragCoord.xy / canvasSize())
#endif

#include "blends/blend_modes.glsl"
#include "brush/hsv.glsl"

vec2 canvasSize()
{
#ifdef BRUSH_V1
    return max(texSiz, vec2(1.0));
#else
    return vec2(textureSize(uvTex, 0));
#endif
}

float legacyCoverage(out float d, out vec4 shape)
{
    float r = max(roundness, 0.01);
    vec2 q = vStamp;
    if (roundnessHori == 1)
        q.x /= r;
    else
        q.y /= r;
    d = isSquare == 1 ? max(abs(q.x), abs(q.y)) : length(q);
    shape = vec4(1.0);
#ifdef BRUSH_V1
    bool aa = needAA == 1;
#else
    bool aa = noAA == 0;
#endif
    float h = clamp(hardness, 0.0, 1.0);
    // The edge ramp of a hard round tip runs on half a pixel past the rim
    // (the quad is grown to reach it); a soft tip has faded out by the rim.
    bool pastRim = aa && isSquare == 0 && useShape == 0 && h >= 1.0;
    if (d >= (pastRim ? 1.0 + 0.5 / max(vRadius, 1.0) : 1.0))
        return 0.0;
    if (useShape == 1) {
        shape = texture(shapeTex, q * 0.5 + 0.5);
        float a = shape.a;
        if (rgbToAlpha == 1)
            a *= 1.0 - orvLum(shape.a > 0.0 ? shape.rgb / shape.a : vec3(0.0));
        return reverseShape == 1 ? 1.0 - a : a;
    }
    float cover = h >= 1.0 || d <= h ? 1.0 : (ver < 17 ? (1.0 - d) / (1.0 - h) : 1.0 - smoothstep(h, 1.0, d));
    if (aa && isSquare == 0)
        cover *= clamp((1.0 - d) * max(vRadius, 1.0) + 0.5, 0.0, 1.0);
    return cover;
}

float legacyTexture(float cover)
{
    vec2 uv = (gl_FragCoord.xy + vec2(vTexOffset)) / max(texWidth * texScale, 1.0);
#ifdef BRUSH_V1
    if (lineVer > 17)
        uv.y = -uv.y;
#endif
    vec4 tex = texture(baseImage, fract(uv));
    float t = tex.a > 0.0 ? orvLum(tex.rgb / tex.a) : 0.0;
    if (reverseTex == 1)
        t = 1.0 - t;
    t = clamp((t - 0.5) * (1.0 + contrast / 100.0) + 0.5, 0.0, 1.0);
#ifdef BRUSH_V1
    const int kModeOfTexBlend[11] = int[11](1, 4, 5, 14, 16, 6, 7, 22, 23, 25, 9);
    float shaped = orvBlendChannel(kModeOfTexBlend[clamp(texBlendType, 0, 10)], cover, t);
#else
    float shaped = cover * t;
#endif
    return mix(cover, shaped, clamp(depth / 100.0, 0.0, 1.0));
}

vec3 legacyColor(vec4 shape, float d)
{
    vec3 rgb = brushColor.rgb;
#ifdef BRUSH_V1
    bool ownShapeColor = useShapeColor == 1;
    vec3 jitter = colorRand;
#else
    bool ownShapeColor = shapeColor == 1;
    vec3 jitter = colorRand.w > 0.5 ? colorRand.xyz : vec3(0.0);
#endif
    if (ownShapeColor && useShape == 1 && shape.a > 0.0)
        rgb = shape.rgb / shape.a;
    vec3 hsv = orvRgbToHsv(rgb) + (vColorRand - 0.5) * jitter * 2.0;
    rgb = orvHsvToRgb(vec3(fract(hsv.x), clamp(hsv.yz, 0.0, 1.0)));
#ifdef BRUSH_V1
    if (d < hollowVal)
        rgb = hollowCol.rgb;
    if (useColDither == 1)
        rgb += (fract(dot(gl_FragCoord.xy, vec2(0.0671, 0.00583))) - 0.5) / 255.0;
#else
    if (d < hollowVal)
        rgb = vec3(1.0);
#endif
    return clamp(rgb, 0.0, 1.0);
}

// A smudge dab returns the final colour: the canvas here, moved toward the
// canvas where the dab came from.
vec4 legacySmudge(float alpha)
{
    vec2 size = canvasSize();
    vec2 delta = vSmudgeShift;
    float strength = clamp(tmbStrenth, 0.0, 1.0);
#ifdef BRUSH_V1
    delta *= tmbLen > 0.0 ? tmbLen : 1.0;
    strength *= 1.0 - clamp(tmbTaper * vSSS, 0.0, 1.0);
    vec2 b = vec2(max(blurRadi, 0.0)) / size;
#else
    vec2 b = vec2(0.0);
#endif
    vec2 from = gl_FragCoord.xy / size - delta;
    vec4 picked = (texture(uvTex, from + b) + texture(uvTex, from - b) + texture(uvTex, from + vec2(b.x, -b.y)) +
                   texture(uvTex, from + vec2(-b.x, b.y))) * 0.25;
    return mix(LEGACY_CANVAS_HERE, picked, alpha * strength);
}

void main()
{
    float d;
    vec4 shape;
    float cover = legacyCoverage(d, shape);
    if (useTex == 1)
        cover = legacyTexture(cover);
    if (pixelPen == 1 || pixelCanv == 1)
        cover = cover >= 0.5 ? 1.0 : 0.0;
    // A transmitting brush builds up more slowly within a stroke.
    float flow = transmit == 1 ? vOpacity * vOpacity : vOpacity;
    float alpha = clamp(cover * opacity * flow, 0.0, 1.0);
    // The selection mask keeps what is left out in its alpha.
    if (useSelMask == 1)
        alpha *= 1.0 - texture(selMask, gl_FragCoord.xy / canvasSize()).a;
    if (isTmb == 1) {
        fragColor = legacySmudge(alpha);
        return;
    }
#ifdef BRUSH_V1
    if (holAlpInd == 1 && d < hollowVal)
        alpha *= hollowCol.a;
#endif
    fragColor = vec4(legacyColor(shape, d) * alpha, alpha);
}
