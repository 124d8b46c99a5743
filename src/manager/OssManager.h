#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// Progress of one upload: increment, bytes sent so far, total, user data.
class UploadProgressCallable : public QObject {
    Q_OBJECT
public:
    explicit UploadProgressCallable(QObject* parent = nullptr);

signals:
    void progress(qulonglong increment, qlonglong transfered, qlonglong total, void* userData);
};

// The object store's client behind OssManager. The default one refuses every
// transfer ("object store client not available"); the real store client
// replaces it. All calls block and run on the caller's thread.
class OssBackend {
public:
    using Progress = std::function<void(quint64 increment, qint64 transferred, qint64 total, void* userData)>;

    virtual ~OssBackend() = default;
    // Credentials and a client for the scene; false when none could be had.
    virtual bool initOss(bool accelerated, int scene) = 0;
    virtual bool checkObjectExist(int bucketKind, const QString& key) = 0;
    // tagging: "type=<tag type>&userId=<uid>&sizeType=<1|2>".
    virtual bool uploadFile(const QString& localPath, int bucketKind, const QString& key, const QString& tagging,
                            const Progress& progress) = 0;
    // A presigned GET link; empty on failure.
    virtual QString getDownloadLink(int bucketKind, const QString& key) = 0;
};

// The object-store wrapper the upload jobs use: one per job, made on the
// job's thread without a parent. Builds the object keys itself; the transfers
// go through the installed backend.
class OssManager : public QObject {
    Q_OBJECT
public:
    using Progress = OssBackend::Progress;

    explicit OssManager(QObject* parent = nullptr);
    ~OssManager() override;

    // Prepares the client for a scene; false (and a logged error) when the
    // store is not available or gives no credentials.
    bool initOss(bool accelerated, int scene);
    int scene() const { return m_scene; }

    // A new object key in a folder and key space:
    //  1 "v2/[folder/]user/<uid>/<ms><suffix>", 2 "v2/[folder/]public/<ms><suffix>",
    //  3 "commodity/yyyy/MM/dd/<uuid><suffix>", 4 "draft/yyyy/MM/dd/<uuid><suffix>",
    //  any other "v2/[folder/]".
    QString getSpaceTargetPath(const QString& folderName, const QString& suffix, int space);
    // The object key of a file of a kind: 27 log archive, 201 work cover,
    // 202 work package, 204 work video.
    QString getTargetPath(const QString& localPath, int kind);

    bool checkObjectExist(int bucketKind, const QString& key);
    // Uploads the file with one put, tagged with the tag type, the user and
    // the size class. True when the object is stored.
    bool uploadFile2(const QString& localPath, int tagType, int bucketKind, const QString& key,
                     const Progress& progress);
    // The same, with progress through the callable's signal (may be null).
    bool uploadFile(const QString& localPath, int tagType, int bucketKind, const QString& key,
                    UploadProgressCallable* callable);
    QString getDownloadLink(int bucketKind, const QString& key);

    // "type=%1&userId=%2&sizeType=%3": size type 2 up to 65,536 bytes (or
    // unreadable size), 1 above.
    static QString taggingFor(const QString& localPath, int tagType, qint64 userId);

    // The backend for managers made from now on; null restores the one that
    // refuses. The real store client installs itself here; tests install a
    // fake.
    static void setBackend(std::shared_ptr<OssBackend> backend);
    static void setBackendForTesting(std::shared_ptr<OssBackend> backend) { setBackend(std::move(backend)); }
    static std::shared_ptr<OssBackend> backend();

    // Clock and user of the key builders, for tests (null: the real ones).
    struct KeyInputs {
        std::function<qint64()> nowMs; // ms since the epoch
        std::function<qint64()> userId; // 0 when signed out
    };
    static void setKeyInputsForTesting(KeyInputs inputs);

private:
    std::shared_ptr<OssBackend> m_backend;
    int m_scene = -1;
};
