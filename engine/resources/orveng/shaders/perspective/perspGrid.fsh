#version 300 es
precision highp float;
// Isometric (grid.w 0) or square (grid.w 1) guide in canvas pixels around
// the centre grid.xy, turned by grid.z (clockwise on screen). line = (cell
// size in canvas pixels, thickness in screen pixels, zoom, 0): the lines stay
// about as thick on screen whatever the zoom.
in vec2 vPosition;
in vec2 vCanvas;
out vec4 fragColor;
uniform vec4 grid;
uniform vec4 line;
uniform vec4 color;

float coverage(float along, float spacing, float halfWidth, float feather)
{
    float d = abs(along - spacing * floor(along / spacing + 0.5));
    return 1.0 - smoothstep(halfWidth - feather, halfWidth + feather, d);
}

void main()
{
    float spacing = line.x;
    float zoom = max(line.z, 1e-4);
    if (spacing <= 0.0) {
        fragColor = vec4(0.0);
        return;
    }
    float halfWidth = max(line.y, 1.0) * 0.5 / zoom;
    float feather = 0.5 / zoom;
    vec2 q = vCanvas - grid.xy;
    // Into the grid's own axes: turn back by grid.z (canvas y points down).
    float c = cos(grid.z), s = sin(grid.z);
    vec2 p = vec2(c * q.x + s * q.y, -s * q.x + c * q.y);
    float a;
    if (grid.w > 0.5) {
        a = max(coverage(p.x, spacing, halfWidth, feather), coverage(p.y, spacing, halfWidth, feather));
    } else {
        // Verticals and the two families 30 degrees off the horizontal.
        const float k = 0.8660254;
        a = max(coverage(p.x, spacing, halfWidth, feather),
                max(coverage(0.5 * p.x + k * p.y, spacing, halfWidth, feather),
                    coverage(0.5 * p.x - k * p.y, spacing, halfWidth, feather)));
    }
    fragColor = color * a;
}
