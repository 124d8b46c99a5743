#include "orv_dib.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace orv::com {

struct OrvDib {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t* bits = nullptr;
};

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

HBITMAP CreateDIBSection(const BITMAPINFOHEADER* header, void** bits)
{
    if (bits)
        *bits = nullptr;
    if (!header || header->biSize != sizeof(std::uint32_t) * 10 || header->biPlanes != 1 ||
        header->biBitCount != 32 || header->biCompression != BI_RGB || header->biWidth <= 0 ||
        header->biHeight == 0 || header->biHeight == std::numeric_limits<std::int32_t>::min()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::uint64_t rows = header->biHeight < 0 ? -static_cast<std::int64_t>(header->biHeight)
                                                    : header->biHeight;
    const std::uint64_t bytes = static_cast<std::uint64_t>(header->biWidth) * 4u * rows;
    if (bytes > std::numeric_limits<std::size_t>::max()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* pixels = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(bytes), 1));
    auto* dib = pixels ? new (std::nothrow) OrvDib : nullptr;
    if (!dib) {
        std::free(pixels);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    dib->width = header->biWidth;
    dib->height = header->biHeight;
    dib->bits = pixels;
    if (bits)
        *bits = pixels;
    return dib;
}

BOOL DeleteObject(HBITMAP bitmap)
{
    if (!bitmap)
        return 0;
    std::free(bitmap->bits);
    delete bitmap;
    return 1;
}

BOOL GetDibView(HBITMAP bitmap, DibView* view)
{
    if (!bitmap || !view)
        return 0;
    view->width = bitmap->width;
    view->height = bitmap->height;
    view->bitCount = 32;
    view->bits = bitmap->bits;
    view->stride = static_cast<std::size_t>(bitmap->width) * 4u;
    return 1;
}

} // namespace orv::com
