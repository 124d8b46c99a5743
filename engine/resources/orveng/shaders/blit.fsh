#version 300 es
precision highp float;
// General texture copy. Switches: COL_SPA_TRANS, NEED_AA, HIGH_QUALITY,
// USE_SEL_MASK, USE_RENDER_RADIUS, GRAY_COL, SAPTYPE_BELOW2 (sample types 0
// and 1; without it the source is sampled bicubically: sapTyp 3 to 5 with
// the kernel in caa / cbb, 2 averaged over the pixel's footprint, 6 texel by
// texel, anything else with a B-spline), SAM_NEAREST; PLAIN_COPY alone for
// the bare copy at an opacity.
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

#ifndef SAPTYPE_BELOW2
// Weight of the cubic kernel whose coefficients (x^3, x^2, x, 1) are caa
// for |x| < 1 and cbb for 1 <= |x| < 2.
float cubicWeight(float x)
{
    x = abs(x);
    vec4 powers = vec4(x * x * x, x * x, x, 1.0);
    return x < 1.0 ? dot(caa, powers) : (x < 2.0 ? dot(cbb, powers) : 0.0);
}

// Sample types 3 to 5: the 4 x 4 texels around uv weighted by the kernel.
vec4 sampleKernel(vec2 uv)
{
    ivec2 size = textureSize(srcImage, 0);
    vec2 p = uv * vec2(size) - 0.5;
    vec2 base = floor(p);
    vec2 f = p - base;
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int j = -1; j <= 2; ++j) {
        float wy = cubicWeight(float(j) - f.y);
        for (int i = -1; i <= 2; ++i) {
            float w = cubicWeight(float(i) - f.x) * wy;
            ivec2 texel = clamp(ivec2(base) + ivec2(i, j), ivec2(0), size - 1);
            sum += w * texelFetch(srcImage, texel, 0);
            weights += w;
        }
    }
    return weights != 0.0 ? sum / weights : sum;
}

// Sample type 2: the mean over the source area one target pixel covers, so
// that a strong reduction keeps every source pixel's share.
vec4 sampleAverage(vec2 uv)
{
    vec2 size = vec2(textureSize(srcImage, 0));
    vec2 dx = dFdx(uv);
    vec2 dy = dFdy(uv);
    vec2 footprint = max(abs(dx) + abs(dy), vec2(0.0)) * size;
    // A footprint of one pixel, give or take rounding, is one tap.
    ivec2 taps = ivec2(clamp(ceil(footprint - 0.01), vec2(1.0), vec2(8.0)));
    vec4 sum = vec4(0.0);
    for (int j = 0; j < taps.y; ++j) {
        for (int i = 0; i < taps.x; ++i) {
            vec2 t = (vec2(float(i), float(j)) + 0.5) / vec2(taps) - 0.5;
            sum += texture(srcImage, uv + t.x * dx + t.y * dy);
        }
    }
    return sum / float(taps.x * taps.y);
}
#endif

vec4 sampleSource(vec2 uv)
{
#if defined(SAM_NEAREST)
    ivec2 size = textureSize(srcImage, 0);
    return texelFetch(srcImage, clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - 1), 0);
#elif defined(SAPTYPE_BELOW2)
    return texture(srcImage, uv);
#else
    // sapTyp 6 copies the averaged first pass of type 2 one texel a pixel.
    if (sapTyp >= 3 && sapTyp <= 5)
        return sampleKernel(uv);
    if (sapTyp == 2)
        return sampleAverage(uv);
    if (sapTyp == 6) {
        ivec2 size = textureSize(srcImage, 0);
        return texelFetch(srcImage, clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - 1), 0);
    }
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
#ifdef PLAIN_COPY
    // The general path below with every switch off, without its branches
    // and unused samplers: a software renderer pays for those per pixel.
    fragColor = texture(srcImage, vTexcoord) * opacity;
#else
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
#endif
}
