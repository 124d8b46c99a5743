// The tool-mode slots driven as the main program drives them: the view comes
// from the engine's factory in a real window, the test thread calls the
// slots, and the effect is read back from the layers, the view transform or
// the host's callbacks.
#include "api/OrvPaint.h"

#include "ActionManager.h"
#include "AssistLineParams.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "IOrvLayerOrGroup.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "OrvWinSnapshot.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "TouchModule.h"
#include "UndoDataFiles.h"
#include "ViewTransform.h"
#include "../../paint_engine/log_capture.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "paint_interface_draft.h"
#include "quiet_host.h"
#include "quick_fixture.h"
#include "view_test_support.h"
#include "test_env.h"

#include <google/protobuf/any.pb.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QQuickItem>
#include <QRectF>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <memory>

namespace {

// The top layer's content: an opaque block, canvas pixels, y down.
constexpr int kBlockX = 4, kBlockY = 6, kBlockW = 10, kBlockH = 8;

class ToolModesHost : public orv::test::LoggingHost {
public:
    void showInfo(const QString& text) override { record("toast:" + text); }
    void showWaiting(const QString& text) override { record("waiting:" + text); }
    void onFilterStateChanged(bool on) override { record(QStringLiteral("filter:%1").arg(on)); }
    void onChangeCanvas(int w, int h, bool keepRatio, bool snap) override
    {
        record(QStringLiteral("canvas:%1x%2:%3:%4").arg(w).arg(h).arg(keepRatio).arg(snap));
    }
    bool has(const QString& line) const { return calls().contains(line); }
};

class ViewToolModesTest : public orv::test::PaintDraftTest {
protected:
    static constexpr int kW = 32;
    static constexpr int kH = 24;

    void SetUp() override
    {
        ASSERT_TRUE(startDraftView(&callback));
    }

    // A kW x kH draft on key 0: "base" opaque all over, "top" (active) with
    // one opaque block on transparency.
    void openDraft()
    {
        orv::test::InterfaceDraft d{"view-tool-modes", "toolmodes", kW, kH, {"base", "top"}};
        d.paintLayer = [](LayerOrGroupItem* item, const QString& id) {
            OrvCanvas* canvas = item->layer->getCanvas(false);
            if (id == QLatin1String("base")) {
                canvas->fillColor(0xff204060u);
                item->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
            } else {
                canvas->fillColor(0);
                // Rows are stored bottom-up.
                QByteArray block(kBlockW * kBlockH * 4, char(0));
                for (int i = 0; i < kBlockW * kBlockH; ++i) {
                    block[i * 4 + 0] = char(0x40 + 0x10 * (i / kBlockW)); // one red a row
                    block[i * 4 + 1] = char(0x30);
                    block[i * 4 + 2] = char(0x10);
                    block[i * 4 + 3] = char(0xff);
                }
                ASSERT_TRUE(canvas->setTextureData(block.constData(), block.size(), kBlockX,
                                                   kH - kBlockY - kBlockH, kBlockW, kBlockH));
                item->layer->setCanvasContentRect(OrvRect(kBlockX, kBlockY, kBlockX + kBlockW, kBlockY + kBlockH),
                                                  false);
            }
        };
        d.draft = &draft;
        d.toolId = TOOL_ID_Brush;
        openInterfaceDraft(d);
        ASSERT_TRUE(view->isReady());
    }

