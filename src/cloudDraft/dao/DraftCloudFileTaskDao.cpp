#include "cloudDraft/dao/DraftCloudFileTaskDao.h"

#include "cloudDraft/dao/CloudDraftDbManager.h"
#include "cloudDraft/dao/DaoSupport.h"
#include "cloudDraft/model/CloudDraftFileTask.h"

#include <QDebug>
#include <QSqlError>

namespace orv::app {

namespace {

const QString kDcftTable = QStringLiteral("cloud_draft_file_task");

QString dcftInsertSql()
{
    return QStringLiteral("INSERT OR REPLACE INTO %1 (userId, draftId, version, md5, fileLength, localPath, "
                          "localUploadTmpPath, cloudPath, status, currentLength, isUpload) VALUES (:userId, "
                          ":draftId, :version, :md5, :fileLength, :localPath, :localUploadTmpPath, :cloudPath, "
                          ":status, :currentLength, :isUpload)")
        .arg(kDcftTable);
}

void dcftBind(QSqlQuery& query, const CloudDraftFileTask* task)
{
    query.bindValue(QStringLiteral(":userId"), task->getUserId());
    query.bindValue(QStringLiteral(":draftId"), task->getDraftId());
    query.bindValue(QStringLiteral(":version"), task->getVersion());
    query.bindValue(QStringLiteral(":md5"), task->getMd5());
    query.bindValue(QStringLiteral(":fileLength"), task->getFileLength());
    query.bindValue(QStringLiteral(":localPath"), task->getLocalPath());
    query.bindValue(QStringLiteral(":localUploadTmpPath"), task->getLocalUploadTmpPath());
    query.bindValue(QStringLiteral(":cloudPath"), task->getCloudPath());
    query.bindValue(QStringLiteral(":status"), task->getStatus());
    query.bindValue(QStringLiteral(":currentLength"), task->getCurrentLength());
    query.bindValue(QStringLiteral(":isUpload"), task->getIsUpload());
}

QList<CloudDraftFileTask*> dcftRead(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    query.prepare(sql.arg(kDcftTable));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        return {};
    QList<CloudDraftFileTask*> tasks;
    for (const QSqlRecord& row : dao::takeRows(query)) {
        auto* task = new CloudDraftFileTask();
        task->setId(row.value(QStringLiteral("id")).toInt());
        task->setUserId(row.value(QStringLiteral("userId")).toInt());
        task->setDraftId(row.value(QStringLiteral("draftId")).toString());
        task->setVersion(row.value(QStringLiteral("version")).toLongLong());
        task->setMd5(row.value(QStringLiteral("md5")).toString());
        task->setFileLength(row.value(QStringLiteral("fileLength")).toLongLong());
        task->setLocalPath(row.value(QStringLiteral("localPath")).toString());
        task->setLocalUploadTmpPath(row.value(QStringLiteral("localUploadTmpPath")).toString());
        task->setCloudPath(row.value(QStringLiteral("cloudPath")).toString());
        task->setStatus(row.value(QStringLiteral("status")).toInt());
        task->setCurrentLength(row.value(QStringLiteral("currentLength")).toLongLong());
        task->setIsUpload(row.value(QStringLiteral("isUpload")).toBool());
        tasks.append(task);
    }
    return tasks;
}

} // namespace

DraftCloudFileTaskDao::DraftCloudFileTaskDao(QObject* parent)
    : QObject(parent)
    , m_tag(QStringLiteral("DraftCloudFileTaskDao"))
{
}

qint64 DraftCloudFileTaskDao::insertDraftFileTask(const CloudDraftFileTask* task)
{
    if (!task)
        return -1;
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    if (!query.prepare(dcftInsertSql()))
        return -1;
    dcftBind(query, task);
    const CloudDraftDbManager::WriteTurn turn;
    const qint64 id = turn && query.exec() ? query.lastInsertId().toLongLong() : -1;
    query.finish();
    return id;
}

QList<qint64> DraftCloudFileTaskDao::insertDraftFileTasks(const QList<CloudDraftFileTask*>& tasks)
{
    QList<qint64> ids;
    QSqlDatabase db = CloudDraftDbManager::instance()->database();
    if (tasks.isEmpty() || !db.isValid() || !db.isOpen())
        return ids;
    if (!CloudDraftDbManager::beginWrite(db))
        return QList<qint64>(tasks.size(), -1);
    QSqlQuery query(db);
    const bool prepared = query.prepare(dcftInsertSql());
    for (const CloudDraftFileTask* task : tasks) {
        if (!prepared || !task) {
            ids.append(-1);
            continue;
        }
        dcftBind(query, task);
        if (query.exec()) {
            ids.append(query.lastInsertId().toLongLong());
            query.finish();
        } else {
            qWarning().noquote() << m_tag << "insert failed:" << query.lastError().text();
            ids.append(-1);
        }
    }
    query.finish();
    if (!CloudDraftDbManager::commit(db)) {
        CloudDraftDbManager::rollback(db);
        return QList<qint64>(tasks.size(), -1);
    }
    return ids;
}

QList<CloudDraftFileTask*> DraftCloudFileTaskDao::getDownloadDraftFileTasks(int userId, const QString& draftId)
{
    return dcftRead(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND draftId = ? AND isUpload = 0 AND id IN "
                                   "(SELECT MAX(id) FROM %1 WHERE userId = ? AND draftId = ? AND isUpload = 0 "
                                   "GROUP BY localPath)"),
                    {userId, draftId, userId, draftId});
}

