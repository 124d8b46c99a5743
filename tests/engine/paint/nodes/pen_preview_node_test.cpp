#include "node_host_item.h"
#include "view_fixture.h"

#include "Layer.h"
#include "OrvBrushPreview.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"
#include "stroke_test_brush.h"


#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using orv::test::NodeHostItem;
using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

constexpr QRgb kBrushColour = 0xffe01010u;
// The strip: 100 x 40 at (10, 20), so a preview of 101 x 41.
constexpr int kLeft = 10;
constexpr int kTop = 20;

bool isBrushColour(QRgb p) { return qAbs(qRed(p) - 0xe0) <= 12 && qGreen(p) <= 40 && qBlue(p) <= 40; }
bool isReddish(QRgb p) { return qRed(p) > qGreen(p) + 40; }

class PenPreviewNodeTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        brush = orv::test::roundBrush(6);
        brush.set_color(int32_t(kBrushColour));
        brush.set_fillalpha(1); // leaves are filled opaque
        changedMs = 1;
        OrvBrushPreview::links().lastSetBrush = [this] { return PreviewBrush{&brush, changedMs.load(), 0}; };
        // The redraw interval runs on this clock, which only the test moves.
        OrvBrushPreview::links().nowMs = [this] { return clockMs.load(); };
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            PaintParams* params = view->context->params;
            params->mainLayer = Layer::create(view->context, false);
            params->mainLayer->resize(32, 32, 0);
            params->mainLayer->getCanvas(false)->fillColor(0xff2040a0u);
            view->canvasWidth = 32;
            view->canvasHeight = 32;
            view->context->viewTransform->init(32, 32, float(view->glWidth), float(view->glHeight), 0, 0);
            view->draftLoaded = true;
            view->draftReady = true;
        }));
        strip = std::make_unique<NodeHostItem>([] { return new OrvBrushPreview(); });
        strip->setParentItem(window()->contentItem());
        strip->setPosition(QPointF(kLeft, kTop));
        strip->setSize(QSizeF(100, 40));
        ASSERT_TRUE(QTest::qWaitFor([&] { return strip->node() != nullptr; }, 10000));
        preview = static_cast<OrvBrushPreview*>(strip->node());
    }
    void TearDown() override
    {
        strip.reset();
        waitForFrame();
        OrvBrushPreview::links() = {};
        ViewTest::TearDown();
    }

    QImage settledFrame()
    {
        runOnRenderThread(view, [] {});
        EXPECT_TRUE(waitForFrame());
        return grab();
    }

    // The preview reads it on the render thread: changed there only, once
    // the preview exists.
    Brush brush;
    std::atomic<int64_t> changedMs{0};
    std::atomic<int64_t> clockMs{1000000};
    std::unique_ptr<NodeHostItem> strip;
    OrvBrushPreview* preview = nullptr;
};

TEST_F(PenPreviewNodeTest, HardRoundBrushShowsAStrokeOfItsColourInsideTheBand)
{
    const QImage frame = settledFrame();
    ASSERT_EQ(preview->previewSize, QSize(101, 41));
    // The wave: margin 10.1, width 80.8, centre line 20.5, amplitude
    // min(8.08, 6.56); full pressure from sample 20 to 39.
    const double m = 10.1, r = 80.8, c = 20.5, a = 6.56;
    int hits = 0;
    for (int i = 20; i < 40; ++i) {
        const double x = i / 59.0 * r + m;
        const double y = c + a * std::sin(2 * M_PI * i / 59.0);
        const QRgb p = frame.pixel(kLeft + int(x), kTop + int(y));
        hits += isBrushColour(p) ? 1 : 0;
        EXPECT_TRUE(isBrushColour(p)) << "sample " << i << " " << std::hex << p;
    }
    EXPECT_EQ(hits, 20);
    // Rows well outside amplitude plus brush radius show the pattern only.
    for (int y : {0, 1, 2, 3, 38, 39}) {
        for (int x = 0; x < 100; ++x) {
            const QRgb p = frame.pixel(kLeft + x, kTop + y);
            ASSERT_FALSE(isReddish(p)) << x << "," << y << " " << std::hex << p;
            ASSERT_GE(qGreen(p), 0xc8) << x << "," << y; // white or light grey cells
        }
    }
    // Left and right of the stroke's ends.
    for (int y = 0; y < 40; ++y) {
        EXPECT_FALSE(isReddish(frame.pixel(kLeft + 2, kTop + y))) << y;
        EXPECT_FALSE(isReddish(frame.pixel(kLeft + 98, kTop + y))) << y;
    }
    // The canvas view around the strip is untouched.
    EXPECT_FALSE(isReddish(frame.pixel(kLeft + 50, kTop - 3)));
    EXPECT_FALSE(isReddish(frame.pixel(kLeft + 50, kTop + 44)));
}

// Brush-coloured pixels of the strip, and whether any lies in its outer
// columns, where no layout reaches.
struct StripCoverage {
    int coloured = 0;
    bool inMargins = false;
};

StripCoverage coverageOf(const QImage& frame)
{
    StripCoverage c;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (!isReddish(frame.pixel(kLeft + x, kTop + y)))
                continue;
            ++c.coloured;
            c.inMargins = c.inMargins || x < 4 || x > 96;
        }
    }
    return c;
}

