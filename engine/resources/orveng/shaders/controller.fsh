#version 300 es
precision highp float;
// Icons 0 scale, 1 vertical scale, 2 horizontal scale, 3 rotate, 4 common;
// the pressed point is tinted with the accent colour.
in vec2 vTexcoord;
in float vTexType;
in float vPtIndex;
out vec4 fragColor;

uniform sampler2D scaTex;
uniform sampler2D vscaTex;
uniform sampler2D hscaTex;
uniform sampler2D rotTex;
uniform sampler2D commonTex;
uniform int pressIndex;
uniform float iconAlp;

const vec3 kPressedTint = vec3(0.16, 0.55, 1.0);

void main()
{
    int type = int(vTexType + 0.5);
    vec4 icon;
    if (type == 0)
        icon = texture(scaTex, vTexcoord);
    else if (type == 1)
        icon = texture(vscaTex, vTexcoord);
    else if (type == 2)
        icon = texture(hscaTex, vTexcoord);
    else if (type == 3)
        icon = texture(rotTex, vTexcoord);
    else
        icon = texture(commonTex, vTexcoord);
    if (int(vPtIndex + 0.5) == pressIndex)
        icon.rgb = mix(icon.rgb, kPressedTint * icon.a, 0.6);
    fragColor = icon * iconAlp;
}
