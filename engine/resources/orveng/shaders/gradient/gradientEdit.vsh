#version 300 es
// One handle per instance: the unit square's corner scaled by size around
// the instance's view position.
in vec2 inPosition;
in vec2 inOffset;
in vec4 inColor;
uniform mat4 mvpMatrix;
uniform float size;
out vec2 vCorner;
out vec4 vColor;

void main()
{
    vCorner = inPosition;
    vColor = inColor;
    gl_Position = mvpMatrix * vec4(inOffset + inPosition * size * 0.5, 0.0, 1.0);
}
