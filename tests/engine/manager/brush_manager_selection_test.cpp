// The current brush, the two colours and which one strokes use, and the
// default brush of each type.
#include "brush_manager_test_support.h"

#include "PaintEngine.h"

#include <vector>

using namespace orv::test::brushmgr;

namespace {

// A ready canvas view with a current tool, recording what it was told.
struct FakeSelectionView {
    int tool = 2;
    std::vector<std::function<void()>> posted;
    QList<BrushWraper*> brushChanged;
    QList<BrushWraper*> colorChanged;

    void install()
    {
        BrushViewHooks& hooks = BrushManager::viewHooks();
        hooks.isViewReady = [] { return true; };
        hooks.currentToolId = [this] { return tool; };
        hooks.postToView = [this](int, std::function<void()> fn) { posted.push_back(std::move(fn)); };
        hooks.onCurrentBrushChanged = [this](BrushWraper* w) { brushChanged << w; };
        hooks.onBrushColorChanged = [this](BrushWraper* w) { colorChanged << w; };
    }
    void runPosted()
    {
        auto jobs = std::exchange(posted, {});
        for (auto& job : jobs)
            job();
    }
};

class BrushSelectionTest : public BrushManagerTest {
protected:
    void SetUp() override
    {
        BrushManagerTest::SetUp();
        writeStandardLibrary();
        ASSERT_EQ(start()->initState, 1);
    }
    PaintEngine* engine() { return PaintEngine::getInstance(); }
    Brush* current() { return wraper(manager->getCurrentBrush())->brush; }
};

} // namespace

TEST(BrushColourRule, MakeOpaqueDividesByAlphaAndClamps)
{
    struct Case {
        uint32_t in;
        uint32_t out;
    };
    const Case cases[] = {
        {0xFF123456u, 0xFF123456u}, // opaque stays
        {0x80402010u, 0xFF804020u}, // channels / alpha 128
        {0x00000000u, 0xFF000000u}, // alpha below 0.01: no division
        {0x02FFFFFFu, 0xFFFFFFFFu}, // alpha just below 0.01 keeps channels
        {0x80FF8000u, 0xFFFFFF00u}, // a channel above full is clamped, not spilled
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrushManager::makeOpaque(c.in), c.out) << std::hex << c.in;
}

TEST_F(BrushSelectionTest, TheCurrentBrushDefaultsToTheFirstPenBrush)
{
    IOrvBrush* brush = manager->getCurrentBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(idOf(wraper(brush)), QStringLiteral("brushA"));
    EXPECT_EQ(wraper(brush), manager->packageById(kPkgA)->userBrushes.first());
}

TEST_F(BrushSelectionTest, SetColorStoresTheColourInTheEngineAndTheCurrentBrush)
{
    FakeSelectionView view;
    view.install();
    manager->setColor(true, 0xFF336699u);
    EXPECT_EQ(manager->getColor(true), 0xFF336699u);
    EXPECT_EQ(uint32_t(current()->color()), 0xFF336699u);
    EXPECT_EQ(uint32_t(current()->hollowcolor()), 0xFFFFFFFFu);
    // A translucent colour is made opaque in the engine too.
    manager->setColor(false, 0x80402010u);
    EXPECT_EQ(manager->getColor(false), 0xFF804020u);
    EXPECT_EQ(uint32_t(current()->hollowcolor()), 0xFF804020u);
    // The view hears of it on its own thread.
    EXPECT_TRUE(view.colorChanged.isEmpty());
    view.runPosted();
    EXPECT_EQ(view.colorChanged.size(), 2);
}

TEST_F(BrushSelectionTest, UsingTheBackgroundColourSwapsColourAndHollowColour)
{
    manager->setColor(true, 0xFF112233u);
    manager->setColor(false, 0xFF445566u);
    manager->setUseForeColor(false);
    EXPECT_FALSE(manager->getUseForeColor());
    EXPECT_EQ(uint32_t(current()->color()), 0xFF445566u);
    EXPECT_EQ(uint32_t(current()->hollowcolor()), 0xFF112233u);

    // The same value again does nothing, not even the colour rule.
    current()->set_color(0x12345678);
    manager->setUseForeColor(false);
    EXPECT_EQ(current()->color(), 0x12345678);
}

TEST_F(BrushSelectionTest, SelectingARuntimeBrushKeepsThePreviewBrush)
{
    FakeSelectionView view;
    view.install();
    BrushWraper* b = manager->findBrushById("brushB");
    manager->setCurrentBrush(b);
    EXPECT_EQ(manager->getCurrentBrush(), b);
    EXPECT_EQ(engine()->currentBrush, b);
    view.runPosted();
    EXPECT_EQ(view.brushChanged, QList<BrushWraper*>{b});

    manager->setCurrentBrush(manager->selectionBrush);
    EXPECT_EQ(manager->getCurrentBrush(), manager->selectionBrush);
    EXPECT_EQ(engine()->currentBrush, b);
    // The runtime brush keeps its own colour.
    EXPECT_EQ(uint32_t(manager->selectionBrush->brush->color()), 0xFF000000u);
}

TEST_F(BrushSelectionTest, SelectionAndLiquifyToolsAndNullBrushesLeaveTheBrush)
{
    FakeSelectionView view;
    view.install();
    BrushWraper* before = wraper(manager->getCurrentBrush());
    for (int tool : {9, 11}) {
        view.tool = tool;
        manager->setCurrentBrush(manager->findBrushById("brushC"));
        EXPECT_EQ(manager->getCurrentBrush(), before) << tool;
    }
    view.tool = 2;
    manager->setCurrentBrush(nullptr);
    EXPECT_EQ(manager->getCurrentBrush(), before);
    EXPECT_TRUE(view.posted.empty());
}

TEST_F(BrushSelectionTest, ResetAlphaTakesThePresetOpacity)
{
    Brush* brush = current();
    brush->set_alpha(0.1f);
    manager->applyColorsToCurrentBrush(false);
    EXPECT_FLOAT_EQ(brush->alpha(), 0.1f);
    manager->applyColorsToCurrentBrush(true);
    EXPECT_FLOAT_EQ(brush->alpha(), 0.75f);
    // A record without a preset keeps its opacity.
    Brush loose;
    loose.set_id("nowhere");
    loose.set_alpha(0.3f);
    manager->applyBrushColors(&loose, true);
    EXPECT_FLOAT_EQ(loose.alpha(), 0.3f);
    EXPECT_EQ(uint32_t(loose.color()), 0xFF000000u);
}

TEST_F(BrushSelectionTest, FirstBrushOfEachType)
{
    BrushPackageEntity* a = manager->packageById(kPkgA);
    struct Case {
        int type;
        BrushWraper* expected;
    };
    const Case cases[] = {
        {0, a->presetEraserBrushes.first()}, {1, a->userBrushes.first()}, {2, a->userEraserBrushes.first()},
        {3, a->userBrushes.first()},         {5, a->userBrushes.first()}, {6, nullptr},
        {-1, nullptr},
    };
    for (const Case& c : cases) {
        BrushWraper* got = manager->getFirstBrushOfType(c.type);
        EXPECT_EQ(got, c.expected) << c.type;
        if (got)
            EXPECT_EQ(got->brushType, c.type);
    }
    // The eraser is prepared for its type.
    EXPECT_TRUE(manager->getFirstBrushOfType(2)->brush->eraser());
}
