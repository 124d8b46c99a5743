#version 300 es
precision highp float;
// Keeps the source inside (isSel 1) or outside (isSel 0) the selection mask,
// and only within selBound = (x0, y0, x1, y1) in GL window coordinates.
in vec2 vTexcoord;
out vec4 fragColor;

uniform sampler2D tex;
uniform sampler2D texMask;
uniform int isSel;
uniform vec4 selBound;

void main()
{
    vec2 p = gl_FragCoord.xy;
    if (p.x < selBound.x || p.y < selBound.y || p.x > selBound.z || p.y > selBound.w) {
        fragColor = vec4(0.0);
        return;
    }
    float m = texture(texMask, vTexcoord).r;
    fragColor = texture(tex, vTexcoord) * (isSel == 1 ? m : 1.0 - m);
}
