// The start-up preload: choosing the brushes from the stored uses, preparing
// their records and texture images, and what the render-thread job asks of
// the texture manager and the brush program builder.
#include "brush_object_test_support.h"

#include "BrushPreloadManager.h"
#include "Database.h"
#include "PaintEngine.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <memory>

namespace orv::test {
namespace {

struct BuildCall {
    std::string id;
    bool needSmear, notSmear, isSmear;
    int lineVersion;
    bool pixelCanvas, shapeReady;
    int blendImageMode;
};

class BrushPreloadTest : public BrushObjectTest {
protected:
    void SetUp() override
    {
        BrushObjectTest::SetUp();
        db = Database::getInstance();
        db->onInit();
        manager = std::make_unique<BrushPreloadManager>(BrushPreloadSettings{});
        manager->clock = [] { return kUsageT0; };
        BrushPreloadManager::Links& l = manager->links();
        l.findBrush = [this](const QString& id) -> BrushWraper* {
            const auto it = brushes.find(id);
            return it == brushes.end() ? nullptr : it->second.get();
        };
        l.shapePath = [](const Brush& b) { return QString::fromStdString(b.masktexpath()); };
        l.texturePath = [](const Brush& b) { return QString::fromStdString(b.texpath()); };
        l.readImage = [this](const QString& path) {
            reads << path;
            QImage image(4, 4, QImage::Format_RGBA8888);
            image.fill(Qt::white);
            return path.contains("unreadable") ? QImage() : image;
        };
        l.uploadTexture = [this](const PreparedBrushPreloadTexture& t) { uploads << t.path; };
        l.shapeHasContent = [this](const QString& path) { return !emptyShapes.contains(path); };
        l.buildShader = [this](const Brush& b, bool needSmear, bool notSmear, bool isSmear, int lineVersion,
                               bool pixelCanvas, bool shapeReady, int blendImageMode) {
            builds.push_back({b.id(), needSmear, notSmear, isSmear, lineVersion, pixelCanvas, shapeReady,
                              blendImageMode});
        };
    }

    BrushWraper& addBrush(const QString& id)
    {
        WraperPtr& slot = brushes[id];
        slot = makeBrush(id.toUtf8().constData());
        return *slot;
    }

    void storeUses(const QList<std::tuple<QString, int, double, int64_t, uint64_t>>& uses)
    {
        QJsonArray records;
        for (const auto& [id, type, score, used, count] : uses)
            records.append(QJsonObject{{"brushId", id},
                                       {"brushType", type},
                                       {"score", score},
                                       {"lastScoreTime", QString::number(kUsageT0)},
                                       {"lastUsedTime", QString::number(used)},
                                       {"useCount", QString::number(count)}});
        db->setKeyValue(QStringLiteral("brush_preload_usage_v2"),
                        QString::fromUtf8(QJsonDocument(QJsonObject{{"records", records}}).toJson()));
    }

    static QStringList ids(const QList<BrushPreloadCandidate>& list)
    {
        QStringList out;
        for (const BrushPreloadCandidate& c : list)
            out << QString("%1:%2").arg(c.brushType).arg(c.brushId);
        return out;
    }

