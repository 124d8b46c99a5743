// The cloud draft database as the sqlite3 command line sees it: created with
// its tables, indexes and version; an older file upgraded in place; a
// damaged file set aside and started again.

#include "cloud_db_fixture.h"

#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/model/CloudDraft.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

using namespace orv::test::clouddb;
using orv::app::CloudDraft;
using orv::app::CloudDraftDaoManager;

namespace {

const QString kDbOldDraftTable = QStringLiteral(
    "CREATE TABLE cloud_draft (draftId TEXT PRIMARY KEY, remoteDraftId INTEGER,remoteParentId INTEGER, userId "
    "INTEGER, version INTEGER, height INTEGER, width INTEGER, title TEXT,cover TEXT, fileSize INTEGER, parentId "
    "TEXT,createTime INTEGER, modifyTime INTEGER, updateTime INTEGER,recycleTime INTEGER, recycleId TEXT, "
    "localVersion INTEGER,uploadVersion INTEGER, downloadVersion INTEGER, downloadCloudFileList TEXT,isDelete "
    "BOOLEAN)");

struct DbTableCase {
    const char* table;
    const char* createText;
    QStringList columns; // "name TYPE"
};

std::vector<DbTableCase> dbTableCases()
{
    return {
        {"cloud_draft", nullptr,
         {"draftId TEXT", "remoteDraftId INTEGER", "remoteParentId INTEGER", "userId INTEGER", "version INTEGER",
          "height INTEGER", "width INTEGER", "title TEXT", "cover TEXT", "fileSize INTEGER", "parentId TEXT",
          "createTime INTEGER", "modifyTime INTEGER", "updateTime INTEGER", "recycleTime INTEGER", "recycleId TEXT",
          "localVersion INTEGER", "uploadVersion INTEGER", "downloadVersion INTEGER", "downloadCloudFileList TEXT",
          "isDelete BOOLEAN", "draftType INTEGER"}},
        {"cloud_draft_file",
         "CREATE TABLE cloud_draft_file (id INTEGER PRIMARY KEY AUTOINCREMENT, userId INTEGER, version INTEGER, "
         "fileLength INTEGER, draftId TEXT, md5 TEXT, localPath TEXT, cloudPath TEXT)",
         {"id INTEGER", "userId INTEGER", "version INTEGER", "fileLength INTEGER", "draftId TEXT", "md5 TEXT",
          "localPath TEXT", "cloudPath TEXT"}},
        {"cloud_draft_file_task",
         "CREATE TABLE cloud_draft_file_task (id INTEGER PRIMARY KEY AUTOINCREMENT, userId INTEGER, draftId TEXT, "
         "version INTEGER, md5 TEXT, fileLength INTEGER, localPath TEXT, localUploadTmpPath TEXT,cloudPath TEXT, "
         "status INTEGER, currentLength INTEGER,isUpload BOOLEAN)",
         {"id INTEGER", "userId INTEGER", "draftId TEXT", "version INTEGER", "md5 TEXT", "fileLength INTEGER",
          "localPath TEXT", "localUploadTmpPath TEXT", "cloudPath TEXT", "status INTEGER", "currentLength INTEGER",
          "isUpload BOOLEAN"}},
        {"cloud_draft_folder",
         "CREATE TABLE cloud_draft_folder (id TEXT PRIMARY KEY, parentId TEXT, remoteId INTEGER, remoteParentId "
         "INTEGER, version INTEGER, name TEXT, createTime INTEGER, modifyTime INTEGER,userId INTEGER, recycleTime "
         "INTEGER, recycleId TEXT,isShow BOOLEAN, isDelete INTEGER)",
         {"id TEXT", "parentId TEXT", "remoteId INTEGER", "remoteParentId INTEGER", "version INTEGER", "name TEXT",
          "createTime INTEGER", "modifyTime INTEGER", "userId INTEGER", "recycleTime INTEGER", "recycleId TEXT",
          "isShow BOOLEAN", "isDelete INTEGER"}},
        {"draft_and_folder_modify_record",
         "CREATE TABLE draft_and_folder_modify_record (id INTEGER PRIMARY KEY AUTOINCREMENT, userId INTEGER, type "
         "INTEGER, time INTEGER, param1 TEXT, param2 TEXT, param3 TEXT, param4 TEXT, param5 TEXT)",
         {"id INTEGER", "userId INTEGER", "type INTEGER", "time INTEGER", "param1 TEXT", "param2 TEXT", "param3 TEXT",
          "param4 TEXT", "param5 TEXT"}},
    };
}

// The tables of a build that predates the draft kind, with a few rows.
QString dbOldSchemaWithRows(const QString& extra)
{
    QString script = kDbOldDraftTable + QStringLiteral(";\n");
    for (const DbTableCase& c : dbTableCases()) {
        if (c.createText)
            script += QLatin1String(c.createText) + QStringLiteral(";\n");
    }
    script += QStringLiteral(
        "INSERT INTO cloud_draft (draftId, remoteDraftId, userId, version, title, isDelete, localVersion) VALUES "
        "('d''1', 11, 7, 3, 'O''Brien \"q\" 100% a_b; -- 草稿', 0, 3), ('d2', 12, 7, 4, '第二', 1, 2);\n"
        "INSERT INTO cloud_draft_folder (id, name, userId, isShow, isDelete) VALUES ('f1', '文件夹', 7, 1, 0);\n"
        "INSERT INTO cloud_draft_file (userId, version, draftId, md5, localPath) VALUES (7, 3, 'd''1', 'ab', '/x');\n");
    return script + extra;
}

const QString kDbDraftRowsQuery = QStringLiteral(
    "SELECT draftId, remoteDraftId, userId, version, title, isDelete, localVersion FROM cloud_draft ORDER BY draftId");

} // namespace

