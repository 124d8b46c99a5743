// Edges of the tool modes driven through the view interface: the canvas-size
// mode against tool switches and its view placement, and the start rectangle
// of a layer-content transform over a layer whose content is only in its mask.
#include "api/OrvPaint.h"

#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "DeformController.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "UndoDataFiles.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "paint_interface_draft.h"
#include "quiet_host.h"
#include "quick_fixture.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

class ModeEdgesHost : public orv::test::LoggingHost {
public:
    void onChangeCanvas(int w, int h, bool keepRatio, bool snap) override
    {
        record(QStringLiteral("canvas:%1x%2:%3:%4").arg(w).arg(h).arg(keepRatio).arg(snap));
    }
    int count(const QString& line) const { return int(calls().count(line)); }
};

class ViewModeEdgesTest : public orv::test::PaintDraftTest {
protected:
    static constexpr int kW = 32;
    static constexpr int kH = 24;

    void SetUp() override
    {
        ASSERT_TRUE(startDraftView(&callback));
    }

    // A kW x kH draft on key 0 with one layer, "top" (active). With
    // maskOnly its pixels are empty and its mask is painted only in a block
    // at (20, 2, 6 x 5), canvas pixels, y down; else the pixels are opaque.
    void openDraft(bool maskOnly = false)
    {
        orv::test::InterfaceDraft d{"view-mode-edges", "modeedges", kW, kH, {"top"}};
        d.withMask = maskOnly;
        d.paintLayer = [maskOnly](LayerOrGroupItem* item, const QString&) {
            OrvCanvas* canvas = item->layer->getCanvas(false);
            if (maskOnly) {
                canvas->fillColor(0);
                OrvCanvas* mask = item->layer->getCanvas(true);
                ASSERT_NE(mask, nullptr);
                ASSERT_TRUE(mask->hasTexture());
                // A single-channel mask marks its content below white; an
                // RGBA one by alpha.
                const bool r8 = mask->isR8();
                mask->fillColor(r8 ? 0xffffffffu : 0u);
                const QByteArray block(6 * 5 * (r8 ? 1 : 4), char(r8 ? 0x00 : 0xff));
                ASSERT_TRUE(mask->setTextureData(block.constData(), block.size(), 20, kH - 2 - 5, 6, 5));
                item->layer->setCanvasContentRect(OrvRect(20, 2, 26, 7), true);
            } else {
                canvas->fillColor(0xff204060u);
                item->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
            }
        };
        d.draft = &draft;
        d.toolId = TOOL_ID_Brush;
        openInterfaceDraft(d);
        ASSERT_TRUE(view->isReady());
    }
    void switchTool(TOOL_ID tool)
    {
        paint->setCurrentToolId(tool);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->currentToolId == tool; }, kViewWaitMs));
    }
    void openSizeMode(int changeCanvasCalls)
    {
        switchTool(TOOL_ID_Change_Canvas);
        paint->beginChangeCanvas();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return callback.count(QStringLiteral("canvas:32x24:0:0")) == changeCanvasCalls; }, kViewWaitMs));
        ASSERT_TRUE(view->resizeActive.load());
    }

    ModeEdgesHost callback;
    DraftEntity draft;
};

// --- Canvas-size mode and tool switches ---

TEST_F(ViewModeEdgesTest, SizeModeRefusesAnOrdinarySwitchAndIsClosedUnappliedByAForcedOne)
{
    openDraft();
    openSizeMode(1);

    paint->setCurrentToolId(TOOL_ID_Eraser);
    ASSERT_TRUE(settle());
    EXPECT_EQ(view->currentToolId, TOOL_ID_Change_Canvas);
    EXPECT_TRUE(view->resizeActive.load());

    // A changed frame that must not be applied by leaving the tool.
    paint->setChangeCanvasParams(40, 30, false, false);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(onRender([&] { view->resetToolId(TOOL_ID_Eraser); }));
    EXPECT_FALSE(view->resizeActive.load()) << "the frame is still drawn";
    EXPECT_EQ(view->currentToolId, TOOL_ID_Eraser);
    // The mode's own end runs later and keeps the chosen tool.
    ASSERT_TRUE(settle());
    EXPECT_EQ(view->currentToolId, TOOL_ID_Eraser);
    EXPECT_EQ(view->canvasWidth, kW);
    EXPECT_EQ(view->canvasHeight, kH);

    // Closed, the mode no longer holds the tool.
    switchTool(TOOL_ID_Brush);
}

