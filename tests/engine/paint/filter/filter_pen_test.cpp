// Painting a filter in with the pen: the preview composite shows the
// filtered pixels only where the pen went, applying writes exactly that, and
// undo of the filter step gives the layer back byte for byte.
#include "filter_pen_fixture.h"

#include "ActionKind.h"
#include "KeyActionLists.h"

namespace stroke_test {
namespace {

TEST_F(FilterPenTest, StrokeShowsTheFilterWherePaintedAndApplyWritesIt)
{
    const QByteArray plain = composite();
    const QByteArray pattern = layerPixels();
    openPenFilter();
    EXPECT_EQ(composite(), plain); // nothing painted yet

    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(20, 70, kY, 8); }));
    settle();
    const QByteArray shown = composite();
    EXPECT_EQ(layerPixels(), pattern); // the layer waits for the apply
    for (int x : {30, 45, 60}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(isInverseOf(pixelOf(shown, x, int(kY)), pixelOf(plain, x, int(kY))))
            << pixelOf(shown, x, int(kY)) << " over " << pixelOf(plain, x, int(kY));
    }
    for (const auto& [x, y] : {std::pair{45, 5}, std::pair{5, int(kY)}, std::pair{90, 60}})
        EXPECT_EQ(pixelOf(shown, x, y).r, pixelOf(plain, x, y).r) << x << "," << y;

    bool ended = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] { ended = view->endFilterMode(0, true, true); }));
    ASSERT_TRUE(ended);
    settle();
    const QByteArray applied = layerPixels();
    EXPECT_EQ(composite(), shown);
    EXPECT_TRUE(isPattern(pixelOf(applied, 45, 5), 45, 5));
    EXPECT_FALSE(isPattern(pixelOf(applied, 45, int(kY)), 45, int(kY)));

    bool undone = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] { undone = view->undo(0, false, false, false, false); }));
    settle();
    EXPECT_TRUE(undone);
    EXPECT_EQ(layerPixels(), pattern);
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->redo(0, false, false, false, false); }));
    settle();
    EXPECT_EQ(layerPixels(), applied);
}

TEST_F(FilterPenTest, EveryKindAppliesWhatItShowsAndUndoesExactly)
{
    FilterAction::GaussianBlurParams blur;
    blur.set_blurstep(1);
    blur.set_blursize(2);
    FilterAction::MosaicParams mosaic;
    mosaic.set_size(4);
    FilterAction::ColorBalanceParams balance;
    balance.set_midtonesr(0.6f);
    balance.set_shadowb(-0.4f);
    struct Case {
        const char* name;
        int type;
        const google::protobuf::Message& params;
    };
    const Case cases[] = {
        {"gaussian blur", FilterAction::GAUSSIAN_BLUR, blur},
        {"mosaic", FilterAction::MOSAIC, mosaic},
        {"colour balance", FilterAction::COLOR_BALANCE, balance},
    };
    // A painted line gives the blur edges to work on; it leaves a ramp as is.
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 86, kY, 20); }));
    settle();
    const QByteArray plain = composite();
    const QByteArray pattern = layerPixels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        google::protobuf::Any params;
        params.PackFrom(c.params);
        openPenFilter(c.type, params);
        ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(20, 70, kY, 8); }));
        settle();
        const QByteArray shown = composite();
        EXPECT_NE(shown, plain);
        EXPECT_EQ(pixelOf(shown, 45, 4).r, pixelOf(plain, 45, 4).r);
        ASSERT_TRUE(runOnRenderThread(view, [&] { EXPECT_TRUE(view->endFilterMode(0, true, true)); }));
        settle();
        EXPECT_EQ(composite(), shown);
        EXPECT_TRUE(isPattern(pixelOf(layerPixels(), 45, 4), 45, 4));
        ASSERT_TRUE(runOnRenderThread(view, [&] { EXPECT_TRUE(view->undo(0, false, false, true, false)); }));
        settle();
        ASSERT_EQ(layerPixels(), pattern);
    }
}

