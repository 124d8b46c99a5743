#include "component/AsyncImageResponse.h"

#include "component/AsyncImageResponseRunnable.h"

#include <QThreadPool>

namespace orv::app {

AsyncImageResponse::AsyncImageResponse(const QString& id, const QSize& requestedSize, QThreadPool* pool,
                                       DraftCoverStore* store, const ImageFetchLimits& limits)
    : m_cancelled(std::make_shared<std::atomic_bool>(false))
{
    auto* runnable = new AsyncImageResponseRunnable(id, requestedSize, m_cancelled, store, limits);
    runnable->setAutoDelete(true);
    // Emitted on a pool thread, delivered queued to this response's thread,
    // and dropped once the response is gone.
    connect(runnable, &AsyncImageResponseRunnable::done, this, &AsyncImageResponse::handleDone,
            Qt::QueuedConnection);
    pool->start(runnable);
}

AsyncImageResponse::~AsyncImageResponse()
{
    m_cancelled->store(true);
}

QQuickTextureFactory* AsyncImageResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}

QString AsyncImageResponse::errorString() const
{
    return m_errorString;
}

void AsyncImageResponse::cancel()
{
    m_cancelled->store(true);
}

void AsyncImageResponse::handleDone(QImage image, QString errorString)
{
    m_image = image;
    m_errorString = errorString;
    emit finished();
}

} // namespace orv::app
