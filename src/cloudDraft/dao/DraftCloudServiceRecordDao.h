#pragma once

#include <QList>
#include <QObject>

namespace orv::app {

class DraftAndFolderModifyRecord;

// Stores the queued draft and folder edits (table
// draft_and_folder_modify_record) until the replayer has sent them.
class DraftCloudServiceRecordDao : public QObject {
    Q_OBJECT

public:
    explicit DraftCloudServiceRecordDao(QObject* parent = nullptr);

    // Always adds a row: its id, or -1.
    qint64 insertModifyRecord(const DraftAndFolderModifyRecord* record);
    // Deletes the rows of the records' ids; false for an empty list.
    bool deleteModifyRecords(const QList<DraftAndFolderModifyRecord*>& records);
    // The user's rows with an id above afterId, oldest first: the edits a
    // replayer has not queued yet. Rows set aside are left out. New records
    // without a parent.
    QList<DraftAndFolderModifyRecord*> getModifyRecords(int userId, qint64 afterId);
    // The user's rows set aside (param5 holds why), oldest first.
    QList<DraftAndFolderModifyRecord*> getSetAsideRecords(int userId);
    // One row by id, null when there is none.
    DraftAndFolderModifyRecord* getModifyRecord(qint64 id);
    // Writes param5 of the row: why it was set aside, or "" to put it back.
    bool setParam5(qint64 id, const QString& param5);
};

} // namespace orv::app
