// Undo and redo of single filter-pen strokes while the filter is open: the
// filter stroke layer and the preview go back to what they were.
#include "filter_pen_fixture.h"

#include "UndoDataPixels.h"

#include <QFile>

namespace stroke_test {
namespace {

struct Snapshot {
    QByteArray strokes;
    QByteArray preview;
};

class UndoFilterDrawTest : public FilterPenTest {
protected:
    Snapshot snapshot()
    {
        settle();
        return {strokeLayerBytes(), previewBytes()};
    }
    void command(void (OrvGLView::*fn)())
    {
        OrvGLView* target = view;
        ASSERT_TRUE(runOnRenderThread(target, [target, fn] { (target->*fn)(); }));
        settle();
    }
    size_t stackSize(bool undoSide)
    {
        size_t n = 0;
        runOnRenderThread(view, [&] {
            ActionManager* m = view->context->actionManager;
            n = undoSide ? m->filterDrawUndo.size() : m->filterDrawRedo.size();
        });
        return n;
    }
};

TEST_F(UndoFilterDrawTest, UndoAndRedoRestoreStrokesAndPreviewByteForByte)
{
    openPenFilter();
    const Snapshot empty = snapshot();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 80, 20, 6); }));
    const Snapshot one = snapshot();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 80, 44, 6); }));
    const Snapshot two = snapshot();
    ASSERT_NE(one.strokes, empty.strokes);
    ASSERT_NE(two.preview, one.preview);

    command(&OrvGLView::undoFilterDraw);
    EXPECT_EQ(strokeLayerBytes(), one.strokes);
    EXPECT_EQ(previewBytes(), one.preview);
    EXPECT_TRUE(waitForToast("撤销滤镜描边"));
    command(&OrvGLView::undoFilterDraw);
    EXPECT_EQ(strokeLayerBytes(), empty.strokes);
    EXPECT_EQ(previewBytes(), empty.preview);

    command(&OrvGLView::redoFilterDraw);
    EXPECT_EQ(strokeLayerBytes(), one.strokes);
    EXPECT_EQ(previewBytes(), one.preview);
    EXPECT_TRUE(waitForToast("恢复滤镜描边"));
    command(&OrvGLView::redoFilterDraw);
    EXPECT_EQ(strokeLayerBytes(), two.strokes);
    EXPECT_EQ(previewBytes(), two.preview);
    EXPECT_EQ(stackSize(true), 2u);
    EXPECT_EQ(stackSize(false), 0u);

    command(&OrvGLView::redoFilterDraw);
    EXPECT_TRUE(waitForToast("无法继续恢复了"));

    // Applying after an undo writes what the preview shows then.
    command(&OrvGLView::undoFilterDraw);
    const QByteArray shown = composite();
    ASSERT_TRUE(runOnRenderThread(view, [&] { EXPECT_TRUE(view->endFilterMode(0, true, true)); }));
    settle();
    EXPECT_EQ(composite(), shown);
}

TEST_F(UndoFilterDrawTest, StepsWhoseDataLeftTheCacheLoadFromDisk)
{
    openPenFilter();
    const Snapshot empty = snapshot();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 80, 30, 6); }));
    const Snapshot one = snapshot();
    // A fresh auto-save manager on the same folder has nothing cached.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        PaintContext* c = view->context;
        c->autoSaveManager->stop();
        delete c->autoSaveManager;
        c->autoSaveManager = new AutoSaveManager(c->ioThread, c->actionManager, undoDir.path());
    }));
    command(&OrvGLView::undoFilterDraw);
    settle();
    EXPECT_EQ(view->mFilterUndoRedoCount.load(), 0);
    EXPECT_EQ(strokeLayerBytes(), empty.strokes);
    EXPECT_EQ(previewBytes(), empty.preview);
    command(&OrvGLView::redoFilterDraw);
    settle();
    EXPECT_EQ(strokeLayerBytes(), one.strokes);
}

TEST_F(UndoFilterDrawTest, AMissingDataFileFailsVisiblyAndKeepsTheStep)
{
    openPenFilter();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 80, 30, 6); }));
    const Snapshot one = snapshot();
    QString path;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        PaintContext* c = view->context;
        const ActionFragment* step = c->actionManager->filterDrawUndo.back();
        path = orv::undo::undoDataPath(*c->autoSaveManager, step->getDataFileName());
        c->autoSaveManager->stop();
        delete c->autoSaveManager;
        c->autoSaveManager = new AutoSaveManager(c->ioThread, c->actionManager, undoDir.path());
    }));
    ASSERT_TRUE(QFile::remove(path));
    command(&OrvGLView::undoFilterDraw);
    settle();
    EXPECT_TRUE(waitForToast("撤销失败"));
    EXPECT_EQ(strokeLayerBytes(), one.strokes);
    EXPECT_EQ(stackSize(true), 1u);
    EXPECT_EQ(stackSize(false), 0u);
}

TEST_F(UndoFilterDrawTest, OutsideFilterModeAndWithNothingToUndo)
{
    // A filter stroke waits on the stack while the mode is off: the command
    // must leave it, and the strokes, alone.
    openPenFilter();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 80, 30, 6); }));
    ASSERT_EQ(stackSize(true), 1u);
    const QByteArray strokes = strokeLayerBytes();
    const QByteArray layer = layerPixels();
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->getRenderAssist(0)->mode = RenderAssist::ModeNormal; }));
    command(&OrvGLView::undoFilterDraw);
    EXPECT_EQ(stackSize(true), 1u);
    EXPECT_EQ(stackSize(false), 0u);
    EXPECT_EQ(strokeLayerBytes(), strokes);
    EXPECT_EQ(layerPixels(), layer);

    ASSERT_TRUE(runOnRenderThread(view, [&] { view->getRenderAssist(0)->mode = RenderAssist::ModeBrushFilter; }));
    command(&OrvGLView::undoFilterDraw);
    EXPECT_EQ(stackSize(true), 0u);
    command(&OrvGLView::undoFilterDraw);
    EXPECT_TRUE(waitForToast("无法继续撤销了"));
}

} // namespace
} // namespace stroke_test
