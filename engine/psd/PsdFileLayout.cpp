#include "PsdFileLayout.h"

#include "OrvEngine.h"
#include "PsdLog.h"

#include <QDataStream>
#include <QFile>

Q_LOGGING_CATEGORY(lcOrvPsd, "orv.psd")

namespace {

QString readPsdSignature(QFile& file)
{
    return QString::fromLatin1(file.read(4));
}

// Bytes left between the position and the end of the file; never negative.
qint64 psdBytesLeft(const QFile& file)
{
    return qMax<qint64>(0, file.size() - file.pos());
}

} // namespace

HeaderSection::HeaderSection(PaintContext* context)
    : PSDSection(context)
{
}

HeaderSection::HeaderSection(PaintContext* context, int width, int height, int colorMode)
    : PSDSection(context)
    , m_channels(colorMode == psd::kColorModeCmyk ? 5 : 4)
    , m_height(height)
    , m_width(width)
    , m_colorMode(static_cast<qint16>(colorMode))
{
}

bool HeaderSection::readBytes(QFile& file)
{
    m_signature = readPsdSignature(file);
    QDataStream in(&file);
    in >> m_version;
    in.skipRawData(6);
    // Past the end of a short file the stream yields zeros, which the checks refuse.
    in >> m_channels >> m_height >> m_width >> m_depth >> m_colorMode;
    return validate();
}

bool HeaderSection::validate()
{
    if (m_signature != QLatin1String("8BPS")) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "无效的PSD格式文件"));
        return false;
    }
    if (m_version != 1) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不支持的版本"));
        return false;
    }
    // Grey, bitmap, indexed and duotone files carry fewer channels: they
    // are refused for their mode, before their channels are counted.
    if (m_colorMode != psd::kColorModeRgb && m_colorMode != psd::kColorModeCmyk) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不支持的颜色模式"));
        return false;
    }
    if (m_channels < 3 || m_channels > 56 || (m_colorMode == psd::kColorModeCmyk && m_channels < 4)) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "无效的通道数"));
        return false;
    }
    const int minSide = OrvEngine::getMinCanvasWidth();
    const int maxSide = OrvEngine::getMaxCanvasHeight();
    if (m_width < minSide || m_width > maxSide) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不支持的画布宽度"));
        return false;
    }
    if (m_height < minSide || m_height > maxSide) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不支持的画布高度"));
        return false;
    }
    if (m_depth != 8) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不支持的通道深度"));
        return false;
    }
    return true;
}

qint64 HeaderSection::writeBytes(QFile& file)
{
    const qint64 start = file.pos();
    file.write(m_signature.toLatin1().left(4));
    QDataStream out(&file);
    out << m_version;
    out.writeRawData("\0\0\0\0\0\0", 6);
    out << m_channels << m_height << m_width << m_depth << m_colorMode;
    if (out.status() != QDataStream::Ok)
        return -1;
    return file.pos() - start;
}

ColorModeSection::ColorModeSection(PaintContext* context, HeaderSection* header)
    : PSDSection(context)
    , m_header(header)
{
}

bool ColorModeSection::readBytes(QFile& file)
{
    QDataStream in(&file);
    qint32 length = 0;
    in >> length;
    if (length > 0) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不支持的颜色模式"));
        return false;
    }
    return true;
}

qint64 ColorModeSection::writeBytes(QFile& file)
{
    QDataStream out(&file);
    out << qint32(0);
    return out.status() == QDataStream::Ok ? 4 : -1;
}

bool ResourceBlock::read(QFile& file)
{
    signature = readPsdSignature(file);
    if (signature != QLatin1String("8BIM")) {
        message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "Resource Block 签名错误！"));
        return false;
    }
    QDataStream in(&file);
    in >> id;
    quint8 nameLength = 0;
    in >> nameLength;
    // The name field (length byte, characters, pad) has an even length.
    const int skip = nameLength == 0 ? 1 : (nameLength % 2 ? nameLength : nameLength + 1);
    in.skipRawData(skip);
    nameBytes = 1 + skip;
    quint32 size = 0;
    in >> size;
    dataSize = (static_cast<qint64>(size) + 1) & ~qint64(1);
    data.clear();
    if (dataSize > 0) {
        // A short read is not an error, but never ask for more than the file holds.
        data = file.read(qMin(dataSize, psdBytesLeft(file)));
    }
    return true;
}

ImageResSection::ImageResSection(PaintContext* context, int resolution)
    : PSDSection(context)
    , m_resolution(resolution)
{
}

bool ImageResSection::readBytes(QFile& file)
{
    QDataStream in(&file);
    qint32 length = 0;
    in >> length;
    const qint64 start = file.pos();
    qint64 remaining = length;
    while (remaining > 0) {
        ResourceBlock block;
        if (!block.read(file)) {
            m_message = block.message;
            return false;
        }
        QDataStream data(block.data);
        switch (block.id) {
        case psd::kResourceResolution:
            if (block.data.size() >= 4) {
                qint32 fixed = 0;
                data >> fixed;
                m_resolution = fixed / 65536;
                m_hasResolutionBlock = true;
            }
            break;
        case psd::kResourceBackgroundColor:
            if (block.data.size() >= 8) {
                quint16 space = 0;
                quint16 c[3] = {0, 0, 0};
                data >> space >> c[0] >> c[1] >> c[2];
                // Components are 16-bit scales of 0..65535: their high byte
                // is the 8-bit value whether written as v * 257 or v << 8.
                if (space == 0)
                    m_backgroundColor = 0xFF000000u | (quint32(c[0] >> 8) << 16) | (quint32(c[1] >> 8) << 8)
                                        | quint32(c[2] >> 8);
            }
            break;
        case psd::kResourceIccProfile:
            m_iccProfile = block.data;
            break;
        default:
            break;
        }
        remaining -= block.fullSize();
    }
    if (length > 0)
        file.seek(start + length);
    return true;
}

qint64 ImageResSection::writeBytes(QFile& file)
{
    const qint64 start = file.pos();
    const qint64 profileSize = m_iccProfile.size();
    const qint64 paddedProfile = (profileSize + 1) & ~qint64(1);
    const qint32 length = static_cast<qint32>(28 + (profileSize > 0 ? 12 + paddedProfile : 0));
    QDataStream out(&file);
    out << length;

    const qint32 fixed = static_cast<qint32>(m_resolution * 65536.0 + 0.5);
    out.writeRawData("8BIM", 4);
    out << quint16(psd::kResourceResolution) << quint16(0) << quint32(16);
    out << fixed << m_resolutionUnit << m_resolutionUnit << fixed << m_resolutionUnit << m_resolutionUnit;

    if (profileSize > 0) {
        out.writeRawData("8BIM", 4);
        out << quint16(psd::kResourceIccProfile) << quint16(0) << quint32(profileSize);
        out.writeRawData(m_iccProfile.constData(), static_cast<int>(profileSize));
        if (profileSize % 2)
            out << quint8(0);
    }
    if (out.status() != QDataStream::Ok)
        return -1;
    return file.pos() - start;
}
