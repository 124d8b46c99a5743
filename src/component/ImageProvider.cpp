#include "component/ImageProvider.h"

#include <QMutexLocker>
#include <QPixmap>

namespace orv::app {

QImage ImageProvider::Slot::get() const
{
    QMutexLocker lock(&m_mutex);
    return m_image;
}

void ImageProvider::Slot::set(const QImage& image)
{
    QMutexLocker lock(&m_mutex);
    m_image = image;
}

ImageProvider::ImageProvider(std::shared_ptr<Slot> slot)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , image(slot ? std::move(slot) : std::make_shared<Slot>())
{
}

QImage ImageProvider::requestImage(const QString&, QSize*, const QSize&)
{
    return image->get();
}

QPixmap ImageProvider::requestPixmap(const QString&, QSize*, const QSize&)
{
    return QPixmap::fromImage(image->get());
}

} // namespace orv::app
