#include "Database.h"

#include "DraftEntity.h"
#include "DraftFolderEntity.h"
#include "DraftsLog.h"
#include "EnginePaths.h"
#include "common/OrvLog.h"
#include "common/thread_facts.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

#include <mutex>

Q_LOGGING_CATEGORY(lcOrvDrafts, "orv.drafts")

namespace {

const QString kBrushPkg = QStringLiteral("tb_brushpkg");
const QString kBrushDefault = QStringLiteral("tb_brushDefault");
const QString kBrushUser = QStringLiteral("tb_brushUser");
const QString kDraft = QStringLiteral("tb_draft");
const QString kDraftFolder = QStringLiteral("tb_draftFolder");
const QString kKv = QStringLiteral("tb_kv");

const char* const kCreateStatements[][2] = {
    {"tb_brushpkg", "id text not null primary key, params blob not null"},
    {"tb_brushDefault", "id text not null primary key, pkg_id text not null, params blob not null"},
    {"tb_brushUser", "id text not null primary key, pkg_id text not null, params blob not null, diff blob default null"},
    {"tb_draft", "id text not null primary key, user_id integer, folder_id text default '', params blob not null"},
    {"tb_draftFolder", "id text not null primary key, user_id integer, params blob not null"},
    {"tb_kv", "k text not null primary key, v text default ''"},
};

std::mutex g_codecMutex;
Database::BrushCodec g_codec;

Database::BrushCodec brushCodec()
{
    std::lock_guard<std::mutex> lock(g_codecMutex);
    return g_codec;
}

// The calling thread's connection; closed and unregistered when the thread
// ends.
struct ThreadConnection {
    QString name;
    QString file;

    ~ThreadConnection() { drop(); }

    void drop()
    {
        if (name.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        name.clear();
        file.clear();
    }
};

thread_local ThreadConnection t_connection;

// Finishes and clears the query on every way out of an operation.
struct QueryGuard {
    explicit QueryGuard(const QSqlDatabase& db) : query(db) {}
    ~QueryGuard()
    {
        if (query.isActive())
            query.finish();
        query.clear();
    }
    QSqlQuery query;
};

enum LogForm { LogFull, LogWithCode, LogInfoOnly };

void logFailure(const char* op, const char* logTag, const QString& sql, const QSqlError& error, LogForm form)
{
    if (form == LogWithCode)
        qCInfo(lcOrvDrafts).noquote() << op << sql << error.text() << error.nativeErrorCode();
    else
        qCInfo(lcOrvDrafts).noquote() << op << sql << error.text();
    if (form == LogInfoOnly)
        return;
    OrvLog(logTag, __LINE__, sql, false);
    OrvLog(logTag, __LINE__, error.text(), false);
}

// The driver binds a null string or byte array as SQL NULL, which the
// "not null" columns refuse; an empty value is stored as empty.
QVariant bindable(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QStringLiteral(""));
    if (value.typeId() == QMetaType::QByteArray && value.toByteArray().isNull())
        return QVariant(QByteArray("", 0));
    return value;
}

QVariant bindable(const QVariantList& column)
{
    QVariantList values;
    values.reserve(column.size());
    for (const QVariant& value : column)
        values << bindable(value);
    return values;
}

// Prepares sql, binds values by position and runs it.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return false;
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, bindable(values.at(i)));
    return query.exec();
}

bool exec(const char* op, const QString& sql, const QVariantList& values, LogForm form = LogFull,
          const char* logTag = nullptr, QString* errorText = nullptr)
{
    QueryGuard guard(Database::getDb());
    if (run(guard.query, sql, values))
        return true;
    const QSqlError error = guard.query.lastError();
    logFailure(op, logTag ? logTag : op, sql, error, form);
    if (errorText)
        *errorText = error.text();
    return false;
}

QString replaceInto(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QString sql = QStringLiteral("replace into %1 (").arg(table) + columns.join(QLatin1Char(','))
        + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    return sql;
}

QString brushStatement(bool isDefault)
{
    return isDefault ? QStringLiteral("replace into %1 (%2,%3,%4) values (?,?,?)")
                           .arg(kBrushDefault, QStringLiteral("id"), QStringLiteral("pkg_id"), QStringLiteral("params"))
                     : QStringLiteral("replace into %1 (%2,%3,%4,%5) values (?,?,?,?)")
                           .arg(kBrushUser, QStringLiteral("id"), QStringLiteral("pkg_id"), QStringLiteral("params"),
                                QStringLiteral("diff"));
}

