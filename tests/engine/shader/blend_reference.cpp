#include "blend_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orv::test {
namespace {
using Rgb = std::array<float, 3>;

float lum(const Rgb& c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

Rgb clipColor(Rgb c)
{
    const float l = lum(c);
    const float n = std::min({c[0], c[1], c[2]});
    const float x = std::max({c[0], c[1], c[2]});
    for (float& v : c) {
        if (n < 0)
            v = l + (v - l) * l / (l - n);
    }
    for (float& v : c) {
        if (x > 1)
            v = l + (v - l) * (1 - l) / (x - l);
    }
    return c;
}

Rgb setLum(Rgb c, float l)
{
    const float d = l - lum(c);
    for (float& v : c)
        v += d;
    return clipColor(c);
}

float sat(const Rgb& c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

// W3C SetSat: the largest component becomes s, the smallest 0, the middle
// one scales between them.
Rgb setSat(Rgb c, float s)
{
    const float mx = std::max({c[0], c[1], c[2]});
    const float mn = std::min({c[0], c[1], c[2]});
    for (float& v : c)
        v = mx > mn ? (v - mn) * s / (mx - mn) : 0;
    return c;
}

float screen(float b, float s) { return b + s - b * s; }
float hardLight(float b, float s) { return s <= 0.5f ? b * 2 * s : screen(b, 2 * s - 1); }
float colorBurn(float b, float s) { return b >= 1 ? 1 : s <= 0 ? 0 : 1 - std::min(1.0f, (1 - b) / s); }
float colorDodge(float b, float s) { return b <= 0 ? 0 : s >= 1 ? 1 : std::min(1.0f, b / (1 - s)); }

float softLight(float b, float s)
{
    if (s <= 0.5f)
        return b - (1 - 2 * s) * b * (1 - b);
    const float d = b <= 0.25f ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}

float channel(int mode, float b, float s)
{
    switch (mode) {
    case 1: return b * s;
    case 2: return screen(b, s);
    case 3: return std::min(1.0f, b + s);
    case 4: return std::min(b, s);
    case 5: return colorBurn(b, s);
    case 6: return colorDodge(b, s);
    case 7: return hardLight(s, b);
    case 8: return softLight(b, s);
    case 9: return s <= 0 ? (b <= 0 ? 0.0f : 1.0f) : std::min(1.0f, b / s);
    case 14: return std::max(0.0f, b + s - 1);
    case 16: return std::max(b, s);
    case 18: return hardLight(b, s);
    case 19: return s <= 0.5f ? colorBurn(b, 2 * s) : colorDodge(b, 2 * s - 1);
    case 20: return std::clamp(b + 2 * s - 1, 0.0f, 1.0f);
    case 21: return s <= 0.5f ? std::min(b, 2 * s) : std::max(b, 2 * s - 1);
    case 22: return b + s >= 1 ? 1.0f : 0.0f;
    case 23: return std::fabs(b - s);
    case 24: return b + s - 2 * b * s;
    case 25: return std::max(0.0f, b - s);
    default: return s;
    }
}

Rgb blend(int mode, const Rgb& cb, const Rgb& cs)
{
    switch (mode) {
    case 10: return setLum(cs, lum(cb));
    case 11: return setLum(cb, lum(cs));
    case 12: return setLum(setSat(cb, sat(cs)), lum(cb));
    case 15: return lum(cs) < lum(cb) ? cs : cb;
    case 17: return lum(cs) > lum(cb) ? cs : cb;
    case 26: return setLum(setSat(cs, sat(cb)), lum(cb));
    default: return {channel(mode, cb[0], cs[0]), channel(mode, cb[1], cs[1]), channel(mode, cb[2], cs[2])};
    }
}

float dissolveNoise(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h >> 8) / 16777216.0f;
}

Rgb straight(const Rgba& c)
{
    if (c[3] <= 0)
        return {0, 0, 0};
    return {std::clamp(c[0] / c[3], 0.0f, 1.0f), std::clamp(c[1] / c[3], 0.0f, 1.0f),
            std::clamp(c[2] / c[3], 0.0f, 1.0f)};
}
} // namespace

Rgba compositeReference(int mode, const Rgba& src, const Rgba& dst, bool lockAlpha, int x, int y)
{
    const float as = src[3], ab = dst[3];
    if (mode == 13) {
        if (as <= 0 || dissolveNoise(x, y) >= as)
            return dst;
        const Rgb c = straight(src);
        return lockAlpha ? Rgba{c[0] * ab, c[1] * ab, c[2] * ab, ab} : Rgba{c[0], c[1], c[2], 1};
    }
    Rgba out{};
    if (mode == 27) {
        for (int i = 0; i < 3; ++i)
            out[i] = lockAlpha ? std::min(dst[i] + src[i] * ab, ab) : std::min(src[i] + dst[i], 1.0f);
        out[3] = lockAlpha ? ab : std::min(as + ab, 1.0f);
        return out;
    }
    const Rgb b = blend(mode, straight(dst), straight(src));
    for (int i = 0; i < 3; ++i) {
        const float mixed = as * ab * std::clamp(b[size_t(i)], 0.0f, 1.0f);
        out[size_t(i)] = lockAlpha ? mixed + dst[size_t(i)] * (1 - as)
                                   : src[size_t(i)] * (1 - ab) + mixed + dst[size_t(i)] * (1 - as);
    }
    out[3] = lockAlpha ? ab : as + ab - as * ab;
    return out;
}

} // namespace orv::test
