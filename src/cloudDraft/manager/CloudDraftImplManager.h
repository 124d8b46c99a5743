#pragma once

#include "cloudDraft/common/BlockingQueue.h"
#include "cloudDraft/common/CommonCallback.h"
#include "cloudDraft/manager/CloudDraftLists.h"
#include "cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFileTask.h"
#include "cloudDraft/model/Draft.h"
#include "component/DraftFolderModel.h"
#include "component/DraftModel.h"
#include "cloudDraft/model/DraftFolder.h"
#include "cloudDraft/model/ListPairs.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class NetworkCallable;
class UserHelper;

namespace orv::app {

class CloudDraftFile;
class CloudDraftFileTask;
class DraftFolderModel;
class DraftModel;
class RemoteCloudDraftWithFile;
class ResultCloudDraft;

// The process-wide cloud draft synchronisation manager. It belongs to the
// GUI thread; the cloud draft records the database reads make are its
// children. The screens reach it as a QML singleton; its operations are
// spread over CloudDraftImplManager*.cpp by concern (core, lists, upload,
// download, queued edits, file task reports, folder tree).
class CloudDraftImplManager : public QObject {
    Q_OBJECT

public:
    // Sync states of a draft.
    static constexpr int kStateIdle = 0;
    static constexpr int kStateSyncing = 1;
    static constexpr int kStateSuccess = 2;
    static constexpr int kStateError = 3;
    // Sync error codes.
    static constexpr int kErrorNetwork = -1;
    static constexpr int kErrorLoad = -2;
    static constexpr int kErrorLocalDraftNotCreated = -3;
    static constexpr int kErrorDeletedNotSynced = -4;
    static constexpr int kErrorParams = 43;
    static constexpr int kErrorSpaceNotEnough = 71;
    static constexpr int kErrorConflict = 81;
    static constexpr int kErrorFolderNotExist = 82;

    // ---- core (CloudDraftImplManager.cpp) ----

    // Created and initialised by the first call, on the GUI thread: a first
    // call from another thread has the GUI thread do it and waits. Null only
    // when the GUI thread can no longer run it.
    static CloudDraftImplManager* instance();

    // True on the thread of the application object, and anywhere while no
    // application object exists.
    static bool isMainThread();
    // On the GUI thread runs function at once; elsewhere queues it to the
    // application object and returns without waiting.
    static void runOnMainThread(std::function<void()> function);
    // Runs function on the GUI thread and returns after it has run. On the
    // GUI thread it runs at once, so it never waits for itself. False when
    // the function was dropped without running (the application is going
    // away).
    static bool runOnMainThreadAndWait(std::function<void()> function);

    // Opens the database, creates its tables and indexes and brings an
    // older file up to date. True when the database is ready to use.
    bool initDatabase();