QString deleteById(const QString& table, const QString& column)
{
    return QStringLiteral("delete from %1 where %2=?").arg(table, column);
}

// Every row of a table, as the columns asked for.
template <class RowFn>
void selectAll(const char* op, const QString& table, RowFn&& onRow)
{
    QueryGuard guard(Database::getDb());
    const QString sql = QStringLiteral("select * from %1").arg(table);
    if (!run(guard.query, sql, {})) {
        logFailure(op, op, sql, guard.query.lastError(), LogFull);
        return;
    }
    while (guard.query.next())
        onRow(guard.query);
}

// Takes the write lock at once: a deferred transaction that reads first can
// fail on its first write without waiting out the busy timeout.
bool beginImmediate(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    qCInfo(lcOrvDrafts) << "Failed to start transaction:" << query.lastError().text();
    return false;
}

} // namespace

void configureDatabaseConnection(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(Database::kBusyTimeoutMs)))
        qCWarning(lcOrvDrafts) << "set sqlite busy_timeout failed" << query.lastError().text();
}

void installEngineDatabase()
{
    engineServices().keyValueStore = []() -> KeyValueStore* { return Database::getInstance(); };
}

QString Database::filePath()
{
    return QDir(orv::paths::underWorkRoot(QStringLiteral("db"))).filePath(QStringLiteral("orvina_eng5.db"));
}

QSqlDatabase Database::getDb()
{
    const QString file = filePath();
    ThreadConnection& current = t_connection;
    if (!current.name.isEmpty()) {
        // A connection to another work root's file is of no use any more.
        if (current.file == file) {
            QSqlDatabase db = QSqlDatabase::database(current.name, false);
            if (db.isOpen())
                return db;
            if (db.open()) {
                configureDatabaseConnection(db);
                return db;
            }
        }
        current.drop();
    }

    // The brush library may reach the store before the work folders exist;
    // SQLite makes the file but not its folder.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString name = QStringLiteral("orvina_eng_db_%1_%2")
                             .arg(orv::platform::GetCurrentThreadId())
                             .arg(QUuid::createUuid().toString(QUuid::Id128));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            current.name = name;
            current.file = file;
            qCInfo(lcOrvDrafts) << "engine db open ok" << name;
            configureDatabaseConnection(db);
            return db;
        }
        qCInfo(lcOrvDrafts) << "engine db open fail" << name << db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return QSqlDatabase();
}

void Database::setBrushCodec(const BrushCodec& codec)
{
    std::lock_guard<std::mutex> lock(g_codecMutex);
    g_codec = codec;
}

void Database::onInit()
{
    for (const auto& table : kCreateStatements) {
        const QString sql = QStringLiteral("create table if not exists %1 (%2)")
                                .arg(QLatin1String(table[0]), QLatin1String(table[1]));
        exec("Database::onInit", sql, {});
    }
    setKeyValue(QStringLiteral("db_vc"), QStringLiteral("1"));
}

bool Database::addOrUpdateBrush(BrushWraper* brush, bool isDefault)
{
    const BrushCodec codec = brushCodec();
    if (!brush || !codec.toRow) {
        qCInfo(lcOrvDrafts) << "Database::addOrUpdateBrush no brush or no brush codec";
        return false;
    }
    const BrushRow row = codec.toRow(brush);
    QVariantList values{row.id, row.pkgId, row.params};
    if (!isDefault)
        values << row.diff;
    return exec("Database::addOrUpdateBrush", brushStatement(isDefault), values);
}

bool Database::addOrUpdateBrushes(const QList<BrushWraper*>& brushes, bool isDefault)
{
    if (brushes.isEmpty())
        return true;
    const BrushCodec codec = brushCodec();
    if (!codec.toRow) {
        qCInfo(lcOrvDrafts) << "Database::addOrUpdateBrushes no brush codec";
        return false;
    }
    QList<BrushRow> rows;
    rows.reserve(brushes.size());
    for (BrushWraper* brush : brushes)
        rows << (brush ? codec.toRow(brush) : BrushRow{});
    return addOrUpdateBrushRows(rows, isDefault);
}

