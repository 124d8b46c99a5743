// The tool dispatch with the real stroke steps: the paint colour taken at a
// press, whether the target accepts paint, the filter tool's strokes, a
// stroke given up for a second finger, the first point's speed factor and a
// zoom recorded ahead of the next stroke.
#include "filter_pen_fixture.h"

#include "ActionKind.h"
#include "KeyActionLists.h"
#include "StrokePathSet.h"

namespace stroke_test {
namespace {

class InputDispatchTest : public FilterPenTest {
protected:
    void TearDown() override
    {
        PaintEngine::getInstance()->useForeColor = true;
        FilterPenTest::TearDown();
    }
    QStringList allKinds()
    {
        QStringList kinds;
        runOnRenderThread(view, [&] { kinds = kindsOf(view->context->actionManager->listsOf(0)->all); });
        return kinds;
    }
    // Render thread: one event through the input dispatcher, as the input
    // jobs hand it over.
    void handle(OrvTouchEvent* e)
    {
        QList<OrvEvent*> list{e};
        view->handleEventInGLThread(list);
        delete e;
    }
    float scale()
    {
        float z = 0;
        runOnRenderThread(view, [&] { z = view->context->viewTransform->getScale(); });
        return z;
    }
};

TEST_F(InputDispatchTest, APressPaintsInTheCurrentColour)
{
    PaintEngine* engine = PaintEngine::getInstance();
    engine->foreColor = 0xFFFF0000u;
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 86, 20, 30); }));
    const Pixel red = pixelOf(layerPixels(), 48, 20);
    EXPECT_TRUE(red.r > 230 && red.g < 20 && red.b < 20) << red;
    EXPECT_EQ(uint32_t(brush.color()), 0xFFFF0000u);
    EXPECT_EQ(uint32_t(brush.hollowcolor()), 0xFFFF0000u);

    // The background colour when the flag selects it.
    engine->useForeColor = false;
    engine->backColor = 0xFF0000FFu;
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 86, 44, 30); }));
    const Pixel blue = pixelOf(layerPixels(), 48, 44);
    EXPECT_TRUE(blue.b > 230 && blue.r < 20 && blue.g < 20) << blue;
}

TEST_F(InputDispatchTest, TheTargetAcceptsPaintOnlyWhenShownAndUnlocked)
{
    struct Case {
        const char* name;
        bool visible;
        bool locked;
        bool accepts;
    };
    const Case cases[] = {
        {"shown", true, false, true},
        {"hidden", false, false, false},
        {"locked", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool accepts = !c.accepts;
        bool drawing = false;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            item->setVisible(c.visible);
            item->setLock(c.locked);
            penStroke(10, 60, kY, 6, false);
            accepts = view->strokeAcceptsPaint;
            // Still drawn into the stroke buffers; submission refuses it.
            drawing = view->touchMode == 1;
            dispatch(penEvent(ORV_ACTION_CANCEL, 60, kY, 0.5f));
            item->setVisible(true);
            item->setLock(false);
        }));
        EXPECT_EQ(accepts, c.accepts);
        EXPECT_TRUE(drawing);
    }
}

TEST_F(InputDispatchTest, TheFilterToolPaintsWhatItsHandleDoesNotTake)
{
    const QByteArray plain = composite();
    openPenFilter();
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->currentToolId = TOOL_ID_Filter; }));
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(20, 70, kY, 8); }));
    settle();
    const QByteArray shown = composite();
    for (int x : {30, 45, 60}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(isInverseOf(pixelOf(shown, x, int(kY)), pixelOf(plain, x, int(kY))))
            << pixelOf(shown, x, int(kY)) << " over " << pixelOf(plain, x, int(kY));
    }
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        EXPECT_EQ(view->context->actionManager->filterDrawUndo.size(), 1u);
        view->endFilterMode(0, false, false);
    }));
}

TEST_F(InputDispatchTest, ASecondFingerGivesUpTheStrokeWithoutATrace)
{
    const QByteArray pattern = layerPixels();
    struct After {
        int touchMode = -1;
        int linePoints = -1;
        int pathPoints = -1;
        float distance = -1;
        bool accumulating = true;
        bool cursorPoint = true;
        bool buffers = true;
        int gesture = -1;
    } after;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        handle(penEvent(ORV_ACTION_PRESS, 10, kY, 0.5f));
        for (int i = 1; i <= 6; ++i)
            handle(penEvent(ORV_ACTION_MOVE, 10.0f + 8.0f * float(i), kY, 0.5f));
        OrvTouchEvent* two = penEvent(ORV_ACTION_PRESS, 58, kY, 0.5f);
        two->pointCount = 2;
        two->points[1] = two->points[0];
        two->points[1].y += 20;
        handle(two);
        after.touchMode = view->touchMode;
        after.linePoints = view->currentLine ? view->currentLine->points_size() : -1;
        after.pathPoints = view->strokePaths ? view->strokePaths->primary().pointCount() : -1;
        after.distance = view->moveDistance;
        after.accumulating = view->moveDistanceAccumulating;
        after.cursorPoint = view->cursorPointShown;
        after.buffers = view->getRenderAssist(0)->bufferActive;
        after.gesture = view->gestureState;
    }));
    EXPECT_EQ(after.gesture, 2);
    EXPECT_EQ(after.touchMode, 0);
    EXPECT_EQ(after.linePoints, 0);
    EXPECT_EQ(after.pathPoints, 0);
    EXPECT_EQ(after.distance, 0.0f);
    EXPECT_FALSE(after.accumulating);
    EXPECT_FALSE(after.cursorPoint);
    EXPECT_FALSE(after.buffers); // the frame no longer shows it
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        OrvTouchEvent* up = penEvent(ORV_ACTION_RELEASE, 58, kY, 0.5f);
        up->pointCount = 2;
        up->points[1] = up->points[0];
        handle(up);
    }));
    settle();
    EXPECT_EQ(layerPixels(), pattern);
    EXPECT_TRUE(undoList().empty());
}

