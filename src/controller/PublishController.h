#pragma once

#include "component/Network.h"
#include "controller/BaseController.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <functional>

class OrvPaint;

namespace orv::app {

class DraftModel;

// The publish panel of the drawing screen: its look-ups, and publishing the
// open draft as a work (cover, optional data package and video to the
// object store, then the work's description to the server). One per panel.
class PublishController : public BaseController {
    Q_OBJECT

public:
    // Whether the draft with this id still has a queued cloud upload. The
    // cloud sync installs it at start-up; without it nothing is queued.
    using CloudUploadQuery = std::function<bool(const QString& draftId)>;
    static void setCloudUploadQuery(CloudUploadQuery query);

    static constexpr int kCloudPollMs = 500;
    static constexpr int kCloudWaitMs = 15000;
    static constexpr int kFramesWaitMs = 5000;
    // The engine renders the cover; a view that never answers fails it.
    static constexpr int kCoverWaitMs = 30000;

    explicit PublishController(QObject* parent = nullptr);
    // Waits for the running publish job.
    ~PublishController() override;

    Q_INVOKABLE void getFactions(NetworkCallable* callable = nullptr);
    Q_INVOKABLE void serachFaction(const QString& keyword, int pageNo = 1, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void serachIdea(const QString& keyword, int pageNo = 1, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void getIdeaList(int orderType, const QString& keyword, int pageNo = 1,
                                 NetworkCallable* callable = nullptr);
    Q_INVOKABLE void getCates(NetworkCallable* callable = nullptr);
    Q_INVOKABLE void getByCateId(int cateId = 0, int pageNo = 1, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void getRecommendTypes(NetworkCallable* callable = nullptr);
    Q_INVOKABLE void getAlbumList(int pageNo = 1, NetworkCallable* callable = nullptr);

    // source and factionId are accepted but not sent.
    Q_INVOKABLE void publishWorkPost(orv::app::DraftModel* draft, const QVariant& source, const QVariant& factionId,
                                     const QString& status, const QString& scheduleTime, const QString& noScreenshot,
                                     const QString& recommendType, const QString& recommendStyle,
                                     const QVariantList& albumIds, const QVariantList& factionIds,
                                     const QVariantList& ideaIds, const QString& title = QString(),
                                     bool noProcess = false);
    // The cover of this panel, made once by the engine and then kept; empty
    // when it could not be made. The argument is not used.
    Q_INVOKABLE QString compressImage(const QString& path = QString());
    // The open draft's files, photos excluded, into the shared data package.
    // The argument is not used. Whether the package was written.
    Q_INVOKABLE bool zipSharedData(orv::app::DraftModel* draft = nullptr);
    Q_INVOKABLE void exportVideo();
    Q_INVOKABLE bool existsVideo() const;
    Q_INVOKABLE QString videoPath() const { return m_videoPath; }

    QString sharedDataPath() const { return m_sharedDataPath; }
    QString coverPath() const { return m_coverPath; }

    // The crop the server is told about: 2:1 at most either way. Empty
    // (invalid) when the cover is not cropped.
    static QSize cropFor(int width, int height);

signals:
    void publishStart();
    void publishSuccess();
    void publishError(QString msg);

protected:
    // The engine view the cover, frames and sound come from; tests replace
    // it. GUI thread.
    virtual OrvPaint* paintView();
    // Tests shorten the wait for a view that never answers.
    void setCoverWaitMs(int ms) { m_coverWaitMs = ms; }

private:
    struct WorkArgs {
        QString draftId;
        qint64 lineCount = 0;
        QString status, scheduleTime, noScreenshot, recommendType, recommendStyle, title;
        QVariantList albumIds, factionIds, ideaIds;
        bool noProcess = false;
    };

    void runJob(const WorkArgs& args);
    bool waitForCloudUpload(const QString& draftId);
    // Runs fn on the GUI thread and waits for it; false when the controller
    // is going away first.
    bool onGui(const std::function<void()>& fn);
    QStringList sharedFiles();
    bool writeSharedData(const QStringList& files);
    void publishReplied(const QString& result);
    void get(const QString& path, const QList<QPair<QString, QVariant>>& query, NetworkCallable* callable);

    const QString m_rootDir;
    const QString m_videoPath;
    const QString m_sharedDataPath;
    QString m_coverPath; // GUI thread
    int m_coverWaitMs = kCoverWaitMs;
    NetworkCallable* m_callable = nullptr;
    QObject* m_guiContext = nullptr;

    std::atomic<bool> m_closing{false};
    QMutex m_jobMutex;
    QMutex m_futuresMutex;
    QList<QFuture<void>> m_jobs;
};

} // namespace orv::app
