// What the stroke renderers report back to the view: the dab size and end
// angle of a stroke, and the region copies between the working canvases
// with the restore and refresh areas the next segment copies back.
#include "stroke_fixture.h"

#include "StrokeSession.h"

namespace stroke_test {

using orv::test::kBlue;
using orv::test::kRed;
using orv::test::runOnRenderThread;

namespace {

QByteArray canvasBytes(OrvCanvas* canvas)
{
    QByteArray bytes(kW * kH * 4, 0);
    canvas->getTextureData(bytes.data(), bytes.size(), 0, 0, kW, kH);
    return bytes;
}

bool isColour(const Pixel& p, uint32_t argb)
{
    return p.r == int((argb >> 16) & 0xff) && p.g == int((argb >> 8) & 0xff) && p.b == int(argb & 0xff)
        && p.a == int(argb >> 24);
}

// Render thread: the working canvases get their textures on first use.
void allocateWorkingCanvases(orv::test::TestView* view)
{
    for (OrvCanvas* canvas : {view->strokeCanvas, view->strokeMaskCanvas, view->viewCanvas})
        ASSERT_TRUE(canvas && canvas->resize(kW, kH, 0));
}

} // namespace

TEST_F(StrokeViewTest, StrokeReportsItsDabSizeToTheView)
{
    float size = -1;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->lastDabSize = 0;
        penStroke(10, 86, 32, 50);
        size = view->lastDabSize;
    }));
    // An 8 px brush under varying pressure: some positive size up to its width.
    EXPECT_GT(size, 0.0f);
    EXPECT_LE(size, 8.5f);
}

// Each mode of the region copy over a 10x10 rectangle: which canvas it
// writes, from which, and which pending area keeps the rectangle.
TEST_F(StrokeViewTest, RegionCopyWritesTheCanvasOfItsMode)
{
    struct Case {
        bool commit, toCopy;
        const char* written; // "stroke", "layer" or "copy"
        uint32_t colour;     // what the written canvas holds inside the rect
        bool restoreSide;
    };
    const Case cases[] = {
        {false, false, "stroke", kBlue, true}, // view canvas back into the stroke canvas
        {true, false, "layer", kBlue, false},  // view canvas into the layer
        {true, true, "copy", kRed, true},      // stroke canvas into its copy
    };
    const OrvRect rect(20, 10, 30, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        QByteArray stroke, layer, copy;
        OrvRect restore, refresh;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            ASSERT_NE(view->strokeCanvas, nullptr);
            ASSERT_NE(view->viewCanvas, nullptr);
            ASSERT_NE(view->strokeMaskCanvas, nullptr);
            allocateWorkingCanvases(view);
            const QByteArray pattern = patternBytes();
            item->layer->getCanvas(false)->setTextureData(pattern.constData(), pattern.size(), 0, 0, kW, kH);
            view->strokeCanvas->fillColor(kRed);
            view->viewCanvas->fillColor(kBlue);
            view->strokeMaskCanvas->clear();
            view->strokeSessionState().regions.clear();
            view->copyStrokeRegionEnabled = true;
            view->strokeCallbacks.onDabsRendered(rect, &brush, false, c.commit, c.toCopy, nullptr, nullptr);
            view->copyStrokeRegionEnabled = false;
            stroke = canvasBytes(view->strokeCanvas);
            layer = canvasBytes(item->layer->getCanvas(false));
            copy = canvasBytes(view->strokeMaskCanvas);
            restore = view->strokeSessionState().regions.restore[0];
            refresh = view->strokeSessionState().regions.refresh[0];
        }));
        const std::string written = c.written;
        const QByteArray& target = written == "stroke" ? stroke : (written == "layer" ? layer : copy);
        EXPECT_TRUE(isColour(pixelOf(target, 25, 15), c.colour)) << pixelOf(target, 25, 15);
        // Outside the rectangle every canvas keeps what it had.
        EXPECT_TRUE(isColour(pixelOf(stroke, 40, 15), kRed)) << pixelOf(stroke, 40, 15);
        EXPECT_TRUE(isPattern(pixelOf(layer, 40, 15), 40, 15)) << pixelOf(layer, 40, 15);
        EXPECT_EQ(pixelOf(copy, 40, 15).a, 0);
        // And only the written one changed inside.
        if (written != "stroke") {
            EXPECT_TRUE(isColour(pixelOf(stroke, 25, 15), kRed));
        }
        if (written != "layer") {
            EXPECT_TRUE(isPattern(pixelOf(layer, 25, 15), 25, 15));
        }
        if (written != "copy") {
            EXPECT_EQ(pixelOf(copy, 25, 15).a, 0);
        }
        const OrvRect& kept = c.restoreSide ? restore : refresh;
        const OrvRect& other = c.restoreSide ? refresh : restore;
        EXPECT_EQ(kept.left, 20);
        EXPECT_EQ(kept.top, 10);
        EXPECT_EQ(kept.right, 30);
        EXPECT_EQ(kept.bottom, 20);
        EXPECT_TRUE(other.isEmpty());
    }
}

