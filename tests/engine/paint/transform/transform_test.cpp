// The free transform of a layer's content in a real view: opening it,
// committing it untouched and turned by 90 degrees (read back), and the
// undo and redo of the commit.
#include "undo_fixture.h"

#include "ActionManager.h"
#include "DeformController.h"
#include "GLTexture.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"

#include <QTest>

#include <atomic>
#include <cstdlib>
#include <memory>

using orv::test::channelDiff;
using orv::test::opaquePatternAt;
using orv::test::UndoViewTest;

namespace {

class TransformTest : public UndoViewTest {
protected:
    // The block the pattern fills, canvas pixels (y down).
    static constexpr int kL = 4, kT = 3, kR = 12, kB = 9;

    void SetUp() override
    {
        UndoViewTest::SetUp();
        onRender([&] {
            PaintContext* c = view->context;
            c->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0, 0);
            c->layerManager->setActiveItem(0, layer);
            const OrvRect block(kL, kT, kR, kB);
            ASSERT_TRUE(orv::test::fillPattern(layer->layer->getCanvas(false), block, opaquePatternAt));
            layer->layer->setCanvasContentRect(block, false);
        });
    }

    uint32_t pixel(int x, int y)
    {
        uint32_t v = 0;
        onRender([&] { v = layer->layer->getCanvas(false)->pixelAt(x, y, false); });
        return v;
    }
};

} // namespace

TEST_F(TransformTest, UntouchedCommitLeavesTheLayerAsItWas)
{
    const QByteArray before = layerBytes();
    bool open = false;
    onRender([&] {
        open = view->beginDeformLayerContent();
        EXPECT_EQ(view->mEditState, 5);
        ASSERT_TRUE(view->mDeformController);
        view->endPlacePhoto(true, {});
        EXPECT_FALSE(view->mDeformController);
        EXPECT_EQ(view->mEditState, 0);
        EXPECT_EQ(view->mDeformContentType, 2);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(undoCount(), 0u);
}

// The open transform draws its handles and outline over the view; once it
// is closed nothing is drawn.
TEST_F(TransformTest, OpenTransformDrawsItsHandles)
{
    auto drawnPixels = [&] {
        int drawn = -1;
        onRender([&] {
            auto target = std::make_unique<OrvCanvas>(view->context);
            ASSERT_TRUE(target->resize(view->glWidth, view->glHeight, 0));
            target->clear();
            ASSERT_TRUE(target->texture->bindFbo());
            view->drawTransformControls();
            QByteArray px(target->getDataSize(nullptr), Qt::Uninitialized);
            ASSERT_TRUE(target->getRectData(px.data(), px.size(), nullptr));
            drawn = 0;
            for (int i = 3; i < px.size(); i += 4)
                drawn += px[i] != 0;
        });
        return drawn;
    };
    bool open = false;
    onRender([&] { open = view->beginDeformLayerContent(); });
    ASSERT_TRUE(open);
    EXPECT_GT(drawnPixels(), 0);
    onRender([&] { view->endPlacePhoto(false, {}); });
    EXPECT_EQ(drawnPixels(), 0);
}

TEST_F(TransformTest, QuarterTurnLandsWhereExpectedAndUndoesByteForByte)
{
    const QByteArray before = layerBytes();
    onRender([&] {
        ASSERT_TRUE(view->beginDeformLayerContent());
        ImgDeformation* d = view->mDeformController->currentDeformation();
        ASSERT_NE(d, nullptr);
        // A quarter turn clockwise (y down) about the block's centre.
        const double cx = (kL + kR) / 2.0, cy = (kT + kB) / 2.0;
        for (QPointF* p : d->points) {
            const double dx = p->x() - cx, dy = p->y() - cy;
            *p = QPointF(cx - dy, cy + dx);
        }
        view->endPlacePhoto(true, {});
    });
    const QByteArray after = layerBytes();
    ASSERT_NE(after, before);
    ASSERT_EQ(undoCount(), 1u);

    // Source pixel (x, y) lands on (cx + cy - 1 - y, cy - cx + x), here (13 - y, x - 2).
    int worst = 0;
    for (int y = kT; y < kB; ++y) {
        for (int x = kL; x < kR; ++x)
            worst = std::max(worst, channelDiff(pixel(13 - y, x - 2), opaquePatternAt(x, y)));
    }
    EXPECT_LE(worst, 4);
    // The old place outside the turned block is empty now.
    EXPECT_EQ(pixel(kL, kT) >> 24, 0u);
    EXPECT_EQ(pixel(kR - 1, kB - 1) >> 24, 0u);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo());
        EXPECT_EQ(layerBytes(), before);
        ASSERT_TRUE(redo());
        EXPECT_EQ(layerBytes(), after);
    }
}

