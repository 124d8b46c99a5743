#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

namespace orv::app {

class DraftAndFolderModifyRecord;

// One element of the edit replay queue: the stored edit and the arguments
// its producer hands the replayer in memory. It does not own the record.
class DraftAndFolderModifyRecordPair : public QObject {
    Q_OBJECT

public:
    DraftAndFolderModifyRecordPair(DraftAndFolderModifyRecord* record, const QList<QVariant>& values,
                                   QObject* parent = nullptr)
        : QObject(parent)
        , m_record(record)
        , m_values(values)
    {
    }

    DraftAndFolderModifyRecord* record() const { return m_record; }
    const QList<QVariant>& values() const { return m_values; }

private:
    DraftAndFolderModifyRecord* m_record;
    QList<QVariant> m_values;
};

} // namespace orv::app
