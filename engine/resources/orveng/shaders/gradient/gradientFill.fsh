#version 300 es
precision highp float;
// Gradient fill from s to e (canvas pixels, y down). Types: 0 linear,
// 1 radial, 2 angle, 3 reflected, 4 diamond. Colours are premultiplied
// control-point colours at positions ctrls (0..1); masks by maskType bits
// (1 selection alpha, 2 paint-pot red).
in vec2 vTex;
out vec4 fragColor;
uniform int type;
uniform int maskType;
uniform sampler2D selectionMask;
uniform sampler2D potMask;
uniform vec2 s;
uniform vec2 e;
uniform int ctrlCount;
uniform float ctrls[32];
uniform vec4 colors[32];
uniform vec2 canvas;
uniform float opacity;
uniform int needAA;

float position(vec2 p)
{
    vec2 axis = e - s;
    float len2 = max(dot(axis, axis), 1e-6);
    vec2 d = p - s;
    if (type == 1)
        return length(d) / sqrt(len2);
    if (type == 2)
        return fract((atan(d.y, d.x) - atan(axis.y, axis.x)) / 6.28318530718);
    if (type == 3)
        return abs(dot(d, axis) / len2);
    if (type == 4) {
        vec2 n = vec2(-axis.y, axis.x);
        return (abs(dot(d, axis)) + abs(dot(d, n))) / len2;
    }
    return dot(d, axis) / len2;
}

vec4 rampColor(float t)
{
    int n = clamp(ctrlCount, 0, 32);
    if (n == 0)
        return vec4(0.0);
    if (t <= ctrls[0])
        return colors[0];
    for (int i = 1; i < n; ++i)
        if (t <= ctrls[i]) {
            float span = max(ctrls[i] - ctrls[i - 1], 1e-6);
            return mix(colors[i - 1], colors[i], (t - ctrls[i - 1]) / span);
        }
    return colors[n - 1];
}

void main()
{
    vec2 p = vec2(vTex.x, 1.0 - vTex.y) * canvas;
    vec4 c = rampColor(clamp(position(p), 0.0, 1.0)) * opacity;
    if (needAA == 1) {
        // Ordered dither of half a level hides banding in long ramps.
        float dither = fract(dot(floor(gl_FragCoord.xy), vec2(0.375, 0.6875))) - 0.5;
        c = clamp(c + dither / 255.0, 0.0, 1.0);
        c.rgb = min(c.rgb, vec3(c.a));
    }
    if (maskType == 1 || maskType == 3)
        c *= texture(selectionMask, vTex).a;
    if (maskType == 2 || maskType == 3)
        c *= texture(potMask, vTex).r;
    fragColor = c;
}
