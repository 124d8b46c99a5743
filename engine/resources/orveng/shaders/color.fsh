#version 300 es
precision highp float;
// Solid colour, premultiplied by the caller.
out vec4 fragColor;
uniform vec4 vColor;

void main()
{
    fragColor = vColor;
}
