// Colour-space transform of the blit and merge programs: up to two steps,
// each a lookup table (kind 1) or parametric curve, 3x3 matrix and curve
// (kind 2). The lookup table is N*N x N: blue slice b occupies columns
// b*N .. b*N+N-1, red runs along x and green along y.
uniform sampler2D colSpaTex;
uniform mat3 connTransf;
uniform float srcGamma[7];
uniform float dstGamma[7];
uniform ivec2 colTransType;

// ICC parametric curve (g, a, b, c, d, e, f):
// y = (a x + b)^g + e for x >= d, else c x + f.
float orvParametricCurve(float x, float p[7])
{
    return x >= p[4] ? pow(max(p[1] * x + p[2], 0.0), p[0]) + p[5] : p[3] * x + p[6];
}

vec3 orvCurve(vec3 c, float p[7])
{
    return vec3(orvParametricCurve(c.r, p), orvParametricCurve(c.g, p), orvParametricCurve(c.b, p));
}

vec3 orvLookup(vec3 c)
{
    float n = float(textureSize(colSpaTex, 0).y);
    float b = c.b * (n - 1.0);
    float b0 = floor(b);
    float b1 = min(b0 + 1.0, n - 1.0);
    vec2 uv = vec2((c.r * (n - 1.0) + 0.5) / (n * n), (c.g * (n - 1.0) + 0.5) / n);
    vec3 s0 = texture(colSpaTex, uv + vec2(b0 / n, 0.0)).rgb;
    vec3 s1 = texture(colSpaTex, uv + vec2(b1 / n, 0.0)).rgb;
    return mix(s0, s1, b - b0);
}

vec3 orvTransformStep(int kind, vec3 c)
{
    if (kind == 1)
        return orvLookup(c);
    if (kind == 2)
        return orvCurve(connTransf * orvCurve(c, srcGamma), dstGamma);
    return c;
}

// Works on straight colour; the result is premultiplied again.
vec4 orvColorTransform(vec4 premultiplied)
{
    if (colTransType.x == 0 && colTransType.y == 0)
        return premultiplied;
    if (premultiplied.a <= 0.0)
        return vec4(0.0);
    vec3 c = clamp(premultiplied.rgb / premultiplied.a, 0.0, 1.0);
    c = orvTransformStep(colTransType.y, orvTransformStep(colTransType.x, c));
    return vec4(clamp(c, 0.0, 1.0) * premultiplied.a, premultiplied.a);
}
