// The colour picker, the zoom tool's direction and the picker cursor as the
// main program meets them: the view from the engine's factory in a real
// window, input through the interface, and what reaches the host callback.
#include "api/OrvPaint.h"

#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "UndoDataFiles.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "../../paint_engine/log_capture.h"
#include "paint_host_item.h"
#include "quick_fixture.h"
#include "test_env.h"
#include "view_test_support.h"

#include <QTest>

#include <gtest/gtest.h>


namespace {

constexpr int kWaitMs = 10000;
constexpr int kW = 32;
constexpr int kH = 24;
// The layer: one colour left of kSplitX, another from it on (RGBA bytes).
constexpr int kSplitX = 16;
constexpr uint8_t kLeft[4] = {0x30, 0x60, 0x90, 0xff};
constexpr uint8_t kRight[4] = {0xc0, 0x50, 0x20, 0xff};

uint32_t argbOf(const uint8_t* rgba)
{
    return 0xff000000u | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

class PickHostTest : public orv::test::PaintInterfaceTest {
protected:
    void SetUp() override
    {
        QuickTest::SetUp();
        ASSERT_TRUE(startView(&callback));
        view = static_cast<OrvPaintView*>(paint);
    }
    void TearDown() override
    {
        stopView();
        view = nullptr;
        QuickTest::TearDown();
    }

    // A kW x kH draft on key 0 with one opaque two-coloured layer.
    void openDraft()
    {
        orv::paths::setWorkRoot(orv::test::workDir() + "/pick-host");
        FileHelper::deletePath(orv::paths::undoCacheDir());
        const QString undoDir = orv::undo::getOrCreateDraftUndoRedoDirPath("pickhost");
        ASSERT_TRUE(onRender([&] {
            PaintContext* c = view->context;
            c->autoSaveManager->setUndoDataDir(undoDir);
            c->actionManager->nextActionNumber();
            ASSERT_TRUE(view->setCanvasTargetsSize(kW, kH));
            view->addRenderAssist(0, QStringLiteral("canvas"), 0);
            NewLayerParams p;
            p.id = QStringLiteral("paint");
            LayerOrGroupItem* item = c->layerManager->createLayer(p);
            ASSERT_NE(item, nullptr);
            QByteArray bytes(kW * kH * 4, char(0));
            for (int i = 0; i < kW * kH; ++i) {
                const uint8_t* px = (i % kW) < kSplitX ? kLeft : kRight;
                for (int b = 0; b < 4; ++b)
                    bytes[i * 4 + b] = char(px[b]);
            }
            ASSERT_TRUE(item->layer->getCanvas(false)->setTextureData(bytes.constData(), bytes.size(), 0, 0, kW, kH));
            item->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
            c->layerManager->setActiveItem(0, item);
            c->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0, 0);
            c->draft = &draft;
            view->openDraftData = &draft.autoDrawData;
            view->currentToolId = TOOL_ID_Brush;
            view->draftLoaded = true;
            view->draftReady = true;
        }));
        drainIo();
        ASSERT_TRUE(view->isReady());
    }
    void switchTool(TOOL_ID tool)
    {
        paint->setCurrentToolId(tool);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->currentToolId == tool; }, kWaitMs));
        ASSERT_TRUE(settle());
    }
    OrvTouchEvent* pointer(int action, float cx, float cy)
    {
        OrvTouchEvent* e = nullptr;
        onRender([&] { e = orv::test::penEventAt(view, action, cx, cy, 0.5f); });
        return e;
    }
    qsizetype count(const QString& line) const { return callback.calls().count(line); }
    float zoom()
    {
        float z = 0;
        paint->getCanvasTransform(&z, nullptr, nullptr, nullptr, nullptr, nullptr);
        return z;
    }

    orv::test::RecordingCallback callback;
    DraftEntity draft;
    OrvPaintView* view = nullptr;
};

// A press on one colour, a move onto the other and the release: the host
// shows and hides its snapshot and is told the colour under the release,
// sampled from the active layer because the host's setting asks for it
// (unasked, the composed canvas is sampled).
TEST_F(PickHostTest, PickWithThePickToolReportsTheColourToTheHost)
{
    openDraft();
    switchTool(TOOL_ID_Pick_Color);
    callback.pickFromLayer = true;
    const QString reported =
        QStringLiteral("onPickColorChanged:%1").arg(argbOf(kRight), 8, 16, QLatin1Char('0'));
    ASSERT_TRUE(settle());
    const qsizetype shown = count(QStringLiteral("showSnapshot"));
    const qsizetype hidden = count(QStringLiteral("hideSnapshot"));

    paint->handleAllocatedEvent(pointer(ORV_ACTION_PRESS, 5.2f, 10.2f));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view->mPickHeld.load() && count(QStringLiteral("showSnapshot")) == shown + 1;
    }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->mPickColor.load() == argbOf(kLeft); }, kWaitMs))
        << std::hex << view->mPickColor.load();
    paint->handleAllocatedEvent(pointer(ORV_ACTION_MOVE, 25.2f, 10.2f));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->mPickColor.load() == argbOf(kRight); }, kWaitMs))
        << std::hex << view->mPickColor.load();
    paint->handleAllocatedEvent(pointer(ORV_ACTION_RELEASE, 25.2f, 10.2f));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(reported) == 1; }, kWaitMs))
        << callback.calls().join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("hideSnapshot")), hidden + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->mPickHeld.load(); }, kWaitMs));
    EXPECT_EQ(PaintEngine::getInstance()->useForeColor ? PaintEngine::getInstance()->foreColor
                                                       : PaintEngine::getInstance()->backColor,
              argbOf(kRight));
}

// The zoom tool's click steps the way the last setScaleType chose, and the
// cursor the view keeps for the host follows the direction.
TEST_F(PickHostTest, ZoomClickAndCursorFollowSetScaleType)
{
    // The view's cursor kinds of the zoom tool.
    constexpr int kZoomInCursor = 101, kZoomOutCursor = 102;
    openDraft();
    switchTool(TOOL_ID_Scale);
    for (const bool in : {true, false}) {
        SCOPED_TRACE(in ? "in" : "out");
        paint->setScaleType(in, false);
        EXPECT_EQ(view->zoomClickIn.load(), in);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return view->mCursorKind.load() == (in ? kZoomInCursor : kZoomOutCursor);
        }, kWaitMs)) << view->mCursorKind.load();
        const float before = zoom();
        paint->handleAllocatedEvent(pointer(ORV_ACTION_PRESS, 16, 12));
        paint->handleAllocatedEvent(pointer(ORV_ACTION_RELEASE, 16, 12));
        ASSERT_TRUE(QTest::qWaitFor([&] { return in ? zoom() > before * 1.01f : zoom() < before * 0.99f; }, kWaitMs))
            << before << " -> " << zoom();
    }
}

// Slot 14 answers the view's picker cursor instead of refusing.
TEST_F(PickHostTest, PickColorCursorSlotReachesTheView)
{
    LogCapture log;
    QCursor* cursor = paint->pickColorCursor();
    EXPECT_EQ(cursor, view->OrvGLView::pickColorCursor());
    EXPECT_FALSE(LogCapture::contains(QStringLiteral("pickColorCursor refused")));
}

} // namespace
