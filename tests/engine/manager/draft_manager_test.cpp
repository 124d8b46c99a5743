#include "drafts_test_support.h"

#include "EnginePaths.h"
#include "common/FileHelper.h"

#include <QSqlQuery>

namespace {

using orv::test::DraftsTest;
using orv::test::blankParams;

constexpr int64_t kDay = 86400000;

class DraftManagerTest : public DraftsTest {
protected:
    void SetUp() override
    {
        DraftsTest::SetUp();
        manager->getRootFolder(); // the host asks for the tree first
        runJobs(0);
    }

    QStringList ids(const QList<OrvDraft*>& drafts)
    {
        QStringList out;
        for (OrvDraft* d : drafts)
            out << d->getName();
        return out;
    }
    QStringList names(const QList<OrvFolder*>& folders)
    {
        QStringList out;
        for (OrvFolder* f : folders)
            out << f->name();
        return out;
    }
    OrvDraft* newDraft(const QString& title, OrvFolder* parent = nullptr)
    {
        NewDraftParams p = blankParams(title);
        OrvDraft* d = manager->createDraft(&p, parent);
        EXPECT_TRUE(d) << title.toStdString();
        return d;
    }
    ExportDraftInfo infoFile(OrvDraft* d)
    {
        ExportDraftInfo info;
        info.ParseFromString(FileHelper::readAll(d->getPath() + QStringLiteral("/info")).toStdString());
        return info;
    }
    QByteArray storedFolderRow(const QString& id)
    {
        QSqlQuery q(openOwnConnection());
        q.prepare(QStringLiteral("select params from tb_draftFolder where id=?"));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
    }
    ExportDraftInfo storedDraftRow(const QString& id)
    {
        QSqlQuery q(openOwnConnection());
        q.prepare(QStringLiteral("select params from tb_draft where id=?"));
        q.addBindValue(id);
        ExportDraftInfo info;
        if (q.exec() && q.next())
            info.ParseFromString(q.value(0).toByteArray().toStdString());
        return info;
    }
    // Makes every later write to a table fail at once.
    void breakTable(const char* table)
    {
        QSqlQuery q(openOwnConnection());
        ASSERT_TRUE(q.exec(QStringLiteral("create trigger break_%1_i before insert on %1 begin select raise(abort, "
                                          "'broken'); end")
                               .arg(QLatin1String(table))));
        ASSERT_TRUE(q.exec(QStringLiteral("create trigger break_%1_d before delete on %1 begin select raise(abort, "
                                          "'broken'); end")
                               .arg(QLatin1String(table))));
    }
    void rebuild()
    {
        manager->forgetTree();
        manager->getRootFolder();
    }
};

TEST_F(DraftManagerTest, RootAndRecycleBinShareAnIdButNotTheirItems)
{
    OrvFolder* root = manager->getRootFolder();
    OrvFolder* bin = manager->getRecyclebinRoot();
    EXPECT_EQ(root->id(), QStringLiteral("__root__"));
    EXPECT_EQ(bin->id(), QStringLiteral("__root__"));
    EXPECT_EQ(root->name(), QStringLiteral("根目录"));
    EXPECT_EQ(bin->name(), QStringLiteral("回收站"));

    OrvFolder* live = manager->createFolder(QStringLiteral("live"), nullptr);
    OrvFolder* doomed = manager->createFolder(QStringLiteral("doomed"), nullptr);
    OrvDraft* atRoot = newDraft(QStringLiteral("atRoot"));
    OrvDraft* inLive = newDraft(QStringLiteral("inLive"), live);
    OrvDraft* inDoomed = newDraft(QStringLiteral("inDoomed"), doomed);
    OrvDraft* recycledAtRoot = newDraft(QStringLiteral("recycledAtRoot"));
    ASSERT_TRUE(manager->remove({}, {recycledAtRoot, inLive}));
    ASSERT_TRUE(manager->remove({doomed}, {}));
    ASSERT_TRUE(manager->recover({}, {inDoomed})); // live inside a recycled folder

    EXPECT_EQ(ids(root->subDrafts()), (QStringList{"atRoot", "inDoomed"}));
    EXPECT_EQ(names(root->subFolders()), (QStringList{"live"}));
    EXPECT_EQ(ids(bin->subDrafts()), (QStringList{"inLive", "recycledAtRoot"}));
    EXPECT_EQ(names(bin->subFolders()), (QStringList{"doomed"}));
    EXPECT_TRUE(live->subDrafts().isEmpty());
    EXPECT_TRUE(doomed->subDrafts().isEmpty());
    EXPECT_EQ(manager->getDraftById(atRoot->getId()), atRoot);
    EXPECT_EQ(manager->getFolderById(live->id()), live);
    EXPECT_EQ(manager->getFolderById(QStringLiteral("__root__")), nullptr);
}

TEST_F(DraftManagerTest, RecyclingAFolderSharesOneTimeAndRecoveryFollowsIt)
{
    OrvFolder* top = manager->createFolder(QStringLiteral("top"), nullptr);
    OrvFolder* sub = manager->createFolder(QStringLiteral("sub"), top);
    OrvDraft* a = newDraft(QStringLiteral("a"), top);
    OrvDraft* b = newDraft(QStringLiteral("b"), sub);
    OrvDraft* early = newDraft(QStringLiteral("early"), sub);
    ASSERT_TRUE(manager->remove({}, {early}));
    const int64_t earlyTime = early->getRecycleTime();

    now += 1000;
    ASSERT_TRUE(manager->remove({top}, {}));
    for (OrvFolder* f : {top, sub})
        EXPECT_EQ(f->recycleTime(), now.load());
    for (OrvDraft* d : {a, b})
        EXPECT_EQ(d->getRecycleTime(), now.load());
    EXPECT_EQ(early->getRecycleTime(), earlyTime);
    EXPECT_EQ(infoFile(b).recycletime(), now.load());
    EXPECT_EQ(storedDraftRow(b->getId()).recycletime(), now.load());

    ASSERT_TRUE(manager->recover({top}, {}));
    for (OrvFolder* f : {top, sub})
        EXPECT_EQ(f->recycleTime(), 0);
    for (OrvDraft* d : {a, b})
        EXPECT_EQ(d->getRecycleTime(), 0);
    EXPECT_EQ(early->getRecycleTime(), earlyTime);
    EXPECT_EQ(ids(manager->getRecyclebinRoot()->subDrafts()), (QStringList{"early"}));
}

TEST_F(DraftManagerTest, FailedStepsReportFalseAndChangeNothing)
{
    OrvFolder* folder = manager->createFolder(QStringLiteral("f"), nullptr);
    OrvDraft* inside = newDraft(QStringLiteral("inside"), folder);
    OrvDraft* loose = newDraft(QStringLiteral("loose"));
    OrvFolder* target = manager->createFolder(QStringLiteral("target"), nullptr);
    const QByteArray folderRow = storedFolderRow(folder->id());
    breakTable("tb_draft"); // the folder rows still store; the draft rows fail

    EXPECT_FALSE(manager->remove({folder}, {loose}));
    EXPECT_EQ(folder->recycleTime(), 0);
    EXPECT_EQ(inside->getRecycleTime(), 0);
    EXPECT_EQ(loose->getRecycleTime(), 0);
    EXPECT_EQ(infoFile(inside).recycletime(), 0);
    EXPECT_EQ(storedFolderRow(folder->id()), folderRow); // rolled back with the rest
    EXPECT_EQ(ids(folder->subDrafts()), (QStringList{"inside"}));

    EXPECT_FALSE(manager->move({folder}, {loose}, target));
    EXPECT_EQ(folder->parentId(), QStringLiteral("__root__"));
    EXPECT_EQ(QString::fromStdString(infoFile(loose).parentfolderid()), QStringLiteral("__root__"));
    EXPECT_EQ(storedFolderRow(folder->id()), folderRow);

    EXPECT_FALSE(manager->deleteFromDisk({}, {loose}));
    EXPECT_TRUE(QFileInfo(loose->getPath()).isDir());
    EXPECT_EQ(manager->getDraftById(loose->getId()), loose);
    EXPECT_EQ(QString::fromStdString(storedDraftRow(loose->getId()).foldername()), loose->getId());
}

TEST_F(DraftManagerTest, RecoveryThatCannotBeStoredKeepsItemsRecycled)
{
    OrvDraft* d = newDraft(QStringLiteral("d"));
    ASSERT_TRUE(manager->remove({}, {d}));
    const int64_t recycled = d->getRecycleTime();
    breakTable("tb_draft");
    EXPECT_FALSE(manager->recover({}, {d}));
    EXPECT_EQ(d->getRecycleTime(), recycled);
    EXPECT_EQ(infoFile(d).recycletime(), recycled);
    EXPECT_EQ(ids(manager->getRecyclebinRoot()->subDrafts()), (QStringList{"d"}));
}

TEST_F(DraftManagerTest, DeletingThatCannotMoveTheFolderKeepsEverything)
{
    OrvDraft* d = newDraft(QStringLiteral("d"));
    ASSERT_TRUE(manager->remove({}, {d}));
    // Deleted folders are moved aside into "tmp" first; a file there blocks it.
    FileHelper::deletePath(root() + QStringLiteral("/tmp"));
    QFile(root() + QStringLiteral("/tmp")).open(QIODevice::WriteOnly);

    EXPECT_FALSE(manager->clearRecyclebin());
    EXPECT_TRUE(QFileInfo(d->getPath()).isDir());
    EXPECT_EQ(ids(manager->getRecyclebinRoot()->subDrafts()), (QStringList{"d"}));
    EXPECT_EQ(rowCount(QStringLiteral("tb_draft")), 1);

    FileHelper::deletePath(root() + QStringLiteral("/tmp"));
    QDir().mkpath(root() + QStringLiteral("/tmp"));
    EXPECT_TRUE(manager->clearRecyclebin());
    EXPECT_FALSE(QFileInfo::exists(d->getPath()));
    EXPECT_TRUE(manager->getRecyclebinRoot()->subDrafts().isEmpty());
    EXPECT_EQ(rowCount(QStringLiteral("tb_draft")), 0);
    EXPECT_TRUE(QDir(root() + QStringLiteral("/tmp")).isEmpty());
    EXPECT_EQ(d->getName(), QStringLiteral("d")); // the host's pointer stays good
}

TEST_F(DraftManagerTest, DeletingRemovesTheDraftsSideFolders)
{
    OrvDraft* d = newDraft(QStringLiteral("d"));
    const QString id = d->getId();
    for (const QString& side : {QStringLiteral("/cache2/undoredo/"), QStringLiteral("/references/"),
                                QStringLiteral("/cache2/draftLog/")})
        makeDraftFolder(QStringLiteral("../") + side.mid(1) + id, {{QStringLiteral("x"), "x"}});
    ASSERT_TRUE(manager->deleteFromDisk({}, {d}));
    for (const QString& side : {QStringLiteral("/cache2/undoredo/"), QStringLiteral("/references/"),
                                QStringLiteral("/cache2/draftLog/")})
        EXPECT_FALSE(QFileInfo::exists(root() + side + id)) << side.toStdString();
    EXPECT_EQ(manager->getDraftById(id), nullptr);
}

TEST_F(DraftManagerTest, MovingAFolderIntoItselfOrBelowIsRefused)
{
    OrvFolder* a = manager->createFolder(QStringLiteral("a"), nullptr);
    OrvFolder* b = manager->createFolder(QStringLiteral("b"), a);
    OrvFolder* c = manager->createFolder(QStringLiteral("c"), b);
    OrvFolder* other = manager->createFolder(QStringLiteral("other"), nullptr);
    OrvDraft* d = newDraft(QStringLiteral("d"));

    EXPECT_FALSE(manager->move({a}, {d}, c));
    EXPECT_FALSE(manager->move({a}, {}, b));
    EXPECT_EQ(a->parentId(), QStringLiteral("__root__"));
    EXPECT_EQ(QString::fromStdString(infoFile(d).parentfolderid()), QStringLiteral("__root__"));

    // Into itself, also as one of several: refused, nothing moves.
    EXPECT_FALSE(manager->move({a}, {}, a));
    EXPECT_FALSE(manager->move({c, other}, {d}, other));
    EXPECT_EQ(a->parentId(), QStringLiteral("__root__"));
    EXPECT_EQ(c->parentId(), b->id());
    EXPECT_TRUE(manager->move({c}, {d}, other));
    EXPECT_EQ(c->parentId(), other->id());
    EXPECT_EQ(names(other->subFolders()), (QStringList{"c"}));
    EXPECT_EQ(ids(other->subDrafts()), (QStringList{"d"}));
    EXPECT_TRUE(manager->move({c}, {d}, nullptr));
    EXPECT_EQ(c->parentId(), QStringLiteral("__root__"));
    EXPECT_TRUE(manager->remove({a}, {}));
    EXPECT_EQ(b->recycleTime(), now.load());
}

TEST_F(DraftManagerTest, TheTreeBuildExpiresOnlyWhatIsReallyGone)
{
    OrvFolder* keptFolder = manager->createFolder(QStringLiteral("kept7d"), nullptr);
    OrvFolder* oldFolder = manager->createFolder(QStringLiteral("old"), nullptr);
    OrvFolder* orphan = manager->createFolder(QStringLiteral("orphan"), nullptr);
    OrvDraft* kept = newDraft(QStringLiteral("kept"));
    OrvDraft* old = newDraft(QStringLiteral("old"));
    OrvDraft* unsaved = newDraft(QStringLiteral("unsaved")); // never saved: no records, no layers
    OrvDraft* rescue = newDraft(QStringLiteral("rescue"));   // records lost, layers kept
    for (OrvDraft* d : {kept, old})
        makeDraftFolder(d->getId(), {{QStringLiteral("paint_as.dat"), ""}});
    makeDraftFolder(rescue->getId(), {{QStringLiteral("layers/l1"), "pixels"}});

    now = 1000 * kDay;
    ASSERT_TRUE(manager->remove({oldFolder}, {old}));
    now = 1000 * kDay + 1;
    ASSERT_TRUE(manager->remove({keptFolder}, {kept}));
    auto* orphanEntity = static_cast<DraftFolderEntity*>(orphan);
    DraftFolderEntity::Fields f = orphanEntity->fields();
    f.parentId = QStringLiteral("vanished");
    orphanEntity->setFields(f);
    ASSERT_TRUE(db->addOrUpdateDraftFolder(orphanEntity));

    // 7 days and 1 ms after the first recycling, exactly 7 days after the second.
    now = 1007 * kDay + 1;
    ASSERT_EQ(runJobs(0), 0);
    rebuild();
    OrvFolder* bin = manager->getRecyclebinRoot();
    EXPECT_EQ(names(bin->subFolders()), (QStringList{"kept7d"}));
    EXPECT_EQ(ids(bin->subDrafts()), (QStringList{"kept"}));
    EXPECT_EQ(ids(manager->getRootFolder()->subDrafts()), (QStringList{"rescue"}));
    EXPECT_EQ(names(manager->getRootFolder()->subFolders()), (QStringList{"orphan"}));
    EXPECT_EQ(manager->getRootFolder()->subFolders().first()->parentId(), QStringLiteral("__root__"));
    EXPECT_EQ(storedFolderRow(orphan->id()).contains("vanished"), true); // in memory only

    // Nothing is deleted until the delayed job runs.
    EXPECT_TRUE(QFileInfo(old->getPath()).isDir());
    runJobs(0);
    ASSERT_EQ(queuedJobs(), 1);
    EXPECT_EQ(queuedDelay(0), 30000);
    EXPECT_EQ(runJobs(30000), 1);
    EXPECT_FALSE(QFileInfo::exists(old->getPath()));
    EXPECT_FALSE(QFileInfo::exists(unsaved->getPath()));
    EXPECT_TRUE(QFileInfo(kept->getPath()).isDir());
    EXPECT_TRUE(QFileInfo(rescue->getPath() + QStringLiteral("/layers/l1")).isFile());
    EXPECT_EQ(rowCount(QStringLiteral("tb_draft")), 2);
    EXPECT_EQ(rowCount(QStringLiteral("tb_draftFolder")), 2);
}

TEST_F(DraftManagerTest, AWorkRootWhoseStorageIsMissingLosesNothing)
{
    OrvDraft* a = newDraft(QStringLiteral("a"));
    OrvDraft* b = newDraft(QStringLiteral("b"));
    OrvFolder* folder = manager->createFolder(QStringLiteral("f"), nullptr);
    for (OrvDraft* d : {a, b})
        makeDraftFolder(d->getId(), {{QStringLiteral("paint_as.dat"), ""}});
    ASSERT_TRUE(manager->remove({folder}, {b}));
    now += 30 * kDay;

    // The drafts folder is gone, as when its drive is not mounted yet.
    const QString aside = root() + QStringLiteral("/drafts-away");
    ASSERT_TRUE(QDir().rename(draftsDir(), aside));
    rebuild();
    EXPECT_TRUE(manager->getRootFolder()->subDrafts().isEmpty());
    runJobs(30000);
    EXPECT_EQ(rowCount(QStringLiteral("tb_draft")), 2);
    EXPECT_EQ(rowCount(QStringLiteral("tb_draftFolder")), 1);

    // An empty drafts folder in its place (a bare mount point) is the same.
    QDir().mkpath(draftsDir());
    rebuild();
    runJobs(30000);
    EXPECT_EQ(rowCount(QStringLiteral("tb_draft")), 2);
    EXPECT_EQ(rowCount(QStringLiteral("tb_draftFolder")), 1);

    ASSERT_TRUE(QDir(draftsDir()).removeRecursively());
    ASSERT_TRUE(QDir().rename(aside, draftsDir()));
    rebuild();
    EXPECT_EQ(ids(manager->getRootFolder()->subDrafts()), (QStringList{"a"}));
}

TEST_F(DraftManagerTest, RegisteringAcceptsOnlyFoldersDirectlyInDrafts)
{
    QString error;
    EXPECT_EQ(manager->registerDraftFolder(root() + QStringLiteral("/nowhere"), 1, {}, nullptr, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("folder指定的路径不是目录"));

    QDir().mkpath(root() + QStringLiteral("/DRAFTS/x"));
    QDir().mkpath(root() + QStringLiteral("/drafts2/x"));
    makeDraftFolder(QStringLiteral("a/nested"), {});
    for (const QString& path : {root() + QStringLiteral("/DRAFTS/x"), root() + QStringLiteral("/drafts2/x"),
                                draftsDir() + QStringLiteral("/a/nested"), draftsDir() + QStringLiteral("/../drafts2/x"),
                                draftsDir()}) {
        error.clear();
        EXPECT_EQ(manager->registerDraftFolder(path, 1, {}, nullptr, &error), nullptr) << path.toStdString();
        EXPECT_EQ(error, QStringLiteral("folder指定的路径不在引擎的草稿目录内")) << path.toStdString();
    }

    makeDraftFolder(QStringLiteral("stray"), {{QStringLiteral("layers/l"), "x"}});
    OrvDraft* d = manager->registerDraftFolder(draftsDir() + QStringLiteral("/stray"), 3, QStringLiteral("why"),
                                               nullptr, &error);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getOrigin(), qMakePair(3, QStringLiteral("why")));
    EXPECT_EQ(manager->getDraftById(QStringLiteral("stray")), nullptr);
    EXPECT_EQ(storedDraftRow(QStringLiteral("stray")).recycletime(), now.load() - DraftManager::kExpiredAgeMs);
    rebuild();
    runJobs(30000);
    EXPECT_FALSE(QFileInfo::exists(draftsDir() + QStringLiteral("/stray")));
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/DRAFTS/x")).isDir());
}

TEST_F(DraftManagerTest, AdoptingAFolderReadsItsInfo)
{
    QString error;
    makeDraftFolder(QStringLiteral("noinfo"), {});
    EXPECT_EQ(manager->createDraftFromLocal(draftsDir() + QStringLiteral("/noinfo"), nullptr, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("info文件不存在") + draftsDir() + QStringLiteral("/noinfo/info"));
    EXPECT_EQ(manager->createDraftFromLocal(root() + QStringLiteral("/none"), nullptr, nullptr), nullptr);

    OrvFolder* folder = manager->createFolder(QStringLiteral("f"), nullptr);
    ExportDraftInfo info;
    info.set_title("adopted");
    info.set_modifytime(1600000000000);
    makeDraftFolder(QStringLiteral("OrvinaPRO_local"),
                    {{QStringLiteral("info"), QByteArray::fromStdString(info.SerializeAsString())}});
    OrvDraft* d = manager->createDraftFromLocal(draftsDir() + QStringLiteral("/OrvinaPRO_local"), folder, &error);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getId(), QStringLiteral("OrvinaPRO_local"));
    EXPECT_EQ(d->getName(), QStringLiteral("adopted"));
    EXPECT_EQ(ids(folder->subDrafts()), (QStringList{"adopted"}));
    EXPECT_EQ(storedDraftRow(QStringLiteral("OrvinaPRO_local")).title(), "adopted");

    // Adopting it again replaces the record of the known draft.
    info.set_title("again");
    QFile f(draftsDir() + QStringLiteral("/OrvinaPRO_local/info"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(info.SerializeAsString()));
    f.close();
    EXPECT_EQ(manager->createDraftFromLocal(draftsDir() + QStringLiteral("/OrvinaPRO_local"), nullptr, nullptr), d);
    EXPECT_EQ(d->getName(), QStringLiteral("again"));
    EXPECT_EQ(ids(manager->getRootFolder()->subDrafts()), (QStringList{"again"}));
}

TEST_F(DraftManagerTest, CopiesLandInTheTargetUnderNewIds)
{
    OrvFolder* target = manager->createFolder(QStringLiteral("target"), nullptr);
    OrvDraft* a = newDraft(QStringLiteral("a"));
    const QList<OrvDraft*> copies = manager->copyDraft({a}, target);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_NE(copies.first()->getId(), a->getId());
    EXPECT_EQ(ids(target->subDrafts()), (QStringList{"a-副本"}));
    EXPECT_EQ(storedDraftRow(copies.first()->getId()).parentfolderid(), target->id().toStdString());

    EXPECT_TRUE(manager->cloneDraft(static_cast<DraftEntity*>(a), target, QStringLiteral("clone")));
    EXPECT_EQ(ids(target->subDrafts()), (QStringList{"a-副本", "clone"}));

    // A copy that cannot be stored is not kept.
    breakTable("tb_draft");
    const int folders = int(QDir(draftsDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    EXPECT_TRUE(manager->copyDraft({a}, target).isEmpty());
    EXPECT_FALSE(manager->cloneDraft(static_cast<DraftEntity*>(a), target, QStringLiteral("clone2")));
    EXPECT_EQ(QDir(draftsDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), folders);
    EXPECT_EQ(target->subDrafts().size(), 2);
}

TEST_F(DraftManagerTest, FoldersAndPathsOfTheCatalogue)
{
    OrvFolder* f = manager->createFolderWithId(QStringLiteral("named"), QStringLiteral("fid"), nullptr);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->createTime(), now.load());
    f->rename(QString());
    EXPECT_EQ(f->name(), QStringLiteral("named"));
    now += 10;
    f->rename(QStringLiteral("renamed"));
    EXPECT_EQ(f->modifyTime(), now.load() - 10);
    rebuild();
    EXPECT_EQ(manager->getFolderById(QStringLiteral("fid"))->name(), QStringLiteral("renamed"));

    EXPECT_EQ(manager->getDraftPath(QString()), QString());
    EXPECT_EQ(manager->getDraftPath(QStringLiteral("x")), draftsDir() + QStringLiteral("/x"));
    EXPECT_EQ(manager->getDraftPath(QStringLiteral("../db")), QString());
    EXPECT_EQ(manager->getDraftPath(QStringLiteral("a/b")), QString());

    breakTable("tb_draftFolder");
    EXPECT_EQ(manager->createFolder(QStringLiteral("no"), nullptr), nullptr);
    OrvFolder* kept = manager->getFolderById(QStringLiteral("fid"));
    kept->rename(QStringLiteral("lost"));
    EXPECT_EQ(kept->name(), QStringLiteral("renamed"));
}

TEST_F(DraftManagerTest, ASaveTouchesTheFoldersAboveTheDraft)
{
    OrvFolder* a = manager->createFolder(QStringLiteral("a"), nullptr);
    OrvFolder* b = manager->createFolder(QStringLiteral("b"), a);
    OrvDraft* d = newDraft(QStringLiteral("d"), b);
    static_cast<DraftEntity*>(d)->editInfo([](ExportDraftInfo& info) { info.set_modifytime(4242); });
    manager->touchParentFolders(static_cast<DraftEntity*>(d));
    EXPECT_EQ(a->modifyTime(), 4242);
    EXPECT_EQ(b->modifyTime(), 4242);
    EXPECT_TRUE(storedFolderRow(a->id()).contains("4242"));
}

TEST_F(DraftManagerTest, ADraftThatCannotBeStoredIsMarkedForRemoval)
{
    breakTable("tb_draft");
    NewDraftParams p = blankParams(QStringLiteral("x"));
    EXPECT_EQ(manager->createDraft(&p, nullptr), nullptr);
    EXPECT_TRUE(manager->getRootFolder()->subDrafts().isEmpty());
}

TEST_F(DraftManagerTest, PackagesAndRescueGoThroughTheirOwners)
{
    EXPECT_EQ(manager->importOrvFile(QStringLiteral("/x.orv"), nullptr).successCount, 0);
    EXPECT_FALSE(manager->exportDraft({}, QStringLiteral("/x.orv"), false));
    OrvDraft* damaged = newDraft(QStringLiteral("damaged"));
    EXPECT_EQ(manager->rescueDraft(damaged), nullptr);

    DraftManager::services().rescue = [](DraftEntity* source) {
        return DraftEntity::cloneDraft(source, source->getName() + QStringLiteral("-修复"));
    };
    OrvDraft* repaired = manager->rescueDraft(damaged);
    ASSERT_TRUE(repaired);
    EXPECT_EQ(ids(manager->getRootFolder()->subDrafts()), (QStringList{"damaged", "damaged-修复"}));
    EXPECT_EQ(storedDraftRow(repaired->getId()).title(), "damaged-修复");
}

} // namespace
