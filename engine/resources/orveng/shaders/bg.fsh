#version 300 es
precision highp float;
// Transparency pattern: a checker of unitSize cells (type 1) under the
// premultiplied background colour; a visible background is shown alone.
in vec2 vPosition;
out vec4 fragColor;
uniform vec4 color;
uniform int bgVisible;
uniform float unitSize;
uniform int type;

void main()
{
    vec4 checker = vec4(1.0);
    if (type == 1 && unitSize > 0.0) {
        vec2 cell = floor(vPosition / unitSize);
        checker = mod(cell.x + cell.y, 2.0) < 0.5 ? vec4(1.0) : vec4(0.8, 0.8, 0.8, 1.0);
    }
    fragColor = bgVisible == 1 ? color : color + checker * (1.0 - color.a);
}
