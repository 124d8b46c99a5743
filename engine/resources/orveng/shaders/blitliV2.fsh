#version 300 es
precision highp float;
// A layer drawn through a displacement map of version 2 or later, with an
// optional sharpening that restores detail softened by resampling.
in vec2 vTexcoord;
uniform sampler2D liqUvTex;
uniform sampler2D layerMaskTex;
uniform float ccc;
uniform vec2 liqTexS;
uniform vec2 texOff;
uniform float sharping;

#include "brush/liquid_blit.glsl"
#include "brush/liquid_map.glsl"

void main()
{
    vec2 uv = vTexcoord;
    // The grid covers the layer with "texOff.y" cells of margin on every
    // side ("texOff.x" in all) and may be smaller than the layer: its
    // displacements are in grid cells and scale back to layer pixels.
    vec2 inner = max(liqTexS - texOff.x, vec2(1.0));
    vec2 mapUv = (uv * inner + texOff.y) / max(liqTexS, vec2(1.0));
    vec2 d = liquidMapRead(texture(liqUvTex, mapUv).rg, ccc) * srcImgSize / inner;
    vec4 color = displacedLayer(uv, d);
#ifdef SHARPING_LIQUEFY
    vec2 px = 1.0 / max(srcImgSize, vec2(1.0));
    vec4 around = displacedLayer(uv + vec2(px.x, 0.0), d) + displacedLayer(uv - vec2(px.x, 0.0), d) +
                  displacedLayer(uv + vec2(0.0, px.y), d) + displacedLayer(uv - vec2(0.0, px.y), d);
    color = clamp(color + (color - around * 0.25) * sharping, 0.0, 1.0);
    color.rgb = min(color.rgb, vec3(color.a));
#endif
    writeLayer(color, texture(layerMaskTex, uv).r);
}
