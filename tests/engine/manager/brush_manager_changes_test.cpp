// What follows an edit of a brush, and the moves between a user brush and
// its preset.
#include "brush_manager_test_support.h"

#include "BrushThumbs.h"
#include "EnginePaths.h"
#include "PaintEngine.h"

#include <QFile>

#include <vector>

using namespace orv::test::brushmgr;

namespace {

struct FakeChangesView {
    bool ready = true;
    std::vector<std::pair<int, std::function<void()>>> posted;
    QList<BrushWraper*> paramsChanged;
    QList<BrushWraper*> thumbsUpdated;

    void install()
    {
        BrushViewHooks& hooks = BrushManager::viewHooks();
        hooks.isViewReady = [this] { return ready; };
        hooks.currentToolId = [] { return 2; };
        hooks.postToView = [this](int delay, std::function<void()> fn) { posted.emplace_back(delay, std::move(fn)); };
        hooks.onBrushParamsChanged = [this](BrushWraper* w) { paramsChanged << w; };
        hooks.onBrushThumbUpdated = [this](BrushWraper* w) { thumbsUpdated << w; };
    }
};

class BrushChangesTest : public BrushManagerTest {
protected:
    void SetUp() override
    {
        BrushManagerTest::SetUp();
        writeStandardLibrary();
        ASSERT_EQ(start()->initState, 1);
        io.advance(0);
        view.install();
    }
    // Thumbnail files and cache entries for the four kinds of a brush.
    QStringList makeThumbs(const QString& id)
    {
        QStringList paths;
        for (int type : {1, 2, 3, 4}) {
            const QString name = brushThumbName(id, type);
            const QString path = orv::paths::getBrushThumbPath(name);
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("png");
            paths << path;
            QMutexLocker lock(&manager->thumbMutex);
            manager->thumbCache.insert(name, new QImage(4, 4, QImage::Format_ARGB32), 1);
        }
        return paths;
    }
    static int existing(const QStringList& paths)
    {
        return int(std::count_if(paths.begin(), paths.end(), [](const QString& p) { return QFile::exists(p); }));
    }
    int cached(const QString& id)
    {
        QMutexLocker lock(&manager->thumbMutex);
        int n = 0;
        for (int type : {1, 2, 3, 4})
            n += manager->thumbCache.contains(brushThumbName(id, type)) ? 1 : 0;
        return n;
    }
    FakeChangesView view;
};

} // namespace

TEST_F(BrushChangesTest, RuntimeBrushChangesAreNeitherSavedNorShown)
{
    for (BrushWraper* w : {manager->selectionBrush, manager->liquefyBrush, manager->antiAliasBrush}) {
        w->onParamsChanged(QStringLiteral("alpha"));
        EXPECT_EQ(w->changeTime.load(), 0);
    }
    EXPECT_EQ(io.pending(), 0);
    EXPECT_TRUE(view.paramsChanged.isEmpty());
}

TEST_F(BrushChangesTest, AWidthChangeSavesAndRefreshesButKeepsThumbnails)
{
    BrushWraper* b = manager->findBrushById("brushB");
    const QStringList thumbs = makeThumbs("brushB");
    b->brush->set_width(66.0f);
    b->onParamsChanged(QStringLiteral("width"));
    EXPECT_EQ(b->changeTime.load(), 0);
    EXPECT_EQ(view.paramsChanged, QList<BrushWraper*>{b});
    io.advance(10000);
    EXPECT_EQ(existing(thumbs), 4);
    EXPECT_EQ(cached("brushB"), 4);
    Brush stored;
    ASSERT_TRUE(storedBrush("brushB", false, &stored));
    EXPECT_FLOAT_EQ(stored.width(), 66.0f);
}