TEST_F(StrokeViewTest, GatedCallbackCopiesOnlyWhileRaisedAndDirectAlways)
{
    QByteArray gated, direct;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        allocateWorkingCanvases(view);
        view->strokeCanvas->fillColor(kRed);
        view->viewCanvas->fillColor(kBlue);
        view->copyStrokeRegionEnabled = false;
        view->strokeCallbacks.onDabsRendered(OrvRect(0, 0, 10, 10), &brush, false, false, false, nullptr, nullptr);
        gated = canvasBytes(view->strokeCanvas);
        view->directStrokeCallbacks.onDabsRendered(OrvRect(0, 0, 10, 10), &brush, false, false, false, nullptr,
                                                   nullptr);
        direct = canvasBytes(view->strokeCanvas);
        // An empty rectangle copies nothing, even unguarded.
        view->strokeCanvas->fillColor(kRed);
        view->directStrokeCallbacks.onDabsRendered(OrvRect(5, 5, 5, 9), &brush, false, false, false, nullptr,
                                                   nullptr);
    }));
    EXPECT_TRUE(isColour(pixelOf(gated, 5, 5), kRed));
    EXPECT_TRUE(isColour(pixelOf(direct, 5, 5), kBlue));
    EXPECT_TRUE(isColour(pixelOf(direct, 15, 5), kRed));
}

TEST_F(StrokeViewTest, MirroredRegionCopiesItsImageToo)
{
    QByteArray stroke;
    OrvRect restore;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        allocateWorkingCanvases(view);
        view->strokeCanvas->fillColor(kRed);
        view->viewCanvas->fillColor(kBlue);
        view->strokeSessionState().regions.clear();
        if (!view->currentLine)
            view->currentLine = std::make_shared<DrawLine>();
        // A vertical axis through x = 48: the rect at 10..20 has its image at 76..86.
        MirrorInfo* mirror = view->currentLine->mutable_mirror();
        mirror->set_mirrortype(1);
        mirror->set_centerx(48);
        mirror->set_centery(32);
        mirror->set_angle(90);
        view->directStrokeCallbacks.onDabsRendered(OrvRect(10, 20, 20, 30), &brush, false, false, false, nullptr,
                                                   nullptr);
        view->currentLine->clear_mirror();
        stroke = canvasBytes(view->strokeCanvas);
        restore = view->strokeSessionState().regions.restore[0];
    }));
    EXPECT_TRUE(isColour(pixelOf(stroke, 15, 25), kBlue)) << pixelOf(stroke, 15, 25);
    EXPECT_TRUE(isColour(pixelOf(stroke, 81, 25), kBlue)) << pixelOf(stroke, 81, 25);
    // With one image the pending area grows to cover both, and that is copied.
    EXPECT_TRUE(isColour(pixelOf(stroke, 48, 25), kBlue)) << pixelOf(stroke, 48, 25);
    EXPECT_TRUE(isColour(pixelOf(stroke, 48, 40), kRed)) << pixelOf(stroke, 48, 40);
    EXPECT_LE(restore.left, 10.5f);
    EXPECT_GE(restore.right, 85.5f);
}

TEST_F(StrokeViewTest, PendingRestoreAreaGoesBackBeforeTheNextSegment)
{
    QByteArray stroke;
    bool emptied = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        allocateWorkingCanvases(view);
        OrvCanvas* source = view->strokeMaskCanvas;
        OrvCanvas* target = view->strokeCanvas;
        source->fillColor(kBlue);
        target->fillColor(kRed);
        StrokeRegionAreas& areas = view->strokeSessionState().regions;
        areas.clear();
        areas.restore[0] = OrvRect(0, 0, 8, 8);
        areas.refresh[0] = OrvRect(30, 30, 40, 40);
        view->flushStrokeRegions(source, target, 0, false);
        stroke = canvasBytes(target);
        emptied = areas.restore[0].isEmpty() && !areas.refresh[0].isEmpty();
    }));
    EXPECT_TRUE(isColour(pixelOf(stroke, 4, 4), kBlue));
    // Without the dual brush the refresh area stays where it is.
    EXPECT_TRUE(isColour(pixelOf(stroke, 35, 35), kRed));
    EXPECT_TRUE(emptied);
}

} // namespace stroke_test
