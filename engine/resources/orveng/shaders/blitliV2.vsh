#version 300 es
// Layer quad drawn through the displacement map (maps of version 2 and later).
in vec3 inPosition;
in vec2 inTexcoord;
uniform mat4 mvpMatrix;
out vec2 vTexcoord;

void main()
{
    vTexcoord = inTexcoord;
    gl_Position = mvpMatrix * vec4(inPosition, 1.0);
}
