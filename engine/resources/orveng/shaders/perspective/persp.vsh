#version 300 es
// Perspective guides: view-pixel positions (x, y) with, for the grid, the
// canvas position of the same vertex in z and w. Shorter vertices leave
// z, w at (0, 1).
in vec4 inPosition;
uniform mat4 mvpMatrix;
out vec2 vPosition;
out vec2 vCanvas;

void main()
{
    vPosition = inPosition.xy;
    vCanvas = inPosition.zw;
    gl_Position = mvpMatrix * vec4(inPosition.xy, 0.0, 1.0);
}
