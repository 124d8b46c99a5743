#include "node_host_item.h"
#include "view_fixture.h"

#include "Layer.h"
#include "OrvCanvas.h"
#include "OrvCanvasThumb.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"

#include <QTransform>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using orv::test::kNodeCanvasH;
using orv::test::kNodeCanvasW;
using orv::test::kNodeH;
using orv::test::kNodeW;
using orv::test::NodeHostItem;
using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

// A 160 x 80 canvas shown in a 100 x 60 thumbnail at (14, 30): fitted at
// zoom min(90 / 160, 54 / 80) = 0.5625.
constexpr QPoint kThumbAt{14, 30};
constexpr double kFitZoom = 0.5625;
constexpr QRgb kNodeBg = 0xff303030u;

// Red grows to the right, green downwards: any flip or turn shows.
QRgb canvasPixel(int x, int y)
{
    return qRgb(40 + x * 200 / (kNodeCanvasW - 1), 30 + y * 200 / (kNodeCanvasH - 1), 0x50);
}

// Where a node pixel looks into the canvas, as the expected placement says.
using NodeToCanvas = std::function<QPointF(const QPointF& node)>;

// Placement about the node centre: zoom, then a clockwise turn on screen,
// then a move in node pixels.
NodeToCanvas placed(double zoom, double degrees, QPointF move)
{
    QTransform t;
    t.translate(kNodeW / 2.0 + move.x(), kNodeH / 2.0 + move.y());
    t.rotate(degrees); // y down: positive is clockwise on screen
    t.scale(zoom, zoom);
    t.translate(-kNodeCanvasW / 2.0, -kNodeCanvasH / 2.0);
    const QTransform inverse = t.inverted();
    return [inverse](const QPointF& node) { return inverse.map(node); };
}

class CanvasThumbNodeTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        std::vector<uint8_t> pixels(size_t(kNodeCanvasW) * kNodeCanvasH * 4);
        for (int row = 0; row < kNodeCanvasH; ++row) {
            const int y = kNodeCanvasH - 1 - row; // GL rows run bottom up
            for (int x = 0; x < kNodeCanvasW; ++x) {
                const QRgb c = canvasPixel(x, y);
                uint8_t* p = &pixels[(size_t(row) * kNodeCanvasW + x) * 4];
                p[0] = uint8_t(qRed(c));
                p[1] = uint8_t(qGreen(c));
                p[2] = uint8_t(qBlue(c));
                p[3] = 255;
            }
        }
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            PaintParams* params = view->context->params;
            params->mainLayer = Layer::create(view->context, false);
            params->mainLayer->resize(kNodeCanvasW, kNodeCanvasH, 0);
            ASSERT_TRUE(params->mainLayer->getCanvas(false)->setTextureData(pixels.data(), int64_t(pixels.size()), 0,
                                                                            0, kNodeCanvasW, kNodeCanvasH));
            params->bgVisible = false;
            view->canvasWidth = kNodeCanvasW;
            view->canvasHeight = kNodeCanvasH;
            view->context->viewTransform->init(kNodeCanvasW, kNodeCanvasH, float(view->glWidth),
                                               float(view->glHeight), 0, 0);
            view->draftLoaded = true;
            view->draftReady = true;
        }));
        // The composition of an empty tree leaves the main layer as it is.
        item = std::make_unique<NodeHostItem>([] { return new OrvCanvasThumb(); });
        item->setParentItem(window()->contentItem());
        item->setPosition(kThumbAt);
        item->setSize(QSizeF(kNodeW, kNodeH));
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->node() != nullptr; }, 10000));
        thumb = static_cast<OrvCanvasThumb*>(item->node());
    }
    void TearDown() override
    {
        item.reset();
        waitForFrame();
        ViewTest::TearDown();
    }

    QImage settledFrame()
    {
        runOnRenderThread(view, [] {});
        EXPECT_TRUE(waitForFrame());
        return grab();
    }

    void onRenderThread(const std::function<void()>& fn) { ASSERT_TRUE(runOnRenderThread(view, fn)); }

    static OrvThumbInput input(int action, std::initializer_list<QPointF> points, float delta = 0)
    {
        OrvThumbInput e;
        e.action = action;
        e.pointCount = int(points.size());
        int i = 0;
        for (const QPointF& p : points)
            e.points[i++] = p;
        e.wheelDelta = delta;
        return e;
    }

    // The box average of the canvas pixels under a node pixel of this zoom:
    // the CPU downscale the thumbnail is compared with. Null outside.
    static std::optional<QRgb> downscaled(const QPointF& canvas, double zoom)
    {
        const double half = 0.5 / zoom;
        const int x0 = int(std::floor(canvas.x() - half)), x1 = int(std::ceil(canvas.x() + half));
        const int y0 = int(std::floor(canvas.y() - half)), y1 = int(std::ceil(canvas.y() + half));
        if (x0 < 0 || y0 < 0 || x1 > kNodeCanvasW || y1 > kNodeCanvasH)
            return std::nullopt;
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const QRgb c = canvasPixel(x, y);
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
                ++n;
            }
        }
        return qRgb(int(r / n + 0.5), int(g / n + 0.5), int(b / n + 0.5));
    }

    // Every node pixel well inside or well outside the canvas against the
    // expected placement; returns how many were inside.
    int expectPlacement(const QImage& frame, const NodeToCanvas& toCanvas, double zoom, bool mirrored = false)
    {
        int inside = 0, failures = 0;
        const double margin = 1.5 / zoom;
        for (int y = 0; y < kNodeH; ++y) {
            for (int x = 0; x < kNodeW; ++x) {
                QPointF c = toCanvas(QPointF(x + 0.5, y + 0.5));
                const QRgb actual = frame.pixel(kThumbAt.x() + x, kThumbAt.y() + y);
                const bool outside = c.x() < -margin || c.y() < -margin || c.x() > kNodeCanvasW + margin
                    || c.y() > kNodeCanvasH + margin;
                if (outside) {
                    if (actual != kNodeBg && failures++ < 5)
                        ADD_FAILURE() << "outside " << x << "," << y << ": " << std::hex << actual;
                    continue;
                }
                if (mirrored)
                    c.setX(kNodeCanvasW - c.x());
                const std::optional<QRgb> expected = downscaled(c, zoom);
                if (!expected || c.x() < margin || c.y() < margin || c.x() > kNodeCanvasW - margin
                    || c.y() > kNodeCanvasH - margin)
                    continue;
                ++inside;
                const int d = std::max({qAbs(qRed(actual) - qRed(*expected)), qAbs(qGreen(actual) - qGreen(*expected)),
                                        qAbs(qBlue(actual) - qBlue(*expected))});
                if (d > 6 && failures++ < 5)
                    ADD_FAILURE() << "node " << x << "," << y << " canvas " << c.x() << "," << c.y() << ": "
                                  << std::hex << actual << " expected " << *expected;
            }
        }
        return inside;
    }

    std::unique_ptr<NodeHostItem> item;
    OrvCanvasThumb* thumb = nullptr;
};

TEST_F(CanvasThumbNodeTest, FirstResizeFitsAndThePictureIsTheCanvasDownscaled)
{
    const QImage frame = settledFrame();
    EXPECT_NEAR(thumb->getScale(), kFitZoom, 1e-5);
    // 90 x 45 of canvas inside the node.
    EXPECT_GT(expectPlacement(frame, placed(kFitZoom, 0, {}), kFitZoom), 80 * 35);
}

