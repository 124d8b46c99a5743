// Start-up of the brush library from a real engine database and a built-in
// resource tree written by the test.
#include "brush_manager_test_support.h"

#include "AssertsManager.h"
#include "BrushLibraryService.h"
#include "PaintEngine.h"

#include <QFile>
#include <QJsonDocument>
#include <QSqlQuery>

#include <atomic>
#include <climits>

using namespace orv::test::brushmgr;

namespace {

class BrushManagerStartupTest : public BrushManagerTest {};

QStringList idsOf(const QList<BrushWraper*>& list)
{
    QStringList ids;
    for (BrushWraper* w : list)
        ids << QString::fromStdString(w->brush->id());
    return ids;
}

} // namespace

TEST_F(BrushManagerStartupTest, EmptyWorkRootIsFilledFromTheBuiltinPackages)
{
    writeStandardLibrary();
    BrushManager* m = start();
    ASSERT_EQ(m->initState, 1);

    // Packages in sort order, with the built-in default indices.
    const QList<BrushPackageEntity*> pkgs = m->packageEntities();
    ASSERT_EQ(pkgs.size(), 2);
    EXPECT_EQ(pkgs[0]->m_id, kPkgA);
    EXPECT_EQ(pkgs[0]->sortIndex, -140);
    EXPECT_EQ(pkgs[1]->m_id, kPkgB);
    EXPECT_EQ(pkgs[1]->sortIndex, -45);
    EXPECT_TRUE(pkgs[0]->m_isBuildin);
    EXPECT_EQ(pkgs[0]->version, 1);

    // Brushes in array order, the eraser preset in its own lists.
    EXPECT_EQ(idsOf(pkgs[0]->presetBrushes), (QStringList{"brushA", "brushB", "brushC"}));
    EXPECT_EQ(idsOf(pkgs[0]->userBrushes), (QStringList{"brushA", "brushB", "brushC"}));
    EXPECT_EQ(idsOf(pkgs[0]->presetEraserBrushes), QStringList{kEraserPreset});
    EXPECT_EQ(idsOf(pkgs[0]->userEraserBrushes), QStringList{kEraserPreset});
    EXPECT_NE(pkgs[0]->presetBrushes[0], pkgs[0]->userBrushes[0]);

    // Both tables hold every brush, sort indices 0, 10, 20 … in array order.
    const QStringList ids = {"brushA", "brushB", kEraserPreset, "brushC"};
    for (int i = 0; i < ids.size(); ++i) {
        for (bool preset : {true, false}) {
            Brush stored;
            ASSERT_TRUE(storedBrush(ids[i], preset, &stored)) << ids[i].toStdString();
            EXPECT_EQ(stored.sortindex(), i * 10);
            EXPECT_EQ(QString::fromStdString(stored.pkgid()), kPkgA);
        }
    }
    const QJsonObject pkgRow = QJsonDocument::fromJson(storedPackageJson(kPkgB)).object();
    EXPECT_EQ(pkgRow.value("sort_index").toInt(), -45);
    EXPECT_EQ(pkgRow.value("folder_name").toString(), QStringLiteral("folder_9"));

    // The runtime brushes.
    EXPECT_EQ(idOf(m->selectionBrush), QStringLiteral("_runtime_inner_sel_brush"));
    EXPECT_FLOAT_EQ(m->selectionBrush->brush->width(), 100.0f);
    EXPECT_FLOAT_EQ(m->selectionBrush->brush->spacing(), 0.04f);
    EXPECT_TRUE(m->selectionBrush->brush->eraser());
    EXPECT_FLOAT_EQ(m->selectionBrush->brush->strokewidth(), 3.0f);
    EXPECT_EQ(idOf(m->liquefyBrush), QStringLiteral("_runtime_inner_liquefy_brush"));
    EXPECT_FLOAT_EQ(m->liquefyBrush->brush->width(), 3.0f);
    EXPECT_EQ(idOf(m->antiAliasBrush), QStringLiteral("_runtime_inner_aa_brush"));
    EXPECT_EQ(m->thumbCache.maxCost(), 1000);
}

TEST_F(BrushManagerStartupTest, SecondStartFindsTheLibraryAndChangesNothing)
{
    writeStandardLibrary();
    ASSERT_EQ(start()->initState, 1);
    io.advance(0); // the first start's background update
    const QList<StoredRow> before = snapshot();
    ASSERT_EQ(before.size(), 12); // two packages, five brushes in each table

    BrushManager* second = start();
    ASSERT_EQ(second->initState, 1);
    io.advance(10000);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(second->packageEntities().size(), 2);
    EXPECT_EQ(second->packageEntities()[0]->userBrushes.size(), 3);
}

