#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace orv::app {

class CloudDraftFile;

// Reads and writes the files of cloud drafts (table cloud_draft_file).
// Records it returns have no parent, live on the calling thread and belong
// to the caller.
class CloudDraftFileDao : public QObject {
    Q_OBJECT

public:
    explicit CloudDraftFileDao(QObject* parent = nullptr);

    QList<CloudDraftFile*> getCloudDraftFiles(int userId, const QString& draftId);
    // Always adds rows. One id per input file, in order: the new row id, or
    // -1 for a row that failed or a null entry. When the transaction cannot
    // be committed nothing is kept and every id is -1.
    QList<qint64> insertOrUpdateCloudDraftFiles(const QList<CloudDraftFile*>& files);
    // Deletes the rows of the files' ids; false for an empty list.
    bool deleteCloudDraftFiles(const QList<CloudDraftFile*>& files);
};

} // namespace orv::app
