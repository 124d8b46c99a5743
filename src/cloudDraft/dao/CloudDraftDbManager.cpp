#include "cloudDraft/dao/CloudDraftDbManager.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/common/DatabaseUpdater.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlError>
#include <QThread>
#include <QThreadStorage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace orv::app {

namespace {

const char* const kCdbmTableStatements[] = {
    "CREATE TABLE cloud_draft_file (id INTEGER PRIMARY KEY AUTOINCREMENT, userId INTEGER, version INTEGER, "
    "fileLength INTEGER, draftId TEXT, md5 TEXT, localPath TEXT, cloudPath TEXT)",
    "CREATE TABLE cloud_draft (draftId TEXT PRIMARY KEY, remoteDraftId INTEGER,remoteParentId INTEGER, userId "
    "INTEGER, version INTEGER, height INTEGER, width INTEGER, title TEXT,cover TEXT, fileSize INTEGER, parentId "
    "TEXT,createTime INTEGER, modifyTime INTEGER, updateTime INTEGER,recycleTime INTEGER, recycleId TEXT, "
    "localVersion INTEGER,uploadVersion INTEGER, downloadVersion INTEGER, downloadCloudFileList TEXT,isDelete "
    "BOOLEAN)",
    "CREATE TABLE cloud_draft_file_task (id INTEGER PRIMARY KEY AUTOINCREMENT, userId INTEGER, draftId TEXT, "
    "version INTEGER, md5 TEXT, fileLength INTEGER, localPath TEXT, localUploadTmpPath TEXT,cloudPath TEXT, "
    "status INTEGER, currentLength INTEGER,isUpload BOOLEAN)",
    "CREATE TABLE cloud_draft_folder (id TEXT PRIMARY KEY, parentId TEXT, remoteId INTEGER, remoteParentId "
    "INTEGER, version INTEGER, name TEXT, createTime INTEGER, modifyTime INTEGER,userId INTEGER, recycleTime "
    "INTEGER, recycleId TEXT,isShow BOOLEAN, isDelete INTEGER)",
    "CREATE TABLE draft_and_folder_modify_record (id INTEGER PRIMARY KEY AUTOINCREMENT, userId INTEGER, type "
    "INTEGER, time INTEGER, param1 TEXT, param2 TEXT, param3 TEXT, param4 TEXT, param5 TEXT)",
};

const char* const kCdbmTableNames[] = {"cloud_draft_file", "cloud_draft", "cloud_draft_file_task",
                                       "cloud_draft_folder", "draft_and_folder_modify_record"};

const char* const kCdbmIndexStatements[] = {
    "CREATE INDEX IF NOT EXISTS idx_draft_userId ON cloud_draft(userId)",
    "CREATE INDEX IF NOT EXISTS idx_draft_draftId ON cloud_draft(draftId)",
    "CREATE INDEX IF NOT EXISTS idx_folder_userId ON cloud_draft_folder(userId)",
    "CREATE INDEX IF NOT EXISTS idx_file_userId ON cloud_draft_file(userId)",
    "CREATE INDEX IF NOT EXISTS idx_file_draftId ON cloud_draft_file(draftId)",
    "CREATE INDEX IF NOT EXISTS idx_task_userId ON cloud_draft_file_task(userId)",
    "CREATE INDEX IF NOT EXISTS idx_task_draftId ON cloud_draft_file_task(draftId)",
};

// A worker thread's connection; the thread storage deletes it when the
// thread ends, which removes the connection with it.
struct CdbmThreadConnection {
    QString name;
    int generation = -1;

    ~CdbmThreadConnection()
    {
        if (!name.isEmpty())
            QSqlDatabase::removeDatabase(name);
    }
};

QThreadStorage<CdbmThreadConnection*>& cdbmThreadConnections()
{
    static QThreadStorage<CdbmThreadConnection*> storage;
    return storage;
}

bool cdbmOpenConnection(QSqlDatabase& db)
{
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(CloudDraftDbManager::kBusyTimeoutMs));
    if (db.open())
        return true;
    qWarning().noquote() << "[CloudDraftDb] cannot open" << db.databaseName() << ":" << db.lastError().text();
    return false;
}

enum class CdbmFileState { Sound, Damaged, Unknown };

// SQLite's own verdicts on the file itself; a locked or busy file is not
// damaged.
bool cdbmIsDamageCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        return false;
    const int primary = code & 0xff;
    return primary == 11 /* SQLITE_CORRUPT */ || primary == 26 /* SQLITE_NOTADB */;
}

