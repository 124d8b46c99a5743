#version 300 es
// Perspective guides: positions in the overlay's pixel space, passed on.
in vec3 inPosition;
uniform mat4 mvpMatrix;
out vec2 vPosition;

void main()
{
    vPosition = inPosition.xy;
    gl_Position = mvpMatrix * vec4(inPosition, 1.0);
}
