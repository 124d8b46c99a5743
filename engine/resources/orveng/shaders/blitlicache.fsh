#version 300 es
precision highp float;
// Mesh lines along the cell borders, every smSize cells; the line alpha is
// rounded to the target's precision (ccc levels).
in vec2 vCell;
out vec4 fragColor;
uniform int smSize;
uniform float ccc;

void main()
{
    vec2 p = vCell / float(max(smSize, 1));
    vec2 d = abs(p - floor(p + 0.5)) / max(fwidth(p), vec2(1e-4));
    float line = 1.0 - clamp(min(d.x, d.y), 0.0, 1.0);
    float a = floor(line * 0.6 * ccc + 0.5) / max(ccc, 1.0);
    fragColor = vec4(vec3(0.15) * a, a);
}