    Q_INVOKABLE void init();
    Q_INVOKABLE bool isSyncCloud() const { return m_syncCloud.load(); }
    Q_INVOKABLE int getCloudDraftState(const QString& draftId);
    // The signed-in user's record of the draft not marked deleted, null when
    // none. On the GUI thread without forceDb: the cached record (the
    // cache's; it stays the same object across reloads while the draft has
    // a record). Otherwise a record read from the database: on the GUI
    // thread a child of the manager; on a worker one without a parent that
    // lives on the GUI thread, which the worker frees.
    Q_INVOKABLE orv::app::CloudDraft* getCachedCloudDraft(const QString& draftId, bool forceDb);
    Q_INVOKABLE bool isCloudDraftDeleteNotSync(const QString& draftId);
    Q_INVOKABLE bool isCloudDraftFolderDeleteNotSync(const QString& folderId);
    Q_INVOKABLE QList<orv::app::CloudDraft*> getNonSyncLocalDeleteCloudDrafts();
    // The first error recorded for the draft (network errors give way to
    // others); null when there is none. From a worker it waits for the GUI
    // thread.
    Q_INVOKABLE orv::app::IntStringPair* getCloudDraftSyncError(const QString& draftId);
    Q_INVOKABLE void setRemoteDraftCloudStoreInfo(int userId = 0, int folderVersion = 0, int draftListVersion = 0,
                                                  qint64 allFileSize = 0, int allFileCount = 0,
                                                  const QString& createTime = QString(), qint64 maxSize = 0,
                                                  qint64 freeSize = 0);
    Q_INVOKABLE QString getDraftCloudSyncTime();
    Q_INVOKABLE QString getDraftCloudMaxSize();
    Q_INVOKABLE QString getDraftCloudUseSize();
    Q_INVOKABLE int getDraftCloudUsedProgress();
    Q_INVOKABLE int getDraftCloudState();
    Q_INVOKABLE int getDraftCloudSyncSuccessDraftCount();
    Q_INVOKABLE int getTotalCloudSyncDraftCount();
    Q_INVOKABLE void openSync(orv::app::DraftModel* drawInfo);
    Q_INVOKABLE void closeSync(orv::app::DraftModel* drawInfo);
    Q_INVOKABLE bool isSyncOpen(orv::app::DraftModel* drawInfo);
    // Empties every per-draft state, the caches, the queued edits and the
    // current user's store record; announces two empty lists.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void clearAllCloud();
    Q_INVOKABLE void clearCoverCache();
    // For the end of the application: stops new sync work, releases waits
    // on the server and the GUI thread, and waits (bounded) for the
    // manager's, the replayer's and the file tasks' workers. False when
    // some were still running at the deadline.
    Q_INVOKABLE bool stop();
    // Creates the file task manager on the GUI thread.
    Q_INVOKABLE void warmupOss();
    // The draft open in the editor (empty: none); syncs never replace or
    // conflict-copy it.
    Q_INVOKABLE void setEditDraft(const QString& draftId);
    Q_INVOKABLE QString getEditDraft() const;
    // The editor opened (open) or closed the draft. A draft closed with an
    // upload conflict it held back (81) is retried now that it may be
    // copied.
    void editorDraftChanged(const QString& draftId, bool open);
    Q_INVOKABLE orv::app::DraftModel* getLocalDraftById(const QString& draftId);
    Q_INVOKABLE bool isRecordTaskRunning();
    Q_INVOKABLE void setNeedHandleConflict(bool newNeedHandleConflict);
    Q_INVOKABLE qint64 getFreeSize() const { return m_freeSize.load(); }
    Q_INVOKABLE void setFreeSize(qint64 newFreeSize) { m_freeSize.store(newFreeSize); }
    // Emits refreshDraftList 800 ms later.
    Q_INVOKABLE void saveSuccess();
    Q_INVOKABLE void addOnDraftEventListener(orv::app::SimpleDraftEventListener* listener);
    Q_INVOKABLE void removeOnDraftEventListener(orv::app::SimpleDraftEventListener* listener);
    // Tells every listener (on the GUI thread).
    Q_INVOKABLE void cloudDraftStateChanged(const QString& draftId, int state);
    // Any thread; the change happens on the GUI thread. State 3 also records
    // the error (code, msg); another state drops the recorded error.
    void setCloudDraftSyncState(const QString& draftId, int state, const QString& msg, int code, bool notify);
    // Records an error on the GUI thread (queued from elsewhere).
    void setCloudDraftSyncError(const QString& draftId, int code, const QString& msg);
    // Drops the draft's state and error and tells the listeners the state
    // computed afresh.
    void resetCloudDraftSyncState(const QString& draftId);
    // The recorded state of the draft, -1 when none. Any thread.
    int recordedSyncState(const QString& draftId) const;
    // What the database tells of the sync of each of a user's drafts: a
    // record (synced), a record marked deleted (a deletion not sent yet,
    // failed) or none (idle), as of the journal's mark taken before the
    // read.
    struct StoredSyncStates {
        int userId = -1;
        quint64 mark = 0;
        QHash<QString, bool> deleted; // draft id -> its record is marked deleted
    };
    // Any thread (a worker: the read takes as long as the user's records);
    // null when the read failed.
    static std::shared_ptr<const StoredSyncStates> readStoredSyncStates(int userId);
    // GUI thread: getCloudDraftState there answers from the states instead
    // of a database read per draft, except for the drafts whose records
    // were written since they were read. A read older than the one held is
    // ignored.
    void takeStoredSyncStates(std::shared_ptr<const StoredSyncStates> states);
    // Follows the session from now on: a signed-in user (now or later) gets
    // the file task manager made on the GUI thread, a sign-out runs clear.
    void followSession(UserHelper* session);

