#pragma once
// Turns the cover PNG into the bitmap the Shell draws: scaled down to the
// requested size (never enlarged), 32-bit premultiplied BGRA, rows top-down.

#include "orv_com.h"
#include "orv_dib.h"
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

ORV_THUMB_EXPORT com::HRESULT decodeCoverBitmap(const std::vector<std::uint8_t>& png, std::uint32_t cx,
                                                com::HBITMAP* bitmap);

} // namespace orv::thumbnail
