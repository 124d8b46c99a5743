// A view change between strokes is recorded once, as a ScaleAction ahead of
// the next stroke's step; filter-pen strokes only drop the change.
#include "filter_pen_fixture.h"

#include "ActionKind.h"
#include "KeyActionLists.h"

namespace stroke_test {
namespace {

class StrokeScaleActionTest : public FilterPenTest {
protected:
    // A wheel notch over the middle of the view zooms in.
    void zoom()
    {
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->cursorPos[0] = float(view->glWidth) / 2;
            view->cursorPos[1] = float(view->glHeight) / 2;
            OrvWheelEvent wheel;
            wheel.delta = 120;
            view->handleWheel(wheel);
            ASSERT_TRUE(view->transformChanged);
        }));
    }
    QStringList allKinds()
    {
        QStringList kinds;
        runOnRenderThread(view, [&] { kinds = kindsOf(view->context->actionManager->listsOf(0)->all); });
        return kinds;
    }
    void stroke(float y)
    {
        ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(20, 70, y, 4); }));
        settle();
    }
};

TEST_F(StrokeScaleActionTest, AViewChangeIsRecordedOnceBeforeTheNextStroke)
{
    stroke(20);
    zoom();
    std::array<float, 6> placement{};
    ASSERT_TRUE(runOnRenderThread(view, [&] { placement = view->context->viewTransform->getCanvasTransform(); }));
    stroke(30);
    stroke(40);
    EXPECT_EQ(allKinds(), QStringList({"DrawLine", "ScaleAction", "DrawLine", "DrawLine"}));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        const KeyActionLists* lists = view->context->actionManager->listsOf(0);
        EXPECT_EQ(lists->undo.size(), 3u); // the view change is no step of its own
        ASSERT_EQ(lists->notUndoable.size(), 1u);
        ScaleAction scale;
        ASSERT_TRUE(lists->notUndoable[0]->action->UnpackTo(&scale));
        // (m11, m12, dx, m21, m22, dy)
        EXPECT_FLOAT_EQ(scale.scalex(), placement[0]);
        EXPECT_FLOAT_EQ(scale.skewx(), placement[1]);
        EXPECT_FLOAT_EQ(scale.transx(), placement[2]);
        EXPECT_FLOAT_EQ(scale.skewy(), placement[3]);
        EXPECT_FLOAT_EQ(scale.scaley(), placement[4]);
        EXPECT_FLOAT_EQ(scale.transy(), placement[5]);
        EXPECT_GT(scale.scalex(), 1.0f);
        EXPECT_FALSE(view->transformChanged);
    }));
}

TEST_F(StrokeScaleActionTest, AFilterPenStrokeDropsTheChangeWithoutRecordingIt)
{
    openPenFilter();
    zoom();
    stroke(30);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        EXPECT_FALSE(view->transformChanged);
        EXPECT_EQ(view->context->actionManager->filterDrawUndo.size(), 1u);
        view->endFilterMode(0, false, false);
    }));
    stroke(40);
    EXPECT_EQ(allKinds(), QStringList({"DrawLine"}));
}

TEST_F(StrokeScaleActionTest, InLiquefyModeTheChangeJoinsTheLiquefyRecords)
{
    zoom();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        ActionManager* m = view->context->actionManager;
        view->recordViewChangeBeforeStroke(RenderAssist::ModeLiquefy);
        ASSERT_EQ(m->liquefyRecords.size(), 1u);
        EXPECT_TRUE(m->liquefyRecords[0]->action->Is<ScaleAction>());
        EXPECT_TRUE(m->liquefyUndo.empty());
        EXPECT_TRUE(m->listsOf(0) == nullptr || m->listsOf(0)->all.empty());
        EXPECT_FALSE(view->transformChanged);
        // Without a further change nothing more is recorded.
        view->recordViewChangeBeforeStroke(RenderAssist::ModeLiquefy);
        EXPECT_EQ(m->liquefyRecords.size(), 1u);
    }));
}

} // namespace
} // namespace stroke_test
