#version 300 es
precision highp float;
// The main line of a perspective guide through its two control points
// ctrlPtN = (x, y, selected, handle radius); a selected point gets a ring.
in vec2 vPosition;
out vec4 fragColor;

uniform vec4 ctrlPt1;
uniform vec4 ctrlPt2;

const vec4 kLine = vec4(0.16, 0.55, 1.0, 1.0);
const float kHalfWidth = 0.75;

float ring(vec4 pt)
{
    if (pt.z < 0.5)
        return 0.0;
    return clamp(kHalfWidth + 0.5 - abs(distance(vPosition, pt.xy) - pt.w), 0.0, 1.0);
}

void main()
{
    vec2 d = ctrlPt2.xy - ctrlPt1.xy;
    float len = length(d);
    float lineDist = len > 0.0 ? abs(d.x * (vPosition.y - ctrlPt1.y) - d.y * (vPosition.x - ctrlPt1.x)) / len
                               : distance(vPosition, ctrlPt1.xy);
    float cover = clamp(kHalfWidth + 0.5 - lineDist, 0.0, 1.0);
    cover = max(cover, max(ring(ctrlPt1), ring(ctrlPt2)));
    fragColor = kLine * cover;
}
