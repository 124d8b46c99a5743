#version 300 es
// Grid of a map of version 0 or 1 in single mode: the grid stays regular
// and each pixel reads its own displacement.
out vec2 vTexcoord;

#include "brush/liquid_grid.glsl"

void main()
{
    vec2 corner = gridCorner();
    vTexcoord = corner;
    gl_Position = gridPosition(corner);
}
