// The press that starts a stroke: the secondary brush the renderers take,
// liquid strokes with their once-per-mode liquefy backups, and the dual
// brush pass resuming from what its buffer holds.
#include "stroke_fixture.h"

#include "StrokePathSet.h"
#include "StrokeSession.h"

namespace stroke_test {

using orv::test::runOnRenderThread;

namespace {

class StrokeBeginTest : public StrokeViewTest {
protected:
    // Render thread: a press at canvas (x, y).
    void press(float x, float y) { dispatch(penEvent(ORV_ACTION_PRESS, x, y, 0.5f)); }
    void release(float x, float y) { dispatch(penEvent(ORV_ACTION_RELEASE, x, y, 0.5f)); }
};

TEST_F(StrokeBeginTest, TheSecondaryBrushStartsFromTheThirdSlotOrTheLeafOutline)
{
    Brush slot = roundBrush(3);
    slot.set_id("third-slot");
    Brush outline = roundBrush(2);
    outline.set_id("leaf-outline");
    struct Case {
        const char* name;
        bool slotFilled;
        int tool;
        int lineType;
        bool withOutline;
        std::string expectedId;
        float expectedWidth;
    };
    const Case cases[] = {
        {"pen takes the slot", true, TOOL_ID_Brush, DrawLine::NORMAL, false, "third-slot", 3},
        {"empty slot, empty record", false, TOOL_ID_Brush, DrawLine::NORMAL, false, "", 0},
        {"leaf takes its outline", true, TOOL_ID_Leaf, DrawLine::SALIXLEAF, true, "leaf-outline", 6},
        {"leaf without outline keeps the slot", true, TOOL_ID_Leaf, DrawLine::SALIXLEAF_SOLID, false, "third-slot",
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Brush secondary;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            StrokeSession& session = view->strokeSessionState();
            session.thirdBrushSlot = [&]() -> const Brush* { return c.slotFilled ? &slot : nullptr; };
            view->currentToolId = c.tool;
            view->leafDrawingMode = true;
            view->getRenderAssist(0)->lineType = c.lineType;
            brush.set_strokewidth(6);
            if (c.withOutline)
                *brush.mutable_strokebrush() = outline;
            else
                brush.clear_strokebrush();
            press(20, 20);
            if (view->secondaryStrokeBrush)
                secondary = *view->secondaryStrokeBrush;
            view->resetStrokeScratch(true);
            session.thirdBrushSlot = nullptr;
        }));
        EXPECT_EQ(secondary.id(), c.expectedId);
        EXPECT_EQ(secondary.width(), c.expectedWidth);
    }
}

TEST_F(StrokeBeginTest, TheFirstLiquidStrokeOfALiquefyModeBacksUpTheLiquefyLayer)
{
    // Render thread: the colour at the middle of a layer's pixels.
    const auto middle = [](Layer* layer) {
        QByteArray px(4, 0);
        layer->getCanvas(false)->getTextureData(px.data(), px.size(), kW / 2, kH / 2, 1, 1);
        return px;
    };
    const auto liquidPress = [&](uint32_t liquefyColour, QByteArray& backup1, QByteArray& backup2, int& type) {
        RenderAssist* assist = view->getRenderAssist(0);
        assist->liquefyLayer->getCanvas(false)->fillColor(liquefyColour);
        view->touchBegin(1, 100, 60, 0, 0, 50, 1, false, -1);
        backup1 = middle(assist->liquefyBackup1);
        backup2 = middle(assist->liquefyBackup2);
        type = view->currentLine ? int(view->currentLine->brushtype()) : -1;
        view->resetStrokeScratch(true);
    };
    QByteArray a1, a2, b1, b2, c1, c2;
    int typeA = -1, typeB = -1, typeC = -1;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->currentToolId = TOOL_ID_Liquefy;
        view->getRenderAssist(0)->mode = RenderAssist::ModeLiquefy;
        view->strokeSessionState().liquefyType = DrawLine::BRU_LIQUID_TWIRL_LEFT;
        view->strokeSessionState().liquefyModeStarted();
        liquidPress(0xffff0000u, a1, a2, typeA);
        liquidPress(0xff0000ffu, b1, b2, typeB);
        view->strokeSessionState().liquefyModeStarted();
        liquidPress(0xff00ff00u, c1, c2, typeC);
        view->getRenderAssist(0)->mode = RenderAssist::ModeNormal;
    }));
    const QByteArray red("\xff\x00\x00\xff", 4), green("\x00\xff\x00\xff", 4);
    EXPECT_EQ(typeA, int(DrawLine::BRU_LIQUID_TWIRL_LEFT));
    EXPECT_EQ(a1, red);
    EXPECT_EQ(a2, red);
    // Later liquid strokes of the same mode leave the backups alone.
    EXPECT_EQ(typeB, int(DrawLine::BRU_LIQUID_TWIRL_LEFT));
    EXPECT_EQ(b1, red);
    EXPECT_EQ(b2, red);
    // A new liquefy mode takes them again.
    EXPECT_EQ(c1, green);
    EXPECT_EQ(c2, green);
    EXPECT_EQ(typeC, int(DrawLine::BRU_LIQUID_TWIRL_LEFT));
}

TEST_F(StrokeBeginTest, TheDualPassResumesFromTheProgressItsBufferHolds)
{
    Brush dual = roundBrush(12);
    *brush.mutable_dualbrush() = dual;
    brush.set_usedualbrush(true);
    int dualDrawn = -1, published = -1, afterRestore = -1;
    bool workLeft = true;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        // Past the thirtieth move in one frame every move draws.
        penStroke(10, 86, 32, 40, false);
        StrokePathSet& paths = *view->strokePaths;
        OrvPath& path = paths.primary();
        dualDrawn = path.firstUnrendered(false);
        published = path.publishedCount();
        // What the view keeps of the dual state is what its buffer holds:
        // going back to it changes nothing and leaves nothing to draw.
        paths.selectBrushState(false);
        workLeft = paths.restoreBrushState();
        afterRestore = path.firstUnrendered(false);
        paths.selectBrushState(true);
        release(86, 32);
    }));
    EXPECT_GT(dualDrawn, 10);
    EXPECT_EQ(dualDrawn, published);
    EXPECT_EQ(afterRestore, dualDrawn);
    EXPECT_FALSE(workLeft);
}

} // namespace
} // namespace stroke_test
