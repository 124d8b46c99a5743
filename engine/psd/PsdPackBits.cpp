#include "PsdPackBits.h"

#include <algorithm>
#include <cstring>

bool decodePackBitsRow(const uchar* src, qint64 srcSize, qint64 srcOffset, qint64 srcLength,
                       uchar* dst, qint64 dstSize, qint64 dstOffset, qint64 dstLength)
{
    if (srcOffset < 0 || srcLength < 0 || dstOffset < 0 || dstLength < 0)
        return false;
    if (srcOffset > srcSize || srcLength > srcSize - srcOffset)
        return false;
    if (dstOffset > dstSize || dstLength > dstSize - dstOffset)
        return false;

    const uchar* in = src + srcOffset;
    const qint64 inEnd = srcLength;
    uchar* out = dst + dstOffset;
    qint64 i = 0;
    qint64 o = 0;
    while (i < inEnd) {
        const int h = static_cast<signed char>(in[i++]);
        if (h == -128)
            continue;
        if (h >= 0) {
            const qint64 count = h + 1;
            if (inEnd - i < count || dstLength - o < count)
                return false;
            std::copy(in + i, in + i + count, out + o);
            i += count;
            o += count;
        } else {
            const qint64 count = 1 - h;
            if (i >= inEnd || dstLength - o < count)
                return false;
            std::fill(out + o, out + o + count, in[i++]);
            o += count;
        }
    }
    return o == dstLength;
}

bool decodePackBitsRow(const QByteArray& src, qint64 srcOffset, qint64 srcLength,
                       QByteArray& dst, qint64 dstOffset, qint64 dstLength)
{
    return decodePackBitsRow(reinterpret_cast<const uchar*>(src.constData()), src.size(), srcOffset,
                             srcLength, reinterpret_cast<uchar*>(dst.data()), dst.size(), dstOffset,
                             dstLength);
}

qint64 packBitsRowBound(qint64 size)
{
    // A two-byte run and a one-byte literal, repeated, code 3 bytes to 4.
    return size <= 0 ? 0 : size + (size + 1) / 2 + 2;
}

qint64 encodePackBitsRowInto(const uchar* row, qint64 size, uchar* out)
{
    if (size <= 0)
        return 0;
    uchar* o = out;
    if (size == 1) {
        *o++ = 0;
        *o++ = row[0];
        return o - out;
    }
    // Literal bytes are always a run of the row itself: they are copied from
    // it when flushed.
    qint64 literalStart = 0;
    int literal = 0;
    const auto flushLiteral = [&] {
        if (literal == 0)
            return;
        *o++ = uchar(literal - 1);
        std::memcpy(o, row + literalStart, size_t(literal));
        o += literal;
        literal = 0;
    };
    bool inRun = false;
    int count = 0;
    for (qint64 i = 0; i + 1 < size; ++i) {
        if (row[i] == row[i + 1]) {
            if (!inRun) {
                flushLiteral();
                inRun = true;
                count = 1;
            } else {
                if (count == 127) {
                    *o++ = 0x82;
                    *o++ = row[i];
                    count = 0;
                }
                ++count;
            }
        } else if (inRun) {
            *o++ = uchar(-count);
            *o++ = row[i];
            inRun = false;
            count = 0;
        } else {
            if (literal == 127)
                flushLiteral();
            if (literal == 0)
                literalStart = i;
            ++literal;
        }
    }
    if (inRun) {
        *o++ = uchar(-count);
        *o++ = row[size - 1];
    } else {
        if (literal == 0)
            literalStart = size - 1;
        ++literal;
        flushLiteral();
    }
    return o - out;
}

QByteArray encodePackBitsRow(const uchar* row, qint64 size)
{
    QByteArray out(packBitsRowBound(size), Qt::Uninitialized);
    out.truncate(encodePackBitsRowInto(row, size, reinterpret_cast<uchar*>(out.data())));
    return out;
}

QByteArray encodePackBitsRow(const QByteArray& row)
{
    return encodePackBitsRow(reinterpret_cast<const uchar*>(row.constData()), row.size());
}
