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
#include "common/DisplayUnits.h"
#include "common/FileHelper.h"
#include "../../paint_engine/log_capture.h"
#include "paint_interface_draft.h"
#include "quick_fixture.h"
#include "test_env.h"
#include "view_test_support.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>


namespace {

// The layer: one colour left of kSplitX, another from it on (RGBA bytes).
constexpr int kSplitX = 16;
constexpr uint8_t kLeftColour[4] = {0x30, 0x60, 0x90, 0xff};
constexpr uint8_t kRightColour[4] = {0xc0, 0x50, 0x20, 0xff};

uint32_t argbOf(const uint8_t* rgba)
{
    return 0xff000000u | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

class PickHostTest : public orv::test::PaintDraftTest {
protected:
    static constexpr int kW = 32;
    static constexpr int kH = 24;

    void SetUp() override
    {
        ASSERT_TRUE(startDraftView(&callback));
    }

    // A kW x kH draft on key 0 with one opaque two-coloured layer.
    void openDraft()
    {
        orv::test::InterfaceDraft d{"pick-host", "pickhost", kW, kH, {"paint"}};
        d.paintLayer = [](LayerOrGroupItem* item, const QString&) {
            QByteArray bytes(kW * kH * 4, char(0));
            for (int i = 0; i < kW * kH; ++i) {
                const uint8_t* px = (i % kW) < kSplitX ? kLeftColour : kRightColour;
                for (int b = 0; b < 4; ++b)
                    bytes[i * 4 + b] = char(px[b]);
            }
            ASSERT_TRUE(item->layer->getCanvas(false)->setTextureData(bytes.constData(), bytes.size(), 0, 0, kW, kH));
            item->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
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
        QStringLiteral("onPickColorChanged:%1").arg(argbOf(kRightColour), 8, 16, QLatin1Char('0'));
    ASSERT_TRUE(settle());
    const qsizetype shown = count(QStringLiteral("showSnapshot"));
    const qsizetype hidden = count(QStringLiteral("hideSnapshot"));

    paint->handleAllocatedEvent(pointer(ORV_ACTION_PRESS, 5.2f, 10.2f));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view->mPickHeld.load() && count(QStringLiteral("showSnapshot")) == shown + 1;
    }, kViewWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->mPickColor.load() == argbOf(kLeftColour); }, kViewWaitMs))
        << std::hex << view->mPickColor.load();
    paint->handleAllocatedEvent(pointer(ORV_ACTION_MOVE, 25.2f, 10.2f));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->mPickColor.load() == argbOf(kRightColour); }, kViewWaitMs))
        << std::hex << view->mPickColor.load();
    paint->handleAllocatedEvent(pointer(ORV_ACTION_RELEASE, 25.2f, 10.2f));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(reported) == 1; }, kViewWaitMs))
        << callback.calls().join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("hideSnapshot")), hidden + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->mPickHeld.load(); }, kViewWaitMs));
    EXPECT_EQ(PaintEngine::getInstance()->useForeColor ? PaintEngine::getInstance()->foreColor
                                                       : PaintEngine::getInstance()->backColor,
              argbOf(kRightColour));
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
        }, kViewWaitMs)) << view->mCursorKind.load();
        const float before = zoom();
        paint->handleAllocatedEvent(pointer(ORV_ACTION_PRESS, 16, 12));
        paint->handleAllocatedEvent(pointer(ORV_ACTION_RELEASE, 16, 12));
        ASSERT_TRUE(QTest::qWaitFor([&] { return in ? zoom() > before * 1.01f : zoom() < before * 0.99f; },
                                    kViewWaitMs))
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

// Choosing the picker asks the host for its window snapshot; leaving it
// drops the picker's frozen picture and hides the snapshot again. Other
// tool changes leave the snapshot alone.
TEST_F(PickHostTest, ChoosingAndLeavingThePickerShowsAndHidesTheSnapshot)
{
    openDraft();
    struct Step {
        TOOL_ID tool;
        int shown; // showSnapshot calls this switch adds
        int hidden;
    };
    const Step steps[] = {
        {TOOL_ID_Eraser, 0, 0},
        {TOOL_ID_Pick_Color, 1, 0},
        {TOOL_ID_Brush, 0, 1},
        {TOOL_ID_Rot, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tool);
        const qsizetype shown = count(QStringLiteral("showSnapshot"));
        const qsizetype hidden = count(QStringLiteral("hideSnapshot"));
        if (step.tool == TOOL_ID_Brush) {
            // A picture the picker still holds from its last pick.
            onRender([&] {
                view->mPickHeld = true;
                view->mPickColorImage = std::make_shared<QImage>(4, 4, QImage::Format_ARGB32);
            });
        }
        switchTool(step.tool);
        EXPECT_EQ(count(QStringLiteral("showSnapshot")), shown + step.shown);
        EXPECT_EQ(count(QStringLiteral("hideSnapshot")), hidden + step.hidden);
    }
    bool held = true, image = true;
    onRender([&] {
        held = view->mPickHeld.load();
        image = view->mPickColorImage != nullptr;
    });
    EXPECT_FALSE(held);
    EXPECT_FALSE(image);
}

