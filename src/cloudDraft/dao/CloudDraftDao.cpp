#include "cloudDraft/dao/CloudDraftDao.h"

#include "cloudDraft/dao/CloudDraftDbManager.h"
#include "cloudDraft/dao/CloudRecordJournal.h"
#include "cloudDraft/dao/DaoSupport.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/CloudDraft.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlRecord>

#include <iterator>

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

// The positions of the columns in a read's rows, found once per read: a
// lookup by name for every value of tens of thousands of rows costs more
// than the rest of the read.
struct CddPositions {
    int at[std::size(kCddColumns)];
    explicit CddPositions(const QSqlRecord& record)
    {
        for (size_t i = 0; i < std::size(kCddColumns); ++i)
            at[i] = record.indexOf(QLatin1String(kCddColumns[i]));
    }
};

CloudDraftFields cddRow(const QSqlQuery& query, const CddPositions& p)
{
    CloudDraftFields f;
    f.draftId = query.value(p.at[0]).toString();
    f.remoteDraftId = query.value(p.at[1]).toLongLong();
    f.remoteParentId = query.value(p.at[2]).toLongLong();
    f.userId = query.value(p.at[3]).toInt();
    f.version = query.value(p.at[4]).toLongLong();
    f.height = query.value(p.at[5]).toInt();
    f.width = query.value(p.at[6]).toInt();
    f.title = query.value(p.at[7]).toString();
    f.cover = query.value(p.at[8]).toString();
    f.fileSize = query.value(p.at[9]).toLongLong();
    f.parentId = query.value(p.at[10]).toString();
    f.createTime = query.value(p.at[11]).toLongLong();
    f.modifyTime = query.value(p.at[12]).toLongLong();
    f.updateTime = query.value(p.at[13]).toLongLong();
    f.recycleTime = query.value(p.at[14]).toLongLong();
    f.recycleId = query.value(p.at[15]).toString();
    f.localVersion = query.value(p.at[16]).toLongLong();
    f.uploadVersion = query.value(p.at[17]).toLongLong();
    f.downloadVersion = query.value(p.at[18]).toLongLong();
    f.downloadCloudFileList = query.value(p.at[19]).toString();
    f.isDelete = query.value(p.at[20]).toInt() == 1;
    f.draftType = query.value(p.at[21]).toInt();
    return f;
}

QVariant cddColumnValue(const CloudDraftFields& d, int column)
{
    switch (column) {
    case 0: return d.draftId;
    case 1: return d.remoteDraftId;
    case 2: return d.remoteParentId;
    case 3: return d.userId;
    case 4: return d.version;
    case 5: return d.height;
    case 6: return d.width;
    case 7: return d.title;
    case 8: return d.cover;
    case 9: return d.fileSize;
    case 10: return d.parentId;
    case 11: return d.createTime;
    case 12: return d.modifyTime;
    case 13: return d.updateTime;
    case 14: return d.recycleTime;
    case 15: return d.recycleId;
    case 16: return d.localVersion;
    case 17: return d.uploadVersion;
    case 18: return d.downloadVersion;
    case 19: return d.downloadCloudFileList;
    case 20: return d.isDelete ? 1 : 0;
    default: return d.draftType;
    }
}

} // namespace

CloudDraftDao::CloudDraftDao(QObject* parent)
    : QObject(parent)
    , m_tag(QStringLiteral("[CloudDraftDao]"))
{
}

QList<CloudDraftFields> CloudDraftDao::readFields(const QString& sql, const QVariantList& values, int limit,
                                                 bool* failed)
{
    if (failed)
        *failed = false;
    QList<CloudDraftFields> rows;
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    query.setForwardOnly(true);
    query.prepare(sql.arg(kCddTable));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning().noquote() << m_tag << "read failed:" << query.lastError().text();
        if (failed)
            *failed = true;
        return {};
    }
    const CddPositions positions(query.record());
    while ((limit < 0 || rows.size() < limit) && query.next())
        rows.append(cddRow(query, positions));
    query.finish();
    return rows;
}

QList<CloudDraft*> CloudDraftDao::readDrafts(const QString& sql, const QVariantList& values, int limit, bool* failed)
{
    const QList<CloudDraftFields> rows = readFields(sql, values, limit, failed);
    if (rows.isEmpty())
        return {};
    // The rows are plain values; the records are made on the GUI thread.
    // Only the GUI thread's own reads become the manager's children: a
    // worker frees its records while the GUI thread changes those children.
    QList<CloudDraft*> drafts;
    const bool forGuiThread = CloudDraftImplManager::isMainThread();
    CloudDraftImplManager::runOnMainThreadAndWait([&drafts, &rows, forGuiThread] {
        CloudDraftImplManager* parent = forGuiThread ? CloudDraftImplManager::instance() : nullptr;
        drafts.reserve(rows.size());
        for (const CloudDraftFields& row : std::as_const(rows)) {
            auto* draft = new CloudDraft(parent);
            draft->takeFields(row);
            drafts.append(draft);
        }
    });
    return drafts;
}

