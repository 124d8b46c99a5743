#version 300 es
precision highp float;
// Pixel grid at high zoom: lines lineW canvas pixels wide along every
// unitSize canvas pixels, in color1 over color (both premultiplied).
in vec2 vTexcoord;
out vec4 fragColor;
uniform vec4 color;
uniform float unitSize;
uniform vec4 color1;
uniform float lineW;
uniform vec2 canvSize;

void main()
{
    vec2 pixel = vTexcoord * canvSize;
    vec2 m = mod(pixel, max(unitSize, 0.0001));
    fragColor = (m.x < lineW || m.y < lineW) ? color1 : color;
}
