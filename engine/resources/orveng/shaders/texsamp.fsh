#version 300 es
precision highp float;
// A layer's coverage, for taking it out of (or into) a selection mask.
in vec2 vTexcoord;
out vec4 fragColor;

uniform sampler2D mask;

void main()
{
    fragColor = vec4(texture(mask, vTexcoord).a);
}
