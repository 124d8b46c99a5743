#include "input_fixture.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace orv::test {
namespace {

class GestureTest : public InputViewTest {
protected:
    // Brings the view to an exact zoom about the view centre.
    void setZoom(float zoom)
    {
        vt()->scaleAround(vt()->viewWidth() / 2, vt()->viewHeight() / 2, zoom / vt()->getScale());
    }
    void expectNear(const OrvPoint& a, const OrvPoint& b, const char* what)
    {
        EXPECT_NEAR(a.x, b.x, 1.0) << what;
        EXPECT_NEAR(a.y, b.y, 1.0) << what;
    }
    void handle(OrvTouchEvent* e)
    {
        std::unique_ptr<OrvTouchEvent> owned(e);
        QList<OrvEvent*> list{e};
        view->handleEventInGLThread(list);
    }
    std::vector<std::vector<float>> scrolls()
    {
        QMutexLocker lock(&callback.mutex);
        return callback.scrolls;
    }
};

TEST_F(GestureTest, PinchKeepsTheCanvasPointUnderTheFingers)
{
    struct Case {
        const char* name;
        float a0x, a0y, b0x, b0y; // fingers down
        float ax, ay, bx, by;     // fingers after the move
    };
    // View centre region; the canvas covers it after the fit.
    const Case cases[] = {
        {"spread", 350, 240, 450, 240, 300, 240, 500, 240},
        {"pinch", 300, 200, 500, 300, 360, 230, 440, 270},
        {"spread and turn", 350, 240, 450, 240, 400, 190, 400, 290},
        {"spread, turn and pan", 350, 240, 450, 240, 420, 210, 440, 330},
    };
    for (const Case& c : cases) {
        OrvPoint before, after, canvasUnder;
        ASSERT_TRUE(onRender([&] {
            vt()->resetScale(3);
            view->gestureState = 0;
            handle(twoFingerEvent(ORV_ACTION_PRESS, c.a0x, c.a0y, c.b0x, c.b0y));
            const float m0x = (c.a0x + c.b0x) / 2, m0y = (c.a0y + c.b0y) / 2;
            canvasUnder = vt()->viewToCanvas(m0x, m0y);
            handle(twoFingerEvent(ORV_ACTION_MOVE, c.ax, c.ay, c.bx, c.by));
            before = OrvPoint((c.ax + c.bx) / 2, (c.ay + c.by) / 2);
            after = vt()->canvasToView(canvasUnder.x, canvasUnder.y);
        }));
        expectNear(after, before, c.name);
    }
    // The host hears of the new zoom through a post.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scrolls().empty(); }, 10000));
}

TEST_F(GestureTest, PinchScaleAndTurnFollowTheFingers)
{
    float scale0 = 0, scale1 = 0, degrees = 0;
    ASSERT_TRUE(onRender([&] {
        scale0 = vt()->getScale();
        handle(twoFingerEvent(ORV_ACTION_PRESS, 350, 240, 450, 240));
        // Twice the span, turned a quarter counter-clockwise on screen.
        handle(twoFingerEvent(ORV_ACTION_MOVE, 400, 340, 400, 140));
        scale1 = vt()->getScale();
        degrees = vt()->getRotationDegrees();
    }));
    EXPECT_NEAR(scale1 / scale0, 2.0, 1e-3);
    EXPECT_NEAR(degrees, 90, 0.01);
}

TEST_F(GestureTest, PinchZoomClampsToTheLimits)
{
    float scale = 0, maxZoom = 0;
    ASSERT_TRUE(onRender([&] {
        maxZoom = vt()->maxZoom();
        setZoom(maxZoom * 0.9f);
        handle(twoFingerEvent(ORV_ACTION_PRESS, 390, 240, 410, 240));
        handle(twoFingerEvent(ORV_ACTION_MOVE, 300, 240, 500, 240));
        scale = vt()->getScale();
    }));
    EXPECT_NEAR(scale, maxZoom, maxZoom * 1e-4);
}

TEST_F(GestureTest, RotateToolTurnsAboutTheCentreOnlyWhenAllowed)
{
    const QString toast = QStringLiteral("showInfo:当前画布不可旋转，请修改设置后再操作！");
    float degrees = -1;
    OrvPoint pressedCanvas, nowInView;
    float cx = 0, cy = 0;
    ASSERT_TRUE(onRender([&] {
        cx = vt()->viewWidth() / 2;
        cy = vt()->viewHeight() / 2;
        view->pointerDown = true;
        std::unique_ptr<OrvTouchEvent> press(touchEvent(ORV_ACTION_PRESS, cx + 100, cy));
        std::unique_ptr<OrvTouchEvent> move(touchEvent(ORV_ACTION_MOVE, cx, cy - 100));
        pressedCanvas = vt()->viewToCanvas(cx + 100, cy);
        view->handleRotate(*press);
        view->handleRotate(*move);
        degrees = vt()->getRotationDegrees();
        nowInView = vt()->canvasToView(pressedCanvas.x, pressedCanvas.y);
    }));
    EXPECT_NEAR(degrees, 90, 0.01);
    expectNear(nowInView, OrvPoint(cx, cy - 100), "rotated point");
    // Toasts reach the host from the async-call thread.
    ASSERT_TRUE(drainAsyncThread(view));
    EXPECT_FALSE(callback.calls().contains(toast));

    callback.canRotate = false;
    float after = 0;
    ASSERT_TRUE(onRender([&] {
        std::unique_ptr<OrvTouchEvent> press(touchEvent(ORV_ACTION_PRESS, cx + 100, cy));
        std::unique_ptr<OrvTouchEvent> move(touchEvent(ORV_ACTION_MOVE, cx, cy + 100));
        view->handleRotate(*press);
        view->handleRotate(*move);
        after = vt()->getRotationDegrees();
    }));
    EXPECT_NEAR(after, 90, 0.01);
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.calls().count(toast) == 2; }, 10000));

    // Two fingers still turn the canvas.
    ASSERT_TRUE(onRender([&] {
        view->gestureState = 0;
        handle(twoFingerEvent(ORV_ACTION_PRESS, 350, 240, 450, 240));
        handle(twoFingerEvent(ORV_ACTION_MOVE, 400, 290, 400, 190));
        after = vt()->getRotationDegrees();
    }));
    EXPECT_NEAR(std::abs(after), 180, 0.01);
}

