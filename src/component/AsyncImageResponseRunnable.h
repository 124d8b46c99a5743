#pragma once

#include "component/ImageFetchLimits.h"
#include "component/DraftCoverStore.h"

#include <QImage>
#include <QObject>
#include <QRunnable>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

class QImageReader;

namespace orv::app {

class DraftCoverStore;

// One cover request, run on a thread of the cover provider's pool, which
// deletes it afterwards: memory, then the stored full-size cover, then the
// cover's address. Belongs to the thread that made it; done reaches that
// thread queued.
class AsyncImageResponseRunnable : public QObject, public QRunnable {
    Q_OBJECT

public:
    AsyncImageResponseRunnable(const QString& id, const QSize& requestedSize,
                               std::shared_ptr<std::atomic_bool> cancelled, DraftCoverStore* store,
                               const ImageFetchLimits& limits);

    void run() override;

    struct Result {
        QImage image;
        QString errorString;
    };

signals:
    // Exactly once per job.
    void done(QImage image, QString errorString);

private:
    Result cover();
    Result fetchCover(const QString& coverUrl, const QString& draftId, const QString& version,
                      const QString& key, double radius);
    Result downloadFromNetwork(const QUrl& url, const QString& draftId, const QString& version,
                               const QString& key, double radius);
    Result readLocalCover(const QString& path, const QString& key, double radius);
    Result decode(QImageReader& reader) const;
    Result finish(const QImage& picture, const QString& key, double radius);
    bool isCancelled() const { return cancelled->load(); }

    QString id;
    QSize requestedSize;
    std::shared_ptr<std::atomic_bool> cancelled;
    DraftCoverStore* m_store;
    ImageFetchLimits m_limits;
    // Whether the version came from "version" or from "updateTime".
    CoverVersionKind m_versionKind = CoverVersionKind::Version;
};

} // namespace orv::app
