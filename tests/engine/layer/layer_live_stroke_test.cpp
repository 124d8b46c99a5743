#include "BrushModel.pb.h"
#include "GLCapabilities.h"
#include "GLTexture.h"
#include "LayerCompositor.h"
#include "LayerCompositorLive.h"
#include "OrvCanvas.h"
#include "ViewTransform.h"
#include "layer_test_support.h"
#include "shader_test_support.h"

#include <QOpenGLContext>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using orv::test::LayerTreeHarness;
using Bytes = std::array<int, 4>;

constexpr int kLiveStrokeSide = 8;
constexpr uint32_t kStrokeRed = 0xFFFF0000u;

// Canvas pixel (x, y down) -> premultiplied bytes.
using Pattern = Bytes (*)(int x, int y);

Bytes leftHalf(int x, int) { return x < 4 ? Bytes{255, 255, 255, 255} : Bytes{0, 0, 0, 0}; }
Bytes everywhere(int, int) { return {255, 255, 255, 255}; }
Bytes blueFromColumn2(int x, int) { return x < 2 ? Bytes{0, 0, 0, 0} : Bytes{0, 0, 255, 255}; }
Bytes halfBlue(int, int) { return {0, 0, 128, 128}; }
Bytes opaqueBlue(int, int) { return {0, 0, 255, 255}; }
Bytes greenish(int x, int y) { return {10 * x, 200, 10 * y, 255}; }

Brush plainBrush()
{
    Brush b;
    b.set_ver(40);
    b.set_enginever(1);
    b.set_alpha(1);
    b.set_fillalpha(1);
    b.set_color(int32_t(kStrokeRed));
    return b;
}

class LayerLiveStrokeTest : public orv::test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        probeGLCapabilities(QOpenGLContext::currentContext()->extraFunctions());
        // Run a second time as a process of its own with ORV_TEST_NO_FETCH
        // set, so every program is made for a driver that cannot read the
        // framebuffer.
        if (qEnvironmentVariableIsSet("ORV_TEST_NO_FETCH"))
            noFetch = std::make_unique<orv::test::DriverFlagsOverride>(false, false, true);
        view = std::make_unique<ViewTransform>(h.context.get());
        view->init(kLiveStrokeSide, kLiveStrokeSide, kLiveStrokeSide, kLiveStrokeSide, 0, 0);
        h.context->viewTransform = view.get();
        ViewTransform::rectToVertices(0, 0, kLiveStrokeSide, kLiveStrokeSide, vertices);
        ViewTransform::rectToTexcoords(OrvRect(0, 0, kLiveStrokeSide, kLiveStrokeSide), kLiveStrokeSide,
                                       kLiveStrokeSide, texcoords);
    }
    void TearDown() override
    {
        noFetch.reset();
        gl()->glDisable(GL_BLEND);
        gl()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        h.context->viewTransform = nullptr;
    }

    std::unique_ptr<OrvCanvas> canvas(Pattern pattern, int format = 0, bool mask = false)
    {
        auto c = std::make_unique<OrvCanvas>(h.context.get());
        c->isMask = mask;
        EXPECT_TRUE(c->resize(kLiveStrokeSide, kLiveStrokeSide, format));
        const int channels = format == 2 ? 1 : 4;
        std::vector<uint8_t> pixels(size_t(kLiveStrokeSide * kLiveStrokeSide * channels));
        for (int y = 0; y < kLiveStrokeSide; ++y)
            for (int x = 0; x < kLiveStrokeSide; ++x) {
                const Bytes b = pattern(x, y);
                // GL row 0 is the bottom canvas row.
                const size_t at = size_t(((kLiveStrokeSide - 1 - y) * kLiveStrokeSide + x) * channels);
                for (int i = 0; i < channels; ++i)
                    pixels[at + size_t(i)] = uint8_t(b[size_t(i)]);
            }
        EXPECT_TRUE(c->setTextureData(pixels.data(), int64_t(pixels.size()), 0, 0, kLiveStrokeSide, kLiveStrokeSide));
        return c;
    }

    static Bytes at(OrvCanvas& c, int x, int y)
    {
        const QImage rows = orv::test::readTextureRows(*c.texture);
        return orv::test::bytesAt(rows, x, kLiveStrokeSide - 1 - y);
    }

    LayerBlendInfo info(const OrvCanvas& layer, bool lockAlpha = false) const
    {
        LayerBlendInfo i;
        i.textureId = int32_t(layer.texture->name());
        i.lockAlpha = lockAlpha;
        i.width = i.height = kLiveStrokeSide;
        return i;
    }

    // The layer with the stroke over a white backdrop.
    std::unique_ptr<OrvCanvas> showLive(LiveStrokeParams p)
    {
        auto target = canvas([](int, int) { return Bytes{255, 255, 255, 255}; });
        EXPECT_TRUE(target->texture->bindFbo(kLiveStrokeSide, kLiveStrokeSide));
        p.vertices = vertices;
        p.texcoords = texcoords;
        h.manager->compositor->drawLiveStroke(p);
        return target;
    }

    std::unique_ptr<orv::test::DriverFlagsOverride> noFetch;
    LayerTreeHarness h;
    std::unique_ptr<ViewTransform> view;
    float vertices[18];
    float texcoords[12];
};

