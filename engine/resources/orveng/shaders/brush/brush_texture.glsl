// The brush texture (grain) on "baseImage": sampled in canvas space at the
// texture's scale and offset, turned into a value 0..1 by lightness and
// contrast, and combined with the dab coverage by the texture blend type at
// the texture depth.
vec4 brushTextureSample()
{
#if defined(TEX_SAMPLE_CENTER) && defined(SUPPORT_VTF)
    return vCenterTex;
#else
#ifdef TEX_SAMPLE_CENTER
    vec2 p = vCent;
#else
    vec2 p = gl_FragCoord.xy;
#endif
    p += texOffsetV2.xy * texOffsetV2.w + texDragOffs.zw * texDragOffs.y + vec2(vTexOffset);
#ifdef PIXEL_TEX
    p = floor(p) + 0.5;
#endif
    vec2 uv = p / max(texWidth * texScale, vec2(1.0));
    if (vertReverseTex == 1)
        uv.y = 1.0 - uv.y;
    return texture(baseImage, fract(uv));
#endif
}

float textureValue(vec4 tex)
{
    float t = tex.a > 0.0 ? orvLum(tex.rgb / tex.a) : 0.0;
    if (tramRevShaTex.z > 0.5)
        t = 1.0 - t;
    return clamp((t - 0.5) * (1.0 + contrast / 100.0) + 0.5, 0.0, 1.0);
}

// Blend mode standing for each texture blend type 0..10 (multiply, darken,
// colour burn, linear burn, lighten, colour dodge, overlay, hard mix,
// difference, subtract, divide); 11..14 are the height modes.
float texturedCoverage(float cover, float t)
{
    if (kTexBlend < 0)
        return cover * t;
    const int kModeOfTexBlend[11] = int[11](1, 4, 5, 14, 16, 6, 7, 22, 23, 25, 9);
    float shaped;
    if (kTexBlend == 11 || kTexBlend == 13)
        shaped = clamp(cover * 2.0 - (1.0 - t), 0.0, 1.0);
    else if (kTexBlend == 12 || kTexBlend == 14)
        shaped = cover >= 1.0 - t ? cover : 0.0;
    else
        shaped = orvBlendChannel(kModeOfTexBlend[clamp(kTexBlend, 0, 10)], cover, t);
    return mix(cover, shaped, clamp(depth2.x, 0.0, 1.0));
}
