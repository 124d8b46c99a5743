#include "drafts_test_support.h"

#include "EnginePaths.h"
#include "common/FileHelper.h"
#include "test_env.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <thread>

namespace {

using orv::test::DraftsTest;

const char* const kTables[][2] = {
    {"tb_brushpkg", "CREATE TABLE tb_brushpkg (id text not null primary key, params blob not null)"},
    {"tb_brushDefault",
     "CREATE TABLE tb_brushDefault (id text not null primary key, pkg_id text not null, params blob not null)"},
    {"tb_brushUser", "CREATE TABLE tb_brushUser (id text not null primary key, pkg_id text not null, params blob not "
                     "null, diff blob default null)"},
    {"tb_draft", "CREATE TABLE tb_draft (id text not null primary key, user_id integer, folder_id text default '', "
                 "params blob not null)"},
    {"tb_draftFolder",
     "CREATE TABLE tb_draftFolder (id text not null primary key, user_id integer, params blob not null)"},
    {"tb_kv", "CREATE TABLE tb_kv (k text not null primary key, v text default '')"},
};

using DatabaseTest = DraftsTest;

// SQLite keeps the create statement as written, with its first words
// normalised; compare without regard to that case.
QString schemaOf(QSqlDatabase own, const char* table)
{
    QSqlQuery q(own);
    q.prepare(QStringLiteral("select sql from sqlite_master where type='table' and name=?"));
    q.addBindValue(QString::fromLatin1(table));
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

QString kvOf(QSqlDatabase own, const QString& key)
{
    QSqlQuery q(own);
    q.prepare(QStringLiteral("select v from tb_kv where k=?"));
    q.addBindValue(key);
    return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

TEST_F(DatabaseTest, ANewWorkRootGetsTheSixTablesAsWritten)
{
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/db/orvina_eng5.db")).isFile());
    QSqlDatabase own = openOwnConnection();
    for (const auto& table : kTables)
        EXPECT_EQ(schemaOf(own, table[0]).compare(QString::fromLatin1(table[1]), Qt::CaseInsensitive), 0)
            << schemaOf(own, table[0]).toStdString();
    QSqlQuery count(own);
    ASSERT_TRUE(count.exec(QStringLiteral("select count(*) from sqlite_master where type='table'")));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), 6);
    EXPECT_EQ(kvOf(own, QStringLiteral("db_vc")), QStringLiteral("1"));
}

TEST_F(DatabaseTest, AnOlderFileGainsTheMissingTablesAndKeepsItsRows)
{
    // A file of an earlier version: only some tables, an older version mark.
    const QString file = root() + QStringLiteral("/db/orvina_eng5.db");
    {
        QSqlDatabase own = openOwnConnection();
        QSqlQuery q(own);
        for (const char* t : {"tb_brushpkg", "tb_brushDefault", "tb_brushUser", "tb_draftFolder"})
            ASSERT_TRUE(q.exec(QStringLiteral("drop table ") + QLatin1String(t))) << t;
        ASSERT_TRUE(q.exec(QStringLiteral("update tb_kv set v='0' where k='db_vc'")));
        q.prepare(QStringLiteral("insert into tb_kv (k, v) values (?, ?)"));
        q.addBindValue(QStringLiteral("potFillAlpha"));
        q.addBindValue(QStringLiteral("0.5"));
        ASSERT_TRUE(q.exec());
        q.prepare(QStringLiteral("insert into tb_draft (id, user_id, folder_id, params) values (?, ?, ?, ?)"));
        q.addBindValue(QStringLiteral("OrvinaPRO_old"));
        q.addBindValue(7);
        q.addBindValue(QStringLiteral("__root__"));
        q.addBindValue(QByteArray("\x0a\x03old", 5));
        ASSERT_TRUE(q.exec());
    }
    db->onInit();

    QSqlDatabase own = openOwnConnection();
    for (const auto& table : kTables)
        EXPECT_FALSE(schemaOf(own, table[0]).isEmpty()) << table[0];
    EXPECT_EQ(kvOf(own, QStringLiteral("db_vc")), QStringLiteral("1"));
    EXPECT_EQ(kvOf(own, QStringLiteral("potFillAlpha")), QStringLiteral("0.5"));
    EXPECT_EQ(rowCount(QStringLiteral("tb_draft")), 1);
    EXPECT_TRUE(QFileInfo(file).isFile());
}

TEST_F(DatabaseTest, ValuesAreStoredVerbatimNeverAsSql)
{
    const QString hostile = QStringLiteral("x'); drop table tb_kv; --");
    const QString quoted = QStringLiteral("it's \"quoted\" %1 ? :name");
    db->setKeyValue(hostile, quoted);
    db->setKeyValue(QStringLiteral("k"), QStringLiteral("first"));
    db->setKeyValue(QStringLiteral("k"), QStringLiteral("second"));
    db->setKeyValue(QStringLiteral("empty"), QString());

    QSqlDatabase own = openOwnConnection();
    EXPECT_EQ(kvOf(own, hostile), quoted);
    EXPECT_EQ(db->getKeyValue(hostile), quoted);
    EXPECT_EQ(db->getKeyValue(QStringLiteral("k")), QStringLiteral("second"));
    EXPECT_EQ(db->getKeyValue(QStringLiteral("never")), QString());
    EXPECT_EQ(kvOf(own, QStringLiteral("empty")), QString());
    EXPECT_TRUE(db->deleteKeyValue(hostile));
    EXPECT_EQ(kvOf(own, hostile), QStringLiteral("<none>"));
    EXPECT_EQ(rowCount(QStringLiteral("tb_kv")), 3); // db_vc, k, empty

    auto* folder = DraftFolderEntity::fromJson(QByteArray());
    DraftFolderEntity::Fields f;
    f.id = hostile;
    f.name = quoted;
    folder->setFields(f);
    ASSERT_TRUE(db->addOrUpdateDraftFolder(folder));
    const QList<DraftFolderEntity*> back = db->getDraftFolders();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.first()->id(), hostile);
    EXPECT_EQ(back.first()->name(), quoted);
    EXPECT_TRUE(db->deleteDraftFolder(hostile));
    EXPECT_EQ(rowCount(QStringLiteral("tb_draftFolder")), 0);
    qDeleteAll(back);
    delete folder;
}

