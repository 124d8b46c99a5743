#version 300 es
precision highp float;
// Isometric (grid.w 0) or square (grid.w 1) guide lines around grid.xy,
// rotated by grid.z; line = (spacing, thickness, zoom, 0). Positions and
// centre share one space; spacing and thickness scale with the zoom.
in vec2 vPosition;
out vec4 fragColor;
uniform vec4 grid;
uniform vec4 line;
uniform vec4 color;

float coverage(float along, float spacing, float halfWidth)
{
    float d = abs(along - spacing * floor(along / spacing + 0.5));
    return 1.0 - smoothstep(halfWidth - 0.5, halfWidth + 0.5, d);
}

void main()
{
    float spacing = line.x * max(line.z, 1e-4);
    if (spacing <= 0.0) {
        fragColor = vec4(0.0);
        return;
    }
    float halfWidth = max(line.y, 1.0) * 0.5;
    vec2 p = vPosition - grid.xy;
    float c = cos(-grid.z), s = sin(-grid.z);
    p = vec2(c * p.x - s * p.y, s * p.x + c * p.y);
    float a;
    if (grid.w > 0.5) {
        a = max(coverage(p.x, spacing, halfWidth), coverage(p.y, spacing, halfWidth));
    } else {
        const float k = 0.8660254;
        a = max(coverage(p.y, spacing, halfWidth),
                max(coverage(k * p.x + 0.5 * p.y, spacing, halfWidth), coverage(k * p.x - 0.5 * p.y, spacing, halfWidth)));
    }
    fragColor = color * a;
}