TEST_F(BrushChangesTest, ChangesCloseTogetherDropTheThumbnailsOnce)
{
    BrushWraper* b = manager->findBrushById("brushB");
    const QStringList thumbs = makeThumbs("brushB");
    const QStringList others = makeThumbs("brushA");
    b->onParamsChanged(QStringLiteral("alpha"));
    EXPECT_GT(b->changeTime.load(), 0);
    io.advance(200);
    b->onParamsChanged(QString());
    io.advance(499);
    EXPECT_EQ(existing(thumbs), 4);
    EXPECT_TRUE(view.thumbsUpdated.isEmpty());
    io.advance(1);
    EXPECT_EQ(existing(thumbs), 0);
    EXPECT_EQ(cached("brushB"), 0);
    EXPECT_EQ(view.thumbsUpdated, QList<BrushWraper*>{b});
    // Other brushes keep theirs.
    EXPECT_EQ(existing(others), 4);
    EXPECT_EQ(cached("brushA"), 4);
    io.advance(10000);
    EXPECT_EQ(view.thumbsUpdated.size(), 1);
}

TEST_F(BrushChangesTest, WithoutAReadyViewChangesAreOnlySaved)
{
    view.ready = false;
    BrushWraper* b = manager->findBrushById("brushB");
    const QStringList thumbs = makeThumbs("brushB");
    b->brush->set_hardness(0.25f);
    b->onParamsChanged(QStringLiteral("hardness"));
    io.advance(10000);
    EXPECT_EQ(existing(thumbs), 4);
    EXPECT_TRUE(view.paramsChanged.isEmpty());
    Brush stored;
    ASSERT_TRUE(storedBrush("brushB", false, &stored));
    EXPECT_FLOAT_EQ(stored.hardness(), 0.25f);
}

TEST_F(BrushChangesTest, ResetBringsThePresetValuesBack)
{
    manager->setColor(true, 0xFF102030u);
    auto* user = static_cast<BrushWraper*>(manager->getBrushById("brushB", 2)); // used as eraser
    auto* preset = static_cast<BrushWraper*>(manager->getBrushById("brushB", 0));
    user->brush->set_width(99.0f);
    user->brush->set_alpha(0.2f);
    user->storeTypeValues(2);
    user->brush->set_name("renamed");

    user->resetParams();
    EXPECT_EQ(user->brushType, 1);
    EXPECT_FALSE(user->brush->eraser());
    EXPECT_FLOAT_EQ(user->brush->width(), preset->brush->width());
    EXPECT_FLOAT_EQ(user->brush->alpha(), preset->brush->alpha());
    EXPECT_EQ(user->brush->name(), "B");
    ASSERT_NE(user->diff, nullptr);
    for (float w : {user->diff->brushwidth(), user->diff->eraserwidth(), user->diff->smearwidth()})
        EXPECT_FLOAT_EQ(w, preset->brush->width());
    for (float a : {user->diff->brushopacity(), user->diff->eraseropacity(), user->diff->smearopacity()})
        EXPECT_FLOAT_EQ(a, preset->brush->alpha());
    EXPECT_EQ(uint32_t(user->brush->color()), 0xFF102030u);
    EXPECT_EQ(uint32_t(user->brush->hollowcolor()), 0xFFFFFFFFu);

    // Saved like any change; the preset itself is untouched.
    io.advance(3000);
    Brush stored;
    ASSERT_TRUE(storedBrush("brushB", false, &stored));
    EXPECT_FLOAT_EQ(stored.width(), preset->brush->width());
    EXPECT_EQ(preset->brush->name(), "B");
}

TEST_F(BrushChangesTest, ResetOfTheCurrentBrushReappliesColoursLater)
{
    BrushWraper* b = manager->findBrushById("brushB");
    manager->setCurrentBrush(b);
    b->resetParams();
    ASSERT_EQ(view.posted.size(), 1u);
    EXPECT_EQ(view.posted[0].first, 150);
    manager->setColor(true, 0xFF0000FFu); // a later colour change
    b->brush->set_color(0);
    const int pending = io.pending();
    view.posted[0].second();
    EXPECT_EQ(uint32_t(b->brush->color()), 0xFF0000FFu);
    EXPECT_GT(io.pending(), pending); // saved again
}

