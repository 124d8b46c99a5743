// The preview of a smoothed stroke's unsettled tail in a real view: it
// reaches the pen while the stroke is drawn, it is taken out again byte for
// byte, it never reaches the layer, and strokes that pass unsmoothed show none.
#include "stroke_fixture.h"

#include <gtest/gtest.h>

namespace stroke_test {
namespace {

class SmoothingPreviewTest : public StrokeViewTest {
protected:
    // Render thread: the stroke buffer of key 0.
    QByteArray strokeBuffer()
    {
        OrvCanvas* buffer = view->getRenderAssist(0)->strokeTexture0;
        QByteArray bytes(int(buffer->getDataSize(nullptr)), 0);
        EXPECT_TRUE(buffer->getRectData(bytes.data(), bytes.size(), nullptr));
        return bytes;
    }
    // Alpha of the stroke buffer at a canvas pixel (y down); render thread.
    int bufferAlphaAt(int x, int y) { return int(view->getRenderAssist(0)->strokeTexture0->pixelAt(x, y, true) >> 24); }

    struct OpenStroke {
        QByteArray buffer;          // the stroke buffer with the moves drawn
        QByteArray bufferDiscarded; // the same once the preview is taken out
        bool previewShown = false;
        int alphaAtPen = 0;
    };
    // Press at (10, 30), moves to (70, 30), no release; then the stroke is cancelled.
    OpenStroke openStroke(bool preview, float smoothing)
    {
        OpenStroke out;
        EXPECT_TRUE(runOnRenderThread(view, [&] {
            view->smoothingPreview = preview;
            view->setLineSmoothInGLThread(smoothing);
            penStroke(10, 70, 30, 40, false);
            out.buffer = strokeBuffer();
            out.previewShown = !view->tailPreview.rect.isEmpty();
            out.alphaAtPen = bufferAlphaAt(69, 30);
            view->discardTailPreview(*view->getRenderAssist(0));
            out.bufferDiscarded = strokeBuffer();
            dispatch(penEvent(ORV_ACTION_CANCEL, 70, 30, 0.5f));
        }));
        return out;
    }
};

TEST_F(SmoothingPreviewTest, TheTailReachesThePenAndIsTakenOutByteForByte)
{
    const OpenStroke without = openStroke(false, 1.0f);
    const OpenStroke with = openStroke(true, 1.0f);
    EXPECT_FALSE(without.previewShown);
    // The smoothed line lags: what settled stops short of the pen.
    EXPECT_EQ(without.alphaAtPen, 0);
    ASSERT_TRUE(with.previewShown);
    EXPECT_GT(with.alphaAtPen, 0);
    EXPECT_NE(with.buffer, without.buffer);
    // Taken out, the buffer holds exactly what settled.
    EXPECT_TRUE(with.bufferDiscarded == without.buffer);
}

TEST_F(SmoothingPreviewTest, TheCommittedStrokeIsTheSameWithOrWithoutThePreview)
{
    QByteArray committed[2];
    bool shown[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            const QByteArray pattern = patternBytes();
            item->layer->getCanvas(false)->setTextureData(pattern.constData(), pattern.size(), 0, 0, kW, kH);
            view->smoothingPreview = i == 1;
            view->setLineSmoothInGLThread(0.8f);
            penStroke(8, 80, 20, 45, false);
            shown[i] = !view->tailPreview.rect.isEmpty();
            dispatch(penEvent(ORV_ACTION_RELEASE, 80, 20, 0.5f));
            penStroke(80, 12, 44, 40);
        }));
        committed[i] = layerPixels();
    }
    EXPECT_FALSE(shown[0]);
    EXPECT_TRUE(shown[1]);
    EXPECT_NE(committed[0], patternBytes());
    EXPECT_TRUE(committed[0] == committed[1]);
}

// Strokes whose points pass unsmoothed or whose brush rewrites what the
// path drew get no preview.
TEST_F(SmoothingPreviewTest, NoPreviewWhereTheStrokeShowsNoTail)
{
    struct Case {
        const char* name;
        float smoothing;
        std::function<void(Brush&)> brushChange;
    };
    const Case cases[] = {
        {"smoothing_off", 0.0f, nullptr},
        {"tapered_brush", 1.0f, [](Brush& b) { b.set_opentaper(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brush = roundBrush(8);
        if (c.brushChange)
            c.brushChange(brush);
        const OpenStroke s = openStroke(true, c.smoothing);
        EXPECT_FALSE(s.previewShown);
        EXPECT_TRUE(s.buffer == s.bufferDiscarded);
    }
}

} // namespace
} // namespace stroke_test