TEST_F(CloudDbTest, FirstStartCreatesTablesIndexesAndVersion)
{
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(init());
    EXPECT_TRUE(QFile::exists(dbPath()));

    EXPECT_EQ(column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")),
              (QStringList{"cloud_draft", "cloud_draft_file", "cloud_draft_file_task", "cloud_draft_folder",
                           "draft_and_folder_modify_record", "schema_version", "sqlite_sequence"}));
    for (const DbTableCase& c : dbTableCases()) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(column(QStringLiteral("SELECT name || ' ' || type FROM pragma_table_info('%1') ORDER BY cid")
                             .arg(QLatin1String(c.table))),
                  c.columns);
        const QString stored =
            cli(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='%1'").arg(QLatin1String(c.table)));
        if (c.createText) {
            EXPECT_EQ(stored, QLatin1String(c.createText));
        }
    }
    // The added kind is the last column, 0 unless written.
    EXPECT_EQ(cli(QStringLiteral("SELECT cid || ' ' || dflt_value FROM pragma_table_info('cloud_draft') "
                                 "WHERE name='draftType'")),
              QStringLiteral("21 0"));
    EXPECT_EQ(column(QStringLiteral("SELECT pk FROM pragma_table_info('cloud_draft') WHERE name='draftId'")),
              QStringList{"1"});

    EXPECT_EQ(column(QStringLiteral("SELECT m.name || ' ' || m.tbl_name || '(' || i.name || ')' FROM sqlite_master m, "
                                    "pragma_index_info(m.name) i WHERE m.type='index' AND m.name NOT LIKE 'sqlite_%' "
                                    "ORDER BY m.name")),
              (QStringList{"idx_draft_draftId cloud_draft(draftId)", "idx_draft_userId cloud_draft(userId)",
                           "idx_file_draftId cloud_draft_file(draftId)", "idx_file_userId cloud_draft_file(userId)",
                           "idx_folder_userId cloud_draft_folder(userId)",
                           "idx_task_draftId cloud_draft_file_task(draftId)",
                           "idx_task_userId cloud_draft_file_task(userId)"}));
    const QStringList indexes = cli(QStringLiteral(".indexes")).split(QRegularExpression(QStringLiteral("\\s+")));
    EXPECT_TRUE(indexes.contains(QStringLiteral("idx_task_userId")));

    EXPECT_EQ(cli(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='schema_version'")),
              QStringLiteral("CREATE TABLE schema_version (version INTEGER PRIMARY KEY, migrated_at DATETIME DEFAULT "
                             "CURRENT_TIMESTAMP)"));
    const QJsonArray versions = rows(QStringLiteral("SELECT version, migrated_at FROM schema_version"));
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions[0][QStringLiteral("version")].toInt(), 1);
    QDateTime migrated = QDateTime::fromString(versions[0][QStringLiteral("migrated_at")].toString(),
                                               QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    migrated.setTimeZone(QTimeZone::utc());
    ASSERT_TRUE(migrated.isValid());
    EXPECT_GE(migrated.toSecsSinceEpoch(), before);
    EXPECT_LE(migrated.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());

    // Readers and a writer do not block each other.
    EXPECT_EQ(cli(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
}

TEST_F(CloudDbTest, LaterStartKeepsRowsAndMigratesNothing)
{
    ASSERT_TRUE(init());
    cli(QStringLiteral("UPDATE schema_version SET migrated_at = '2001-02-03 04:05:06';"
                       "INSERT INTO cloud_draft (draftId, userId, isDelete, draftType) VALUES ('kept', 7, 0, 1);"));
    const QString schema = cli(QStringLiteral(".schema"));
    ASSERT_TRUE(init());
    EXPECT_EQ(cli(QStringLiteral("SELECT version || ' ' || migrated_at FROM schema_version")),
              QStringLiteral("1 2001-02-03 04:05:06"));
    EXPECT_EQ(cli(QStringLiteral("SELECT draftId || ' ' || draftType FROM cloud_draft")), QStringLiteral("kept 1"));
    EXPECT_EQ(cli(QStringLiteral(".schema")), schema);
    EXPECT_TRUE(QDir(dbDir()).entryList({QStringLiteral("*.broken-*")}, QDir::Files).isEmpty());
}

// Files of earlier builds: each is brought up to date in place, its rows
// kept, and the draft kind added where missing.
TEST_F(CloudDbTest, OlderDatabaseIsUpgradedInPlaceWithItsRows)
{
    struct Case {
        const char* label;
        QString extra;
    };
    const std::vector<Case> cases = {
        {"no kind, no version table", QString()},
        {"kind already there, no version table",
         QStringLiteral("ALTER TABLE cloud_draft ADD COLUMN draftType INTEGER DEFAULT 0;"
                        "UPDATE cloud_draft SET draftType = 1 WHERE draftId = 'd2';")},
        {"version table left empty by an earlier failure",
         QStringLiteral("CREATE TABLE schema_version (version INTEGER PRIMARY KEY, migrated_at DATETIME DEFAULT "
                        "CURRENT_TIMESTAMP);")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        useRoot(root.path());
        ASSERT_TRUE(QDir().mkpath(dbDir()));
        cli(dbOldSchemaWithRows(c.extra));
        const QJsonArray draftsBefore = rows(kDbDraftRowsQuery);
        const QJsonArray foldersBefore = rows(QStringLiteral("SELECT * FROM cloud_draft_folder"));
        const QJsonArray filesBefore = rows(QStringLiteral("SELECT * FROM cloud_draft_file"));
        ASSERT_EQ(draftsBefore.size(), 2);

        ASSERT_TRUE(init());
        EXPECT_EQ(rows(kDbDraftRowsQuery), draftsBefore);
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM cloud_draft_folder")), foldersBefore);
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM cloud_draft_file")), filesBefore);
        EXPECT_EQ(column(QStringLiteral("SELECT name FROM pragma_table_info('cloud_draft') ORDER BY cid")).last(),
                  QStringLiteral("draftType"));
        EXPECT_EQ(column(QStringLiteral("SELECT draftId || ' ' || draftType FROM cloud_draft ORDER BY draftId")),
                  (QStringList{"d'1 0", c.extra.contains("draftType = 1") ? "d2 1" : "d2 0"}));
        EXPECT_EQ(column(QStringLiteral("SELECT version FROM schema_version")), QStringList{"1"});

        // The program reads the kept rows.
        std::unique_ptr<CloudDraft> draft(
            CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraft(7, QStringLiteral("d'1")));
        ASSERT_TRUE(draft);
        EXPECT_EQ(draft->getTitle(), QStringLiteral("O'Brien \"q\" 100% a_b; -- 草稿"));
        EXPECT_EQ(draft->getRemoteDraftId(), 11);
    }
}

// A migration that fails half-way leaves the file as it was, and the next
// start runs it again.
TEST_F(CloudDbTest, FailedMigrationIsRetriedAtTheNextStart)
{
    ASSERT_TRUE(QDir().mkpath(dbDir()));
    cli(dbOldSchemaWithRows(
        QStringLiteral("CREATE TABLE schema_version (version INTEGER PRIMARY KEY, migrated_at DATETIME DEFAULT "
                       "CURRENT_TIMESTAMP);"
                       "CREATE TRIGGER refuse_version BEFORE INSERT ON schema_version "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    const QJsonArray draftsBefore = rows(kDbDraftRowsQuery);

    EXPECT_FALSE(init());
    // The column was added inside the failed transaction and went with it.
    EXPECT_FALSE(column(QStringLiteral("SELECT name FROM pragma_table_info('cloud_draft')")).contains("draftType"));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM schema_version")), QStringLiteral("0"));
    EXPECT_EQ(rows(kDbDraftRowsQuery), draftsBefore);

    cli(QStringLiteral("DROP TRIGGER refuse_version;"));
    ASSERT_TRUE(init());
    EXPECT_TRUE(column(QStringLiteral("SELECT name FROM pragma_table_info('cloud_draft')")).contains("draftType"));
    EXPECT_EQ(column(QStringLiteral("SELECT version FROM schema_version")), QStringList{"1"});
    EXPECT_EQ(rows(kDbDraftRowsQuery), draftsBefore);
}

// A file that is not a database, or one cut short, is moved aside under a
// dated name with its bytes intact, and a new database takes its place.
TEST_F(CloudDbTest, DamagedFileIsSetAsideAndRebuilt)
{
    struct Case {
        const char* label;
        std::function<QByteArray(const QString& scratch)> bytes;
    };
    const auto realDatabase = [](const QString& scratch) {
        const QString path = scratch + QStringLiteral("/real.db");
        sqliteCli(path, {},
                  QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
                                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<2000) "
                                 "INSERT INTO t(v) SELECT hex(randomblob(100)) FROM c;"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const std::vector<Case> cases = {
        {"random bytes",
         [](const QString&) {
             QRandomGenerator generator(65);
             QByteArray bytes(8192, Qt::Uninitialized);
             for (char& byte : bytes)
                 byte = char(generator.bounded(256));
             return bytes;
         }},
        {"database cut in half", [&](const QString& scratch) {
             const QByteArray whole = realDatabase(scratch);
             return whole.left(whole.size() / 2);
         }},
        {"database cut inside its header", [&](const QString& scratch) { return realDatabase(scratch).left(50); }},
        {"text file", [](const QString&) { return QByteArrayLiteral("not a database at all\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        useRoot(root.path());
        ASSERT_TRUE(QDir().mkpath(dbDir()));
        const QByteArray damaged = c.bytes(root.path());
        {
            QFile file(dbPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(damaged), damaged.size());
        }

        ASSERT_TRUE(init());
        const QStringList aside = QDir(dbDir()).entryList({QStringLiteral("orvina.db.broken-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^orvina\\.db\\.broken-\\d{14}$")).match(aside[0]).hasMatch())
            << aside[0].toStdString();
        QFile kept(dbDir() + QLatin1Char('/') + aside[0]);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);

        EXPECT_EQ(cli(QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
        EXPECT_EQ(column(QStringLiteral("SELECT version FROM schema_version")), QStringList{"1"});
        CloudDraft draft;
        draft.setDraftId(QStringLiteral("after"));
        draft.setUserId(3);
        EXPECT_TRUE(CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts({&draft}));
        EXPECT_EQ(cli(QStringLiteral("SELECT draftId FROM cloud_draft")), QStringLiteral("after"));
    }
}
