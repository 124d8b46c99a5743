#version 300 es
precision highp float;
// Kuwahara filter: the mean of the calmest of four quadrants of radius stren.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform float stren;
uniform vec2 texsize;

const int kMaxRadius = 8;

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    int radius = int(clamp(stren, 0.0, float(kMaxRadius)));
    vec4 filtered = c;
    if (radius > 0) {
        float best = 1e9;
        for (int q = 0; q < 4; ++q) {
            vec2 dir = vec2(q == 0 || q == 3 ? -1.0 : 1.0, q < 2 ? -1.0 : 1.0);
            vec4 sum = vec4(0.0);
            vec3 sq = vec3(0.0);
            for (int y = 0; y <= radius; ++y)
                for (int x = 0; x <= radius; ++x) {
                    vec4 s = texture(srcTex, vTexcoord + dir * vec2(float(x), float(y)) * texsize);
                    sum += s;
                    sq += s.rgb * s.rgb;
                }
            float n = float((radius + 1) * (radius + 1));
            vec4 mean = sum / n;
            vec3 variance = sq / n - mean.rgb * mean.rgb;
            float v = variance.r + variance.g + variance.b;
            if (v < best) {
                best = v;
                filtered = mean;
            }
        }
    }
    fragColor = restrictToPaintedArea(c, filtered, vTexcoord);
}
