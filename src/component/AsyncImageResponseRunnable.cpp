#include "component/AsyncImageResponseRunnable.h"

#include "component/BoundedDownload.h"
#include "component/DraftCoverStore.h"
#include "component/RoundedImageProvider.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QUrl>
#include <QUrlQuery>

namespace orv::app {
namespace {

const QString kCancelled = QStringLiteral("Draft cover request cancelled");
const QString kTooLarge = QStringLiteral("Draft cover response is too large");

AsyncImageResponseRunnable::Result failure(const QString& message)
{
    return {QImage(), message};
}

} // namespace

AsyncImageResponseRunnable::AsyncImageResponseRunnable(const QString& id, const QSize& requestedSize,
                                                       std::shared_ptr<std::atomic_bool> cancelled,
                                                       DraftCoverStore* store, const ImageFetchLimits& limits)
    : id(id), requestedSize(requestedSize), cancelled(std::move(cancelled)), m_store(store), m_limits(limits)
{
}

void AsyncImageResponseRunnable::run()
{
    const Result result = cover();
    emit done(result.image, result.errorString);
}

AsyncImageResponseRunnable::Result AsyncImageResponseRunnable::cover()
{
    const QUrlQuery query = RoundedImageProvider::parseRequest(QStringLiteral("draftCoverImage"), id);
    const QString coverUrl = RoundedImageProvider::fullyDecoded(query, QStringLiteral("coverUrl"));
    const QString draftId = query.queryItemValue(QStringLiteral("draftId"));
    QString version = query.queryItemValue(QStringLiteral("version"));
    m_versionKind = CoverVersionKind::Version;
    if (version.isEmpty()) {
        version = query.queryItemValue(QStringLiteral("updateTime"));
        m_versionKind = CoverVersionKind::UpdateTime;
    }
    const double radius = RoundedImageProvider::radiusOf(query);
    if (draftId.isEmpty() || version.isEmpty())
        return failure(QStringLiteral("Invalid draft cover cache key"));
    if (isCancelled())
        return failure(kCancelled);

    const QString key = draftId + QLatin1Char('_') + version + QLatin1Char('_') +
                        QString::number(requestedSize.width()) + QLatin1Char('x') +
                        QString::number(requestedSize.height()) + QStringLiteral("_r") +
                        QString::number(radius, 'g', 6);
    QImage shown = m_store->memoryImage(key);
    if (!shown.isNull())
        return {shown, QString()};

    // One draft version at a time: the first request fetches, the rest find
    // its result in memory or derive their size from the full-size cover.
    QMutexLocker lock(m_store->keyLock(draftId + QLatin1Char('_') + version));
    if (isCancelled())
        return failure(kCancelled);
    shown = m_store->memoryImage(key);
    if (!shown.isNull())
        return {shown, QString()};
    return fetchCover(coverUrl, draftId, version, key, radius);
}

AsyncImageResponseRunnable::Result AsyncImageResponseRunnable::fetchCover(const QString& coverUrl,
                                                                          const QString& draftId,
                                                                          const QString& version,
                                                                          const QString& key, double radius)
{
    const QImage original = m_store->loadOriginal(draftId, version, m_versionKind);
    if (!original.isNull()) {
        if (isCancelled())
            return failure(kCancelled);
        return finish(original, key, radius);
    }
    if (coverUrl.isEmpty())
        return failure(QStringLiteral("Draft cover URL is empty"));

    // A local draft names its cover by its file; that file is its own
    // full-size copy, so nothing is stored for it.
    const QUrl url(coverUrl, QUrl::TolerantMode);
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        return readLocalCover(RoundedImageProvider::localPathOf(coverUrl), key, radius);
    if (url.scheme().isEmpty())
        return readLocalCover(coverUrl, key, radius);
    return downloadFromNetwork(url, draftId, version, key, radius);
}

AsyncImageResponseRunnable::Result AsyncImageResponseRunnable::downloadFromNetwork(const QUrl& url,
                                                                                   const QString& draftId,
                                                                                   const QString& version,
                                                                                   const QString& key,
                                                                                   double radius)
{
    BoundedDownload::Result download =
        BoundedDownload::fetch(url, m_limits, cancelled.get(), "Draft cover SSL errors:");
    switch (download.outcome) {
    case BoundedDownload::Outcome::Cancelled:
        return failure(kCancelled);
    case BoundedDownload::Outcome::TooLarge:
        return failure(kTooLarge);
    case BoundedDownload::Outcome::NetworkError:
        return failure(download.error);
    case BoundedDownload::Outcome::Ok:
        break;
    }

    QBuffer buffer(&download.body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const Result decoded = decode(reader);
    if (decoded.image.isNull())
        return decoded;
    if (isCancelled())
        return failure(kCancelled);
    if (!m_store->saveOriginal(draftId, version, decoded.image, m_versionKind))
        qWarning() << "Failed to save draft cover cache:" << draftId << version;
    return finish(decoded.image, key, radius);
}

AsyncImageResponseRunnable::Result AsyncImageResponseRunnable::readLocalCover(const QString& path,
                                                                              const QString& key, double radius)
{
    const QFileInfo info(path);
    if (info.isFile() && info.size() > m_limits.maxBytes)
        return failure(kTooLarge);
    QImageReader reader(path);
    const Result decoded = decode(reader);
    if (decoded.image.isNull())
        return decoded;
    if (isCancelled())
        return failure(kCancelled);
    return finish(decoded.image, key, radius);
}

AsyncImageResponseRunnable::Result AsyncImageResponseRunnable::decode(QImageReader& reader) const
{
    const QSize announced = reader.size();
    if (announced.isValid() && qint64(announced.width()) * announced.height() > m_limits.maxPixels)
        return failure(QStringLiteral("Draft cover dimensions are too large"));
    const QImage image = reader.read();
    if (image.isNull())
        return failure(reader.errorString());
    return {image, QString()};
}

AsyncImageResponseRunnable::Result AsyncImageResponseRunnable::finish(const QImage& picture, const QString& key,
                                                                      double radius)
{
    const QImage shown = RoundedImageProvider::scaleAndRound(picture, requestedSize, radius);
    if (isCancelled())
        return failure(kCancelled);
    m_store->putMemory(key, shown);
    return {shown, QString()};
}

} // namespace orv::app
