// The selection transform driven through the view interface's slots: the
// selected content lifted with endSelectArea, moved, committed with
// endDeform into a new layer, the selection tool current again, and one
// undo taking it all back.
#include "ActionManager.h"
#include "view_test_support.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "RenderAssist.h"
#include "UndoDataFiles.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "paint_interface_draft.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QTest>

namespace {

class SelectionSlotsTest : public orv::test::PaintDraftTest {
protected:
    static constexpr int kW = 32;
    static constexpr int kH = 24;

    void SetUp() override
    {
        ASSERT_TRUE(startDraftView(&callback));
        orv::test::InterfaceDraft d{"selection-slots", "selslots", kW, kH, {"l1"}};
        d.paintLayer = [](LayerOrGroupItem* item, const QString&) {
            item->layer->getCanvas(false)->fillColor(0xff204060u);
            item->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
        };
        d.draft = &draft;
        d.toolId = TOOL_ID_Select;
        d.after = [this] {
            ASSERT_TRUE(view->applySelectionShape(0, 0, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace,
                                                  {QPointF(4, 3), QPointF(12, 9)}, 0, false, false));
        };
        d.drainIo = false;
        openInterfaceDraft(d);
        ASSERT_TRUE(view->isReady());
    }
    int itemCount()
    {
        int n = 0;
        onRender([&] { n = int(view->context->layerManager->getItems(0, true).size()); });
        return n;
    }
    size_t undoSteps()
    {
        size_t n = 0;
        onRender([&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            n = lists ? lists->undo.size() : 0;
        });
        return n;
    }

    orv::test::QuietHost callback;
    DraftEntity draft;
};

} // namespace

TEST_F(SelectionSlotsTest, LiftedMovedCommittedAndUndoneThroughTheSlots)
{
    view->endSelectArea(true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool open = false;
        onRender([&] { open = view->mDeformController != nullptr && view->mDeformContentType == 3; });
        return open;
    }, kViewWaitMs));
    float dx = 0;
    onRender([&] {
        const ViewTransform* vt = view->context->viewTransform;
        dx = vt->canvasToView(6, 0).x - vt->canvasToView(0, 0).x;
    });
    view->transDeform(dx, 0);
    view->endDeform(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoSteps() == 2; }, kViewWaitMs));
    EXPECT_EQ(itemCount(), 2);
    int tool = 0;
    bool selecting = false;
    onRender([&] {
        tool = view->currentToolId;
        selecting = view->getRenderAssist(0)->mode == RenderAssist::ModeLayerSelection;
    });
    EXPECT_EQ(tool, int(TOOL_ID_Select));
    EXPECT_TRUE(selecting);

    // The history takes an undo once both steps are stored; until then it
    // refuses without acting.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool undone = false;
        onRender([&] { undone = view->OrvGLView::undo(0, true, false, false, false); });
        return undone;
    }, kViewWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoSteps() == 0 && itemCount() == 1; }, kViewWaitMs));
}
