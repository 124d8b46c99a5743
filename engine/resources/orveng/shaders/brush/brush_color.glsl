// Colour of a dab: the brush colour, or the shape's own colour, shifted by
// the per-dab random jitter and the pressure jitter in HSV, and tinted by a
// coloured texture; the inner part of a hollow brush takes the hollow colour.
#include "brush/hsv.glsl"

vec3 jitterColor(vec3 rgb)
{
    vec3 hsv = orvRgbToHsv(rgb);
    // Random jitter per dab, scaled by the brush's ranges.
    hsv += (vColorRand.xyz - 0.5) * colorRand.xyz * 2.0;
    // Pressure jitter: light pressure moves the colour furthest.
    float p = clamp((vPressure.x - minColorP.x) / max(1.0 - minColorP.x, 0.001), 0.0, 1.0);
    hsv += colorPress.xyz * (1.0 - p);
    hsv.x = fract(hsv.x);
    vec3 c = orvHsvToRgb(clamp(hsv, vec3(-1.0, 0.0, 0.0), vec3(2.0, 1.0, 1.0)));
    // Assisting colour scale darkens toward the stroke's start colour.
    return mix(c, c * (1.0 - colorPress.w * (1.0 - p)), rgbAssiColScal);
}

vec3 dabColor(vec4 shape, vec4 tex, float d)
{
    vec3 rgb = brushColor.rgb;
#ifdef USE_SHAPE_COLOR
#if defined(USE_SHAPE) && defined(SHAPE_COLOR)
    if (shape.a > 0.0)
        rgb = shape.rgb / shape.a;
#endif
    rgb = jitterColor(rgb);
#endif
#ifdef USE_TEX_COLOR
    if (tex.a > 0.0)
        rgb = tex.rgb / tex.a;
#endif
#ifdef USE_HOLLOW
    if (d < hollowVal)
        rgb = hollowCol.rgb;
#endif
#ifdef USE_COL_DITHER
    // Breaks up banding of slow gradients by half a step of 8 bits.
    rgb += (fract(vDither + dot(gl_FragCoord.xy, vec2(0.0671, 0.00583))) - 0.5) / 255.0;
#endif
    return clamp(rgb, 0.0, 1.0);
}

float hollowAlpha(float d)
{
#if defined(USE_HOLLOW) && defined(HOL_ALP_IND)
    return d < hollowVal ? hollowCol.a : 1.0;
#else
    return 1.0;
#endif
}

// Random opacity per dab: the dynamic share of the opacity follows the
// random value, never below the small opacity.
float randomAlpha()
{
    float r = mix(1.0, vColorRand.w, clamp(randAlp.x, 0.0, 1.0));
    return max(r, clamp(randAlp.y, 0.0, 1.0));
}
