#version 300 es
precision highp float;
// Coverage of a polygon fill. mType 1: full coverage, accumulated additively
// by the caller; mType 3: full coverage written straight into the target;
// any other value: the coverage of "tex" at this pixel. The polygons of
// mirror copies arrive already mirrored, so "mirror" does not move the
// sampling point.
out vec4 fragColor;

uniform sampler2D tex;
uniform int mType;
uniform int mirror;

void main()
{
    if (mType == 1 || mType == 3) {
        fragColor = vec4(1.0);
        return;
    }
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(tex, 0));
    fragColor = vec4(texture(tex, uv).a);
}
