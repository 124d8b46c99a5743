#include "component/ImageItem.h"

#include <QPainter>

#include <algorithm>

namespace orv::app {

ImageItem::ImageItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    connect(this, &ImageItem::sourceChanged, this, [this] { update(); });
    connect(this, &ImageItem::preserveAspectFitChanged, this, [this] { update(); });
    connect(this, &ImageItem::backdropChanged, this, [this] { update(); });
}

void ImageItem::setSource(const QImage& image)
{
    if (image == m_source)
        return;
    m_source = image;
    emit sourceChanged();
}

void ImageItem::setPreserveAspectFit(bool fit)
{
    if (fit == m_preserveAspectFit)
        return;
    m_preserveAspectFit = fit;
    emit preserveAspectFitChanged();
}

void ImageItem::setBackdrop(const QColor& color)
{
    if (color == m_backdrop)
        return;
    m_backdrop = color;
    emit backdropChanged();
}

void ImageItem::paint(QPainter* painter)
{
    if (m_source.isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->fillRect(boundingRect(), Qt::transparent);
    const QImage scaled =
        m_source.scaled(int(2 * width()), int(2 * height()), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) {
        painter->restore();
        return;
    }
    QRectF target = boundingRect();
    if (m_preserveAspectFit) {
        const qreal factor = std::min(width() / scaled.width(), height() / scaled.height());
        target = QRectF(0, 0, scaled.width() * factor, scaled.height() * factor);
        target.moveCenter(boundingRect().center());
    }
    if (m_backdrop.alpha() > 0)
        painter->fillRect(target, m_backdrop);
    painter->drawImage(target, scaled, QRectF(scaled.rect()));
    painter->restore();
}

} // namespace orv::app
