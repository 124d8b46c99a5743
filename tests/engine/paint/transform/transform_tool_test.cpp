// The transform tool chosen through the view interface: choosing it opens a
// transform on the selected layer's content (or lifts the selection), any
// other tool commits the open transform, and a placed picture makes it the
// current tool.
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "DeformController.h"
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
#include "view_test_support.h"

#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QTest>

#include <atomic>

namespace {

// The drawn block, canvas pixels (y down), and its colour.
constexpr int kL = 4, kT = 3, kR = 12, kB = 9;
constexpr uint32_t kBlock = 0xFFC03010u;

class TransformToolTest : public orv::test::PaintDraftTest {
protected:
    static constexpr int kW = 32;
    static constexpr int kH = 24;

    void SetUp() override
    {
        ASSERT_TRUE(startDraftView(&callback));
        orv::test::InterfaceDraft d{"transform-tool", "transformtool", kW, kH, {"l1"}};
        d.paintLayer = [this](LayerOrGroupItem* item, const QString&) {
            layer = item;
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            canvas->clear();
            const OrvRect block(kL, kT, kR, kB);
            QByteArray px(canvas->getDataSize(&block), Qt::Uninitialized);
            auto* bytes = reinterpret_cast<uint8_t*>(px.data());
            for (int i = 0; i < px.size() / 4; ++i) {
                bytes[i * 4] = uint8_t(kBlock >> 16), bytes[i * 4 + 1] = uint8_t(kBlock >> 8);
                bytes[i * 4 + 2] = uint8_t(kBlock), bytes[i * 4 + 3] = uint8_t(kBlock >> 24);
            }
            ASSERT_TRUE(canvas->setRectData(px.constData(), px.size(), &block));
            layer->layer->setCanvasContentRect(block, false);
        };
        d.draft = &draft;
        d.drainIo = false;
        openInterfaceDraft(d);
        ASSERT_TRUE(view->isReady());
    }
    void TearDown() override
    {
        if (view)
            onRender([&] {
                if (view->mDeformController)
                    view->endPlacePhoto(false, {});
            });
        PaintDraftTest::TearDown();
    }

    void switchTool(TOOL_ID tool)
    {
        view->setCurrentToolId(tool);
        ASSERT_TRUE(settle());
    }
    int tool()
    {
        int t = -1;
        onRender([&] { t = view->currentToolId; });
        return t;
    }
    bool transformOpen()
    {
        bool open = false;
        onRender([&] { open = view->mDeformController && view->mEditState == 5; });
        return open;
    }
    uint32_t pixel(int x, int y)
    {
        uint32_t v = 0;
        onRender([&] { v = layer->layer->getCanvas(false)->pixelAt(x, y, false); });
        return v;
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
    void selectBlock()
    {
        onRender([&] {
            // False when the block is selected already: nothing changed.
            view->applySelectionShape(0, 0, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace,
                                      {QPointF(kL, kT), QPointF(kR, kB)}, 0, false, false);
            ASSERT_FALSE(view->getRenderAssist(0)->selectionBounds.isEmpty());
        });
    }

    orv::test::ToastHost callback;
    DraftEntity draft;
    LayerOrGroupItem* layer = nullptr;
};

} // namespace

TEST_F(TransformToolTest, ChoosingTheToolOpensATransformOnTheLayerContent)
{
    switchTool(TOOL_ID_Deform_Layer);
    ASSERT_TRUE(transformOpen());
    int content = -1, source = -1, phase = -1;
    onRender([&] {
        content = view->mDeformContentType;
        source = view->transformSource;
        phase = view->touchMode;
    });
    EXPECT_EQ(content, 2);
    EXPECT_EQ(source, 3);
    EXPECT_EQ(phase, 5);
    EXPECT_EQ(tool(), TOOL_ID_Deform_Layer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return callback.lastTool() == TOOL_ID_Deform_Layer; }, kViewWaitMs));
}

TEST_F(TransformToolTest, NothingToTransformKeepsThePreviousTool)
{
    switchTool(TOOL_ID_Eraser);
    switchTool(TOOL_ID_Brush);
    onRender([&] { layer->layer->getCanvas(false)->clear(); });
    switchTool(TOOL_ID_Deform_Layer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return callback.toasted(QStringLiteral("没有选中内容")); }, kViewWaitMs));
    EXPECT_FALSE(transformOpen());
    EXPECT_EQ(tool(), TOOL_ID_Brush);
    EXPECT_TRUE(QTest::qWaitFor([&] { return callback.lastTool() == TOOL_ID_Brush; }, kViewWaitMs));
    // The previous tool is the one from before the refused switch.
    view->backwardTool();
    ASSERT_TRUE(settle());
    EXPECT_EQ(tool(), TOOL_ID_Eraser);
}