    // ---- lists (CloudDraftImplManagerLists.cpp) ----

    Q_INVOKABLE void getDraftAndFolders(NetworkCallable* callable = nullptr);
    Q_INVOKABLE orv::app::CustomPair* mergeLocalAndCloud(const QList<orv::app::DraftFolderModel*>& draftFolderList,
                                                         const QList<orv::app::DraftModel*>& draftList,
                                                         const QList<orv::app::CloudDraftFolder*>& cloudFolderList,
                                                         const QList<orv::app::CloudDraft*>& cloudDraftList,
                                                         const QString& folderId = QString());
    Q_INVOKABLE QString getCloudDraftCoverUrl(orv::app::CloudDraft* cloudDraft);
    Q_INVOKABLE void saveCloudFoldersToLocal(const QList<orv::app::CloudDraftFolder*>& saveFolders);
    Q_INVOKABLE void saveNewDraftCloudVersion(int folderVersion, int draftListVersion);
    // The list version to keep after the server answered one of this
    // device's own changes with returned: it is taken only when it follows
    // stored directly. A larger step means another device changed the list
    // meanwhile; keeping stored makes the next list fetch bring that change.
    static int followedListVersion(int stored, int returned) { return returned == stored + 1 ? returned : stored; }
    Q_INVOKABLE void clearNonExistCloudDrafts(const QList<orv::app::CloudDraft*>& serverCloudDraftList);
    Q_INVOKABLE int getPureCloudDraftItemCount(const QString& folderId);
    Q_INVOKABLE int getPureCloudDraftFolderItemCount(const QString& folderId);
    Q_INVOKABLE orv::app::CustomPair* switchLocalAndCloud(const QList<orv::app::DraftFolderModel*>& draftFolderList,
                                                          const QList<orv::app::DraftModel*>& draftList,
                                                          const QString& folderId = QString());
    Q_INVOKABLE orv::app::DraftFolder* switchLocalFolder(orv::app::DraftFolderModel* oriFolderModel);
    Q_INVOKABLE QList<orv::app::Draft*> simpleMergeDraft(const QList<orv::app::CloudDraft*>& cloudDrafts);
    Q_INVOKABLE void refreshLocalCloudDraftAndFolders(const QList<qint64>& deleteCloudDraftIds,
                                                      const QList<qint64>& deleteCloudDraftFolderIds);
    Q_INVOKABLE void refreshLocalCloudDraftLocalVersion(orv::app::Draft* draft);
    Q_INVOKABLE QList<orv::app::Draft*> getBeginDrafts(const QString& parentFolderId, int limit);
    Q_INVOKABLE QList<orv::app::CloudDraftFolder*> getCloudDraftFolderList(const QList<orv::app::DraftFolder*>& list);
    Q_INVOKABLE QList<orv::app::CloudDraft*> getCloudDraftList(const QList<orv::app::Draft*>& list);
    Q_INVOKABLE QList<orv::app::CloudDraftFolder*> getCloudLocalDraftFolderList();
    Q_INVOKABLE QList<orv::app::CloudDraft*> getCloudLocalDraftList();
    // Has the cached cloud records read again (reloadCloudRecords), from any
    // thread.
    Q_INVOKABLE void initCloudDataCacheLiveData();
    Q_INVOKABLE void refreshDraftAndFolderList();
    // Writes the records (any thread); the lists follow.
    void saveCloudDraftsToLocal(const QList<CloudDraft*>& list);
    // Has the signed-in user's cloud drafts and folders read from the
    // database again on the list worker and taken over by the lists in one
    // step on the GUI thread, which then announces draftListsChanged when
    // anything changed. Another user's records go at once. The lists follow
    // every single write as it is made anyway; this read catches up on
    // everything at once. GUI thread.
    void reloadCloudRecords();
    CloudDraftLists* lists() { return m_lists; }

