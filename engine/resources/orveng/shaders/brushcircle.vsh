#version 300 es
// Brush cursor quad: canvas texture coordinates under the pen, shape
// coordinates, and canvas pixel coordinates for the brush texture.
in vec3 inPosition;
in vec2 inTexcoord;
in vec2 shapeTexcoord;
in vec2 canvasCoord;
uniform mat4 mvpMatrix;
out vec2 vTexcoord;
out vec2 vShape;
out vec2 vCanvas;

void main()
{
    vTexcoord = inTexcoord;
    vShape = shapeTexcoord;
    vCanvas = canvasCoord;
    gl_Position = mvpMatrix * vec4(inPosition, 1.0);
}
