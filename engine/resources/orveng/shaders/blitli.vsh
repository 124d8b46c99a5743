#version 300 es
// Grid of a map of version 0 or 1: each corner is moved by the displacement
// read at it (averaged over "smSize" pixels), so the layer deforms with the
// grid.
uniform sampler2D coordTex;
uniform vec2 srcImgSize;
uniform int smSize;
uniform float ccc;
out vec2 vTexcoord;
out vec2 vPlain;

#include "brush/liquid_grid.glsl"
#include "brush/liquid_map.glsl"

void main()
{
    vec2 corner = gridCorner();
    vec2 step = float(max(smSize, 1)) / max(srcImgSize, vec2(1.0));
    vec2 stored = (textureLod(coordTex, corner, 0.0).rg + textureLod(coordTex, corner + vec2(step.x, 0.0), 0.0).rg +
                   textureLod(coordTex, corner + vec2(0.0, step.y), 0.0).rg + textureLod(coordTex, corner - step, 0.0).rg) *
                  0.25;
    vec2 d = liquidMapRead(stored, ccc);
    vPlain = corner;
    vTexcoord = corner + d / max(srcImgSize, vec2(1.0));
    gl_Position = gridPosition(corner);
}