    // ---- folder tree (CloudDraftImplManagerTree.cpp) ----

    // The draft folders below the top level in tree order, each level by
    // name, at most maxDepth levels deep: one map per folder with "id",
    // "name", "parentId", "depth" (1 at the top), "cloudOnly" and, for a
    // folder on this computer, "folder" (its DraftFolderModel, which the
    // caller may keep). Signed in, the top level is the merge of the local
    // folders with the user's cloud records (the full merge when the
    // server's lists changed), and every level lists the user's cloud
    // folders this computer lacks; a cloud folder whose local folder is
    // elsewhere here, or in the recycle bin, is not listed again. Signed
    // out: the local folders alone.
    Q_INVOKABLE QVariantList getFolderTree(int maxDepth);
    // The local folder of a folder of the user's cloud. The folders of its
    // path this computer lacks are made first, with the cloud's ids and
    // names, from the highest down. The root folder for the top level and
    // for a folder the user's cloud does not know. GUI thread.
    Q_INVOKABLE orv::app::DraftFolderModel* localFolderForCloudFolder(const QString& folderId);

    // ---- upload (CloudDraftImplManagerUpload.cpp) ----

    Q_INVOKABLE void saveLocalDraftToCloud(orv::app::DraftModel* drawInfo, orv::app::CommonCallback* callback = nullptr);
    Q_INVOKABLE void cancelSaveLocalDraftToCloud(const QString& draftId);
    Q_INVOKABLE void restartErrorTask(const QString& draftId);
    Q_INVOKABLE bool isSaveLocalDraftToCloud(const QString& draftId);
    // The draft's upload state changed: 1 running, 3 failed, 4 every file
    // in the store. The task pointers stay the file task manager's.
    Q_INVOKABLE void draftUploadStateChange(const QString& draftId,
                                            const QList<orv::app::CloudDraftFileTask*>& cloudFileTasks, int state,
                                            const QString& msg);
    Q_INVOKABLE int getCloudDraftSyncProgress(const QString& draftId);
    Q_INVOKABLE int getCloudDraftSyncProgressV2(const QString& draftId);
    Q_INVOKABLE bool updateCloudDraftLocalVersion(orv::app::CloudDraft* oldCloudDraft, bool isUpload,
                                                  qint64 newVersion);
    Q_INVOKABLE void saveLocalFoldersToCloud(const QList<orv::app::DraftFolderModel*>& folders);
    Q_INVOKABLE bool checkLocalDraftError(orv::app::DraftModel* drawInfo);
    Q_INVOKABLE bool checkLocalUnChange(orv::app::DraftModel* drawInfo,
                                        const QList<orv::app::CloudDraftFile*>& cloudDraftFiles);
    Q_INVOKABLE bool checkLocalDraftLostNonCoreFile(orv::app::DraftModel* drawInfo, orv::app::CloudDraft* cloudDraft);

    // ---- download (CloudDraftImplManagerDownload.cpp) ----

