#version 300 es
precision highp float;
// Mode 1: the outline of the selection mask ("tex", sampled nearest) as
// marching ants of dashes "dist" pixels long moved by antLineOffset
// (howDraw 1: solid black, 2: solid white, else ants). howDraw 5: the
// filled ellipse with foci f1Tc, f2Tc and major axis ellipseDis.
in vec2 vTc;
out vec4 fragColor;
uniform int mode;
uniform int howDraw;
uniform int antLineOffset;
uniform vec2 f1Tc;
uniform vec2 f2Tc;
uniform float ellipseDis;
uniform sampler2D tex;
uniform float dist;

float selected(vec2 uv) { return step(0.5, texture(tex, uv).a); }

void main()
{
    if (howDraw == 5) {
        float sum = distance(vTc, f1Tc) + distance(vTc, f2Tc);
        float w = max(fwidth(sum), 1e-6);
        float a = 1.0 - smoothstep(ellipseDis - w, ellipseDis, sum);
        fragColor = vec4(a);
        return;
    }
    if (mode != 1) {
        fragColor = vec4(0.0);
        return;
    }
    vec2 t = 1.0 / vec2(textureSize(tex, 0));
    float c = selected(vTc);
    float edge = max(max(abs(c - selected(vTc + vec2(t.x, 0.0))), abs(c - selected(vTc - vec2(t.x, 0.0)))),
                     max(abs(c - selected(vTc + vec2(0.0, t.y))), abs(c - selected(vTc - vec2(0.0, t.y)))));
    if (edge < 0.5 || c < 0.5) {
        fragColor = vec4(0.0);
        return;
    }
    if (howDraw == 1) {
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    if (howDraw == 2) {
        fragColor = vec4(1.0);
        return;
    }
    float phase = mod(floor((gl_FragCoord.x + gl_FragCoord.y + float(antLineOffset)) / max(dist, 1.0)), 2.0);
    fragColor = phase < 1.0 ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(1.0);
}
