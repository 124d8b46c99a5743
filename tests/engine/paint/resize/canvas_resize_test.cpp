#include "undo_fixture.h"

#include "ActionFragment.h"
#include "CanvasSizeChangeRet.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"

#include <QTest>

#include <vector>

using orv::test::UndoViewTest;

namespace {

// Every plane of the key's tree: its size, content rect and bytes.
struct PlaneState {
    int width = 0;
    int height = 0;
    OrvRect content;
    QByteArray bytes;
};

bool operator==(const PlaneState& a, const PlaneState& b)
{
    return a.width == b.width && a.height == b.height && a.content.left == b.content.left
        && a.content.top == b.content.top && a.content.right == b.content.right
        && a.content.bottom == b.content.bottom && a.bytes == b.bytes;
}

class CanvasResizeTest : public UndoViewTest {
protected:
    void SetUp() override
    {
        UndoViewTest::SetUp();
        onRender([this] {
            LayerManager* layers = view->context->layerManager;
            view->minCanvasSize = 16;
            view->maxCanvasSize = 64;
            // l1 keeps its fill over the whole canvas.
            layer->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
            NewGroupParams g;
            g.id = QStringLiteral("g1");
            g.withMask = true;
            group = layers->createGroup(g);
            ASSERT_NE(group, nullptr);
            ASSERT_NE(group->getGroupMaskCanvas(), nullptr);
            NewLayerParams p;
            p.id = QStringLiteral("l2");
            p.withMask = true;
            masked = layers->createLayer(p);
            ASSERT_NE(masked, nullptr);
            ASSERT_TRUE(masked->layer->maskCanvas);
            paint(masked->layer->canvas, OrvRect(3, 2, 30, 20), 1);
            paint(masked->layer->maskCanvas, OrvRect(5, 4, 21, 17), 2);
            paint(group->getGroupMaskCanvas(), OrvRect(0, 0, 12, 24), 3);
        });
        drainIo();
    }

    // A seeded pattern into the rect, which becomes the content rect.
    static void paint(OrvCanvas* canvas, const OrvRect& rect, int seed)
    {
        QByteArray bytes(canvas->getDataSize(&rect), Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 37 + seed * 13) % 251);
        ASSERT_TRUE(canvas->setRectData(bytes.constData(), bytes.size(), &rect));
        canvas->setContentRect(rect, true);
    }

    std::vector<PlaneState> planes()
    {
        std::vector<PlaneState> out;
        onRender([&] {
            for (OrvCanvas* c : {layer->layer->canvas, group->getGroupMaskCanvas(), masked->layer->canvas,
                                 masked->layer->maskCanvas}) {
                PlaneState s;
                s.width = c->width();
                s.height = c->height();
                s.content = c->contentRect;
                s.bytes.resize(c->getDataSize(nullptr));
                EXPECT_TRUE(c->getRectData(s.bytes.data(), s.bytes.size(), nullptr));
                out.push_back(s);
            }
        });
        return out;
    }

    bool resize(const CanvasSizeChangeRet& c, bool record = true)
    {
        bool ok = false;
        onRender([&] { ok = view->changeCanvasSize(0, 0, c, record, false, false); });
        drainIo();
        return ok;
    }

    uint32_t pixel(LayerOrGroupItem* item, bool mask, int x, int y)
    {
        uint32_t v = 0;
        onRender([&] {
            OrvCanvas* c = item->isGroup() ? item->getGroupMaskCanvas() : item->layer->getCanvas(mask);
            v = c->pixelAt(x, y, false);
        });
        return v;
    }

    QSize canvasSize()
    {
        QSize s;
        onRender([&] { s = QSize(view->canvasWidth, view->canvasHeight); });
        return s;
    }

    // The frame applied with the tool as the end of the mode does.
    bool applyFrame(int tool, float l, float t, float r, float b)
    {
        bool ok = false;
        onRender([&] {
            view->currentToolId = tool;
            view->resizeRect[0] = l;
            view->resizeRect[1] = t;
            view->resizeRect[2] = r;
            view->resizeRect[3] = b;
            ok = view->applyChangeCanvas();
        });
        drainIo();
        return ok;
    }

    LayerOrGroupItem* group = nullptr;
    LayerOrGroupItem* masked = nullptr;
};

