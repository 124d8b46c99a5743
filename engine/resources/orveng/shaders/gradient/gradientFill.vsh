#version 300 es
// The fill covers the whole target: positions are clip coordinates, and
// vTex the target's texture coordinates.
in vec2 inPosition;
out vec2 vTex;

void main()
{
    vTex = inPosition * 0.5 + 0.5;
    gl_Position = vec4(inPosition, 0.0, 1.0);
}
