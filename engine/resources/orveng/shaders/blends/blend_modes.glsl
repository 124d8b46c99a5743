// The blend modes of the layer model, numbered as the layer blend modes
// 0..27. Colours are premultiplied; B(cb, cs) works on straight colour:
//   co = cs as (1 - ab) + as ab B(cb, cs) + cb ab (1 - as),  ao = as + ab - as ab
// With lock alpha the destination's alpha is kept (source-atop).

float orvLum(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }

vec3 orvClipColor(vec3 c)
{
    float l = orvLum(c);
    float n = min(min(c.r, c.g), c.b);
    float x = max(max(c.r, c.g), c.b);
    if (n < 0.0)
        c = l + (c - l) * l / (l - n);
    if (x > 1.0)
        c = l + (c - l) * (1.0 - l) / (x - l);
    return c;
}

vec3 orvSetLum(vec3 c, float l) { return orvClipColor(c + (l - orvLum(c))); }

float orvSat(vec3 c) { return max(max(c.r, c.g), c.b) - min(min(c.r, c.g), c.b); }

vec3 orvSetSat(vec3 c, float s)
{
    float mx = max(max(c.r, c.g), c.b);
    float mn = min(min(c.r, c.g), c.b);
    return mx > mn ? (c - mn) * s / (mx - mn) : vec3(0.0);
}

float orvColorBurn(float b, float s)
{
    if (b >= 1.0)
        return 1.0;
    if (s <= 0.0)
        return 0.0;
    return 1.0 - min(1.0, (1.0 - b) / s);
}

float orvColorDodge(float b, float s)
{
    if (b <= 0.0)
        return 0.0;
    if (s >= 1.0)
        return 1.0;
    return min(1.0, b / (1.0 - s));
}

float orvHardLight(float b, float s)
{
    return s <= 0.5 ? 2.0 * s * b : 1.0 - 2.0 * (1.0 - s) * (1.0 - b);
}

float orvSoftLight(float b, float s)
{
    if (s <= 0.5)
        return b - (1.0 - 2.0 * s) * b * (1.0 - b);
    float d = b <= 0.25 ? ((16.0 * b - 12.0) * b + 4.0) * b : sqrt(b);
    return b + (2.0 * s - 1.0) * (d - b);
}

float orvBlendChannel(int mode, float b, float s)
{
    if (mode == 1) return b * s;                                      // multiply
    if (mode == 2) return b + s - b * s;                              // screen
    if (mode == 3) return min(1.0, b + s);                            // linear dodge
    if (mode == 4) return min(b, s);                                  // darken
    if (mode == 5) return orvColorBurn(b, s);
    if (mode == 6) return orvColorDodge(b, s);
    if (mode == 7) return orvHardLight(s, b);                         // overlay
    if (mode == 8) return orvSoftLight(b, s);
    if (mode == 9) return s <= 0.0 ? (b <= 0.0 ? 0.0 : 1.0) : min(1.0, b / s); // divide
    if (mode == 14) return max(0.0, b + s - 1.0);                     // linear burn
    if (mode == 16) return max(b, s);                                 // lighten
    if (mode == 18) return orvHardLight(b, s);
    if (mode == 19) return s <= 0.5 ? orvColorBurn(b, 2.0 * s) : orvColorDodge(b, 2.0 * s - 1.0); // vivid
    if (mode == 20) return clamp(b + 2.0 * s - 1.0, 0.0, 1.0);        // linear light
    if (mode == 21) return s <= 0.5 ? min(b, 2.0 * s) : max(b, 2.0 * s - 1.0); // pin light
    if (mode == 22) return b + s >= 1.0 ? 1.0 : 0.0;                  // hard mix
    if (mode == 23) return abs(b - s);                                // difference
    if (mode == 24) return b + s - 2.0 * b * s;                       // exclusion
    if (mode == 25) return max(0.0, b - s);                           // subtract
    return s;                                                         // normal
}

vec3 orvBlendColor(int mode, vec3 cb, vec3 cs)
{
    if (mode == 10) return orvSetLum(cs, orvLum(cb));                         // color
    if (mode == 11) return orvSetLum(cb, orvLum(cs));                         // luminosity
    if (mode == 12) return orvSetLum(orvSetSat(cb, orvSat(cs)), orvLum(cb));  // saturation
    if (mode == 15) return orvLum(cs) < orvLum(cb) ? cs : cb;                 // darker color
    if (mode == 17) return orvLum(cs) > orvLum(cb) ? cs : cb;                 // lighter color
    if (mode == 26) return orvSetLum(orvSetSat(cs, orvSat(cb)), orvLum(cb));  // hue
    return vec3(orvBlendChannel(mode, cb.r, cs.r), orvBlendChannel(mode, cb.g, cs.g),
                orvBlendChannel(mode, cb.b, cs.b));
}

// Per-pixel threshold of dissolve, from the pixel's integer position.
float orvDissolveNoise(vec2 fragCoord)
{
    uvec2 p = uvec2(fragCoord);
    uint h = p.x * 374761393u + p.y * 668265263u;
    h = (h ^ (h >> 13u)) * 1274126177u;
    h = h ^ (h >> 16u);
    return float(h >> 8u) / 16777216.0;
}

vec4 orvComposite(int mode, vec4 src, vec4 dst, bool lockAlpha, vec2 fragCoord)
{
    if (mode == 13) {
        // Dissolve: the source shows opaque where its alpha beats the noise.
        if (src.a <= 0.0 || orvDissolveNoise(fragCoord) >= src.a)
            return dst;
        vec3 c = clamp(src.rgb / src.a, 0.0, 1.0);
        return lockAlpha ? vec4(c * dst.a, dst.a) : vec4(c, 1.0);
    }
    if (mode == 27) {
        // Shine: a plain sum of the premultiplied colours.
        if (lockAlpha)
            return vec4(min(dst.rgb + src.rgb * dst.a, vec3(dst.a)), dst.a);
        return min(src + dst, vec4(1.0));
    }
    vec3 cs = src.a > 0.0 ? clamp(src.rgb / src.a, 0.0, 1.0) : vec3(0.0);
    vec3 cb = dst.a > 0.0 ? clamp(dst.rgb / dst.a, 0.0, 1.0) : vec3(0.0);
    vec3 mixed = src.a * dst.a * clamp(orvBlendColor(mode, cb, cs), 0.0, 1.0);
    if (lockAlpha)
        return vec4(mixed + dst.rgb * (1.0 - src.a), dst.a);
    return vec4(src.rgb * (1.0 - dst.a) + mixed + dst.rgb * (1.0 - src.a), src.a + dst.a - src.a * dst.a);
}

// A mask drawn onto a mask: coverage over coverage in the red channel.
vec4 orvCompositeMask(float src, float dst, bool erase)
{
    return vec4(erase ? dst * (1.0 - src) : src + dst * (1.0 - src));
}
