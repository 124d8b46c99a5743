#include "PsdPackBits.h"

#include <algorithm>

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

namespace {

void flushPackBitsLiteral(QByteArray& out, QByteArray& literal)
{
    if (literal.isEmpty())
        return;
    out.append(static_cast<char>(literal.size() - 1));
    out.append(literal);
    literal.clear();
}

} // namespace

QByteArray encodePackBitsRow(const uchar* row, qint64 size)
{
    QByteArray out;
    if (size <= 0)
        return out;
    if (size == 1) {
        out.append('\0');
        out.append(static_cast<char>(row[0]));
        return out;
    }
    out.reserve(size + size / 128 + 2);
    QByteArray literal;
    literal.reserve(128);
    bool inRun = false;
    int count = 0;
    for (qint64 i = 0; i + 1 < size; ++i) {
        const char byte = static_cast<char>(row[i]);
        if (row[i] == row[i + 1]) {
            if (!inRun) {
                flushPackBitsLiteral(out, literal);
                inRun = true;
                count = 1;
            } else {
                if (count == 127) {
                    out.append(static_cast<char>(0x82));
                    out.append(byte);
                    count = 0;
                }
                ++count;
            }
        } else if (inRun) {
            out.append(static_cast<char>(-count));
            out.append(byte);
            inRun = false;
            count = 0;
        } else {
            if (literal.size() == 127)
                flushPackBitsLiteral(out, literal);
            literal.append(byte);
        }
    }
    const char last = static_cast<char>(row[size - 1]);
    if (inRun) {
        out.append(static_cast<char>(-count));
        out.append(last);
    } else {
        literal.append(last);
        flushPackBitsLiteral(out, literal);
    }
    return out;
}

QByteArray encodePackBitsRow(const QByteArray& row)
{
    return encodePackBitsRow(reinterpret_cast<const uchar*>(row.constData()), row.size());
}
