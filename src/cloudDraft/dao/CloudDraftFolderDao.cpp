#include "cloudDraft/dao/CloudDraftFolderDao.h"

#include "cloudDraft/dao/CloudDraftDbManager.h"
#include "cloudDraft/dao/DaoSupport.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/CloudDraftFolder.h"

#include <QDebug>
#include <QSqlError>

#include <stdexcept>

namespace orv::app {

namespace {

const QString kCdfoTable = QStringLiteral("cloud_draft_folder");

const char* const kCdfoColumns[] = {"id",         "parentId",  "remoteId",    "remoteParentId", "version",
                                    "name",       "createTime", "modifyTime", "userId",         "recycleTime",
                                    "recycleId",  "isShow",    "isDelete"};

const QStringList& cdfoWriteTexts()
{
    static const QStringList texts = [] {
        QStringList columns;
        QStringList marks;
        for (const char* column : kCdfoColumns) {
            columns.append(QLatin1String(column));
            marks.append(QLatin1Char(':') + QLatin1String(column));
        }
        return QStringList{columns.join(QStringLiteral(" , ")), marks.join(QStringLiteral(" , "))};
    }();
    return texts;
}

CloudDraftFolder* cdfoMake(const QSqlRecord& row)
{
    auto* folder = new CloudDraftFolder();
    folder->setId(row.value(QStringLiteral("id")).toString());
    folder->setParentId(row.value(QStringLiteral("parentId")).toString());
    folder->setRemoteId(row.value(QStringLiteral("remoteId")).toLongLong());
    folder->setRemoteParentId(row.value(QStringLiteral("remoteParentId")).toLongLong());
    folder->setVersion(row.value(QStringLiteral("version")).toInt());
    folder->setName(row.value(QStringLiteral("name")).toString());
    folder->setCreateTime(row.value(QStringLiteral("createTime")).toLongLong());
    folder->setModifyTime(row.value(QStringLiteral("modifyTime")).toLongLong());
    folder->setUserId(row.value(QStringLiteral("userId")).toInt());
    folder->setRecycleTime(row.value(QStringLiteral("recycleTime")).toLongLong());
    folder->setRecycleId(row.value(QStringLiteral("recycleId")).toString());
    folder->setIsShow(row.value(QStringLiteral("isShow")).toBool());
    folder->setIsDelete(row.value(QStringLiteral("isDelete")).toInt() == 1);
    return folder;
}

QVariant cdfoColumnValue(const CloudDraftFolder* folder, int column)
{
    switch (column) {
    case 0: return dao::orEmpty(folder->getId());
    case 1: return dao::orEmpty(folder->getParentId());
    case 2: return folder->getRemoteId();
    case 3: return folder->getRemoteParentId();
    case 4: return folder->getVersion();
    case 5: return dao::orEmpty(folder->getName());
    case 6: return folder->getCreateTime();
    case 7: return folder->getModifyTime();
    case 8: return folder->getUserId();
    case 9: return folder->getRecycleTime();
    case 10: return dao::orEmpty(folder->getRecycleId());
    case 11: return folder->getIsShow();
    default: return folder->getIsDelete() ? 1 : 0;
    }
}

CloudDraftFolder* cdfoReadOne(const QString& sql, int userId, const QString& id)
{
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    query.prepare(sql.arg(kCdfoTable));
    query.addBindValue(userId);
    query.addBindValue(id);
    if (!query.exec()) {
        qWarning().noquote() << "[CloudDraftFolderSync] query folder failed"
                             << "userId=" << userId << "localId=" << id << "error=" << query.lastError().text();
        return nullptr;
    }
    const QList<QSqlRecord> rows = dao::takeRows(query, 1);
    return rows.isEmpty() ? nullptr : cdfoMake(rows.first());
}

} // namespace

CloudDraftFolderDao::CloudDraftFolderDao(QObject* parent)
    : QObject(parent)
{
}

CloudDraftFolder* CloudDraftFolderDao::getCloudDraftFolder(int userId, const QString& id)
{
    qDebug().noquote() << "[CloudDraftFolderSync] query folder"
                       << "userId=" << userId << "localId=" << id;
    CloudDraftFolder* folder =
        cdfoReadOne(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND id = ? AND isDelete = 0 LIMIT 1"), userId, id);
    if (folder) {
        qDebug().noquote() << "[CloudDraftFolderSync] query folder found"
                           << "localId=" << folder->getId() << "remoteId=" << folder->getRemoteId()
                           << "savedUserId=" << folder->getUserId();
    } else {
        qDebug().noquote() << "[CloudDraftFolderSync] query folder not found"
                           << "userId=" << userId << "localId=" << id;
    }
    return folder;
}

CloudDraftFolder* CloudDraftFolderDao::getDeletedCloudDraftFolder(int userId, const QString& id)
{
    return cdfoReadOne(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND id = ? AND isDelete = 1 LIMIT 1"), userId,
                       id);
}

QList<CloudDraftFolder*> CloudDraftFolderDao::getCloudDraftFolderList(int userId)
{
    QList<QSqlRecord> rows;
    {
        QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
        query.prepare(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND isDelete = 0").arg(kCdfoTable));
        query.addBindValue(userId);
        if (!query.exec())
            return {};
        rows = dao::takeRows(query);
    }
    if (rows.isEmpty())
        return {};
    // Made on the GUI thread, where the screens use them.
    QList<CloudDraftFolder*> folders;
    CloudDraftImplManager::runOnMainThreadAndWait([&folders, &rows] {
        for (const QSqlRecord& row : std::as_const(rows))
            folders.append(cdfoMake(row));
    });
    return folders;
}

bool CloudDraftFolderDao::insertOrUpdateDraftFolders(const QList<CloudDraftFolder*>& folders)
{
    QList<const CloudDraftFolder*> rows;
    for (const CloudDraftFolder* folder : folders) {
        if (folder)
            rows.append(folder);
    }
    QSqlDatabase db = CloudDraftDbManager::instance()->database();
    if (rows.isEmpty() || !db.isValid() || !db.isOpen())
        return false;
    for (const CloudDraftFolder* folder : rows) {
        qDebug().noquote() << "[CloudDraftFolderSync] insert folder"
                           << "localId=" << folder->getId() << "localParentId=" << folder->getParentId()
                           << "remoteId=" << folder->getRemoteId() << "remoteParentId=" << folder->getRemoteParentId()
                           << "userId=" << folder->getUserId() << "isDelete=" << (folder->getIsDelete() ? 1 : 0);
    }
    if (!CloudDraftDbManager::beginWrite(db))
        return false;
    QSqlQuery query(db);
    const QStringList& texts = cdfoWriteTexts();
    try {
        if (!query.prepare(
                QStringLiteral("INSERT OR REPLACE INTO %1 ( %2 ) VALUES ( %3 )").arg(kCdfoTable, texts[0], texts[1])))
            throw std::runtime_error(query.lastError().text().toStdString());
        constexpr int kColumns = int(std::size(kCdfoColumns));
        for (int column = 0; column < kColumns; ++column) {
            QVariantList values;
            values.reserve(rows.size());
            for (const CloudDraftFolder* folder : rows)
                values.append(cdfoColumnValue(folder, column));
            query.bindValue(QLatin1Char(':') + QLatin1String(kCdfoColumns[column]), values);
        }
        if (!query.execBatch()) {
            qWarning().noquote() << "[CloudDraftFolderSync] insert folder failed"
                                 << "connection=" << db.connectionName() << "error=" << query.lastError().text();
            query.finish();
            CloudDraftDbManager::rollback(db);
            return false;
        }
        query.finish();
        if (!CloudDraftDbManager::commit(db)) {
            qWarning().noquote() << "[CloudDraftFolderSync] commit folder failed"
                                 << "connection=" << db.connectionName() << "error=" << db.lastError().text();
            CloudDraftDbManager::rollback(db);
            return false;
        }
    } catch (const std::runtime_error& error) {
        qWarning().noquote() << "[CloudDraftFolderSync] insert folder failed"
                             << "connection=" << db.connectionName() << "error=" << error.what();
        query.finish();
        CloudDraftDbManager::rollback(db);
        return false;
    }
    qDebug().noquote() << "[CloudDraftFolderSync] insert folder success"
                       << "count=" << rows.size() << "connection=" << db.connectionName();
    return true;
}

bool CloudDraftFolderDao::deleteCloudDraftFolders(const QList<CloudDraftFolder*>& folders)
{
    QVariantList ids;
    for (const CloudDraftFolder* folder : folders) {
        if (folder)
            ids.append(folder->getId());
    }
    return dao::deleteWhereIn(kCdfoTable, QStringLiteral("id"), ids);
}

bool CloudDraftFolderDao::deleteCloudDraftFoldersByIds(const QList<QString>& ids)
{
    QVariantList values;
    for (const QString& id : ids)
        values.append(id);
    return dao::deleteWhereIn(kCdfoTable, QStringLiteral("id"), values);
}

} // namespace orv::app
