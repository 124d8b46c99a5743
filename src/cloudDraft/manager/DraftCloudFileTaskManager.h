#pragma once

#include <QAtomicInt>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QRecursiveMutex>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

class OssManager;

namespace orv::oss {
class TransferClock;
}

namespace orv::app {

class CloudDraft;
class CloudDraftFile;
class CloudDraftFileDao;
class CloudDraftFileTask;
class DraftCloudFileTaskDao;
class DraftModel;
class OssCallback;
class OssTaskModel;
class Triple;

// Moves the part files of drafts to and from the object store, one task per
// file, and reports each draft's transfer state to the sync manager.
//
// Objects are keyed by content ("draft/<uid>/<MD5>"), so one transfer
// serves every task that carries the same bytes, across drafts.
//
// Threads: uploadDraft, downloadDraft and retryDraftTasks run on the
// caller's (worker) thread; transfers run on local pools of up to four
// clients; transfer callbacks arrive queued on the GUI thread (the
// manager's), which hands them to one state thread per direction.
//
// Ownership: the manager owns every task and state record it makes. The
// lists it hands to the sync manager hold its own task pointers; they stay
// valid until the draft's tasks are cleared (clearDraftTasks, clear, a new
// upload of the same draft), and are then freed on the GUI thread once no
// transfer or state job of the manager still uses them and the calls
// already queued to the GUI thread have run. Receivers must not keep them
// beyond that. Cloud file lists handed to downloadDraft stay the caller's.
class DraftCloudFileTaskManager : public QObject {
    Q_OBJECT

public:
    // Created on the first call; lives for the process. The first call
    // should come from the GUI thread (CloudDraftImplManager::warmupOss).
    static DraftCloudFileTaskManager* instance();

    // Upload direction.
    // (success, code): (false, -3) no object store client; (false, 0) no
    // task could be made; (false, -1) staging failed; (false, -2) not
    // enough cloud space; (true, 0) every transfer of the draft has ended.
    QPair<bool, int> uploadDraft(DraftModel* draft, bool resume);
    bool retryDraftTasks(const QString& draftId);
    bool hasDraftTasks(const QString& draftId, bool isUpload);
    void clearDraftTasks(const QString& draftId, bool isUpload);
    // Sign-out: aborts the running transfers, marks unfinished tasks
    // cancelled in their rows, forgets every draft and removes what its
    // downloads staged.
    void clear();
    int getDraftSyncProgress(const QString& draftId);
    int getDraftSyncProgressV2(const QString& draftId);
    void renameDraftTasks(const QString& oldDraftId, const QString& newDraftId);
    void saveDraftCloudFiles(const QString& draftId, const QList<CloudDraftFile*>& files);
    void clearDraftCloudFiles(const QString& draftId);
    // Rows of the signed-in user; the caller owns the records.
    QList<CloudDraftFile*> getDraftCloudFiles(const QString& draftId);

    // Download direction.
    bool downloadDraft(DraftModel* draft, CloudDraft* cloudDraft, const QList<CloudDraftFile*>& files, bool resume,
                       int parallel);
    // Presigned link of an object key (anything from "?" on is dropped);
    // "" without a client or key.
    QString getDownloadUrl(const QString& key);
    // Where a recorded file lies in the local draft; "" when the recorded
    // path would leave the draft folder.
    QString getLocalFilePath(CloudDraftFile* file, DraftModel* draft);
    // Where a cloud file is downloaded to, inside the draft's staging
    // folder; "" when its path would leave that folder.
    QString getDownloadTmpPath(CloudDraftFile* file);
    void postDraftDownloadState(const QString& path, bool success, const QString& errorMsg);
    void dropQueuedDownloadStates(const QString& draftId);

    // Staging copy of an upload: the upload staging root, then the path from
    // the draft id on (the whole path when it lacks the id).
    QString getUploadTmpPath(const QString& draftId, const QString& path);
    // Progress kept in a draft's state record: bytes of done files over the
    // bytes of all files, 0 for no task, at most 99.
    static int computeTaskProgress(const QList<CloudDraftFileTask*>& tasks);
    // A relative path that stays inside the folder it is joined to.
    static bool isSafeRelativePath(const QString& path);

