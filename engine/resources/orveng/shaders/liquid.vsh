#version 300 es
// Liquify dabs into the displacement map. Each dab is six vertices that all
// carry the dab's start and current centre; the corner comes from the vertex
// index, so no positions are streamed.
in vec2 inOriCent;
in vec2 inCent;
in float inBrushType;
uniform float radius;
uniform vec2 canvSize;
out vec2 vPixel;
out vec2 vOriCent;
out vec2 vCent;
flat out int vBrushType;

void main()
{
    const vec2 kCorners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0),
                                     vec2(1.0, 1.0), vec2(-1.0, 1.0));
    vec2 pixel = inCent + kCorners[gl_VertexID % 6] * (radius + 1.0);
    vPixel = pixel;
    vOriCent = inOriCent;
    vCent = inCent;
    vBrushType = int(inBrushType + 0.5);
    gl_Position = vec4(pixel / max(canvSize, vec2(1.0)) * 2.0 - 1.0, 0.0, 1.0);
}
