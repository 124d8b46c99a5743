#include "cloudDraft/dao/CloudDraftFileDao.h"

#include "cloudDraft/dao/CloudDraftDbManager.h"
#include "cloudDraft/dao/DaoSupport.h"
#include "cloudDraft/model/CloudDraftFile.h"

#include <QDebug>
#include <QSqlError>

namespace orv::app {

namespace {
const QString kCdfdTable = QStringLiteral("cloud_draft_file");
} // namespace

CloudDraftFileDao::CloudDraftFileDao(QObject* parent)
    : QObject(parent)
{
}

QList<CloudDraftFile*> CloudDraftFileDao::getCloudDraftFiles(int userId, const QString& draftId)
{
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    query.prepare(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND draftId = ?").arg(kCdfdTable));
    query.addBindValue(userId);
    query.addBindValue(draftId);
    if (!query.exec())
        return {};
    QList<CloudDraftFile*> files;
    for (const QSqlRecord& row : dao::takeRows(query)) {
        auto* file = new CloudDraftFile();
        file->setId(row.value(QStringLiteral("id")).toInt());
        file->setUserId(row.value(QStringLiteral("userId")).toInt());
        file->setDraftId(row.value(QStringLiteral("draftId")).toString());
        file->setVersion(row.value(QStringLiteral("version")).toLongLong());
        file->setMd5(row.value(QStringLiteral("md5")).toString());
        file->setFileLength(row.value(QStringLiteral("fileLength")).toLongLong());
        file->setLocalPath(row.value(QStringLiteral("localPath")).toString());
        file->setCloudPath(row.value(QStringLiteral("cloudPath")).toString());
        files.append(file);
    }
    return files;
}

QList<qint64> CloudDraftFileDao::insertOrUpdateCloudDraftFiles(const QList<CloudDraftFile*>& files)
{
    QList<qint64> ids;
    QSqlDatabase db = CloudDraftDbManager::instance()->database();
    if (files.isEmpty() || !db.isValid() || !db.isOpen())
        return ids;
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 (userId, draftId, version, md5, fileLength, "
                                       "localPath, cloudPath) VALUES (:userId, :draftId, :version, :md5, "
                                       ":fileLength, :localPath, :cloudPath)")
                            .arg(kCdfdTable);
    if (!CloudDraftDbManager::beginWrite(db))
        return QList<qint64>(files.size(), -1);
    QSqlQuery query(db);
    const bool prepared = query.prepare(sql);
    for (const CloudDraftFile* file : files) {
        if (!prepared || !file) {
            ids.append(-1);
            continue;
        }
        query.bindValue(QStringLiteral(":userId"), file->getUserId());
        query.bindValue(QStringLiteral(":draftId"), dao::orEmpty(file->getDraftId()));
        query.bindValue(QStringLiteral(":version"), file->getVersion());
        query.bindValue(QStringLiteral(":md5"), dao::orEmpty(file->getMd5()));
        query.bindValue(QStringLiteral(":fileLength"), file->getFileLength());
        query.bindValue(QStringLiteral(":localPath"), dao::orEmpty(file->getLocalPath()));
        query.bindValue(QStringLiteral(":cloudPath"), dao::orEmpty(file->getCloudPath()));
        if (query.exec()) {
            ids.append(query.lastInsertId().toLongLong());
            query.finish();
        } else {
            qWarning().noquote() << "[CloudDraftFileDao] insert failed:" << query.lastError().text();
            ids.append(-1);
        }
    }
    query.finish();
    if (!CloudDraftDbManager::commit(db)) {
        CloudDraftDbManager::rollback(db);
        return QList<qint64>(files.size(), -1);
    }
    return ids;
}

bool CloudDraftFileDao::deleteCloudDraftFiles(const QList<CloudDraftFile*>& files)
{
    QVariantList ids;
    for (const CloudDraftFile* file : files) {
        if (file)
            ids.append(file->getId());
    }
    return dao::deleteWhereIn(kCdfdTable, QStringLiteral("id"), ids);
}

} // namespace orv::app
