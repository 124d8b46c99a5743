#pragma once

#include "cloudDraft/common/BlockingQueue.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariantList>

#include <atomic>
#include <optional>
#include <memory>

namespace orv::app {

class CloudDraft;
class CloudDraftFolder;
class DraftAndFolderModifyRecord;
class DraftFolderModel;

// What the queued-edit replayer reports a refused edit to.
class ICallback {
public:
    virtual ~ICallback() = default;
    virtual void onTaskFailed() = 0;
};

// The replayer of queued folder and draft edits: each edit is stored as a
// row of draft_and_folder_modify_record, queued, and sent to the server in
// order on the replayer's own pool.
//
// The table is the truth and the queue a window onto it: every edit is a
// row first, and a row that found no room (or was written by an earlier
// process) is read back and queued once the window has room, in id order.
// So a producer never waits for room, and nothing stored is lost.
//
// Row layout (each a JSON text of the records, so a row read back after a
// restart needs nothing from memory):
//   type 1  param1 folder models [{id, parentId (engine parent), name, ...}]
//   type 2  param1 drafts, param2 folders, param3 target folder id,
//           param4 {"drafts": {id: old parentId}, "folders": {...}}
//   type 5  param1 the folder, param2 new name, param3 old name
//   type 6  param1 drafts
//   type 7  param1 folders
class DraftAndFolderCloudServiceTaskManager : public QObject {
    Q_OBJECT
public:
    // Server status of a data conflict: the replay stops at the edit.
    static constexpr int kStatusConflict = 81;
    // The longest pause before an edit the server did not answer is tried
    // again (the first pause is kRetryFirstMs, doubled each time).
    static constexpr int kRetryFirstMs = 1000;
    static constexpr int kRetryMaxMs = 30000;
    // Tries of an edit the server does not answer, or answers with a data
    // conflict, before it is set aside and shown to the user.
    static constexpr int kEditAttempts = 5;

    static DraftAndFolderCloudServiceTaskManager* instance();

    void setCallback(ICallback* callback);
    // The first pause before an unanswered edit is tried again (tests hold
    // the retry back to look at the waiting edit).
    void setRetryFirstMs(int ms);
    void setAttemptLimit(int attempts);
    // Queues the creation of these folders on the server (one path, each the
    // parent of the next). Models without an id are left out.
    void saveFolders(const QList<DraftFolderModel*>& folders);
    // Queues a move of the drafts and folders into the folder targetId ("" or
    // "__root__": the top level). previousParents is the JSON of param4.
    void moveDraftsAndFolders(const QList<CloudDraft*>& drafts, const QList<CloudDraftFolder*>& folders,
                              const QString& targetId, const QString& previousParents = QString());
    void renameFolder(CloudDraftFolder* folder, const QString& newName, const QString& oldName = QString());
    void deleteDrafts(const QList<CloudDraft*>& drafts);
    void deleteFolders(const QList<CloudDraftFolder*>& folders);

    // Starts a replay run unless one is running or the replay is stopped.
    void executeTask();
    // Lowers the stop flag and replays what is queued and stored.
    void restartTasks();
    // Raises the stop flag; a running run ends before its next edit.
    void stopTasks();
    // stopTasks, then drops every queued edit. The rows stay and are
    // queued again by the next run (for whoever is signed in then).
    void clearTasks();

    // The window of queued edits.
    BlockingQueue* queue() { return &m_queue; }
    bool isStopped() const { return m_stopFlag.load(); }
    bool isRunning() const { return m_running.load(); }
    // Whether queued edits wait to reach the server (one may be under way):
    // the cloud is not up to date while they do.
    bool hasPendingEdits();
    // Waits up to deadlineMs for the replay worker to end; true when none runs.
    bool waitForIdle(int deadlineMs) { return m_pool.waitForDone(deadlineMs); }
    // Whether the last run ended because the server did not answer and a
    // new try is planned.
    bool isWaitingForServer() const { return m_waitingForServer.load(); }
    // Whether the replay waits for the user to sign in again: the server
    // refused the session, and the edit it refused stays first.
    bool isWaitingForSession() const { return m_waitingForSession.load(); }

    // Edits that kept failing or that the server refused are set aside: the
    // edits behind them go on (unless they touch the same folders or
    // drafts, which are set aside behind them), and nothing is undone until
    // the user discards the edit. The signed-in user's set-aside edits,
    // oldest first, as maps: "id", "type", "what" (the edit in words),
    // "status" and "message" (the server's). GUI thread.
    QVariantList setAsideEdits();
    // Sends a set-aside edit again, with the edits set aside behind it.
    bool retrySetAside(qint64 id);
    // Gives a set-aside edit up: its local change is undone, its row goes,
    // and the edits set aside behind it are sent again.
    bool discardSetAside(qint64 id);

