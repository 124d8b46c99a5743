#include "component/WhiteBlackFilter.h"

#include "component/DrawPath.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QUrl>

namespace orv::app {

QString WhiteBlackFilter::grayScaleImage(const QString& path)
{
    const QString source = path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                               ? QUrl(path).toLocalFile()
                               : path;
    QImage image(source);
    if (image.isNull())
        return {};
    image.convertTo(QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            const auto grey = uchar(0.3 * pixel[0] + 0.59 * pixel[1] + 0.11 * pixel[2]);
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
    }

    const QFileInfo info(source);
    const QString destination =
        DrawPath().getCopyPath() + QLatin1Char('/') + info.baseName() + QStringLiteral("_gray.") + info.suffix();
    // Written whole or not at all; a failed write answers nothing, so the
    // panel never shows a copy that is not there.
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, info.suffix().toLatin1().constData()) ||
        !file.commit()) {
        qWarning() << "WhiteBlackFilter: cannot write the grey copy" << destination;
        return {};
    }
    return QUrl::fromLocalFile(destination).toString();
}

} // namespace orv::app