bool Database::addOrUpdateBrushRows(const QList<BrushRow>& rows, bool isDefault)
{
    if (rows.isEmpty())
        return true;
    QSqlDatabase db = getDb();
    if (!beginImmediate(db))
        return false;
    auto rollback = [&db] {
        QSqlQuery query(db);
        query.exec(QStringLiteral("ROLLBACK"));
    };
    const QString sql = brushStatement(isDefault);
    {
        QueryGuard guard(db);
        if (!guard.query.prepare(sql)) {
            qCInfo(lcOrvDrafts) << "Failed to prepare query:" << sql << guard.query.lastError().text();
            guard.query.clear();
            rollback();
            return false;
        }
        QVariantList ids, pkgIds, params, diffs;
        for (const BrushRow& row : rows) {
            ids << row.id;
            pkgIds << row.pkgId;
            params << row.params;
            diffs << row.diff;
        }
        guard.query.addBindValue(bindable(ids));
        guard.query.addBindValue(bindable(pkgIds));
        guard.query.addBindValue(bindable(params));
        if (!isDefault)
            guard.query.addBindValue(diffs);
        if (!guard.query.execBatch()) {
            qCInfo(lcOrvDrafts).noquote() << "Database::addOrUpdateBrushes Batch exec failed:"
                                          << guard.query.lastError().text() << "| Total count:" << rows.size();
            guard.query.clear();
            rollback();
            return false;
        }
    }
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        qCInfo(lcOrvDrafts) << "Failed to commit transaction:" << commit.lastError().text();
        rollback();
        return false;
    }
    return true;
}

bool Database::addOrUpdateUserBrushData(const QString& id, const QString& pkgId, const QByteArray& params,
                                        const QByteArray& diff)
{
    return exec("Database::addOrUpdateUserBrushData", brushStatement(false), {id, pkgId, params, diff});
}

bool Database::addOrUpdateBrushPkg(BrushPackageEntity* pkg)
{
    const BrushCodec codec = brushCodec();
    if (!pkg || !codec.packageId || !codec.packageJson) {
        qCInfo(lcOrvDrafts) << "Database::addOrUpdateBrushPkg no package or no brush codec";
        return false;
    }
    return exec("Database::addOrUpdateBrushPkg", replaceInto(kBrushPkg, {QStringLiteral("id"), QStringLiteral("params")}),
                {codec.packageId(pkg), codec.packageJson(pkg)});
}

void Database::deleteBrushPkg(const QString& id)
{
    exec("Database::deleteBrushPkg", deleteById(kBrushPkg, QStringLiteral("id")), {id});
}

void Database::deleteBrushes(const QList<QString>& ids)
{
    if (ids.isEmpty())
        return;
    QStringList marks;
    QVariantList values;
    for (const QString& id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    for (const QString& table : {kBrushDefault, kBrushUser}) {
        const QString sql =
            QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)").arg(table, QStringLiteral("id"), marks.join(QLatin1Char(',')));
        QueryGuard guard(getDb());
        if (!guard.query.prepare(sql)) {
            qCInfo(lcOrvDrafts) << "Database::deleteBrushes prepare" << sql << guard.query.lastError().text();
            return;
        }
        for (int i = 0; i < values.size(); ++i)
            guard.query.bindValue(i, bindable(values.at(i)));
        if (!guard.query.exec())
            logFailure("Database::deleteBrushes", "Database::deleteBrushes", sql, guard.query.lastError(), LogFull);
    }
}

QList<BrushPackageEntity*> Database::getBrushPkgs()
{
    QList<BrushPackageEntity*> packages;
    const BrushCodec codec = brushCodec();
    if (!codec.packageFromJson)
        return packages;
    selectAll("Database::getBrushPkgs", kBrushPkg, [&](QSqlQuery& q) {
        if (BrushPackageEntity* pkg = codec.packageFromJson(q.value(QStringLiteral("params")).toByteArray()))
            packages << pkg;
    });
    return packages;
}

void Database::getBrushRows(QList<BrushRow>& userRows, QList<BrushRow>& presetRows)
{
    auto reader = [](QList<BrushRow>& out, bool withDiff) {
        return [&out, withDiff](QSqlQuery& q) {
            BrushRow row;
            row.id = q.value(QStringLiteral("id")).toString();
            row.pkgId = q.value(QStringLiteral("pkg_id")).toString();
            row.params = q.value(QStringLiteral("params")).toByteArray();
            if (withDiff)
                row.diff = q.value(QStringLiteral("diff")).toByteArray();
            if (!row.params.isEmpty())
                out << row;
        };
    };
    selectAll("Database::getBrushes", kBrushDefault, reader(presetRows, false));
    selectAll("Database::getBrushes", kBrushUser, reader(userRows, true));
}