    IOrvLayerOrGroup* item(const char* id)
    {
        IOrvLayerOrGroup* out = nullptr;
        onRender([&] { out = view->context->layerManager->getItemById(0, QString::fromLatin1(id), false); });
        return out;
    }
    // Every byte of a layer's pixels, or of the selection layer.
    QByteArray pixels(const char* id)
    {
        QByteArray out;
        onRender([&] {
            OrvCanvas* canvas = nullptr;
            if (id) {
                LayerOrGroupItem* it = view->context->layerManager->getItemById(0, QString::fromLatin1(id), false);
                canvas = it && it->layer ? it->layer->getCanvas(false) : nullptr;
            } else {
                canvas = view->getRenderAssist(0)->selectionCanvas;
            }
            if (!canvas)
                return;
            const int w = canvas->width(), h = canvas->height();
            out.resize(w * h * 4);
            if (!canvas->getTextureData(out.data(), out.size(), 0, 0, w, h))
                out.clear();
        });
        return out;
    }
    // The RGBA bytes of one canvas pixel (y down) of a layer.
    QByteArray pixelAt(const QByteArray& all, int x, int y, int w = kW, int h = kH)
    {
        return all.mid(((h - 1 - y) * w + x) * 4, 4);
    }
    // Left, top, right, bottom of the selection's bounds.
    QRectF selectionBounds()
    {
        OrvRect r;
        onRender([&] { r = view->getRenderAssist(0)->selectionBounds; });
        return r.isEmpty() ? QRectF() : QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
    }
    int undoSteps()
    {
        int n = 0;
        onRender([&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            n = lists ? int(lists->undo.size()) : 0;
        });
        return n;
    }
    bool waitUndoSteps(int n)
    {
        return QTest::qWaitFor([&] { return undoSteps() == n; }, kViewWaitMs);
    }
    void step(bool undo)
    {
        ASSERT_TRUE(waitForActionsSaved());
        const int64_t before = view->mLastUndoRedoNano.load();
        undo ? paint->undo() : paint->redo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->mLastUndoRedoNano.load() != before; }, kViewWaitMs));
        ASSERT_TRUE(waitForFrameAfterUndoRedo());
        ASSERT_TRUE(settle());
    }
    void switchTool(TOOL_ID tool)
    {
        paint->setCurrentToolId(tool);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->currentToolId == tool; }, kViewWaitMs));
    }
    float rotation()
    {
        float zoom = 0, rot = 0;
        paint->getCanvasTransform(&zoom, &rot, nullptr, nullptr, nullptr, nullptr);
        return rot;
    }
    float zoom()
    {
        float z = 0;
        paint->getCanvasTransform(&z, nullptr, nullptr, nullptr, nullptr, nullptr);
        return z;
    }

    LogCapture log;
    ToolModesHost callback;
    DraftEntity draft;
};

FilterParams invertFilter()
{
    FilterParams p;
    p.type = FilterAction::OPPOSITION;
    return p;
}

// --- Readiness and refusals ---

TEST_F(ViewToolModesTest, SlotsBeforeADraftIsOpenRefuseAndTheFillStillAnswers)
{
    ASSERT_FALSE(view->isReady());
    std::atomic<bool> filled{false};
    paint->beginFilter(nullptr);
    paint->beginChangeCanvas();
    paint->rotCanvas(true, false, false, 1.0f);
    paint->fillAtPosition(3, 3, [&filled] { filled = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return filled.load(); }, kViewWaitMs));
    ASSERT_TRUE(settle());
    for (const char* slot : {"beginFilter", "beginChangeCanvas", "rotCanvas", "fillAtPosition"})
        EXPECT_TRUE(LogCapture::contains(QStringLiteral("OrvPaintView::%1 refused: view not ready").arg(slot))) << slot;
    EXPECT_FALSE(view->resizeActive.load());
    EXPECT_FALSE(callback.has(QStringLiteral("filter:1")));
}

// --- Filters ---

TEST_F(ViewToolModesTest, FilterAppliedThroughTheSlotsChangesTheLayerAndUndoesToTheSameBytes)
{
    openDraft();
    const QByteArray before = pixels("top");
    const int steps = undoSteps();
    paint->beginFilter(item("top"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.has(QStringLiteral("filter:1")); }, kViewWaitMs));
    FilterParams p = invertFilter();
    paint->setFilter(&p);
    paint->endFilter(true, false);
    ASSERT_TRUE(waitUndoSteps(steps + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.has(QStringLiteral("filter:0")); }, kViewWaitMs));
    const QByteArray after = pixels("top");
    EXPECT_NE(after, before);
    // The inverted block, the transparency around it untouched.
    EXPECT_NE(pixelAt(after, kBlockX + 1, kBlockY + 1), pixelAt(before, kBlockX + 1, kBlockY + 1));
    EXPECT_EQ(pixelAt(after, 0, 0), pixelAt(before, 0, 0));
    step(true);
    EXPECT_EQ(pixels("top"), before);
}

