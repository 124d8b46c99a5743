#include "PsdZip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace psd {

bool inflatePlane(const char* packed, qint64 packedSize, char* out, qint64 width, qint64 height, bool predicted)
{
    const qint64 size = width * height;
    if (!packed || packedSize <= 0 || width < 0 || height < 0 || (size > 0 && !out))
        return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // zlib counts in 32 bits: both sides are fed in pieces.
    const auto* next = reinterpret_cast<const Bytef*>(packed);
    qint64 inLeft = packedSize;
    auto* target = reinterpret_cast<Bytef*>(out);
    qint64 outLeft = size;
    int status = Z_OK;
    for (;;) {
        if (stream.avail_in == 0 && inLeft > 0) {
            stream.next_in = const_cast<Bytef*>(next);
            stream.avail_in = uInt(std::min<qint64>(inLeft, UINT_MAX));
            next += stream.avail_in;
            inLeft -= stream.avail_in;
        }
        if (stream.avail_out == 0 && outLeft > 0) {
            stream.next_out = target;
            stream.avail_out = uInt(std::min<qint64>(outLeft, UINT_MAX));
            target += stream.avail_out;
            outLeft -= stream.avail_out;
        }
        status = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR: no progress, the stream is cut short or the plane
        // is too small for it; anything else but Z_OK is damage.
        if (status != Z_OK)
            break;
    }
    const bool filled = stream.avail_out == 0 && outLeft == 0;
    inflateEnd(&stream);
    if (status != Z_STREAM_END || !filled)
        return false;
    if (predicted) {
        auto* bytes = reinterpret_cast<unsigned char*>(out);
        for (qint64 y = 0; y < height; ++y) {
            unsigned char* row = bytes + y * width;
            for (qint64 x = 1; x < width; ++x)
                row[x] = static_cast<unsigned char>(row[x] + row[x - 1]);
        }
    }
    return true;
}

} // namespace psd