::testing::AssertionResult near(const Bytes& got, const Bytes& want, int tolerance = 2)
{
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(got[i] - want[i]) > tolerance)
            return ::testing::AssertionFailure() << "got " << got[0] << "," << got[1] << "," << got[2] << ","
                                                 << got[3] << " want " << want[0] << "," << want[1] << ","
                                                 << want[2] << "," << want[3];
    return ::testing::AssertionSuccess();
}

// Every brush-canvas program shows the stroke colour where the stroke
// covers and the layer elsewhere.
TEST_F(LayerLiveStrokeTest, StrokeShowsOverTheLayerInEveryProgram)
{
    struct Case {
        const char* name;
        int lineType;
        int version;
    } cases[] = {{"current", 0, 38}, {"oldest", 0, 10}, {"leaf", 4, 38}, {"leaf-solid", 5, 30}};
    const Brush brush = plainBrush();
    auto layer = canvas(halfBlue);
    auto stroke = canvas(leftHalf);
    auto strokeMask = canvas(everywhere);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveStrokeParams p;
        p.brush = &brush;
        p.layer = info(*layer);
        p.stroke = stroke.get();
        p.strokeMask = strokeMask.get();
        p.color = kStrokeRed;
        p.lineType = c.lineType;
        p.engineVersion = c.version;
        auto shown = showLive(p);
        EXPECT_TRUE(near(at(*shown, 1, 3), {255, 0, 0, 255}));
        // Half-transparent blue over white.
        EXPECT_TRUE(near(at(*shown, 6, 3), {127, 127, 255, 255}));
    }
}

struct LiveCase {
    const char* name;
    bool eraser;
    bool lockAlpha;
    float opacity;
    Bytes column0, column3, column6;
};

TEST_F(LayerLiveStrokeTest, EraserLockAlphaAndOpacity)
{
    const LiveCase cases[] = {
        {"paint", false, false, 1, {255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}},
        {"erase", true, false, 1, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 255, 255}},
        {"lock", false, true, 1, {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}},
        {"half", false, false, 0.5f, {255, 127, 127, 255}, {255, 127, 127, 255}, {127, 127, 255, 255}},
    };
    Brush brush = plainBrush();
    auto layer = canvas(blueFromColumn2);
    auto stroke = canvas(leftHalf);
    for (const LiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        brush.set_eraser(c.eraser);
        LiveStrokeParams p;
        p.brush = &brush;
        p.layer = info(*layer, c.lockAlpha);
        p.stroke = stroke.get();
        p.color = kStrokeRed;
        p.eraser = c.eraser;
        p.opacity = c.opacity;
        auto shown = showLive(p);
        EXPECT_TRUE(near(at(*shown, 0, 2), c.column0));
        EXPECT_TRUE(near(at(*shown, 3, 2), c.column3));
        EXPECT_TRUE(near(at(*shown, 6, 2), c.column6));
    }
}

