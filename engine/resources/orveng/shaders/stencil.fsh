#version 300 es
precision highp float;
// Coverage of a polygon fill, accumulated additively by the caller. mType 1:
// full coverage; any other value: the coverage of "tex" at this pixel,
// mirrored horizontally when mirror is 1.
out vec4 fragColor;

uniform sampler2D tex;
uniform int mType;
uniform int mirror;

void main()
{
    if (mType == 1) {
        fragColor = vec4(1.0);
        return;
    }
    vec2 size = vec2(textureSize(tex, 0));
    vec2 uv = gl_FragCoord.xy / size;
    if (mirror == 1)
        uv.x = 1.0 - uv.x;
    fragColor = vec4(texture(tex, uv).a);
}
