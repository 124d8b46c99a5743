// Reading the composite image: planes into an RGBA picture, the cover file
// and, for a file without layer records, the draft's only layer.
#include "ImageDataSection.h"

#include "LayerMaskSection.h"
#include "PsdFileLayout.h"
#include "PsdPackBits.h"

#include "ColorSpaceManager.h"
#include "DraftEntity.h"
#include "OrvEngine.h"
#include "PaintContext.h"
#include "common/FileHelper.h"

#include <QColorSpace>
#include <QDataStream>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <future>
#include <new>
#include <vector>

ImageDataSection::ImageDataSection(PaintContext* context, HeaderSection* header, LayerMaskSection* layers)
    : PSDSection(context)
    , m_header(header)
    , m_layerSection(layers)
{
}

ImageDataSection::ImageDataSection(PaintContext* context, HeaderSection* header, QImage* image)
    : PSDSection(context)
    , m_header(header)
    , m_image(image)
{
}

bool ImageDataSection::readPlanes(QFile& file, QList<QByteArray>& planes)
{
    const qint64 w = m_header->width();
    const qint64 h = m_header->height();
    const int n = m_header->channelCount();
    QDataStream in(&file);
    quint16 compression = 0;
    in >> compression;
    if (compression != 0 && compression != 1) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不支持的压缩方式"));
        return false;
    }
    const qint64 left = file.size() - file.pos();
    // The planes must be in the file before they are allocated.
    if (compression == 0 && n * w * h > left) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD合成图数据不完整"));
        return false;
    }
    if (compression == 1 && n * h * 2 * (1 + (w + 127) / 128) > left) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD行压缩数据不完整或越界"));
        return false;
    }
    QList<quint16> counts;
    if (compression == 1) {
        counts.resize(qint64(n) * h);
        for (quint16& c : counts)
            in >> c;
        if (in.status() != QDataStream::Ok) {
            m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD行压缩数据不完整或越界"));
            return false;
        }
    }
    OrvEngine::closeNewHandlerOnce();
    try {
        for (int c = 0; c < n; ++c)
            planes.append(QByteArray(w * h, '\0'));
    } catch (const std::bad_alloc&) {
        OrvEngine::resetNewHandler();
        planes.clear();
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "解析PSD过程出现异常，请稍后再试！"));
        return false;
    }
    OrvEngine::resetNewHandler();
    if (compression == 0) {
        for (int c = 0; c < n; ++c) {
            if (m_context && m_context->cancelLoad.load())
                return false;
            if (file.read(planes[c].data(), planes[c].size()) != planes[c].size()) {
                m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD合成图数据不完整"));
                return false;
            }
        }
        return true;
    }
    // The rows of every plane are read at once and each plane decoded on a
    // thread of its own.
    qint64 packedSize = 0;
    for (quint16 c : std::as_const(counts))
        packedSize += c;
    QByteArray packed;
    if (packedSize > left || !psd::allocateReported([&] { packed = QByteArray(packedSize, Qt::Uninitialized); })
        || file.read(packed.data(), packedSize) != packedSize) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD行压缩数据不完整或越界"));
        return false;
    }
    if (m_context && m_context->cancelLoad.load())
        return false;
    std::vector<std::future<bool>> decoded;
    qint64 planeStart = 0;
    for (int c = 0; c < n; ++c) {
        decoded.push_back(std::async(std::launch::async, [&, c, planeStart] {
            qint64 at = planeStart;
            for (qint64 r = 0; r < h; ++r) {
                const quint16 count = counts[c * h + r];
                if (!decodePackBitsRow(packed, at, count, planes[c], r * w, w))
                    return false;
                at += count;
            }
            return true;
        }));
        for (qint64 r = 0; r < h; ++r)
            planeStart += counts[c * h + r];
    }
    bool ok = true;
    for (std::future<bool>& plane : decoded)
        ok = plane.get() && ok;
    if (!ok) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD行压缩数据不完整或越界"));
        return false;
    }
    return true;
}