TEST_F(DatabaseTest, BrushRowsGoInOneBatchAndComeBackSplit)
{
    EXPECT_TRUE(db->addOrUpdateBrushRows({}, true));
    const QString hostile = QStringLiteral("b'); delete from tb_brushUser; --");
    ASSERT_TRUE(db->addOrUpdateBrushRows({{QStringLiteral("p1"), QStringLiteral("pkg"), "P1", {}},
                                          {hostile, QStringLiteral("pkg"), "P2", {}},
                                          {QStringLiteral("noparams"), QStringLiteral("pkg"), {}, {}}},
                                         true));
    ASSERT_TRUE(db->addOrUpdateBrushRows({{QStringLiteral("u1"), QStringLiteral("pkg"), "U1", "D1"},
                                          {hostile, QStringLiteral("pkg"), "U2", {}}},
                                         false));
    EXPECT_TRUE(db->addOrUpdateUserBrushData(QStringLiteral("u3"), QStringLiteral("pkg2"), "U3", "D3"));

    QList<Database::BrushRow> user, preset;
    db->getBrushRows(user, preset);
    ASSERT_EQ(preset.size(), 2); // the row without params is skipped
    EXPECT_EQ(preset.at(1).id, hostile);
    EXPECT_TRUE(preset.at(0).diff.isEmpty());
    ASSERT_EQ(user.size(), 3);
    EXPECT_EQ(user.at(0).diff, QByteArray("D1"));
    EXPECT_EQ(user.at(2).pkgId, QStringLiteral("pkg2"));

    db->deleteBrushes({hostile});
    EXPECT_EQ(rowCount(QStringLiteral("tb_brushDefault")), 2);
    EXPECT_EQ(rowCount(QStringLiteral("tb_brushUser")), 2);
    db->deleteBrushes({});
    EXPECT_EQ(rowCount(QStringLiteral("tb_brushUser")), 2);

    // Without the brush library the object forms do nothing.
    QList<BrushWraper*> users, presets;
    db->getBrushes(users, presets);
    EXPECT_TRUE(users.isEmpty() && presets.isEmpty());
    EXPECT_TRUE(db->addOrUpdateBrushes({}, false));
    EXPECT_TRUE(db->getBrushPkgs().isEmpty());
}

TEST_F(DatabaseTest, AFailedBatchLeavesNoRowBehind)
{
    // The second row repeats a key inside one batch of a table that then
    // refuses it: a trigger stands in for a failing disk.
    QSqlQuery q(openOwnConnection());
    ASSERT_TRUE(q.exec(QStringLiteral("create trigger refuse before insert on tb_brushDefault when new.id='bad' "
                                      "begin select raise(abort, 'refused'); end")));
    EXPECT_FALSE(db->addOrUpdateBrushRows({{QStringLiteral("good"), QStringLiteral("pkg"), "G", {}},
                                           {QStringLiteral("bad"), QStringLiteral("pkg"), "B", {}}},
                                          true));
    EXPECT_EQ(rowCount(QStringLiteral("tb_brushDefault")), 0);
}