    // The draft's state record (state, message); (0, "") without one.
    QPair<int, QString> getDraftState(const QString& draftId);
    // A file of the draft's download has had no byte for a while (a third
    // of its deadline, at most 10 s) and is still being tried: the store is
    // not answering it.
    bool isDownloadNotAnswering(const QString& draftId);
    // How a download whose tries ran out of their deadline ends, to the
    // person.
    static const QString& noAnswerMessage();

    int maxRetryCount() const { return m_maxRetryCount; }
    // Waits until the state jobs posted so far have run (tests, shutdown).
    bool waitForStateJobs(int deadlineMs);
    static constexpr int kDownloadStateBatchSize = 16;
    // Task status written into the row of a transfer that was cancelled
    // while its rows were kept.
    static constexpr int kStatusCancelled = 2;

private:
    struct PendingDownloadState {
        QString draftId;
        int id = 0;
        int status = 0;
        qint64 currentLength = 0;
    };
    // Size and modification time of a staged copy when it was hashed: a copy
    // that differs from them no longer holds the bytes of its key.
    struct StagedStamp {
        qint64 size = -1;
        qint64 mtimeMs = 0;
    };
    // Marks task pointers as in use outside the registry lock, so retired
    // tasks are not freed under them.
    class TaskUse {
    public:
        explicit TaskUse(DraftCloudFileTaskManager* manager) : m_manager(manager) { m_manager->m_taskUsers.ref(); }
        ~TaskUse() { m_manager->m_taskUsers.deref(); }
        TaskUse(const TaskUse&) = delete;
        TaskUse& operator=(const TaskUse&) = delete;

    private:
        DraftCloudFileTaskManager* m_manager;
    };

    explicit DraftCloudFileTaskManager(QObject* parent = nullptr);

    // Upload.
    QList<CloudDraftFileTask*> loadDraftUploadTasks(DraftModel* draft);
    // Empty with *unreadable set when a draft file cannot be read.
    QList<CloudDraftFileTask*> generateDraftUploadTaskList(DraftModel* draft, qint64 version, bool* unreadable);
    void mergeDraftUploadTasks(const QList<CloudDraftFileTask*>& fresh, const QList<CloudDraftFileTask*>& old);
    int prepareUploadFiles(const QString& draftId, const QList<CloudDraftFileTask*>& tasks);
    bool startOssUploadTasks(const QString& draftId, const QList<CloudDraftFileTask*>& tasks);
    void runUploadChunk(const QString& draftId, const QList<CloudDraftFileTask*>& chunk, OssManager* client);
    void updateDraftUploadState(const QString& draftId, const QString& key, bool success, const QString& errorMsg,
                                bool verifyExists);
    void processDraftUploadState(const QString& draftId, const QString& key, bool success, const QString& errorMsg,
                                 bool verifyExists);
    int checkUploadTasksBeforeRetry(const QString& draftId, const QList<CloudDraftFileTask*>& tasks);
    bool stagedCopyUnchanged(const QString& stagedPath, qint64 fileLength);

    // Retries: decides under the locks, sends afterwards.
    bool retryAllowed(const QString& key);
    // A client for one retry; null (and a warning) when none can be had.
    OssManager* makeRetryClient();
    void resendTask(CloudDraftFileTask* task, OssManager* client);

    // Download.
    QList<CloudDraftFileTask*> loadDraftDownloadTasks(const QString& draftId, bool* fromRegistry);
    QList<CloudDraftFileTask*> generateDraftDownloadTaskList(DraftModel* draft, CloudDraft* cloudDraft,
                                                             const QList<CloudDraftFile*>& files);
    void saveDraftDownloadTasks(const QList<CloudDraftFileTask*>& old, const QList<CloudDraftFileTask*>& tasks);
    bool startDraftDownload(CloudDraft* cloudDraft, const QList<CloudDraftFileTask*>& tasks,
                            const QList<CloudDraftFile*>& files, int parallel);
    bool startDownloadDraftFiles(const QList<CloudDraftFileTask*>& tasks, int parallel);
    void runDownloadChunk(const QList<CloudDraftFileTask*>& chunk, OssManager* client);
    // recordedSize: the file's size in its record, the most the transfer
    // may bring.
    void downloadOne(OssManager* client, const QString& key, const QString& localPath, qint64 recordedSize);
    void processDraftDownloadState(const QString& path, bool success, const QString& errorMsg);
    // Removes the draft's download staging folder.
    static void dropStagedDownload(const QString& draftId);
    // The deadline the tries of the file at path share, made at its first
    // try and dropped when its last try ended.
    std::shared_ptr<orv::oss::TransferClock> transferClock(const QString& path);
    // Runs a download's retry off the state thread, so that a store that
    // does not answer it holds no other draft's results.
    void startDownloadRetry(CloudDraftFileTask* task, const QString& path, OssManager* client);
    bool queueDownloadTaskStateUpdate(CloudDraftFileTask* task);
    bool flushDownloadTaskStates(const QString& draftId);
    // "" when the file's MD5 is the one expected, else why not.
    static QString verifyDownloadedFile(const QString& path, const QString& md5, const QString& key,
                                        qint64 length);

