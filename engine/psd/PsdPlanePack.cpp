#include "PsdPlanePack.h"

#include "LayerFilePool.h"
#include "PsdPackBits.h"

#include <algorithm>

namespace psd {

namespace {

// Rows a task codes: small enough that a layer splits over the cores, large
// enough that a task outweighs its hand-over.
int stripRows(int width)
{
    constexpr qint64 kStripBytes = 256 * 1024;
    return int(std::clamp<qint64>(kStripBytes / std::max(1, width), 1, 4096));
}

} // namespace

std::vector<PackedPlane> packPlanes(const uchar* pixels, int width, int height, int bytesPerPixel, bool bottomUp,
                                    const std::vector<PlaneSource>& planes)
{
    std::vector<PackedPlane> out(planes.size());
    if (width <= 0 || height <= 0)
        return out;
    const int rowsPerStrip = stripRows(width);
    const int strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    for (PackedPlane& plane : out) {
        plane.table.resize(qsizetype(height) * 2);
        plane.strips.resize(size_t(strips));
    }
    const qsizetype stride = qsizetype(width) * bytesPerPixel;
    runOnLayerFilePool(int(planes.size()) * strips, [&](int task) {
        const PlaneSource& source = planes[size_t(task / strips)];
        PackedPlane& plane = out[size_t(task / strips)];
        const int strip = task % strips;
        const int first = strip * rowsPerStrip;
        const int last = std::min(height, first + rowsPerStrip);
        QByteArray line(width, Qt::Uninitialized);
        QByteArray coded(qsizetype(packBitsRowBound(width)) * (last - first), Qt::Uninitialized);
        auto* row = reinterpret_cast<uchar*>(line.data());
        auto* to = reinterpret_cast<uchar*>(coded.data());
        auto* table = reinterpret_cast<uchar*>(plane.table.data());
        qint64 used = 0;
        for (int y = first; y < last; ++y) {
            const uchar* in = pixels + qsizetype(bottomUp ? height - 1 - y : y) * stride + source.offset;
            switch (source.kind) {
            case PlaneSource::Byte:
                for (int x = 0; x < width; ++x)
                    row[x] = in[qsizetype(x) * bytesPerPixel];
                break;
            case PlaneSource::InvertedByte:
                for (int x = 0; x < width; ++x)
                    row[x] = uchar(255 - in[qsizetype(x) * bytesPerPixel]);
                break;
            case PlaneSource::Opaque:
                std::fill(row, row + width, uchar(255));
                break;
            }
            const qint64 n = encodePackBitsRowInto(row, width, to + used);
            table[qsizetype(y) * 2] = uchar((n >> 8) & 0xFF);
            table[qsizetype(y) * 2 + 1] = uchar(n & 0xFF);
            used += n;
        }
        coded.truncate(qsizetype(used));
        coded.squeeze();
        plane.strips[size_t(strip)] = std::move(coded);
    });
    for (PackedPlane& plane : out)
        for (const QByteArray& strip : plane.strips)
            plane.rowBytes += strip.size();
    return out;
}

} // namespace psd