bool CloudDraftDao::readDeletedFlags(int userId, QHash<QString, bool>* flags)
{
    flags->clear();
    QSqlQuery query = CloudDraftDbManager::instance()->createQuery();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT draftId, isDelete FROM %1 WHERE userId = ?").arg(kCddTable));
    query.addBindValue(userId);
    if (!query.exec()) {
        qWarning().noquote() << m_tag << "read failed:" << query.lastError().text();
        return false;
    }
    while (query.next())
        flags->insert(query.value(0).toString(), query.value(1).toInt() != 0);
    query.finish();
    return true;
}

QList<CloudDraftFields> CloudDraftDao::getCloudDraftFields(int userId, bool deleted)
{
    return readFields(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND isDelete = ?"), {userId, deleted ? 1 : 0},
                      -1);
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

CloudDraft* CloudDraftDao::getDeletedCloudDraft(int userId, const QString& draftId, bool* failed)
{
    const QList<CloudDraft*> drafts = readDrafts(
        QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND draftId = ? AND isDelete = 1 LIMIT 1"),
        {userId, draftId}, 1, failed);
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
    QList<CloudDraftFields> rows;
    rows.reserve(drafts.size());
    for (const CloudDraft* draft : drafts) {
        if (draft)
            rows.append(draft->fields());
    }
    return insertOrUpdateCloudDraftFields(rows);
}

CloudDraftDao::WriteFeed& CloudDraftDao::writeFeed()
{
    static WriteFeed feed;
    return feed;
}

bool CloudDraftDao::insertOrUpdateCloudDraftFields(const QList<CloudDraftFields>& rows)
{
    if (rows.isEmpty())
        return false;
    QStringList ids;
    ids.reserve(rows.size());
    for (const CloudDraftFields& draft : rows)
        ids.append(draft.draftId);
    // A worker hands the change on while it holds the turn, so that changes
    // reach the GUI thread in the order they were made; the GUI thread, which
    // takes them at once, after it gave the turn back.
    const bool onGuiThread = CloudDraftImplManager::isMainThread();
    {
        const CloudDraftDbManager::WriteTurn turn;
        if (!turn || !writeRows(rows))
            return false;
        CloudRecordJournal::note(CloudRecordJournal::Drafts, ids);
        if (!onGuiThread && writeFeed())
            writeFeed()(rows, {});
    }
    if (onGuiThread && writeFeed())
        writeFeed()(rows, {});
    return true;
}

bool CloudDraftDao::writeRows(const QList<CloudDraftFields>& rows)
{
    QSqlDatabase db = CloudDraftDbManager::instance()->database();
    if (rows.isEmpty() || !db.isValid() || !db.isOpen())
        return false;
    const QStringList& texts = cddWriteTexts();
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 ( %2 ) VALUES ( %3 )").arg(kCddTable, texts[0], texts[1]);
    qDebug().noquote() << m_tag << "insertOrUpdateCloudDrafts count=" << rows.size()
                       << "first draftId=" << rows.first().draftId << "first userId=" << rows.first().userId;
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
            for (const CloudDraftFields& draft : rows)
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
    QStringList ids;
    for (const CloudDraft* draft : drafts) {
        if (draft)
            ids.append(draft->getDraftId());
    }
    return deleteCloudDraftsByIds(ids);
}

bool CloudDraftDao::deleteCloudDraftsByIds(const QStringList& ids)
{
    QVariantList values;
    values.reserve(ids.size());
    for (const QString& id : ids)
        values.append(id);
    const bool onGuiThread = CloudDraftImplManager::isMainThread();
    {
        const CloudDraftDbManager::WriteTurn turn;
        if (!turn || !dao::deleteWhereIn(kCddTable, QStringLiteral("draftId"), values))
            return false;
        CloudRecordJournal::note(CloudRecordJournal::Drafts, ids);
        if (!onGuiThread && writeFeed())
            writeFeed()({}, ids);
    }
    if (onGuiThread && writeFeed())
        writeFeed()({}, ids);
    return true;
}

} // namespace orv::app