// The picking shortcut shows the snapshot unless the tool forbids picking;
// every other shortcut, and letting go while the pointer is down, hides it;
// another shortcut while the pointer is down changes nothing.
TEST_F(PickHostTest, ShortcutsShowOrHideTheSnapshotByToolAndPointer)
{
    openDraft();
    struct Case {
        const char* name;
        TOOL_ID tool;
        bool pressed;
        ShortcutToolId shortcut;
        int shown;
        int hidden;
    };
    const Case cases[] = {
        {"pick_over_brush", TOOL_ID_Brush, false, ShortcutToolId::PickColor, 1, 0},
        {"pick_over_eraser", TOOL_ID_Eraser, false, ShortcutToolId::PickColor, 1, 0},
        {"pick_over_selection", TOOL_ID_Select, false, ShortcutToolId::PickColor, 0, 0},
        {"pick_over_text", TOOL_ID_Text, false, ShortcutToolId::PickColor, 0, 0},
        {"move", TOOL_ID_Brush, false, ShortcutToolId::Move, 0, 1},
        {"none", TOOL_ID_Brush, false, ShortcutToolId::None, 0, 1},
        {"none_while_pressed", TOOL_ID_Brush, true, ShortcutToolId::None, 0, 1},
        {"pick_while_pressed", TOOL_ID_Brush, true, ShortcutToolId::PickColor, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switchTool(c.tool);
        const qsizetype shown = count(QStringLiteral("showSnapshot"));
        const qsizetype hidden = count(QStringLiteral("hideSnapshot"));
        onRender([&] { view->pointerDown = c.pressed; });
        paint->setShortcutTool(c.shortcut);
        ASSERT_TRUE(settle());
        onRender([&] { view->pointerDown = false; });
        EXPECT_EQ(count(QStringLiteral("showSnapshot")), shown + c.shown);
        EXPECT_EQ(count(QStringLiteral("hideSnapshot")), hidden + c.hidden);
        paint->setShortcutTool(ShortcutToolId::None);
        ASSERT_TRUE(settle());
    }
}

// The picker, rotate and zoom cursors reach the host as their own pictures:
// dp(50) square, hot spot in the middle, partly drawn and partly clear.
TEST_F(PickHostTest, ImageCursorsReachTheHostAsPictures)
{
    openDraft();
    struct Sent {
        Qt::CursorShape shape;
        QImage image;
        QPoint hotSpot;
    };
    std::vector<Sent> sent; // the GUI thread's, as the callback is
    callback.cursorSet = [&](QCursor* cursor) {
        if (cursor)
            sent.push_back({cursor->shape(), cursor->pixmap().toImage(), cursor->hotSpot()});
    };
    struct Case {
        const char* name;
        TOOL_ID tool;
        int scaleType; // -1: not set
        int kind;      // the view's cursor kind
    };
    const Case cases[] = {
        {"picker", TOOL_ID_Pick_Color, -1, 103},
        {"rotate", TOOL_ID_Rot, -1, 104},
        {"zoom_in", TOOL_ID_Scale, 1, 101},
        {"zoom_out", TOOL_ID_Scale, 0, 102},
    };
    const int side = int(dp2px(50));
    std::vector<QImage> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        switchTool(c.tool);
        if (c.scaleType >= 0)
            paint->setScaleType(c.scaleType != 0, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->mCursorKind.load() == c.kind; }, kViewWaitMs));
        ASSERT_TRUE(settle());
        ASSERT_FALSE(sent.empty());
        const Sent& last = sent.back();
        EXPECT_EQ(last.shape, Qt::BitmapCursor);
        ASSERT_EQ(last.image.size(), QSize(side, side));
        EXPECT_EQ(last.hotSpot, QPoint(side / 2, side / 2));
        int drawn = 0, clear = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const int alpha = qAlpha(last.image.pixel(x, y));
                drawn += alpha > 200;
                clear += alpha == 0;
            }
        }
        EXPECT_GT(drawn, side * side / 20);
        EXPECT_GT(clear, side * side / 4);
        for (const QImage& other : pictures)
            EXPECT_NE(last.image, other);
        pictures.push_back(last.image);
    }
    callback.cursorSet = nullptr;
}

} // namespace
