#version 300 es
precision highp float;
// Background paper over the composed picture. The paper texture's relief
// (0.5 flat) lightens and shades; the deposition texture darkens where
// pigment gathers. Ink lies on top of the paper, so its grain shows where
// the paint is thin; oil shows the grain in the paint itself.
#if defined(EXT_SHADER_FRAMEBUFFER_FETCH)
inout vec4 fragColor;
#define ORV_PICTURE(uv) fragColor
#elif defined(ARM_SHADER_FRAMEBUFFER_FETCH)
out vec4 fragColor;
#define ORV_PICTURE(uv) gl_LastFragColorARM
#else
out vec4 fragColor;
#define ORV_PICTURE(uv) texture(u_texture_pic, uv)
#endif

uniform float shadow_percent;
uniform float light_percent;
uniform vec2 portSize;
uniform float paper_scale;
uniform float deposition_percent;
uniform int deposition_enable;
uniform float paper_alpha_percent;
uniform sampler2D u_texture_paper;
uniform sampler2D u_texture_deposition;
uniform sampler2D u_texture_pic;
uniform vec3 paper_bg;
uniform vec3 paper_col;
uniform float inkType;
uniform float oilType;
uniform vec2 texSiz;

void main()
{
    vec2 uv = gl_FragCoord.xy / max(portSize, vec2(1.0));
    vec4 pic = ORV_PICTURE(uv);
    vec2 paperUv = gl_FragCoord.xy / (max(texSiz, vec2(1.0)) * mix(0.25, 2.0, clamp(paper_scale, 0.0, 1.0)));
    float relief = texture(u_texture_paper, paperUv).r - 0.5;
    float shade = relief > 0.0 ? relief * 2.0 * light_percent : relief * 2.0 * shadow_percent;
    float pigment = clamp(length(pic.rgb - paper_bg * pic.a) * 1.5, 0.0, 1.0);
    shade *= mix(1.0, 1.0 - pigment, inkType) * mix(1.0, 0.5 + pigment, oilType);
    vec3 rgb = pic.rgb * paper_col * (1.0 + shade * paper_alpha_percent);
    if (deposition_enable == 1) {
        float gather = 1.0 - texture(u_texture_deposition, paperUv).r;
        rgb *= 1.0 - clamp(deposition_percent, 0.0, 1.0) * gather * pigment * paper_alpha_percent;
    }
    fragColor = vec4(clamp(rgb, vec3(0.0), vec3(pic.a)), pic.a);
}
