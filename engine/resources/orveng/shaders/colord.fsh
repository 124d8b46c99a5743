#version 300 es
precision highp float;
// Marks the pixels whose straight colour lies within "tolerance" (percent)
// of the reference colour: the largest channel difference decides. From
// version 1 on alpha counts as a channel too.
in vec2 vTexcoord;
out vec4 fragColor;

uniform sampler2D sampTex;
uniform vec4 oriCol;
uniform float tolerance;
uniform float ver;

void main()
{
    vec4 c = texture(sampTex, vTexcoord);
    vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    vec3 d = abs(rgb - oriCol.rgb);
    float diff = max(max(d.r, d.g), d.b);
    if (ver >= 1.0)
        diff = max(diff, abs(c.a - oriCol.a));
    fragColor = diff * 100.0 <= tolerance ? vec4(1.0) : vec4(0.0);
}