TEST_F(TransformTest, CancelledTransformChangesNothing)
{
    const QByteArray before = layerBytes();
    onRender([&] {
        ASSERT_TRUE(view->beginDeformLayerContent());
        for (QPointF* p : view->mDeformController->currentDeformation()->points)
            *p += QPointF(5, 4);
        view->endPlacePhoto(false, {});
        EXPECT_FALSE(view->mDeformController);
    });
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(TransformTest, NothingToTransformIsRefusedWithAToast)
{
    bool open = true;
    onRender([&] {
        layer->layer->getCanvas(false)->clear();
        open = view->beginDeformLayerContent();
        EXPECT_FALSE(view->mDeformController);
        EXPECT_EQ(view->mEditState, 0);
    });
    EXPECT_FALSE(open);
    EXPECT_TRUE(waitForToast(QStringLiteral("没有选中内容")));
}

// The open transform follows the pointer: a press inside the outline, moves
// and a release through the view's input drag the content, the commit puts
// it there, and undo brings the old pixels back byte for byte.
TEST_F(TransformTest, PointerDragMovesTheContentAndUndoesByteForByte)
{
    constexpr int kDx = 5, kDy = 4;
    const QByteArray before = layerBytes();
    auto sendAt = [&](int action, float cx, float cy) {
        const OrvPoint v = view->context->viewTransform->canvasToView(cx, cy);
        auto* e = new OrvTouchEvent();
        e->action = action;
        e->source = EVENT_SOURCE_LEFT;
        e->pointCount = 1;
        e->points[0].x = v.x;
        e->points[0].y = v.y;
        e->points[0].pressure = 0.5f;
        e->points[0].toolType = 2;
        QList<OrvEvent*> list{e};
        view->handleOneTouchEventInGLThread(list, 0);
        delete e;
    };
    onRender([&] {
        view->currentToolId = TOOL_ID_Deform_Layer;
        // Zoomed in so far that the handles lie well away from the middle.
        const OrvPoint mid = view->context->viewTransform->canvasToView((kL + kR) / 2.0f, (kT + kB) / 2.0f);
        view->context->viewTransform->scaleAround(mid.x, mid.y, 8.0f);
        ASSERT_TRUE(view->beginDeformLayerContent());
        ImgDeformation* d = view->mDeformController->currentDeformation();
        ASSERT_NE(d, nullptr);
        const float cx = (kL + kR) / 2.0f, cy = (kT + kB) / 2.0f;
        sendAt(ORV_ACTION_PRESS, cx, cy);
        // The middle of the outline is no handle: the whole content moves.
        EXPECT_EQ(d->pickedIndex, -1);
        EXPECT_EQ(view->touchMode, 5);
        for (int i = 1; i <= 6; ++i)
            sendAt(ORV_ACTION_MOVE, cx + kDx * i / 6.0f, cy + kDy * i / 6.0f);
        sendAt(ORV_ACTION_RELEASE, cx + kDx, cy + kDy);
        // The transform tool still holds the open transform's phase.
        EXPECT_EQ(view->touchMode, 5);
        EXPECT_TRUE(d->canUndo());
        // Still open: the drag is part of the transform, not its commit.
        EXPECT_EQ(view->mEditState, 5);
    });
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(undoCount(), 0u);

    onRender([&] { view->endPlacePhoto(true, {}); });
    const QByteArray after = layerBytes();
    ASSERT_NE(after, before);
    ASSERT_EQ(undoCount(), 1u);
    int worst = 0;
    for (int y = kT; y < kB; ++y) {
        for (int x = kL; x < kR; ++x)
            worst = std::max(worst, channelDiff(pixel(x + kDx, y + kDy), opaquePatternAt(x, y)));
    }
    EXPECT_LE(worst, 4);
    // What the content left and nothing covers now is empty.
    EXPECT_EQ(pixel(kL, kT) >> 24, 0u);
    EXPECT_EQ(pixel(kR - 1, kT + kDy - 1) >> 24, 0u);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo());
        EXPECT_EQ(layerBytes(), before);
        ASSERT_TRUE(redo());
        EXPECT_EQ(layerBytes(), after);
    }
}

// Pan, zoom and rotate tools keep the pointer while a transform is open; a
// move with no press of its own does not drag the transform.
TEST_F(TransformTest, PointerLeavesTheTransformAloneWithoutItsPress)
{
    onRender([&] {
        ASSERT_TRUE(view->beginDeformLayerContent());
        ImgDeformation* d = view->mDeformController->currentDeformation();
        ASSERT_NE(d, nullptr);
        const QList<QPointF> start = d->currentPoints();
        auto send = [&](int action, float cx, float cy) { orv::test::touchAt(view, action, cx, cy); };
        // A move and release whose press never came.
        send(ORV_ACTION_MOVE, 8, 6);
        send(ORV_ACTION_RELEASE, 10, 8);
        EXPECT_EQ(d->currentPoints(), start);
        EXPECT_FALSE(d->canUndo());
        // The pan tool pans; the transform stays put.
        view->currentToolId = TOOL_ID_Move;
        send(ORV_ACTION_PRESS, 8, 6);
        send(ORV_ACTION_MOVE, 12, 9);
        send(ORV_ACTION_RELEASE, 12, 9);
        EXPECT_EQ(d->currentPoints(), start);
        EXPECT_EQ(view->touchMode, 0);
        view->endPlacePhoto(false, {});
    });
}

