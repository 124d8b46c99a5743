#pragma once

#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class UserHelper;

namespace orv::app {

class RemoteDraftCloudStoreInfo;

// Small services the cloud draft code shares: its local paths, the signed-in
// user's id, the user's storage record (in memory and in a JSON file), file
// copies and listings, MD5 and size texts. Callable from any thread.
class CommonParams : public QObject {
public:
    // Made on first use; lives until the process ends.
    static CommonParams* instance();
    // The program uses instance(); tests make their own.
    CommonParams() = default;
    // The process-wide one is never destroyed; one a test made frees its record.
    ~CommonParams() override;

    // The session whose user id getUserId reports. Call on the GUI thread;
    // without one, the process-wide session is taken on first use there.
    // The id is kept as a snapshot updated on the GUI thread, so workers
    // never read the session while sign-in or sign-out writes it.
    void setUserSession(UserHelper* session);
    // -1 while nobody is logged in, otherwise the user record's "id".
    int getUserId();

    qint64 getCurrentTimeMillis() const;

    QString getDbPath() const;
    QString getCloudDraftInfoPath() const;
    QString getDownloadDraftPath() const;
    QString getUploadDraftPath() const;

    // The in-memory store record, loaded from its file. The pointer stays
    // valid for the life of the process.
    RemoteDraftCloudStoreInfo* getDraftCloudStoreInfo();
    int getFolderVersion();
    int getDraftListVersion();
    void saveDraftCloudStoreInfo(int userId, int folderVersion, int draftListVersion, qint64 allFileSize,
                                 int allFileCount, const QString& createTime, qint64 maxSize, qint64 freeSize,
                                 qint64 syncTime);
    void saveDraftCloudStoreInfo(RemoteDraftCloudStoreInfo* info);
    void saveDraftCloudStoreInfo();
    void resetDraftCloudStoreInfo();

    static QString getFileMd5(const QString& path);
    static QString formatFileSize(qint64 bytes);
    static bool copyFile(const QString& source, const QString& destination);
    static bool copyDirectory(const QString& source, const QString& destination, const QStringList& excluded);
    static QList<QFileInfo> listAllFiles(const QString& folder);

private:
    void refreshUserSnapshot();
    void ensureRecordLocked();
    void writeLocked(int userId, int folderVersion, int draftListVersion, qint64 allFileSize, int allFileCount,
                     const QString& createTime, qint64 maxSize, qint64 freeSize, qint64 syncTime);

    // Guards the user snapshot.
    QMutex m_userMutex;
    QPointer<UserHelper> m_session;
    bool m_sessionAttached = false;
    int m_userId = -1;

    // Guards the store record and its file; recursive because a load may
    // write the record back.
    QRecursiveMutex m_storeMutex;
    RemoteDraftCloudStoreInfo* m_storeInfo = nullptr;
};

} // namespace orv::app