TEST_F(LayerLiveStrokeTest, LayerMaskLimitsTheShownLayer)
{
    const Brush brush = plainBrush();
    auto layer = canvas(opaqueBlue);
    auto stroke = canvas(leftHalf);
    // The mask hides the bottom half.
    auto mask = canvas([](int, int y) { return y < 4 ? Bytes{255, 0, 0, 0} : Bytes{0, 0, 0, 0}; }, 2, true);
    LiveStrokeParams p;
    p.brush = &brush;
    p.layer = info(*layer);
    p.layer.maskEnabled = true;
    p.layer.maskTextureId = int32_t(mask->texture->name());
    p.stroke = stroke.get();
    p.color = kStrokeRed;
    auto shown = showLive(p);
    EXPECT_TRUE(near(at(*shown, 1, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(*shown, 6, 1), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(*shown, 1, 6), {255, 255, 255, 255}));
    EXPECT_TRUE(near(at(*shown, 6, 6), {255, 255, 255, 255}));
}

// What a merge writes inside and outside the rectangle (2, 2)-(6, 6).
void expectOnlyInside(OrvCanvas& layer, const Bytes& inside, const Bytes& outside,
                      Bytes (*read)(OrvCanvas&, int, int))
{
    for (int y = 0; y < kLiveStrokeSide; ++y)
        for (int x = 0; x < kLiveStrokeSide; ++x) {
            const bool in = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_TRUE(near(read(layer, x, y), in ? inside : outside)) << x << "," << y;
        }
}

struct MergeCase {
    const char* name;
    bool eraser;
    int lineType;
    int version;
    Bytes inside;
};

TEST_F(LayerLiveStrokeTest, MergeWritesTheStrokeWithinTheRectangleOnly)
{
    const MergeCase cases[] = {
        {"current", false, 0, 38, {255, 0, 0, 255}}, {"oldest", false, 0, 10, {255, 0, 0, 255}},
        {"leaf", false, 4, 38, {255, 0, 0, 255}},    {"eraser", true, 0, 38, {0, 0, 0, 0}},
        {"leaf-eraser", true, 5, 38, {0, 0, 0, 0}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Brush brush = plainBrush();
        brush.set_eraser(c.eraser);
        auto layer = canvas(opaqueBlue);
        auto stroke = canvas(everywhere);
        auto strokeMask = canvas(everywhere);
        auto scratch = canvas(greenish);
        StrokeMergeParams p;
        p.brush = &brush;
        p.layer = layer.get();
        p.stroke = stroke.get();
        p.strokeMask = strokeMask.get();
        p.scratch = scratch.get();
        p.rect = OrvRect(2, 2, 6, 6);
        p.lineType = c.lineType;
        p.engineVersion = c.version;
        h.manager->compositor->mergeStroke(p);
        expectOnlyInside(*layer, c.inside, {0, 0, 255, 255}, at);
        EXPECT_TRUE(near(at(*scratch, 0, 0), {0, 0, 0, 0})) << "scratch cleared";
    }
}

TEST_F(LayerLiveStrokeTest, MergeKeepsLockedAlpha)
{
    const Brush brush = plainBrush();
    auto layer = canvas(blueFromColumn2);
    auto stroke = canvas(everywhere);
    auto scratch = canvas(everywhere);
    StrokeMergeParams p;
    p.brush = &brush;
    p.layer = layer.get();
    p.lockAlpha = true;
    p.stroke = stroke.get();
    p.strokeMask = stroke.get();
    p.scratch = scratch.get();
    p.rect = OrvRect(0, 0, kLiveStrokeSide, kLiveStrokeSide);
    h.manager->compositor->mergeStroke(p);
    EXPECT_TRUE(near(at(*layer, 0, 4), {0, 0, 0, 0}));
    EXPECT_TRUE(near(at(*layer, 4, 4), {255, 0, 0, 255}));
}

TEST_F(LayerLiveStrokeTest, CopyModeCopiesTheStrokeMaskExactly)
{
    const Brush brush = plainBrush();
    auto layer = canvas(opaqueBlue);
    auto source = canvas(greenish);
    auto scratch = canvas(everywhere);
    StrokeMergeParams p;
    p.brush = &brush;
    p.layer = layer.get();
    p.stroke = scratch.get();
    p.strokeMask = source.get();
    p.scratch = scratch.get();
    p.rect = OrvRect(2, 2, 6, 6);
    p.copyMode = true;
    h.manager->compositor->mergeStroke(p);
    for (int y = 0; y < kLiveStrokeSide; ++y)
        for (int x = 0; x < kLiveStrokeSide; ++x) {
            const bool in = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_EQ(at(*layer, x, y), in ? greenish(x, y) : opaqueBlue(x, y)) << x << "," << y;
        }
}

TEST_F(LayerLiveStrokeTest, OverModeLaysTheStrokeMaskOverTheLayer)
{
    const Brush brush = plainBrush();
    auto layer = canvas(opaqueBlue);
    auto colour = canvas([](int, int) { return Bytes{128, 0, 0, 128}; });
    auto scratch = canvas(everywhere);
    StrokeMergeParams p;
    p.brush = &brush;
    p.layer = layer.get();
    p.stroke = scratch.get();
    p.strokeMask = colour.get();
    p.scratch = scratch.get();
    p.rect = OrvRect(2, 2, 6, 6);
    p.overMode = true;
    h.manager->compositor->mergeStroke(p);
    expectOnlyInside(*layer, {128, 0, 127, 255}, {0, 0, 255, 255}, at);
}

// Painting on a mask moves it toward the brush colour's brightness.
TEST_F(LayerLiveStrokeTest, MergeIntoAMaskCanvas)
{
    for (uint32_t colour : {0xFF000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(colour);
        Brush brush = plainBrush();
        brush.set_color(int32_t(colour));
        auto mask = canvas([](int, int) { return Bytes{128, 0, 0, 0}; }, 2, true);
        auto stroke = canvas(everywhere);
        auto scratch = canvas(everywhere);
        StrokeMergeParams p;
        p.brush = &brush;
        p.layer = mask.get();
        p.stroke = stroke.get();
        p.strokeMask = stroke.get();
        p.scratch = scratch.get();
        p.rect = OrvRect(2, 2, 6, 6);
        h.manager->compositor->mergeStroke(p);
        const int painted = colour == 0xFF000000u ? 0 : 255;
        EXPECT_NEAR(at(*mask, 3, 3)[0], painted, 1);
        EXPECT_NEAR(at(*mask, 7, 7)[0], 128, 1);
    }
}

TEST_F(LayerLiveStrokeTest, LeafBlurSoftensTheMergedLeaf)
{
    Brush brush = plainBrush();
    brush.set_blurstep(1);
    brush.set_blursize(2);
    auto layer = canvas(opaqueBlue);
    // A leaf filling the middle columns.
    auto stroke = canvas([](int x, int) { return x >= 2 && x < 6 ? Bytes{255, 255, 255, 255} : Bytes{}; });
    auto strokeMask = canvas(everywhere);
    auto scratch = canvas(everywhere);
    StrokeMergeParams p;
    p.brush = &brush;
    p.layer = layer.get();
    p.stroke = stroke.get();
    p.strokeMask = strokeMask.get();
    p.scratch = scratch.get();
    p.rect = OrvRect(0, 0, kLiveStrokeSide, kLiveStrokeSide);
    p.lineType = 4;
    h.manager->compositor->mergeStroke(p);
    const Bytes edge = at(*layer, 1, 4);
    const Bytes centre = at(*layer, 4, 4);
    EXPECT_GT(centre[0], edge[0]) << "the leaf's colour fades out across its edge";
    EXPECT_GT(edge[0], 0) << "the blur spreads beyond the leaf";
    EXPECT_EQ(edge[3], 255);
    EXPECT_TRUE(near(at(*stroke, 4, 4), {0, 0, 0, 0})) << "stroke canvases are cleared";
}

TEST_F(LayerLiveStrokeTest, LiquifyPreviewDrawsTheMeshInsideItsRegion)
{
    constexpr int kMap = 60;
    OrvCanvas map(h.context.get());
    ASSERT_TRUE(map.resize(kMap, kMap, 0));
    map.clear();
    OrvCanvas target(h.context.get());
    ASSERT_TRUE(target.resize(kMap, kMap, 0));
    target.clear();
    ASSERT_TRUE(target.texture->bindFbo(kMap, kMap));
    float region[18];
    ViewTransform::rectToVertices(0, 0, 30, 30, region);
    LiquifyPreviewParams p;
    p.matrix = ViewTransform::pixelOrtho(kMap, kMap);
    p.regionVertices = region;
    p.map = &map;
    p.percent = 0; // the mesh at rest
    p.canvasWidth = p.canvasHeight = kMap;
    h.manager->compositor->drawLiquifyPreview(p);
    const QImage rows = orv::test::readTextureRows(*target.texture);
    auto alphaAt = [&](int x, int y) { return orv::test::bytesAt(rows, x, kMap - 1 - y)[3]; };
    // Lines every five cells of 5 px: at 0 and 25 across the covered 40 px.
    int onLine = 0;
    for (int y = 2; y < 38; ++y)
        onLine += std::max(alphaAt(25, y), alphaAt(24, y)) > 0 ? 1 : 0;
    EXPECT_GT(onLine, 30);
    EXPECT_EQ(alphaAt(12, 12), 0);
    EXPECT_EQ(alphaAt(50, 55), 0) << "outside the region";
}

} // namespace
