#pragma once

#include "cloudDraft/common/SimpleDraftEventListener.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFolder.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>

#include <functional>
#include <memory>

namespace orv::app {

class Draft;

// One side (drafts or folders) of a read of the cloud records: the rows,
// and what the lists held for them when they were read. Per row the cached
// record of its key, or the record made already for a key the lists lacked
// (which the lists take over); and the cached records of keys no row has.
// Made records not taken over go with the read.
template <class R, class F>
struct CloudRecordsSide {
    QList<F> rows;
    QList<QPointer<R>> cached;
    QList<R*> made;
    QList<QPointer<R>> unlisted;

    CloudRecordsSide() = default;
    CloudRecordsSide(const CloudRecordsSide&) = delete;
    CloudRecordsSide& operator=(const CloudRecordsSide&) = delete;
    ~CloudRecordsSide() { qDeleteAll(made); }
};

// The signed-in user's cloud records read for the lists off the GUI thread.
struct CloudRecordsRead {
    int userId = -1;
    quint64 epoch = 0; // the lists' epoch when it was asked for
    quint64 mark = 0;  // the CloudRecordJournal's mark before the read
    quint64 keys = 0;  // the lists' key count when matched (see takeRead)
    CloudRecordsSide<CloudDraft, CloudDraftFields> drafts;
    CloudRecordsSide<CloudDraftFolder, CloudDraftFolderFields> folders;
};

// What the cloud draft manager serves the draft lists: the cloud drafts and
// folders it knows for the signed-in user, the list entries that pair them
// with local drafts, the cover addresses and the event listeners. Lives on
// the GUI thread.
class CloudDraftLists : public QObject {
    Q_OBJECT
public:
    // Answers a download address for an object key, empty when there is
    // none. The default asks the file task manager.
    using CoverLinkSource = std::function<QString(const QString& objectKey)>;
    static CoverLinkSource& coverLinkSource();
    // The monotonic clock (ms) that ages cached addresses; tests set their own.
    static std::function<qint64()>& coverClock();
    // A signed address is kept this long, well inside its 9 hours.
    static constexpr qint64 kCoverLinkLifetimeMs = 8LL * 3600 * 1000;
    // Forgets every cached cover address (a sign-out).
    void clearCoverUrls();

    explicit CloudDraftLists(QObject* parent = nullptr);
    ~CloudDraftLists() override;

    void addListener(SimpleDraftEventListener* listener);
    void removeListener(SimpleDraftEventListener* listener);
    // Forgets every listener (a sign-out); the listeners are not deleted.
    void clearListeners();
    // The registered listeners still alive, in registration order.
    QList<SimpleDraftEventListener*> listeners() const;

    QString coverUrl(CloudDraft* cloudDraft);

    // Replaces the cached records and takes them over: the lists own them
    // (without a parent) and delete them when they go. A record whose key
    // (draft id, folder id) was cached before keeps the old object, which
    // takes the new values; the records that went are deleted. Entries
    // handed out earlier drop the sides that went. Reads asked for before
    // are not taken any more.
    void setCloudRecords(const QList<CloudDraft*>& drafts, const QList<CloudDraftFolder*>& folders);
    QList<CloudDraft*> cloudDrafts() const;
    QList<CloudDraftFolder*> cloudFolders() const;
    // The cached record of the draft (not marked deleted), null when none.
    CloudDraft* cloudDraft(const QString& draftId) const;

    // Bumped by setCloudRecords: a read asked for under an older one is
    // stale.
    quint64 epoch() const;
    // Reads the user's records from the database, for a worker: nothing of
    // the lists changes. Any thread; the objects it makes live on the GUI
    // thread.
    std::unique_ptr<CloudRecordsRead> readRecords(int userId, quint64 epoch) const;
    // GUI thread: takes the read over in one step, as setCloudRecords does,
    // except for records written after the read began: those keep what the
    // lists hold (a later read brings them). While no key came or went
    // since the read, its matches are used as they are, so that only the
    // records that change cost anything. False for a stale read, which
    // changes nothing. *changed tells whether any record came, went or
    // took another value.
    bool takeRead(CloudRecordsRead& read, bool* changed = nullptr);
    // GUI thread: the lists follow single writes as they are made. Rows of
    // the user's records that are not marked deleted are taken (a record
    // of a new key is made); rows marked deleted and the deleted ids drop
    // their records, which are deleted later, from the event loop. Rows of
    // other users are ignored. True when any record came, went or took
    // another value.
    bool takeWritten(int userId, const QList<CloudDraftFields>& drafts, const QStringList& deletedDraftIds,
                     const QList<CloudDraftFolderFields>& folders, const QStringList& deletedFolderIds);

    // Local drafts of the folder, then the cloud drafts of the folder that
    // have no local draft among them, newest first; at most count (all
    // when count is negative).
    QList<Draft*> beginDrafts(const QString& folderId, int count);
    // The cloud drafts of the folder as plain values, for a worker to sort:
    // draft id, title and change time (ms).
    struct FolderRow {
        QString draftId;
        QString title;
        qint64 modifyTime = 0;
    };
    QList<FolderRow> folderRows(const QString& folderId) const;
    // The list entry of a cloud draft with no local draft beside it, null
    // when the lists hold no such record.
    Draft* cloudOnlyEntry(const QString& draftId);
    int pureCloudFolderCount(const QString& folderId);
    int pureCloudDraftCount(const QString& folderId);

    QRecursiveMutex& mutex() { return m_mutex; }

private:
    // One entry per draft id, kept so that repeated list reads hand the
    // screens the same objects instead of new ones each time.
    Draft* entryFor(const QString& draftId);
    static bool sameFolder(const QString& recordParentId, const QString& folderId);

    mutable QRecursiveMutex m_mutex;
    QList<QPointer<SimpleDraftEventListener>> m_listeners;
    struct CoverLink {
        QString url;
        qint64 madeMs = 0; // on coverClock()
    };
    QHash<QString, CoverLink> m_coverUrls; // object key -> address
    QList<QPointer<CloudDraft>> m_drafts;
    QList<QPointer<CloudDraftFolder>> m_folders;
    // The same records by key.
    QHash<QString, QPointer<CloudDraft>> m_draftIndex;
    QHash<QString, QPointer<CloudDraftFolder>> m_folderIndex;
    quint64 m_epoch = 0;
    // Moves whenever a key comes or goes: a read matched under the same
    // value still names live records of its keys.
    quint64 m_keys = 0;
    QHash<QString, QPointer<Draft>> m_entries;
};

} // namespace orv::app
