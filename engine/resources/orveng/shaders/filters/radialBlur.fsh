#version 300 es
precision highp float;
// Zoom blur toward blur.xy (normalised, y up); pixels within blur.z
// (canvas pixels) of the centre stay sharp; blur.w is the strength.
#include "filters/filter_common.glsl"
uniform sampler2D tex;
uniform vec4 blur;
uniform vec2 canvasSize;

const int kTaps = 24;

void main()
{
    vec4 c = texture(tex, vTexcoord);
    vec4 filtered = c;
    if (blur.w > 0.0 && canvasSize.x > 0.0 && canvasSize.y > 0.0) {
        vec2 toCentre = (blur.xy - vTexcoord) * canvasSize;
        float dist = length(toCentre);
        float reach = max(dist - max(blur.z, 0.0), 0.0) * clamp(blur.w, 0.0, 1.0) * 0.2;
        vec2 step = dist > 0.0 ? toCentre / dist * reach / float(kTaps) / canvasSize : vec2(0.0);
        vec4 sum = vec4(0.0);
        for (int i = 0; i < kTaps; ++i)
            sum += texture(tex, vTexcoord + step * float(i));
        filtered = sum / float(kTaps);
    }
    fragColor = restrictToPaintedArea(c, filtered, vTexcoord);
}