TEST_F(BrushManagerStartupTest, UserEditsSurviveTheSameVersionAndAreReplacedByANewOne)
{
    writeStandardLibrary();
    BrushManager* first = start();
    ASSERT_EQ(first->initState, 1);
    io.advance(0);
    // The user's edit and the user's package order.
    BrushWraper* b = first->findBrushById("brushB");
    b->brush->set_width(77.0f);
    ASSERT_TRUE(db->addOrUpdateBrush(b, false));
    BrushPackageEntity* pkgB = first->packageById(kPkgB);
    pkgB->sortIndex = -500;
    ASSERT_TRUE(db->addOrUpdateBrushPkg(pkgB));

    BrushManager* same = start();
    EXPECT_FLOAT_EQ(same->findBrushById("brushB")->brush->width(), 77.0f);
    EXPECT_EQ(same->packageEntities()[0]->m_id, kPkgB);

    // A new version of package A rewrites its brushes in both tables and
    // keeps the stored sort index of B (not bumped) untouched.
    writeSetting(QString(), kPkgA, 2,
                 {brushJson("brushA", "A", 10), brushJson("brushB", "B", 21), brushJson("brushC", "C", 40)});
    BrushManager* bumped = start();
    ASSERT_EQ(bumped->initState, 1);
    EXPECT_FLOAT_EQ(bumped->findBrushById("brushB")->brush->width(), 21.0f);
    EXPECT_EQ(bumped->packageById(kPkgB)->sortIndex, -500);
    EXPECT_EQ(bumped->packageById(kPkgA)->version, 2);
    EXPECT_EQ(bumped->packageById(kPkgA)->sortIndex, -140);
    // A brush the new version no longer lists keeps its rows.
    Brush eraser;
    EXPECT_TRUE(storedBrush(kEraserPreset, false, &eraser));
}

