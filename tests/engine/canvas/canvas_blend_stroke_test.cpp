#include "BrushModel.pb.h"
#include "CanvasLiveStroke.h"
#include "GLCapabilities.h"
#include "blend_reference.h"
#include "canvas_test_support.h"

#include <QOpenGLContext>
#include <cmath>
#include <functional>
#include <vector>

namespace orv {
namespace {

using Bytes = std::array<int, 4>;
using test::Rgba;

constexpr uint32_t kStrokeColour = 0xFFCC3300u;
constexpr uint32_t kLayerColour = 0xC03366CCu;   // premultiplied when filled
constexpr uint32_t kBackdropColour = 0xFF80A040u;

// The stroke covers the left half fully, the right half not at all.
Bytes halfStroke(int x, int) { return x < 4 ? Bytes{255, 255, 255, 255} : Bytes{0, 0, 0, 0}; }
Bytes columns(int x, int) { return {x * 30, 255 - x * 30, 60, 255}; }

Rgba toRgba(const Bytes& b) { return {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f}; }

Brush plainBrush()
{
    Brush b;
    b.set_ver(40);
    b.set_enginever(1);
    b.set_alpha(1);
    return b;
}

class CanvasBlendStrokeTest : public test::CanvasGLTest {
protected:
    void SetUp() override
    {
        CanvasGLTest::SetUp();
        probeGLCapabilities(QOpenGLContext::currentContext()->extraFunctions());
        // Run a second time as a process of its own with ORV_TEST_NO_FETCH
        // set, so every program is made for a driver that cannot read the
        // framebuffer.
        if (qEnvironmentVariableIsSet("ORV_TEST_NO_FETCH"))
            noFetch = std::make_unique<test::DriverFlagsOverride>(false, false, true);
    }
    void TearDown() override
    {
        noFetch.reset();
        CanvasGLTest::TearDown();
    }