QList<CloudDraftFileTask*> DraftCloudFileTaskDao::getUploadDraftFileTasks(int userId, const QString& draftId)
{
    return dcftRead(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND draftId = ? AND isUpload = 1"),
                    {userId, draftId});
}

bool DraftCloudFileTaskDao::updateDraftFileTaskStates(const QList<DraftFileTaskStateSnapshot>& states)
{
    if (states.isEmpty())
        return true;
    QSqlDatabase db = CloudDraftDbManager::instance()->database();
    if (!db.isValid() || !db.isOpen()) {
        qWarning().noquote() << m_tag << "updateDraftFileTaskStates invalid database connection";
        return false;
    }
    if (!CloudDraftDbManager::beginWrite(db)) {
        qWarning().noquote() << m_tag << "updateDraftFileTaskStates transaction failed:" << db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    if (!query.prepare(
            QStringLiteral("UPDATE %1 SET status = :status, currentLength = :currentLength WHERE id = :id").arg(kDcftTable))) {
        qWarning().noquote() << m_tag << "updateDraftFileTaskStates prepare failed:" << query.lastError().text();
        CloudDraftDbManager::rollback(db);
        return false;
    }
    for (const DraftFileTaskStateSnapshot& state : states) {
        if (state.id <= 0) {
            qWarning().noquote() << m_tag << "updateDraftFileTaskStates invalid id:" << state.id;
            query.finish();
            CloudDraftDbManager::rollback(db);
            return false;
        }
        query.bindValue(QStringLiteral(":status"), state.status);
        query.bindValue(QStringLiteral(":currentLength"), state.currentLength);
        query.bindValue(QStringLiteral(":id"), state.id);
        if (!query.exec()) {
            qWarning().noquote() << m_tag << "updateDraftFileTaskStates exec failed:" << query.lastError().text();
            query.finish();
            CloudDraftDbManager::rollback(db);
            return false;
        }
        query.finish();
    }
    if (!CloudDraftDbManager::commit(db)) {
        qWarning().noquote() << m_tag << "updateDraftFileTaskStates commit failed:" << db.lastError().text();
        CloudDraftDbManager::rollback(db);
        return false;
    }
    return true;
}

bool DraftCloudFileTaskDao::deleteDraftFileTasks(const QList<CloudDraftFileTask*>& tasks)
{
    QVariantList ids;
    for (const CloudDraftFileTask* task : tasks) {
        if (task)
            ids.append(task->getId());
    }
    return dao::deleteWhereIn(kDcftTable, QStringLiteral("id"), ids);
}

bool DraftCloudFileTaskDao::deleteDraftFileTasksByDraftId(const QString& draftId)
{
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE draftId = :draftId").arg(kDcftTable));
    query.bindValue(QStringLiteral(":draftId"), draftId);
    const CloudDraftDbManager::WriteTurn turn;
    const bool ok = turn && query.exec();
    query.finish();
    return ok;
}

} // namespace orv::app
