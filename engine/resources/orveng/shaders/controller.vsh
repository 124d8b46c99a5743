#version 300 es
// Control-point icons: each vertex names its icon and its point.
in vec3 inPosition;
in vec2 inTexcoord;
in float aTexType;
in float aPtIndex;
uniform mat4 mvpMatrix;
out vec2 vTexcoord;
out float vTexType;
out float vPtIndex;

void main()
{
    vTexcoord = inTexcoord;
    vTexType = aTexType;
    vPtIndex = aPtIndex;
    gl_Position = mvpMatrix * vec4(inPosition, 1.0);
}