TEST_F(GestureTest, WheelZoomsInStepsAboutTheCursorWithinTheLimits)
{
    struct Case {
        float delta;
        float factor; // 0: refused
        bool atMax;
    };
    const Case cases[] = {
        {120, 1.2f, false}, {-240, 0.81f, false}, {30, 1.2f, false}, {360, 1.728f, false},
        {0, 0, false},      {120, 0, true},       {-120, 0.9f, true},
    };
    for (const Case& c : cases) {
        float z0 = 0, z1 = 0;
        OrvPoint anchorCanvas, anchorAfter;
        ASSERT_TRUE(onRender([&] {
            vt()->resetScale(3);
            if (c.atMax)
                setZoom(vt()->maxZoom());
            view->cursorPos[0] = 420;
            view->cursorPos[1] = 250;
            anchorCanvas = vt()->viewToCanvas(420, 250);
            z0 = vt()->getScale();
            OrvWheelEvent wheel;
            wheel.action = ORV_ACTION_WHEEL;
            wheel.delta = c.delta;
            view->handleWheel(wheel);
            z1 = vt()->getScale();
            anchorAfter = vt()->canvasToView(anchorCanvas.x, anchorCanvas.y);
        }));
        const float expected = c.factor == 0 ? 1 : c.factor;
        EXPECT_NEAR(z1 / z0, expected, 1e-3) << c.delta;
        expectNear(anchorAfter, OrvPoint(420, 250), "wheel anchor");
    }
}