    // What the user's edits not yet taken by the server (queued or set
    // aside) make of the folders here: a list answer of the server, older
    // than they are, must not take them back. Newest edit wins.
    struct PendingFolderEdits {
        QHash<QString, QString> names;   // folder id -> name given here
        QHash<QString, QString> parents; // folder id -> parent given here
        QSet<QString> deleted;
    };
    static PendingFolderEdits pendingFolderEdits(int userId);

signals:
    void setAsideEditsChanged();
    // An edit was added or left the queue; any thread.
    void pendingEditsChanged();

private:
    enum class Outcome { Done, Refused, Conflict, NoAnswer, SessionRefused, Stop };

    explicit DraftAndFolderCloudServiceTaskManager(QObject* parent = nullptr);
    void followSession();
    void addTask(DraftAndFolderModifyRecord* record);
    // Makes the window follow the signed-in user: another user (or a
    // cleared window) gets an empty window and a read of the rows. Call
    // with m_fillMutex held.
    void syncUserLocked(int userId);
    // Queues stored rows not in the window yet, while there is room.
    void refillFromRows();
    void runLoop();
    Outcome executeEntry(DraftAndFolderModifyRecord* record);
    // status 1: the edit leaves the queue and its row goes; 81: it stays
    // and the replay stops; else it leaves as well. True for a success.
    bool handleTaskResult(const BlockingQueue::Element& entry, int status);
    void deleteServiceTaskRecord(qint64 id);
    void scheduleRetry();
    // Takes the edit out of the queue and keeps its row aside with why;
    // after: the set-aside edit it waits behind (0: none).
    void setAside(const BlockingQueue::Element& entry, DraftAndFolderModifyRecord* record, int status,
                  const QString& message, qint64 after);
    // The set-aside edit of the user that this edit touches the same
    // folders or drafts as; 0 when none.
    qint64 blockerOf(const DraftAndFolderModifyRecord* record);
    void undoEdit(const DraftAndFolderModifyRecord* record);
    void undoMove(const DraftAndFolderModifyRecord* record);
    void undoRename(const DraftAndFolderModifyRecord* record);
    void undoDeleteDrafts(const DraftAndFolderModifyRecord* record);
    void undoDeleteFolders(const DraftAndFolderModifyRecord* record);
    void announceSetAside(const QString& message);
    // Records why the edit failed and gives its outcome.
    Outcome failed(Outcome outcome, int status, const QString& message);

    Outcome executeSaveFolders(DraftAndFolderModifyRecord* record);
    Outcome executeMove(DraftAndFolderModifyRecord* record);
    Outcome executeRename(DraftAndFolderModifyRecord* record);
    Outcome executeDeleteDrafts(DraftAndFolderModifyRecord* record);
    Outcome executeDeleteFolders(DraftAndFolderModifyRecord* record);

    ICallback* m_callback = nullptr;
    QThreadPool m_pool;
    BlockingQueue m_queue;
    std::atomic<bool> m_stopFlag{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_waitingForServer{false};
    std::atomic<bool> m_waitingForSession{false};
    std::atomic<int> m_attemptLimit{kEditAttempts};
    // Set when set-aside edits were put back: the next run reads the window
    // afresh from the rows, in id order.
    std::atomic<bool> m_rereadRows{false};
    // Worker only: the tries of each edit, and why the last one failed.
    QHash<qint64, int> m_attempts;
    int m_failureStatus = 0;
    QString m_failureMessage;
    std::atomic<int> m_retryFirstMs{kRetryFirstMs};
    std::atomic<int> m_retryDelayMs{kRetryFirstMs};
    // Raised by every new run and every clear: a planned retry fires only
    // while it is the latest, so one planned for an earlier wait cannot
    // cut a later wait short.
    std::atomic<quint64> m_retryGeneration{0};

    // Guards the link between the window and the rows: which user's rows it
    // shows, the last row id queued, and whether rows wait outside.
    QMutex m_fillMutex;
    int m_windowUserId = -2;
    qint64 m_lastQueuedId = 0;
    bool m_rowsOutside = true;

    // The set-aside edits of one user, read from the rows once and then kept
    // with every change made here, so that each queued edit is checked
    // against them without a read of the table.
    struct AsideEdit {
        qint64 id = 0;
        QSet<QString> touched;
        // The edit its chain began with (0: it began one).
        qint64 first = 0;
    };
    void forgetSetAside();
    QMutex m_asideMutex;
    int m_asideUserId = 0;
    QList<AsideEdit> m_aside;
};

} // namespace orv::app