TEST_F(BrushManagerStartupTest, ARecordThatDoesNotParseIsSkippedAndTheRestLoad)
{
    writeStandardLibrary();
    ASSERT_EQ(start()->initState, 1);
    io.advance(0);
    static const char kGarbage[] = "\xff\xff\xff\xff\x0f not a record";
    const QByteArray garbage(kGarbage, sizeof(kGarbage) - 1);
    execSql("INSERT INTO tb_brushUser (id, pkg_id, params, diff) VALUES (?, ?, ?, ?)",
            {QStringLiteral("broken"), kPkgA, garbage, QByteArray()});
    execSql("INSERT INTO tb_brushDefault (id, pkg_id, params) VALUES (?, ?, ?)",
            {QStringLiteral("broken"), kPkgA, garbage});
    // Per-type values that do not parse are rebuilt from the record.
    execSql("UPDATE tb_brushUser SET diff = ? WHERE id = ?", {garbage, QStringLiteral("brushC")});

    BrushManager* m = start();
    ASSERT_EQ(m->initState, 1);
    EXPECT_EQ(m->findBrushById("broken"), nullptr);
    ASSERT_NE(m->findBrushById("brushA"), nullptr);
    ASSERT_NE(m->findBrushById("brushC"), nullptr);
    EXPECT_FLOAT_EQ(m->findBrushById("brushC")->brush->width(), 40.0f);
    EXPECT_EQ(m->packageById(kPkgA)->userBrushes.size(), 3);
    // Nothing stored is lost.
    io.advance(10000);
    QSqlQuery q(Database::getDb());
    ASSERT_TRUE(q.exec("SELECT params FROM tb_brushUser WHERE id = 'broken'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toByteArray(), garbage);
}

TEST_F(BrushManagerStartupTest, LegacyBuiltinPackagesMoveToTheUserSide)
{
    writeStandardLibrary();
    ASSERT_EQ(start()->initState, 1);
    io.advance(0);
    struct Case {
        QString id;
        int sortIndex;
        int expected;
    };
    const QList<Case> cases = {{"legacyNegative", -3, 1000}, {"legacyZero", 0, 1000}, {"legacyPositive", 5, 1005}};
    for (const Case& c : cases) {
        std::unique_ptr<BrushPackageEntity> pkg(BrushPackageEntity::createNew());
        pkg->m_id = c.id;
        pkg->m_isBuildin = true;
        pkg->sortIndex = c.sortIndex;
        ASSERT_TRUE(db->addOrUpdateBrushPkg(pkg.get()));
        std::unique_ptr<BrushWraper> w(BrushWraper::createNew());
        w->brush->set_id(("in_" + c.id).toStdString());
        w->brush->set_pkgid(c.id.toStdString());
        w->brush->set_buildin(true);
        ASSERT_TRUE(db->addOrUpdateBrush(w.get(), true));
        ASSERT_TRUE(db->addOrUpdateBrush(w.get(), false));
    }

    BrushManager* m = start();
    ASSERT_EQ(m->initState, 1);
    for (const Case& c : cases) {
        BrushPackageEntity* pkg = m->packageById(c.id);
        ASSERT_NE(pkg, nullptr);
        EXPECT_FALSE(pkg->m_isBuildin);
        EXPECT_EQ(pkg->sortIndex, c.expected) << c.id.toStdString();
        ASSERT_EQ(pkg->userBrushes.size(), 1);
        EXPECT_FALSE(pkg->userBrushes[0]->isBuildIn());
        EXPECT_FALSE(pkg->presetBrushes[0]->isBuildIn());
    }
    EXPECT_EQ(m->packageEntities().last()->m_id, QStringLiteral("legacyPositive"));
    // The real built-in packages stay built-in.
    EXPECT_TRUE(m->packageById(kPkgA)->m_isBuildin);

    // Stored by the background update.
    io.advance(0);
    for (const Case& c : cases) {
        const QJsonObject row = QJsonDocument::fromJson(storedPackageJson(c.id)).object();
        EXPECT_FALSE(row.value("is_buildin").toBool());
        EXPECT_EQ(row.value("sort_index").toInt(), c.expected);
        for (bool preset : {true, false}) {
            Brush stored;
            ASSERT_TRUE(storedBrush("in_" + c.id, preset, &stored));
            EXPECT_FALSE(stored.buildin());
        }
    }
}

TEST_F(BrushManagerStartupTest, DualAndStrokeIdsAttachBrushesOfOtherPackages)
{
    QJsonObject withRefs = brushJson("brushA", "A", 10);
    withRefs.insert("dualBrushId", "brushD");
    withRefs.insert("strokeBrushId", "brushD");
    writeSetting(QString(), kPkgA, 1, {withRefs, brushJson("brushB", "B", 20)});
    writeSetting("9", kPkgB, 1, {brushJson("brushD", "D", 50)});
    writeSelectionBrush();

    BrushManager* m = start();
    ASSERT_EQ(m->initState, 1);
    BrushPackageEntity* pkgA = m->packageById(kPkgA);
    for (BrushWraper* w : {pkgA->presetBrushes[0], pkgA->userBrushes[0]}) {
        ASSERT_EQ(idOf(w), QStringLiteral("brushA"));
        ASSERT_TRUE(w->brush->has_dualbrush());
        EXPECT_EQ(w->brush->dualbrush().id(), "brushD");
        ASSERT_TRUE(w->brush->has_strokebrush());
        EXPECT_EQ(w->brush->strokebrush().id(), "brushD");
        EXPECT_NE(w->getAssistBrush(), nullptr);
    }
    // The attached copies reach the database with the background update.
    io.advance(0);
    for (bool preset : {true, false}) {
        Brush stored;
        ASSERT_TRUE(storedBrush("brushA", preset, &stored));
        EXPECT_EQ(stored.dualbrush().id(), "brushD");
        EXPECT_EQ(stored.strokebrush().id(), "brushD");
    }
}

TEST_F(BrushManagerStartupTest, StartUpFailsWithoutSelectionBrushOrWithoutBrushes)
{
    // Each case runs on its own work root.
    const QList<std::pair<QString, QByteArray>> selectionResources = {
        {"missing", QByteArray()}, {"empty object", QByteArray("{}")}, {"not an object", QByteArray("[1,2]")},
        {"not JSON", QByteArray("selection")}};
    for (const auto& [name, bytes] : selectionResources) {
        TearDown();
        SetUp();
        writeStandardLibrary();
        if (bytes.isEmpty())
            QFile::remove(resourceRoot() + "/brushpkgs/pkg0/selection_area_stroke_brush.txt");
        else
            writeResource("brushpkgs/pkg0/selection_area_stroke_brush.txt", bytes);
        BrushManager* m = start();
        EXPECT_EQ(m->initState, -1) << name.toStdString();
        EXPECT_EQ(io.pending(), 0) << name.toStdString();
    }

    TearDown();
    SetUp();
    writeSelectionBrush();
    EXPECT_EQ(start()->initState, -1) << "no brush at all";

    // A second start-up call changes nothing, after failure or success.
    manager->onInit();
    EXPECT_EQ(manager->initState, -1);
    writeStandardLibrary();
    BrushManager* ok = start();
    ASSERT_EQ(ok->initState, 1);
    const int pending = io.pending();
    ok->onInit();
    EXPECT_EQ(ok->initState, 1);
    EXPECT_EQ(io.pending(), pending);
}

TEST_F(BrushManagerStartupTest, BrokenSettingResourcesAreSkipped)
{
    writeStandardLibrary();
    writeResource("brushpkgs/pkg0/setting1", "not json at all");
    writeResource("brushpkgs/pkg0/setting2", "[]");
    writeResource("brushpkgs/pkg0/setting3", "{}");
    BrushManager* m = start();
    ASSERT_EQ(m->initState, 1);
    EXPECT_EQ(m->packageEntities().size(), 2);
}

TEST_F(BrushManagerStartupTest, AFailedStoreOfTheBuiltinBrushesStopsStartUpAndIsRetried)
{
    writeStandardLibrary();
    execSql("DROP TABLE tb_brushUser");
    BrushManager* m = start();
    EXPECT_EQ(m->initState, -1);
    EXPECT_TRUE(m->packages.isEmpty());
    // No package row claims the version whose brushes were not stored.
    EXPECT_TRUE(storedPackageJson(kPkgA).isEmpty());

    db->onInit(); // the table is back
    BrushManager* retry = start();
    ASSERT_EQ(retry->initState, 1);
    Brush stored;
    EXPECT_TRUE(storedBrush("brushB", false, &stored));
}

TEST_F(BrushManagerStartupTest, TheSmearSlotOfTheFingerBrushGetsItsOwnSpacing)
{
    writeSetting(QString(), kPkgA, 1, {brushJson("zvigrllaQKGsJeyDivLIdA", "finger", 10)});
    writeSelectionBrush();
    BrushManager* m = start();
    ASSERT_EQ(m->initState, 1);
    BrushWraper* u = m->findBrushById("zvigrllaQKGsJeyDivLIdA");
    ASSERT_NE(u, nullptr);
    ASSERT_NE(u->diff, nullptr);
    EXPECT_FLOAT_EQ(u->diff->smearspacing(), 0.02f);
    EXPECT_FLOAT_EQ(u->diff->brushspacing(), 0.1f);
    EXPECT_EQ(u->brushType, BRUSH_TYPE_PEN);
    io.advance(0);
    Brush stored;
    QByteArray diff;
    ASSERT_TRUE(storedBrush("zvigrllaQKGsJeyDivLIdA", false, &stored, &diff));
    EXPECT_FALSE(diff.isEmpty());
}

TEST_F(BrushManagerStartupTest, SpacingUpdateScalesUserShapeBrushesOnceTexturesAreKnown)
{
    QJsonObject shape = brushJson("shapeBrush", "shape", 10);
    shape.insert("useShape", true);
    shape.insert("maskTexPath", "ps120");
    writeSetting(QString(), kPkgA, 1, {shape, brushJson("plain", "plain", 10)});
    writeSelectionBrush();
    BrushManager* m = start();
    ASSERT_EQ(m->initState, 1);
    BrushWraper* user = m->findBrushById("shapeBrush");
    auto* preset = static_cast<BrushWraper*>(m->getBrushById("shapeBrush", 0));
    ASSERT_TRUE(user->brush->useshape());

    // Without the texture manager's facts nothing is converted yet.
    QList<BrushWraper*> presets, users;
    m->updateBrushSpace(presets, users);
    EXPECT_TRUE(presets.isEmpty() && users.isEmpty());
    EXPECT_FALSE(user->brush->newspacecaltype());

    const BrushShapeTextureLookup saved = BrushManager::shapeTextureLookup();
    QStringList asked;
    BrushManager::shapeTextureLookup() = [&asked](const QString& path) -> std::optional<BrushShapeTextureInfo> {
        asked << path;
        return BrushShapeTextureInfo{256, 64, 192};
    };
    m->updateBrushSpace(presets, users);
    BrushManager::shapeTextureLookup() = saved;
    EXPECT_EQ(presets.size(), 2);
    EXPECT_EQ(users.size(), 2);
    EXPECT_EQ(asked, QStringList{":/orveng/tex/shape/120.png"});
    EXPECT_FLOAT_EQ(user->brush->spacing(), 0.2f);
    EXPECT_FLOAT_EQ(preset->brush->spacing(), 0.2f);
    EXPECT_FLOAT_EQ(m->findBrushById("plain")->brush->spacing(), 0.1f);
    // Once only.
    presets.clear();
    users.clear();
    BrushManager::shapeTextureLookup() = [](const QString&) { return std::optional<BrushShapeTextureInfo>(); };
    m->updateBrushSpace(presets, users);
    BrushManager::shapeTextureLookup() = saved;
    EXPECT_TRUE(presets.isEmpty() && users.isEmpty());
}

TEST_F(BrushManagerStartupTest, TheBuiltinResourcesOfTheProgramLoad)
{
    // The engine's own resource tree instead of the test's.
    const QJsonDocument first = AssertsManager::getInstance()->readJson("brushpkgs/pkg0/setting");
    ASSERT_TRUE(first.isObject()) << "the built-in package settings are part of the program";
    auto* m = keepForProcess(
        new BrushManager({}, [this](int64_t delay, std::function<void()> job) { io.post(delay, std::move(job)); }));
    manager = m;
    engineServices().brushManager = [m]() -> IOrvBrushManager* { return m; };
    m->onInit();
    ASSERT_EQ(m->initState, 1);
    ASSERT_FALSE(m->packages.isEmpty());
    int last = INT_MIN;
    for (BrushPackageEntity* pkg : m->packageEntities()) {
        EXPECT_TRUE(BrushManager::isBuiltinPackageId(pkg->m_id) || pkg->m_id == "71RFG_BrSeWH9uY8h9mCqQ")
            << pkg->m_id.toStdString();
        EXPECT_EQ(pkg->sortIndex, BrushManager::defaultSortIndexOf(pkg->m_id)) << pkg->m_id.toStdString();
        EXPECT_GE(pkg->sortIndex, last);
        last = pkg->sortIndex;
        EXPECT_EQ(pkg->presetBrushes.size(), pkg->userBrushes.size()) << pkg->m_id.toStdString();
    }
    EXPECT_NE(m->getFirstBrushOfType(1), nullptr);
    EXPECT_EQ(idOf(m->selectionBrush), QStringLiteral("_runtime_inner_sel_brush"));
    io.advance(0);
    const QList<StoredRow> before = snapshot();
    auto* again = keepForProcess(
        new BrushManager({}, [this](int64_t delay, std::function<void()> job) { io.post(delay, std::move(job)); }));
    engineServices().brushManager = [again]() -> IOrvBrushManager* { return again; };
    again->onInit();
    io.advance(10000);
    EXPECT_EQ(again->initState, 1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BrushManagerStartupTest, TheEngineServicesReachTheProcessWideManager)
{
    // The only user of the process-wide manager in this program; before it
    // is made the state reads 0 (views are refused).
    const bool fresh = BrushManager::existingInstance() == nullptr;
    installBrushServices();
    if (fresh)
        EXPECT_EQ(engineServices().brushManagerInitState(), 0);

    IOrvBrushManager* shared = IOrvBrushManager::getBrushManager();
    ASSERT_EQ(shared, BrushManager::existingInstance());
    ASSERT_EQ(shared->initState, 1);
    EXPECT_EQ(engineServices().brushManagerInitState(), 1);
    auto* m = static_cast<BrushManager*>(shared);
    EXPECT_EQ(BrushManager::current(), m);
    EXPECT_EQ(brushLibrary()->getFirstBrushOfType(1), m->getFirstBrushOfType(1));
    BrushWraper* current = PaintEngine::getInstance()->getBrushWraper(0);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, m->getFirstBrushOfType(1));

    // An edit waits for its delay; the exit flush writes it at once.
    ASSERT_TRUE(current->setFloat(QStringLiteral("hardness"), 0.625f));
    std::atomic<bool> flushed{false};
    PaintEngine::getInstance()->postGlobalIo(0, [&flushed] {
        engineServices().flushDelayedWrites();
        flushed = true;
    });
    ASSERT_TRUE(waitUntil([&] { return flushed.load(); }));
    Brush stored;
    ASSERT_TRUE(storedBrush(idOf(current), false, &stored));
    EXPECT_FLOAT_EQ(stored.hardness(), 0.625f);
}
