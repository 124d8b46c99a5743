#pragma once

#include "cloudDraft/model/CloudDraftFolder.h"

#include <QList>
#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>

namespace orv::app {

// Reads and writes the local copies of cloud folders (table
// cloud_draft_folder). Records it returns have no parent and belong to the
// caller; the list read makes them on the GUI thread, the single reads on
// the calling thread.
class CloudDraftFolderDao : public QObject {
    Q_OBJECT

public:
    explicit CloudDraftFolderDao(QObject* parent = nullptr);

    CloudDraftFolder* getCloudDraftFolder(int userId, const QString& id);
    QList<CloudDraftFolder*> getCloudDraftFolderList(int userId);
    // The same read under the name the synchronisation uses.
    QList<CloudDraftFolder*> getCloudDraftFolders(int userId) { return getCloudDraftFolderList(userId); }
    // Null when no such row, or when the read failed: then *failed is set.
    CloudDraftFolder* getDeletedCloudDraftFolder(int userId, const QString& id, bool* failed = nullptr);
    // The user's rows not marked deleted as plain values: no record
    // objects, for any thread.
    QList<CloudDraftFolderFields> getCloudDraftFolderFields(int userId);
    // Inserts or replaces whole rows, keyed by id, in one transaction. Null
    // entries are skipped; false when nothing is left to write. Every write
    // is noted in the CloudRecordJournal, as every deletion.
    bool insertOrUpdateDraftFolders(const QList<CloudDraftFolder*>& folders);
    // Delete the rows of these ids; false for an empty list or one of only
    // null entries.
    bool deleteCloudDraftFolders(const QList<CloudDraftFolder*>& folders);
    bool deleteCloudDraftFoldersByIds(const QList<QString>& ids);

    // Told of every write and deletion once it is in the database, on the
    // thread that made it and in the order they were made: the rows written,
    // the folder ids deleted.
    using WriteFeed = std::function<void(const QList<CloudDraftFolderFields>& written, const QStringList& deletedIds)>;
    static WriteFeed& writeFeed();

private:
    static QList<QSqlRecord> readRows(int userId);
    static bool writeRows(const QList<const CloudDraftFolder*>& rows);
};

} // namespace orv::app
