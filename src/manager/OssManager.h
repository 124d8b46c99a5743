#pragma once

#include "cloudDraft/common/OssCallback.h"
#include "cloudDraft/model/OssTaskModel.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace orv::oss {
class Client;
class CancellationTokenSource;
class TransferClock;
struct Credentials;
struct Error;
} // namespace orv::oss

// Progress of one upload: increment, bytes sent so far, total, user data.
class UploadProgressCallable : public QObject {
    Q_OBJECT
public:
    explicit UploadProgressCallable(QObject* parent = nullptr);

signals:
    void progress(qulonglong increment, qlonglong transfered, qlonglong total, void* userData);
};

// The program's object store client: temporary credentials per scene
// (shared by all instances for 15 minutes), the object key layouts, and
// blocking transfers on the caller's thread. One instance per job; only
// cancel() and cancelTask() may come from another thread while a transfer
// runs.
class OssManager : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(quint64 increment, qint64 transferred, qint64 total, void* userData)>;

    explicit OssManager(QObject* parent = nullptr);
    ~OssManager() override;

    // Credentials for the scene and, with them, a new client; false (and the
    // old client kept) when none could be had. The scene is stored either way.
    bool initOss(bool accelerate, int scene);
    int scene() const { return m_scene; }
    bool hasClient() const { return m_client != nullptr; }

    // Forgets every scene's cached credentials.
    static void clearCredentialsCache();
    // Whether the scene's cached credentials are still fresh, so that an
    // initOss for it sends no request.
    static bool hasFreshCredentials(int scene);

    // The object key of a file of a kind: 2 brush, 6 draft package,
    // 202 work archive, 204 work video, 26 debug archive, 27 log archive,
    // 1/3/4/5/201 pictures (extension from the file's image format), any
    // other "v2/user/<uid>/<ms><picture extension>".
    QString getTargetPath(const QString& localPath, int type);
    // A new object key in a folder and key space:
    //  1 "v2/[folder/]user/<uid>/<ms><suffix>", 2 "v2/[folder/]public/<ms><suffix>",
    //  3 "commodity/yyyy/MM/dd/<uuid><suffix>", 4 "draft/yyyy/MM/dd/<uuid><suffix>",
    //  any other "v2/[folder/]".
    QString getFolderTargetPath(const QString& folderName, const QString& suffix, int space);
    // "pc_debug/yyyy/MM/dd/yyyy_MM_dd_HH_mm_ss_<uid>.zip" (UTC+08:00).
    QString getCrashDumpTargetPath();

    // True when the object exists; false when it does not or on failure.
    bool checkObjectExist(int bucketKind, const QString& key);
    // Uploads the file tagged "type=<tag>&userId=<uid>&sizeType=<1|2>";
    // progress through the callable's signal (may be null). True when stored.
    bool uploadFile(const QString& localPath, int typeTag, int bucketKind, const QString& key,
                    UploadProgressCallable* callable);
    // The same, with progress through the function (may be empty).
    bool uploadFile2(const QString& localPath, int typeTag, int bucketKind, const QString& key,
                     const Progress& progress);
    // The same, with start / success(key, size) / failure(key, message)
    // through the callback's signals (callback may be null).
    void putObjectFromFile(int bucketKind, int typeTag, const QString& key, const QString& localPath,
                           orv::app::OssCallback* callback);
    // Downloads the object into "<localPath>.part" and renames it onto
    // localPath once complete; start / success(localPath, size) /
    // failure(localPath, message) through the callback's signals.
    // recordedSize: the size the file's record gives; the transfer stops
    // as soon as it would pass it (-1: no bound). clock: the deadline the
    // transfer's tries share (TransferClock); without one, this call's
    // attempts get one of their own (network/noAnswerDeadlineMs). A passed
    // deadline fails with a message that begins "NoAnswer-".
    void downloadFileResumable(int bucketKind, const QString& key, const QString& localPath,
                               orv::app::OssCallback* callback, qint64 recordedSize = -1,
                               std::shared_ptr<orv::oss::TransferClock> clock = {});
    // A presigned GET link valid 32,400 seconds; empty on any failure.
    QString getDownloadLink(int bucketKind, const QString& key);
    // Cancels the operation started last on this instance, if any.
    void cancel();
    // Marks the task cancelled; always true. The bucket kind is not used.
    bool cancelTask(int bucketKind, orv::app::OssTaskModel* task);
    // Drops the client.
    void releaseClient();

    // 1 feedback, 2 cloud desk, 3 "clouddraft", anything else the default bucket.
    static QString bucketName(int bucketKind);
    // The file extension of a picture (".jpg", ".png", ".bmp", ".gif",
    // ".webp") from what an image reader recognises; ".jpg" otherwise.
    static QString pictureSuffix(const QString& localPath);
    // "type=%1&userId=%2&sizeType=%3": size type 2 up to 65,536 bytes (or
    // unreadable size), 1 above.
    static QString taggingFor(const QString& localPath, int tagType, qint64 userId);

    // The object store's endpoint for managers made from now on: the
    // setting "ossEndpoint" when it names one, else the built-in regional
    // endpoint. setEndpoint overrides it for the process (empty: back to
    // the setting).
    static QString configuredEndpoint();
    static void setEndpoint(const QString& endpoint);
    static QString defaultEndpoint();

    // Clock and user of the key builders, for tests (null: the real ones).
    struct KeyInputs {
        std::function<qint64()> nowMs; // ms since the epoch
        std::function<qint64()> userId; // 0 when signed out
    };
    static void setKeyInputsForTesting(KeyInputs inputs);
    // The monotonic clock (ms) that ages cached credentials (null: the real one).
    static void setCredentialClockForTesting(std::function<qint64()> monotonicMs);
    // The credential request's time-out in ms (0: the built-in 30 s).
    static void setCredentialTimeoutForTesting(int ms);

private:
    orv::oss::Credentials getCredentials();
    // Drops the scene's cached credentials, fetches new ones and rebuilds
    // the client; false when none came.
    bool renewClient();
    // Runs the operation; when the store says the credentials expired, once
    // more after renewClient().
    orv::oss::Error withRenewal(const std::function<orv::oss::Error()>& operation);
    orv::oss::Error putFile(const QString& localPath, int typeTag, int bucketKind, const QString& key,
                            const std::function<void(quint64, qint64, qint64)>& progress);
    // A new cancellation source for the operation about to start.
    std::shared_ptr<orv::oss::CancellationTokenSource> takeCancelSource();

    QString m_endpoint;
    QString m_accelerateEndpoint;
    QString m_region;
    QString m_accelerateRegion;
    int m_scene = -1;
    std::unique_ptr<orv::oss::Client> m_client;
    QThreadPool m_pool;
    std::shared_ptr<orv::oss::CancellationTokenSource> m_cancelSource;
    QMutex m_mutex;
    // Which endpoint the current client talks to (for renewals).
    bool m_accelerated = false;
};
