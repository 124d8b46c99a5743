#pragma once

#include "component/Network.h"
#include "controller/BaseController.h"
#include "manager/OssManager.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>

namespace orv::app {

class BrushModel;
class DraftModel;

// The market screens' server calls: product search, the discover list, and
// uploads of brushes, drafts (templates), images and videos to the object
// store, answered with the stored keys as a JSON array. One per screen.
class ProductController : public BaseController {
    Q_OBJECT
    Q_PROPERTY(int progressValue READ progressValue NOTIFY progressValueChanged)

public:
    enum UploadKind { Brush = 1, Image = 2, Draft = 3, Video = 4 };
    Q_ENUM(UploadKind)

    explicit ProductController(QObject* parent = nullptr);
    // Waits for the running upload job.
    ~ProductController() override;

    int progressValue() const { return m_progress.load(); }

    Q_INVOKABLE void search(const QString& keyword = QString(), int orderType = 0, int pageNo = 1, int tagId = 0,
                            NetworkCallable* callable = nullptr);
    Q_INVOKABLE void foundList(NetworkCallable* callable = nullptr);

    // The lists hold brush models, draft models, or file URLs (or paths).
    Q_INVOKABLE void uploadBrush(const QJsonObject& json, const QVariantList& brushDatas);
    Q_INVOKABLE void uploadDraft(const QJsonObject& json, const QVariantList& draftDatas);
    Q_INVOKABLE void uploadImage(const QJsonObject& json, const QVariantList& imageDatas);
    Q_INVOKABLE void uploadVideo(const QJsonObject& json, const QVariantList& videoDatas);

    // A JPEG of the video's first frame fitted into 640 x 360, or an empty
    // text when no frame came within the wait or it could not be saved.
    // Runs a local event loop on the calling thread.
    Q_INVOKABLE QString getVideoThumbnail(const QString& videoPath);
    // Any thread; takes effect at the job's next checkpoint.
    Q_INVOKABLE void cancelUpload();

    // Where the job writes its temporary files.
    QString brushFilePath() const { return m_brushFilePath; }
    QString draftFilePath() const { return m_draftFilePath; }
    QString imageFilePath() const { return m_imageFilePath; }
    QString thumbnailPath(const QString& videoPath) const;

    // How long the thumbnail waits for the first frame.
    static constexpr int kThumbnailWaitMs = 2000;

signals:
    void progressValueChanged();
    void uploadStart();
    void uploadError(QString errorMsg);
    void uploadSuccess(QJsonArray data, int type);

protected:
    // The export steps; tests replace them. Called on the job's thread.
    virtual bool exportBrushFile(const QList<BrushModel*>& brushes, const QString& path);
    virtual bool exportDraftFile(const QList<DraftModel*>& drafts, const QString& path);

private:
    // What the job needs of the models, read on the caller's thread.
    struct Batch {
        QList<QPointer<BrushModel>> brushes;
        QStringList brushNames;
        QStringList brushIds;
        QList<QPointer<DraftModel>> drafts;
        QStringList draftNames;
        QStringList draftIds;
        QList<qint64> draftSizes;
        QStringList files; // local paths of images or videos
    };
    void handleUpload(const QJsonObject& json, int kind, Batch batch);
    void runJob(const QJsonObject& config, int kind, const Batch& batch);
    void setProgress(int value);

    static QString localPathOf(const QVariant& item);

    const QString m_rootDir;
    const QString m_brushFilePath;
    const QString m_draftFilePath;
    const QString m_imageFilePath;

    std::atomic<int> m_progress{0};
    std::atomic<bool> m_cancelled{false};

    // Jobs queue on the pool and run one at a time: the caller never
    // blocks on a running job.
    QMutex m_jobMutex;
    QMutex m_futuresMutex;
    QList<QFuture<void>> m_jobs;

    // The last job's object-store client; kept until the next upload.
    std::unique_ptr<OssManager> m_oss;
};

} // namespace orv::app