// The mode shows the canvas upright and unpanned at 1:1, or shrunk to half
// the view when it is larger than that.
TEST_F(ViewModeEdgesTest, SizeModeResetsTheViewPlacement)
{
    openDraft();
    struct Case {
        const char* name;
        float viewW, viewH; // 0: the window's own size
        bool shrinks;
    };
    const Case cases[] = {
        {"small canvas at 1:1", 0, 0, false},
        {"large canvas at half the view", 40, 36, true},
    };
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float vw = 0, vh = 0;
        ASSERT_TRUE(onRender([&] {
            ViewTransform* vt = view->context->viewTransform;
            if (c.viewW > 0)
                vt->setViewSize(c.viewW, c.viewH);
            vw = vt->viewWidth();
            vh = vt->viewHeight();
            // Turned, zoomed and panned first.
            vt->rotateAround(0.4f, 3, 5);
            vt->scaleAround(vw * 0.3f, vh * 0.6f, 1.7f);
            vt->translateBy(7, -4);
        }));
        ASSERT_TRUE(!c.shrinks || kW > vw * 0.5f || kH > vh * 0.5f);
        ASSERT_TRUE(c.shrinks || (kW <= vw * 0.5f && kH <= vh * 0.5f)) << vw << "x" << vh;
        if (opened == 0) {
            openSizeMode(++opened);
        } else {
            paint->resetChangeCanvas();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return callback.count(QStringLiteral("canvas:32x24:0:0")) == opened + 1; }, kViewWaitMs));
            ++opened;
        }
        const float want = c.shrinks ? std::min(vw * 0.5f / kW, vh * 0.5f / kH) : 1.0f;
        float scale = 0, rotation = 1;
        OrvPoint centre{}, corner{};
        ASSERT_TRUE(onRender([&] {
            const ViewTransform* vt = view->context->viewTransform;
            scale = vt->getScale();
            rotation = vt->getRotation();
            centre = vt->canvasToView(kW * 0.5f, kH * 0.5f);
            corner = vt->canvasToView(0, 0);
        }));
        EXPECT_NEAR(scale, want, 1e-4f);
        EXPECT_NEAR(rotation, 0.0f, 1e-4f);
        EXPECT_NEAR(centre.x, vw * 0.5f, 1e-3f);
        EXPECT_NEAR(centre.y, vh * 0.5f, 1e-3f);
        EXPECT_NEAR(corner.x, vw * 0.5f - kW * 0.5f * want, 1e-3f);
        EXPECT_NEAR(corner.y, vh * 0.5f - kH * 0.5f * want, 1e-3f);
    }
    paint->endChangeCanvas(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->resizeActive.load(); }, kViewWaitMs));
    ASSERT_TRUE(settle());
}

// --- Layer-content transform ---

TEST_F(ViewModeEdgesTest, LayerContentTransformCoversTheMask)
{
    openDraft(true);
    switchTool(TOOL_ID_Deform_Layer);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(view->mDeformController != nullptr);
    DeformationParams p;
    ASSERT_TRUE(onRender([&] { p = view->mDeformController->params; }));
    EXPECT_NEAR(p.left(), 20.0f, 0.02f);
    EXPECT_NEAR(p.right(), 26.0f, 0.02f);
    // Either y order: the block's rows 2..7.
    EXPECT_NEAR(std::min(p.top(), p.bottom()), 2.0f, 0.02f);
    EXPECT_NEAR(std::max(p.top(), p.bottom()), 7.0f, 0.02f);
    paint->endDeform(false);
    ASSERT_TRUE(settle());
}

} // namespace
