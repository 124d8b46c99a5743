// The gradient tool through the view interface of a view made by the
// engine's factory: the host hears a tapped ctrl point and the offer to
// remove one, answers through the slots, and leaving the tool commits the
// open gradient.
#include "DraftEntity.h"
#include "GradientModule.h"
#include "KeyActionLists.h"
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
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "EnginePaths.h"
#include "UndoDataFiles.h"
#include "common/FileHelper.h"
#include "test_env.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "fake_services.h"
#include "paint_interface_draft.h"
#include "stroke_test_brush.h"
#include "view_test_support.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTest>

#include <vector>

namespace {

class GradientHost : public orv::test::QuietHost {
public:
    struct Call {
        int id;
        unsigned int color;
        float alpha;
    };
    void selectGradientFillCtrl(int id, unsigned int color, float alpha, float, float) override
    {
        QMutexLocker lock(&mutex);
        selected.push_back({id, color, alpha});
    }
    void showRemoveGradientFillCtrlView(int id, float, float) override
    {
        QMutexLocker lock(&mutex);
        removals.push_back(id);
    }
    std::vector<Call> selections()
    {
        QMutexLocker lock(&mutex);
        return selected;
    }
    std::vector<int> removalOffers()
    {
        QMutexLocker lock(&mutex);
        return removals;
    }
    QMutex mutex;
    std::vector<Call> selected;
    std::vector<int> removals;
};

class GradientSlotsTest : public orv::test::PaintDraftTest {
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
        ASSERT_TRUE(startDraftView(&callback));
        // Committed gradients keep their pre-edit pixels in a fresh undo folder.
        orv::test::InterfaceDraft d{"gradient-slots", "draft", kW, kH, {"l1"}};
        d.paintLayer = [this](LayerOrGroupItem* item, const QString&) { layer = item; };
        d.draft = &draft;
        d.toolId = TOOL_ID_GradientFill;
        // Drag fills are paced on a clock that stands still.
        d.after = [this] { view->gradientState().clock = [] { return int64_t(1000); }; };
        openInterfaceDraft(d);
        ASSERT_TRUE(view->isReady());
    }
    void TearDown() override
    {
        PaintDraftTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }
    void send(int action, float cx, float cy, EVENT_SOURCE source = EVENT_SOURCE_LEFT)
    {
        onRender([&] {
            OrvTouchEvent* e = orv::test::penEventAt(view, action, cx, cy, 0.5f);
            e->source = source;
            // Taps are judged on the input's own time, which stands still.
            e->inputTimeMs = 1000;
            orv::test::dispatchOne(view, e);
        });
    }
    // A press and its release heldMs later by the input's own clock,
    // reaching the view in one burst.
    void pressInOneBurst(float cx, float cy, int64_t heldMs)
    {
        onRender([&] {
            const std::pair<int, int64_t> steps[] = {{ORV_ACTION_PRESS, 8000}, {ORV_ACTION_RELEASE, 8000 + heldMs}};
            for (const auto& [action, at] : steps) {
                OrvTouchEvent* e = orv::test::penEventAt(view, action, cx, cy, 0.5f);
                e->inputTimeMs = at;
                orv::test::dispatchOne(view, e);
            }
        });
    }
    std::vector<GradientModule::CtrlPt> ctrlPts()
    {
        std::vector<GradientModule::CtrlPt> out;
        onRender([&] { out = view->gradientState().ctrlPts; });
        return out;
    }
    size_t undoCount()
    {
        size_t n = 0;
        onRender([&] {
            KeyActionLists* lists = view->context->actionManager->listsOf(0);
            n = lists ? lists->undo.size() : 0;
        });
        return n;
    }

    GradientHost callback;
    LayerOrGroupItem* layer = nullptr;
    DraftEntity draft;
    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
};

