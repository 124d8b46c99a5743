#version 300 es
// Backdrop and transparency pattern: positions in the caller's units, so
// the cells follow the caller's space (view pixels, canvas pixels, ...).
in vec3 inPosition;
uniform mat4 mvpMatrix;
out vec2 vPosition;

void main()
{
    vPosition = inPosition.xy;
    gl_Position = mvpMatrix * vec4(inPosition, 1.0);
}