    Database* db = nullptr;
    std::unique_ptr<BrushPreloadManager> manager;
    std::map<QString, WraperPtr> brushes;
    QStringList reads, uploads, emptyShapes;
    std::vector<BuildCall> builds;
};

TEST_F(BrushPreloadTest, SelectionKeepsTheCapsPerTypeInTypeOrder)
{
    QList<std::tuple<QString, int, double, int64_t, uint64_t>> uses;
    for (int i = 0; i < 30; ++i)
        uses.append({QString("p%1").arg(i, 2, 10, QChar('0')), 1, double(i), kUsageT0, 1});
    uses.append({"e1", 2, 1.0, kUsageT0, 1});
    uses.append({"e2", 2, 2.0, kUsageT0, 1});
    for (int i = 0; i < 5; ++i) {
        uses.append({QString("l%1").arg(i), 4, double(i), kUsageT0, 1});
        uses.append({QString("x%1").arg(i), 5, double(i), kUsageT0, 1});
        uses.append({QString("s%1").arg(i), 3, double(i), kUsageT0, 1});
    }
    storeUses(uses);
    manager->loadUsage();
    const QStringList chosen = ids(manager->selectPreloadCandidates());
    QStringList expected;
    for (int i = 29; i >= 10; --i)
        expected << QString("1:p%1").arg(i, 2, 10, QChar('0'));
    expected << "2:e2" << "2:e1" << "3:s4" << "3:s3" << "3:s2" << "4:l4" << "4:l3" << "4:l2" << "5:x4" << "5:x3"
             << "5:x2";
    EXPECT_EQ(chosen, expected);
}

TEST_F(BrushPreloadTest, EqualScoresRankByLastUseThenUseCount)
{
    storeUses({{"older", 1, 2.0, kUsageT0 - 5, 9}, {"fewer", 1, 2.0, kUsageT0, 1}, {"more", 1, 2.0, kUsageT0, 3}});
    manager->loadUsage();
    EXPECT_EQ(ids(manager->selectPreloadCandidates()), (QStringList{"1:more", "1:fewer", "1:older"}));
}

TEST_F(BrushPreloadTest, NoStoredUsesPreparesNothing)
{
    EXPECT_EQ(manager->startPreload(), 0);
    EXPECT_TRUE(reads.isEmpty());
    manager->runPreloadJobInGLThread(38, false, 0);
    EXPECT_TRUE(builds.empty());
}

TEST_F(BrushPreloadTest, PreparedItemsCarryTypeValuesAndTheirTexturesOnce)
{
    BrushWraper& main = addBrush("main");
    Brush& r = *main.brush;
    r.set_useshape(true);
    r.set_masktexpath("/abs/same.png");
    r.set_usetex(true);
    r.set_texpath("/abs/same.png"); // shape and grain: two entries
    r.set_shapefiltertype(2);
    Brush* dual = r.mutable_dualbrush();
    dual->set_id("dual");
    dual->set_useshape(true);
    dual->set_masktexpath("/abs/same.png"); // same options as the main shape: no entry
    dual->set_shapefiltertype(2);
    Brush* stroke = r.mutable_strokebrush();
    stroke->set_id("stroke");
    stroke->set_useshape(true);
    stroke->set_masktexpath("/abs/same.png");
    stroke->set_shapefiltertype(1); // another filter: an entry of its own
    stroke->set_usetex(false);
    stroke->set_texpath("/abs/unused.png");
    main.ensureDiff();
    main.diff->set_eraserwidth(77.0f);
    main.diff->set_brushwidth(33.0f);
    addBrush("plain");

    const QList<PreparedBrushPreloadItem> items = manager->prepareBrushPreloadItems(
        {{"main", 2, 1.0, kUsageT0, 1}, {"gone", 1, 1.0, kUsageT0, 1}, {"plain", 5, 1.0, kUsageT0, 1}});
    ASSERT_EQ(items.size(), 2);
    const PreparedBrushPreloadItem& m = items[0];
    EXPECT_EQ(m.brushId, QStringLiteral("main"));
    ASSERT_EQ(m.brushes.size(), 3u);
    EXPECT_FLOAT_EQ(m.brushes[0].width(), 77.0f);
    EXPECT_EQ(m.brushes[1].id(), "dual");
    EXPECT_EQ(m.brushes[2].id(), "stroke");
    // The library's brush is untouched.
    EXPECT_FLOAT_EQ(r.width(), 50.0f);
    ASSERT_EQ(m.textures.size(), 3);
    EXPECT_TRUE(m.textures[0].shape && m.textures[0].mipmap && m.textures[0].filterType == 2);
    EXPECT_TRUE(!m.textures[1].shape && !m.textures[1].mipmap);
    EXPECT_TRUE(m.textures[2].shape && m.textures[2].filterType == 1);
    for (const PreparedBrushPreloadTexture& t : m.textures)
        EXPECT_FALSE(t.image.isNull());
    EXPECT_EQ(reads.size(), 3);
    // Type 5 has no values of its own: the record as the library holds it.
    EXPECT_FLOAT_EQ(items[1].brushes[0].width(), 50.0f);
    EXPECT_TRUE(items[1].textures.isEmpty());
}

TEST_F(BrushPreloadTest, TheJobUploadsReadImagesAndBuildsEveryRecord)
{
    BrushWraper& leaf = addBrush("leaf");
    leaf.brush->set_useshape(true);
    leaf.brush->set_ribbon(true);
    leaf.brush->set_masktexpath("shape.png");
    leaf.brush->set_usetex(true);
    leaf.brush->set_texpath("unreadable.png");
    leaf.brush->mutable_strokebrush()->set_id("leafstroke");
    BrushWraper& smear = addBrush("smear");
    smear.brush->set_ribbon(true); // without a shape: never shape-ready
    BrushWraper& empty = addBrush("emptyshape");
    empty.brush->set_useshape(true);
    empty.brush->set_ribbon(true);
    empty.brush->set_masktexpath("blank.png");
    emptyShapes << "blank.png";
    storeUses({{"leaf", 5, 3.0, kUsageT0, 1}, {"smear", 3, 2.0, kUsageT0, 1}, {"emptyshape", 1, 1.0, kUsageT0, 1}});

    EXPECT_EQ(manager->startPreload(), 3);
    EXPECT_TRUE(builds.empty());
    manager->runPreloadJobInGLThread(38, true, 2);
    EXPECT_EQ(uploads, (QStringList{"blank.png", "shape.png"})); // the unreadable texture is skipped
    ASSERT_EQ(builds.size(), 4u);
    // Type order: the pen brush, the smear brush, then the salix-leaf eraser
    // with its stroke brush.
    EXPECT_EQ(builds[0].id, "emptyshape");
    EXPECT_FALSE(builds[0].shapeReady);
    EXPECT_EQ(builds[1].id, "smear");
    EXPECT_TRUE(builds[1].isSmear);
    EXPECT_FALSE(builds[1].notSmear);
    EXPECT_FALSE(builds[1].shapeReady);
    EXPECT_EQ(builds[2].id, "leaf");
    EXPECT_TRUE(builds[2].notSmear);
    EXPECT_FALSE(builds[2].isSmear);
    EXPECT_TRUE(builds[2].shapeReady);
    EXPECT_EQ(builds[3].id, "leafstroke");
    for (const BuildCall& b : builds) {
        EXPECT_EQ(b.lineVersion, 38);
        EXPECT_TRUE(b.pixelCanvas);
        EXPECT_EQ(b.blendImageMode, 2);
    }
    // The job releases its list: a second run builds nothing.
    builds.clear();
    manager->runPreloadJobInGLThread(38, true, 2);
    EXPECT_TRUE(builds.empty());
}

TEST_F(BrushPreloadTest, TheStartupReadsLocalFilesScaledAndResourcesThroughTheReader)
{
    const BrushPreloadManager::Links engine = BrushPreloadManager::engineLinks();
    QImage big(4000, 100, QImage::Format_ARGB32);
    big.fill(Qt::red);
    const QString file = root() + "/big.png";
    ASSERT_TRUE(big.save(file));
    const QImage read = engine.readImage(file);
    EXPECT_EQ(read.size(), QSize(3000, 75));
    // A built-in path never goes to the file system.
    EXPECT_TRUE(engine.readImage(QStringLiteral(":/orveng/tex/shape/missing.png")).isNull());
}

// What the engine library installs at load: the factory the paint engine
// makes its manager with, the view's two halves of the pre-build, and the
// per-view links of strokes and closes.
TEST_F(BrushPreloadTest, TheViewsHalvesReachThePaintEnginesManager)
{
    const EngineServices saved = engineServices();
    PaintEngine* engine = PaintEngine::getInstance();
    BrushPreloadManager* savedManager = engine->brushPreloadManager;
    std::function<int()> prepare;
    std::function<void(int, bool, int)> compile;
    installBrushPreloadServices(prepare, compile);
    ASSERT_TRUE(engineServices().makeBrushPreloadManager);
    std::unique_ptr<BrushPreloadManager> made(engineServices().makeBrushPreloadManager(BrushPreloadSettings{}));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->maxRecords, 100);
    EXPECT_EQ(made->preloadCaps[0], 20);
    EXPECT_DOUBLE_EQ(made->halfLifeDays[3], 14.0);
    EXPECT_EQ(made->minScoreIntervalMs[2], 10000);

    engine->brushPreloadManager = manager.get();
    addBrush("pen").brush->set_useshape(false);
    storeUses({{"pen", 1, 1.0, kUsageT0, 1}});
    ASSERT_TRUE(prepare && compile);
    EXPECT_EQ(prepare(), 1);
    compile(38, false, 1);
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0].blendImageMode, 1);

    Brush stroke;
    stroke.set_id("leafbrush");
    recordStrokeBrushUse(5, stroke);
    storeBrushUsage();
    EXPECT_TRUE(db->getKeyValue(QStringLiteral("brush_preload_usage_v2")).contains("\"leafbrush\""));

    engine->brushPreloadManager = savedManager;
    engineServices() = saved;
}

} // namespace
} // namespace orv::test
