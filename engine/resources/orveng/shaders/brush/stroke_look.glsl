// Looks of the current stroke generations applied to the merged source:
// repeated rendering, a darker border or water-colour edge where the
// coverage falls off, and the output for a mask layer.
vec4 repeatedSource(vec4 src, int count)
{
    if (count <= 1 || src.a <= 0.0)
        return src;
    float a = 1.0 - pow(1.0 - clamp(src.a, 0.0, 1.0), float(count));
    return vec4(src.rgb / src.a * a, a);
}

// Edge strength of the coverage at this pixel, 0 inside and outside.
float coverageEdge(float a, float width)
{
    return clamp(length(vec2(dFdx(a), dFdy(a))) * max(width, 1.0), 0.0, 1.0);
}

vec4 borderSource(vec4 src, float width, float strength)
{
    float e = coverageEdge(src.a, width) * clamp(strength, 0.0, 1.0);
    return vec4(src.rgb * (1.0 - e), src.a);
}

vec4 waterEdgeSource(vec4 src, vec3 hard)
{
    float e = coverageEdge(src.a, 1.0 + hard.z * 4.0) * clamp(hard.x, 0.0, 1.0);
    float a = clamp(src.a * (1.0 + e * (1.0 - hard.y)), 0.0, 1.0);
    return src.a > 0.0 ? vec4(src.rgb / src.a * a * (1.0 - 0.3 * e), a) : src;
}
