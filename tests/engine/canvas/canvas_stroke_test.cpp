#include "DrawModel.pb.h"
#include "GLCapabilities.h"
#include "canvas_test_support.h"
#include "stroke_test_brush.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <algorithm>
#include <array>
#include <vector>

namespace orv {
namespace {

constexpr int kStrokeSide = 64;

class CanvasStrokeTest : public test::CanvasGLTest {
protected:
    void SetUp() override
    {
        CanvasGLTest::SetUp();
        // The engine probes the driver at start-up, before any stroke.
        probeGLCapabilities(QOpenGLContext::currentContext()->extraFunctions());
        view->init(kStrokeSide, kStrokeSide, kStrokeSide, kStrokeSide, 0, 0);
    }

    // Renders the path onto a fresh canvas and returns its pixels.
    std::vector<uint8_t> render(OrvPath& path, const Brush& brush, const MirrorInfo* mirror = nullptr,
                                OrvRect* dirty = nullptr)
    {
        auto canvas = makeCanvas(kStrokeSide, kStrokeSide);
        // New textures start undefined.
        canvas->clear();
        StrokeArgs args;
        args.path = &path;
        args.brush = &brush;
        args.mirror = mirror;
        const OrvRect rect = canvas->drawStroke(args, {});
        if (dirty)
            *dirty = rect;
        std::vector<uint8_t> pixels(kStrokeSide * kStrokeSide * 4);
        EXPECT_TRUE(canvas->getTextureData(pixels.data(), int64_t(pixels.size()), 0, 0, kStrokeSide, kStrokeSide));
        return pixels;
    }

    // Alpha of canvas pixel (x, y down) in GL-ordered read-back.
    static int alphaAt(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return pixels[size_t(((kStrokeSide - 1 - y) * kStrokeSide + x) * 4 + 3)];
    }

    // Painted rows of one column.
    static int columnCoverage(const std::vector<uint8_t>& pixels, int x)
    {
        int rows = 0;
        for (int y = 0; y < kStrokeSide; ++y)
            rows += alphaAt(pixels, x, y) > 127 ? 1 : 0;
        return rows;
    }
};

TEST_F(CanvasStrokeTest, SameRecordRendersByteIdentical)
{
    Brush brush = test::roundBrush(8);
    brush.set_dynamicwidth(0.6f);
    brush.set_dynamicbrushflow(0.5f);
    brush.set_spread(true);
    brush.set_spreadval(1);
    OrvPath a, b;
    test::straightStroke(a, 8, 56, 32, 70);
    test::straightStroke(b, 8, 56, 32, 70);
    const auto first = render(a, brush);
    const auto second = render(b, brush);
    EXPECT_GT(columnCoverage(first, 32), 0);
    int differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i] != second[i] && differing++ < 5)
            ADD_FAILURE() << "byte " << i << " pixel " << (i / 4) % kStrokeSide << ","
                          << (kStrokeSide - 1 - int(i / 4 / kStrokeSide)) << ": " << int(first[i]) << " vs "
                          << int(second[i]);
    EXPECT_EQ(differing, 0);
}

TEST_F(CanvasStrokeTest, StraightStrokeCoversItsBandAndNothingFar)
{
    const Brush brush = test::roundBrush(8);
    OrvPath path;
    test::straightStroke(path, 12, 52, 20, 100);
    OrvRect dirty;
    const auto pixels = render(path, brush, nullptr, &dirty);
    for (int x : {14, 32, 50}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(alphaAt(pixels, x, 20), 255);
        EXPECT_GT(alphaAt(pixels, x, 17), 127);
        EXPECT_GT(alphaAt(pixels, x, 23), 127);
        EXPECT_EQ(alphaAt(pixels, x, 26), 0);
        EXPECT_EQ(alphaAt(pixels, x, 14), 0);
        EXPECT_EQ(alphaAt(pixels, x, 45), 0);
    }
    EXPECT_EQ(alphaAt(pixels, 4, 20), 0);
    EXPECT_EQ(alphaAt(pixels, 60, 20), 0);
    EXPECT_GE(dirty.top, 14);
    EXPECT_LE(dirty.bottom, 26);
}

