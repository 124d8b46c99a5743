#include "canvas_test_support.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <functional>
#include <vector>

namespace orv {
namespace {

using test::nearBytes;
using test::pixelPattern;
using Bytes = std::array<int, 4>;

class CanvasDrawTest : public test::CanvasGLTest {};

TEST_F(CanvasDrawTest, ClearWritesMaskOneOrTransparentAndKeepsPartialContentRect)
{
    auto mask = makeCanvas(kW, kH, R8, true);
    mask->fillColor(0x00000000u);
    mask->clear();
    EXPECT_TRUE(nearBytes(at(*mask, 3, 3), {255, 0, 0, 255}, 0));

    auto canvas = makeCanvas();
    canvas->fillColor(0xFFFF0000u);
    canvas->setContentRect(0, 0, kW, kH);
    const OrvRect almost(0, 0, kW - 1, kH);
    canvas->clear(&almost);
    EXPECT_FALSE(canvas->contentRect.isEmpty());
    EXPECT_TRUE(nearBytes(at(*canvas, kW - 2, 0), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(nearBytes(at(*canvas, kW - 1, 0), {255, 0, 0, 255}, 0));

    const OrvRect whole(0, 0, kW, kH);
    canvas->clear(&whole);
    EXPECT_TRUE(canvas->contentRect.isEmpty());
    EXPECT_TRUE(nearBytes(at(*canvas, kW - 1, 0), {0, 0, 0, 0}, 0));
}

// Every way pixels get into a canvas notes where they went, so that the
// next clear costs that area; the clear then leaves the whole canvas empty
// (or set, for a mask), and a canvas nothing was drawn on costs nothing.
TEST_F(CanvasDrawTest, ClearCostsWhatWasDrawnAndEmptiesTheCanvas)
{
    struct Case {
        const char* name;
        bool mask;
        std::function<void(OrvCanvas&, OrvCanvas& other)> write;
        OrvIntRect noted; // GL rows
    };
    const OrvIntRect whole(0, 0, kW, kH);
    const std::vector<Case> cases = {
        {"nothing", false, [](OrvCanvas&, OrvCanvas&) {}, {}},
        {"a fresh mask", true, [](OrvCanvas&, OrvCanvas&) {}, {}},
        {"upload of a rect", false,
         [](OrvCanvas& c, OrvCanvas&) {
             const std::vector<uint8_t> red(2 * 3 * 4, 200);
             c.setTextureData(red.data(), int64_t(red.size()), 1, 2, 2, 3);
         },
         {1, 2, 3, 5}},
        {"copy of a rect", false, [](OrvCanvas& c, OrvCanvas& other) { c.copyRectFrom(other, 4, 0, 3, 2); },
         {4, 0, 7, 2}},
        {"blit into a rect", false,
         [](OrvCanvas& c, OrvCanvas& other) {
             c.blitFrom(other, OrvIntRect(0, 0, kW, kH), OrvIntRect(6, 5, 2, 1), GL_NEAREST);
         },
         {2, 1, 6, 5}},
        {"draw under a limit", false,
         [](OrvCanvas& c, OrvCanvas&) {
             const GLTexture::DrawLimit limit(c.texture, OrvIntRect(2, 2, 5, 6));
             // A clear of the limit's rect drawn through a bind: what the
             // limit promises.
             c.texture->bindFbo();
             QOpenGLContext::currentContext()->functions()->glEnable(GL_SCISSOR_TEST);
             QOpenGLContext::currentContext()->functions()->glScissor(2, 2, 3, 4);
             QOpenGLContext::currentContext()->functions()->glClearColor(0, 1, 0, 1);
             QOpenGLContext::currentContext()->functions()->glClear(GL_COLOR_BUFFER_BIT);
             QOpenGLContext::currentContext()->functions()->glDisable(GL_SCISSOR_TEST);
         },
         {2, 2, 5, 6}},
        {"draw without a limit", false, [](OrvCanvas& c, OrvCanvas&) { c.fillColor(0xFF00FF00u); }, whole},
        {"a mask filled with zeros", true, [](OrvCanvas& c, OrvCanvas&) { c.fillColor(0x00000000u); }, whole},
    };
    auto other = canvasOf(pixelPattern);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = makeCanvas(kW, kH, c.mask ? R8 : RGBA8, c.mask);
        c.write(*canvas, *other);
        const OrvIntRect noted = canvas->texture->drawnArea();
        const Bytes got{noted.left, noted.top, noted.right, noted.bottom};
        const Bytes want{c.noted.left, c.noted.top, c.noted.right, c.noted.bottom};
        EXPECT_EQ(got, want);
        canvas->clear();
        EXPECT_TRUE(canvas->texture->drawnIsEmpty());
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_TRUE(nearBytes(at(*canvas, x, y), c.mask ? Bytes{255, 0, 0, 255} : Bytes{0, 0, 0, 0}, 0))
                    << x << "," << y;
        // Cleared to a mask's ones, the canvas holds its rest value: a
        // second clear has nothing to do.
        EXPECT_EQ(canvas->texture->rest(), c.mask ? GLTexture::Rest::Filled : GLTexture::Rest::Zero);
    }
}

// Reading a canvas back, or copying from it, draws nothing into it.
TEST_F(CanvasDrawTest, ReadingACanvasNotesNothing)
{
    auto canvas = makeCanvas();
    auto other = makeCanvas();
    uint8_t pixel[4];
    ASSERT_TRUE(canvas->getTextureData(pixel, sizeof pixel, 1, 1, 1, 1));
    EXPECT_EQ(canvas->pixelAt(2, 2, false), 0u);
    other->copyRectFrom(*canvas, 0, 0, kW, kH);
    EXPECT_FALSE(canvas->readPixelsChunked(0, 0, kW, kH, nullptr).isEmpty());
    EXPECT_TRUE(canvas->texture->drawnIsEmpty());
    EXPECT_TRUE(other->texture->drawnIsWhole());
}

TEST_F(CanvasDrawTest, ClearOfARectUsesCanvasRowsDown)
{
    auto canvas = makeCanvas();
    canvas->fillColor(0xFFFF0000u);
    const OrvRect rect(2, 1, 4, 3);
    canvas->clear(&rect);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool inside = x >= 2 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(at(*canvas, x, y)[3], inside ? 0 : 255) << x << "," << y;
        }
}

TEST_F(CanvasDrawTest, ClearWithoutGLTextureOnlyEmptiesTheContentRect)
{
    auto canvas = makeCanvas();
    EXPECT_FALSE(canvas->resize(0, 0, RGBA8));
    canvas->setContentRect(0, 0, 4, 4);
    canvas->setModified(false);
    canvas->clear();
    EXPECT_TRUE(canvas->contentRect.isEmpty());
    EXPECT_FALSE(canvas->isModified());
}

TEST_F(CanvasDrawTest, FillColorIsPremultipliedAndKeepsTheContentRect)
{
    auto canvas = makeCanvas();
    canvas->setContentRect(OrvRect(1, 1, 2, 2), false);
    canvas->fillColor(0x80FF0000u);
    EXPECT_TRUE(nearBytes(at(*canvas, 5, 5), {128, 0, 0, 128}, 1));
    EXPECT_EQ(canvas->contentRect.right, 2.0f);
    EXPECT_TRUE(canvas->isModified());
}

TEST_F(CanvasDrawTest, CopyRectFromClampsToTheCanvas)
{
    auto source = makeCanvas();
    auto texture = makeTexture(kW, kH, pixelPattern);
    PlacedDraw place;
    place.texture = texture.get();
    view->setImageFit(kW, kH, false);
    source->drawTexturePlaced(place);

    struct Case {
        const char* name;
        int x, y, w, h;
        int lastColumn; // last copied column, in GL row 0
    } cases[] = {{"negative x keeps the width", -10, 0, 4, 1, 3}, {"past the right edge", 5, 0, 100, 1, kW - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = makeCanvas();
        target->copyRectFrom(*source, c.x, c.y, c.w, c.h);
        EXPECT_EQ(gl()->glGetError(), GLenum(GL_NO_ERROR));
        const int row = kH - 1; // GL row 0
        EXPECT_TRUE(nearBytes(at(*target, c.lastColumn, row), pixelPattern(c.lastColumn, row), 0));
        if (c.lastColumn + 1 < kW) {
            EXPECT_EQ(at(*target, c.lastColumn + 1, row)[3], 0);
        }
        EXPECT_EQ(at(*target, c.lastColumn, row - 1)[3], 0);
        EXPECT_TRUE(target->isModified());
    }
}

TEST_F(CanvasDrawTest, BlitFromCopiesAndScalesGLRectangles)
{
    auto source = makeCanvas();
    auto texture = makeTexture(kW, kH, pixelPattern);
    PlacedDraw place;
    place.texture = texture.get();
    view->setImageFit(kW, kH, false);
    source->drawTexturePlaced(place);

    auto target = makeCanvas();
    // GL rect (0, 0, 2, 2) of the source, doubled onto GL rect (4, 4, 8, 8).
    target->blitFrom(*source, OrvIntRect(0, 0, 2, 2), OrvIntRect(4, 4, 8, 8), GL_NEAREST);
    // GL (x, y) is canvas (x, H - 1 - y).
    EXPECT_TRUE(nearBytes(at(*target, 4, kH - 1 - 4), pixelPattern(0, kH - 1), 0));
    EXPECT_TRUE(nearBytes(at(*target, 7, kH - 1 - 7), pixelPattern(1, kH - 2), 0));
    EXPECT_EQ(at(*target, 3, kH - 1 - 4)[3], 0);
    EXPECT_TRUE(target->isModified());
}

TEST_F(CanvasDrawTest, DrawTexturePlacedReplacesOrBlendsAndReportsItsBox)
{
    auto texture = makeTexture(kW, kH, pixelPattern);
    view->setImageFit(kW, kH, false);
    auto canvas = makeCanvas();
    OrvRect out;
    PlacedDraw d;
    d.outRect = &out;
    d.texture = texture.get();
    canvas->drawTexturePlaced(d);
    EXPECT_TRUE(nearBytes(at(*canvas, 2, 5), pixelPattern(2, 5), 1));
    EXPECT_EQ(out.left, -1.0f);
    EXPECT_EQ(out.bottom, float(kH + 1));

    d.flipped = true;
    canvas->drawTexturePlaced(d);
    EXPECT_TRUE(nearBytes(at(*canvas, 2, 5), pixelPattern(2, kH - 1 - 5), 1));

    auto half = solidTexture(kW, kH, {0, 0, 128, 128});
    canvas->fillColor(0xFFFF0000u);
    d.texture = half.get();
    d.flipped = false;
    d.keep = true;
    canvas->drawTexturePlaced(d);
    EXPECT_TRUE(nearBytes(at(*canvas, 0, 0), {127, 0, 128, 255}));

    d.keep = false;
    d.opacity = 0.5f;
    canvas->drawTexturePlaced(d);
    EXPECT_TRUE(nearBytes(at(*canvas, 0, 0), {0, 0, 64, 64}));
}

TEST_F(CanvasDrawTest, DrawTexturePlacedIntoAMaskWritesCoverage)
{
    auto texture = solidTexture(kW, kH, {0, 0, 0, 128});
    view->setImageFit(kW, kH, false);
    auto mask = makeCanvas(kW, kH, R8, true);
    PlacedDraw d;
    d.texture = texture.get();
    mask->drawTexturePlaced(d);
    EXPECT_TRUE(nearBytes(at(*mask, 4, 4), {128, 0, 0, 255}, 1));
}

TEST_F(CanvasDrawTest, DrawTextureArraysUsesTheGivenQuadAndLockAlpha)
{
    auto texture = solidTexture(kW, kH, {0, 255, 0, 255});
    float vertices[18], texcoords[12];
    ViewTransform::rectToVertices(2, 2, 6, 6, vertices);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, kW, kH), kW, kH, texcoords);
    auto canvas = makeCanvas();
    ArrayDraw d;
    d.texture = texture.get();
    d.vertices = vertices;
    d.texcoords = texcoords;
    canvas->drawTextureArrays(d);
    EXPECT_TRUE(nearBytes(at(*canvas, 2, 2), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(nearBytes(at(*canvas, 5, 5), {0, 255, 0, 255}, 0));
    EXPECT_EQ(at(*canvas, 1, 2)[3], 0);
    EXPECT_EQ(at(*canvas, 6, 5)[3], 0);

    // Only where the lock canvas has alpha.
    auto lock = makeCanvas();
    auto leftHalf = makeTexture(kW, kH, [](int x, int) { return x < kW / 2 ? Bytes{0, 0, 0, 255} : Bytes{0, 0, 0, 0}; });
    PlacedDraw place;
    place.texture = leftHalf.get();
    view->setImageFit(kW, kH, false);
    lock->drawTexturePlaced(place);
    canvas->clear();
    d.lockAlpha = lock.get();
    canvas->drawTextureArrays(d);
    EXPECT_EQ(at(*canvas, 3, 3)[3], 255);
    EXPECT_EQ(at(*canvas, 4, 3)[3], 0);
}

TEST_F(CanvasDrawTest, DrawTextureQuadReportsTheFirstAndLastVertex)
{
    auto texture = makeTexture(kW, kH, pixelPattern);
    float quad[18];
    ViewTransform::rectToVertices(0, 0, kW, kH, quad);
    auto canvas = makeCanvas();
    canvas->fillColor(0xFFFFFFFFu);
    OrvRect out;
    QuadDraw d;
    d.outRect = &out;
    d.texture = texture.get();
    d.quad = quad;
    d.flipped = true;
    canvas->drawTextureQuad(d);
    EXPECT_TRUE(nearBytes(at(*canvas, 1, 0), pixelPattern(1, kH - 1), 1));
    EXPECT_EQ(out.left, 0.0f);
    EXPECT_EQ(out.top, 0.0f);
    EXPECT_EQ(out.right, float(kW + 1));
    EXPECT_EQ(out.bottom, float(kH + 1));
}

TEST_F(CanvasDrawTest, DrawTextureInRectLimitsToTheRect)
{
    auto texture = makeTexture(kW, kH, pixelPattern);
    auto canvas = makeCanvas();
    RectDraw d;
    d.texture = texture.get();
    d.rect = OrvRect(2, 1, 6, 4);
    canvas->drawTextureInRect(d);
    EXPECT_TRUE(nearBytes(at(*canvas, 2, 1), pixelPattern(2, 1), 1));
    EXPECT_TRUE(nearBytes(at(*canvas, 5, 3), pixelPattern(5, 3), 1));
    EXPECT_EQ(at(*canvas, 1, 1)[3], 0);
    EXPECT_EQ(at(*canvas, 2, 4)[3], 0);
}

TEST_F(CanvasDrawTest, DrawTextureInRectErasesWithTheSourceAlpha)
{
    auto opaque = solidTexture(kW, kH, {0, 0, 255, 255});
    auto canvas = makeCanvas();
    canvas->fillColor(0xFFFFFFFFu);
    RectDraw d;
    d.texture = opaque.get();
    d.rect = OrvRect(0, 0, 4, kH);
    d.erase = true;
    canvas->drawTextureInRect(d);
    EXPECT_TRUE(nearBytes(at(*canvas, 1, 1), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(nearBytes(at(*canvas, 5, 1), {255, 255, 255, 255}, 0));
}

TEST_F(CanvasDrawTest, DrawTextureInRectRenderRadiusAndSelection)
{
    auto opaque = solidTexture(kW, kH, {255, 255, 255, 255});
    auto canvas = makeCanvas();
    RectDraw d;
    d.texture = opaque.get();
    d.rect = OrvRect(0, 0, kW, kH);
    d.renderRadius = true;
    d.radiusFactor = 0.5f; // a radius of about 2.8 around the centre
    d.centerX = 4;
    d.centerY = 4;
    canvas->drawTextureInRect(d);
    EXPECT_EQ(at(*canvas, 0, 0)[3], 0);
    EXPECT_EQ(at(*canvas, 4, 4)[3], 255);
    EXPECT_EQ(at(*canvas, 7, 7)[3], 0);

    auto selection = makeCanvas(kW, kH, R8, true);
    selection->fillColor(0x00000000u);
    const OrvRect top(0, 0, kW, 2);
    selection->clear(&top); // a mask clears to 1: rows 0 and 1 selected
    d.renderRadius = false;
    d.selection = true;
    d.selectionMask = selection.get();
    canvas->clear();
    canvas->drawTextureInRect(d);
    EXPECT_EQ(at(*canvas, 3, 1)[3], 255);
    EXPECT_EQ(at(*canvas, 3, 2)[3], 0);
}

TEST_F(CanvasDrawTest, DrawTextureInRectMarksModifiedEvenWhenItCannotBind)
{
    auto texture = solidTexture(kW, kH, {255, 255, 255, 255});
    OrvCanvas unallocated(&context);
    RectDraw d;
    d.texture = texture.get();
    d.rect = OrvRect(0, 0, 2, 2);
    unallocated.drawTextureInRect(d);
    EXPECT_TRUE(unallocated.isModified());
}

TEST_F(CanvasDrawTest, DrawTextureRegionMapsSourceToDestinationAndFlips)
{
    auto texture = makeTexture(kW, kH, pixelPattern);
    auto canvas = makeCanvas();
    OrvRect to(4, 4, 8, 8);
    canvas->drawTextureRegion(*texture, false, OrvRect(0, 0, 4, 4), to, false, nullptr);
    EXPECT_TRUE(nearBytes(at(*canvas, 4, 4), pixelPattern(0, 0), 1));
    EXPECT_TRUE(nearBytes(at(*canvas, 7, 6), pixelPattern(3, 2), 1));
    EXPECT_EQ(at(*canvas, 3, 4)[3], 0);

    OrvRect flipped(4, 0.6f, 8, 4);
    canvas->drawTextureRegion(*texture, false, OrvRect(0, 0, 4, 4), flipped, true, nullptr);
    EXPECT_EQ(flipped.top, 4.0f);
    EXPECT_EQ(flipped.bottom, 0.0f);
    EXPECT_TRUE(nearBytes(at(*canvas, 5, 0), pixelPattern(1, 3), 1));
    EXPECT_TRUE(nearBytes(at(*canvas, 5, 3), pixelPattern(1, 0), 1));
}

} // namespace
} // namespace orv
