#version 300 es
precision highp float;
// View backdrop: lines of color1, lineW wide, every unitSize pixels over
// color; with both colours equal it is one plain colour.
in vec2 vPosition;
out vec4 fragColor;
uniform vec4 color;
uniform float unitSize;
uniform vec4 color1;
uniform float lineW;

void main()
{
    vec4 c = color;
    if (unitSize > 0.0) {
        vec2 m = mod(vPosition, unitSize);
        if (m.x < lineW || m.y < lineW)
            c = color1;
    }
    fragColor = c;
}
