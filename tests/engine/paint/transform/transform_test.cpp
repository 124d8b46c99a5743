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
#include "PaintContext.h"
#include "ViewTransform.h"

#include <QTest>

#include <cstdlib>

using orv::test::UndoViewTest;

namespace {

// An opaque pattern: every pixel differs from its neighbours.
uint32_t patternAt(int x, int y) { return 0xFF000000u | uint32_t(x * 29 % 256) << 16 | uint32_t(y * 37 % 256) << 8 | 0x40u; }

int channelDiff(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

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
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            canvas->clear();
            const OrvRect block(kL, kT, kR, kB);
            QByteArray px(canvas->getDataSize(&block), Qt::Uninitialized);
            auto* words = reinterpret_cast<uint32_t*>(px.data());
            const int w = kR - kL, h = kB - kT;
            // GL rows: the first row is the block's bottom line; bytes R, G, B, A.
            for (int row = 0; row < h; ++row) {
                for (int col = 0; col < w; ++col) {
                    const uint32_t argb = patternAt(kL + col, kB - 1 - row);
                    words[row * w + col] = (argb >> 16 & 0xFF) | (argb >> 8 & 0xFF) << 8 | (argb & 0xFF) << 16
                        | (argb >> 24) << 24;
                }
            }
            ASSERT_TRUE(canvas->setRectData(px.constData(), px.size(), &block));
            layer->layer->setCanvasContentRect(block, false);
        });
    }

    uint32_t pixel(int x, int y)
    {
        uint32_t v = 0;
        onRender([&] { v = layer->layer->getCanvas(false)->pixelAt(x, y, false); });
        return v;
    }
    size_t undoCount()
    {
        size_t n = 0;
        onRender([&] { n = manager->listsOf(0) ? manager->listsOf(0)->undo.size() : 0; });
        return n;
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
            worst = std::max(worst, channelDiff(pixel(13 - y, x - 2), patternAt(x, y)));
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
        EXPECT_EQ(view->touchMode, 0);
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
            worst = std::max(worst, channelDiff(pixel(x + kDx, y + kDy), patternAt(x, y)));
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
        auto send = [&](int action, float cx, float cy) {
            const OrvPoint v = view->context->viewTransform->canvasToView(cx, cy);
            OrvTouchEvent e;
            e.action = action;
            e.source = EVENT_SOURCE_LEFT;
            e.pointCount = 1;
            e.points[0].x = v.x;
            e.points[0].y = v.y;
            e.points[0].pressure = 0.5f;
            e.points[0].toolType = 2;
            QList<OrvEvent*> list{&e};
            view->handleOneTouchEventInGLThread(list, 0);
        };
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
