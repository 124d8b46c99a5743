// Vertex stage of the grid programs of map versions 0 and 1: no vertex data
// is streamed; each cell of "gridCount" is two triangles whose corners come
// from the vertex index, spread over the render rectangle (clip space:
// left, bottom, right, top) and over the layer's texture 0..1.
uniform ivec2 gridCount;
uniform vec4 renderRt;

vec2 gridCorner()
{
    const vec2 kCorners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0),
                                     vec2(1.0, 1.0), vec2(0.0, 1.0));
    int cell = gl_VertexID / 6;
    int columns = max(gridCount.x, 1);
    vec2 cellPos = vec2(float(cell % columns), float(cell / columns)) + kCorners[gl_VertexID % 6];
    return clamp(cellPos / vec2(max(gridCount, ivec2(1))), 0.0, 1.0);
}

vec4 gridPosition(vec2 corner)
{
    return vec4(mix(renderRt.xy, renderRt.zw, corner), 0.0, 1.0);
}