TEST_F(ViewToolModesTest, TheEndOfAToolModeGoesBackToTheBrushOnlyFromThatMode)
{
    openDraft();
    struct Case {
        TOOL_ID current;
        int ended, second;
        TOOL_ID after;
    };
    const Case cases[] = {
        {TOOL_ID_Filter, TOOL_ID_Filter, -1, TOOL_ID_Brush},                  // the mode's own tool
        {TOOL_ID_Select, TOOL_ID_Deform_Layer, TOOL_ID_Select, TOOL_ID_Brush}, // the second one named
        {TOOL_ID_Eraser, TOOL_ID_Filter, -1, TOOL_ID_Eraser},                 // any other tool stays
    };
    for (const Case& c : cases) {
        switchTool(c.current);
        view->backwardToolId(c.ended, c.second);
        // The switch is posted to the async-call thread, which posts a job.
        ASSERT_TRUE(orv::test::drainAsyncThread(view));
        ASSERT_TRUE(orv::test::runOnRenderThread(view, [] {}));
        EXPECT_EQ(view->currentToolId, c.after) << c.current;
    }
}

// The mirror and the perspective guides end back on the brush, whatever tool
// came before them; a tool the host chooses right after the end is kept.
TEST_F(ViewToolModesTest, LeavingTheMirrorOrTheGuidesGoesBackToTheBrush)
{
    openDraft();
    struct Case {
        const char* name;
        TOOL_ID mode;
        std::function<void()> end;
    };
    AssistLineParams params;
    const Case cases[] = {
        {"mirror", TOOL_ID_Mirror, [&] {
             paint->beginMirror();
             paint->endMirror(true);
         }},
        {"guides", TOOL_ID_Persp, [&] {
             paint->beginAssistLine(&params);
             paint->endAssistLine(true);
         }},
    };
    // The end's job, the switch it posts to the async-call thread, and the
    // job that switch queues.
    const auto settleSwitch = [&] {
        ASSERT_TRUE(orv::test::runOnRenderThread(view, [] {}));
        ASSERT_TRUE(orv::test::drainAsyncThread(view));
        ASSERT_TRUE(orv::test::runOnRenderThread(view, [] {}));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switchTool(TOOL_ID_Eraser);
        switchTool(c.mode);
        c.end();
        settleSwitch();
        EXPECT_EQ(view->currentToolId, TOOL_ID_Brush);

        switchTool(TOOL_ID_Eraser);
        switchTool(c.mode);
        c.end();
        paint->setCurrentToolId(TOOL_ID_Tumo);
        settleSwitch();
        EXPECT_EQ(view->currentToolId, TOOL_ID_Tumo);
    }
}

TEST_F(ViewToolModesTest, ClosedFilterLeavesTheLayerAndRecordsNothing)
{
    openDraft();
    const QByteArray before = pixels("top");
    const int steps = undoSteps();
    paint->beginFilter(item("top"));
    FilterParams p = invertFilter();
    paint->setFilter(&p);
    paint->closeFilter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.has(QStringLiteral("filter:0")); }, kViewWaitMs));
    ASSERT_TRUE(settle());
    EXPECT_EQ(pixels("top"), before);
    EXPECT_EQ(undoSteps(), steps);
    // The mode is left: a new filter can begin.
    paint->beginFilter(item("top"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return callback.calls().count(QStringLiteral("filter:1")) == 2; }, kViewWaitMs));
    paint->closeFilter();
    ASSERT_TRUE(settle());
}

TEST_F(ViewToolModesTest, TheLastOfAQuickRunOfParameterChangesIsTheOneShownAndApplied)
{
    openDraft();
    paint->beginFilter(item("top"));
    // Slider moves far closer together than the throttle's 16 ms: the
    // last must not be lost even though no later call follows it.
    for (int i = 1; i <= 6; ++i) {
        FilterParams p;
        p.type = FilterAction::ColorElements;
        p.hsvcHue = 0.05f * float(i);
        paint->setFilter(&p);
    }
    auto shownHue = [&] {
        float hue = -1;
        onRender([&] {
            FilterAction::ColorElementsParams m;
            if (view->filterParams && view->filterParams->UnpackTo(&m))
                hue = m.hue();
        });
        return hue;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::fabs(shownHue() - 0.30f) < 1e-6f; }, kViewWaitMs)) << shownHue();
    paint->closeFilter();
    ASSERT_TRUE(settle());
}

