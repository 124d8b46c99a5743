#pragma once
// The device-independent bitmap the provider hands out, in the shape of the
// GDI calls the Shell expects (a header, CreateDIBSection, DeleteObject). The
// caller owns what it receives and frees it with DeleteObject.

#include "orv_com.h"
#include "thumbnail_provider_global.h"

#include <cstdint>

namespace orv::com {

constexpr DWORD BI_RGB = 0;

struct BITMAPINFOHEADER {
    DWORD biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0; // negative: rows run top-down
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    DWORD biCompression = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
};

struct DibView {
    std::int32_t width = 0;
    std::int32_t height = 0; // as created: negative for top-down
    std::uint16_t bitCount = 0;
    std::uint8_t* bits = nullptr;
    std::size_t stride = 0;
};

// Accepts 1 plane, 32 bits per pixel, BI_RGB. On failure returns null and
// sets the thread's last error (GetLastError).
ORV_THUMB_EXPORT HBITMAP CreateDIBSection(const BITMAPINFOHEADER* header, void** bits);
ORV_THUMB_EXPORT BOOL DeleteObject(HBITMAP bitmap);
ORV_THUMB_EXPORT BOOL GetDibView(HBITMAP bitmap, DibView* view);
ORV_THUMB_EXPORT DWORD GetLastError();
ORV_THUMB_EXPORT void SetLastError(DWORD code);

} // namespace orv::com