TEST_F(PenPreviewNodeTest, DualBrushAndLeafLayoutsDrawInsideTheStrip)
{
    const int plain = coverageOf(settledFrame()).coloured;
    ASSERT_GT(plain, 200);
    struct Case {
        const char* name;
        int tool;
        std::function<void(Brush&)> setUp;
    };
    const Case cases[] = {
        {"dual brush", 2, [](Brush& b) {
             b.set_usedualbrush(true);
             *b.mutable_dualbrush() = orv::test::roundBrush(12);
         }},
        {"leaf", 13, [](Brush& b) {
             *b.mutable_strokebrush() = orv::test::roundBrush(2);
             b.set_strokewidth(2);
         }},
    };
    int64_t stamp = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            brush = orv::test::roundBrush(6);
            brush.set_color(int32_t(kBrushColour));
            brush.set_fillalpha(1);
            c.setUp(brush);
            clockMs += 60; // past the redraw interval
            view->currentToolId = c.tool;
            changedMs = ++stamp;
            OrvBrushPreview::requestUpdate();
        }));
        EXPECT_EQ(preview->lastBrushChangeMs, stamp);
        const StripCoverage covered = coverageOf(settledFrame());
        EXPECT_GT(covered.coloured, 100);
        EXPECT_FALSE(covered.inMargins);
    }
    // The brush manager's stroke brush is not needed for a leaf brush
    // without its own outline brush either.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        brush = orv::test::roundBrush(6);
        brush.set_color(int32_t(kBrushColour));
        brush.set_fillalpha(1);
        clockMs += 60;
        changedMs = ++stamp;
        OrvBrushPreview::requestUpdate();
    }));
    EXPECT_GT(coverageOf(settledFrame()).coloured, 100);
}

TEST_F(PenPreviewNodeTest, SwitchingToTheLeafToolRedrawsWithTheSameBrush)
{
    settledFrame();
    bool leafLayout = false;
    int64_t redrawn = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        clockMs += 60;
        view->currentToolId = 13;
        OrvBrushPreview::requestUpdate();
        leafLayout = preview->leafLayout;
        redrawn = preview->lastRedrawMs;
    }));
    EXPECT_TRUE(leafLayout);
    EXPECT_NE(redrawn, 0);
    EXPECT_GT(coverageOf(settledFrame()).coloured, 100);
}

TEST_F(PenPreviewNodeTest, ColourChangeRedrawsInTheNewColour)
{
    settledFrame();
    const int64_t before = preview->lastRedrawMs.load();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        brush.set_color(int32_t(0xff10c010u));
        clockMs += 60;
        OrvBrushPreview::requestUpdate();
    }));
    EXPECT_NE(preview->lastRedrawMs.load(), before);
    const QImage frame = settledFrame();
    const QRgb p = frame.pixel(kLeft + int(30 / 59.0 * 80.8 + 10.1), kTop + int(20.5 + 6.56 * std::sin(2 * M_PI * 30 / 59.0)));
    EXPECT_GT(qGreen(p), 0xa0) << std::hex << p;
    EXPECT_LT(qRed(p), 0x40) << std::hex << p;
}

TEST_F(PenPreviewNodeTest, RequestsWithin50MsRedrawOnceAndAChangeTimeRedraws)
{
    settledFrame();
    int64_t drawnFirst = 0, drawnSecond = 0, drawnThird = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        clockMs += 60;
        changedMs = 2; // a parameter changed: same record, same colour
        OrvBrushPreview::requestUpdate();
        drawnFirst = preview->lastBrushChangeMs;
        changedMs = 3;
        clockMs += 30;
        OrvBrushPreview::requestUpdate();
        drawnSecond = preview->lastBrushChangeMs;
        clockMs += 30;
        OrvBrushPreview::requestUpdate();
        drawnThird = preview->lastBrushChangeMs;
    }));
    EXPECT_EQ(drawnFirst, 2);
    EXPECT_EQ(drawnSecond, 2); // 30 ms after the first: within the interval
    EXPECT_EQ(drawnThird, 3);
}

TEST_F(PenPreviewNodeTest, RequestFromAnotherThreadRunsAsAJob)
{
    settledFrame();
    clockMs += 60;
    changedMs = 9;
    std::thread other([] { OrvBrushPreview::requestUpdate(); });
    other.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->lastBrushChangeMs == 9; }, 10000));
}

TEST_F(PenPreviewNodeTest, WithoutAReadyViewNothingIsDrawn)
{
    settledFrame();
    bool drew = true;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->draftReady = false;
        changedMs = 5;
        drew = preview->redrawThumb();
        view->draftReady = true;
    }));
    EXPECT_FALSE(drew);
    EXPECT_EQ(preview->lastBrushChangeMs, 1);
}

TEST_F(PenPreviewNodeTest, OnlyTheNewestPreviewIsCurrent)
{
    settledFrame();
    EXPECT_EQ(OrvBrushPreview::current(), preview);
    auto second = std::make_unique<NodeHostItem>([] { return new OrvBrushPreview(); });
    second->setParentItem(window()->contentItem());
    second->setSize(QSizeF(20, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->node() != nullptr; }, 10000));
    EXPECT_EQ(OrvBrushPreview::current(), second->node());
    strip.reset(); // the older one going does not clear the newer
    settledFrame();
    EXPECT_EQ(OrvBrushPreview::current(), second->node());
    second.reset();
    settledFrame();
    EXPECT_EQ(OrvBrushPreview::current(), nullptr);
}

} // namespace