void Database::getBrushes(QList<BrushWraper*>& userBrushes, QList<BrushWraper*>& presetBrushes)
{
    const BrushCodec codec = brushCodec();
    if (!codec.fromRow)
        return;
    QList<BrushRow> userRows, presetRows;
    getBrushRows(userRows, presetRows);
    for (const BrushRow& row : presetRows) {
        if (BrushWraper* brush = codec.fromRow(row.params, QByteArray()))
            presetBrushes << brush;
    }
    for (const BrushRow& row : userRows) {
        if (BrushWraper* brush = codec.fromRow(row.params, row.diff))
            userBrushes << brush;
    }
}

bool Database::addOrUpdateDraft(DraftEntity* draft, QString* errorText)
{
    if (!draft)
        return false;
    // A draft still being imported gets its row when it is adopted whole:
    // a row stored earlier would list what a killed import left half-made.
    if (draft->importing)
        return true;
    const ExportDraftInfo info = draft->infoSnapshot();
    QByteArray params(int(info.ByteSizeLong()), Qt::Uninitialized);
    info.SerializeToArray(params.data(), params.size());
    return exec("Database::addOrUpdateDraft",
                replaceInto(kDraft, {QStringLiteral("id"), QStringLiteral("user_id"), QStringLiteral("folder_id"),
                                     QStringLiteral("params")}),
                {QString::fromStdString(info.foldername()), info.userid(),
                 QString::fromStdString(info.parentfolderid()), params},
                LogWithCode, nullptr, errorText);
}

bool Database::deleteDraft(const QString& id)
{
    return exec("Database::deleteDraft", deleteById(kDraft, QStringLiteral("id")), {id}, LogWithCode);
}

QList<DraftEntity*> Database::getDrafts()
{
    QList<DraftEntity*> drafts;
    selectAll("Database::getDrafts", kDraft, [&](QSqlQuery& q) {
        if (DraftEntity* draft = DraftEntity::fromDatabase(q.value(QStringLiteral("id")).toString(),
                                                           q.value(QStringLiteral("params")).toByteArray()))
            drafts << draft;
    });
    return drafts;
}

bool Database::addOrUpdateDraftFolder(DraftFolderEntity* folder)
{
    if (!folder)
        return false;
    return exec("Database::addOrUpdateDraftFolde",
                replaceInto(kDraftFolder, {QStringLiteral("id"), QStringLiteral("user_id"), QStringLiteral("params")}),
                {folder->id(), folder->userId(), folder->toJson()}, LogWithCode, "Database::addOrUpdateDraftFolder");
}

bool Database::deleteDraftFolder(const QString& id)
{
    return exec("Database::deleteDraftFolder", deleteById(kDraftFolder, QStringLiteral("id")), {id}, LogWithCode);
}

QList<DraftFolderEntity*> Database::getDraftFolders()
{
    QList<DraftFolderEntity*> folders;
    selectAll("Database::getDraftFolders", kDraftFolder, [&](QSqlQuery& q) {
        folders << DraftFolderEntity::fromJson(q.value(QStringLiteral("params")).toByteArray());
    });
    return folders;
}

QString Database::getKeyValue(const QString& key)
{
    QueryGuard guard(getDb());
    const QString sql = QStringLiteral("select %1 from %2 where %3=?").arg(QStringLiteral("v"), kKv, QStringLiteral("k"));
    if (!run(guard.query, sql, {key})) {
        logFailure("Database::getKeyValue", "Database::getKeyValue", sql, guard.query.lastError(), LogWithCode);
        return {};
    }
    return guard.query.next() ? guard.query.value(0).toString() : QString();
}

void Database::setKeyValue(const QString& key, const QString& value)
{
    exec("Database::setKeyValue", replaceInto(kKv, {QStringLiteral("k"), QStringLiteral("v")}), {key, value},
         LogWithCode);
}

bool Database::deleteKeyValue(const QString& key)
{
    return exec("Database::deleteKeyValue", deleteById(kKv, QStringLiteral("k")), {key}, LogInfoOnly);
}

Database::Transaction::Transaction()
{
    QSqlDatabase db = getDb();
    m_active = db.isOpen() && beginImmediate(db);
}

Database::Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

bool Database::Transaction::commit()
{
    if (!m_active)
        return false;
    QSqlQuery query(getDb());
    if (query.exec(QStringLiteral("COMMIT"))) {
        m_active = false;
        return true;
    }
    qCInfo(lcOrvDrafts) << "Failed to commit transaction:" << query.lastError().text();
    rollback();
    return false;
}

void Database::Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    QSqlQuery query(getDb());
    if (!query.exec(QStringLiteral("ROLLBACK")))
        qCInfo(lcOrvDrafts) << "Failed to roll back transaction:" << query.lastError().text();
}
