#pragma once

#include <QByteArray>
#include <QtGlobal>

// PackBits, the row codec of PSD channel and composite data. Every row is
// coded on its own.

// Decodes src[srcOffset, srcOffset + srcLength) into dst[dstOffset,
// dstOffset + dstLength). True only when the source decodes to exactly the
// window; never writes outside it.
bool decodePackBitsRow(const QByteArray& src, qint64 srcOffset, qint64 srcLength,
                       QByteArray& dst, qint64 dstOffset, qint64 dstLength);
bool decodePackBitsRow(const uchar* src, qint64 srcSize, qint64 srcOffset, qint64 srcLength,
                       uchar* dst, qint64 dstSize, qint64 dstOffset, qint64 dstLength);

// Compresses one row; an empty row gives no bytes.
QByteArray encodePackBitsRow(const QByteArray& row);
QByteArray encodePackBitsRow(const uchar* row, qint64 size);
// The most bytes a row of size bytes codes to.
qint64 packBitsRowBound(qint64 size);
// Codes the row into out, which holds packBitsRowBound(size) bytes; the
// count of bytes written.
qint64 encodePackBitsRowInto(const uchar* row, qint64 size, uchar* out);
