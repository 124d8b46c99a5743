#include "PatternChannel.h"

#include "PsBrushLog.h"
#include "RLEHelper.h"

#include <limits>

PatternChannel::PatternChannel(BigEndianBinaryReader& reader)
{
    written = reader.readInt32() != 0;
    length = reader.readInt32();
    firstDepth = reader.readInt32();
    rect = reader.readRect();
    depth = reader.readUInt16();
    const int c = reader.readUInt8();
    compression = c == 0 ? 0 : (c == 1 ? 1 : -1);

    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    const int64_t w = width();
    const int64_t h = height();
    if (w < 1 || w > kMax || h < 1 || h > kMax) {
        written = false;
        return;
    }
    // The depth is checked before it scales the size: any other depth read
    // from the file could take the product past 64 bits.
    if (depth != 8 && depth != 16) {
        written = false;
        qCWarning(lcOrvPsBrush) << "Invalid ABR channel depth" << w << h << depth;
        return;
    }
    const int64_t bytes = depth / 8;
    const int64_t size = w * h * bytes;
    if (size > kMax) {
        written = false;
        qCWarning(lcOrvPsBrush) << "Invalid ABR channel dimensions" << w << h << depth;
        return;
    }
    if (!written)
        return;
    // Checked before the buffer is made: raw samples past the end of the
    // file are a truncated file; PackBits rows need at least one byte per
    // 128 samples, so fewer bytes left is a broken channel.
    if (compression != 1 && size > reader.left())
        throw AbrError("Truncated ABR data");
    if (compression == 1 && 2 * h + (size + 127) / 128 > reader.left()) {
        written = false;
        return;
    }
    data = QByteArray(int(size), '\0');
    if (compression == 1) {
        reader.skip(2 * h);
        const int64_t row = w * bytes;
        for (int64_t y = 0; y < h; ++y) {
            if (!RLEHelper::DecodedRow(reader, data, y * row, row)) {
                written = false;
                return;
            }
        }
    } else {
        reader.readExact(data.data(), 0, size);
    }
}

int PatternChannel::sample(int64_t i) const
{
    if (depth == 16) {
        const int64_t at = i * 2;
        if (at < 0 || at + 1 >= data.size())
            return 0;
        const int v = (uint8_t(data.at(at)) << 8) | uint8_t(data.at(at + 1));
        return abrSample16To8(v);
    }
    if (i < 0 || i >= data.size())
        return 0;
    return uint8_t(data.at(i));
}
