// Writing side of the composite section: the canvas capture as RLE planes.
#include "ImageDataSection.h"

#include "ColorSpaceManager.h"
#include "PsdFileLayout.h"
#include "PsdLayerWriteBytes.h"
#include "PsdPackBits.h"

#include <QFile>

#include <cstring>

namespace {

// The capture's pixels as straight RGBA rows without padding.
QByteArray straightRgbaOf(const QImage& image)
{
    const bool premultiplied = image.format() == QImage::Format_RGBA8888_Premultiplied;
    const QImage rgba = premultiplied ? image : image.convertToFormat(QImage::Format_RGBA8888);
    const qsizetype stride = qsizetype(rgba.width()) * 4;
    QByteArray bytes(stride * rgba.height(), Qt::Uninitialized);
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(bytes.data() + y * stride, rgba.constScanLine(y), size_t(stride));
    if (premultiplied)
        psd::unpremultiplyRgba(bytes);
    return bytes;
}

} // namespace

qint64 ImageDataSection::writeBytes(QFile& file)
{
    if (!m_image || m_image->isNull())
        return 0;
    const int width = m_image->width();
    const int height = m_image->height();
    const bool cmyk = m_header && m_header->isCmyk();
    const int channels = cmyk ? 5 : 4;
    QByteArray pixels = straightRgbaOf(*m_image);
    if (cmyk) {
        QByteArray inks = ColorSpaceManager::getInstance()->rgbaPixelsToCmyk(pixels);
        if (inks.size() != pixels.size()) {
            m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD色彩转换失败"));
            return -1;
        }
        for (char& v : inks)
            v = char(255 - uchar(v));
        pixels = inks;
    }

    // The row table comes first but is known only once the rows are packed:
    // room is left for it and it is filled in at the end.
    const qint64 start = file.pos();
    const qint64 tableSize = qint64(channels) * height * 2;
    QByteArray head;
    psd::appendBe16(head, 1);
    if (file.write(head) != head.size() || file.write(QByteArray(tableSize, '\0')) != tableSize) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "写入目标文件失败！%1")).arg(file.errorString());
        return -1;
    }
    QByteArray table;
    table.reserve(tableSize);
    QByteArray plane(width, Qt::Uninitialized);
    const auto* source = reinterpret_cast<const uchar*>(pixels.constData());
    qint64 rowBytes = 0;
    for (int c = 0; c < channels; ++c) {
        QByteArray packed;
        for (int y = 0; y < height; ++y) {
            auto* out = reinterpret_cast<uchar*>(plane.data());
            const uchar* row = source + qint64(y) * width * 4;
            for (int x = 0; x < width; ++x)
                out[x] = c < 4 ? row[x * 4 + c] : uchar(255);
            const QByteArray bytes = encodePackBitsRow(plane);
            psd::appendBe16(table, int(bytes.size()));
            packed += bytes;
        }
        if (file.write(packed) != packed.size()) {
            m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "写入目标文件失败！%1")).arg(file.errorString());
            return -1;
        }
        rowBytes += packed.size();
    }
    const qint64 end = file.pos();
    if (!file.seek(start + 2) || file.write(table) != table.size() || !file.seek(end)) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "写入目标文件失败！%1")).arg(file.errorString());
        return -1;
    }
    return 2 + tableSize + rowBytes;
}