TEST_F(GestureTest, WheelOutsideTheViewDoesNothing)
{
    float z0 = 0, z1 = 0;
    ASSERT_TRUE(onRender([&] {
        view->cursorPos[0] = view->cursorPos[1] = -1;
        z0 = vt()->getScale();
        OrvWheelEvent wheel;
        wheel.action = ORV_ACTION_WHEEL;
        wheel.delta = 120;
        view->handleWheel(wheel);
        z1 = vt()->getScale();
    }));
    EXPECT_FLOAT_EQ(z0, z1);
}

TEST_F(GestureTest, ZoomNeverPivotsOutsideTheCanvas)
{
    // The cursor above and left of the canvas: the pivot is its corner.
    OrvPoint cornerBefore, cornerAfter, cursorCanvas;
    ASSERT_TRUE(onRender([&] {
        vt()->resetScale(3);
        cornerBefore = vt()->canvasToView(0, 0);
        view->cursorPos[0] = cornerBefore.x - 40;
        view->cursorPos[1] = cornerBefore.y - 30;
        cursorCanvas = vt()->viewToCanvas(view->cursorPos[0], view->cursorPos[1]);
        OrvWheelEvent wheel;
        wheel.action = ORV_ACTION_WHEEL;
        wheel.delta = 120;
        view->handleWheel(wheel);
        cornerAfter = vt()->canvasToView(0, 0);
    }));
    ASSERT_LT(cursorCanvas.x, 0);
    ASSERT_LT(cursorCanvas.y, 0);
    expectNear(cornerAfter, cornerBefore, "canvas corner");
}

TEST_F(GestureTest, ZoomToolClickStepsToTheNextPreset)
{
    struct Case {
        float zoom;
        bool zoomIn;
        float drag; // pixels moved before the release
        float expected;
    };
    const Case cases[] = {
        {1.0f, true, 0, 2.0f}, {1.0f, true, 9, 2.0f}, {1.0f, false, 0, 0.75f},
        {0.9f, false, 0, 0.75f}, {1.5f, true, 0, 2.0f},
    };
    for (const Case& c : cases) {
        float z = 0;
        ASSERT_TRUE(onRender([&] {
            vt()->resetScale(3);
            setZoom(c.zoom);
            view->zoomClickIn = c.zoomIn;
            view->pressPos[0] = 400;
            view->pressPos[1] = 240;
            std::unique_ptr<OrvTouchEvent> press(touchEvent(ORV_ACTION_PRESS, 400, 240));
            std::unique_ptr<OrvTouchEvent> move(touchEvent(ORV_ACTION_MOVE, 400 + c.drag, 240));
            std::unique_ptr<OrvTouchEvent> release(touchEvent(ORV_ACTION_RELEASE, 400 + c.drag, 240));
            view->handleZoomDrag(*press);
            view->handleZoomDrag(*move);
            view->handleZoomDrag(*release);
            z = vt()->getScale();
        }));
        EXPECT_NEAR(z, c.expected, 1e-3) << c.zoom << " " << c.zoomIn << " " << c.drag;
    }
}

TEST_F(GestureTest, ZoomToolDragZoomsAboutThePressPoint)
{
    float z0 = 0, z1 = 0, minZ = 0, maxZ = 0;
    OrvPoint pressCanvas, pressAfter;
    ASSERT_TRUE(onRender([&] {
        vt()->resetScale(3);
        setZoom(1);
        minZ = vt()->minZoom();
        maxZ = vt()->maxZoom();
        view->pressPos[0] = 380;
        view->pressPos[1] = 220;
        pressCanvas = vt()->viewToCanvas(380, 220);
        z0 = vt()->getScale();
        std::unique_ptr<OrvTouchEvent> press(touchEvent(ORV_ACTION_PRESS, 380, 220));
        std::unique_ptr<OrvTouchEvent> move(touchEvent(ORV_ACTION_MOVE, 400, 220));
        std::unique_ptr<OrvTouchEvent> release(touchEvent(ORV_ACTION_RELEASE, 400, 220));
        view->handleZoomDrag(*press);
        view->handleZoomDrag(*move);
        view->handleZoomDrag(*release); // after movement: no step
        z1 = vt()->getScale();
        pressAfter = vt()->canvasToView(pressCanvas.x, pressCanvas.y);
    }));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const float w = screen ? float(screen->geometry().width()) : 2560.0f;
    EXPECT_NEAR(z1 / z0, std::pow(1.2f, (maxZ - minZ) / (w * 0.5f) * 20), 1e-3);
    expectNear(pressAfter, OrvPoint(380, 220), "press point");
}