TEST_F(InputDispatchTest, AStrokeOfTheEraserEndGivenUpForTwoFingersGivesThePenItsBrushBack)
{
    Brush eraserBrush = roundBrush(12);
    eraserBrush.set_eraser(true);
    FakeBrushWraper eraser{&eraserBrush, 2};
    const BrushWraper* during = nullptr;
    const Brush* after = nullptr;
    bool switched = true;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->toolBrushLookup.currentId = [](int type) { return QString::fromUtf8(type == 2 ? "eraser" : "pen"); };
        view->toolBrushLookup.byId = [&](const QString& id, int) -> BrushWraper* {
            return id == QStringLiteral("pen") ? engineWrapper(&pen) : engineWrapper(&eraser);
        };
        auto eraserEnd = [&](int action, float x, int points) {
            OrvTouchEvent* e = penEvent(action, x, kY, 0.8f);
            e->points[0].toolType = 4;
            e->pointCount = points;
            e->points[1] = e->points[0];
            e->points[1].y += 20;
            return e;
        };
        handle(eraserEnd(ORV_ACTION_PRESS, 10, 1));
        during = PaintEngine::getInstance()->brushByKey[0];
        handle(eraserEnd(ORV_ACTION_MOVE, 30, 1));
        handle(eraserEnd(ORV_ACTION_PRESS, 30, 2));
        after = PaintEngine::getInstance()->getCurrentBrush(0);
        switched = view->eraserSwitched;
        handle(eraserEnd(ORV_ACTION_RELEASE, 30, 2));
        view->toolBrushLookup = {};
    }));
    EXPECT_EQ(during, engineWrapper(&eraser));
    EXPECT_EQ(after, &brush);
    EXPECT_FALSE(switched);
}

TEST_F(InputDispatchTest, TheFirstPointTakesTheSpeedFactorOfTheFirstMove)
{
    // Pressure from speed alone; smoothing keeps a close move out of the line.
    brush.set_supportpressure(false);
    brush.set_speedpress(true);
    brush.set_smoothstrength(0.5f);
    float pressAt = -1;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        dispatch(penEvent(ORV_ACTION_PRESS, 20, kY, 0.5f));
        pressAt = view->currentLine->points(0).pressure();
        OrvTouchEvent* move = penEvent(ORV_ACTION_MOVE, 20.2f, kY, 0.5f);
        move->points[0].speed = 1e9f; // far above any screen's limit: factor 0
        dispatch(move);
    }));
    EXPECT_EQ(pressAt, 100.0f); // no speed at the press: factor 100
    int points = 0;
    float pressure = -1;
    bool secondary = true;
    // The correction is a job of its own, queued before this one.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        points = view->currentLine->points_size();
        pressure = view->currentLine->points(0).pressure();
        secondary = view->currentLine->points(0).has_secondarypressure();
        dispatch(penEvent(ORV_ACTION_CANCEL, 20.2f, kY, 0.5f));
    }));
    EXPECT_EQ(points, 1);
    EXPECT_EQ(pressure, 0.0f);
    EXPECT_FALSE(secondary);
}

TEST_F(InputDispatchTest, AZoomDragOrClickIsRecordedBeforeTheNextStroke)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(20, 70, 10, 4); }));
    settle();
    const float z0 = scale();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->currentToolId = TOOL_ID_Scale;
        dispatch(penEvent(ORV_ACTION_PRESS, 20, kY, 0.5f));
        dispatch(penEvent(ORV_ACTION_MOVE, 60, kY, 0.5f));
        dispatch(penEvent(ORV_ACTION_RELEASE, 60, kY, 0.5f));
        view->currentToolId = TOOL_ID_Brush;
    }));
    const float z1 = scale();
    ASSERT_GT(z1, z0);
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(20, 70, 20, 4); }));
    settle();
    EXPECT_EQ(allKinds(), QStringList({"DrawLine", "ScaleAction", "DrawLine"}));

    // A click steps down to the next preset.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->currentToolId = TOOL_ID_Scale;
        view->zoomClickIn = false;
        dispatch(penEvent(ORV_ACTION_PRESS, 40, kY, 0.5f));
        dispatch(penEvent(ORV_ACTION_RELEASE, 40, kY, 0.5f));
        view->currentToolId = TOOL_ID_Brush;
    }));
    ASSERT_LT(scale(), z1);
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(20, 70, 40, 4); }));
    settle();
    EXPECT_EQ(allKinds(), QStringList({"DrawLine", "ScaleAction", "DrawLine", "ScaleAction", "DrawLine"}));
}

TEST_F(InputDispatchTest, ADraftOpenedForReplayTakesNoInput)
{
    for (int kind : {3, 4}) {
        SCOPED_TRACE(kind);
        int touchMode = -1;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->draftKind = kind;
            handle(penEvent(ORV_ACTION_PRESS, 20, kY, 0.5f));
            touchMode = view->touchMode;
            handle(penEvent(ORV_ACTION_RELEASE, 20, kY, 0.5f));
            view->draftKind = 0;
        }));
        EXPECT_EQ(touchMode, 0);
    }
    EXPECT_TRUE(undoList().empty());
}

} // namespace
} // namespace stroke_test
