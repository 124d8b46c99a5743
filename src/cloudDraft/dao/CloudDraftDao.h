#pragma once

#include "cloudDraft/model/CloudDraft.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace orv::app {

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
    // Null when no such row, or when the read failed: then *failed is set,
    // as nothing can be told of the draft.
    CloudDraft* getDeletedCloudDraft(int userId, const QString& draftId, bool* failed = nullptr);
    CloudDraft* getDeletedCloudDraftByRemoteId(int userId, const QString& draftId, qint64 remoteDraftId);
    QList<CloudDraft*> getDeletedCloudDraftList(int userId);
    // The user's rows not marked deleted (deleted: only those marked), as
    // plain values: no record objects, for any thread.
    QList<CloudDraftFields> getCloudDraftFields(int userId, bool deleted = false);
    // The ids of all the user's rows, each with whether it is marked
    // deleted; for any thread. False when the read failed.
    bool readDeletedFlags(int userId, QHash<QString, bool>* flags);
    // Inserts or replaces whole rows, keyed by draftId, in one transaction.
    // Null entries are skipped; false when nothing is left to write. Every
    // write is noted in the CloudRecordJournal.
    bool insertOrUpdateCloudDrafts(const QList<CloudDraft*>& drafts);
    bool insertOrUpdateCloudDraftFields(const QList<CloudDraftFields>& rows);
    // Deletes the rows of the drafts' ids; false for an empty list.
    bool deleteCloudDrafts(const QList<CloudDraft*>& drafts);
    bool deleteCloudDraftsByIds(const QStringList& draftIds);

    // Told of every write and deletion once it is in the database, on the
    // thread that made it and in the order they were made: the rows written,
    // the draft ids deleted.
    using WriteFeed = std::function<void(const QList<CloudDraftFields>& written, const QStringList& deletedIds)>;
    static WriteFeed& writeFeed();

private:
    bool writeRows(const QList<CloudDraftFields>& rows);
    QList<CloudDraftFields> readFields(const QString& sql, const QVariantList& values, int limit,
                                       bool* failed = nullptr);
    QList<CloudDraft*> readDrafts(const QString& sql, const QVariantList& values, int limit, bool* failed = nullptr);

    const QString m_tag;
};

} // namespace orv::app