// With selected content the tool lifts the selection, whether it is chosen
// from the selection tool or from any other.
TEST_F(TransformToolTest, ChoosingTheToolWithASelectionLiftsIt)
{
    for (const TOOL_ID from : {TOOL_ID_Select, TOOL_ID_Brush}) {
        SCOPED_TRACE(int(from));
        switchTool(from);
        selectBlock();
        switchTool(TOOL_ID_Deform_Layer);
        ASSERT_TRUE(transformOpen());
        int content = -1, source = -1;
        onRender([&] {
            content = view->mDeformContentType;
            source = view->transformSource;
        });
        EXPECT_EQ(content, 3);
        EXPECT_EQ(source, 3);
        EXPECT_EQ(tool(), TOOL_ID_Deform_Layer);
        EXPECT_TRUE(QTest::qWaitFor([&] { return callback.lastTool() == TOOL_ID_Deform_Layer; }, kViewWaitMs));
        onRender([&] { view->endPlacePhoto(false, {}); });
        EXPECT_EQ(pixel(kL + 1, kT + 1), kBlock);
    }
}

// The view tools leave the transform open; any other tool commits it where
// it was dragged.
TEST_F(TransformToolTest, SwitchingAwayCommitsTheTransform)
{
    constexpr int kDx = 5;
    const size_t steps = undoSteps();
    switchTool(TOOL_ID_Deform_Layer);
    ASSERT_TRUE(transformOpen());
    onRender([&] {
        for (QPointF* p : view->mDeformController->currentDeformation()->points)
            *p += QPointF(kDx, 0);
        view->mDeformController->refreshMesh();
    });
    for (const TOOL_ID viewTool : {TOOL_ID_Move, TOOL_ID_Scale, TOOL_ID_Rot}) {
        switchTool(viewTool);
        EXPECT_TRUE(transformOpen()) << int(viewTool);
        EXPECT_EQ(pixel(kL + 1, kT + 1), kBlock);
    }
    switchTool(TOOL_ID_Eraser);
    EXPECT_FALSE(transformOpen());
    EXPECT_EQ(tool(), TOOL_ID_Eraser);
    EXPECT_EQ(undoSteps(), steps + 1);
    int source = -1;
    onRender([&] { source = view->transformSource; });
    EXPECT_EQ(source, 2);
    for (int y : {kT + 1, kB - 2}) {
        EXPECT_EQ(pixel(kL + 1, y) >> 24, 0u) << y;
        EXPECT_EQ(pixel(kR + kDx - 2, y), kBlock) << y;
    }
    EXPECT_EQ(pixel(kR + kDx + 1, kT + 1) >> 24, 0u);
}

TEST_F(TransformToolTest, PlacingAPictureOnAnOpenedImageChoosesTheTransformTool)
{
    QImage image(kW, kH, QImage::Format_ARGB32);
    image.fill(qRgba(20, 200, 90, 255));
    onRender([&] {
        view->mImageOpened = true;
        view->beginPlacePhoto(&image, 0, false, false);
        ASSERT_TRUE(view->mDeformController);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool() == TOOL_ID_Deform_Layer; }, kViewWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return callback.lastTool() == TOOL_ID_Deform_Layer; }, kViewWaitMs));
    // The placement stays open: choosing its tool opens no other transform.
    ASSERT_TRUE(settle());
    int content = -1;
    onRender([&] { content = view->mDeformContentType; });
    EXPECT_EQ(content, 0);
    EXPECT_TRUE(transformOpen());
}

// A refused placement on a group goes back to the previous tool, but only
// while the transform tool is current.
TEST_F(TransformToolTest, APlacementRefusedOnAGroupGoesBackToThePreviousTool)
{
    switchTool(TOOL_ID_Eraser);
    switchTool(TOOL_ID_Deform_Layer);
    ASSERT_TRUE(transformOpen());
    onRender([&] {
        view->endPlacePhoto(false, {});
        NewGroupParams p;
        p.id = QStringLiteral("g1");
        LayerOrGroupItem* group = view->context->layerManager->createGroup(p);
        ASSERT_NE(group, nullptr);
        view->context->layerManager->setActiveItem(0, group);
    });
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(qRgba(20, 200, 90, 255));
    onRender([&] { view->beginPlacePhoto(&image, 0, false, true); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return callback.toasted(QStringLiteral("不能在图层组上进行此操作")); },
                                kViewWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool() == TOOL_ID_Eraser; }, kViewWaitMs));

    // Under another tool the refusal leaves the tool alone.
    switchTool(TOOL_ID_Brush);
    onRender([&] { view->beginPlacePhoto(&image, 0, false, true); });
    ASSERT_TRUE(settle());
    EXPECT_EQ(tool(), TOOL_ID_Brush);
}
