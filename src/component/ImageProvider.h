#pragma once

#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>

#include <memory>

namespace orv::app {

// Serves the one picture a ShowImage holds, whatever the id or size asked.
// Every engine gets a provider of its own (the engine deletes the providers
// it owns), all reading the holder's picture; the QML engine may read it on
// its image-loading threads while the GUI thread hands over a new one.
class ImageProvider : public QQuickImageProvider {
public:
    // The picture shared by a holder and its providers; any thread.
    class Slot {
    public:
        QImage get() const;
        void set(const QImage& image);

    private:
        mutable QMutex m_mutex;
        QImage m_image;
    };

    explicit ImageProvider(std::shared_ptr<Slot> slot = std::make_shared<Slot>());

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    std::shared_ptr<Slot> image;
};

} // namespace orv::app