    static void reportProcessFail(const QString& draftId, int code, const QString& msg);

    // Registry.
    void registerTask(CloudDraftFileTask* task);
    // Makes list the draft's task list; tasks of a list it replaces that are
    // not in the new one are unregistered and retired.
    void replaceDraftList(const QString& draftId, const QList<CloudDraftFileTask*>& list);
    void setDraftState(const QString& draftId, int state, const QString& message, int progress);
    static int stateOf(const QList<CloudDraftFileTask*>& tasks);
    void onTransferStarted(OssTaskModel* handle, const QString& key);
    // Hands objects no list refers to any more to the GUI thread for freeing.
    void retire(const QList<QObject*>& objects);
    void flushRetired();
    // A callback whose queued signals are delivered before it is freed.
    OssCallback* newCallback();
    void releaseCallback(OssCallback* callback);
    // Marks the unfinished tasks of a list cancelled in their rows.
    void writeCancelledRows(const QList<CloudDraftFileTask*>& tasks);

    // Clients that run transfers for a draft ("" for none in particular),
    // so clearing a draft or signing out can abort what they send.
    void trackClient(OssManager* client, const QString& draftId);
    // Up to count clients of the cloud draft scene for one operation's
    // workers, each tracked under the draft; one that fails is skipped.
    QList<OssManager*> makeWorkerClients(int count, const QString& draftId, const char* operation);
    // Takes the task out of its key's waiting set (registry lock held).
    // True when no task waits on the key any more.
    bool dropFromKey(CloudDraftFileTask* task);
    void untrackClient(OssManager* client);
    void cancelClients(const QString& draftId, bool all);
    QSharedPointer<OssManager> currentOss();

    const QString m_logTag;
    QThreadPool m_uploadStatePool;
    QThreadPool m_downloadStatePool;
    QThreadPool m_downloadRetryPool;
    QMutex m_stateBatchMutex;
    QHash<qint64, PendingDownloadState> m_pendingDownloadStates;
    const int m_maxRetryCount = 3;
    DraftCloudFileTaskDao* m_taskDao = nullptr;
    CloudDraftFileDao* m_fileDao = nullptr;
    // Shared so a user of the client keeps it while a new upload or
    // download replaces it.
    QSharedPointer<OssManager> m_currentOss;
    QMutex m_currentOssMutex;

    // Guards the registry maps below and the fields of the task objects.
    // Never held while a transfer runs or while the sync manager is called.
    QRecursiveMutex m_registryMutex;
    QMap<QString, QList<CloudDraftFile*>> m_draftCloudFiles;
    QMap<QString, Triple*> m_draftStates;
    QMap<QString, QList<CloudDraftFileTask*>> m_draftTasks;
    QMap<QString, QSet<CloudDraftFileTask*>> m_keyTasks;
    QMap<QString, OssTaskModel*> m_runningTransfers;
    QMap<QString, int> m_retryCounts;
    QHash<QString, StagedStamp> m_stagedStamps;
    QHash<QString, std::shared_ptr<orv::oss::TransferClock>> m_transferClocks;
    QList<QObject*> m_retired;
    bool m_flushPosted = false;
    QAtomicInt m_taskUsers{0};

    QMutex m_stopMutex;
    QSet<QString> m_stoppedUploads;
    QSet<QString> m_stoppedDownloads;

    // Every client a transfer runs on, so sign-out can abort them all.
    QMutex m_clientsMutex;
    QHash<OssManager*, QString> m_activeClients;
};

} // namespace orv::app
