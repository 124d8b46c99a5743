#version 300 es
// Loupe quad in target pixels; coord carries the inner (magnified) and
// outer texture coordinates of each corner.
in vec3 inPosition;
in vec4 coord;
uniform mat4 mvpMatrix;
out vec4 vCoord;
out vec2 vPixel;

void main()
{
    vCoord = coord;
    vPixel = inPosition.xy;
    gl_Position = mvpMatrix * vec4(inPosition, 1.0);
}