TEST_F(CanvasThumbNodeTest, ZoomRotateAndPanMoveThePictureAsExpected)
{
    struct Case {
        const char* name;
        std::function<void(OrvCanvasThumb&)> act;
        double zoom;
        double degrees;
        QPointF move;
    };
    const QPointF hover(30, 20);
    const Case cases[] = {
        {"setScale", [](OrvCanvasThumb& t) { t.setScale(1.5f); }, 1.5, 0, {}},
        {"setRotate", [](OrvCanvasThumb& t) { t.setRotate(90); }, kFitZoom, 90, {}},
        {"drag", [](OrvCanvasThumb& t) {
             t.handleInput(input(0, {{50, 30}}));
             t.handleInput(input(2, {{56, 33}}));
             t.handleInput(input(2, {{60, 35}}));
         }, kFitZoom, 0, {10, 5}},
        // The canvas point under the hover point stays there.
        {"wheel", [hover](OrvCanvasThumb& t) {
             t.handleInput(input(8, {hover}));
             t.handleInput(input(10, {}, 120));
         }, kFitZoom * 1.2, 0, (QPointF(kNodeW / 2.0, kNodeH / 2.0) - hover) * 0.2},
        // Fingers 20 apart, then 30 apart about a midpoint moved by (4, 2):
        // the move is made first and zoomed with the rest.
        {"pinch", [](OrvCanvasThumb& t) {
             t.handleInput(input(0, {{40, 30}, {60, 30}}));
             t.handleInput(input(2, {{39, 32}, {69, 32}}));
         }, kFitZoom * 1.5, 0, QPointF(4, 2) * 1.5 + (QPointF(kNodeW / 2.0, kNodeH / 2.0) - QPointF(54, 32)) * 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onRenderThread([&] {
            thumb->fitView(3);
            c.act(*thumb);
        });
        EXPECT_NEAR(thumb->getScale(), c.zoom, 1e-4);
        EXPECT_NEAR(thumb->getRotate(), c.degrees, 1e-3);
        EXPECT_GT(expectPlacement(settledFrame(), placed(c.zoom, c.degrees, c.move), c.zoom), 500);
    }
}

TEST_F(CanvasThumbNodeTest, HostEventRecordsDriveTheInput)
{
    onRenderThread([&] {
        const QPointF centre = thumb->transform().canvasToNode({kNodeCanvasW / 2.0, kNodeCanvasH / 2.0});
        OrvTouchEvent touch;
        touch.pointCount = 1;
        touch.points[0].x = 50;
        touch.points[0].y = 30;
        touch.action = 0;
        thumb->handleEvent(&touch);
        touch.action = 2;
        touch.points[0].x = 60;
        touch.points[0].y = 35;
        thumb->handleEvent(&touch);
        const QPointF moved = thumb->transform().canvasToNode({kNodeCanvasW / 2.0, kNodeCanvasH / 2.0});
        EXPECT_NEAR(moved.x() - centre.x(), 10, 1e-3);
        EXPECT_NEAR(moved.y() - centre.y(), 5, 1e-3);

        OrvHoverEvent hover;
        hover.action = 8;
        hover.x = 40;
        hover.y = 30;
        thumb->handleEvent(&hover);
        OrvWheelEvent wheel;
        wheel.action = 10;
        wheel.delta = -120;
        thumb->handleEvent(&wheel);
        EXPECT_NEAR(thumb->getScale(), kFitZoom * 0.9, 1e-5);
        thumb->handleEvent(nullptr);
    });
}

TEST_F(CanvasThumbNodeTest, WheelWithoutHoverAndBeyondTheZoomLimitIsIgnored)
{
    onRenderThread([&] {
        thumb->handleInput(input(10, {}, 120)); // no hover point yet
        EXPECT_NEAR(thumb->getScale(), kFitZoom, 1e-5);
        thumb->handleInput(input(7, {{50, 30}}));
        thumb->handleInput(input(10, {}, -240));
        EXPECT_NEAR(thumb->getScale(), kFitZoom * 0.81, 1e-5);
        thumb->handleInput(input(10, {}, 60)); // less than a notch is one
        EXPECT_NEAR(thumb->getScale(), kFitZoom * 0.81 * 1.2, 1e-5);
        thumb->setScale(95);
        thumb->handleInput(input(10, {}, 120));
        EXPECT_NEAR(thumb->getScale(), 95, 1e-3);
        thumb->handleInput(input(9, {}));
        thumb->handleInput(input(10, {}, -120));
        EXPECT_NEAR(thumb->getScale(), 95, 1e-3);
    });
}

TEST_F(CanvasThumbNodeTest, MirroredPictureAndPickingFollowTheFlip)
{
    bool flipped = false;
    onRenderThread([&] { flipped = thumb->horiFlip(); });
    ASSERT_TRUE(flipped);
    EXPECT_GT(expectPlacement(settledFrame(), placed(kFitZoom, 0, {}), kFitZoom, true), 80 * 35);

    // The node's left edge just over the canvas's left edge.
    onRenderThread([&] {
        thumb->setScale(2.0f);
        const QPointF leftEdge = thumb->transform().canvasToNode({0, 40});
        thumb->handleInput(input(0, {{0, 30}}));
        thumb->handleInput(input(2, {{-leftEdge.x() - 0.25, 30}}));
        float x = 0, y = 30;
        ASSERT_TRUE(thumb->mapToCanvasPixel(x, y));
        EXPECT_EQ(x, kNodeCanvasW - 1);
        flipped = thumb->horiFlip();
    });
    EXPECT_FALSE(flipped);
}

TEST_F(CanvasThumbNodeTest, PickedPixelIsTheCanvasPixelShownThere)
{
    const QImage frame = settledFrame();
    const QPoint nodePoints[] = {{50, 30}, {8, 10}, {93, 50}, {20, 45}};
    for (const QPoint& n : nodePoints) {
        SCOPED_TRACE(testing::Message() << n.x() << "," << n.y());
        float x = float(n.x()) + 0.5f, y = float(n.y()) + 0.5f;
        uint32_t picked = 0;
        bool mapped = false;
        onRenderThread([&] {
            mapped = thumb->mapToCanvasPixel(x, y);
            if (mapped)
                picked = view->context->params->mainLayer->getCanvas(false)->pixelAt(int(x), int(y), false);
        });
        ASSERT_TRUE(mapped);
        const QPointF expected = placed(kFitZoom, 0, {})(QPointF(n) + QPointF(0.5, 0.5));
        EXPECT_EQ(int(x), int(std::floor(expected.x())));
        EXPECT_EQ(int(y), int(std::floor(expected.y())));
        EXPECT_EQ(picked, canvasPixel(int(x), int(y)));
        // And it is what the thumbnail shows there, up to the downscale.
        const QRgb shown = frame.pixel(kThumbAt + n);
        EXPECT_LE(qAbs(qRed(shown) - qRed(picked)), 6);
        EXPECT_LE(qAbs(qGreen(shown) - qGreen(picked)), 8);
    }
    float x = 2, y = 2; // node corner: outside the canvas
    float outsideX = -1, outsideY = 5;
    bool corner = true, beyond = true;
    onRenderThread([&] {
        corner = thumb->mapToCanvasPixel(x, y);
        beyond = thumb->mapToCanvasPixel(outsideX, outsideY);
    });
    EXPECT_FALSE(corner);
    EXPECT_FALSE(beyond);
}

TEST_F(CanvasThumbNodeTest, NothingWithoutAReadyView)
{
    settledFrame();
    onRenderThread([&] {
        view->draftReady = false;
        EXPECT_FALSE(thumb->horiFlip());
        thumb->handleInput(input(0, {{50, 30}}));
        thumb->handleInput(input(2, {{70, 30}}));
        thumb->fitView(1);
        thumb->setScale(2.0f); // changes, only without a repaint
        view->draftReady = true;
    });
    EXPECT_FALSE(thumb->referenceFlags().horiFlip);
    EXPECT_NEAR(thumb->getScale(), 2.0f, 1e-5);
    EXPECT_GT(expectPlacement(settledFrame(), placed(2.0, 0, {}), 2.0), 500);
}

TEST_F(CanvasThumbNodeTest, FlagsAreStoredThroughTheDraftLink)
{
    std::vector<std::pair<bool, bool>> stored;
    OrvCanvasThumb::links().storeReferenceFlags = [&](PaintContext*, const ThumbReferenceFlags& f) {
        stored.emplace_back(f.noColor, f.horiFlip);
    };
    onRenderThread([&] {
        thumb->setNoColor(true);
        thumb->horiFlip();
    });
    OrvCanvasThumb::links() = {};
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], std::make_pair(true, false));
    EXPECT_EQ(stored[1], std::make_pair(true, true));
    // Shown in grey.
    const QRgb p = settledFrame().pixel(kThumbAt + QPoint(30, 20));
    EXPECT_LE(qAbs(qRed(p) - qGreen(p)), 3) << std::hex << p;
    EXPECT_LE(qAbs(qGreen(p) - qBlue(p)), 3) << std::hex << p;
}

} // namespace
