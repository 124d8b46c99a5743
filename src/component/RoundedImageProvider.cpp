#include "component/RoundedImageProvider.h"

#include "component/BoundedDownload.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace orv::app {

RoundedImageProvider::RoundedImageProvider(const ImageFetchLimits& limits)
    : QQuickImageProvider(QQuickImageProvider::Image, QQuickImageProvider::ForceAsynchronousImageLoading),
      m_limits(limits)
{
}

QUrlQuery RoundedImageProvider::parseRequest(const QString& providerName, const QString& id)
{
    const QUrl url(QStringLiteral("image://") + providerName + QLatin1Char('/') + id);
    return QUrlQuery(url);
}

QString RoundedImageProvider::fullyDecoded(const QUrlQuery& query, const QString& key)
{
    const QString value = query.queryItemValue(key, QUrl::FullyDecoded);
    return QUrl::fromPercentEncoding(value.toUtf8());
}

double RoundedImageProvider::radiusOf(const QUrlQuery& query)
{
    bool ok = false;
    const double radius = query.queryItemValue(QStringLiteral("radius")).toDouble(&ok);
    return ok && std::isfinite(radius) ? radius : 0.0;
}

QString RoundedImageProvider::localPathOf(const QString& decodedAddress)
{
    if (!decodedAddress.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return {};
    QString path = decodedAddress.mid(5);
    if (path.startsWith(QLatin1String("//"))) {
        // Past the authority, which is empty for a file on this machine.
        const int slash = path.indexOf(QLatin1Char('/'), 2);
        path = slash < 0 ? QString() : path.mid(slash);
    }
#ifdef Q_OS_WIN
    if (path.size() > 2 && path.at(0) == QLatin1Char('/') && path.at(2) == QLatin1Char(':'))
        path.remove(0, 1);
#endif
    return path;
}

QImage RoundedImageProvider::scaleAndRound(const QImage& image, const QSize& requestedSize, double radius)
{
    QImage scaled = image;
    const int w = requestedSize.width();
    const int h = requestedSize.height();
    if (!image.isNull() && (w > 0 || h > 0)) {
        if (w <= 0)
            scaled = image.scaledToHeight(h, Qt::SmoothTransformation);
        else if (h <= 0)
            scaled = image.scaledToWidth(w, Qt::SmoothTransformation);
        else
            scaled = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return roundCorners(scaled, radius);
}

QImage RoundedImageProvider::roundCorners(const QImage& image, double radius)
{
    if (image.isNull() || !(radius > 0))
        return image;
    QImage rounded(image.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double r = std::min(radius, std::min(image.width(), image.height()) * 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0, 0, image.width(), image.height()), r, r, Qt::AbsoluteSize);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.drawImage(0, 0, image);
    painter.end();
    return rounded;
}

QImage RoundedImageProvider::readScaled(QImageReader& reader, const QSize& requestedSize, qint64 maxPixels)
{
    reader.setAutoTransform(true);
    const QSize announced = reader.size();
    if (announced.isValid() && qint64(announced.width()) * announced.height() > maxPixels)
        return {};

    QSize target;
    const int w = requestedSize.width();
    const int h = requestedSize.height();
    if (announced.isValid() && announced.width() > 0 && announced.height() > 0) {
        if (w > 0 && h > 0)
            target = announced.scaled(requestedSize, Qt::KeepAspectRatio);
        else if (w > 0)
            target = QSize(w, std::max(1, int(std::round(double(w) * announced.height() / announced.width()))));
        else if (h > 0)
            target = QSize(std::max(1, int(std::round(double(h) * announced.width() / announced.height()))), h);
    }
    if (target.isValid() && (target.width() < announced.width() || target.height() < announced.height()))
        reader.setScaledSize(target);
    return reader.read();
}

QImage RoundedImageProvider::loadImage(const QString& source, const QSize& requestedSize) const
{
    const QUrl url(source, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        QByteArray bytes = downloadBytes(url);
        if (bytes.isEmpty())
            return {};
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        return readScaled(reader, requestedSize, m_limits.maxPixels);
    }

    QString path;
    if (scheme == QLatin1String("file"))
        path = localPathOf(source);
    else if (scheme == QLatin1String("qrc"))
        path = QLatin1Char(':') + url.path(QUrl::FullyDecoded);
    else if (!scheme.isEmpty())
        return {};
    else
        path = source;
    QImageReader reader(path);
    return readScaled(reader, requestedSize, m_limits.maxPixels);
}

QByteArray RoundedImageProvider::downloadBytes(const QUrl& url) const
{
    BoundedDownload::Result download = BoundedDownload::fetch(url, m_limits, nullptr, "Rounded image SSL errors:");
    return download.outcome == BoundedDownload::Outcome::Ok ? download.body : QByteArray();
}

QImage RoundedImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QUrlQuery query = parseRequest(QStringLiteral("roundedImage"), id);
    const QString source = fullyDecoded(query, QStringLiteral("source"));
    const QImage result = scaleAndRound(loadImage(source, requestedSize), requestedSize, radiusOf(query));
    if (size)
        *size = result.size();
    return result;
}

} // namespace orv::app
