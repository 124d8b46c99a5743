// Writing a dab. Variants that return their colour leave the blending to
// fixed-function GL (premultiplied over, or the eraser's factors). The
// others read the destination and blend here: through framebuffer fetch, or
// through the canvas image, inside the fragment interlock where the driver
// has one.
#ifdef TMB_BRU
// A smudge dab lays down the canvas from where the dab came from, mixed
// with the brush colour by the brush's mixing strength.
vec4 smudgeSource()
{
    vec2 from = gl_FragCoord.xy / max(texSiz, vec2(1.0)) - vSmudgeShift;
    vec4 picked = texture(uvTex, from);
    if (mixCol == 1)
        picked = mix(picked, vec4(brushColor.rgb, 1.0) * max(picked.a, mixColStren.y),
                     clamp(mixColStren.x, 0.0, 1.0));
    return picked;
}
#endif

vec4 blendDab(vec4 src, vec4 dst)
{
#if defined(TMB_BRU)
    return mix(dst, smudgeSource(), clamp(src.a * tmbStrenth, 0.0, 1.0));
#elif defined(BLEND_TYPE_GREATER_THAN_0)
    vec4 over = orvComposite(0, src, dst, false, gl_FragCoord.xy);
    return mix(over, orvComposite(kBrushBlend, src, dst, false, gl_FragCoord.xy), blendStrenAA.y);
#else
    return src + dst * (1.0 - src.a);
#endif
}

void writeDab(vec3 rgb, float alpha)
{
    vec4 src = vec4(rgb * alpha, alpha);
#if defined(NEED_RETURN_BRU) && !defined(TMB_BRU)
    fragColor = src;
#elif defined(ORV_IMAGE_DST)
    BEGIN_FRAGMENT_INTERLOCK();
    vec4 result = blendDab(src, readDestination());
#if defined(ARB_fragment_shader_interlock) || defined(NV_fragment_shader_interlock)
    imageOutColor = result;
#else
    imageStore(ORV_IMAGE, ivec2(gl_FragCoord.xy), result);
#endif
    END_FRAGMENT_INTERLOCK();
    fragColor = result;
#elif defined(ORV_HAS_DST) || defined(TMB_BRU)
    fragColor = blendDab(src, readDestination());
#else
    fragColor = src;
#endif
}
