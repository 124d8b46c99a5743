#version 300 es
precision highp float;
// The main line of a perspective guide across the whole view: the line
// through ctrlPt1.xy and ctrlPt2.xy (framebuffer pixels, y up). For two and
// three vanishing points it is the horizon through two of them; for one it
// is the horizontal through the point.
out vec4 fragColor;

uniform vec4 ctrlPt1;
uniform vec4 ctrlPt2;

const vec4 kLine = vec4(0.16, 0.55, 1.0, 1.0);
const float kHalfWidth = 0.75;

void main()
{
    vec2 p = gl_FragCoord.xy;
    vec2 d = ctrlPt2.xy - ctrlPt1.xy;
    float len = length(d);
    if (len <= 0.0) {
        fragColor = vec4(0.0);
        return;
    }
    float lineDist = abs(d.x * (p.y - ctrlPt1.y) - d.y * (p.x - ctrlPt1.x)) / len;
    fragColor = kLine * clamp(kHalfWidth + 0.5 - lineDist, 0.0, 1.0);
}
