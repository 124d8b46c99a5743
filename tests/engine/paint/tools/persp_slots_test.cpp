// The perspective guides through the view interface of a view made by the
// engine's factory: the slots queue their changes, the getters read the
// guides at once, the perspective tool's pointer edits them, the host hears
// the lock, and ending returns to the previous tool.
#include "AssistLineModule.h"
#include "AssistLineParams.h"
#include "DraftEntity.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "ViewTransform.h"
#include "fake_services.h"
#include "paint_host_item.h"
#include "stroke_test_brush.h"
#include "view_test_support.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTest>

#include <vector>

namespace {

class PerspHost : public orv::test::QuietHost {
public:
    void onAssistLineLockChanged(bool locked) override
    {
        QMutexLocker lock(&mutex);
        locks.push_back(locked);
    }
    void showResetAssistLineRotationView(float x, float y) override
    {
        QMutexLocker lock(&mutex);
        offers.push_back({x, y});
    }
    std::vector<bool> lockStates()
    {
        QMutexLocker lock(&mutex);
        return locks;
    }
    size_t offerCount()
    {
        QMutexLocker lock(&mutex);
        return offers.size();
    }
    QMutex mutex;
    std::vector<bool> locks;
    std::vector<std::pair<float, float>> offers;
};

class PerspSlotsTest : public orv::test::PaintInterfaceTest {
protected:
    static constexpr int kW = 64;
    static constexpr int kH = 48;

    void SetUp() override
    {
        PaintEngine::getInstance()->brushByKey.clear();
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        brush = orv::test::roundBrush(5);
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        QuickTest::SetUp();
        ASSERT_TRUE(startView(&callback));
        view = static_cast<OrvPaintView*>(paint);
        ASSERT_TRUE(onRender([&] {
            orv::test::openOneLayerDraft(view, kW, kH, draft);
            view->currentToolId = TOOL_ID_Brush;
        }));
        ASSERT_TRUE(view->isReady());
    }
    void TearDown() override
    {
        stopView();
        view = nullptr;
        QuickTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }
    AssistLineModule* guides() { return view->assistLineModule.get(); }
    AssistLineModule::AssistState state()
    {
        AssistLineModule::AssistState s = AssistLineModule::Off;
        onRender([&] { s = guides()->state; });
        return s;
    }
    void send(int action, float cx, float cy, EVENT_SOURCE source = EVENT_SOURCE_LEFT)
    {
        onRender([&] {
            OrvTouchEvent* e = orv::test::penEventAt(view, action, cx, cy, 0.5f);
            e->source = source;
            orv::test::dispatchOne(view, e);
        });
    }
    bool lastLockIs(bool locked)
    {
        return QTest::qWaitFor([&] {
            const std::vector<bool> l = callback.lockStates();
            return !l.empty() && l.back() == locked;
        }, kViewWaitMs);
    }

    PerspHost callback;
    OrvPaintView* view = nullptr;
    DraftEntity draft;
    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
};

TEST_F(PerspSlotsTest, SlotsEditTheGuidesAndEndingKeepsThem)
{
    ASSERT_NE(guides(), nullptr);
    AssistLineParams grid;
    grid.type = AssistLineModule::Grid;
    grid.openAssist = true;
    grid.gridSize = 6;
    grid.gridSizeUnit = 1;
    grid.gridColor = 0x00FF00u;
    grid.gridAlpha = 1;
    paint->setAssistLineParams(&grid);
    ASSERT_TRUE(settle());
    AssistLineParams out;
    paint->getAssistLineParams(&out);
    EXPECT_EQ(out.type, AssistLineModule::Grid);
    EXPECT_TRUE(out.openAssist);
    EXPECT_FLOAT_EQ(out.gridSize, 6);
    EXPECT_EQ(out.gridSizeUnit, 1);
    EXPECT_EQ(out.gridColor, 0xFF00FF00u);

    // The tool begins editing; the getter's answer comes at once.
    onRender([&] { view->currentToolId = TOOL_ID_Persp; });
    AssistLineParams begun;
    paint->beginAssistLine(&begun);
    EXPECT_EQ(begun.type, AssistLineModule::Grid);
    ASSERT_TRUE(settle());
    EXPECT_EQ(state(), AssistLineModule::Editing);

    // The pointer drags the centre from the middle to (40, 30).
    send(ORV_ACTION_PRESS, kW / 2.0f, kH / 2.0f);
    send(ORV_ACTION_MOVE, 36, 27);
    send(ORV_ACTION_RELEASE, 40, 30);
    OrvPoint centre;
    onRender([&] { centre = guides()->grid.centerCanvasPt; });
    EXPECT_NEAR(centre.x, 40, 0.05);
    EXPECT_NEAR(centre.y, 30, 0.05);

    // A right press on the rotation handle offers a reset; elsewhere not.
    OrvPoint handle;
    onRender([&] {
        guides()->updateViewPositions();
        const OrvPoint v = guides()->rotationHandlePos();
        handle = view->context->viewTransform->viewToCanvas(v.x, v.y);
    });
    send(ORV_ACTION_PRESS, 2, 2, EVENT_SOURCE_RIGHT);
    send(ORV_ACTION_RELEASE, 2, 2, EVENT_SOURCE_RIGHT);
    send(ORV_ACTION_PRESS, handle.x, handle.y, EVENT_SOURCE_RIGHT);
    send(ORV_ACTION_RELEASE, handle.x, handle.y, EVENT_SOURCE_RIGHT);
    ASSERT_TRUE(settle());
    EXPECT_EQ(callback.offerCount(), 1u);

    onRender([&] { guides()->grid.radian = 0.7f; });
    paint->resetAssistLineRotation();
    ASSERT_TRUE(settle());
    float radian = 1;
    onRender([&] { radian = guides()->grid.radian; });
    EXPECT_FLOAT_EQ(radian, 0);

    paint->endAssistLine(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(state(), AssistLineModule::Shown);
    EXPECT_TRUE(lastLockIs(true));
    int tool = 0;
    onRender([&] { tool = view->currentToolId; });
    EXPECT_EQ(tool, TOOL_ID_Brush);

    // The colour picker hides the guides; the brush shows them again.
    paint->setCurrentToolId(TOOL_ID_Pick_Color);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(lastLockIs(false));
    paint->setCurrentToolId(TOOL_ID_Brush);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(lastLockIs(true));
}

TEST_F(PerspSlotsTest, LeavingThePerspectiveToolWhileEditingTurnsTheGuidesOff)
{
    AssistLineParams one;
    one.type = AssistLineModule::OnePoint;
    paint->setAssistLineParams(&one);
    paint->setCurrentToolId(TOOL_ID_Persp);
    paint->beginAssistLine(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(state(), AssistLineModule::Editing);
    paint->setCurrentToolId(TOOL_ID_Eraser);
    ASSERT_TRUE(settle());
    EXPECT_EQ(state(), AssistLineModule::Off);
    EXPECT_TRUE(lastLockIs(false));

    // Null records are ignored.
    paint->setAssistLineParams(nullptr);
    paint->getAssistLineParams(nullptr);
    ASSERT_TRUE(settle());
    int type = -1;
    onRender([&] { type = guides()->type; });
    EXPECT_EQ(type, AssistLineModule::OnePoint);
}

} // namespace