// Tearing a transform down, committed or dropped, tells the host's frame
// listener, the timeline and the undo buttons, and leaves nothing in the
// stroke buffers for the next stroke to show.
TEST_F(TransformTest, TeardownTellsTheHostAndClearsTheStrokeBuffers)
{
    auto frameLists = std::make_shared<std::atomic<int>>(0);
    auto timeline = std::make_shared<std::atomic<int>>(0);
    onRender([&] {
        // The frame listener hears a view with a draft only. Without a frame
        // list model the older callback hears of the list as a whole.
        view->draftLoaded = true;
        view->installLegacyFrameModel(nullptr);
        OrvLegacyFrameEventCallback listener;
        listener.onFrameDataSetChanged = [frameLists](bool) { ++*frameLists; };
        view->setLegacyFrameEventCallback(&listener);
        view->timelineFramesChanged = [timeline] { ++*timeline; };
    });
    auto bufferBytes = [&](bool mask) {
        QByteArray bytes;
        onRender([&] {
            OrvCanvas* canvas = mask ? view->strokeMaskCanvas : view->strokeCanvas;
            ASSERT_NE(canvas, nullptr);
            bytes.resize(canvas->getDataSize(nullptr));
            ASSERT_TRUE(canvas->getRectData(bytes.data(), bytes.size(), nullptr));
        });
        return bytes;
    };
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "cancel");
        const int listsBefore = *frameLists, timelineBefore = *timeline;
        const size_t statesBefore = callback.states().size();
        onRender([&] {
            ASSERT_TRUE(view->beginDeformLayerContent());
            for (QPointF* p : view->mDeformController->currentDeformation()->points)
                *p += QPointF(3, 2);
            view->strokeCanvas->fillColor(0xff00ff00u);
            view->strokeMaskCanvas->fillColor(0xff0000ffu);
            view->endPlacePhoto(commit, {});
        });
        EXPECT_EQ(undoCount(), 1u);
        EXPECT_EQ(*timeline, timelineBefore + 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return *frameLists > listsBefore; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return callback.states().size() > statesBefore; }, 10000));
        // The commit is on the undo list in both rounds.
        EXPECT_EQ(callback.states().back(), std::make_pair(true, false));
        for (const bool mask : {false, true}) {
            const QByteArray bytes = bufferBytes(mask);
            EXPECT_EQ(bytes.count(char(0)), bytes.size()) << (mask ? "mask" : "stroke");
        }
    }
    onRender([&] {
        view->setLegacyFrameEventCallback(nullptr);
        view->timelineFramesChanged = nullptr;
        view->draftLoaded = false;
    });
}

// The transform tool holds the input phase at 5 between gestures for as
// long as its transform is open; the commit and the cancel give it back.
// A transform opened under another tool leaves the phase alone.
TEST_F(TransformTest, OpenTransformHoldsTheInputPhaseUnderItsTool)
{
    onRender([&] {
        view->currentToolId = TOOL_ID_Deform_Layer;
        ASSERT_TRUE(view->beginDeformLayerContent());
        EXPECT_FALSE(view->pointerDown);
        EXPECT_EQ(view->touchMode, 5);
        view->endPlacePhoto(true, {});
        EXPECT_EQ(view->touchMode, 0);
        ASSERT_TRUE(view->beginDeformLayerContent());
        EXPECT_EQ(view->touchMode, 5);
        view->endPlacePhoto(false, {});
        EXPECT_EQ(view->touchMode, 0);
        view->currentToolId = TOOL_ID_Brush;
        ASSERT_TRUE(view->beginDeformLayerContent());
        EXPECT_EQ(view->touchMode, 0);
        view->endPlacePhoto(false, {});
    });
}

