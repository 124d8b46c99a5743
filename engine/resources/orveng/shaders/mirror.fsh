#version 300 es
precision highp float;
// Symmetry lines: rays from centerPt at rotAngle[i] degrees, in
// framebuffer pixels divided by maxSideLen; a light line with dark edges.
in vec2 vTexcoord;
out vec4 fragColor;
uniform float lineB[8];
uniform float lineK[8];
uniform vec2 centerPt;
uniform int lineCount;
uniform float maxSideLen;
uniform float rotAngle[8];

void main()
{
    float m = max(maxSideLen, 1.0);
    vec2 d = gl_FragCoord.xy / m - centerPt;
    float best = 1e9;
    for (int i = 0; i < 8; ++i) {
        if (i >= lineCount)
            break;
        float a = radians(rotAngle[i]);
        vec2 dir = vec2(cos(a), sin(a));
        if (dot(d, dir) < 0.0)
            continue;
        best = min(best, abs(dir.x * d.y - dir.y * d.x) * m);
    }
    float core = 1.0 - smoothstep(0.5, 1.0, best);
    float edge = 1.0 - smoothstep(1.0, 2.0, best);
    vec4 dark = vec4(0.0, 0.0, 0.0, 0.5) * edge;
    vec4 light = vec4(0.35, 0.7, 1.0, 1.0) * core;
    fragColor = light + dark * (1.0 - light.a);
}