TEST_F(CanvasStrokeTest, PressureWidensTheBandInOrder)
{
    Brush brush = test::roundBrush(24);
    int previous = 0;
    for (float pressure : {20.0f, 50.0f, 100.0f}) {
        SCOPED_TRACE(pressure);
        OrvPath path;
        test::straightStroke(path, 10, 54, 32, pressure);
        const int width = columnCoverage(render(path, brush), 32);
        // Minimum 10% of the width, rising linearly to the full width.
        EXPECT_NEAR(width, 2.4f + 21.6f * pressure / 100, 2.0f);
        EXPECT_GT(width, previous);
        previous = width;
    }
}

TEST_F(CanvasStrokeTest, MirroredStrokeAppearsAtItsMirrorPosition)
{
    const Brush brush = test::roundBrush(6);
    MirrorInfo mirror;
    mirror.set_mirrortype(2);
    mirror.set_centerx(32);
    mirror.set_centery(32);
    OrvPath path;
    test::straightStroke(path, 6, 20, 10, 100);
    const auto pixels = render(path, brush, &mirror);
    for (int x : {8, 14, 18}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(alphaAt(pixels, x, 10), 255);
        EXPECT_EQ(alphaAt(pixels, 63 - x, 10), 255) << "mirror copy";
        EXPECT_EQ(alphaAt(pixels, x, 53), 0);
    }
    EXPECT_EQ(alphaAt(pixels, 32, 10), 0);
}

// The canvas notes where the stroke drew, so that the next clear costs that
// much: the note holds every painted pixel (mirror copies too), is the
// stroke's own area when there are none, and the clear leaves the whole
// canvas empty either way.
TEST_F(CanvasStrokeTest, TheClearAfterAStrokeEmptiesEveryPixelItPainted)
{
    MirrorInfo mirror;
    mirror.set_mirrortype(2);
    mirror.set_centerx(32);
    mirror.set_centery(32);
    for (const MirrorInfo* m : {static_cast<const MirrorInfo*>(nullptr), static_cast<const MirrorInfo*>(&mirror)}) {
        SCOPED_TRACE(m ? "mirrored" : "plain");
        const Brush brush = test::roundBrush(6);
        OrvPath path;
        test::straightStroke(path, 6, 20, 10, 100);
        auto canvas = makeCanvas(kStrokeSide, kStrokeSide);
        canvas->clear();
        ASSERT_TRUE(canvas->texture->drawnIsEmpty());
        StrokeArgs args;
        args.path = &path;
        args.brush = &brush;
        args.mirror = m;
        canvas->drawStroke(args, {});
        const OrvIntRect noted = canvas->texture->drawnArea();
        std::vector<uint8_t> pixels(kStrokeSide * kStrokeSide * 4);
        ASSERT_TRUE(canvas->getTextureData(pixels.data(), int64_t(pixels.size()), 0, 0, kStrokeSide, kStrokeSide));
        int painted = 0;
        for (int y = 0; y < kStrokeSide; ++y)
            for (int x = 0; x < kStrokeSide; ++x) {
                if (alphaAt(pixels, x, y) == 0)
                    continue;
                ++painted;
                const int glY = kStrokeSide - 1 - y;
                EXPECT_TRUE(x >= noted.left && x < noted.right && glY >= noted.top && glY < noted.bottom)
                    << x << "," << y << " painted outside the noted area";
            }
        EXPECT_GT(painted, 0);
        EXPECT_EQ(canvas->texture->drawnIsWhole(), m != nullptr);
        canvas->clear();
        EXPECT_TRUE(canvas->texture->drawnIsEmpty());
        ASSERT_TRUE(canvas->getTextureData(pixels.data(), int64_t(pixels.size()), 0, 0, kStrokeSide, kStrokeSide));
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), uint8_t(0)), std::ptrdiff_t(pixels.size()));
    }
}

