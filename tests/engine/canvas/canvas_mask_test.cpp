#include "DrawModel.pb.h"
#include "OrvTextureManager.h"
#include "canvas_test_support.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace orv {
namespace {

using test::leftHalfOpaque;
using test::nearBytes;
using test::pixelPattern;
using Bytes = std::array<int, 4>;

class CanvasMaskTest : public test::CanvasGLTest {
protected:

    DrawPoint point(float x, float y)
    {
        DrawPoint p;
        p.set_x(x);
        p.set_y(y);
        return p;
    }
};

TEST_F(CanvasMaskTest, MultiplyByCanvasScalesByTheOthersCoverage)
{
    auto half = makeCanvas();
    half->fillColor(0x80000000u);

    auto colour = makeCanvas();
    colour->fillColor(0xFFFFFFFFu);
    colour->multiplyByCanvas(*half);
    EXPECT_TRUE(nearBytes(at(*colour, 3, 3), {128, 128, 128, 128}));

    auto mask = makeCanvas(kW, kH, R8, true);
    mask->clear();
    auto otherMask = makeCanvas(kW, kH, R8, true);
    otherMask->fillColor(0xFF400000u); // red 64 in a single channel
    mask->multiplyByCanvas(*otherMask);
    EXPECT_TRUE(nearBytes(at(*mask, 3, 3), {64, 0, 0, 255}));
    EXPECT_TRUE(mask->isModified());
}

TEST_F(CanvasMaskTest, InvertFlipsMaskValueAndColourAlpha)
{
    auto mask = makeCanvas(kW, kH, R8, true);
    mask->clear();
    mask->invert();
    EXPECT_TRUE(nearBytes(at(*mask, 2, 2), {0, 0, 0, 255}, 0));
    mask->invert();
    EXPECT_TRUE(nearBytes(at(*mask, 2, 2), {255, 0, 0, 255}, 0));

    auto colour = makeCanvas();
    colour->fillColor(0x40FFFFFFu);
    colour->invert();
    EXPECT_TRUE(nearBytes(at(*colour, 2, 2), {0, 0, 0, 191}, 1));
}

TEST_F(CanvasMaskTest, LayerToSelectAreaKeepsWhatTheLayerDoesNotCover)
{
    auto layer = canvasOf(leftHalfOpaque);
    auto target = makeCanvas();
    OrvCanvas::layerToSelectArea(*target, *layer, false);
    EXPECT_EQ(at(*target, 1, 1)[3], 0);
    EXPECT_EQ(at(*target, 6, 1)[3], 255);

    auto untouched = makeCanvas();
    OrvCanvas::layerToSelectArea(*untouched, *layer, true);
    EXPECT_EQ(at(*untouched, 6, 1)[3], 0);
    EXPECT_FALSE(untouched->isModified());
}

TEST_F(CanvasMaskTest, ColorDifferenceMarksPixelsNearTheColour)
{
    // Left half pure white, right half a slightly darker grey.
    auto source = canvasOf([](int x, int) { return x < 4 ? Bytes{255, 255, 255, 255} : Bytes{250, 250, 250, 255}; });
    struct Case {
        int tolerance;
        bool rightMarked;
    } cases[] = {{0, false}, {10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        auto target = makeCanvas();
        OrvCanvas::drawColorDifference(*source, *target, c.tolerance, 0xFFFFFFFFu, 1.0f);
        EXPECT_EQ(at(*target, 1, 1)[3], 255);
        EXPECT_EQ(at(*target, 6, 1)[3], c.rightMarked ? 255 : 0);
        EXPECT_TRUE(target->isModified());
    }
}

TEST_F(CanvasMaskTest, DrawSelectedKeepsInsideOrOutsideWithinTheRect)
{
    auto source = canvasOf([](int, int) { return Bytes{0, 0, 255, 255}; });
    auto selection = canvasOf(leftHalfOpaque, R8, true);

    auto inside = makeCanvas();
    inside->drawSelected(*source, *selection, true, nullptr);
    EXPECT_EQ(at(*inside, 1, 1)[3], 255);
    EXPECT_EQ(at(*inside, 6, 1)[3], 0);

    auto outside = makeCanvas();
    outside->drawSelected(*source, *selection, false, nullptr);
    EXPECT_EQ(at(*outside, 1, 1)[3], 0);
    EXPECT_EQ(at(*outside, 6, 1)[3], 255);

    // A rect limits the kept pixels; outside the drawn area the target stays.
    auto limited = makeCanvas();
    limited->fillColor(0xFFFF0000u);
    const OrvRect rect(0, 0, 2, 2);
    limited->drawSelected(*source, *selection, true, &rect);
    EXPECT_TRUE(nearBytes(at(*limited, 1, 1), {0, 0, 255, 255}, 0));
    EXPECT_TRUE(nearBytes(at(*limited, 3, 3), {255, 0, 0, 255}, 0));
}

TEST_F(CanvasMaskTest, EllipseSelectionFillsTheInscribedEllipse)
{
    struct Case {
        const char* name;
        DrawPoint first, second;
        std::pair<int, int> inside, outside;
    } cases[] = {
        {"circle", point(8, 8), point(0, 0), {4, 4}, {0, 0}},
        {"wide", point(0, 2), point(8, 6), {1, 4}, {4, 1}},
        {"tall", point(2, 0), point(6, 8), {4, 1}, {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = makeCanvas();
        OrvRect out;
        canvas->drawEllipseSelection(out, c.first, c.second);
        EXPECT_EQ(out.left, std::min(c.first.x(), c.second.x()));
        EXPECT_EQ(out.bottom, std::max(c.first.y(), c.second.y()));
        EXPECT_EQ(canvas->selectionShapeRect.left, c.first.x());
        EXPECT_EQ(canvas->selectionShapeRect.bottom, c.second.y());
        // The edge is anti-aliased over about a pixel; a semi-axis of two
        // pixels leaves little at full coverage.
        EXPECT_GT(at(*canvas, c.inside.first, c.inside.second)[3], 128);
        EXPECT_EQ(at(*canvas, c.outside.first, c.outside.second)[3], 0);
        EXPECT_FALSE(canvas->isModified());
    }
}

TEST_F(CanvasMaskTest, RectSelectionDrawsWithoutMarkingModified)
{
    auto canvas = makeCanvas();
    OrvRect out;
    canvas->drawRectSelection(out, point(5, 6), point(2, 1), 1.0f);
    EXPECT_EQ(out.left, 1.0f);
    EXPECT_EQ(out.top, 0.0f);
    EXPECT_EQ(out.right, 6.0f);
    EXPECT_EQ(out.bottom, 7.0f);
    EXPECT_TRUE(nearBytes(at(*canvas, 2, 1), {255, 255, 255, 255}, 0));
    EXPECT_TRUE(nearBytes(at(*canvas, 4, 5), {255, 255, 255, 255}, 0));
    EXPECT_EQ(at(*canvas, 5, 5)[3], 0);
    EXPECT_EQ(at(*canvas, 1, 1)[3], 0);
    EXPECT_FALSE(canvas->isModified());
}

TEST_F(CanvasMaskTest, AlphaTextureSpreadsCoverageAndLeavesOverBlending)
{
    auto source = canvasOf(leftHalfOpaque);
    auto target = makeCanvas();
    AlphaTextureDraw d;
    d.texture = source->texture->name();
    d.target = target.get();
    OrvCanvas::drawAlphaTexture(d);
    EXPECT_TRUE(nearBytes(at(*target, 1, 1), {255, 255, 255, 255}, 0));
    EXPECT_TRUE(nearBytes(at(*target, 6, 1), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(gl()->glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    gl()->glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    gl()->glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);

    d.reverseColor = true;
    OrvCanvas::drawAlphaTexture(d);
    EXPECT_TRUE(nearBytes(at(*target, 1, 1), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(nearBytes(at(*target, 6, 1), {255, 255, 255, 255}, 0));
    EXPECT_TRUE(target->isModified());
}

TEST_F(CanvasMaskTest, FlipMirrorsPixelsAndContentRect)
{
    struct Case {
        bool vertical;
        OrvRect expected;
    } cases[] = {{true, {10, 60, 30, 80}}, {false, {70, 20, 90, 40}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertical);
        auto big = makeCanvas(100, 100);
        auto scratch = makeCanvas(100, 100);
        big->setContentRect(OrvRect(10, 20, 30, 40), false);
        big->flip(*scratch, c.vertical, 0);
        EXPECT_EQ(big->contentRect.left, c.expected.left);
        EXPECT_EQ(big->contentRect.top, c.expected.top);
        EXPECT_EQ(big->contentRect.right, c.expected.right);
        EXPECT_EQ(big->contentRect.bottom, c.expected.bottom);

        auto canvas = canvasOf(pixelPattern);
        auto small = makeCanvas();
        canvas->setModified(false);
        canvas->setThumbnailStale(false);
        canvas->flip(*small, c.vertical, 0);
        EXPECT_TRUE(canvas->contentRect.isEmpty());
        for (int y = 0; y < kH; y += 3)
            for (int x = 0; x < kW; x += 3) {
                const Bytes expected = c.vertical ? pixelPattern(x, kH - 1 - y) : pixelPattern(kW - 1 - x, y);
                EXPECT_TRUE(nearBytes(at(*canvas, x, y), expected, 0)) << x << "," << y;
            }
        EXPECT_EQ(at(*small, 0, 0)[3], 0);
        EXPECT_TRUE(canvas->isThumbnailStale());
        EXPECT_FALSE(canvas->isModified());
    }
}

TEST_F(CanvasMaskTest, ColourTransformAppliesALookupOrTheIdentity)
{
    OrvTextureManager cache;
    cache.setContext(&context);
    context.textureManager = &cache;
    auto texture = makeTexture(kW, kH, [](int, int) { return Bytes{200, 100, 50, 255}; });
    auto canvas = makeCanvas();
    view->setImageFit(kW, kH, false);
    PlacedDraw d;
    d.texture = texture.get();

    const ColorTransformList identity{ColorTransformEntry{}};
    d.transforms = &identity;
    canvas->drawTexturePlaced(d);
    EXPECT_TRUE(nearBytes(at(*canvas, 3, 3), {200, 100, 50, 255}));

    // A 2-level lookup whose every entry is pure green.
    QImage lookup(4, 2, QImage::Format_RGBA8888);
    lookup.fill(QColor(0, 255, 0));
    const ColorTransformList green{ColorTransformEntry{QStringLiteral("test-lut-green"), lookup}};
    d.transforms = &green;
    canvas->drawTexturePlaced(d);
    EXPECT_TRUE(nearBytes(at(*canvas, 3, 3), {0, 255, 0, 255}));
    context.textureManager = nullptr;
}

// The sRGB decoding curve as a step carries it: a, b, c, d, e, f, g of
// (a x + b)^g + e for x >= d, else c x + f.
const QList<float> kStepSrgbCurve{float(1 / 1.055), float(0.055 / 1.055), float(1 / 12.92), 0.04045f, 0, 0, 2.4f};
const QList<float> kStepLinearCurve{1, 0, 0, 0, 0, 0, 1};
const QList<float> kStepGamma22Curve{1, 0, 0, 0, 0, 0, 2.2f};

double stepSrgbDecode(double v)
{
    return v >= 0.04045 ? std::pow((v + 0.055) / 1.055, 2.4) : v / 12.92;
}

double stepSrgbEncode(double v)
{
    return v >= 0.0031308 ? 1.055 * std::pow(v, 1 / 2.4) - 0.055 : v * 12.92;
}

int stepByte(double v)
{
    return int(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

TEST_F(CanvasMaskTest, ColourTransformAppliesAMatrixBetweenTheSourceCurveAndTheDestinationsInverse)
{
    auto texture = makeTexture(kW, kH, [](int, int) { return Bytes{200, 100, 50, 255}; });
    auto canvas = makeCanvas();
    view->setImageFit(kW, kH, false);
    PlacedDraw d;
    d.texture = texture.get();

    const double r = 200 / 255.0, g = 100 / 255.0, b = 50 / 255.0;
    struct Case {
        const char* name;
        QList<float> matrix; // column-major
        QList<float> source, destination;
        Bytes expected;
    };
    const QList<float> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    const QList<float> swapRedBlue{0, 0, 1, 0, 1, 0, 1, 0, 0};
    const QList<float> redFromGreen{0, 0, 0, 1, 1, 0, 0, 0, 1}; // red out = green in
    const Case cases[] = {
        {"swap through sRGB", swapRedBlue, kStepSrgbCurve, kStepSrgbCurve, {50, 100, 200, 255}},
        {"decode only", identity, kStepGamma22Curve, kStepLinearCurve,
         {stepByte(std::pow(r, 2.2)), stepByte(std::pow(g, 2.2)), stepByte(std::pow(b, 2.2)), 255}},
        {"encode only", identity, kStepLinearCurve, kStepSrgbCurve,
         {stepByte(stepSrgbEncode(r)), stepByte(stepSrgbEncode(g)), stepByte(stepSrgbEncode(b)), 255}},
        {"mix in linear light", redFromGreen, kStepSrgbCurve, kStepGamma22Curve,
         {stepByte(std::pow(stepSrgbDecode(g), 1 / 2.2)), stepByte(std::pow(stepSrgbDecode(g), 1 / 2.2)),
          stepByte(std::pow(stepSrgbDecode(b), 1 / 2.2)), 255}},
    };
    for (const Case& c : cases) {
        ColorTransformEntry step;
        step.matrix = c.matrix;
        step.sourceCurve = c.source;
        step.destinationCurve = c.destination;
        const ColorTransformList steps{step};
        d.transforms = &steps;
        canvas->drawTexturePlaced(d);
        EXPECT_TRUE(nearBytes(at(*canvas, 3, 3), c.expected)) << c.name;
    }

    // A step with a broken curve changes nothing.
    ColorTransformEntry broken;
    broken.matrix = swapRedBlue;
    broken.sourceCurve = kStepSrgbCurve;
    broken.destinationCurve = {0, 0, 0, 0, 0, 0, 0};
    const ColorTransformList brokenSteps{broken};
    d.transforms = &brokenSteps;
    canvas->drawTexturePlaced(d);
    EXPECT_TRUE(nearBytes(at(*canvas, 3, 3), {200, 100, 50, 255}));
}

TEST_F(CanvasMaskTest, ColourTransformReadsALookupCutIntoTiles)
{
    OrvTextureManager cache;
    cache.setContext(&context);
    context.textureManager = &cache;
    auto texture = makeTexture(kW, kH, [](int, int) { return Bytes{200, 100, 50, 255}; });
    auto canvas = makeCanvas();
    view->setImageFit(kW, kH, false);
    PlacedDraw d;
    d.texture = texture.get();

    // Four levels a side in 2 x 2 tiles of 4 x 4: blue level k is tile
    // (k mod 2, k div 2), filled with (85 k, 255 - 85 k, 0).
    QImage lookup(8, 8, QImage::Format_RGBA8888);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int level = (y / 4) * 2 + x / 4;
            lookup.setPixelColor(x, y, QColor(85 * level, 255 - 85 * level, 0));
        }
    }
    const ColorTransformList tiled{ColorTransformEntry{QStringLiteral("test-lut-tiled"), lookup}};
    d.transforms = &tiled;
    canvas->drawTexturePlaced(d);
    // Blue 50 lies between levels 0 and 1.
    EXPECT_TRUE(nearBytes(at(*canvas, 3, 3), {50, 205, 0, 255}));
    context.textureManager = nullptr;
}

} // namespace
} // namespace orv
