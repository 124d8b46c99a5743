#include "RLEHelper.h"

#include "BigEndianBinaryReader.h"
#include "PsBrushLog.h"

#include <cstring>
#include <limits>

Q_LOGGING_CATEGORY(lcOrvPsBrush, "orv.psbrush")

bool RLEHelper::DecodedRow(BigEndianBinaryReader& reader, QByteArray& dest, int64_t offset, int64_t n)
{
    if (offset < 0 || n < 0 || offset + n > std::numeric_limits<int32_t>::max() || offset + n > dest.size()) {
        qCWarning(lcOrvPsBrush) << "Invalid ABR RLE destination" << offset << n;
        return false;
    }
    char* out = dest.data() + offset;
    int64_t done = 0;
    while (done < n) {
        if (reader.left() < 1)
            return false;
        const int h = reader.readUInt8();
        if (h == 128)
            continue;
        const int64_t rest = n - done;
        if (h > 128) {
            const int run = 257 - h;
            if (run > rest) {
                qCWarning(lcOrvPsBrush) << "ABR RLE repeat packet exceeds row" << run << rest;
                return false;
            }
            if (reader.left() < 1)
                return false;
            std::memset(out + done, reader.readUInt8(), size_t(run));
            done += run;
        } else {
            const int literal = h + 1;
            if (literal > rest) {
                qCWarning(lcOrvPsBrush) << "ABR RLE literal packet exceeds row" << literal << rest;
                return false;
            }
            if (reader.left() < literal)
                return false;
            reader.readExact(out, done, literal);
            done += literal;
        }
    }
    return done == n;
}
