#include "view_fixture.h"

#include "Layer.h"
#include "OrvCanvas.h"
#include "PaintParams.h"
#include "PaintContext.h"
#include "ViewTransform.h"
#include "common/TaskThread.h"
#include "render_job.h"

#include <QOpenGLContext>
#include <QSignalSpy>

#include <atomic>
#include <memory>

using orv::test::kCanvasColor;
using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

bool isCanvasColor(QRgb pixel) { return qAbs(qRed(pixel) - 0xd0) <= 2 && qAbs(qGreen(pixel) - 0x20) <= 2; }

class ViewRenderTest : public ViewTest {
protected:
    // Gives the view a canvas of one colour, placed by its view transform.
    void openCanvas(int width, int height)
    {
        ASSERT_TRUE(runOnRenderThread(view, [this, width, height] {
            view->canvasWidth = width;
            view->canvasHeight = height;
            // The composition of an empty tree leaves the main layer as it is.
            PaintParams* params = view->context->params;
            params->mainLayer = Layer::create(view->context, false);
            params->mainLayer->resize(width, height, 0);
            params->mainLayer->getCanvas(false)->fillColor(kCanvasColor);
            view->context->viewTransform->init(float(width), float(height), float(view->glWidth),
                                               float(view->glHeight), 0, 0);
            view->draftLoaded = true;
        }));
    }

    // Where the view transform puts the canvas corners, in view pixels.
    QRectF canvasInView()
    {
        QRectF rect;
        runOnRenderThread(view, [&] {
            const OrvPoint a = view->context->viewTransform->canvasToView(0, 0);
            const OrvPoint b = view->context->viewTransform->canvasToView(float(view->canvasWidth),
                                                                          float(view->canvasHeight));
            rect = QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized();
        });
        return rect;
    }

    // A frame drawn after everything queued so far.
    QImage settledFrame()
    {
        runOnRenderThread(view, [] {});
        EXPECT_TRUE(waitForFrame());
        return grab();
    }
};

} // namespace

TEST_F(ViewRenderTest, ViewportIsTheItemInDevicePixelsFromTheBottom)
{
    host->setPosition(QPointF(10, 20));
    host->setSize(QSizeF(60, 50));
    settledFrame();
    int viewport[4] = {};
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        viewport[0] = view->viewportX;
        viewport[1] = view->viewportY;
        viewport[2] = view->viewportWidth;
        viewport[3] = view->viewportHeight;
    }));
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[1], 128 - 70);
    EXPECT_EQ(viewport[2], 60);
    EXPECT_EQ(viewport[3], 50);
    EXPECT_EQ(view->glWidth, 60);
    EXPECT_EQ(view->glHeight, 50);
}

TEST_F(ViewRenderTest, FrameAfterResizeShowsTheCanvasWhereTheTransformPutsIt)
{
    openCanvas(40, 20);
    window()->resize(160, 96);
    host->setSize(QSizeF(160, 96));
    const QImage frame = settledFrame();
    ASSERT_EQ(view->glWidth, 160);
    ASSERT_EQ(view->glHeight, 96);
    const QRectF placed = canvasInView();
    ASSERT_GT(placed.width(), 8);
    ASSERT_GT(placed.height(), 8);
    ASSERT_TRUE(QRectF(0, 0, 160, 96).contains(placed));

    const QPoint inside[] = {placed.center().toPoint(), (placed.topLeft() + QPointF(2, 2)).toPoint(),
                             (placed.bottomRight() - QPointF(2, 2)).toPoint()};
    for (const QPoint& p : inside)
        EXPECT_TRUE(isCanvasColor(frame.pixel(p))) << p.x() << "," << p.y() << " " << std::hex << frame.pixel(p);
    const QPoint outside[] = {QPoint(1, 1), QPoint(158, 94), (placed.topLeft() - QPointF(2, 2)).toPoint(),
                              (placed.bottomRight() + QPointF(2, 2)).toPoint()};
    for (const QPoint& p : outside) {
        if (QRect(0, 0, 160, 96).contains(p)) {
            EXPECT_FALSE(isCanvasColor(frame.pixel(p))) << p.x() << "," << p.y();
        }
    }
}

TEST_F(ViewRenderTest, ViewWithoutDraftShowsTheWorkspaceColour)
{
    const QImage frame = settledFrame();
    EXPECT_EQ(frame.pixel(64, 64) & 0xffffffu, 0x030303u);
}

TEST_F(ViewRenderTest, TwoUpdateRequestsBeforeAFrameAskTheHostOnce)
{
    struct Counts {
        int posted = -1;
        int postedWhileRendering = -1;
        bool held = false;
        bool drained = false;
        std::atomic<bool> done{false};
    };
    auto counts = std::make_shared<Counts>();
    // Queueing a job asks for a frame from this thread, and its job may start
    // on the render thread before that request has reached the async-call
    // thread; the reset below would then count it as a second one. Queued
    // while a gate holds the render thread, the job starts only after
    // queueEvent has handed its request over.
    queueGate(QStringLiteral("test-count-gate"));
    view->queueEvent([this, counts] {
        // Jobs run on the render thread, so no frame resets the count while
        // this one runs. The async-call thread hands requests over to the
        // host and runs the heartbeat, which asks for frames too: it is held
        // while the count is reset. What it handed over before lands ahead
        // of a counting job queued there first; the requests made here land
        // after it.
        const auto countOnItsTurn = [this](int& out) {
            view->context->asyncThread->post(0, [this, &out] { out = host->callback.postedCount(); }, "test-count");
        };
        int before = 0;
        {
            orv::test::AsyncThreadHold hold(view);
            counts->held = hold.held();
            countOnItsTurn(before);
            view->renderRequests = 0;
            view->updateView();
            view->updateView();
        }
        counts->drained = orv::test::drainAsyncThread(view);
        counts->posted = host->callback.postedCount() - before;

        int during = 0;
        {
            orv::test::AsyncThreadHold hold(view);
            counts->held = counts->held && hold.held();
            countOnItsTurn(during);
            view->renderRequests = 0;
            view->rendering = true;
            view->updateView();
        }
        counts->drained = orv::test::drainAsyncThread(view) && counts->drained;
        counts->postedWhileRendering = host->callback.postedCount() - during;
        view->rendering = false;
        counts->done = true;
    }, QStringLiteral("test-count-requests"), true);
    releaseGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return counts->done.load(); }, orv::test::kRenderJobWaitMs));
    ASSERT_TRUE(counts->held);
    ASSERT_TRUE(counts->drained);
    EXPECT_EQ(counts->posted, 1);
    EXPECT_EQ(counts->postedWhileRendering, 0);
}

TEST_F(ViewRenderTest, FramesKeepComingAfterAContextChange)
{
    openCanvas(16, 16);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->lastGLContext = nullptr; // the next frame sees another context
        view->renderRequests = 7;      // requests a lost frame would leave behind
    }));
    QSignalSpy swapped(window(), &QQuickWindow::frameSwapped);
    window()->update();
    // The changed frame draws nothing and asks for the next one itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return swapped.size() >= 2; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->renderRequests.load() == 0; }, 10000));
    swapped.clear();
    view->updateView();
    EXPECT_TRUE(QTest::qWaitFor([&] { return swapped.size() >= 1; }, 10000));
    EXPECT_TRUE(isCanvasColor(grab().pixel(64, 64)));
}

TEST_F(ViewRenderTest, RenderNodeReportsTheStatesItChanges)
{
    EXPECT_EQ(int(view->changedStates()), 220);
}
