#version 300 es
precision highp float;
// Box filter over (2 filterSize + 1)^2 taps, filterStep texels apart; the
// result has the source's size and orientation.
in vec2 vTexcoord;
out vec4 fragColor;

uniform sampler2D srcImage;
uniform int filterSize;
uniform float filterStep;

void main()
{
    vec2 texel = filterStep / vec2(textureSize(srcImage, 0));
    vec4 sum = vec4(0.0);
    for (int y = -filterSize; y <= filterSize; ++y)
        for (int x = -filterSize; x <= filterSize; ++x)
            sum += texture(srcImage, vTexcoord + vec2(float(x), float(y)) * texel);
    float n = float(2 * filterSize + 1);
    fragColor = sum / (n * n);
}
