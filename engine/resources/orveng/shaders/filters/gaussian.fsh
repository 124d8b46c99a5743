#version 300 es
precision highp float;
// One direction of a separable gaussian: blurSize taps each side, weight
// index = tap distance, taps (blurStep + 1) texels apart. On the last
// vertical pass the result is mixed with originTex for the selection and
// pen mode; for the bloom (overlay) the glow fades to nothing instead.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform int isHori;
uniform float blurStep;
uniform int blurSize;
uniform float calw[65];
uniform int premul;
uniform sampler2D originTex;
uniform int overlay;

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(srcTex, 0));
    vec2 dir = (isHori == 1 ? vec2(texel.x, 0.0) : vec2(0.0, texel.y)) * (blurStep + 1.0);
    int taps = clamp(blurSize, 0, 64);
    vec4 sum = texture(srcTex, vTexcoord) * calw[0];
    for (int i = 1; i <= taps; ++i) {
        vec2 d = dir * float(i);
        sum += (texture(srcTex, vTexcoord + d) + texture(srcTex, vTexcoord - d)) * calw[i];
    }
    if (premul == 1) {
        sum = clamp(sum, 0.0, 1.0);
        sum.rgb = min(sum.rgb, vec3(sum.a));
    }
    if (isHori == 1 || (useSelMask == 0 && penMode == 0)) {
        fragColor = sum;
        return;
    }
    vec4 original = overlay == 1 ? vec4(0.0) : texture(originTex, vTexcoord);
    fragColor = restrictToPaintedArea(original, sum, vTexcoord);
}
