#include "cloudDraft/dao/CloudDraftDao.h"

#include "cloudDraft/dao/CloudDraftDbManager.h"
#include "cloudDraft/dao/DaoSupport.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/CloudDraft.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlRecord>

#include <stdexcept>

namespace orv::app {

namespace {

const QString kCddTable = QStringLiteral("cloud_draft");

const char* const kCddColumns[] = {"draftId",      "remoteDraftId", "remoteParentId", "userId",
                                   "version",      "height",        "width",          "title",
                                   "cover",        "fileSize",      "parentId",       "createTime",
                                   "modifyTime",   "updateTime",    "recycleTime",    "recycleId",
                                   "localVersion", "uploadVersion", "downloadVersion", "downloadCloudFileList",
                                   "isDelete",     "draftType"};

// The column and placeholder texts of the write, built once.
const QStringList& cddWriteTexts()
{
    static const QStringList texts = [] {
        QStringList columns;
        QStringList marks;
        for (const char* column : kCddColumns) {
            columns.append(QLatin1String(column));
            marks.append(QLatin1Char(':') + QLatin1String(column));
        }
        return QStringList{columns.join(QStringLiteral(" , ")), marks.join(QStringLiteral(" , "))};
    }();
    return texts;
}

void cddFill(CloudDraft* draft, const QSqlRecord& row)
{
    draft->setDraftId(row.value(QStringLiteral("draftId")).toString());
    draft->setRemoteDraftId(row.value(QStringLiteral("remoteDraftId")).toLongLong());
    draft->setRemoteParentId(row.value(QStringLiteral("remoteParentId")).toLongLong());
    draft->setUserId(row.value(QStringLiteral("userId")).toInt());
    draft->setVersion(row.value(QStringLiteral("version")).toLongLong());
    draft->setHeight(row.value(QStringLiteral("height")).toInt());
    draft->setWidth(row.value(QStringLiteral("width")).toInt());
    draft->setTitle(row.value(QStringLiteral("title")).toString());
    draft->setCover(row.value(QStringLiteral("cover")).toString());
    draft->setFileSize(row.value(QStringLiteral("fileSize")).toLongLong());
    draft->setParentId(row.value(QStringLiteral("parentId")).toString());
    draft->setCreateTime(row.value(QStringLiteral("createTime")).toLongLong());
    draft->setModifyTime(row.value(QStringLiteral("modifyTime")).toLongLong());
    draft->setUpdateTime(row.value(QStringLiteral("updateTime")).toLongLong());
    draft->setRecycleTime(row.value(QStringLiteral("recycleTime")).toLongLong());
    draft->setRecycleId(row.value(QStringLiteral("recycleId")).toString());
    draft->setLocalVersion(row.value(QStringLiteral("localVersion")).toLongLong());
    draft->setUploadVersion(row.value(QStringLiteral("uploadVersion")).toLongLong());
    draft->setDownloadVersion(row.value(QStringLiteral("downloadVersion")).toLongLong());
    draft->setDownloadCloudFileList(row.value(QStringLiteral("downloadCloudFileList")).toString());
    draft->setIsDelete(row.value(QStringLiteral("isDelete")).toInt() == 1);
    draft->setDraftType(row.value(QStringLiteral("draftType")).toInt());
}

QVariant cddColumnValue(const CloudDraft* draft, int column)
{
    switch (column) {
    case 0: return draft->getDraftId();
    case 1: return draft->getRemoteDraftId();
    case 2: return draft->getRemoteParentId();
    case 3: return draft->getUserId();
    case 4: return draft->getVersion();
    case 5: return draft->getHeight();
    case 6: return draft->getWidth();
    case 7: return draft->getTitle();
    case 8: return draft->getCover();
    case 9: return draft->getFileSize();
    case 10: return draft->getParentId();
    case 11: return draft->getCreateTime();
    case 12: return draft->getModifyTime();
    case 13: return draft->getUpdateTime();
    case 14: return draft->getRecycleTime();
    case 15: return draft->getRecycleId();
    case 16: return draft->getLocalVersion();
    case 17: return draft->getUploadVersion();
    case 18: return draft->getDownloadVersion();
    case 19: return draft->getDownloadCloudFileList();
    case 20: return draft->getIsDelete() ? 1 : 0;
    default: return draft->getDraftType();
    }
}

} // namespace

CloudDraftDao::CloudDraftDao(QObject* parent)
    : QObject(parent)
    , m_tag(QStringLiteral("[CloudDraftDao]"))
{
}

QList<CloudDraft*> CloudDraftDao::readDrafts(const QString& sql, const QVariantList& values, int limit)
{
    QList<QSqlRecord> rows;
    {
        QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
        query.prepare(sql.arg(kCddTable));
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            qWarning().noquote() << m_tag << "read failed:" << query.lastError().text();
            return {};
        }
        rows = dao::takeRows(query, limit);
    }
    if (rows.isEmpty())
        return {};
    // The rows are plain values now; the records are made on the GUI thread.
    // Only the GUI thread's own reads become the manager's children: a
    // worker frees its records while the GUI thread changes those children.
    QList<CloudDraft*> drafts;
    const bool forGuiThread = CloudDraftImplManager::isMainThread();
    CloudDraftImplManager::runOnMainThreadAndWait([&drafts, &rows, forGuiThread] {
        CloudDraftImplManager* parent = forGuiThread ? CloudDraftImplManager::instance() : nullptr;
        for (const QSqlRecord& row : std::as_const(rows)) {
            auto* draft = new CloudDraft(parent);
            cddFill(draft, row);
            drafts.append(draft);
        }
    });
    return drafts;
}