    Q_INVOKABLE void loadCloudDraftToLocal(orv::app::DraftModel* drawInfo, orv::app::CloudDraft* cloudDraft,
                                           bool force);
    Q_INVOKABLE void prefetchConflictCheck(const QString& draftId);
    // The draft's download state changed: 4 every file downloaded, 3
    // failed, else still running.
    Q_INVOKABLE void draftDownloadStateChange(const QString& draftId,
                                              const QList<orv::app::CloudDraftFile*>& cloudFiles,
                                              const QList<orv::app::CloudDraftFileTask*>& cloudFileTasks, int state,
                                              const QString& msg);
    Q_INVOKABLE bool checkConflictBeforeLoad(orv::app::DraftModel* drawInfo, orv::app::CloudDraft* oldCloudDraft);
    Q_INVOKABLE bool handleCloudDraftConflict(orv::app::CloudDraft* newCloudDraft);
    Q_INVOKABLE void cancelLoadCloudDraftToLocal(const QString& draftId);
    Q_INVOKABLE void setCloudDraftDownloadInfo(orv::app::CloudDraft* cloudDraft,
                                               const QList<orv::app::CloudDraftFile*>& list);
    Q_INVOKABLE bool isLoadingDraftFromCloud(orv::app::CloudDraft* cloudDraft);
    // Settles the put-in-place of downloads a kill interrupted: each is
    // rolled back to the old draft, or finished when it had been committed.
    // Call once at start, before the draft lists are read; the number settled.
    static int recoverInterruptedDownloads();

    // ---- queued edits (CloudDraftImplManagerEdits.cpp) ----

    Q_INVOKABLE void renameCloudFolder(orv::app::CloudDraftFolder* draftFolder, const QString& newName);
    Q_INVOKABLE void checkParentFolderAfterMoveSuccess(const QList<orv::app::CloudDraft*>& draftList,
                                                       const QList<orv::app::CloudDraftFolder*>& draftFolderList,
                                                       const QString& folderId);
    Q_INVOKABLE void deleteLocalCloudDrafts(const QList<orv::app::CloudDraft*>& cloudDrafts);
    Q_INVOKABLE void deleteLocalCloudDraftFolders(const QList<orv::app::CloudDraftFolder*>& cloudDraftFolders);
    Q_INVOKABLE void renameCloudDraft(orv::app::CloudDraft* cloudDraft, orv::app::DraftModel* localDraft,
                                      const QString& name);
    Q_INVOKABLE void deleteCloudDraft(const QList<orv::app::Draft*>& draftModels);
    Q_INVOKABLE void deleteCloudFolder(const QList<orv::app::DraftFolder*>& draftFolderModels);
    Q_INVOKABLE void deleteCloudDraftFileAndTasks(const QString& draftId);
    Q_INVOKABLE void clearCloudDraft(const QList<orv::app::CloudDraft*>& cloudDraftList);
    Q_INVOKABLE void moveCloudDraftAndFoldersTo(const QList<orv::app::Draft*>& drafts,
                                                const QList<orv::app::DraftFolder*>& folders,
                                                const QString& draftFolderId);
    Q_INVOKABLE void clearCloudDraftFromDrafts(const QList<orv::app::Draft*>& drafts);
    Q_INVOKABLE void folderNameChange(const QString& draftId, const QString& newFolderName);
    Q_INVOKABLE void deleteCloudDrafts(const QStringList& draftIds, bool success);
    DraftAndFolderCloudServiceTaskManager* serviceTaskManager() const { return m_serviceTaskManager; }
    // The queue of folder and draft edits waiting to be replayed to the
    // server: the replayer's, made without a parent.
    BlockingQueue* editQueue() { return DraftAndFolderCloudServiceTaskManager::instance()->queue(); }

    // ---- file task reports (CloudDraftImplManagerTasks.cpp) ----

