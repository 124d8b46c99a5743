#version 300 es
precision highp float;
// Type 1: a round handle in the point's colour with a white ring and a
// dark rim; type 2: the end-handle icon.
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
uniform float size;
uniform int type;
uniform sampler2D icon;

void main()
{
    if (type == 2) {
        fragColor = texture(icon, vCorner * 0.5 + 0.5);
        return;
    }
    float r = length(vCorner);
    float px = 2.0 / max(size, 1.0);
    float inside = 1.0 - smoothstep(1.0 - px, 1.0, r);
    float ring = smoothstep(0.62 - px, 0.62, r);
    float rim = smoothstep(0.85 - px, 0.85, r);
    vec4 c = mix(vColor, vec4(1.0), ring);
    c = mix(c, vec4(0.1, 0.1, 0.1, 1.0), rim);
    fragColor = c * inside;
}
