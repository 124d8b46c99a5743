#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QQuickImageProvider>

#include <memory>

namespace orv::app {

// Serves the numbered pictures of a ShowImageList: the id is the index.
// A worker replaces the list while the QML engine reads it on its
// image-loading threads, so the list is only swapped whole under a lock and
// read from a copy.
class ImageListProvider : public QQuickImageProvider {
public:
    // The list shared by a holder and its providers; any thread.
    class Store {
    public:
        QList<QImage> snapshot() const;
        void replace(QList<QImage> images);

    private:
        mutable QMutex m_mutex;
        QList<QImage> m_images;
    };

    explicit ImageListProvider(std::shared_ptr<Store> store = std::make_shared<Store>());

    // The picture at the index the id names (0 for an id that is no number),
    // null outside the list.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    std::shared_ptr<Store> images;
};

} // namespace orv::app