    // Records the draft's error; neither changes the draft's sync state.
    Q_INVOKABLE void handleProcessFail(const QString& draftId, int code, const QString& msg);
    Q_INVOKABLE void handleNetworkExceptionError(const QString& draftId, const QString& msg);
    // One more file of the draft is in the store.
    Q_INVOKABLE void setDraftUploadProgressChanged(const QString& draftId);
    // Whether the draft was once saved to the cloud with success.
    Q_INVOKABLE bool checkHadSyncToCloudSuccess(const QString& draftId);
    // A load worker runs: a new loadCloudDraftToLocal would be refused. Last
    // of the invokables, so that the others keep their places.
    Q_INVOKABLE bool isLoadWorkerRunning() const;
    // The queued edits set aside (see the replayer's setAsideEdits), and the
    // user's two answers to one: send it again, or give it up (undone here).
    Q_INVOKABLE QVariantList getSetAsideEdits();
    Q_INVOKABLE bool retrySetAsideEdit(qint64 id);
    Q_INVOKABLE bool discardSetAsideEdit(qint64 id);
    // The draft's download was taken and waits for a free transfer worker
    // (network/transferWorkers), the others being busy.
    Q_INVOKABLE bool isDownloadWaiting(const QString& draftId) const;
    // A file of the draft's running download has had no byte from the store
    // for a while (network/noAnswerDeadlineMs ends it).
    Q_INVOKABLE bool isDownloadNotAnswering(const QString& draftId) const;

signals:
    void saveConflictChanged();
    void draftSyncState(const QString& draftId, int state);
    void draftAndFolderListChanged(const QList<orv::app::CloudDraftFolder*>& folderList,
                                   const QList<orv::app::CloudDraft*>& draftList);
    void saveError(const QString& draftId, int code, const QString& error);
    void refreshDraftList();
    void saveSuccess(const QString& draftId, orv::app::CloudDraft* cloudDraft, orv::app::DraftModel* newLocalDraft,
                     orv::app::CloudDraft* syncCloudDraft);
    void cloudMemoryNotEnough();
    void onLoadError(const QString& draftId, int code, const QString& msg);
    void loadSuccess(const QString& draftId);
    void cloudDraftConflict(const QList<orv::app::CloudDraft*>& cloudDraft);
    void onDraftDownloadStateChange(const QString& draftId, const QList<orv::app::CloudDraftFile*>& cloudFiles,
                                    const QList<orv::app::CloudDraftFileTask*>& cloudFileTasks, int state,
                                    const QString& msg);
    void onDraftUploadStateChange(const QString& draftId, const QList<orv::app::CloudDraftFileTask*>& cloudFileTasks,
                                  int state, const QString& msg);
    void draftUploadProgressChanged(const QString& draftId);
    void folderNameChanged(const QString& folderId, const QString& folderName);
    void cloudDraftInfoChanged(const QString& draftId, orv::app::CloudDraft* cloudDraft);
    void removeCloudDraft(const QString& draftId);
    void deleteCloudDraftResult(const QStringList& draftIds, bool success);
    void removeLocalDraft(const QStringList& localDraftIds);
    void refreshDrawViewData(const QString& draftId, orv::app::DraftModel* newLocalDraft);
    // The cloud drafts and folders the manager holds were replaced, or new
    // lists were announced: the screens' cue without records to hold.
    void draftListsChanged();
    // Carries the state of every draftUploadStateChange / draftDownloadStateChange.
    void draftTransferStateChanged(const QString& draftId, bool isUpload, int state, const QString& msg);
    // Something the user should hear about the cloud: an answer refused, an
    // edit set aside. Shown on the home as a notice.
    void syncProblem(const QString& message);
    void setAsideEditsChanged();
    // The folder and draft edits waiting for the server changed.
    void cloudEditsChanged();

private:
    explicit CloudDraftImplManager(QObject* parent = nullptr);
    void initLists();

