#include "node_host_item.h"
#include "view_fixture.h"

#include "Layer.h"
#include "OrvCanvas.h"
#include "OrvNavigator.h"
#include "OrvWinSnapshot.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"

#include <cmath>

using orv::test::kNodeCanvasH;
using orv::test::kNodeCanvasW;
using orv::test::kNodeH;
using orv::test::kNodeW;
using orv::test::NodeHostItem;
using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

// A 160 x 80 canvas in a 100 x 60 navigator: it fills the width at scale
// 0.625 and is centred vertically, 5 pixels from the top.
constexpr QPoint kNavigatorAt{10, 20};
constexpr QRgb kCanvasColour = 0xff20a040u;

class NavigatorNodeTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            PaintParams* params = view->context->params;
            params->mainLayer = Layer::create(view->context, false);
            params->mainLayer->resize(kNodeCanvasW, kNodeCanvasH, 0);
            params->mainLayer->getCanvas(false)->fillColor(kCanvasColour);
            params->bgVisible = false;
            view->canvasWidth = kNodeCanvasW;
            view->canvasHeight = kNodeCanvasH;
            view->context->viewTransform->init(kNodeCanvasW, kNodeCanvasH, float(view->glWidth),
                                               float(view->glHeight), 0, 0);
            view->draftLoaded = true;
            view->draftReady = true;
        }));
        item = std::make_unique<NodeHostItem>([] { return new OrvNavigator(); });
        item->setParentItem(window()->contentItem());
        item->setPosition(kNavigatorAt);
        item->setSize(QSizeF(kNodeW, kNodeH));
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->node() != nullptr; }, 10000));
        nav = static_cast<OrvNavigator*>(item->node());
    }
    void TearDown() override
    {
        item.reset();
        waitForFrame();
        ViewTest::TearDown();
    }
    void onRender(const std::function<void()>& fn) { ASSERT_TRUE(runOnRenderThread(view, fn)); }
    // The canvas point at the view's centre.
    QPointF viewCentre()
    {
        QPointF c;
        onRender([&] {
            ViewTransform* vt = view->context->viewTransform;
            const OrvPoint p = vt->viewToCanvas(vt->viewWidth() / 2, vt->viewHeight() / 2);
            c = QPointF(p.x, p.y);
        });
        return c;
    }
    static QPointF toCanvas(const QPointF& node) { return {node.x() / 0.625, (node.y() - 5) / 0.625}; }

    std::unique_ptr<NodeHostItem> item;
    OrvNavigator* nav = nullptr;
};

TEST_F(NavigatorNodeTest, FitCentresOnTheShorterSide)
{
    const OrvNavigator::Fit wide = OrvNavigator::fitOf(160, 80, 100, 60);
    EXPECT_FLOAT_EQ(wide.scale, 0.625f);
    EXPECT_FLOAT_EQ(wide.offsetX, 0);
    EXPECT_FLOAT_EQ(wide.offsetY, 5);
    const OrvNavigator::Fit tall = OrvNavigator::fitOf(80, 160, 100, 60);
    EXPECT_FLOAT_EQ(tall.scale, 0.375f);
    EXPECT_FLOAT_EQ(tall.offsetX, 35);
    EXPECT_FLOAT_EQ(tall.offsetY, 0);
}

TEST_F(NavigatorNodeTest, PressOutsideJumpsAndDragInsideKeepsTheOffset)
{
    // Zoomed in 4 times the view shows a small part of the canvas.
    onRender([&] {
        ViewTransform* vt = view->context->viewTransform;
        vt->scaleAround(vt->viewWidth() / 2, vt->viewHeight() / 2, 4);
    });
    const QPointF centre = viewCentre();
    const QPointF far(90, 50);
    onRender([&] { nav->handlePointer(0, far); });
    QPointF now = viewCentre();
    EXPECT_NEAR(now.x(), toCanvas(far).x(), 0.05);
    EXPECT_NEAR(now.y(), toCanvas(far).y(), 0.05);
    EXPECT_TRUE(nav->dragOffset().isNull());
    EXPECT_GT(std::hypot(now.x() - centre.x(), now.y() - centre.y()), 10);

    // Pressing just off the frame's centre, then dragging by (-12, 4): the
    // view follows the drag, not the press point.
    const QPointF press = far + QPointF(2, 1);
    onRender([&] { nav->handlePointer(0, press); });
    EXPECT_NEAR(nav->dragOffset().x(), -2, 0.05);
    EXPECT_NEAR(nav->dragOffset().y(), -1, 0.05);
    onRender([&] {
        nav->handlePointer(2, press + QPointF(-12, 4));
        nav->handlePointer(1, press + QPointF(-12, 4));
    });
    now = viewCentre();
    EXPECT_NEAR(now.x(), toCanvas(far + QPointF(-12, 4)).x(), 0.05);
    EXPECT_NEAR(now.y(), toCanvas(far + QPointF(-12, 4)).y(), 0.05);
}