TEST_F(DatabaseTest, DraftRowsThatDoNotParseOrEscapeAreSkipped)
{
    DraftEntity* saved = storeSavedDraft(QStringLiteral("kept"));
    QSqlQuery q(openOwnConnection());
    q.prepare(QStringLiteral("insert into tb_draft (id, user_id, folder_id, params) values (?, 0, '', ?)"));
    q.addBindValue(QStringLiteral("OrvinaPRO_broken"));
    q.addBindValue(QByteArray("\xff\xff\xff\xff", 4));
    ASSERT_TRUE(q.exec());
    q.prepare(QStringLiteral("insert into tb_draft (id, user_id, folder_id, params) values (?, 0, '', ?)"));
    q.addBindValue(QStringLiteral("../../outside"));
    q.addBindValue(QByteArray("\x0a\x01x", 3));
    ASSERT_TRUE(q.exec());

    const QList<DraftEntity*> drafts = db->getDrafts();
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts.first()->getId(), saved->getId());
    EXPECT_EQ(drafts.first()->getName(), QStringLiteral("kept"));
    EXPECT_EQ(drafts.first()->getPath(), draftsDir() + QLatin1Char('/') + saved->getId());
    qDeleteAll(drafts);
    delete saved;
}

TEST_F(DatabaseTest, EachThreadHasItsOwnConnectionAndWaitsForTheFileLock)
{
    const QString mine = Database::getDb().connectionName();
    QSqlDatabase own = openOwnConnection();
    QSqlQuery lock(own);
    ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

    std::atomic<bool> started{false};
    QString theirs;
    bool stored = false;
    std::thread writer([&] {
        theirs = Database::getDb().connectionName();
        started = true;
        db->setKeyValue(QStringLiteral("from-thread"), QStringLiteral("1"));
        stored = db->getKeyValue(QStringLiteral("from-thread")) == QStringLiteral("1");
    });
    ASSERT_TRUE(orv::test::waitFor([&] { return started.load(); }));
    ASSERT_TRUE(lock.exec(QStringLiteral("COMMIT")));
    writer.join();
    EXPECT_TRUE(stored);
    EXPECT_NE(theirs, mine);
    EXPECT_TRUE(theirs.startsWith(QStringLiteral("orvina_eng_db_")));
    EXPECT_FALSE(QSqlDatabase::contains(theirs)); // released with its thread
}

TEST_F(DatabaseTest, AClosedConnectionIsOpenedAgain)
{
    QSqlDatabase first = Database::getDb();
    const QString name = first.connectionName();
    first.close();
    db->setKeyValue(QStringLiteral("after-close"), QStringLiteral("yes"));
    EXPECT_EQ(db->getKeyValue(QStringLiteral("after-close")), QStringLiteral("yes"));
    EXPECT_EQ(Database::getDb().connectionName(), name);
}

TEST_F(DatabaseTest, AnUnopenableFileFailsEveryOperationQuietly)
{
    QTemporaryDir broken(orv::test::workDir() + QStringLiteral("/broken-XXXXXX"));
    orv::paths::setWorkRootPath(broken.path());
    QDir(broken.path()).mkpath(QStringLiteral("db/orvina_eng5.db")); // a folder where the file belongs

    EXPECT_FALSE(Database::getDb().isValid());
    db->setKeyValue(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(db->getKeyValue(QStringLiteral("k")), QString());
    EXPECT_FALSE(db->deleteKeyValue(QStringLiteral("k")));
    EXPECT_FALSE(db->deleteDraft(QStringLiteral("x")));
    EXPECT_TRUE(db->getDrafts().isEmpty());
    EXPECT_TRUE(db->getDraftFolders().isEmpty());
    EXPECT_FALSE(db->addOrUpdateBrushRows({{QStringLiteral("a"), QStringLiteral("p"), "x", {}}}, true));
    Database::Transaction transaction;
    EXPECT_FALSE(transaction.isActive());

    orv::paths::setWorkRootPath(root());
}

// The brush library reaches the store at start-up before the work folders
// are made; on a fresh data folder the store makes its own.
TEST_F(DatabaseTest, AFreshWorkRootWithoutFoldersGetsItsStoreOnFirstUse)
{
    QTemporaryDir fresh(orv::test::workDir() + QStringLiteral("/fresh-XXXXXX"));
    ASSERT_TRUE(fresh.isValid());
    orv::paths::setWorkRootPath(fresh.path());
    ASSERT_FALSE(QFileInfo::exists(fresh.path() + QStringLiteral("/db")));

    db->onInit();
    db->setKeyValue(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_TRUE(QFileInfo(fresh.path() + QStringLiteral("/db/orvina_eng5.db")).isFile());
    EXPECT_EQ(db->getKeyValue(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_TRUE(db->getDrafts().isEmpty());

    orv::paths::setWorkRootPath(root());
}

TEST_F(DatabaseTest, TheEngineKeyValueStoreIsTheDatabase)
{
    installEngineDatabase();
    KeyValueStore* store = engineServices().keyValueStore();
    ASSERT_EQ(store, db);
    store->setKeyValue(QStringLiteral("shader_pre_init"), QStringLiteral("over"));
    EXPECT_EQ(kvOf(openOwnConnection(), QStringLiteral("shader_pre_init")), QStringLiteral("over"));
    engineServices().keyValueStore = nullptr;
}

} // namespace
