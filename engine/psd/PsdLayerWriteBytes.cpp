#include "PsdLayerWriteBytes.h"

#include "LayerFilePool.h"

#include <QTextCodec>

#include <cmath>
#include <vector>

namespace psd {

void appendBe16(QByteArray& out, int value)
{
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

void appendBe32(QByteArray& out, qint32 value)
{
    const quint32 v = quint32(value);
    out.append(char((v >> 24) & 0xFF));
    out.append(char((v >> 16) & 0xFF));
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

namespace {

QByteArray gbkBytesOf(const QString& text)
{
    QTextCodec* codec = QTextCodec::codecForName("GBK");
    return codec ? codec->fromUnicode(text) : text.toLatin1();
}

// The name's GBK form, cut before the character that would pass the cap.
QByteArray cappedGbkName(const QString& name)
{
    QByteArray bytes = gbkBytesOf(name);
    if (bytes.size() <= kMaxGbkNameBytes)
        return bytes;
    QString cut = name;
    while (!cut.isEmpty() && bytes.size() > kMaxGbkNameBytes) {
        cut.chop(cut.size() >= 2 && cut.at(cut.size() - 1).isLowSurrogate() ? 2 : 1);
        bytes = gbkBytesOf(cut);
    }
    return bytes;
}

} // namespace

QByteArray pascalNameField(const QString& name)
{
    const QByteArray bytes = cappedGbkName(name);
    const int padded = int((bytes.size() + 1 + 3) / 4 * 4);
    QByteArray field;
    field.append(char(padded - 1));
    field.append(bytes);
    field.append(QByteArray(padded - 1 - bytes.size(), '\0'));
    return field;
}

QByteArray unicodeNameBlock(const QString& name)
{
    const int units = int(name.size());
    const int length = (4 + 2 * units + 3) / 4 * 4;
    QByteArray block("8BIMluni");
    appendBe32(block, length);
    appendBe32(block, units);
    for (QChar c : name)
        appendBe16(block, c.unicode());
    block.append(QByteArray(length - 4 - 2 * units, '\0'));
    return block;
}

QByteArray sectionDividerBlock(int dividerType, const QByteArray& blendKey)
{
    QByteArray block("8BIMlsct");
    appendBe32(block, 12);
    appendBe32(block, dividerType);
    block.append("8BIM", 4);
    block.append(blendKey.leftJustified(4, ' ', true));
    return block;
}

QByteArray psdLayerRecordBytes(const PsdRecordHeader& header, int* channelInfoOffset)
{
    QByteArray record;
    appendBe32(record, header.top);
    appendBe32(record, header.left);
    appendBe32(record, header.top + header.height);
    appendBe32(record, header.left + header.width);
    appendBe16(record, header.channelCount);
    if (channelInfoOffset)
        *channelInfoOffset = int(record.size());
    record.append(QByteArray(header.channelCount * 6, '\0'));
    record.append("8BIM", 4);
    record.append(header.blendKey.leftJustified(4, ' ', true));
    record.append(char(qBound(0, header.opacity, 255)));
    record.append(char(header.clipping ? 1 : 0));
    record.append(char((header.lockAlpha ? 1 : 0) | (header.hidden ? 2 : 0)));
    record.append('\0');

    QByteArray extra;
    if (header.hasMask) {
        appendBe32(extra, 20);
        appendBe32(extra, qint32(header.maskRect.top));
        appendBe32(extra, qint32(header.maskRect.left));
        appendBe32(extra, qint32(header.maskRect.bottom));
        appendBe32(extra, qint32(header.maskRect.right));
        extra.append(char(255));
        extra.append(char(header.maskDisabled ? 2 : 0));
        extra.append(2, '\0');
    } else {
        appendBe32(extra, 0);
    }
    // Blending ranges: grey, then four channels, source and destination,
    // each the whole range.
    appendBe32(extra, 40);
    for (int i = 0; i < 10; ++i)
        extra.append("\x00\x00\xFF\xFF", 4);
    extra.append(pascalNameField(header.name));
    extra.append(unicodeNameBlock(header.name));
    if (header.dividerType >= 1 && header.dividerType <= 3)
        extra.append(sectionDividerBlock(header.dividerType, header.blendKey));

    appendBe32(record, qint32(extra.size()));
    record.append(extra);
    return record;
}

void unpremultiplyRgba(QByteArray& rgba)
{
    // Every colour of every alpha, rounded to nearest: a division a byte
    // costs more than the rest of the export's work on a pixel.
    static const std::vector<uchar> table = [] {
        std::vector<uchar> t(256 * 256);
        for (uint a = 1; a < 256; ++a)
            for (uint c = 0; c < 256; ++c)
                t[a * 256 + c] = uchar(qMin(255u, (c * 255u + a / 2) / a));
        return t;
    }();
    auto* bytes = reinterpret_cast<uchar*>(rgba.data());
    const qsizetype pixels = rgba.size() / 4;
    constexpr qsizetype kChunk = 1 << 18;
    const int chunks = int((pixels + kChunk - 1) / kChunk);
    runOnLayerFilePool(chunks, [&](int chunk) {
        uchar* p = bytes + qsizetype(chunk) * kChunk * 4;
        const qsizetype end = qMin(pixels, qsizetype(chunk + 1) * kChunk);
        for (qsizetype i = qsizetype(chunk) * kChunk; i < end; ++i, p += 4) {
            const uint a = p[3];
            if (a == 255)
                continue;
            const uchar* row = table.data() + a * 256;
            p[0] = row[p[0]];
            p[1] = row[p[1]];
            p[2] = row[p[2]];
        }
    });
}

} // namespace psd
