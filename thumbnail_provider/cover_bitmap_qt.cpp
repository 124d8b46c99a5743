#include "cover_bitmap.h"
#include "cover_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <mutex>

// The cover decoded and scaled with Qt, for the Linux forms of the provider.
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

// Premultiplied with rounding to the nearest level, as the Imaging
// Component's PBGRA conversion gives it (Qt's own conversion truncates some).
void premultiplyRow(const std::uint8_t* bgra, std::uint8_t* out, std::uint32_t width)
{
    for (std::uint32_t x = 0; x < width; ++x, bgra += 4, out += 4) {
        const unsigned a = bgra[3];
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t>((bgra[c] * a + 127) / 255);
        out[3] = static_cast<std::uint8_t>(a);
    }
}

} // namespace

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
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull())
        return E_OUTOFMEMORY;

    if (!bitmapSizeAllowed(target.width, target.height))
        return kTooLarge;
    HBITMAP dib = nullptr;
    void* bits = nullptr;
    const HRESULT created = createTopDownDib(target, &dib, &bits);
    if (FAILED(created))
        return created;
    const std::size_t stride = static_cast<std::size_t>(target.width) * 4;
    for (std::uint32_t y = 0; y < target.height; ++y)
        premultiplyRow(picture.constScanLine(static_cast<int>(y)), static_cast<std::uint8_t*>(bits) + y * stride,
                       target.width);
    *bitmap = dib;
    return S_OK;
}

} // namespace orv::thumbnail