    std::unique_ptr<test::DriverFlagsOverride> noFetch;
};

// Modes GL blending cannot express: the layer with its stroke is blended
// onto the backdrop by the mode's formula.
TEST_F(CanvasBlendStrokeTest, StrokeAndLayerBlendByTheModeFormula)
{
    auto stroke = canvasOf(halfStroke);
    auto layer = makeCanvas();
    layer->fillColor(kLayerColour);
    const Rgba layerPixel = toRgba(at(*layer, 6, 2));
    const Brush brush = plainBrush();
    float vertices[18], texcoords[12];
    ViewTransform::rectToVertices(0, 0, kW, kH, vertices);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, kW, kH), kW, kH, texcoords);
    struct Case {
        int mode;
        int version;
    } cases[] = {{1, 20}, {5, 20}, {9, 20}, {14, 40}, {16, 40}, {22, 40}, {25, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto target = makeCanvas();
        target->fillColor(kBackdropColour);
        const Rgba backdrop = toRgba(at(*target, 0, 0));
        auto backdropScratch = makeCanvas();
        auto scratch = makeCanvas();
        BlendLayerWithStrokeParams p;
        p.layer.source = layer.get();
        p.layer.backdrop = backdropScratch.get();
        p.layer.geometry.vertices = vertices;
        p.layer.geometry.width = kW;
        p.layer.geometry.height = kH;
        p.layer.texcoords = texcoords;
        p.layer.blendMode = c.mode;
        p.layer.creationVersion = c.version;
        p.stroke.brush = &brush;
        p.stroke.context = &context;
        p.stroke.stroke = stroke.get();
        p.stroke.color = kStrokeColour;
        p.scratch = scratch.get();
        target->blendLayerWithStroke(p);
        for (int x : {1, 6}) {
            const Rgba source = x < 4 ? toRgba({204, 51, 0, 255}) : layerPixel;
            const Rgba want = test::compositeReference(c.mode, source, backdrop, false, x, 3);
            const Bytes got = at(*target, x, 3);
            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(got[i] / 255.0f, want[i], 1.0f / 255 + 1e-4f) << "x " << x << " channel " << i;
        }
    }
}

// A grid-form liquify map moves the canvas by its displacement, whether the
// grid deforms or each pixel reads its own displacement.
TEST_F(CanvasBlendStrokeTest, GridLiquifyMapMovesTheCanvas)
{
    auto source = canvasOf(columns);
    auto map = makeCanvas();
    // Three pixels to the right in the red channel, in signed 8-bit steps
    // around 128 (0x80 in green: no vertical move).
    map->fillColor(0xFF838000u);
    for (bool single : {false, true}) {
        SCOPED_TRACE(single);
        auto target = makeCanvas();
        target->clear();
        WarpedDraw d;
        d.matrix = view->getCanvasMvp();
        d.vertices = view->canvasVertices();
        d.texcoords = view->canvasTexcoords();
        d.blendSource = 0;
        d.liquifyMap = map.get();
        d.liquifyVersion = 1;
        d.singleLiquify = single;
        ASSERT_TRUE(target->texture->bindFbo(0, 0));
        source->drawCanvasWarped(d);
        for (int x = 1; x + 3 < kW - 1; ++x)
            EXPECT_TRUE(test::nearBytes(at(*target, x, 4), columns(x + 3, 4), 1)) << x;
    }
}

TEST(BrushCanvasValuesTest, DerivedBrushValues)
{
    Brush b = plainBrush();
    b.set_hollowcolor(int32_t(0x00FF0000));
    b.set_ver(21);
    EXPECT_EQ(hollowColour(b, 0.5f), (std::array<float, 4>{1, 1, 1, 1}));
    b.set_ver(22);
    const auto hollow = hollowColour(b, 0.5f);
    EXPECT_FLOAT_EQ(hollow[0], 0.5f);
    EXPECT_FLOAT_EQ(hollow[1], 0.0f);
    EXPECT_FLOAT_EQ(hollow[3], 0.5f);

    LiveStrokeState state;
    state.textureOffsetX = 3;
    state.textureOffsetY = 4;
    b.set_ver(30);
    EXPECT_EQ(textureOffset(b, &state), (std::array<float, 2>{0, 0}));
    b.set_ver(31);
    b.set_enginever(0);
    EXPECT_EQ(textureOffset(b, &state), (std::array<float, 2>{0, 0}));
    b.set_usetexoffset(true);
    EXPECT_EQ(textureOffset(b, &state), (std::array<float, 2>{3, 4}));
    EXPECT_EQ(textureOffset(b, nullptr), (std::array<float, 2>{0, 0}));

    b.set_texrotangle(90);
    EXPECT_EQ(textureRotation(b, 23), (std::array<float, 2>{0, 1}));
    EXPECT_NEAR(textureRotation(b, 24)[0], 1.0f, 1e-6f);

    b.set_brublendstren(0.4f);
    EXPECT_FLOAT_EQ(blendStrength(b)[0], 0.8f);
    EXPECT_FLOAT_EQ(blendStrength(b)[1], 0.0f);

    b.set_usetex(true);
    EXPECT_TRUE(brushTextureApplies(b, false, 40));
    EXPECT_TRUE(brushTextureApplies(b, true, 23));
    EXPECT_FALSE(brushTextureApplies(b, true, 24));
    b.set_brutexpingpu(true);
    EXPECT_FALSE(brushTextureApplies(b, false, 40));
}

// A merge runs the program without the looks only when the stroke uses
// none of them.
TEST(BrushCanvasValuesTest, PlainMergeOnlyWithoutLooks)
{
    struct Case {
        const char* name;
        std::function<void(Brush&, BrushCanvasDraw&)> change;
        bool plain;
    };
    const std::vector<Case> cases = {
        {"plain", [](Brush&, BrushCanvasDraw&) {}, true},
        {"blend type", [](Brush& b, BrushCanvasDraw&) { b.set_blendtype(BruBlendMode(1)); }, false},
        {"hollow", [](Brush& b, BrushCanvasDraw&) { b.set_hollowval(3); }, false},
        {"repeated", [](Brush& b, BrushCanvasDraw&) { b.set_rendercount(2); }, false},
        {"border", [](Brush& b, BrushCanvasDraw&) { b.set_border(true); }, false},
        {"water edge", [](Brush& b, BrushCanvasDraw&) { b.set_wateredge(true); }, false},
        {"texture", [](Brush& b, BrushCanvasDraw&) { b.set_usetex(true); }, false},
        {"dual brush", [](Brush&, BrushCanvasDraw& d) { d.secondary = true; }, false},
        {"mask layer", [](Brush&, BrushCanvasDraw& d) { d.toMaskLayer = true; }, false},
    };
    for (const Case& c : cases) {
        Brush b = plainBrush();
        BrushCanvasDraw d;
        d.brush = &b;
        d.engineVersion = 40;
        c.change(b, d);
        EXPECT_EQ(mergeIsPlain(d), c.plain) << c.name;
    }
}

} // namespace
} // namespace orv