// Content dragged to within the host's snapping distance of the canvas's
// left edge lands on the edge while the host's line snapping is on, and
// where the pointer left it while it is off.
TEST_F(TransformTest, DraggedContentSnapsToTheCanvasEdge)
{
    // Zoom 5: the snapping distance of 10 view pixels is 2 canvas pixels.
    // The drag leaves the left edge 1 pixel from the canvas edge; the top
    // edge (3 from the canvas top) stays beyond reach.
    constexpr float kZoom = 5.0f, kDx = -(kL - 1);
    struct Case {
        bool snapping;
        int left; // where the block's left column lands
    };
    const QByteArray before = layerBytes();
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.snapping ? "snapping on" : "snapping off");
        callback.snapping = c.snapping;
        onRender([&] {
            ViewTransform* vt = view->context->viewTransform;
            const OrvPoint mid = vt->canvasToView((kL + kR) / 2.0f, (kT + kB) / 2.0f);
            vt->scaleAround(mid.x, mid.y, kZoom / vt->getScale());
            ASSERT_NEAR(vt->getScale(), kZoom, 1e-3);
            view->currentToolId = TOOL_ID_Deform_Layer;
            ASSERT_TRUE(view->beginDeformLayerContent());
            auto send = [&](int action, float x, float y) { orv::test::touchAt(view, action, x, y); };
            const float cx = (kL + kR) / 2.0f, cy = (kT + kB) / 2.0f;
            send(ORV_ACTION_PRESS, cx, cy);
            for (int i = 1; i <= 6; ++i)
                send(ORV_ACTION_MOVE, cx + kDx * i / 6.0f, cy);
            send(ORV_ACTION_RELEASE, cx + kDx, cy);
            view->endPlacePhoto(true, {});
        });
        int worst = 0;
        for (int y = kT; y < kB; ++y) {
            for (int x = kL; x < kR; ++x)
                worst = std::max(worst, channelDiff(pixel(x - kL + c.left, y), opaquePatternAt(x, y)));
        }
        EXPECT_LE(worst, 4);
        // Nothing right of the moved block, and the rows above stay empty.
        EXPECT_EQ(pixel(kR - kL + c.left, kT + 1) >> 24, 0u);
        EXPECT_EQ(pixel(c.left + 1, kT - 1) >> 24, 0u);
        ASSERT_TRUE(undo());
        ASSERT_EQ(layerBytes(), before);
    }
}

// While a layer-content transform is open, the composition shows the
// layer's mask moved with its content, as the commit leaves it.
TEST_F(TransformTest, OpenTransformMovesTheMaskInThePreview)
{
    constexpr int kDx = 5, kDy = 4, kSplit = 8; // the mask hides columns kL .. kSplit - 1
    auto compose = [&] {
        QByteArray out;
        onRender([&] {
            view->draftLoaded = true;
            PaintContext* c = view->context;
            std::unique_ptr<Layer> target(Layer::create(c, false));
            ASSERT_TRUE(target->resize(kW, kH, 0));
            target->clear();
            const bool bg = c->params->bgVisible;
            c->params->bgVisible = false;
            view->renderFrame(target.get(), nullptr);
            c->params->bgVisible = bg;
            OrvCanvas* canvas = target->getCanvas(false);
            out.resize(canvas->getDataSize(nullptr));
            ASSERT_TRUE(canvas->getRectData(out.data(), out.size(), nullptr));
        });
        return out;
    };
    // Alpha at a canvas pixel (y down) of a composed frame.
    auto alphaAt = [&](const QByteArray& frame, int x, int y) {
        return uint8_t(frame[((kH - 1 - y) * kW + x) * 4 + 3]);
    };
    onRender([&] {
        Layer* l = layer->layer;
        ASSERT_TRUE(l->createMask());
        OrvCanvas* mask = l->getCanvas(true);
        ASSERT_NE(mask, nullptr);
        const OrvRect band(kL, 0, kSplit, kH);
        QByteArray hidden(mask->getDataSize(&band), '\0');
        ASSERT_EQ(hidden.size(), (kSplit - kL) * kH);
        ASSERT_TRUE(mask->setRectData(hidden.constData(), hidden.size(), &band));
        l->setCanvasContentRect(OrvRect(0, 0, kW, kH), true);
    });
    const QByteArray still = compose();
    ASSERT_EQ(alphaAt(still, kL, kT), 0);
    ASSERT_EQ(alphaAt(still, kSplit, kT), 255);

    onRender([&] {
        ASSERT_TRUE(view->beginDeformLayerContent());
        for (QPointF* p : view->mDeformController->currentDeformation()->points)
            *p += QPointF(kDx, kDy);
        view->mDeformController->refreshMesh();
    });
    const QByteArray preview = compose();
    for (int y = kT; y < kB; ++y) {
        for (int x = kL; x < kR; ++x) {
            SCOPED_TRACE(testing::Message() << "content pixel " << x << ", " << y);
            // The hidden part stays hidden where it went; the rest shows.
            EXPECT_EQ(alphaAt(preview, x + kDx, y + kDy), x < kSplit ? 0 : 255);
        }
    }
    onRender([&] { view->endPlacePhoto(true, {}); });
    EXPECT_EQ(compose(), preview);
}
