#pragma once

#include "component/ImageFetchLimits.h"

#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

class QImageReader;

namespace orv::app {

// "image://roundedImage/?source=...&radius=..." - any local, resource or web
// picture with rounded corners, at the size the QML image asks for. Keeps no
// state; the QML engine calls it on its image-loading threads, in parallel.
class RoundedImageProvider : public QQuickImageProvider {
public:
    explicit RoundedImageProvider(const ImageFetchLimits& limits = {});

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Shared with the cover provider.
    // The query of a request id as the engine passes it, under its scheme.
    static QUrlQuery parseRequest(const QString& providerName, const QString& id);
    // A query item whose value is itself an address: decoded once more.
    static QString fullyDecoded(const QUrlQuery& query, const QString& key);
    static double radiusOf(const QUrlQuery& query);
    // The local path of a fully decoded "file:" address, whose '#', '?' and
    // '%' are the file name's own by now; empty for any other text.
    static QString localPathOf(const QString& decodedAddress);
    static QImage scaleAndRound(const QImage& image, const QSize& requestedSize, double radius);
    static QImage roundCorners(const QImage& image, double radius);
    // Decodes at most at the target size; null above the pixel bound.
    static QImage readScaled(QImageReader& reader, const QSize& requestedSize, qint64 maxPixels);

    QImage loadImage(const QString& source, const QSize& requestedSize) const;
    // The body, or nothing after a network error or past the size bound.
    QByteArray downloadBytes(const QUrl& url) const;

private:
    ImageFetchLimits m_limits;
};

} // namespace orv::app
