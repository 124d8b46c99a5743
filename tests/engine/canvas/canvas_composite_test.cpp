#include "canvas_test_support.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace orv {
namespace {

using test::leftHalfOpaque;
using test::nearBytes;
using test::pixelPattern;
using Bytes = std::array<int, 4>;

class CanvasCompositeTest : public test::CanvasGLTest {
protected:
    std::unique_ptr<OrvCanvas> solid(uint32_t argb)
    {
        auto canvas = makeCanvas();
        canvas->fillColor(argb);
        return canvas;
    }
    // Draws source into target through the view's canvas quad.
    void warp(OrvCanvas& source, OrvCanvas& target, WarpedDraw d)
    {
        d.matrix = view->getCanvasMvp();
        d.vertices = view->canvasVertices();
        d.texcoords = view->canvasTexcoords();
        ASSERT_TRUE(target.texture->bindFbo(0, 0));
        source.drawCanvasWarped(d);
    }
};

TEST_F(CanvasCompositeTest, WarpedDrawWithoutTextureDrawsNothingAndKeepsBlending)
{
    OrvCanvas empty(&context);
    auto target = solid(0xFF0000FFu);
    ASSERT_TRUE(target->texture->bindFbo(0, 0));
    QOpenGLContext::currentContext()->functions()->glEnable(GL_BLEND);
    warp(empty, *target, {});
    EXPECT_TRUE(QOpenGLContext::currentContext()->functions()->glIsEnabled(GL_BLEND));
    QOpenGLContext::currentContext()->functions()->glDisable(GL_BLEND);
    EXPECT_TRUE(nearBytes(at(*target, 3, 3), {0, 0, 255, 255}, 0));
}

struct OpacityCase {
    int blendSource;
    float opacity;
    int expectedRed;
};

TEST_F(CanvasCompositeTest, BlendSourceDecidesWhetherOpacityApplies)
{
    const OpacityCase cases[] = {{0, 0.3f, 255}, {1, 0.5f, 128}, {2, 0.5f, 128}, {5, 0.2f, 255}};
    auto source = solid(0xFFFF0000u);
    for (const OpacityCase& c : cases) {
        SCOPED_TRACE(c.blendSource);
        auto target = makeCanvas();
        WarpedDraw d;
        d.blendSource = c.blendSource;
        d.opacity = c.opacity;
        warp(*source, *target, d);
        EXPECT_FALSE(QOpenGLContext::currentContext()->functions()->glIsEnabled(GL_BLEND));
        EXPECT_TRUE(nearBytes(at(*target, 2, 5), {c.expectedRed, 0, 0, c.expectedRed}));
    }
}

TEST_F(CanvasCompositeTest, MultiplyModeBlendsByTheCanvasMode)
{
    auto source = solid(0xFF808080u);
    auto target = solid(0xFFFF8000u);
    source->blendMode = 1;
    warp(*source, *target, {});
    // Multiply of opaque colours: dst * src.
    EXPECT_TRUE(nearBytes(at(*target, 1, 1), {128, 64, 0, 255}));
}

TEST_F(CanvasCompositeTest, BlendOffCopiesWhateverBlendFunctionWasLeftSet)
{
    auto source = solid(0x80FF0000u); // half-transparent red
    auto target = solid(0xFF0000FFu);
    QOpenGLContext::currentContext()->functions()->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    WarpedDraw d;
    d.blendSource = 0;
    warp(*source, *target, d);
    EXPECT_TRUE(nearBytes(at(*target, 4, 4), at(*source, 4, 4), 1));
}

TEST_F(CanvasCompositeTest, LayerMaskFollowsTheSourceWhereverItIsDrawn)
{
    // The source lands in the lower right quarter of a target twice its size;
    // its mask keeps only its own left half.
    auto source = solid(0xFFFF0000u);
    auto mask = canvasOf(leftHalfOpaque, RGBA8, true);
    auto target = makeCanvas(2 * kW, 2 * kH);
    float vertices[18];
    float texcoords[12];
    ViewTransform::rectToVertices(kW, kH, 2 * kW, 2 * kH, vertices);
    ViewTransform::normRectToTexcoords(OrvRect(0, 0, 1, 1), texcoords);
    WarpedDraw d;
    d.layerMask = mask.get();
    d.matrix = ViewTransform::pixelOrtho(2 * kW, 2 * kH);
    d.vertices = vertices;
    d.texcoords = texcoords;
    ASSERT_TRUE(target->texture->bindFbo(0, 0));
    glViewport(0, 0, 2 * kW, 2 * kH);
    source->drawCanvasWarped(d);
    EXPECT_TRUE(nearBytes(at(*target, kW + 1, kH + 3), {255, 0, 0, 255}));
    EXPECT_TRUE(nearBytes(at(*target, 2 * kW - 2, kH + 3), {0, 0, 0, 0}));
    EXPECT_TRUE(nearBytes(at(*target, 1, 1), {0, 0, 0, 0}));
}

struct GenerationCase {
    int mode;
    int creationVersion;
    bool force;
    bool second;
};

TEST(BlendGeneration, ModeVersionAndForceChooseTheProgram)
{
    const GenerationCase cases[] = {{3, 40, false, true}, {3, 20, false, false}, {11, 20, false, true},
                                    {10, 32, false, false}, {3, 0, false, true}, {3, 20, true, true}};
    for (const GenerationCase& c : cases)
        EXPECT_EQ(OrvCanvas::usesSecondGenerationBlend(c.mode, c.creationVersion, c.force), c.second)
            << c.mode << " " << c.creationVersion << " " << c.force;
}

TEST_F(CanvasCompositeTest, BlendOntoNormalIsPremultipliedOverInBothGenerations)
{
    for (int version : {20, 40}) {
        SCOPED_TRACE(version);
        auto target = solid(0xFF0000FFu);
        target->setContentRect(1, 2, 3, 4);
        auto scratch = makeCanvas();
        auto source = solid(0x80FF0000u); // half red, premultiplied 128
        BlendOntoParams p;
        p.source = source.get();
        p.scratch = scratch.get();
        p.creationVersion = version;
        target->blendOnto(p);
        EXPECT_TRUE(nearBytes(at(*target, 4, 4), {128, 0, 127, 255}, 3));
        EXPECT_EQ(target->contentRect.right, 3.0f);
        EXPECT_TRUE(target->isModified());
    }
}

TEST_F(CanvasCompositeTest, ReadRectAsRgba8GivesRowsFromTheTopDown)
{
    auto canvas = canvasOf(pixelPattern);
    auto scratch = makeCanvas();
    const QByteArray bytes = canvas->readRectAsRgba8(OrvRect(2, 1, 5, 4), *scratch);
    ASSERT_EQ(bytes.size(), 3 * 3 * 4);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + (row * 3 + col) * 4;
            EXPECT_TRUE(nearBytes({p[0], p[1], p[2], p[3]}, pixelPattern(2 + col, 1 + row)))
                << "row " << row << " col " << col;
        }
}

TEST_F(CanvasCompositeTest, ReadRectAsRgba8IsZeroWhenTheScratchCannotBind)
{
    auto canvas = canvasOf(pixelPattern);
    OrvCanvas scratch(&context);
    const QByteArray bytes = canvas->readRectAsRgba8(OrvRect(0, 0, 2, 2), scratch);
    EXPECT_EQ(bytes, QByteArray(16, '\0'));
}

TEST_F(CanvasCompositeTest, BlendLayerCompositesOnlyTheGeometrysRegion)
{
    checkBlendLayerCompositesOnlyTheGeometrysRegion();
}

} // namespace
} // namespace orv
