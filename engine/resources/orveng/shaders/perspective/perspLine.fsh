#version 300 es
precision highp float;
// Rays from up to three vanishing points (framebuffer pixels, y up), one
// every ctrlPt.w radians in the point's colour, fading in over ctrlBlurR
// around the point. Once the guide is kept (axis 1) the horizon is drawn
// too: through the first two points, or for a single point across it,
// square to the canvas's own vertical (canvasLocation: canvas centre, then
// the middle of its top edge).
out vec4 fragColor;
uniform float axis;
uniform int count;
uniform vec4 ctrlPt0;
uniform vec4 ctrlPt1;
uniform vec4 ctrlPt2;
uniform vec4 color0;
uniform vec4 color1;
uniform vec4 color2;
uniform float ctrlBlurR;
uniform vec4 canvasLocation;

float rays(vec4 pt, vec2 p)
{
    vec2 d = p - pt.xy;
    float r = length(d);
    if (pt.w <= 0.0 || r < 1.0)
        return 0.0;
    float angle = atan(d.y, d.x);
    float nearest = pt.w * floor(angle / pt.w + 0.5);
    float dist = r * abs(sin(angle - nearest));
    float a = 1.0 - smoothstep(0.25, 1.0, dist);
    return a * smoothstep(0.0, max(ctrlBlurR, 1.0), r);
}

float lineThrough(vec2 a, vec2 dir, vec2 p)
{
    float len = length(dir);
    if (len <= 0.0)
        return 0.0;
    float dist = abs(dir.x * (p.y - a.y) - dir.y * (p.x - a.x)) / len;
    return 1.0 - smoothstep(0.5, 1.5, dist);
}

void main()
{
    vec2 p = gl_FragCoord.xy;
    vec4 c = rays(ctrlPt0, p) * color0;
    if (count > 1)
        c = max(c, rays(ctrlPt1, p) * color1);
    if (count > 2)
        c = max(c, rays(ctrlPt2, p) * color2);
    if (axis > 0.5) {
        vec2 dir;
        if (count > 1) {
            dir = ctrlPt1.xy - ctrlPt0.xy;
        } else {
            vec2 up = canvasLocation.zw - canvasLocation.xy;
            dir = vec2(up.y, -up.x);
        }
        c = max(c, lineThrough(ctrlPt0.xy, dir, p) * color0);
    }
    fragColor = c;
}
