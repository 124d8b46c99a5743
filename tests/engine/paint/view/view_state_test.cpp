#include "view_fixture.h"

#include "OrvCanvas.h"
#include "PaintContext.h"
#include "ViewTransform.h"

#include <QElapsedTimer>

using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

struct ClampCase {
    OrvRect in;
    OrvRect out;
};

// OrvRect(left, top, right, bottom), top the smaller y.
const ClampCase kClampCases[] = {
    {{-5, -5, 10, 10}, {0, 0, 10, 10}},
    {{90, 40, 120, 70}, {90, 40, 100, 50}},
    {{-20, 10, -10, 20}, {0, 10, 0, 20}},  // wholly left: left = right = 0
    {{10, 60, 20, 80}, {10, 60, 20, 60}},  // wholly above the top edge
    {{30, 20, 10, 25}, {30, 20, 30, 25}},  // inverted
};

} // namespace

TEST_F(ViewTest, ClampAndOverlapFollowTheCanvas)
{
    view->canvasWidth = 100;
    view->canvasHeight = 50;
    for (const ClampCase& c : kClampCases) {
        OrvRect r = c.in;
        view->clampToCanvas(r);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
    EXPECT_FALSE(view->intersectsCanvas(OrvRect(100, 0, 120, 10))); // touches the right edge
    EXPECT_FALSE(view->intersectsCanvas(OrvRect(-10, 0, 0, 10)));
    EXPECT_FALSE(view->intersectsCanvas(OrvRect(10, 50, 20, 60)));
    EXPECT_FALSE(view->intersectsCanvas(OrvRect(10, -10, 20, 0)));
    EXPECT_TRUE(view->intersectsCanvas(OrvRect(99, 49, 120, 60)));
}

TEST_F(ViewTest, ContentBoundsOfCanvases)
{
    bool noTexture = true;
    OrvRect noTextureOut(1, 1, 1, 1);
    bool clear = false;
    OrvRect clearOut(1, 1, 1, 1);
    bool blot = false;
    OrvRect blotOut;
    bool mask = false;
    OrvRect maskOut(1, 1, 1, 1);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        const OrvRect area(0, 0, 16, 16);
        OrvCanvas bare(view->context);
        noTexture = OrvGLView::getContentBoundRect(&bare, area, noTextureOut);

        OrvCanvas canvas(view->context);
        canvas.resize(16, 16, 0);
        canvas.clear();
        clear = OrvGLView::getContentBoundRect(&canvas, area, clearOut);
        const uint32_t red = 0xff0000ffu; // RGBA bytes in memory
        const uint32_t pixels[4] = {red, red, red, red};
        canvas.setTextureData(pixels, sizeof(pixels), 3, 5, 2, 2);
        blot = OrvGLView::getContentBoundRect(&canvas, area, blotOut);

        OrvCanvas white(view->context);
        white.isMask = true;
        white.resize(16, 16, 2);
        white.fillColor(0xffffffffu);
        mask = OrvGLView::getContentBoundRect(&white, area, maskOut);
    }));
    EXPECT_FALSE(noTexture);
    EXPECT_TRUE(noTextureOut.isEmpty());
    EXPECT_EQ(noTextureOut.right, 0);
    EXPECT_TRUE(clear);
    EXPECT_EQ(clearOut.left + clearOut.top + clearOut.right + clearOut.bottom, 0);
    EXPECT_TRUE(blot);
    EXPECT_EQ(blotOut.left, 3);
    // The content scan counts rows from the top: GL rows 5..7 of 16.
    EXPECT_EQ(blotOut.top, 9);
    EXPECT_EQ(blotOut.right, 5);
    EXPECT_EQ(blotOut.bottom, 11);
    EXPECT_TRUE(mask);
    EXPECT_TRUE(maskOut.isEmpty());
}