TEST_F(NavigatorNodeTest, ScaleIsClampedAndRotationFollows)
{
    float limit = 0, scale = 0, degrees = 0;
    onRender([&] {
        nav->applyScale(1e6f);
        limit = view->context->viewTransform->maxZoom();
        scale = view->context->viewTransform->getScale();
        nav->applyRotate(30);
        degrees = view->context->viewTransform->getRotationDegrees();
    });
    EXPECT_NEAR(scale, limit, limit * 1e-4);
    EXPECT_NEAR(degrees, -30, 1e-3);
    // From the GUI thread: scheduled onto the render thread.
    nav->setRotate(90);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        item->update();
        float d = 0;
        runOnRenderThread(view, [&] { d = view->context->viewTransform->getRotationDegrees(); });
        return std::fabs(d + 90) < 1e-3;
    }, 10000));
}

TEST_F(NavigatorNodeTest, NothingWithoutAReadyView)
{
    const QPointF centre = viewCentre();
    onRender([&] {
        view->draftReady = false;
        nav->handlePointer(0, {90, 50});
        nav->applyScale(3);
        view->draftReady = true;
    });
    const QPointF now = viewCentre();
    EXPECT_NEAR(now.x(), centre.x(), 1e-3);
    EXPECT_NEAR(now.y(), centre.y(), 1e-3);
}

TEST_F(NavigatorNodeTest, DrawsTheCanvasFittedOverTheBackground)
{
    onRender([] {});
    ASSERT_TRUE(waitForFrame());
    const QImage frame = grab();
    // Rows 0..4 are the letterbox above the canvas.
    EXPECT_EQ(frame.pixel(kNavigatorAt + QPoint(50, 1)), 0xff303030u);
    EXPECT_EQ(frame.pixel(kNavigatorAt + QPoint(50, 58)), 0xff303030u);
    const QRgb inside = frame.pixel(kNavigatorAt + QPoint(20, 30));
    EXPECT_LE(qAbs(qRed(inside) - qRed(kCanvasColour)), 2);
    EXPECT_LE(qAbs(qGreen(inside) - qGreen(kCanvasColour)), 2);
}

TEST_F(NavigatorNodeTest, SnapshotNodesKeepTheNewestCurrent)
{
    std::vector<std::pair<int, int>> drawn;
    OrvWinSnapshot::links().renderPickSnapshot = [&](OrvGLView*, int w, int h) { drawn.emplace_back(w, h); };
    int cleared = 0;
    OrvWinSnapshot::links().clearSnapshotShown = [&](OrvGLView*) { ++cleared; };
    onRender([&] {
        auto* first = new OrvWinSnapshot();
        auto* second = new OrvWinSnapshot();
        first->setViewport(100, {}, QRectF(1.5, 2, 40.5, 30.4));
        second->setViewport(100, {}, QRectF(0, 0, 20, 10));
        second->resize(20, 10);
        second->resize(0, 100);
        EXPECT_EQ(second->width(), 20);
        EXPECT_EQ(first->snapshotRect()[2], 41); // half away from zero
        first->render(nullptr);
        EXPECT_TRUE(drawn.empty());
        delete first;
        EXPECT_EQ(OrvWinSnapshot::current(), second);
        EXPECT_EQ(cleared, 0);
        second->render(nullptr);
        view->draftReady = false;
        second->render(nullptr);
        view->draftReady = true;
        delete second;
        EXPECT_EQ(OrvWinSnapshot::current(), nullptr);
    });
    OrvWinSnapshot::links() = {};
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{20, 10}}));
    EXPECT_EQ(cleared, 1);
}

} // namespace
