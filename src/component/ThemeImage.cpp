#include "component/ThemeImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orv::app {
namespace {

const QString kPng = QStringLiteral("image/png");
const QString kJpeg = QStringLiteral("image/jpeg");

QString invalidThemeImage() { return ThemeImage::trText("The theme contains an invalid background image."); }

int roundedSide(double value) { return std::max(1, static_cast<int>(std::lround(value))); }

bool isAcceptedFormat(const QByteArray& format)
{
    const QByteArray lower = format.toLower();
    return lower == "png" || lower == "jpeg" || lower == "jpg";
}

QVariantMap success(const QByteArray& encoded, const QString& mime, const QSize& size)
{
    const QVariantMap descriptor{
        {QStringLiteral("source"), QStringLiteral("data:%1;base64,%2").arg(mime, QString::fromLatin1(encoded.toBase64()))},
        {QStringLiteral("mime"), mime},
        {QStringLiteral("width"), size.width()},
        {QStringLiteral("height"), size.height()},
        {QStringLiteral("byteSize"), static_cast<qlonglong>(encoded.size())},
    };
    return {{QStringLiteral("ok"), true}, {QStringLiteral("image"), descriptor}};
}

// One attempt: the image written into memory. False when the writer fails.
bool writeAttempt(const QImage& image, const QByteArray& format, int quality, QByteArray* out)
{
    out->clear();
    QBuffer buffer(out);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&buffer, format);
    if (writer.supportsOption(QImageIOHandler::OptimizedWrite))
        writer.setOptimizedWrite(true);
    if (format == "png") {
        // The writer's strongest compression, through whichever knob it has.
        if (writer.supportsOption(QImageIOHandler::CompressionRatio))
            writer.setCompression(9);
        else if (writer.supportsOption(QImageIOHandler::Quality))
            writer.setQuality(0);
    } else {
        writer.setQuality(quality);
    }
    return writer.write(image);
}

} // namespace

QVariantMap ThemeImage::failure(const QString& error)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

QString ThemeImage::trText(const char* text) { return QCoreApplication::translate("DrawPath", text); }

QSize ThemeImage::fittedSize(const QSize& size)
{
    const double w = size.width();
    const double h = size.height();
    if (w <= 0 || h <= 0)
        return {1, 1};
    const double bySide = kMaxStoredSide / std::max(w, h);
    const double byPixels = std::sqrt(static_cast<double>(kMaxStoredPixels) / (w * h));
    const double scale = std::min({bySide, byPixels, 1.0});
    return {roundedSide(w * scale), roundedSide(h * scale)};
}

bool ThemeImage::needsTransparency(const QImage& image)
{
    if (!image.hasAlphaChannel() || image.isNull())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 255)
                return true;
        }
    }
    return false;
}

QVariantMap ThemeImage::encode(QImage image)
{
    const bool transparent = needsTransparency(image);
    if (!transparent && image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB888);
    const QByteArray format = transparent ? QByteArrayLiteral("png") : QByteArrayLiteral("jpeg");
    const QString mime = transparent ? kPng : kJpeg;
    // PNG has one attempt; JPEG steps its quality down before shrinking.
    const std::vector<int> qualities = transparent ? std::vector<int>{-1} : std::vector<int>{85, 78, 70, 62};

    QByteArray encoded;
    for (;;) {
        for (int quality : qualities) {
            if (!writeAttempt(image, format, quality, &encoded))
                return failure(trText("The background image could not be encoded."));
            if (encoded.size() <= kMaxEncodedBytes)
                return success(encoded, mime, image.size());
        }
        const int longest = std::max(image.width(), image.height());
        if (longest <= kMinShrinkSide)
            return failure(trText("The compressed background image exceeds 768 KB."));
        const double factor = std::max(0.85, static_cast<double>(kMinShrinkSide) / longest);
        image = image.scaled(roundedSide(image.width() * factor), roundedSide(image.height() * factor),
                             Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (image.isNull())
            return failure(trText("The compressed background image exceeds 768 KB."));
    }
}

QVariantMap ThemeImage::prepare(const QUrl& url)
{
    if (!url.isLocalFile())
        return failure(trText("Please select a local background image."));
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.exists())
        return failure(trText("The background image does not exist."));
    // An empty file is refused with the size message as well.
    if (info.size() <= 0 || info.size() > kMaxPickedBytes)
        return failure(trText("The background image must not exceed 12 MB."));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(file.errorString());
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!isAcceptedFormat(reader.format()))
        return failure(trText("Only PNG and JPEG background images are supported."));

    const QSize announced = reader.size();
    if (!announced.isValid() || announced.width() > kMaxPickedSide || announced.height() > kMaxPickedSide
        || qint64(announced.width()) * announced.height() > kMaxPickedPixels)
        return failure(trText("The background image dimensions are too large."));

    // Decoded straight at the stored size, so a large photograph is never
    // held at full resolution.
    reader.setScaledSize(fittedSize(announced));
    QImage image = reader.read();
    if (image.isNull())
        return failure(reader.errorString());
    // The stored orientation may have turned the picture a quarter.
    const QSize target = fittedSize(image.size());
    if (image.size() != target)
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return encode(image);
}

QVariantMap ThemeImage::validate(const QVariantMap& descriptor)
{
    const QString source = descriptor.value(QStringLiteral("source")).toString();
    const QString mime = descriptor.value(QStringLiteral("mime")).toString();
    if (mime != kPng && mime != kJpeg)
        return failure(invalidThemeImage());
    const QString prefix = QStringLiteral("data:%1;base64,").arg(mime);
    if (!source.startsWith(prefix, Qt::CaseSensitive))
        return failure(invalidThemeImage());

    const QStringView text = QStringView(source).mid(prefix.size());
    // Anything outside Latin-1 cannot be Base64; it also would not survive
    // the conversion below unchanged.
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return failure(invalidThemeImage());
    }
    const QByteArray base64 = text.toLatin1();
    const auto decoding = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoding)
        return failure(invalidThemeImage());
    const QByteArray bytes = decoding.decoded;
    if (bytes.isEmpty() || bytes.size() > kMaxEncodedBytes || bytes.toBase64() != base64)
        return failure(invalidThemeImage());

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (!isAcceptedFormat(format))
        return failure(invalidThemeImage());
    const QString impliedMime = format == "png" ? kPng : kJpeg;
    if (impliedMime != mime)
        return failure(invalidThemeImage());

    const QSize announced = reader.size();
    if (!announced.isValid() || std::max(announced.width(), announced.height()) > kMaxStoredSide
        || qint64(announced.width()) * announced.height() > kMaxStoredPixels)
        return failure(invalidThemeImage());
    if (reader.read().isNull())
        return failure(invalidThemeImage());

    if (descriptor.value(QStringLiteral("width")).toInt() != announced.width()
        || descriptor.value(QStringLiteral("height")).toInt() != announced.height()
        || descriptor.value(QStringLiteral("byteSize")).toLongLong() != bytes.size())
        return failure(invalidThemeImage());
    return success(bytes, impliedMime, announced);
}

} // namespace orv::app
