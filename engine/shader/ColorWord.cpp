#include "ColorWord.h"

#include <algorithm>
#include <cmath>

namespace {
float g_shared[4];

float* target(float* out) { return out ? out : g_shared; }

uint32_t channel(uint32_t word, int shift) { return (word >> shift) & 0xFFu; }

uint32_t alphaByte(float alpha) { return uint32_t(std::min(255.0f, alpha * 255.0f)); }

double linearize(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double labF(double t) { return t > 0.008856452070176601 ? std::cbrt(t) : (903.2963256835938 * t + 16.0) / 116.0; }
} // namespace

uint32_t makeArgb(int a, int r, int g, int b)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

uint32_t packColorFloats(float f1, float f2, float f3, float f4)
{
    auto byte = [](float f) { return uint32_t(int(f * 255.0f + 0.5f)) & 0xFFu; };
    return byte(f1) << 24 | byte(f2) << 16 | byte(f3) << 8 | byte(f4);
}

uint32_t premultiplyArgb(uint32_t argb)
{
    const float k = float(channel(argb, 24)) / 255.0f;
    auto scaled = [&](int shift) { return uint32_t(float(channel(argb, shift)) * k); };
    return (argb & 0xFF000000u) | scaled(16) << 16 | scaled(8) << 8 | scaled(0);
}

void argbToRgbaBytes(uint32_t argb, uint8_t* out)
{
    out[0] = uint8_t(channel(argb, 16));
    out[1] = uint8_t(channel(argb, 8));
    out[2] = uint8_t(channel(argb, 0));
    out[3] = uint8_t(channel(argb, 24));
}

float* argbToPremultipliedRgba(uint32_t argb, float factor, float* out)
{
    float* c = target(out);
    c[3] = float(channel(argb, 24)) / 255.0f * factor;
    c[0] = float(channel(argb, 16)) / 255.0f * c[3];
    c[1] = float(channel(argb, 8)) / 255.0f * c[3];
    c[2] = float(channel(argb, 0)) / 255.0f * c[3];
    return c;
}

float* argbToRgba(uint32_t argb, float factor, float* out)
{
    float* c = target(out);
    c[0] = float(channel(argb, 16)) / 255.0f;
    c[1] = float(channel(argb, 8)) / 255.0f;
    c[2] = float(channel(argb, 0)) / 255.0f;
    c[3] = float(channel(argb, 24)) / 255.0f * factor;
    return c;
}

float* unpremultiplyArgb(uint32_t premultiplied, float* out)
{
    float* c = target(out);
    c[3] = float(channel(premultiplied, 24)) / 255.0f;
    const int shifts[3] = {16, 8, 0};
    for (int i = 0; i < 3; ++i) {
        const float v = float(channel(premultiplied, shifts[i])) / 255.0f;
        c[i] = c[3] > 0.0f ? v / c[3] : v;
    }
    return c;
}

uint32_t argbToAbgrWithAlpha(uint32_t argb, float alpha)
{
    return alphaByte(alpha) << 24 | channel(argb, 0) << 16 | channel(argb, 8) << 8 | channel(argb, 16);
}

uint32_t argbWithAlpha(uint32_t argb, float alpha) { return alphaByte(alpha) << 24 | (argb & 0xFFFFFFu); }

Lab rgbToLab(float r, float g, float b)
{
    const double lr = linearize(r), lg = linearize(g), lb = linearize(b);
    const double x = (0.4124564 * lr + 0.3575761 * lg + 0.1804375 * lb) / 0.950469970703125;
    const double y = 0.2126729 * lr + 0.7151522 * lg + 0.072175 * lb;
    const double z = (0.0193339 * lr + 0.119192 * lg + 0.9503041 * lb) / 1.0888299942016602;
    const double fx = labF(x), fy = labF(y), fz = labF(z);
    return {float(116.0 * fy - 16.0), float(500.0 * (fx - fy)), float(200.0 * (fy - fz))};
}