bool ImageDataSection::assemble(const QList<QByteArray>& planes, QByteArray& pixels)
{
    const qint64 w = m_header->width();
    const qint64 h = m_header->height();
    const qint64 count = w * h;
    const int n = planes.size();
    OrvEngine::closeNewHandlerOnce();
    try {
        pixels = QByteArray(count * 4, '\0');
    } catch (const std::bad_alloc&) {
        OrvEngine::resetNewHandler();
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "解析PSD过程出现异常，请稍后再试！"));
        return false;
    }
    OrvEngine::resetNewHandler();
    uchar* out = reinterpret_cast<uchar*>(pixels.data());
    auto plane = [&](int c) { return reinterpret_cast<const uchar*>(planes[c].constData()); };
    if (m_header->isCmyk()) {
        const uchar* alpha = n >= 5 ? plane(4) : nullptr;
        // One row at a time keeps the float list small.
        QList<float> inks(w * 4);
        for (qint64 y = 0; y < h; ++y) {
            for (qint64 x = 0; x < w; ++x) {
                const qint64 p = y * w + x;
                for (int c = 0; c < 4; ++c)
                    inks[x * 4 + c] = (255 - plane(c)[p]) * 100.0f / 255.0f;
            }
            const QList<float> rgb = ColorSpaceManager::getInstance()->cmykToRgba(inks);
            if (rgb.size() != w * 4) {
                m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD色彩转换失败"));
                return false;
            }
            for (qint64 x = 0; x < w; ++x) {
                const qint64 p = y * w + x;
                for (int c = 0; c < 3; ++c)
                    out[p * 4 + c] = uchar(qBound(0.0f, rgb[x * 4 + c], 1.0f) * 255);
                out[p * 4 + 3] = alpha ? alpha[p] : 255;
            }
        }
        return true;
    }
    const uchar* alpha = n >= 4 ? plane(3) : nullptr;
    const uchar* red = plane(0);
    const uchar* green = plane(1);
    const uchar* blue = plane(2);
    // In bands of rows, side by side.
    const int bands = std::max(1, std::min(QThread::idealThreadCount(), int(h)));
    std::vector<std::future<void>> done;
    for (int band = 0; band < bands; ++band) {
        const qint64 from = h * band / bands * w, to = h * (band + 1) / bands * w;
        done.push_back(std::async(std::launch::async, [=] {
            for (qint64 p = from; p < to; ++p) {
                out[p * 4 + 0] = red[p];
                out[p * 4 + 1] = green[p];
                out[p * 4 + 2] = blue[p];
                out[p * 4 + 3] = alpha ? alpha[p] : 255;
            }
        }));
    }
    for (std::future<void>& band : done)
        band.get();
    return true;
}

bool ImageDataSection::readBytes(QFile& file)
{
    QByteArray pixels;
    {
        QList<QByteArray> planes;
        if (!readPlanes(file, planes))
            return false;
        if (!assemble(planes, pixels))
            return false;
    }
    const int w = m_header->width();
    const int h = m_header->height();
    // The image owns a copy of nothing: it shares the pixel buffer.
    QImage image(reinterpret_cast<const uchar*>(pixels.constData()), w, h, w * 4, QImage::Format_RGBA8888);
    if (image.isNull()) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "封面图获取失败！"));
        return false;
    }
    DraftEntity* d = m_context ? m_context->draft : nullptr;
    QString colourSpace;
    if (d) {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        colourSpace = QString::fromStdString(d->autoDrawData.colorspace());
    }
    if (ColorSpaceManager::getInstance()->isSupportWideGamut()
        && colourSpace.contains(QLatin1String("display p3"), Qt::CaseInsensitive))
        image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    if (m_layerSection && m_layerSection->layers().isEmpty()) {
        if (!m_layerSection->writeBitmapToLayer(nullptr, QString(), image, pixels, w, h, 0, 0, 0, 0)) {
            m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "写入图层数据错误"));
            return false;
        }
    }
    if (m_context && m_context->cancelLoad.load())
        return false;
    if (!d)
        return true;
    // The cover is written while the import goes on; finishCover waits for it.
    const QString coverPath = d->getCoverPath();
    m_cover = std::async(std::launch::async, [image, pixels, coverPath] {
        return FileHelper::saveImage(coverPath, image, "JPG", 95);
    });
    return true;
}

bool ImageDataSection::finishCover()
{
    if (!m_cover.valid())
        return true;
    if (m_cover.get())
        return true;
    m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "写入封面数据错误"));
    return false;
}

ImageDataSection::~ImageDataSection()
{
    if (m_cover.valid())
        m_cover.wait();
}
