#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace orv::app {

class CloudDraftFolder;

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
    CloudDraftFolder* getDeletedCloudDraftFolder(int userId, const QString& id);
    // Inserts or replaces whole rows, keyed by id, in one transaction. Null
    // entries are skipped; false when nothing is left to write.
    bool insertOrUpdateDraftFolders(const QList<CloudDraftFolder*>& folders);
    // Delete the rows of these ids; false for an empty list or one of only
    // null entries.
    bool deleteCloudDraftFolders(const QList<CloudDraftFolder*>& folders);
    bool deleteCloudDraftFoldersByIds(const QList<QString>& ids);
};

} // namespace orv::app
