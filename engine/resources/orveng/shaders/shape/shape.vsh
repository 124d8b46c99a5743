#version 300 es
// Handle icons of the shape tool and the perspective guide: four floats a
// vertex, view position then icon coordinates.
in vec4 inPosition;
uniform mat4 mvpMatrix;
out vec2 vUv;

void main()
{
    vUv = inPosition.zw;
    gl_Position = mvpMatrix * vec4(inPosition.xy, 0.0, 1.0);
}
