#version 300 es
// Selection outline or ellipse preview; "pt" is the position.
in vec2 pt;
in vec2 inTexCoord;
uniform mat4 mvpMat;
out vec2 vTc;

void main()
{
    vTc = inTexCoord;
    gl_Position = mvpMat * vec4(pt, 0.0, 1.0);
}