TEST_F(GradientSlotsTest, HostEditsCtrlPointsAndLeavingTheToolCommits)
{
    send(ORV_ACTION_PRESS, 8, 40);
    for (int i = 1; i <= 12; ++i)
        send(ORV_ACTION_MOVE, 8 + 4.0f * float(i), 40);
    send(ORV_ACTION_RELEASE, 56, 40);
    ASSERT_EQ(ctrlPts().size(), 2u);

    // A tap on the line halfway adds a white point and the host hears of it.
    send(ORV_ACTION_PRESS, 32, 40);
    send(ORV_ACTION_RELEASE, 32, 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !callback.selections().empty(); }, kViewWaitMs));
    const GradientHost::Call tapped = callback.selections().back();
    std::vector<GradientModule::CtrlPt> pts = ctrlPts();
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(tapped.id, pts[1].id);
    EXPECT_EQ(tapped.color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(tapped.alpha, 1.0f);

    // The host's colour editor answers.
    paint->setGradientFillCtrl(tapped.id, 0xFF00FF00u, 0.25f);
    ASSERT_TRUE(settle());
    pts = ctrlPts();
    EXPECT_EQ(pts[1].color, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(pts[1].alpha, 0.25f);

    // A right press on the end offers nothing, on the inner point removal.
    send(ORV_ACTION_PRESS, 56, 40, EVENT_SOURCE_RIGHT);
    send(ORV_ACTION_RELEASE, 56, 40, EVENT_SOURCE_RIGHT);
    send(ORV_ACTION_PRESS, 32, 40, EVENT_SOURCE_RIGHT);
    send(ORV_ACTION_RELEASE, 32, 40, EVENT_SOURCE_RIGHT);
    ASSERT_TRUE(settle());
    ASSERT_EQ(callback.removalOffers(), std::vector<int>{tapped.id});
    paint->removeGradientFillCtrl(tapped.id);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ctrlPts().size(), 2u);

    paint->setGradientFillParams(GradientFillType(GradientModule::Radial), SamplerType(GradientModule::SampleAll), 3.7f,
                                 50, false);
    ASSERT_TRUE(settle());
    onRender([&] {
        GradientModule& g = view->gradientState();
        EXPECT_EQ(g.fillType, GradientModule::Radial);
        EXPECT_EQ(g.samplerType, GradientModule::SampleAll);
        EXPECT_FLOAT_EQ(g.expand, 3.7f);
        EXPECT_FLOAT_EQ(g.tolerance, 50);
        EXPECT_FALSE(g.antiAlias);
        EXPECT_EQ(view->getRenderAssist(0)->mode, RenderAssist::ModeGradientEditing);
    });

    // Leaving the tool commits the open gradient as one step.
    const size_t steps = undoCount();
    paint->setCurrentToolId(TOOL_ID_Brush);
    ASSERT_TRUE(settle());
    EXPECT_EQ(undoCount(), steps + 1);
    uint32_t painted = 0;
    onRender([&] {
        EXPECT_FALSE(view->gradientState().isOpen());
        EXPECT_EQ(view->getRenderAssist(0)->mode, RenderAssist::ModeNormal);
        painted = layer->layer->getCanvas(false)->pixelAt(10, 40, false);
    });
    EXPECT_EQ(painted >> 24, 0xFFu);
}

TEST_F(GradientSlotsTest, APressOnAPointIsATapByHowLongItWasHeldEvenWhenItCameInOneBurst)
{
    send(ORV_ACTION_PRESS, 8, 40);
    for (int i = 1; i <= 12; ++i)
        send(ORV_ACTION_MOVE, 8 + 4.0f * float(i), 40);
    send(ORV_ACTION_RELEASE, 56, 40);
    const std::vector<GradientModule::CtrlPt> pts = ctrlPts();
    ASSERT_EQ(pts.size(), 2u);
    // Held on the end point for 400 ms: no tap, the host hears nothing.
    pressInOneBurst(56, 40, 400);
    // A quick tap on the start point selects it; the host hears of that
    // one first and only.
    pressInOneBurst(8, 40, 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !callback.selections().empty(); }, kViewWaitMs));
    const std::vector<GradientHost::Call> heard = callback.selections();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].id, pts[0].id);
    EXPECT_EQ(ctrlPts().size(), 2u);
}

TEST_F(GradientSlotsTest, EndingTheSpecialStateCommitsTheGradient)
{
    send(ORV_ACTION_PRESS, 8, 20);
    for (int i = 1; i <= 12; ++i)
        send(ORV_ACTION_MOVE, 8 + 4.0f * float(i), 20);
    send(ORV_ACTION_RELEASE, 56, 20);
    ASSERT_EQ(ctrlPts().size(), 2u);
    const size_t steps = undoCount();
    onRender([&] { view->endSpecialState(); });
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_TRUE(ctrlPts().empty());
}

} // namespace