TEST_F(ViewTest, DeferredRunRunsOnceAfterItsDelayOrAtOnce)
{
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    EXPECT_FALSE(view->executeDelayRenderRun([&] { ++first; }, false, 0, 0, false));
    EXPECT_EQ(first.load(), 1);

    // Held by the functions handed over: once no copy is left, neither the
    // function nor a job carrying it can run any more.
    auto handed = std::make_shared<int>(0);
    const auto gone = [&] { return QTest::qWaitFor([&] { return handed.use_count() == 1; }, 10000); };
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(view->executeDelayRenderRun([&, handed] { ++first; }, true, 5, 6, true));
    EXPECT_TRUE(view->delayedRenderPending.load());
    // A newer call drops the pending function; the older job runs nothing.
    EXPECT_TRUE(view->executeDelayRenderRun([&, handed] { ++second; }, true, 7, 8, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.load() == 1; }, 10000));
    EXPECT_GE(timer.elapsed(), 290);
    ASSERT_TRUE(gone());
    EXPECT_EQ(first.load(), 1);
    EXPECT_EQ(second.load(), 1);
    EXPECT_FALSE(view->delayedRenderPending.load());

    // Finishing runs the pending function at once; its job then does nothing.
    EXPECT_TRUE(view->executeDelayRenderRun([&, handed] { ++first; }, true, 0, 0, false));
    view->finishDelayedRender();
    EXPECT_EQ(first.load(), 2);
    ASSERT_TRUE(gone());
    EXPECT_EQ(first.load(), 2);

    // An empty function clears what was pending.
    EXPECT_TRUE(view->executeDelayRenderRun([&, handed] { ++first; }, true, 0, 0, false));
    EXPECT_FALSE(view->executeDelayRenderRun({}, true, 0, 0, false));
    EXPECT_FALSE(view->delayedRenderPending.load());
    ASSERT_TRUE(gone());
    EXPECT_EQ(first.load(), 2);
}

// A canvas still lying as its fit placed it is fitted again when the view
// changes size (a docked timeline or the panels come or go); one the
// person zoomed keeps its zoom.
TEST_F(ViewTest, AFittedCanvasIsFittedAgainToANewViewSizeAndAZoomedOneIsKept)
{
    float fitted = 0, kept = 0, zoomed = 0;
    bool fittedAfterZoom = true;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        ViewTransform* vt = view->context->viewTransform;
        ASSERT_NE(vt, nullptr);
        view->resizeGL(400, 400);
        vt->init(100, 50, 400, 400, 0, 0);
        ASSERT_TRUE(vt->isFitted());
        view->resizeGL(400, 200);
        fitted = vt->zoom()(0, 0);
        vt->scaleAround(200, 100, 1.5f);
        fittedAfterZoom = vt->isFitted();
        zoomed = vt->zoom()(0, 0);
        view->resizeGL(400, 300);
        kept = vt->zoom()(0, 0);
    }));
    EXPECT_FLOAT_EQ(fitted, 0.9f * 200 / 50) << "fitted to the new height";
    EXPECT_FALSE(fittedAfterZoom);
    EXPECT_FLOAT_EQ(kept, zoomed) << "the person's zoom stays";
}

// Start-up refusals over the device's memory and disk; each case is a view
// of its own, as the checks run once per view.
TEST_F(ViewTest, StartUpChecksMemoryAndDisk)
{
    struct Case {
        uint64_t availMem;
        int64_t diskFree;
        QString expected; // empty: start-up succeeds
    };
    const QString memoryText = QStringLiteral("您当前的可用内存不足，请尝试关闭其他程序再试！");
    const QString diskText = QStringLiteral("您当前磁盘(/work)空间不足，请确保磁盘可用空间充足再试！");
    const Case cases[] = {
        {536870912ull, 1073741824ll, {}},
        {536870911ull, 1073741824ll, memoryText},
        {0, 1073741824ll, {}},
        {1ull << 32, 1073741823ll, diskText},
        {1ull << 32, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        orv::test::RecordingCallback probeCallback;
        orv::test::TestView* probe = nullptr;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            probe = new orv::test::TestView(&probeCallback);
            probe->deviceFactsProvider = [c] {
                return DeviceFacts{1ull << 34, c.availMem, QStringLiteral("/work"), c.diskFree};
            };
            probe->setQuickItem(host.get());
            probe->resizeGL(64, 64);
        }));
        const QString expected = c.expected.isEmpty() ? QStringLiteral("showRenderError:true ")
                                                      : QStringLiteral("showRenderError:false ") + c.expected;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !probeCallback.calls().isEmpty(); }, 10000));
        EXPECT_EQ(probeCallback.calls().value(0), expected);
        EXPECT_EQ(probe->glWidth, c.expected.isEmpty() ? 64 : 0);
        // Back to the hosted view before the probe goes.
        view->makeCurrent();
        QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
        ASSERT_TRUE(runOnRenderThread(view, [&] { delete probe; }));
    }
}
