#version 300 es
precision highp float;
// Mean along a line of "strength" pixels through the pixel, at "radian".
#include "filters/filter_common.glsl"
uniform sampler2D tex;
uniform float radian;
uniform float strength;
uniform vec2 canvasSize;

const int kMaxTaps = 256;

void main()
{
    vec4 c = texture(tex, vTexcoord);
    int taps = int(clamp(strength, 0.0, float(kMaxTaps)));
    vec4 filtered = c;
    if (taps > 0 && canvasSize.x > 0.0 && canvasSize.y > 0.0) {
        vec2 step = vec2(cos(radian), sin(radian)) / canvasSize;
        vec4 sum = vec4(0.0);
        for (int i = 0; i <= taps; ++i)
            sum += texture(tex, vTexcoord + step * (float(i) - 0.5 * float(taps)));
        filtered = sum / float(taps + 1);
    }
    fragColor = restrictToPaintedArea(c, filtered, vTexcoord);
}
