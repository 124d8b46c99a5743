// The destination colour: read from the framebuffer where the driver allows
// it, else sampled from "dstLayerTex" (the caller then draws into a scratch
// target and copies back).
#if defined(EXT_SHADER_FRAMEBUFFER_FETCH)
inout vec4 fragColor;
#define ORV_DST_COLOR(uv) fragColor
#elif defined(ARM_SHADER_FRAMEBUFFER_FETCH)
out vec4 fragColor;
#define ORV_DST_COLOR(uv) gl_LastFragColorARM
#else
out vec4 fragColor;
#define ORV_DST_COLOR(uv) texture(dstLayerTex, uv)
#endif
