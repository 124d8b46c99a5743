#pragma once

#include <cstdint>

// The engine's colour word is 0xAARRGGBB (straight alpha); the GPU takes four
// floats premultiplied by alpha. The unpacking functions write into the
// caller's buffer, or into one shared static buffer when given none (render
// thread only).
uint32_t makeArgb(int a, int r, int g, int b);
// Called as (alpha, red, green, blue): each byte = trunc(f * 255 + 0.5).
uint32_t packColorFloats(float f1, float f2, float f3, float f4);
uint32_t premultiplyArgb(uint32_t argb);
// Writes R, G, B, A.
void argbToRgbaBytes(uint32_t argb, uint8_t* out);
float* argbToPremultipliedRgba(uint32_t argb, float factor, float* out = nullptr);
float* argbToRgba(uint32_t argb, float factor, float* out = nullptr);
float* unpremultiplyArgb(uint32_t premultiplied, float* out = nullptr);
// Alpha byte of the word ignored; lies in memory as R, G, B, A'.
uint32_t argbToAbgrWithAlpha(uint32_t argb, float alpha);
uint32_t argbWithAlpha(uint32_t argb, float alpha);

struct Lab {
    float l = 0;
    float a = 0;
    float b = 0;
};
// sRGB in 0..1 to CIE L*a*b*, D65 white.
Lab rgbToLab(float r, float g, float b);

