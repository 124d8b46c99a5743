#version 300 es
// Liquify mesh preview with no vertex buffer: every six vertex indices make
// one cell (two triangles) of a gridCount mesh over renderRt (texture
// coordinates, y up). Each corner moves to where the displacement map
// sends it, scaled by percent, and lands in canvas pixels (y down).
uniform mat4 mvpMatrix;
uniform vec2 srcImgSize;
uniform sampler2D liqUvTex;
uniform ivec2 gridCount;
uniform vec4 renderRt;
uniform float percent;
out vec2 vCell;

void main()
{
    int cell = gl_VertexID / 6;
    int corner = gl_VertexID - cell * 6;
    ivec2 cxy = ivec2(cell - (cell / max(gridCount.x, 1)) * max(gridCount.x, 1), cell / max(gridCount.x, 1));
    // Corners of the two triangles: (0,0) (0,1) (1,0) (1,0) (0,1) (1,1).
    vec2 k = vec2(corner == 2 || corner == 3 || corner == 5 ? 1.0 : 0.0,
                  corner == 1 || corner == 4 || corner == 5 ? 1.0 : 0.0);
    vec2 t = (vec2(cxy) + k) / vec2(max(gridCount, ivec2(1)));
    vec2 uv = mix(renderRt.xy, renderRt.zw, t);
    vec2 moved = textureLod(liqUvTex, uv, 0.0).rg;
    vec2 shown = mix(uv, moved, clamp(percent, 0.0, 1.0));
    vCell = vec2(cxy) + k;
    gl_Position = mvpMatrix * vec4(shown.x * srcImgSize.x, (1.0 - shown.y) * srcImgSize.y, 0.0, 1.0);
}
