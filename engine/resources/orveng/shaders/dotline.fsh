#version 300 es
precision highp float;
// Dashes of "dist" pixels in two alternating colours along x + lineK * y.
out vec4 fragColor;

uniform vec4 vColor;
uniform vec4 vColor2;
uniform float dist;
uniform float lineK;

void main()
{
    float t = (gl_FragCoord.x + lineK * gl_FragCoord.y) / max(dist, 1.0);
    fragColor = mod(floor(t), 2.0) < 0.5 ? vColor : vColor2;
}