CdbmFileState cdbmCheckFile(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        const QSqlError error = query.lastError();
        qWarning().noquote() << "[CloudDraftDb] quick check failed:" << error.text();
        return cdbmIsDamageCode(error) ? CdbmFileState::Damaged : CdbmFileState::Unknown;
    }
    QStringList problems;
    while (query.next())
        problems.append(query.value(0).toString());
    if (query.lastError().isValid() && cdbmIsDamageCode(query.lastError()))
        return CdbmFileState::Damaged;
    if (problems == QStringList{QStringLiteral("ok")})
        return CdbmFileState::Sound;
    qWarning().noquote() << "[CloudDraftDb] quick check found:" << problems.mid(0, 5).join(QStringLiteral("; "));
    return problems.isEmpty() ? CdbmFileState::Unknown : CdbmFileState::Damaged;
}

// Moves the damaged file and its journal files aside under one new name.
bool cdbmSetAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString target = path + QStringLiteral(".broken-") + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".broken-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) {
        qWarning().noquote() << "[CloudDraftDb] cannot move the damaged database aside:" << path;
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side) && !QFile::rename(side, target + QLatin1String(suffix)))
            QFile::remove(side);
    }
    qWarning().noquote() << "[CloudDraftDb] damaged database moved aside to" << target;
    return true;
}

bool cdbmRun(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    const bool ok = query.exec(sql);
    if (!ok)
        qWarning().noquote() << "[CloudDraftDb]" << sql << "failed:" << query.lastError().text();
    return ok;
}

// The queue of this process's writers; the one in front has the turn.
struct CdbmWriteTurns {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<quint64> queue;
    quint64 next = 0;
};

CdbmWriteTurns& cdbmWriteTurns()
{
    static CdbmWriteTurns turns;
    return turns;
}

// How many turns the thread holds: a turn asked for while one is held is
// that one. tTransactionTurn is the turn of an open write transaction.
thread_local int tTurnDepth = 0;
thread_local bool tTransactionTurn = false;

bool cdbmTakeTurn()
{
    if (tTurnDepth > 0) {
        ++tTurnDepth;
        return true;
    }
    CdbmWriteTurns& turns = cdbmWriteTurns();
    std::unique_lock lock(turns.mutex);
    const quint64 mine = turns.next++;
    turns.queue.push_back(mine);
    const bool came = turns.changed.wait_for(lock, std::chrono::milliseconds(CloudDraftDbManager::kBusyTimeoutMs),
                                             [&] { return turns.queue.front() == mine; });
    if (!came) {
        // Not in front, so leaving changes no one's turn.
        turns.queue.erase(std::find(turns.queue.begin(), turns.queue.end(), mine));
        qWarning().noquote() << "[CloudDraftDb] no turn to write within" << CloudDraftDbManager::kBusyTimeoutMs
                             << "ms: other writers of this program kept the database";
        return false;
    }
    tTurnDepth = 1;
    return true;
}

void cdbmGiveTurn()
{
    if (tTurnDepth <= 0 || --tTurnDepth > 0)
        return;
    CdbmWriteTurns& turns = cdbmWriteTurns();
    {
        std::lock_guard lock(turns.mutex);
        turns.queue.pop_front();
    }
    turns.changed.notify_all();
}

void cdbmEndTransactionTurn()
{
    if (!tTransactionTurn)
        return;
    tTransactionTurn = false;
    cdbmGiveTurn();
}

} // namespace

CloudDraftDbManager::WriteTurn::WriteTurn()
    : m_held(cdbmTakeTurn())
{
}

CloudDraftDbManager::WriteTurn::~WriteTurn()
{
    if (m_held)
        cdbmGiveTurn();
}

CloudDraftDbManager::CloudDraftDbManager(QObject* parent)
    : QObject(parent)
{
}

CloudDraftDbManager* CloudDraftDbManager::instance()
{
    static CloudDraftDbManager* const manager = new CloudDraftDbManager();
    return manager;
}

QString CloudDraftDbManager::databasePath()
{
    return CommonParams::instance()->getDbPath();
}

QString CloudDraftDbManager::openedPath() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void CloudDraftDbManager::closeMain()
{
    m_query = QSqlQuery();
    if (m_mainAdded) {
        {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnectionName), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(kConnectionName));
        m_mainAdded = false;
    }
}

bool CloudDraftDbManager::openMain(const QString& path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnectionName));
    m_mainAdded = true;
    db.setDatabaseName(path);
    return cdbmOpenConnection(db);
}

