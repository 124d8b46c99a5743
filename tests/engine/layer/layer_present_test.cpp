#include "GLTexture.h"
#include "LayerCompositor.h"
#include "OrvCanvas.h"
#include "ViewTransform.h"
#include "layer_test_support.h"
#include "shader_test_support.h"

#include <QOpenGLFramebufferObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using orv::test::LayerTreeHarness;

constexpr int kView = 32;
constexpr int kCanvas = 8;
constexpr uint32_t kSurround = 0xff030303u;

class LayerPresentTest : public orv::test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        view = std::make_unique<ViewTransform>(h.context.get());
        view->init(kCanvas, kCanvas, kView, kView, 0, 0);
        h.context->viewTransform = view.get();
        fbo = std::make_unique<QOpenGLFramebufferObject>(kView, kView);
        composite = std::make_unique<OrvCanvas>(h.context.get());
        ASSERT_TRUE(composite->resize(kCanvas, kCanvas, 0));
        params.viewport[2] = params.viewport[3] = kView;
        params.framebuffer = fbo->handle();
        params.surroundColor = params.surroundColor2 = kSurround;
        params.canvasWidth = params.canvasHeight = kCanvas;
        params.engineId = QStringLiteral("me");
        params.composeTargetVisible = [](int) { return true; };
    }
    void TearDown() override
    {
        gl()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        h.context->viewTransform = nullptr;
    }

    QImage present()
    {
        h.manager->compositor->presentCanvas(params, *composite);
        gl()->glBindFramebuffer(GL_FRAMEBUFFER, fbo->handle());
        return readFramebuffer(kView, kView);
    }

    void zoomTo(float zoom) { view->scaleAround(kView / 2.0f, kView / 2.0f, zoom / view->getScale()); }

    // Lowest red channel over the whole view.
    static int darkest(const QImage& image)
    {
        int low = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                low = std::min(low, qRed(image.pixel(x, y)));
        return low;
    }

    LayerTreeHarness h;
    std::unique_ptr<ViewTransform> view;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::unique_ptr<OrvCanvas> composite;
    PresentParams params;
};

TEST_F(LayerPresentTest, BackgroundPatternShowsOnlyWithoutAnOpaqueBackground)
{
    composite->clear();
    zoomTo(2); // the canvas covers the middle 16 x 16 of the view
    struct Case {
        bool bgVisible;
        uint32_t bgColor;
        bool paper;
        bool renderingFrame;
        bool pattern;
    };
    const std::vector<Case> cases = {
        {true, 0xffffffffu, true, false, false}, // opaque background with paper
        {true, 0xffffffffu, false, false, false}, // opaque background
        {false, 0xffffffffu, true, false, true},  // hidden background
        {true, 0x80ffffffu, true, false, true},   // translucent background
        {true, 0xffffffffu, false, true, true},   // rendering a frame
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        params.bgVisible = c.bgVisible;
        params.bgColor = c.bgColor;
        params.paperPath = c.paper ? QStringLiteral("paper.png") : QString();
        params.renderingFrame = c.renderingFrame;
        const QImage image = present();
        EXPECT_EQ(image.pixel(kView / 2, kView / 2) != QColor(kSurround).rgba(), c.pattern) << "case " << i;
        EXPECT_EQ(image.pixel(0, 0), QColor(kSurround).rgba()) << "case " << i;
    }
}

TEST_F(LayerPresentTest, PixelGridFadesInBetweenZoom25And35)
{
    composite->fillColor(0xffffffffu);
    struct Case {
        float zoom;
        bool pixelCanvas;
        bool showGrid;
        int darkest; // white under the grid colour 0x66000000 at the fade
    };
    const std::vector<Case> cases = {
        {20, true, false, 255}, {25, true, false, 255}, {30, true, false, 255 - 0x33},
        {35, false, true, 255 - 0x66}, {40, true, true, 255 - 0x66}, {40, false, false, 255},
    };
    for (const Case& c : cases) {
        zoomTo(c.zoom);
        params.pixelCanvas = c.pixelCanvas;
        params.upShowGrid = c.showGrid;
        EXPECT_NEAR(darkest(present()), c.darkest, 3) << "zoom " << c.zoom;
    }
}

TEST_F(LayerPresentTest, PlacedCanvasKeepsItsPixelSizeAndTurnsWithTheView)
{
    composite->clear();
    params.surroundPatternOn = false;
    OrvCanvas placedCanvas(h.context.get());
    ASSERT_TRUE(placedCanvas.resize(6, 2, 0));
    placedCanvas.fillColor(0xffff0000u);
    PlacedCanvas placed;
    placed.canvas = &placedCanvas;
    placed.anchorX = placed.anchorY = kCanvas / 2.0f;
    placed.shown = true;
    placed.ownerId = QStringLiteral("other");
    params.placedCanvases = {placed};

    // Bounding box of the red pixels: width, height.
    auto redBox = [this] {
        const QImage image = present();
        int x0 = kView, y0 = kView, x1 = -1, y1 = -1;
        for (int y = 0; y < kView; ++y)
            for (int x = 0; x < kView; ++x)
                if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 50) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        return std::make_pair(x1 - x0 + 1, y1 - y0 + 1);
    };
    EXPECT_EQ(redBox(), std::make_pair(6, 2));
    zoomTo(view->getScale() * 2.5f);
    EXPECT_EQ(redBox(), std::make_pair(6, 2));
    view->rotateAround(float(M_PI / 2), 0, 0);
    EXPECT_EQ(redBox(), std::make_pair(2, 6));

    params.placedCanvases[0].ownerId = QStringLiteral("me"); // our own, outside replay
    EXPECT_LE(redBox().first, 0); // nothing drawn
    params.replayMode = true;
    EXPECT_EQ(redBox(), std::make_pair(2, 6));
}

TEST_F(LayerPresentTest, ResizePreviewDrawsIntoTheCallersQuadWithoutPlacedCanvases)
{
    composite->fillColor(0xff00ff00u);
    OrvCanvas placedCanvas(h.context.get());
    ASSERT_TRUE(placedCanvas.resize(4, 4, 0));
    placedCanvas.fillColor(0xffff0000u);
    PlacedCanvas placed;
    placed.canvas = &placedCanvas;
    placed.shown = true;
    placed.ownerId = QStringLiteral("other");
    params.placedCanvases = {placed};
    float quad[18];
    ViewTransform::rectToVertices(2, 4, 10, 20, quad);

    h.manager->compositor->presentCanvasInto(params, *composite, quad);
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, fbo->handle());
    const QImage image = readFramebuffer(kView, kView);
    int green = 0, red = 0;
    for (int y = 0; y < kView; ++y) {
        for (int x = 0; x < kView; ++x) {
            green += image.pixel(x, y) == 0xff00ff00u;
            red += qRed(image.pixel(x, y)) > 200;
        }
    }
    EXPECT_EQ(green, 8 * 16);
    EXPECT_EQ(image.pixel(5, 10), 0xff00ff00u);
    EXPECT_EQ(image.pixel(12, 10), QColor(kSurround).rgba());
    EXPECT_EQ(red, 0);
}

} // namespace
