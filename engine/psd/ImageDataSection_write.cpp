// Writing side of the composite section: the canvas capture as RLE planes.
#include "ImageDataSection.h"

#include "ColorSpaceManager.h"
#include "PsdFileLayout.h"
#include "PsdLayerWriteBytes.h"
#include "PsdPlanePack.h"

#include <QFile>

#include <cstring>
#include <vector>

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
            m_message = QStringLiteral("PSD色彩转换失败");
            return -1;
        }
        for (char& v : inks)
            v = char(255 - uchar(v));
        pixels = inks;
    }

    std::vector<psd::PlaneSource> sources;
    for (int c = 0; c < channels; ++c)
        sources.push_back({c < 4 ? psd::PlaneSource::Byte : psd::PlaneSource::Opaque, c});
    const std::vector<psd::PackedPlane> planes =
        psd::packPlanes(reinterpret_cast<const uchar*>(pixels.constData()), width, height, 4, false, sources);
    // One row table for every plane, then their rows.
    const qint64 tableSize = qint64(channels) * height * 2;
    QByteArray head;
    head.reserve(2 + tableSize);
    psd::appendBe16(head, 1);
    for (const psd::PackedPlane& plane : planes)
        head += plane.table;
    bool written = file.write(head) == head.size();
    qint64 rowBytes = 0;
    for (const psd::PackedPlane& plane : planes) {
        for (const QByteArray& strip : plane.strips)
            written = written && file.write(strip) == strip.size();
        rowBytes += plane.rowBytes;
    }
    if (!written) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "写入目标文件失败！%1")).arg(file.errorString());
        return -1;
    }
    return 2 + tableSize + rowBytes;
}
