#include "cover_bitmap.h"
#include "cover_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

namespace orv::thumbnail {

using namespace orv::com;

namespace {

// Qt refuses images above its allocation limit (256 MB by default); a picture
// at the pixel bound needs more, so the limit is raised once to cover it.
// Once, because the setting is process-wide and providers run on any thread.
void allowPictureAllocation()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int megabytes = static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024) + 1);
        if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < megabytes)
            QImageReader::setAllocationLimit(megabytes);
    });
}

HRESULT lastErrorResult()
{
    const DWORD code = GetLastError();
    return code ? HRESULT_FROM_WIN32(code) : E_FAIL;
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

HRESULT decodeCoverBitmap(const std::vector<std::uint8_t>& png, std::uint32_t cx, HBITMAP* bitmap)
{
    if (cx == 0 || !bitmap)
        return E_INVALIDARG;
    *bitmap = nullptr;
    if (png.size() >= (std::uint64_t{1} << 32))
        return kTooLarge;

    // The bytes stay where they are; the buffer only reads them.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(png.data()),
                                               static_cast<qsizetype>(png.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || !pictureSizeAllowed(size.width(), size.height()))
        return kBadFormat;
    const auto w = static_cast<std::uint32_t>(size.width());
    const auto h = static_cast<std::uint32_t>(size.height());
    allowPictureAllocation();
    QImage picture = reader.read();
    if (picture.isNull() || picture.width() != size.width() || picture.height() != size.height())
        return kBadFormat;

    const ThumbSize target = thumbnailSize(cx, w, h);
    if (target.width != w || target.height != h)
        picture = picture.scaled(static_cast<int>(target.width), static_cast<int>(target.height),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // On a little-endian machine this format's bytes are B, G, R, A.
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return E_OUTOFMEMORY;

    if (!bitmapSizeAllowed(target.width, target.height))
        return kTooLarge;
    BITMAPINFOHEADER header;
    header.biSize = sizeof(std::uint32_t) * 10;
    header.biWidth = static_cast<std::int32_t>(target.width);
    header.biHeight = -static_cast<std::int32_t>(target.height);
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* bits = nullptr;
    SetLastError(0);
    HBITMAP dib = CreateDIBSection(&header, &bits);
    if (!dib || !bits) {
        const HRESULT hr = lastErrorResult();
        if (dib)
            DeleteObject(dib);
        return hr;
    }
    const std::size_t stride = static_cast<std::size_t>(target.width) * 4;
    for (std::uint32_t y = 0; y < target.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(bits) + y * stride, picture.constScanLine(static_cast<int>(y)),
                    stride);
    *bitmap = dib;
    return S_OK;
}

} // namespace orv::thumbnail
