#pragma once
// Turns the cover PNG into the bitmap the Shell draws: scaled down to the
// requested size (never enlarged), 32-bit premultiplied BGRA, rows top-down.

#include "orv_com.h"
#if !defined(_WIN32)
#include "orv_dib.h"
#endif
#include "thumbnail_provider_global.h"

#include <cstdint>
#include <vector>

namespace orv::thumbnail {

constexpr std::uint64_t kMaxPicturePixels = 100000000;
constexpr std::uint64_t kMaxBitmapWidth = 1073741823;
constexpr std::uint64_t kMaxBitmapBytes = 4294967294;

struct ThumbSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The longer side becomes cx when the picture is larger than cx; the other
// side follows the aspect ratio, truncated, at least 1.
ORV_THUMB_EXPORT ThumbSize thumbnailSize(std::uint32_t cx, std::uint32_t w, std::uint32_t h);
ORV_THUMB_EXPORT bool pictureSizeAllowed(std::uint64_t w, std::uint64_t h);
ORV_THUMB_EXPORT bool bitmapSizeAllowed(std::uint64_t w, std::uint64_t h);

// A 32-bit top-down DIB section of the given size; on failure the last
// Windows error as a result (E_FAIL when there is none) and no bitmap.
com::HRESULT createTopDownDib(ThumbSize size, com::HBITMAP* bitmap, void** bits);

// Decodes the PNG and scales it for a request of cx: with Qt on Linux,
// with the Windows Imaging Component on Windows.
ORV_THUMB_EXPORT com::HRESULT decodeCoverBitmap(const std::vector<std::uint8_t>& png, std::uint32_t cx,
                                                com::HBITMAP* bitmap);

} // namespace orv::thumbnail