bool CloudDraftDbManager::open()
{
    closeMain();
    const QString path = databasePath();
    // Connections of other threads reopen once the file is settled (a
    // damaged one moved aside and replaced), on the new number.
    struct Settled {
        CloudDraftDbManager* manager;
        QString path;
        ~Settled()
        {
            {
                QMutexLocker lock(&manager->m_mutex);
                manager->m_path = path;
            }
            ++manager->m_generation;
        }
    } settled{this, path};
    if (!openMain(path))
        return false;
    {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnectionName), false);
        if (cdbmCheckFile(db) == CdbmFileState::Damaged) {
            db.close();
            db = QSqlDatabase();
            closeMain();
            if (!cdbmSetAside(path))
                return false;
            if (!openMain(path))
                return false;
        }
    }
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnectionName), false);
    // WAL lets the GUI thread read while a worker writes; it stays set in
    // the file.
    QSqlQuery wal(db);
    if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        qWarning().noquote() << "[CloudDraftDb] cannot switch to WAL:" << wal.lastError().text();
    wal.finish();
    m_query = QSqlQuery(db);
    return true;
}

bool CloudDraftDbManager::exec(const QString& sql)
{
    if (!m_mainAdded)
        return false;
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnectionName), false);
    if (!db.isValid() || (!db.isOpen() && !cdbmOpenConnection(db)))
        return false;
    beginWrite(db);
    const bool ok = m_query.exec(sql);
    m_query.finish();
    if (!commit(db))
        rollback(db);
    return ok;
}

bool CloudDraftDbManager::createSchema()
{
    open();
    for (const char* statement : kCdbmTableStatements)
        exec(QLatin1String(statement));
    for (const char* statement : kCdbmIndexStatements)
        exec(QLatin1String(statement));
    const bool current = DatabaseUpdater::instance()->checkeUpdate();
    if (!m_mainAdded)
        return false;
    QSqlDatabase db = database();
    for (const char* table : kCdbmTableNames) {
        if (!DatabaseUpdater::checkTableExists(db, QLatin1String(table)))
            return false;
    }
    return current;
}

QSqlDatabase CloudDraftDbManager::database()
{
    if (CloudDraftImplManager::isMainThread()) {
        if (!m_mainAdded)
            open();
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnectionName), false);
        if (db.isValid() && !db.isOpen())
            cdbmOpenConnection(db);
        return db;
    }
    QThreadStorage<CdbmThreadConnection*>& storage = cdbmThreadConnections();
    if (!storage.hasLocalData()) {
        // Names never repeat, so a new thread never meets a connection
        // another thread made, even when it gets a reused thread id.
        static std::atomic<quint64> serial{0};
        auto* connection = new CdbmThreadConnection;
        connection->name = QLatin1String(kConnectionName)
                           + QStringLiteral("0x%1_%2")
                                 .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16)
                                 .arg(++serial);
        storage.setLocalData(connection);
    }
    CdbmThreadConnection* connection = storage.localData();
    const int generation = m_generation.load();
    if (connection->generation != generation) {
        if (QSqlDatabase::contains(connection->name))
            QSqlDatabase::removeDatabase(connection->name);
        QString path = openedPath();
        if (path.isEmpty())
            path = databasePath();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection->name);
        db.setDatabaseName(path);
        connection->generation = generation;
        cdbmOpenConnection(db);
        return db;
    }
    QSqlDatabase db = QSqlDatabase::database(connection->name, false);
    if (db.isValid() && !db.isOpen())
        cdbmOpenConnection(db);
    return db;
}

QSqlQuery CloudDraftDbManager::createQuery()
{
    return QSqlQuery(database());
}

bool CloudDraftDbManager::beginWrite(QSqlDatabase& db)
{
    // A transaction already open keeps its turn; SQLite refuses the nested
    // BEGIN.
    if (tTransactionTurn)
        return cdbmRun(db, QStringLiteral("BEGIN IMMEDIATE"));
    if (!cdbmTakeTurn())
        return false;
    if (!cdbmRun(db, QStringLiteral("BEGIN IMMEDIATE"))) {
        cdbmGiveTurn();
        return false;
    }
    tTransactionTurn = true;
    return true;
}

bool CloudDraftDbManager::commit(QSqlDatabase& db)
{
    if (!cdbmRun(db, QStringLiteral("COMMIT"))) {
        rollback(db);
        return false;
    }
    cdbmEndTransactionTurn();
    return true;
}

void CloudDraftDbManager::rollback(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("ROLLBACK"));
    cdbmEndTransactionTurn();
}

} // namespace orv::app