TEST_F(GestureTest, PanStopsPushingACanvasThatLiesOffTheView)
{
    struct Case {
        float shiftX, shiftY; // puts the canvas there first
        float dx, dy;
        float movedX, movedY;
    };
    const Case cases[] = {
        {0, 0, 30, -20, 30, -20},
        {2000, 0, 30, 20, 0, 20},  // right of 90%: no further right
        {2000, 0, -30, 0, -30, 0}, // but back left
        {0, -2000, 10, -25, 10, 0}, // above 10%: no further up
    };
    for (const Case& c : cases) {
        OrvPoint before, after;
        ASSERT_TRUE(onRender([&] {
            vt()->resetScale(3);
            vt()->translateBy(c.shiftX, c.shiftY);
            before = vt()->canvasToView(0, 0);
            std::unique_ptr<OrvTouchEvent> press(touchEvent(ORV_ACTION_PRESS, 300, 200));
            std::unique_ptr<OrvTouchEvent> move(touchEvent(ORV_ACTION_MOVE, 300 + c.dx, 200 + c.dy));
            view->handlePan(*press);
            view->handlePan(*move);
            after = vt()->canvasToView(0, 0);
        }));
        EXPECT_NEAR(after.x - before.x, c.movedX, 1e-2) << c.shiftX << " " << c.dx;
        EXPECT_NEAR(after.y - before.y, c.movedY, 1e-2) << c.shiftY << " " << c.dy;
    }
}

TEST_F(GestureTest, ScrollValuesReachTheHostWithTheHalfTurnWrapped)
{
    struct Case {
        float turnDegrees;
        int wrap;
        float reported;
    };
    // A half turn lands on +180 or -180; the wrap picks the side reported.
    const Case cases[] = {{180, 1, -180}, {-180, 1, -180}, {-180, -1, 180}, {180, -1, 180}, {90, 1, 90}, {90, -1, 90}};
    for (const Case& c : cases) {
        ASSERT_TRUE(onRender([&] {
            vt()->resetScale(3);
            vt()->rotateAround(float(c.turnDegrees * M_PI / 180), 0, 0);
            view->notifyScrollValueChanged(false, c.wrap);
        }));
        const std::vector<std::vector<float>> got = scrolls();
        ASSERT_FALSE(got.empty());
        ASSERT_EQ(got.back().size(), 8u);
        EXPECT_NEAR(got.back()[1], c.reported, 0.01) << c.turnDegrees << " " << c.wrap;
    }
    float scale = 0, minZ = 0, maxZ = 0;
    ASSERT_TRUE(onRender([&] {
        scale = vt()->getScale();
        minZ = vt()->minZoom();
        maxZ = vt()->maxZoom();
    }));
    const std::vector<float> last = scrolls().back();
    EXPECT_FLOAT_EQ(last[0], scale);
    EXPECT_FLOAT_EQ(last[6], minZ);
    EXPECT_FLOAT_EQ(last[7], maxZ);
}

TEST_F(GestureTest, PostedScrollValuesArriveOnTheHostThread)
{
    const size_t before = scrolls().size();
    ASSERT_TRUE(onRender([&] { view->notifyScrollValueChanged(true, 0); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return scrolls().size() == before + 1; }, 10000));
}

