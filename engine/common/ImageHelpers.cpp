#include "ImageHelpers.h"

#include "CommonLogging.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

QImage ImageUtils::decodeBitmap(QByteArray& data)
{
    for (char& c : data)
        c = static_cast<char>(~c);
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        qCWarning(lcOrvCommon) << "Failed to open buffer";
        return {};
    }
    QImageReader reader(&buffer);
    return reader.read();
}

QImage decodeBitmapFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.readAll();
    if (data.isEmpty())
        return {};
    return ImageUtils::decodeBitmap(data);
}

QImage loadScaledImage(const QString& path, int maxWidth, int maxHeight, QString* format)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setQuality(100);
    const QSize size = reader.size();
    if (maxWidth > 0 && maxHeight > 0 && size.width() > 0 && size.height() > 0 &&
        (size.width() > maxWidth || size.height() > maxHeight)) {
        // The side that overflows more is fitted; the other follows the aspect.
        if (float(size.width()) / float(size.height()) > float(maxWidth) / float(maxHeight)) {
            const int h = std::max(1, int(std::lround(double(size.height()) * maxWidth / size.width())));
            reader.setScaledSize(QSize(maxWidth, h));
        } else {
            const int w = std::max(1, int(std::lround(double(size.width()) * maxHeight / size.height())));
            reader.setScaledSize(QSize(w, maxHeight));
        }
    }
    if (format)
        *format = QString::fromLatin1(reader.format());
    return reader.read();
}

QPixmap renderSvgPixmap(const QString& path, int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    return pixmap;
}
