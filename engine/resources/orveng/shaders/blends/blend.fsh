#version 300 es
precision highp float;
// Stroke composite of the current stroke generations: brush colour (or the
// stroke's own colours), hollow colour and brush opacity, then the shared
// texture, mask and blend steps.
uniform vec4 hollowCol1;
uniform vec3 brushOpacity;
uniform ivec2 isHollow;
uniform int useAaTex;
uniform int useShapeColor;
uniform int useBrushOpa;
uniform int lineVer;
uniform int borderType;
uniform int transmit;
uniform int useBorder;
uniform vec2 borderWs;
uniform int renderCount;
uniform int wcBorder;
uniform vec3 wcHard;
uniform int dualBru;
uniform ivec2 dualTransmit;
uniform float calBorderF;

#include "blends/stroke_composite.glsl"

void main()
{
    vec2 uv = vTexcoord;
    vec4 tint = texture(srcLayerTex, uv);
    vec3 rgb = useShapeColor == 1 && tint.a > 0.0 ? tint.rgb / tint.a : color.rgb;
    if (isHollow.x == 1)
        rgb = hollowCol.rgb;
    float opacity = useBrushOpa == 1 ? brushOpacity.x : 1.0;
    fragColor = compositeStroke(strokeSource(uv, rgb, opacity), uv);
}
