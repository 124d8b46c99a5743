#pragma once

#include "cloudDraft/common/BlockingQueue.h"
#include "cloudDraft/manager/CloudDraftLists.h"
#include "cloudDraft/model/Draft.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orv::app {

// The process-wide cloud draft synchronisation manager. It belongs to the
// GUI thread; the cloud draft records the database reads make are its
// children. For now it only creates the database and runs work on the GUI
// thread.
class CloudDraftImplManager : public QObject {
    Q_OBJECT

public:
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

    // What the draft lists use (CloudDraftLists): listeners of the draft
    // events, cover addresses, list entries and cloud-only counts.
    Q_INVOKABLE void addOnDraftEventListener(orv::app::SimpleDraftEventListener* listener);
    Q_INVOKABLE void removeOnDraftEventListener(orv::app::SimpleDraftEventListener* listener);
    Q_INVOKABLE QString getCloudDraftCoverUrl(orv::app::CloudDraft* cloudDraft);
    Q_INVOKABLE QList<orv::app::Draft*> getBeginDrafts(const QString& folderId, int count);
    Q_INVOKABLE int getPureCloudDraftFolderItemCount(const QString& folderId);
    Q_INVOKABLE int getPureCloudDraftItemCount(const QString& folderId);
    // Reads the signed-in user's cloud drafts and folders from the database
    // again (nothing while signed out) and announces draftListsChanged.
    void reloadCloudRecords();
    // Empties the edit replay queue and the current user's store record.
    void clear();
    CloudDraftLists* lists() { return m_lists; }
    // The queue of folder and draft edits waiting to be replayed to the
    // server; made without a parent, one for the manager.
    BlockingQueue* editQueue() { return m_editQueue.get(); }

signals:
    // The cloud drafts and folders the manager holds were replaced.
    void draftListsChanged();

private:
    explicit CloudDraftImplManager(QObject* parent = nullptr);
    void init();
    void initLists();

    CloudDraftLists* m_lists = nullptr;
    std::unique_ptr<BlockingQueue> m_editQueue;
    // The user whose records are held; -2 before the first read.
    int m_listsUserId = -2;
};

} // namespace orv::app
