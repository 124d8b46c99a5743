#version 300 es
precision highp float;
// Square cells of recSize texels take the colour at their centre texel.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform float recSize;
uniform float texWidth;
uniform float texHeight;

void main()
{
    vec4 c = texture(srcTex, vTexcoord);
    vec4 filtered = c;
    int cell = int(recSize);
    if (cell > 1 && texWidth > 0.0 && texHeight > 0.0) {
        ivec2 size = ivec2(int(texWidth), int(texHeight));
        ivec2 texel = ivec2(vTexcoord * vec2(texWidth, texHeight));
        ivec2 centre = (texel / cell) * cell + cell / 2;
        filtered = texelFetch(srcTex, clamp(centre, ivec2(0), size - 1), 0);
    }
    fragColor = restrictToPaintedArea(c, filtered, vTexcoord);
}
