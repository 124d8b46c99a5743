#include "component/ImageListProvider.h"

#include <QMutexLocker>
#include <QPixmap>

namespace orv::app {

QList<QImage> ImageListProvider::Store::snapshot() const
{
    QMutexLocker lock(&m_mutex);
    return m_images;
}

void ImageListProvider::Store::replace(QList<QImage> images)
{
    QList<QImage> old;
    {
        QMutexLocker lock(&m_mutex);
        old.swap(m_images);
        m_images = std::move(images);
    }
    // The old pictures are released outside the lock.
}

ImageListProvider::ImageListProvider(std::shared_ptr<Store> store)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , images(store ? std::move(store) : std::make_shared<Store>())
{
}

QImage ImageListProvider::requestImage(const QString& id, QSize*, const QSize&)
{
    const int index = id.toInt();
    const QList<QImage> list = images->snapshot();
    if (index < 0 || index >= list.size())
        return {};
    return list.at(index);
}

QPixmap ImageListProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QImage image = requestImage(id, size, requestedSize);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace orv::app
