#version 300 es
precision highp float;
// Outline around the content: borderColor (straight) where the nearest
// opaque pixel lies within "width" pixels, softened over antiWidth, drawn
// under the layer's own pixels.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform vec2 texsize;
uniform vec4 borderColor;
uniform float width;
uniform float antiWidth;

const int kMaxReach = 32;

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    vec4 filtered = c;
    float w = clamp(width, 0.0, float(kMaxReach));
    if (w > 0.0) {
        int reach = int(ceil(w + max(antiWidth, 0.0)));
        reach = min(reach, kMaxReach);
        float nearest = 1e9;
        for (int y = -reach; y <= reach; ++y)
            for (int x = -reach; x <= reach; ++x) {
                vec2 d = vec2(float(x), float(y));
                if (texture(srcTex, vTexcoord + d * texsize).a > 0.5)
                    nearest = min(nearest, length(d));
            }
        float soft = max(antiWidth, 0.0);
        float cover = 1.0 - smoothstep(w, w + soft + 0.0001, nearest);
        vec4 border = vec4(borderColor.rgb * borderColor.a, borderColor.a) * cover;
        filtered = c + border * (1.0 - c.a);
    }
    fragColor = restrictToPaintedArea(c, filtered, vTexcoord);
}
