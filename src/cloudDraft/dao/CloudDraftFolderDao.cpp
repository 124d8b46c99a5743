#include "cloudDraft/dao/CloudDraftFolderDao.h"

#include "cloudDraft/dao/CloudDraftDbManager.h"
#include "cloudDraft/dao/CloudRecordJournal.h"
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

CloudDraftFolderFields cdfoFields(const QSqlRecord& row)
{
    CloudDraftFolderFields f;
    f.id = row.value(QStringLiteral("id")).toString();
    f.parentId = row.value(QStringLiteral("parentId")).toString();
    f.remoteId = row.value(QStringLiteral("remoteId")).toLongLong();
    f.remoteParentId = row.value(QStringLiteral("remoteParentId")).toLongLong();
    f.version = row.value(QStringLiteral("version")).toInt();
    f.name = row.value(QStringLiteral("name")).toString();
    f.createTime = row.value(QStringLiteral("createTime")).toLongLong();
    f.modifyTime = row.value(QStringLiteral("modifyTime")).toLongLong();
    f.userId = row.value(QStringLiteral("userId")).toInt();
    f.recycleTime = row.value(QStringLiteral("recycleTime")).toLongLong();
    f.recycleId = row.value(QStringLiteral("recycleId")).toString();
    f.isShow = row.value(QStringLiteral("isShow")).toBool();
    f.isDelete = row.value(QStringLiteral("isDelete")).toInt() == 1;
    return f;
}

CloudDraftFolder* cdfoMake(const QSqlRecord& row)
{
    auto* folder = new CloudDraftFolder();
    folder->takeFields(cdfoFields(row));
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

CloudDraftFolder* cdfoReadOne(const QString& sql, int userId, const QString& id, bool* failed = nullptr)
{
    if (failed)
        *failed = false;
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    query.prepare(sql.arg(kCdfoTable));
    query.addBindValue(userId);
    query.addBindValue(id);
    if (!query.exec()) {
        qWarning().noquote() << "[CloudDraftFolderSync] query folder failed"
                             << "userId=" << userId << "localId=" << id << "error=" << query.lastError().text();
        if (failed)
            *failed = true;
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

CloudDraftFolder* CloudDraftFolderDao::getDeletedCloudDraftFolder(int userId, const QString& id, bool* failed)
{
    return cdfoReadOne(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND id = ? AND isDelete = 1 LIMIT 1"), userId,
                       id, failed);
}

QList<QSqlRecord> CloudDraftFolderDao::readRows(int userId)
{
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    query.prepare(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND isDelete = 0").arg(kCdfoTable));
    query.addBindValue(userId);
    if (!query.exec())
        return {};
    return dao::takeRows(query);
}

QList<CloudDraftFolder*> CloudDraftFolderDao::getCloudDraftFolderList(int userId)
{
    const QList<QSqlRecord> rows = readRows(userId);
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

QList<CloudDraftFolderFields> CloudDraftFolderDao::getCloudDraftFolderFields(int userId)
{
    QList<CloudDraftFolderFields> folders;
    for (const QSqlRecord& row : readRows(userId))
        folders.append(cdfoFields(row));
    return folders;
}

CloudDraftFolderDao::WriteFeed& CloudDraftFolderDao::writeFeed()
{
    static WriteFeed feed;
    return feed;
}

bool CloudDraftFolderDao::insertOrUpdateDraftFolders(const QList<CloudDraftFolder*>& folders)
{
    QList<const CloudDraftFolder*> rows;
    QList<CloudDraftFolderFields> written;
    QStringList ids;
    for (const CloudDraftFolder* folder : folders) {
        if (!folder)
            continue;
        rows.append(folder);
        written.append(folder->fields());
        ids.append(folder->getId());
    }
    if (rows.isEmpty())
        return false;
    // As the draft records' writes: a worker hands the change on while it
    // holds the turn, the GUI thread after it gave the turn back.
    const bool onGuiThread = CloudDraftImplManager::isMainThread();
    {
        const CloudDraftDbManager::WriteTurn turn;
        if (!turn || !writeRows(rows))
            return false;
        CloudRecordJournal::note(CloudRecordJournal::Folders, ids);
        if (!onGuiThread && writeFeed())
            writeFeed()(written, {});
    }
    if (onGuiThread && writeFeed())
        writeFeed()(written, {});
    return true;
}

bool CloudDraftFolderDao::writeRows(const QList<const CloudDraftFolder*>& rows)
{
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
    QList<QString> ids;
    for (const CloudDraftFolder* folder : folders) {
        if (folder)
            ids.append(folder->getId());
    }
    return deleteCloudDraftFoldersByIds(ids);
}

bool CloudDraftFolderDao::deleteCloudDraftFoldersByIds(const QList<QString>& ids)
{
    QVariantList values;
    for (const QString& id : ids)
        values.append(id);
    const bool onGuiThread = CloudDraftImplManager::isMainThread();
    {
        const CloudDraftDbManager::WriteTurn turn;
        if (!turn || !dao::deleteWhereIn(kCdfoTable, QStringLiteral("id"), values))
            return false;
        CloudRecordJournal::note(CloudRecordJournal::Folders, ids);
        if (!onGuiThread && writeFeed())
            writeFeed()({}, ids);
    }
    if (onGuiThread && writeFeed())
        writeFeed()({}, ids);
    return true;
}

} // namespace orv::app
