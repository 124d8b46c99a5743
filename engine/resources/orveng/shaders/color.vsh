#version 300 es
in vec3 inPosition;
uniform mat4 mvpMatrix;

void main()
{
    gl_Position = mvpMatrix * vec4(inPosition, 1.0);
}