TEST_F(FilterPenTest, RunningStrokeShowsInThePreviewBeforeRelease)
{
    const QByteArray plain = composite();
    openPenFilter();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        dispatch(penEvent(ORV_ACTION_PRESS, 20, kY, 0.8f));
        // The first move is only recorded; the second draws up to half way.
        dispatch(penEvent(ORV_ACTION_MOVE, 30, kY, 0.8f));
        dispatch(penEvent(ORV_ACTION_MOVE, 40, kY, 0.8f));
        EXPECT_EQ(view->strokeState, 1);
    }));
    const QByteArray running = composite();
    EXPECT_TRUE(isInverseOf(pixelOf(running, 24, int(kY)), pixelOf(plain, 24, int(kY))));
    EXPECT_EQ(strokeLayerBytes(), QByteArray(kW * kH * 4, 0)); // not committed yet
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        dispatch(penEvent(ORV_ACTION_RELEASE, 40, kY, 0.8f));
        EXPECT_EQ(view->strokeState, 0);
    }));
    settle();
    EXPECT_TRUE(isInverseOf(pixelOf(composite(), 24, int(kY)), pixelOf(plain, 24, int(kY))));
}

TEST_F(FilterPenTest, StrokesGoOnTheFilterDrawStackAndIntoTheFilterStep)
{
    openPenFilter();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        penStroke(20, 70, 20, 6);
        penStroke(20, 70, 44, 6);
    }));
    settle();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        ActionManager* m = view->context->actionManager;
        ASSERT_EQ(m->filterDrawUndo.size(), 2u);
        DrawLine line;
        ASSERT_TRUE(m->filterDrawUndo.back()->action->UnpackTo(&line));
        EXPECT_EQ(line.layerid(), "fillayer");
        EXPECT_FALSE(m->canUndo(0));
        EXPECT_TRUE(view->endFilterMode(0, true, true));
        // The filter step carries the strokes; the stack is gone with the mode.
        EXPECT_TRUE(m->filterDrawUndo.empty());
        ASSERT_EQ(m->listsOf(0)->undo.size(), 1u);
        orv::action::UnwrappedEdit edit;
        ASSERT_TRUE(orv::action::unwrapEdit(*m->listsOf(0)->undo.back()->action, {0, 0, 0}, &edit));
        FilterAction filter;
        ASSERT_TRUE(edit.edit.UnpackTo(&filter));
        EXPECT_TRUE(filter.penmode());
        EXPECT_EQ(filter.allactions_size(), 2);
    }));
}

TEST_F(FilterPenTest, AnEraserTakesThePaintedFilterBack)
{
    const QByteArray plain = composite();
    openPenFilter();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 86, kY, 40); }));
    settle();
    const QByteArray painted = strokeLayerBytes();
    ASSERT_GT(uchar(painted[((kH - 1 - int(kY)) * kW + 70) * 4 + 3]), 200);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        brush.set_eraser(true);
        penStroke(56, 86, kY, 40);
    }));
    settle();
    const QByteArray erased = strokeLayerBytes();
    EXPECT_LT(uchar(erased[((kH - 1 - int(kY)) * kW + 70) * 4 + 3]), 200);
    const QByteArray shown = composite();
    const Pixel at70 = pixelOf(shown, 70, int(kY));
    const Pixel plain70 = pixelOf(plain, 70, int(kY));
    EXPECT_LT(std::abs(at70.r - plain70.r), std::abs((255 - plain70.r) - plain70.r)) << at70;
    EXPECT_TRUE(isInverseOf(pixelOf(shown, 30, int(kY)), pixelOf(plain, 30, int(kY))));

    // Undoing the eraser stroke brings the filter back there.
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->undoFilterDraw(); }));
    settle();
    EXPECT_EQ(strokeLayerBytes(), painted);
    EXPECT_TRUE(isInverseOf(pixelOf(composite(), 70, int(kY)), plain70));
}

TEST_F(FilterPenTest, ClosingKeepsTheLayerAndDropsTheStrokes)
{
    const QByteArray plain = composite();
    const QByteArray pattern = layerPixels();
    openPenFilter();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(20, 70, kY, 6); }));
    settle();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        EXPECT_TRUE(view->endFilterMode(0, false, false));
        EXPECT_TRUE(view->context->actionManager->filterDrawUndo.empty());
        EXPECT_EQ(view->getRenderAssist(0)->mode, RenderAssist::ModeNormal);
    }));
    settle();
    EXPECT_EQ(layerPixels(), pattern);
    EXPECT_EQ(composite(), plain);
    EXPECT_EQ(strokeLayerBytes(), QByteArray(kW * kH * 4, 0));
}

} // namespace
} // namespace stroke_test
