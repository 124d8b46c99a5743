#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

// Decoding of images the engine stored with every byte inverted.
class ImageUtils {
public:
    ImageUtils() = delete;
    // Inverts data in place (leaving the plain image bytes in it) and decodes
    // them; a null image when they are no image.
    static QImage decodeBitmap(QByteArray& data);
};

// ImageUtils::decodeBitmap of a whole file; null when unreadable or empty.
QImage decodeBitmapFile(const QString& path);

// Reads an image with its orientation applied, decoded straight to a size
// that fits maxWidth x maxHeight (aspect kept; never enlarged; no limit when
// either is 0 or less). format, when given, receives the reader's format.
QImage loadScaledImage(const QString& path, int maxWidth, int maxHeight, QString* format = nullptr);

// The SVG file stretched over a transparent width x height pixmap; an
// unreadable file leaves it transparent.
QPixmap renderSvgPixmap(const QString& path, int width, int height);
