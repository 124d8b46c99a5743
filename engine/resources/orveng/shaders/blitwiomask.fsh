#version 300 es
precision highp float;
// Multiplies the target by another canvas's alpha (or red channel when
// mSingR is 1) through the caller's (ONE or ZERO, SRC_ALPHA) blending; with
// singR 1 the colour part is zero so a ONE factor adds nothing.
in vec2 vTexcoord;
out vec4 fragColor;

uniform sampler2D srcImg;
uniform float singR;
uniform float mSingR;

void main()
{
    vec4 c = texture(srcImg, vTexcoord);
    float a = mSingR > 0.5 ? c.r : c.a;
    fragColor = vec4(singR > 0.5 ? vec3(0.0) : vec3(a), a);
}