TEST_F(GestureTest, ReplayPlaybackReportsNothingAndKeepsLayersUsable)
{
    view->replayPlaying = true;
    ASSERT_TRUE(onRender([&] {
        view->currentToolId = TOOL_ID_Liquefy;
        view->notifyScrollValueChanged(false, 0);
        view->updateUIModuleEnable();
    }));
    view->replayPlaying = false;
    // Reports are decided when made and reach the host in order: a marker
    // sent the same way after them arrives last.
    ASSERT_TRUE(drainHostPosts(view));
    EXPECT_TRUE(scrolls().empty());
    EXPECT_TRUE(view->layersUsable.load());
    QMutexLocker lock(&callback.mutex);
    EXPECT_TRUE(callback.layouts.empty());
}

TEST_F(GestureTest, ToolDecidesWhichHostModulesAreEnabled)
{
    struct Case {
        int tool;
        std::vector<bool> flags;
    };
    const std::vector<Case> cases{
        {TOOL_ID_Move, {true, true, true, true, true, true}},
        {TOOL_ID_Pot, {false, false, true, false, true, true}},
        {TOOL_ID_Filter, {true, true, true, true, false, false}},
        {TOOL_ID_Select, {false, true, true, true, true, false}},
        {TOOL_ID_Shape, {true, true, true, true, true, false}},
        {TOOL_ID_GradientFill, {false, false, false, false, true, true}},
        {TOOL_ID_Deform_Layer, {false, false, false, false, false, false}},
        {TOOL_ID_Brush, {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        size_t before = 0;
        {
            QMutexLocker lock(&callback.mutex);
            before = callback.layouts.size();
        }
        ASSERT_TRUE(onRender([&] {
            view->currentToolId = c.tool;
            view->updateUIModuleEnable();
        }));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QMutexLocker lock(&callback.mutex);
            return callback.layouts.size() == before + 1;
        }, 10000));
        QMutexLocker lock(&callback.mutex);
        EXPECT_EQ(callback.layouts.back(), c.flags) << c.tool;
        EXPECT_EQ(view->layersUsable.load(), c.flags[4]) << c.tool;
    }
}

TEST_F(GestureTest, ZoomButtonRepeatsUntilItsChainEnds)
{
    float z0 = 0;
    ASSERT_TRUE(onRender([&] {
        vt()->resetScale(3);
        z0 = vt()->getScale();
    }));
    view->scaleTimerId = 42;
    view->handleScaleTimer(41, true); // not the running chain
    float z = 0;
    ASSERT_TRUE(onRender([&] { z = vt()->getScale(); }));
    EXPECT_FLOAT_EQ(z, z0);

    view->handleScaleTimer(42, true);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        float now = 0;
        onRender([&] { now = vt()->getScale(); });
        return now >= z0 * 1.1f * 1.1f * 0.999f;
    }, 10000));
    view->scaleTimerId = 43; // ends the chain
    // A call of the chain that passed its check has queued its step once the
    // async-call thread has run what is due; the read is queued behind it.
    ASSERT_TRUE(drainAsyncThread(view));
    float stopped = 0, later = 0;
    ASSERT_TRUE(onRender([&] { stopped = vt()->getScale(); }));
    // The chain's next call falls due 20 ms after its last step; a marker
    // due later runs after it, and a step it queued would run before the read.
    std::atomic<bool> marked{false};
    view->delay(100, [&marked] { marked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marked.load(); }, 10000));
    ASSERT_TRUE(onRender([&] { later = vt()->getScale(); }));
    EXPECT_FLOAT_EQ(stopped, later);
    // Each step is one factor of 1.1.
    const double steps = std::log(double(stopped) / z0) / std::log(1.1);
    EXPECT_NEAR(steps, std::round(steps), 1e-3);
}

} // namespace
} // namespace orv::test
