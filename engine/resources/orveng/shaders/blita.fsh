#version 300 es
precision highp float;
// A texture's alpha (or red channel of a single-channel source), optionally
// inverted, in every channel.
in vec2 vTexcoord;
out vec4 fragColor;

uniform sampler2D srcImg;
uniform float singR;
uniform float revCol;

void main()
{
    vec4 c = texture(srcImg, vTexcoord);
    float a = singR > 0.5 ? c.r : c.a;
    fragColor = vec4(revCol > 0.5 ? 1.0 - a : a);
}
