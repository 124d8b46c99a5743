#version 300 es
precision highp float;
// Grid lines edgeW pixels wide every gridDist pixels over the image; black,
// or the inverse of the colour below with colorGrid. Draws with positions
// only: the pixel comes from gl_FragCoord, which matches the texture as
// long as the viewport is the whole target of the source's size.
#include "filters/filter_common.glsl"
uniform sampler2D srcTex;
uniform vec2 texSize;
uniform int getLine;
uniform float edgeW;
uniform float gridDist;
uniform int colorGrid;

void main()
{
    vec2 uv = gl_FragCoord.xy / max(texSize, vec2(1.0));
    vec4 c = texture(srcTex, uv);
    vec4 filtered = c;
    if (getLine == 1 && gridDist > 0.0 && edgeW > 0.0) {
        vec2 m = mod(floor(gl_FragCoord.xy), gridDist);
        if (m.x < edgeW || m.y < edgeW) {
            vec3 line = colorGrid == 1 ? 1.0 - unpremultiply(c) : vec3(0.0);
            filtered = vec4(line, 1.0);
        }
    }
    fragColor = restrictToPaintedArea(c, filtered, uv);
}