// --- Paint bucket ---

TEST_F(ViewToolModesTest, FillAtAPositionFillsTheRegionAndUndoesToTheSameBytes)
{
    openDraft();
    PaintEngine* engine = PaintEngine::getInstance();
    engine->useForeColor = true;
    engine->foreColor = 0xff00ff00u;
    const QByteArray before = pixels("top");
    const int steps = undoSteps();
    paint->setPaintPotParams(0, true, false, 0, 0);
    // A transparent point of the top layer, in view pixels.
    OrvPoint at;
    ASSERT_TRUE(onRender([&] { at = view->context->viewTransform->canvasToView(1.5f, 1.5f); }));
    std::atomic<bool> done{false};
    paint->fillAtPosition(int(std::lround(at.x)), int(std::lround(at.y)), [&done] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kViewWaitMs));
    ASSERT_TRUE(waitUndoSteps(steps + 1));
    // The fill is recorded at the tap; its reveal may still be drawing.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool revealed = false;
        onRender([&] { revealed = view->potReveal == nullptr; });
        return revealed;
    }, kViewWaitMs));
    const QByteArray after = pixels("top");
    const QByteArray corner = pixelAt(after, 0, 0);
    ASSERT_EQ(corner.size(), 4);
    EXPECT_EQ(uint8_t(corner[1]), 0xff); // green, opaque
    EXPECT_EQ(uint8_t(corner[3]), 0xff);
    // The block is another region and keeps its colour.
    EXPECT_EQ(pixelAt(after, kBlockX + 2, kBlockY + 2), pixelAt(before, kBlockX + 2, kBlockY + 2));
    step(true);
    EXPECT_EQ(pixels("top"), before);
}

// --- Selections and the free transform ---

TEST_F(ViewToolModesTest, SelectionMadeReversedAndClearedThroughSlotsUndoesByteForByte)
{
    openDraft();
    const QByteArray none = pixels(nullptr);
    const int steps = undoSteps();
    paint->createSelectAreaFromLayer(item("top"));
    ASSERT_TRUE(waitUndoSteps(steps + 1));
    const QRectF block(kBlockX, kBlockY, kBlockW, kBlockH);
    EXPECT_EQ(selectionBounds(), block);
    const QByteArray fromLayer = pixels(nullptr);
    EXPECT_NE(fromLayer, none);

    paint->selectReverse();
    ASSERT_TRUE(waitUndoSteps(steps + 2));
    EXPECT_EQ(selectionBounds(), QRectF(0, 0, kW, kH));
    const QByteArray reversed = pixels(nullptr);
    EXPECT_NE(reversed, fromLayer);

    paint->endSelectArea(false, false);
    ASSERT_TRUE(waitUndoSteps(steps + 3));
    EXPECT_TRUE(selectionBounds().isNull());

    step(true);
    EXPECT_EQ(pixels(nullptr), reversed);
    step(true);
    EXPECT_EQ(pixels(nullptr), fromLayer);
    EXPECT_EQ(selectionBounds(), block);
    step(true);
    EXPECT_EQ(pixels(nullptr), none);
}

TEST_F(ViewToolModesTest, SelectionParametersOutsideTheSelectionStateOnlyToast)
{
    openDraft();
    paint->setSelectAreaParams(SelectType(4), true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return callback.has(QStringLiteral("toast:请在选区状态下进行当前操作")); }, kViewWaitMs));
    switchTool(TOOL_ID_Select);
    paint->beginSelectArea();
    paint->setSelectAreaParams(SelectType(5), true);
    ASSERT_TRUE(settle());
    int mode = -1, shape = 0, combine = -1;
    onRender([&] {
        mode = view->getRenderAssist(0)->mode;
        shape = view->selectShape;
        combine = view->selectCombine;
    });
    EXPECT_EQ(mode, RenderAssist::ModeLayerSelection);
    EXPECT_EQ(shape, OrvGLView::SelectEllipse);
    EXPECT_EQ(combine, OrvGLView::SelectAdd);
}

