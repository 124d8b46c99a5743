#pragma once

#include <QImage>
#include <QSize>
#include <QUrl>
#include <QVariantMap>

namespace orv::app {

// A theme's background image kept inside the theme as a data URL: turning a
// picked file into a small bounded descriptor, and checking a descriptor read
// back from a theme file. Pure functions; nothing is written to disk.
class ThemeImage {
public:
    static constexpr qint64 kMaxPickedBytes = 12LL * 1024 * 1024;
    static constexpr int kMaxPickedSide = 16384;
    static constexpr qint64 kMaxPickedPixels = 33554432;
    static constexpr int kMaxStoredSide = 2560;
    static constexpr qint64 kMaxStoredPixels = 8388608;
    static constexpr qint64 kMaxEncodedBytes = 786432;
    // At or below this longest side the encoder gives up instead of shrinking.
    static constexpr int kMinShrinkSide = 640;

    // {"ok": true, "image": descriptor} or {"ok": false, "error": message}.
    static QVariantMap prepare(const QUrl& url);
    static QVariantMap validate(const QVariantMap& descriptor);

    // The largest size within the stored bounds with the same aspect, never
    // larger than the given size; each side at least 1.
    static QSize fittedSize(const QSize& size);
    // True when the image has an alpha channel and some pixel is not opaque.
    static bool needsTransparency(const QImage& image);
    // Encodes as PNG (transparent) or JPEG, shrinking until it fits the
    // encoded size bound.
    static QVariantMap encode(QImage image);
    // {"ok": false, "error": error}, the failed result of these calls and of
    // the other file calls made for QML.
    static QVariantMap failure(const QString& error);
    // A message of the "DrawPath" translation context: the screens show these
    // texts, and they belong to the class the QML calls.
    static QString trText(const char* text);
};

} // namespace orv::app
