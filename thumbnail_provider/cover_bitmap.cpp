#include "cover_bitmap.h"
#include "cover_reader.h"

#include <algorithm>

namespace orv::thumbnail {

using namespace orv::com;

namespace {

HRESULT lastErrorResult()
{
    const DWORD code = GetLastError();
    return code ? hresultFromWin32(code) : E_FAIL;
}

} // namespace

ThumbSize thumbnailSize(std::uint32_t cx, std::uint32_t w, std::uint32_t h)
{
    if (cx >= w && cx >= h)
        return {w, h};
    std::uint64_t tw = cx;
    std::uint64_t th = cx;
    if (w < h)
        tw = static_cast<std::uint64_t>(cx) * w / h;
    else
        th = static_cast<std::uint64_t>(cx) * h / w;
    return {static_cast<std::uint32_t>(std::max<std::uint64_t>(tw, 1)),
            static_cast<std::uint32_t>(std::max<std::uint64_t>(th, 1))};
}

bool pictureSizeAllowed(std::uint64_t w, std::uint64_t h)
{
    return w != 0 && h != 0 && w <= kMaxPicturePixels && h <= kMaxPicturePixels &&
           w * h <= kMaxPicturePixels;
}

bool bitmapSizeAllowed(std::uint64_t w, std::uint64_t h)
{
    return w <= kMaxBitmapWidth && h <= kMaxBitmapBytes && w * 4 * h <= kMaxBitmapBytes;
}

HRESULT createTopDownDib(ThumbSize size, HBITMAP* bitmap, void** bits)
{
    *bitmap = nullptr;
    *bits = nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(std::uint32_t) * 10;
    info.bmiHeader.biWidth = static_cast<std::int32_t>(size.width);
    info.bmiHeader.biHeight = -static_cast<std::int32_t>(size.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetLastError(0);
#if defined(_WIN32)
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
#else
    HBITMAP dib = CreateDIBSection(&info.bmiHeader, bits);
#endif
    if (!dib || !*bits) {
        const HRESULT hr = lastErrorResult();
        if (dib)
            DeleteObject(dib);
        *bits = nullptr;
        return hr;
    }
    *bitmap = dib;
    return S_OK;
}

} // namespace orv::thumbnail
