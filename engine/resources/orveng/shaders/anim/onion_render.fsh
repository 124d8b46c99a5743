#version 300 es
precision highp float;
// Onion skin (type 0): the frame's pixels in the onion colour, keeping
// their coverage; darker pixels keep a little of their own shading.
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec3 color;
uniform vec2 portSize;
uniform int type;

void main()
{
    vec4 c = texture(uTexture, gl_FragCoord.xy / max(portSize, vec2(1.0)));
    vec3 straight = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    float l = dot(straight, vec3(0.299, 0.587, 0.114));
    vec3 tint = type == 0 ? color * mix(0.75, 1.0, l) : color;
    fragColor = vec4(clamp(tint, 0.0, 1.0) * c.a, c.a);
}