    // ---- core ----
    QString m_logTag = QStringLiteral("CloudDraftImplManager");
    QThreadPool m_threadPool;
    bool m_needHandleConflict = false;
    bool m_initialized = false;
    // Guards m_editDraftId, m_downloadTargetVersions and the futures:
    // workers read and write them as well as the GUI thread.
    mutable QMutex m_sharedMutex;
    QString m_editDraftId;
    QRecursiveMutex m_mergeMutex;
    QRecursiveMutex m_syncLocalDraftsMutex;
    std::atomic<qint64> m_freeSize{0};
    // draft id -> the local draft being synchronised (not owned).
    QMap<QString, QPointer<DraftModel>> m_syncLocalDrafts;
    // Written on the GUI thread; m_stateMutex also lets other threads read.
    // Recursive: recording a state records its error under the same lock.
    mutable QRecursiveMutex m_stateMutex;
    // GUI thread only: the states taken; -1 for a draft they cannot tell.
    int storedSyncState(int userId, const QString& draftId) const;
    std::shared_ptr<const StoredSyncStates> m_storedStates;
    QMap<QString, IntStringPair*> m_syncStates;
    QMap<QString, IntStringPair*> m_syncErrors;
    // How often a draft's state was forgotten, and all states: a change
    // queued before that lands after it and is dropped, since the forgetting
    // is the later word (a cancel, then a progress sent just before it).
    QHash<QString, quint64> m_stateResets;
    quint64 m_stateClears = 0;
    quint64 stateEpoch(const QString& draftId) const;
    // A transfer's progress, recorded as syncing on the GUI thread, where a
    // cancel runs: it never hides an error, and never revives a transfer
    // cancelled while the report was on its way.
    void recordTransferProgress(const QString& draftId, bool isUpload);
    QMutex m_prefetchMutex;
    QMap<QString, ResultCloudDraft*> m_prefetchedDraftFiles;
    QMutex m_finishingDownloadsMutex;
    QSet<QString> m_finishingDownloadIds;
    DraftAndFolderCloudServiceTaskManager* m_serviceTaskManager = nullptr;
    std::unique_ptr<ICallback> m_serviceTaskCallback;
    CloudModelPair* m_cloudModelPair = nullptr;
    // The sync workers: transfers of different drafts run side by side on
    // the pool (its size a setting), each draft's own steps in order.
    // kind: 'u' upload, 'l' load, 'r' retry. Guarded by m_sharedMutex.
    struct DraftJob {
        char kind = 0;
        std::function<void()> work;
    };
    struct DraftJobs {
        char running = 0;
        // The running job's work began on a worker.
        bool started = false;
        QList<DraftJob> waiting;
    };
    QHash<QString, DraftJobs> m_draftJobs;
    // Runs work on the pool after the draft's earlier jobs.
    void runForDraft(const QString& draftId, char kind, std::function<void()> work);
    void startDraftJobLocked(const QString& draftId, DraftJob job);
    // Whether a job of this kind runs or waits (any draft when draftId is empty).
    bool hasDraftJob(char kind, const QString& draftId = QString()) const;
    QMap<QString, qint64> m_downloadTargetVersions;
    QPointer<CustomPair> m_mergedPair;
    QTimer m_coverCacheTimer;
    static std::atomic<bool> m_syncCloud;

