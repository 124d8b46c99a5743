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
#include "paint_host_item.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QTest>

namespace {

constexpr int kW = 32;
constexpr int kH = 24;

class Host : public orv::test::QuietHost {};

class SelectionSlotsTest : public orv::test::PaintInterfaceTest {
protected:
    void SetUp() override
    {
        QuickTest::SetUp();
        ASSERT_TRUE(startView(&callback));
        view = static_cast<OrvPaintView*>(paint);
        orv::paths::setWorkRoot(orv::test::workDir() + "/selection-slots");
        FileHelper::deletePath(orv::paths::undoCacheDir());
        const QString undoDir = orv::undo::getOrCreateDraftUndoRedoDirPath("selslots");
        ASSERT_TRUE(onRender([&] {
            PaintContext* c = view->context;
            c->autoSaveManager->setUndoDataDir(undoDir);
            c->actionManager->nextActionNumber();
            ASSERT_TRUE(view->setCanvasTargetsSize(kW, kH));
            view->addRenderAssist(0, QStringLiteral("canvas"), 0);
            NewLayerParams p;
            p.id = QStringLiteral("l1");
            LayerOrGroupItem* item = c->layerManager->createLayer(p);
            ASSERT_NE(item, nullptr);
            item->layer->getCanvas(false)->fillColor(0xff204060u);
            item->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
            c->layerManager->setActiveItem(0, item);
            c->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0, 0);
            c->draft = &draft;
            view->openDraftData = &draft.autoDrawData;
            view->currentToolId = TOOL_ID_Select;
            view->draftLoaded = true;
            view->draftReady = true;
            ASSERT_TRUE(view->applySelectionShape(0, 0, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace,
                                                  {QPointF(4, 3), QPointF(12, 9)}, 0, false, false));
        }));
        ASSERT_TRUE(view->isReady());
    }
    void TearDown() override
    {
        stopView();
        view = nullptr;
        QuickTest::TearDown();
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

    Host callback;
    DraftEntity draft;
    OrvPaintView* view = nullptr;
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

    bool undone = false;
    onRender([&] { undone = view->OrvGLView::undo(0, true, false, false, false); });
    ASSERT_TRUE(undone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoSteps() == 0 && itemCount() == 1; }, kViewWaitMs));
}
