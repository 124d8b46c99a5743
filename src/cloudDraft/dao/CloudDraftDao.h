#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace orv::app {

class CloudDraft;

// Reads and writes the local copies of cloud drafts (table cloud_draft).
// Records it returns belong to the caller and live on the GUI thread,
// whatever thread read them. Read on the GUI thread they are children of
// the synchronisation manager; read on a worker they have no parent, so the
// worker that frees them never touches the manager's children, which the
// GUI thread changes meanwhile. Drafts marked deleted are only found by the
// "Deleted" reads.
class CloudDraftDao : public QObject {
    Q_OBJECT

public:
    explicit CloudDraftDao(QObject* parent = nullptr);

    CloudDraft* getCloudDraft(int userId, const QString& draftId);
    QList<CloudDraft*> getCloudDraftList(int userId);
    // The same read under the name the synchronisation uses.
    QList<CloudDraft*> getCloudDrafts(int userId) { return getCloudDraftList(userId); }
    CloudDraft* getDeletedCloudDraft(int userId, const QString& draftId);
    CloudDraft* getDeletedCloudDraftByRemoteId(int userId, const QString& draftId, qint64 remoteDraftId);
    QList<CloudDraft*> getDeletedCloudDraftList(int userId);
    // Inserts or replaces whole rows, keyed by draftId, in one transaction.
    // Null entries are skipped; false when nothing is left to write.
    bool insertOrUpdateCloudDrafts(const QList<CloudDraft*>& drafts);
    // Deletes the rows of the drafts' ids; false for an empty list.
    bool deleteCloudDrafts(const QList<CloudDraft*>& drafts);

private:
    QList<CloudDraft*> readDrafts(const QString& sql, const QVariantList& values, int limit);

    const QString m_tag;
};

} // namespace orv::app