    // ---- lists ----
    // The full merge: the local drafts and folders take the cloud side's
    // names and places, the folder tree is repaired and what was repaired is
    // written. Any thread (the list worker after a list that moved).
    void mergeCloudIntoLocal();
    // The folder entries of a plain merge of one folder: each local folder
    // with its record among the folder's records, then the folder's records
    // that no local folder has; children of owner, not yet filtered.
    static QList<DraftFolder*> pairFolders(const QList<DraftFolderModel*>& localFolders,
                                           const QList<CloudDraftFolder*>& folderRecords, QObject* owner);
    // Whether the merge lists the entry in the folder (normalised id).
    static bool folderEntryPasses(const DraftFolder* entry, const QString& wanted);
    // Filters the entries to the folder, fills pair and keeps it as the last merge.
    CustomPair* finishMerge(CustomPair* pair, const QList<DraftFolder*>& folderEntries,
                            const QList<Draft*>& draftEntries, const QString& wanted);
    // What a list request was sent with: the versions stored then, the
    // signed-in user and the CloudRecordJournal's mark.
    struct ListRequest {
        int folderVersion = 0;
        int draftListVersion = 0;
        int userId = -1;
        quint64 since = 0;
    };
    // The list answer read and reconciled with the records, on the list
    // worker: what the GUI thread then takes over in one step.
    struct ListReconciled {
        bool refused = false; // its shape was wrong: nothing changed
        // The answer's own status (1: done) and message.
        qint64 serverStatus = 0;
        QString serverMessage;
        // The records as the answer left them, for the lists.
        std::shared_ptr<CloudRecordsRead> records;
    };
    ListReconciled reconcileListReply(const QString& result, const ListRequest& asked);
    // The answer's storage record and, for each side whose version moved,
    // its records written to the database: those written here since the
    // request went out are left as they are. True when a side moved.
    bool reconcileListData(const QJsonObject& reply, const ListRequest& asked);
    // GUI thread; false for a refused answer.
    bool announceListReply(ListReconciled& outcome);
    // GUI thread: the lists take a read of the records over.
    void takeCloudRecordsRead(CloudRecordsRead& read);
    // GUI thread, after the read was taken over: what is left of it goes on
    // the list worker.
    void dropRecordsRead(std::shared_ptr<CloudRecordsRead> read);
    // GUI thread: the lists follow writes of single records.
    void takeCloudRecordsWritten(const QList<CloudDraftFields>& drafts, const QStringList& deletedDrafts,
                                 const QList<CloudDraftFolderFields>& folders, const QStringList& deletedFolders);
    // Runs reconcileListReply, one answer at a time.
    QThreadPool m_listPool;
    CloudDraftLists* m_lists = nullptr;
    // The user whose records are held; -2 before the first read.
    int m_listsUserId = -2;
    // Reads of the records for the lists: asked for on the GUI thread, run on
    // the list worker. A read covers every ask made before it began.
    std::atomic<quint64> m_recordReadsAsked{0};
    std::atomic<quint64> m_recordReadsCovered{0};
    std::atomic<bool> m_recordReadQueued{false};
    // The folder models the folder tree handed out, by folder id: a folder
    // keeps its model across rebuilds instead of a new one each time.
    QHash<QString, QPointer<DraftFolderModel>> m_treeFolders;

    // ---- upload ----
    void runUploadWorker(QPointer<DraftModel> drawInfo, const QString& id, QPointer<CommonCallback> callback);
    void runRetryWorker(const QString& draftId);
    void handleUploadDraftStateChange(const QString& draftId, const QList<CloudDraftFileTask*>& tasks, int state,
                                      const QString& msg);
    // Emits draftTransferStateChanged on the manager's thread.
    void announceTransferState(const QString& draftId, bool isUpload, int state, const QString& msg);
    // The conflict path of a registration: the local edit lives on as a
    // copy uploaded as a new draft, the local draft gives way to the cloud.
    void keepConflictingUploadAsCopy(const QString& draftId, DraftModel* draft, CloudDraft* record,
                                     const QList<CloudDraftFileTask*>& tasks);
    // Posts getDraftAndFolders to the GUI thread.
    void reloadServerListsForUpload();
    bool checkOrCreateParentFolders(DraftModel* draft);
    void clearCloudDraftVersions(CloudDraft* record, bool local, bool upload, bool download);
    // New, the caller's; the tasks' local paths are cut to the draft folder.
    RemoteCloudDraftWithFile* buildRemoteCloudDraftWithFile(DraftModel* draft, CloudDraft* record,
                                                            const QList<CloudDraftFileTask*>& tasks);

    // ---- download ----
    void runLoadWorker(QPointer<DraftModel> drawInfo, CloudDraft* cloudDraft, bool force);
    void finishDownload(const QString& draftId, DraftModel* drawInfo, CloudDraft* cloudDraft,
                        const QList<CloudDraftFile*>& cloudFiles, const QList<CloudDraftFileTask*>& cloudFileTasks);
    DraftModel* importDraft(const QString& folderPath, int ownerId, CloudDraft* cloudDraft);
    bool deleteUnVersionedFiles(const QString& folderPath, const QList<CloudDraftFileTask*>& tasks);
    // File lists handed to the file task manager, which keeps their pointers
    // while the download runs and hands them back when it ends: a draft's
    // list is freed two downloads later.
    QMutex m_downloadFilesMutex;
    QMap<QString, QList<QList<CloudDraftFile*>>> m_downloadFileLists;

    // ---- queued edits ----
};

} // namespace orv::app
