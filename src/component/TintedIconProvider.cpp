#include "component/TintedIconProvider.h"

#include <QColor>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

namespace orv::app {

TintedIconProvider::TintedIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage TintedIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // Only a plain icon name: the id never reaches outside the icons.
    static const QRegularExpression form(QStringLiteral("^([a-z0-9-]+)/([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    const QRegularExpressionMatch match = form.match(id);
    if (!match.hasMatch())
        return {};
    const QColor colour(QLatin1Char('#') + match.captured(2));
    QImageReader reader(QStringLiteral(":/icons/%1.svg").arg(match.captured(1)));
    QSize target = reader.size();
    if (requestedSize.width() > 0 && requestedSize.height() > 0)
        target = requestedSize;
    if (target.isEmpty())
        return {};
    reader.setScaledSize(target);
    QImage shape = reader.read();
    if (shape.isNull())
        return {};
    QImage tinted = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The shape's coverage, filled with the colour.
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), colour);
    painter.end();
    if (size)
        *size = tinted.size();
    return tinted;
}

} // namespace orv::app
