// Shared part of the programs that draw a layer through the displacement
// map: sampling, selection and layer masks, bottom colour and opacity.
uniform sampler2D srcImage;
uniform sampler2D selMask;
uniform vec4 botColor;
uniform int useBotColor;
uniform float opacity;
uniform int useSelMask;
uniform float reverseMask;
uniform vec2 srcImgSize;
uniform float percent;
uniform int useLayerMask;
uniform float onlyLayerMask;
out vec4 fragColor;

// The layer at uv moved by a displacement in pixels; outside the selection
// the layer stays where it is.
vec4 displacedLayer(vec2 uv, vec2 displacement)
{
    vec2 moved = uv + displacement * percent / max(srcImgSize, vec2(1.0));
    vec4 color = texture(srcImage, moved);
    if (useSelMask == 1) {
        // The selection mask keeps what is left out in its alpha.
        float sel = 1.0 - texture(selMask, uv).a;
        sel = reverseMask > 0.5 ? 1.0 - sel : sel;
        color = mix(texture(srcImage, uv), color, sel);
    }
    return color;
}

void writeLayer(vec4 color, float layerMaskValue)
{
    if (useLayerMask == 1) {
        if (onlyLayerMask > 0.5) {
            fragColor = vec4(layerMaskValue);
            return;
        }
        color *= layerMaskValue;
    }
    if (useBotColor == 1)
        color += vec4(botColor.rgb, 1.0) * (1.0 - color.a);
    fragColor = color * opacity;
}
