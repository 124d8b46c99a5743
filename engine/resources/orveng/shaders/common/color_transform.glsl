// Colour-space transform of the blit and merge programs: up to two steps,
// each a lookup table (kind 1) or parametric curve, 3x3 matrix and curve
// (kind 2). The lookup table is a cube of N entries a side cut into N x N
// tiles, T tiles a row (N*N x N for T = N, or 16 x 16 tiles of 256 in a
// 4096 x 4096 image): blue slice b is tile (b mod T, b div T), red runs
// along x and green along y inside it.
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
    vec2 size = vec2(textureSize(colSpaTex, 0));
    float n = floor(pow(size.x * size.y, 1.0 / 3.0) + 0.5);
    float t = floor(size.x / n + 0.5);
    float b = c.b * (n - 1.0);
    float b0 = floor(b);
    float b1 = min(b0 + 1.0, n - 1.0);
    vec2 inTile = c.rg * (n - 1.0) + 0.5;
    vec2 tile0 = vec2(mod(b0, t), floor(b0 / t)) * n;
    vec2 tile1 = vec2(mod(b1, t), floor(b1 / t)) * n;
    vec3 s0 = texture(colSpaTex, (tile0 + inTile) / size).rgb;
    vec3 s1 = texture(colSpaTex, (tile1 + inTile) / size).rgb;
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
