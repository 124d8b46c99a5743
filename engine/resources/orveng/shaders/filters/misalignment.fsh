#version 300 es
precision highp float;
// Glitch: each texture row moves sideways by its table value (pixels),
// and red and blue part by "offset" pixels.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform vec2 texsize;
uniform sampler2D glitchTex;
uniform float offset;

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    int rows = textureSize(glitchTex, 0).y;
    float shift = 0.0;
    if (rows > 0) {
        int row = clamp(int(vTexcoord.y * float(rows)), 0, max(rows - 1, 0));
        vec4 t = texelFetch(glitchTex, ivec2(0, row), 0);
        // A table never stores zero in both bytes; that is an unbound unit.
        if (t.r > 0.0 || t.g > 0.0)
            shift = floor(t.r * 255.0 + 0.5) * 256.0 + floor(t.g * 255.0 + 0.5) - 32767.0;
    }
    vec2 base = vTexcoord - vec2(shift * texsize.x, 0.0);
    vec2 split = vec2(offset * texsize.x, 0.0);
    vec4 g = texture(srcTex, base);
    vec4 r = texture(srcTex, base + split);
    vec4 b = texture(srcTex, base - split);
    float a = max(g.a, max(r.a, b.a));
    vec4 filtered = vec4(min(vec3(r.r, g.g, b.b), vec3(a)), a);
    fragColor = restrictToPaintedArea(c, filtered, vTexcoord);
}
