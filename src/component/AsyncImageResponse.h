#pragma once

#include "component/ImageFetchLimits.h"

#include <QImage>
#include <QQuickImageResponse>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

class QThreadPool;

namespace orv::app {

class DraftCoverStore;

// One cover request of the QML engine. Its job starts at once on the pool;
// the job may outlive the response, holding its own reference to the cancel
// flag, and its answer is then dropped.
class AsyncImageResponse : public QQuickImageResponse {
    Q_OBJECT

public:
    AsyncImageResponse(const QString& id, const QSize& requestedSize, QThreadPool* pool, DraftCoverStore* store,
                       const ImageFetchLimits& limits);
    ~AsyncImageResponse() override;

    QQuickTextureFactory* textureFactory() const override;
    QString errorString() const override;
    void cancel() override;

    QImage image() const { return m_image; }

private slots:
    void handleDone(QImage image, QString errorString);

private:
    QString m_errorString;
    QImage m_image;
    std::shared_ptr<std::atomic_bool> m_cancelled;
};

} // namespace orv::app