TEST_F(CanvasStrokeTest, DirtyRectContainsEveryChangedPixel)
{
    Brush brush = test::roundBrush(9);
    brush.set_dynamicwidth(0.4f);
    brush.set_spread(true);
    brush.set_spreadval(1.5f);
    brush.set_dynamicrot(180);
    brush.set_roundness(0.5f);
    OrvPath path;
    path.seed(3, false, 38);
    path.setStartPoint(10, 50, 80, 0, 1, 0, -1.0f);
    path.addPoint(30, 12, 0, 0, 90, 0, -1.0f);
    path.addPoint(55, 40, 0, 0, 40, 0, -1.0f);
    OrvRect dirty;
    const auto pixels = render(path, brush, nullptr, &dirty);
    int changed = 0;
    for (int y = 0; y < kStrokeSide; ++y)
        for (int x = 0; x < kStrokeSide; ++x) {
            if (alphaAt(pixels, x, y) == 0)
                continue;
            ++changed;
            EXPECT_TRUE(x >= dirty.left && x < dirty.right && y >= dirty.top && y < dirty.bottom)
                << x << "," << y;
        }
    EXPECT_GT(changed, 100);
}

TEST_F(CanvasStrokeTest, CallbacksReportTheBatchAndTheStrokeEnd)
{
    const Brush brush = test::roundBrush(8);
    OrvPath path;
    test::straightStroke(path, 10, 40, 20, 100);
    auto canvas = makeCanvas(kStrokeSide, kStrokeSide);
    StrokeArgs args;
    args.path = &path;
    args.brush = &brush;
    OrvRect reported;
    float endX = -1;
    double size = 0;
    StrokeCallbacks callbacks;
    callbacks.onDabsRendered = [&](const OrvRect& r, const Brush*, bool, bool, bool, OrvCanvas*, OrvCanvas*) {
        reported = r;
    };
    callbacks.onStrokeEnd = [&](float x, float, const void*, double) { endX = x; };
    callbacks.onStrokeSize = [&](double s) { size = s; };
    const OrvRect rect = canvas->drawStroke(args, callbacks);
    EXPECT_EQ(reported.left, rect.left);
    EXPECT_EQ(reported.right, rect.right);
    EXPECT_EQ(endX, 40.0f);
    EXPECT_DOUBLE_EQ(size, 8.0);
    // Nothing pending: no dabs, an empty rect.
    EXPECT_TRUE(canvas->drawStroke(args, {}).isEmpty());
}

TEST_F(CanvasStrokeTest, FixedFunctionTransmitAddsColourAndKeepsTheLargerAlpha)
{
    test::DriverFlagsOverride noShaderBlend(false, false, false);
    Brush brush = test::roundBrush(8);
    brush.set_ver(10);
    brush.set_hardness(0);
    brush.set_transmit(true);
    brush.set_color(int32_t(0xFFFFFFFFu));
    auto canvas = makeCanvas(kStrokeSide, kStrokeSide);
    canvas->clear();
    StrokeArgs args;
    args.brush = &brush;
    std::array<int, 4> once{}, twice{};
    for (auto* out : {&once, &twice}) {
        OrvPath path;
        test::straightStroke(path, 10, 50, 30, 100);
        args.path = &path;
        canvas->drawStroke(args, {});
        *out = at(*canvas, 30, 27);
    }
    ASSERT_GT(once[3], 0);
    EXPECT_LT(once[3], 255) << "the rim keeps partial coverage";
    EXPECT_EQ(twice[3], once[3]);
    EXPECT_GT(twice[0], once[0]);
}

} // namespace
} // namespace orv