CloudDraft* CloudDraftDao::getCloudDraft(int userId, const QString& draftId)
{
    const QList<CloudDraft*> drafts = readDrafts(
        QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND draftId = ? AND isDelete = 0 LIMIT 1"),
        {userId, draftId}, 1);
    return drafts.value(0, nullptr);
}

QList<CloudDraft*> CloudDraftDao::getCloudDraftList(int userId)
{
    return readDrafts(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND isDelete = 0"), {userId}, -1);
}

CloudDraft* CloudDraftDao::getDeletedCloudDraft(int userId, const QString& draftId)
{
    const QList<CloudDraft*> drafts = readDrafts(
        QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND draftId = ? AND isDelete = 1 LIMIT 1"),
        {userId, draftId}, 1);
    return drafts.value(0, nullptr);
}

CloudDraft* CloudDraftDao::getDeletedCloudDraftByRemoteId(int userId, const QString& draftId, qint64 remoteDraftId)
{
    const QList<CloudDraft*> drafts = readDrafts(
        QStringLiteral(
            "SELECT * FROM %1 WHERE userId = ? AND draftId = ? AND remoteDraftId = ? AND isDelete = 1 LIMIT 1"),
        {userId, draftId, remoteDraftId}, 1);
    return drafts.value(0, nullptr);
}

QList<CloudDraft*> CloudDraftDao::getDeletedCloudDraftList(int userId)
{
    return readDrafts(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND isDelete = 1"), {userId}, -1);
}

bool CloudDraftDao::insertOrUpdateCloudDrafts(const QList<CloudDraft*>& drafts)
{
    QList<const CloudDraft*> rows;
    for (const CloudDraft* draft : drafts) {
        if (draft)
            rows.append(draft);
    }
    QSqlDatabase db = CloudDraftDbManager::instance()->database();
    if (rows.isEmpty() || !db.isValid() || !db.isOpen())
        return false;
    const QStringList& texts = cddWriteTexts();
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 ( %2 ) VALUES ( %3 )").arg(kCddTable, texts[0], texts[1]);
    qDebug().noquote() << m_tag << "insertOrUpdateCloudDrafts sql=" << sql;
    qDebug().noquote() << m_tag << "insertOrUpdateCloudDrafts count=" << rows.size()
                       << "first draftId=" << rows.first()->getDraftId() << "first userId=" << rows.first()->getUserId();
    if (!CloudDraftDbManager::beginWrite(db))
        return false;
    QSqlQuery query(db);
    try {
        if (!query.prepare(sql))
            throw std::runtime_error(query.lastError().text().toStdString());
        constexpr int kColumns = int(std::size(kCddColumns));
        for (int column = 0; column < kColumns; ++column) {
            QVariantList values;
            values.reserve(rows.size());
            for (const CloudDraft* draft : rows)
                values.append(cddColumnValue(draft, column));
            query.bindValue(QLatin1Char(':') + QLatin1String(kCddColumns[column]), values);
        }
        if (!query.execBatch()) {
            qWarning().noquote() << m_tag << "Batch failed:" << query.lastError().text()
                                 << query.lastError().driverText();
            query.finish();
            CloudDraftDbManager::rollback(db);
            return false;
        }
        query.finish();
        if (!CloudDraftDbManager::commit(db)) {
            qWarning().noquote() << m_tag << "Commit failed:" << db.lastError().text();
            CloudDraftDbManager::rollback(db);
            return false;
        }
    } catch (const std::runtime_error& error) {
        qWarning().noquote() << m_tag << "insertOrUpdateCloudDrafts exception:" << error.what();
        query.finish();
        CloudDraftDbManager::rollback(db);
        return false;
    }
    qDebug().noquote() << m_tag << "insertOrUpdateCloudDrafts success";
    return true;
}

bool CloudDraftDao::deleteCloudDrafts(const QList<CloudDraft*>& drafts)
{
    QVariantList ids;
    for (const CloudDraft* draft : drafts) {
        if (draft)
            ids.append(draft->getDraftId());
    }
    return dao::deleteWhereIn(kCddTable, QStringLiteral("draftId"), ids);
}

} // namespace orv::app
