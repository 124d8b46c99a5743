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

namespace orv::app {

class Draft;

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

    void addListener(SimpleDraftEventListener* listener);
    void removeListener(SimpleDraftEventListener* listener);
    // Forgets every listener (a sign-out); the listeners are not deleted.
    void clearListeners();
    // The registered listeners still alive, in registration order.
    QList<SimpleDraftEventListener*> listeners() const;

    QString coverUrl(CloudDraft* cloudDraft);

    // Replaces the cached records and takes them over: they become children
    // of this object's parent (the manager). A record whose key (draft id,
    // folder id) was cached before keeps the old object, which takes the new
    // values; the records that went are deleted. Entries handed out earlier
    // drop the sides that went.
    void setCloudRecords(const QList<CloudDraft*>& drafts, const QList<CloudDraftFolder*>& folders);
    QList<CloudDraft*> cloudDrafts() const;
    QList<CloudDraftFolder*> cloudFolders() const;

    // Local drafts of the folder, then the cloud drafts of the folder that
    // have no local draft among them, newest first; at most count (all
    // when count is negative).
    QList<Draft*> beginDrafts(const QString& folderId, int count);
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
    QHash<QString, QPointer<Draft>> m_entries;
};

} // namespace orv::app
