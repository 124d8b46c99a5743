#include "cloudDraft/dao/DraftCloudServiceRecordDao.h"

#include "cloudDraft/dao/CloudDraftDbManager.h"
#include "cloudDraft/dao/DaoSupport.h"
#include "cloudDraft/model/DraftAndFolderModifyRecord.h"

namespace orv::app {

namespace {
const QString kDcsrTable = QStringLiteral("draft_and_folder_modify_record");
} // namespace

DraftCloudServiceRecordDao::DraftCloudServiceRecordDao(QObject* parent)
    : QObject(parent)
{
}

qint64 DraftCloudServiceRecordDao::insertModifyRecord(const DraftAndFolderModifyRecord* record)
{
    if (!record)
        return -1;
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    if (!query.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (userId, type, time, param1, param2, param3, param4, "
                                      "param5) VALUES (:userId, :type, :time, :param1, :param2, :param3, :param4, "
                                      ":param5)")
                           .arg(kDcsrTable)))
        return -1;
    query.bindValue(QStringLiteral(":userId"), record->getUserId());
    query.bindValue(QStringLiteral(":type"), record->getType());
    query.bindValue(QStringLiteral(":time"), record->getTime());
    query.bindValue(QStringLiteral(":param1"), record->getParam1());
    query.bindValue(QStringLiteral(":param2"), record->getParam2());
    query.bindValue(QStringLiteral(":param3"), record->getParam3());
    query.bindValue(QStringLiteral(":param4"), record->getParam4());
    query.bindValue(QStringLiteral(":param5"), record->getParam5());
    const CloudDraftDbManager::WriteTurn turn;
    const qint64 id = turn && query.exec() ? query.lastInsertId().toLongLong() : -1;
    query.finish();
    return id;
}

bool DraftCloudServiceRecordDao::deleteModifyRecords(const QList<DraftAndFolderModifyRecord*>& records)
{
    QVariantList ids;
    for (const DraftAndFolderModifyRecord* record : records) {
        if (record)
            ids.append(record->getId());
    }
    return dao::deleteWhereIn(kDcsrTable, QStringLiteral("id"), ids);
}

namespace {

QList<DraftAndFolderModifyRecord*> dcsrRead(QSqlQuery& query)
{
    QList<DraftAndFolderModifyRecord*> out;
    if (!query.exec())
        return out;
    for (const QSqlRecord& row : dao::takeRows(query)) {
        auto* record = new DraftAndFolderModifyRecord();
        record->setId(row.value(0).toLongLong());
        record->setUserId(row.value(1).toInt());
        record->setType(row.value(2).toInt());
        record->setTime(row.value(3).toLongLong());
        record->setParam1(row.value(4).toString());
        record->setParam2(row.value(5).toString());
        record->setParam3(row.value(6).toString());
        record->setParam4(row.value(7).toString());
        record->setParam5(row.value(8).toString());
        out.append(record);
    }
    return out;
}

const QString kDcsrColumns = QStringLiteral("id, userId, type, time, param1, param2, param3, param4, param5");

} // namespace

QList<DraftAndFolderModifyRecord*> DraftCloudServiceRecordDao::getModifyRecords(int userId, qint64 afterId)
{
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE userId = :userId AND id > :afterId AND "
                                      "ifnull(param5, '') = '' ORDER BY id")
                           .arg(kDcsrColumns, kDcsrTable)))
        return {};
    query.bindValue(QStringLiteral(":userId"), userId);
    query.bindValue(QStringLiteral(":afterId"), afterId);
    return dcsrRead(query);
}

QList<DraftAndFolderModifyRecord*> DraftCloudServiceRecordDao::getSetAsideRecords(int userId)
{
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE userId = :userId AND ifnull(param5, '') != '' "
                                      "ORDER BY id")
                           .arg(kDcsrColumns, kDcsrTable)))
        return {};
    query.bindValue(QStringLiteral(":userId"), userId);
    return dcsrRead(query);
}

DraftAndFolderModifyRecord* DraftCloudServiceRecordDao::getModifyRecord(qint64 id)
{
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE id = :id").arg(kDcsrColumns, kDcsrTable)))
        return nullptr;
    query.bindValue(QStringLiteral(":id"), id);
    QList<DraftAndFolderModifyRecord*> rows = dcsrRead(query);
    return rows.isEmpty() ? nullptr : rows.takeFirst();
}

bool DraftCloudServiceRecordDao::setParam5(qint64 id, const QString& param5)
{
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    if (!query.prepare(QStringLiteral("UPDATE %1 SET param5 = :param5 WHERE id = :id").arg(kDcsrTable)))
        return false;
    query.bindValue(QStringLiteral(":param5"), param5);
    query.bindValue(QStringLiteral(":id"), id);
    const CloudDraftDbManager::WriteTurn turn;
    const bool ok = turn && query.exec() && query.numRowsAffected() == 1;
    query.finish();
    return ok;
}

} // namespace orv::app