TEST_F(BrushChangesTest, SaveAsPresetMakesTheUserValuesTheNewPreset)
{
    auto* user = static_cast<BrushWraper*>(manager->getBrushById("brushB", 2));
    user->brush->set_hardness(0.9f);
    user->brush->set_width(70.0f);
    ASSERT_TRUE(user->saveAsDefaultParams());
    // Prepared for the pen by the lookup.
    EXPECT_EQ(user->brushType, 1);
    EXPECT_FALSE(user->brush->eraser());
    auto* preset = static_cast<BrushWraper*>(manager->getBrushById("brushB", 0));
    EXPECT_FLOAT_EQ(preset->brush->hardness(), 0.9f);
    ASSERT_NE(preset->diff, nullptr);
    EXPECT_NE(preset->diff, user->diff);
    Brush stored;
    ASSERT_TRUE(storedBrush("brushB", true, &stored));
    EXPECT_FLOAT_EQ(stored.hardness(), 0.9f);

    // A reset afterwards keeps the values.
    const float width = user->brush->width();
    user->resetParams();
    EXPECT_FLOAT_EQ(user->brush->hardness(), 0.9f);
    EXPECT_FLOAT_EQ(user->brush->width(), width);
}

TEST_F(BrushChangesTest, AUserBrushWithoutItsPresetIsLeftAlone)
{
    BrushWraper* b = manager->findBrushById("brushB");
    BrushPackageEntity* pkg = manager->packageById(kPkgA);
    BrushWraper* preset = static_cast<BrushWraper*>(manager->getBrushById("brushB", 0));
    pkg->presetBrushes.removeOne(preset);
    b->brush->set_width(12.5f);
    b->resetParams();
    EXPECT_FLOAT_EQ(b->brush->width(), 12.5f);
    EXPECT_FALSE(b->saveAsDefaultParams());
    pkg->presetBrushes << preset;
}

TEST_F(BrushChangesTest, ResettingAnAssistWrapperResetsItsMainBrush)
{
    BrushWraper* main = manager->findBrushById("brushA");
    ASSERT_NE(main->setAssistBrush(manager->findBrushById("brushD"), false), nullptr);
    BrushWraper* assist = main->getAssistBrush();
    ASSERT_NE(assist, nullptr);
    ASSERT_TRUE(assist->brush->isassistbrush());
    ASSERT_EQ(assist->ownerWraper, main);
    main->brush->set_width(88.0f);

    assist->resetParams();
    auto* preset = static_cast<BrushWraper*>(manager->getBrushById("brushA", 0));
    EXPECT_FLOAT_EQ(main->brush->width(), preset->brush->width());
    EXPECT_FALSE(main->brush->has_dualbrush());
    EXPECT_EQ(main->getAssistBrush(), nullptr);
}

// The thumbnail drop of an edit to the assist brush runs half a second
// later; meanwhile the assist may be detached or the main brush reset, and
// the assist object then points at no record.
TEST_F(BrushChangesTest, TheThumbnailDropOfAnAssistEditOutlivesItsRecord)
{
    const std::pair<const char*, std::function<void(BrushWraper*)>> cases[] = {
        {"assist removed", [](BrushWraper* main) { main->setAssistBrush(static_cast<IOrvBrush*>(nullptr)); }},
        {"main brush reset", [](BrushWraper* main) { main->resetParams(); }},
    };
    for (const auto& [what, detach] : cases) {
        SCOPED_TRACE(what);
        view.thumbsUpdated.clear();
        BrushWraper* main = manager->findBrushById("brushA");
        ASSERT_NE(main->setAssistBrush(manager->findBrushById("brushD"), false), nullptr);
        BrushWraper* assist = main->getAssistBrush();
        ASSERT_NE(assist, nullptr);
        const QStringList thumbs = makeThumbs(idOf(assist));
        ASSERT_TRUE(assist->setFloat(QStringLiteral("hardness"), 0.5f));
        io.advance(100);
        detach(main);
        ASSERT_EQ(assist->brush, nullptr);
        io.advance(400);
        // The drop ran for the brush the edit was made to.
        EXPECT_EQ(existing(thumbs), 0);
        EXPECT_TRUE(view.thumbsUpdated.contains(assist));
        io.advance(10000);
    }
}
