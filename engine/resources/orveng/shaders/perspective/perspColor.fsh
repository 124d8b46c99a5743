#version 300 es
precision highp float;
// Translucent fill of a perspective guide's planes.
in vec2 vPosition;
out vec4 fragColor;

const vec4 kFill = vec4(0.25, 0.55, 1.0, 1.0) * 0.22;

void main()
{
    fragColor = kFill;
}