TEST_F(CanvasResizeTest, CropMovesEveryPlaneAndUndoRedoRestoreItByteForByte)
{
    const std::vector<PlaneState> before = planes();
    // Keep x 4..32, y 2..20 of the old canvas at (8, 0) of a 40 x 20 canvas.
    CanvasSizeChangeRet c{kW, kH, 40, 20, 4, 2, 28, 18, 8, 0, false};
    std::vector<std::vector<uint32_t>> expected;
    const int probes[][2] = {{0, 0}, {5, 3}, {27, 17}, {10, 9}, {15, 16}};
    for (auto* item : {masked, group}) {
        for (const auto& p : probes)
            expected.push_back({pixel(item, false, 4 + p[0], 2 + p[1]),
                                item == masked ? pixel(item, true, 4 + p[0], 2 + p[1]) : 0u});
    }
    ASSERT_TRUE(resize(c));
    EXPECT_EQ(canvasSize(), QSize(40, 20));
    size_t n = 0;
    for (auto* item : {masked, group}) {
        for (const auto& p : probes) {
            SCOPED_TRACE(testing::Message() << item->getId().toStdString() << " " << p[0] << "," << p[1]);
            EXPECT_EQ(pixel(item, false, 8 + p[0], p[1]), expected[n][0]);
            if (item == masked)
                EXPECT_EQ(pixel(item, true, 8 + p[0], p[1]), expected[n][1]);
            ++n;
        }
    }
    // Outside the copy: empty pixels, masks revealing everything.
    EXPECT_EQ(pixel(masked, false, 2, 5), 0u);
    EXPECT_EQ(pixel(masked, true, 2, 5), pixel(masked, true, 39, 19));
    const std::vector<PlaneState> after = planes();
    // Content rects moved by (4, -2) and clipped to the new canvas.
    EXPECT_FLOAT_EQ(after[2].content.left, 7);
    EXPECT_FLOAT_EQ(after[2].content.top, 0);
    EXPECT_FLOAT_EQ(after[2].content.right, 34);
    EXPECT_FLOAT_EQ(after[2].content.bottom, 18);

    ASSERT_TRUE(undo());
    drainIo();
    EXPECT_EQ(canvasSize(), QSize(kW, kH));
    const std::vector<PlaneState> undone = planes();
    ASSERT_EQ(undone.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(undone[i] == before[i]) << "plane " << i;
    bool dirty = false;
    onRender([&] { dirty = view->resizeDirty; });
    EXPECT_TRUE(dirty);

    ASSERT_TRUE(redo());
    drainIo();
    EXPECT_EQ(canvasSize(), QSize(40, 20));
    const std::vector<PlaneState> redone = planes();
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(redone[i] == after[i]) << "plane " << i;

    // And once more from data the cache had to give back.
    replaceSaver();
    ASSERT_TRUE(undo());
    drainIo();
    const std::vector<PlaneState> again = planes();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(again[i] == before[i]) << "plane " << i;
}

TEST_F(CanvasResizeTest, ScaleStretchesEveryPlaneAndUndoesByteForByte)
{
    const std::vector<PlaneState> before = planes();
    const uint32_t corner = pixel(layer, false, 0, 0);
    ASSERT_TRUE(applyFrame(orv::resize::kToolChangeImage, 0, 0, 48, 36));
    EXPECT_EQ(canvasSize(), QSize(48, 36));
    // l1 is one colour: stretched it stays that colour everywhere.
    EXPECT_EQ(pixel(layer, false, 0, 0), corner);
    EXPECT_EQ(pixel(layer, false, 47, 35), corner);
    const std::vector<PlaneState> after = planes();
    // Content rects scale by 1.5, rounded outwards, with the filter's fringe.
    EXPECT_FLOAT_EQ(after[2].content.left, 3);
    EXPECT_FLOAT_EQ(after[2].content.top, 2);
    EXPECT_FLOAT_EQ(after[2].content.right, 46);
    EXPECT_FLOAT_EQ(after[2].content.bottom, 31);
    // Nothing was drawn outside it.
    EXPECT_EQ(pixel(masked, false, 2, 10), 0u);
    EXPECT_EQ(pixel(masked, false, 46, 10), 0u);
    ASSERT_TRUE(undo());
    drainIo();
    const std::vector<PlaneState> undone = planes();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(undone[i] == before[i]) << "plane " << i;
    ASSERT_TRUE(redo());
    drainIo();
    const std::vector<PlaneState> redone = planes();
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(redone[i] == after[i]) << "plane " << i;
}

TEST_F(CanvasResizeTest, FramesBeyondTheLimitsAreRefused)
{
    const std::vector<PlaneState> before = planes();
    struct Case {
        const char* name;
        int tool;
        float l, t, r, b;
        const char* toast;
    };
    const Case cases[] = {
        {"15.9 wide counts as 15", orv::resize::kToolChangeCanvas, 0, 0, 15.9f, 20, "画布尺寸太小，请调整尺寸"},
        {"too tall", orv::resize::kToolChangeImage, 0, 0, 32, 65, "画布尺寸太大，请调整尺寸"},
        {"left of the canvas", orv::resize::kToolChangeCanvas, -40, 0, -1, 24,
         "新画布范围未包含当前画布内容，请调整位置或尺寸"},
        {"below the canvas", orv::resize::kToolChangeCanvas, 0, 25, 32, 50,
         "新画布范围未包含当前画布内容，请调整位置或尺寸"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(applyFrame(c.tool, c.l, c.t, c.r, c.b));
        EXPECT_TRUE(waitForToast(QString::fromUtf8(c.toast)));
        EXPECT_EQ(canvasSize(), QSize(kW, kH));
    }
    // Any other tool does nothing.
    EXPECT_FALSE(applyFrame(2, 0, 0, 20, 20));
    const std::vector<PlaneState> after = planes();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(after[i] == before[i]) << "plane " << i;
    // Damaged records: a copy outside the canvases or of 10000 pixels.
    const CanvasSizeChangeRet damaged[] = {
        {kW, kH, 40, 20, 10, 0, 28, 18, 0, 0, false},
        {kW, kH, 40, 20, 0, 0, 10000, 18, 0, 0, false},
        {kW, kH, 0, 20, 0, 0, 0, 0, 0, 0, true},
    };
    for (const CanvasSizeChangeRet& c : damaged)
        EXPECT_FALSE(resize(c));
    EXPECT_EQ(canvasSize(), QSize(kW, kH));
}

TEST_F(CanvasResizeTest, ExtendingLeftShiftsContentAndGuides)
{
    std::vector<float> moves;
    onRender([&] {
        view->resizeLinks.moveGuides = [&](float sx, float sy, float dx, float dy) { moves = {sx, sy, dx, dy}; };
    });
    const uint32_t old = pixel(masked, false, 3, 2);
    // A frame touching the canvas at x = 0 only is accepted with nothing copied.
    ASSERT_TRUE(applyFrame(orv::resize::kToolChangeCanvas, -20, 0, 0, 24));
    EXPECT_EQ(canvasSize(), QSize(20, 24));
    EXPECT_EQ(pixel(masked, false, 19, 2), 0u);
    ASSERT_TRUE(undo());
    drainIo();
    DraftEntity draft;
    onRender([&] { view->context->draft = &draft; });
    ASSERT_TRUE(applyFrame(orv::resize::kToolChangeCanvas, -10, 0, 32, 24));
    onRender([&] { view->context->draft = nullptr; });
    EXPECT_EQ(canvasSize(), QSize(42, 24));
    // The draft's record takes the size with the self-defined rate type.
    EXPECT_EQ(draft.autoDrawData.canvaswidth(), 42);
    EXPECT_EQ(draft.autoDrawData.canvasheight(), 24);
    EXPECT_EQ(int(draft.autoDrawData.canvasratetype()), orv::resize::kRateSelfDefine);
    EXPECT_EQ(pixel(masked, false, 13, 2), old);
    EXPECT_EQ(moves, (std::vector<float>{1, 1, 10, 0}));
    onRender([&] { view->resizeLinks = {}; });
}

TEST_F(CanvasResizeTest, TheInstalledLinksKeepTheDraftsInfoRecordThroughUndoAndRedo)
{
    DraftEntity draft;
    draft.autoDrawData.set_canvasratetype(DrawData::CanvasRateType(3));
    onRender([&] {
        view->canvasRateType = 3;
        view->context->draft = &draft;
        view->installResizeLinks();
    });
    auto record = [&] {
        int out[3] = {0, 0, 0};
        onRender([&] {
            out[0] = draft.autoDrawData.canvaswidth();
            out[1] = draft.autoDrawData.canvasheight();
            out[2] = int(draft.autoDrawData.canvasratetype());
        });
        return std::vector<int>(out, out + 3);
    };
    ASSERT_TRUE(applyFrame(orv::resize::kToolChangeImage, 0, 0, 20, 30));
    EXPECT_EQ(record(), (std::vector<int>{20, 30, orv::resize::kRateSelfDefine}));
    ASSERT_TRUE(undo());
    drainIo();
    EXPECT_EQ(record(), (std::vector<int>{kW, kH, 3}));
    ASSERT_TRUE(redo());
    drainIo();
    EXPECT_EQ(record(), (std::vector<int>{20, 30, orv::resize::kRateSelfDefine}));
    onRender([&] {
        view->context->draft = nullptr;
        view->resizeLinks = {};
    });
}

TEST_F(CanvasResizeTest, FrameDragKeepsRatioAndSnaps)
{
    onRender([&] {
        ViewTransform* vt = view->context->viewTransform;
        vt->init(kW, kH, float(view->glWidth), float(view->glHeight), 0, 0);
        view->currentToolId = orv::resize::kToolChangeCanvas;
        view->resizeRect[0] = 0;
        view->resizeRect[1] = 0;
        view->resizeRect[2] = kW;
        view->resizeRect[3] = kH;
        view->resizeKeepRatio = true;
        view->resizeSnap = false;
        auto at = [&](int action, float cx, float cy) {
            const OrvPoint p = vt->canvasToView(cx, cy);
            OrvTouchEvent e;
            e.action = action;
            e.pointCount = 1;
            e.points[0].x = p.x;
            e.points[0].y = p.y;
            view->handleChangeCanvas(&e);
        };
        // Right-edge handle: the width follows, the height keeps the ratio
        // about the vertical centre.
        at(0, kW, kH / 2.0f);
        EXPECT_EQ(view->resizeAnchor, 6);
        at(2, kW + 8, kH / 2.0f);
        EXPECT_NEAR(view->resizeRect[2], 40, 1e-3);
        EXPECT_NEAR(view->resizeRect[3] - view->resizeRect[1], 30, 1e-3);
        EXPECT_NEAR((view->resizeRect[1] + view->resizeRect[3]) / 2, kH / 2.0f, 1e-3);
        at(1, kW + 8, kH / 2.0f);
        EXPECT_EQ(view->resizeAnchor, -1);

        // Snapping: the right edge near the centre line lands on it.
        view->resizeRect[0] = 0;
        view->resizeRect[1] = 0;
        view->resizeRect[2] = kW;
        view->resizeRect[3] = kH;
        view->resizeKeepRatio = false;
        view->resizeSnap = true;
        // A snap distance of 3 canvas pixels at any zoom.
        view->resizeLinks.dp2px = [vt](float) { return 3.5f * vt->getScale(); };
        view->minCanvasSize = 8;
        at(0, kW, kH / 2.0f);
        at(2, kW / 2.0f + 20.5f, kH / 2.0f); // 36.5: beyond W + 3, no snap
        EXPECT_NEAR(view->resizeRect[2], 36.5f, 1e-3);
        // The unmoved edges lie on x = 0, y = 0 and y = H, the frame's centre on H / 2.
        EXPECT_EQ(view->resizeMask & 63, 8 | 1 | 2 | 4);
        at(2, kW / 2.0f + 2.5f, kH / 2.0f); // 18.5: within 3 of W / 2
        EXPECT_EQ(view->resizeRect[2], kW / 2.0f);
        EXPECT_TRUE(view->resizeMask & 16);
        at(2, kW + 2.0f, kH / 2.0f); // 34: onto W
        EXPECT_EQ(view->resizeRect[2], float(kW));
        EXPECT_TRUE(view->resizeMask & 32);
        // Scaling never snaps.
        view->currentToolId = orv::resize::kToolChangeImage;
        at(0, kW, kH / 2.0f);
        EXPECT_FALSE(view->resizeSnap);
        view->resizeLinks = {};
    });
}

} // namespace
