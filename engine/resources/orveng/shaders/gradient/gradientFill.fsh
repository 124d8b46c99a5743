#version 300 es
precision highp float;
// Gradient fill from s to e (canvas pixels, y down). Types: 2 radial
// around s, anything else linear. Colours are premultiplied control-point
// colours at positions ctrls (0..1); masks by maskType bits: 1 the
// selection (its alpha is what lies outside), 2 the bucket region (red).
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
    if (type == 2)
        return length(d) / sqrt(len2);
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
        // Colour only: an opaque gradient stays opaque.
        c.rgb = clamp(c.rgb + dither / 255.0, vec3(0.0), vec3(c.a));
    }
    if (maskType == 1 || maskType == 3)
        c *= 1.0 - texture(selectionMask, vTex).a;
    if (maskType == 2 || maskType == 3)
        c *= texture(potMask, vTex).r;
    fragColor = c;
}
