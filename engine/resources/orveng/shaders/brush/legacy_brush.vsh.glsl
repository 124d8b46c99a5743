// Vertex stage of the brush programs of earlier stroke formats (BRUSH_V1
// selects the later of the two): dab quads in canvas pixels, inTexcoord
// 0..1 across the dab.
in vec3 inPosition;
in vec2 inTexcoord;
in float inTexOffset;
in float halfLineWidth;
in vec2 inOriCent;
in vec2 inCent;
in vec2 inTexcoord1;
in float inOpacity;
in vec3 inColorHSVRand;
#ifdef BRUSH_V1
in float inSSS;
#endif
uniform mat4 mvpMatrix;
out vec2 vStamp;
out float vRadius;
out float vOpacity;
out vec3 vColorRand;
out vec2 vCent;
out vec2 vOriCent;
out vec2 vSmudgeShift; // texture-space step from the pickup point to the dab
out float vTexOffset;
out float vSSS;

void main()
{
    vStamp = inTexcoord * 2.0 - 1.0;
    vRadius = halfLineWidth;
    vOpacity = inOpacity;
    vColorRand = inColorHSVRand;
    vCent = inCent;
    vOriCent = inOriCent;
    vTexOffset = inTexOffset;
#ifdef BRUSH_V1
    vSSS = inSSS;
#else
    vSSS = 0.0;
#endif
    gl_Position = mvpMatrix * vec4(inPosition, 1.0);
    // Clip-space difference halved is the step in texture coordinates,
    // whatever way the projection turns the rows.
    vec4 here = mvpMatrix * vec4(inCent, 0.0, 1.0);
    vec4 pickup = mvpMatrix * vec4(inOriCent, 0.0, 1.0);
    vSmudgeShift = (here.xy / here.w - pickup.xy / pickup.w) * 0.5;
}
