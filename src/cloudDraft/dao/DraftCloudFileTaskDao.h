#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace orv::app {

class CloudDraftFileTask;

// Keeps the per-file upload and download tasks (table
// cloud_draft_file_task). Records it returns have no parent, live on the
// calling thread and belong to the caller.
class DraftCloudFileTaskDao : public QObject {
    Q_OBJECT

public:
    // One element of a batched progress update.
    struct DraftFileTaskStateSnapshot {
        qint64 id = 0;
        int status = 0;
        qint64 currentLength = 0;
    };

    explicit DraftCloudFileTaskDao(QObject* parent = nullptr);

    // Always adds a row: its id, or -1.
    qint64 insertDraftFileTask(const CloudDraftFileTask* task);
    // One id per input task, in order, -1 for a failed row or a null entry.
    // When the transaction cannot be committed nothing is kept and every id
    // is -1.
    QList<qint64> insertDraftFileTasks(const QList<CloudDraftFileTask*>& tasks);
    // The newest download task of each local path of the draft.
    QList<CloudDraftFileTask*> getDownloadDraftFileTasks(int userId, const QString& draftId);
    QList<CloudDraftFileTask*> getUploadDraftFileTasks(int userId, const QString& draftId);
    // All or nothing: a snapshot with an id of 0 or below, or a failing
    // row, leaves the table as it was. True for an empty list.
    bool updateDraftFileTaskStates(const QList<DraftFileTaskStateSnapshot>& states);
    bool deleteDraftFileTasks(const QList<CloudDraftFileTask*>& tasks);
    bool deleteDraftFileTasksByDraftId(const QString& draftId);

private:
    const QString m_tag;
};

} // namespace orv::app
