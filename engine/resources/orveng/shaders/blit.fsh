#version 300 es
precision highp float;
// General texture copy. Switches: COL_SPA_TRANS, NEED_AA, HIGH_QUALITY,
// USE_SEL_MASK, USE_RENDER_RADIUS, GRAY_COL, SAPTYPE_BELOW2 (sample types 0
// and 1; without it the source is sampled bicubically), SAM_NEAREST.
// Selection and lock-alpha masks are sampled in target pixels (gl_FragCoord /
// maskImgSize), or at the source's own coordinates when imgPosFixed is 1; the
// layer mask always at the source's coordinates.
in vec2 vTexcoord;
out vec4 fragColor;

uniform sampler2D srcImage;
uniform sampler2D selMask;
uniform sampler2D layerMask;
uniform sampler2D editTex;
uniform sampler2D lockAlphaTex;
uniform float opacity;
uniform int blitType;
uniform vec4 botColor;
uniform float useBotColor;
uniform vec2 srcImgSize;
uniform vec2 maskImgSize;
uniform vec2 centerPt;
uniform float renderRadius;
uniform int reverseMask;
uniform int oneZero;
uniform float offs;
uniform vec4 caa;
uniform vec4 cbb;
uniform float srcR8;
uniform int render2LayerMask;
uniform int useLayerMask;
uniform float imgPosFixed;
uniform int editTexType;
uniform int lockAlpha;
uniform int sapTyp;

#ifdef COL_SPA_TRANS
#include "common/color_transform.glsl"
#endif

vec4 sampleBicubic(vec2 uv)
{
    vec2 size = vec2(textureSize(srcImage, 0));
    vec2 p = uv * size - 0.5;
    vec2 f = fract(p);
    p -= f;
    vec2 f2 = f * f;
    vec2 f3 = f2 * f;
    vec2 w0 = (1.0 - 3.0 * f + 3.0 * f2 - f3) / 6.0;
    vec2 w1 = (4.0 - 6.0 * f2 + 3.0 * f3) / 6.0;
    vec2 w2 = (1.0 + 3.0 * f + 3.0 * f2 - 3.0 * f3) / 6.0;
    vec2 w3 = f3 / 6.0;
    vec2 g0 = w0 + w1;
    vec2 g1 = w2 + w3;
    vec2 h0 = (p - 0.5 + w1 / g0) / size;
    vec2 h1 = (p + 1.5 + w3 / g1) / size;
    vec4 t00 = texture(srcImage, h0);
    vec4 t10 = texture(srcImage, vec2(h1.x, h0.y));
    vec4 t01 = texture(srcImage, vec2(h0.x, h1.y));
    vec4 t11 = texture(srcImage, h1);
    return g0.y * (g0.x * t00 + g1.x * t10) + g1.y * (g0.x * t01 + g1.x * t11);
}

vec4 sampleSource(vec2 uv)
{
#if defined(SAM_NEAREST)
    ivec2 size = textureSize(srcImage, 0);
    return texelFetch(srcImage, clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - 1), 0);
#elif defined(SAPTYPE_BELOW2)
    return texture(srcImage, uv);
#else
    return sampleBicubic(uv);
#endif
}

vec4 sampleFiltered(vec2 uv)
{
#ifdef HIGH_QUALITY
    // Four taps over the pixel's footprint keep strong reductions smooth.
    vec2 dx = dFdx(uv) * 0.25;
    vec2 dy = dFdy(uv) * 0.25;
    return 0.25 * (sampleSource(uv + dx + dy) + sampleSource(uv - dx + dy) + sampleSource(uv + dx - dy) +
                   sampleSource(uv - dx - dy));
#else
    return sampleSource(uv);
#endif
}

float edgeCoverage()
{
#ifdef NEED_AA
    vec2 px = vTexcoord * srcImgSize;
    vec2 d = min(px, srcImgSize - px);
    vec2 w = max(fwidth(px), vec2(1e-4));
    return clamp(min(d.x / w.x, d.y / w.y) + 0.5, 0.0, 1.0);
#else
    return 1.0;
#endif
}

void main()
{
    vec4 color = sampleFiltered(vTexcoord);
    if (srcR8 > 0.5)
        color = vec4(color.r);
    if (blitType == 1) {
        // Duotone: the source's lightness picks between the two colours.
        float l = color.a > 0.0 ? dot(color.rgb / color.a, vec3(0.299, 0.587, 0.114)) : 0.0;
        color = mix(caa, cbb, l) * color.a;
    }
    if (oneZero == 1)
        color = color.a > offs ? color / max(color.a, 1e-6) : vec4(0.0);
#ifdef GRAY_COL
    color.rgb = vec3(dot(color.rgb, vec3(0.299, 0.587, 0.114)));
#endif
#ifdef COL_SPA_TRANS
    color = orvColorTransform(color);
#endif
    if (editTexType > 0) {
        vec4 edit = texture(editTex, vTexcoord);
        color = edit + color * (1.0 - edit.a);
    }
    if (useBotColor > 0.5)
        color = color + botColor * (1.0 - color.a);

    float keep = opacity * edgeCoverage();
    vec2 maskUv = imgPosFixed > 0.5 ? vTexcoord : gl_FragCoord.xy / maskImgSize;
#ifdef USE_SEL_MASK
    float sel = texture(selMask, maskUv).r;
    keep *= reverseMask == 1 ? 1.0 - sel : sel;
#endif
    if (useLayerMask == 1)
        keep *= texture(layerMask, vTexcoord).r;
#ifdef USE_RENDER_RADIUS
    keep *= clamp(renderRadius - distance(vTexcoord * srcImgSize, centerPt) + 0.5, 0.0, 1.0);
#endif
    if (lockAlpha == 1)
        keep *= texture(lockAlphaTex, maskUv).a;
    color *= keep;
    // A layer mask keeps its value in the red channel.
    fragColor = render2LayerMask == 1 ? vec4(srcR8 > 0.5 ? color.r : color.a) : color;
}