TEST_F(ViewToolModesTest, LayerContentTransformedThroughSlotsCommitsAndUndoesByteForByte)
{
    openDraft();
    const QByteArray before = pixels("top");
    const int steps = undoSteps();
    switchTool(TOOL_ID_Deform_Layer);
    paint->beginDeform();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(view->mDeformController != nullptr);
    EXPECT_EQ(view->transformSource, 3);
    paint->transDeform(0, 0);
    paint->deformFlip(false);
    paint->endDeform(true);
    ASSERT_TRUE(waitUndoSteps(steps + 1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(view->mDeformController, nullptr);
    const QByteArray after = pixels("top");
    // Flipped upside down inside its own bounds: the block stays where it
    // was with its rows (one red each) in reverse order. Linear sampling
    // may soften the block's edge a little.
    int worst = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool inBlock = x >= kBlockX && x < kBlockX + kBlockW && y >= kBlockY && y < kBlockY + kBlockH;
            const int sy = inBlock ? kBlockY + (kBlockY + kBlockH - 1 - y) : y;
            const QByteArray got = pixelAt(after, x, y), want = pixelAt(before, x, sy);
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(uint8_t(got[c])) - int(uint8_t(want[c]))));
        }
    }
    EXPECT_LE(worst, 8);
    EXPECT_NE(pixelAt(after, kBlockX + 1, kBlockY), pixelAt(before, kBlockX + 1, kBlockY));
    step(true);
    EXPECT_EQ(pixels("top"), before);
}

TEST_F(ViewToolModesTest, LayerContentMovedThroughSlotsCommitsAndUndoes)
{
    openDraft();
    const QByteArray before = pixels("top");
    const int steps = undoSteps();
    switchTool(TOOL_ID_Deform_Layer);
    paint->beginDeform();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(view->mDeformController != nullptr);
    // Eight canvas pixels to the right, in view pixels.
    float dx = 0;
    onRender([&] {
        const ViewTransform* vt = view->context->viewTransform;
        dx = vt->canvasToView(8, 0).x - vt->canvasToView(0, 0).x;
    });
    paint->transDeform(dx, 0);
    paint->endDeform(true);
    ASSERT_TRUE(waitUndoSteps(steps + 1));
    const QByteArray after = pixels("top");
    EXPECT_EQ(uint8_t(pixelAt(after, kBlockX + kBlockW + 6, kBlockY + 3)[3]), 0xff);
    EXPECT_EQ(uint8_t(pixelAt(after, kBlockX + 1, kBlockY + 3)[3]), 0);
    step(true);
    EXPECT_EQ(pixels("top"), before);
}

// --- Canvas size ---

TEST_F(ViewToolModesTest, ChangeCanvasBeginParametersEndResizesTheCanvas)
{
    openDraft();
    const int steps = undoSteps();
    switchTool(TOOL_ID_Change_Canvas);
    paint->beginChangeCanvas();
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.has(QStringLiteral("canvas:32x24:0:0")); }, kViewWaitMs));
    EXPECT_TRUE(view->resizeActive.load());
    paint->setChangeCanvasParams(40, 30, false, false);
    paint->endChangeCanvas(true);
    // A second end finds the mode already left.
    paint->endChangeCanvas(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->canvasWidth == 40 && view->canvasHeight == 30; }, kViewWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.has(QStringLiteral("waiting:")); }, kViewWaitMs));
    EXPECT_TRUE(callback.has(QStringLiteral("waiting:正在调整画布尺寸")));
    EXPECT_FALSE(view->resizeActive.load());
    // One resize, one undo step: the second end posted nothing.
    ASSERT_TRUE(settle());
    EXPECT_EQ(undoSteps(), steps + 1);
    const QByteArray top = pixels("top");
    EXPECT_EQ(top.size(), 40 * 30 * 4);
    // Anchored at the top-left: the block keeps its canvas position.
    EXPECT_EQ(uint8_t(pixelAt(top, kBlockX + 1, kBlockY + 1, 40, 30)[3]), 0xff);
}

TEST_F(ViewToolModesTest, ChangeCanvasEndedWithoutSubmitKeepsTheSize)
{
    openDraft();
    switchTool(TOOL_ID_Change_Canvas);
    paint->beginChangeCanvas();
    paint->setChangeCanvasParams(40, 30, true, true);
    paint->resetChangeCanvas();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return callback.calls().count(QStringLiteral("canvas:32x24:0:0")) == 2; }, kViewWaitMs));
    paint->endChangeCanvas(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->resizeActive.load(); }, kViewWaitMs));
    ASSERT_TRUE(settle());
    EXPECT_EQ(view->canvasWidth, kW);
    EXPECT_EQ(view->canvasHeight, kH);
    EXPECT_FALSE(callback.has(QStringLiteral("waiting:正在调整画布尺寸")));
}

// --- Zoom and rotation ---

TEST_F(ViewToolModesTest, RotationAndUprightChangeTheViewTransform)
{
    openDraft();
    const float start = rotation();
    paint->rotCanvas(true, false, false, float(M_PI / 6));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fabs(rotation() - start) > 0.1f; }, kViewWaitMs));
    const float turned = rotation();
    // Degrees or radians: either way, a 30 degree turn.
    EXPECT_TRUE(std::fabs(std::fabs(turned - start) - 30.0f) < 0.5f
                || std::fabs(std::fabs(turned - start) - float(M_PI / 6)) < 0.01f)
        << turned;
    paint->uprightCanvas(false, true, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fabs(rotation()) < 0.01f; }, kViewWaitMs)) << rotation();
}

TEST_F(ViewToolModesTest, ZoomRunsUntilEndedAndASecondPressStopsIt)
{
    openDraft();
    const float start = zoom();
    paint->beginScale(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return zoom() > start * 1.05f; }, kViewWaitMs)) << zoom();
    EXPECT_EQ(view->scaleDirection.load(), 1);
    paint->beginScale(true);
    EXPECT_EQ(view->scaleDirection.load(), -1);
    EXPECT_EQ(view->scaleTimerId.load(), 0);
    paint->beginScale(false);
    EXPECT_EQ(view->scaleDirection.load(), 0);
    paint->endScale();
    EXPECT_EQ(view->scaleDirection.load(), -1);
    EXPECT_EQ(view->scaleTimerId.load(), 0);

    paint->setScaleType(true, true);
    ASSERT_TRUE(settle());
    float fitted = 0;
    onRender([&] { fitted = view->context->viewTransform->fitScale(); });
    EXPECT_NEAR(view->context->viewTransform->getScale(), fitted, 1e-4f);
}

// --- Line smoothing and the window snapshot ---

TEST_F(ViewToolModesTest, LineSmoothingReachesTheTouchModule)
{
    openDraft();
    paint->setLineSmooth(0.7f);
    ASSERT_TRUE(settle());
    int mode = -1;
    float amount = -1;
    onRender([&] {
        mode = view->touchModuleState().mode;
        amount = view->touchModuleState().amount;
    });
    EXPECT_EQ(mode, TouchModule::kModeWindow);
    EXPECT_FLOAT_EQ(amount, 0.7f);
}

TEST_F(ViewToolModesTest, WindowSnapshotNodeDrawsThroughTheCurrentView)
{
    openDraft();
    std::unique_ptr<OrvRender> node(OrvPaint::createWinSnapshot());
    ASSERT_TRUE(OrvWinSnapshot::links().renderPickSnapshot);
    ASSERT_TRUE(OrvWinSnapshot::links().clearSnapshotShown);
    // No grabbed picture: drawing the node clears the shown flag.
    view->mPickSnapshotDrawn = true;
    ASSERT_TRUE(onRender([&] {
        node->setViewport(float(kH), QRectF(0, 0, 20, 10), QRectF(0, 0, 20, 10));
        node->render(nullptr);
    }));
    EXPECT_FALSE(view->mPickSnapshotDrawn.load());
    // Its end clears the flag of the view as well.
    view->mPickSnapshotDrawn = true;
    ASSERT_TRUE(onRender([&] { node.reset(); }));
    EXPECT_FALSE(view->mPickSnapshotDrawn.load());
}

} // namespace
