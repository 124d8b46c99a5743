// The stroke renderer's other routes: smudge and colour mixing (in the
// program through framebuffer fetch, and ping-pong without it), the older
// brush programs of earlier line versions, and the brush's shape and grain
// textures.
#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "EngineServices.h"
#include "GLCapabilities.h"
#include "OrvTextureManager.h"
#include "ShaderManager.h"
#include "canvas_test_support.h"
#include "stroke_test_brush.h"

#include <QDir>
#include <QImage>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <vector>

namespace orv {
namespace {

constexpr int kRoutesSide = 64;

// Texture paths and the smear test as the brush library gives them.
class FakeBrushLibrary : public BrushLibrary {
public:
    BrushWraper* getFirstBrushOfType(int) override { return nullptr; }
    Brush* brushOf(BrushWraper*) override { return nullptr; }
    void setToolType(BrushWraper*, int) override {}
    BrushWraper* newScratchWrapper() override { return nullptr; }
    void resetScratchWrapper(BrushWraper*, int, Brush*, BrushWraper*) override {}
    void setDualWrapper(BrushWraper*, BrushWraper*) override {}
    void setStrokeWrapper(BrushWraper*, BrushWraper*) override {}
    bool needSmearRender(int type, const Brush* brush, bool leaf, bool flag) override
    {
        return type == 1 || (type == 0 && brush->mixcolopen() && !brush->eraser() && !leaf && flag);
    }
    std::string brushTexturePath(const Brush*) override { return grain; }
    std::string brushMaskTexturePath(const Brush*) override { return shape; }

    std::string grain;
    std::string shape;
};

class CanvasStrokeRoutesTest : public test::CanvasGLTest {
protected:
    void SetUp() override
    {
        CanvasGLTest::SetUp();
        probeGLCapabilities(QOpenGLContext::currentContext()->extraFunctions());
        view->init(kRoutesSide, kRoutesSide, kRoutesSide, kRoutesSide, 0, 0);
        textures.setContext(&context);
        context.textureManager = &textures;
        saved = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &library; };
    }
    void TearDown() override
    {
        engineServices().brushLibrary = saved;
        context.textureManager = nullptr;
        CanvasGLTest::TearDown();
    }

    // A smudge stroke from the red half into the blue half along y = 32;
    // returns the target canvas.
    std::unique_ptr<OrvCanvas> smudge(int lineVersion, std::vector<uint8_t>* bytes = nullptr)
    {
        auto target = makeCanvas(kRoutesSide, kRoutesSide);
        auto source = makeCanvas(kRoutesSide, kRoutesSide);
        fillHalves(*target);
        fillHalves(*source);
        Brush brush = test::roundBrush(12);
        brush.set_smearstrength(1);
        StrokeArgs args;
        OrvPath path;
        args.path = &path;
        args.brush = &brush;
        args.sourceCanvas = source.get();
        args.brushType = 1;
        args.lineVersion = lineVersion;
        // Points arrive one at a time, as while drawing.
        path.seed(7, false, 38);
        path.setStartPoint(20, 32, 100, 0, 1, 0, -1.0f);
        for (int x = 22; x <= 50; x += 2) {
            path.addPoint(float(x), 32, 0, 0, 100, 0, -1.0f);
            target->drawStroke(args, {});
        }
        if (bytes) {
            bytes->resize(kRoutesSide * kRoutesSide * 4);
            EXPECT_TRUE(target->getTextureData(bytes->data(), int64_t(bytes->size()), 0, 0, kRoutesSide, kRoutesSide));
        }
        return target;
    }

    void fillHalves(OrvCanvas& canvas)
    {
        auto halves = makeTexture(kRoutesSide, kRoutesSide, [](int x, int) {
            return x < kRoutesSide / 2 ? std::array<int, 4>{255, 0, 0, 255} : std::array<int, 4>{0, 0, 255, 255};
        });
        OrvCanvas from(&context);
        from.init(halves.get(), 0, false);
        canvas.copyRectFrom(from, 0, 0, kRoutesSide, kRoutesSide);
        from.init(nullptr, 0, false);
    }

    // Writes a kRoutesSide-independent image as a file the texture cache reads.
    std::string writeImage(const QString& name, const QImage& image)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path.toStdString();
    }

    std::vector<uint8_t> render(const Brush& brush, int lineVersion, float y = 32)
    {
        auto canvas = makeCanvas(kRoutesSide, kRoutesSide);
        canvas->clear();
        OrvPath path;
        test::straightStroke(path, 10, 54, y, 100);
        StrokeArgs args;
        args.path = &path;
        args.brush = &brush;
        args.lineVersion = lineVersion;
        canvas->drawStroke(args, {});
        std::vector<uint8_t> pixels(kRoutesSide * kRoutesSide * 4);
        EXPECT_TRUE(canvas->getTextureData(pixels.data(), int64_t(pixels.size()), 0, 0, kRoutesSide, kRoutesSide));
        return pixels;
    }

    static int alphaAt(const std::vector<uint8_t>& p, int x, int y)
    {
        return p[size_t(((kRoutesSide - 1 - y) * kRoutesSide + x) * 4 + 3)];
    }

    // Red dragged right of the border: the pixels just past x = 32 on the
    // stroke's row turn red, the rows far from it stay blue.
    void expectRedDraggedIntoBlue(OrvCanvas& target)
    {
        const auto dragged = at(target, 36, 32);
        EXPECT_GT(dragged[0], 100) << "red carried past the border";
        EXPECT_LT(dragged[2], 200);
        EXPECT_TRUE(test::nearBytes(at(target, 36, 5), {0, 0, 255, 255}));
        EXPECT_TRUE(test::nearBytes(at(target, 10, 32), {255, 0, 0, 255}));
    }


    OrvTextureManager textures;
    FakeBrushLibrary library;
    std::function<BrushLibrary*()> saved;
    QTemporaryDir dir;
};

TEST_F(CanvasStrokeRoutesTest, SmudgeDragsColourAlongTheStroke)
{
    ASSERT_TRUE(glCapabilities().extFetch) << "this driver reads the framebuffer";
    // 13: the second-generation program; 38: the current one.
    for (int version : {13, 38}) {
        SCOPED_TRACE(version);
        auto target = smudge(version);
        expectRedDraggedIntoBlue(*target);
    }
}

TEST_F(CanvasStrokeRoutesTest, SmudgeWithoutFramebufferReadsDragsThroughTheSourceCanvas)
{
    test::DriverFlagsOverride noFetch(false, false, false);
    for (int version : {15, 38}) {
        SCOPED_TRACE(version);
        auto target = smudge(version);
        expectRedDraggedIntoBlue(*target);
    }
}

TEST_F(CanvasStrokeRoutesTest, PingPongSmudgeDrawsEveryThirdDab)
{
    // Dabs 12 px apart over a red ramp: each drawn dab lays down the red of
    // the dab before it. Dab 0 picks up where it lies, dabs 1, 2 and 4 are
    // skipped, dab 3 is drawn.
    test::DriverFlagsOverride noFetch(false, false, false);
    auto ramp = makeTexture(kRoutesSide, kRoutesSide, [](int x, int) { return std::array<int, 4>{x * 4, 0, 0, 255}; });
    for (int version : {7, 15, 38}) {
        SCOPED_TRACE(version);
        auto target = makeCanvas(kRoutesSide, kRoutesSide);
        auto source = makeCanvas(kRoutesSide, kRoutesSide);
        OrvCanvas from(&context);
        from.init(ramp.get(), 0, false);
        target->copyRectFrom(from, 0, 0, kRoutesSide, kRoutesSide);
        source->copyRectFrom(from, 0, 0, kRoutesSide, kRoutesSide);
        from.init(nullptr, 0, false);
        Brush brush = test::roundBrush(6);
        brush.set_spacing(2);
        brush.set_smearstrength(1);
        OrvPath path;
        test::straightStroke(path, 6, 60, 32, 100);
        StrokeArgs args;
        args.path = &path;
        args.brush = &brush;
        args.sourceCanvas = source.get();
        args.brushType = 1;
        args.lineVersion = version;
        target->drawStroke(args, {});
        const int centres[] = {6, 18, 30, 42, 54};
        for (int k = 0; k < 5; ++k) {
            const int red = at(*target, centres[k], 32)[0];
            if (k == 3)
                EXPECT_NEAR(red, (centres[k] - 12) * 4, 12) << "dab " << k;
            else
                EXPECT_NEAR(red, centres[k] * 4, 2) << "dab " << k;
        }
    }
}

TEST_F(CanvasStrokeRoutesTest, SmudgeReplaysByteIdentical)
{
    std::vector<uint8_t> first, second;
    smudge(38, &first);
    smudge(38, &second);
    EXPECT_EQ(first, second);
}

TEST_F(CanvasStrokeRoutesTest, ColourMixingBrushBlendsItsColourIntoTheCanvas)
{
    Brush brush = test::roundBrush(12);
    brush.set_mixcolopen(true);
    brush.set_mixcolstren(1);
    brush.set_mixcollen(1);
    brush.set_color(int32_t(0xFF00FF00u));
    // In the program through framebuffer reads, and ping-pong without them.
    for (bool fetch : {true, false}) {
        SCOPED_TRACE(fetch);
        std::unique_ptr<test::DriverFlagsOverride> flags;
        if (!fetch)
            flags = std::make_unique<test::DriverFlagsOverride>(false, false, false);
        auto target = makeCanvas(kRoutesSide, kRoutesSide);
        auto source = makeCanvas(kRoutesSide, kRoutesSide);
        fillHalves(*target);
        fillHalves(*source);
        OrvPath path;
        test::straightStroke(path, 8, 24, 32, 100);
        StrokeArgs args;
        args.path = &path;
        args.brush = &brush;
        args.sourceCanvas = source.get();
        target->drawStroke(args, {});
        const auto mixed = at(*target, 16, 32);
        EXPECT_GT(mixed[1], 100) << "green mixed in";
        EXPECT_TRUE(test::nearBytes(at(*target, 16, 5), {255, 0, 0, 255}));
    }
}

TEST_F(CanvasStrokeRoutesTest, OlderLineVersionsCoverTheirBand)
{
    // 7: first-generation renderer; 10 and 13: the second-generation program.
    for (int version : {7, 10, 13}) {
        SCOPED_TRACE(version);
        const auto pixels = render(test::roundBrush(8), version);
        for (int x : {16, 32, 48}) {
            EXPECT_GT(alphaAt(pixels, x, 32), 200);
            EXPECT_GT(alphaAt(pixels, x, 30), 127);
            EXPECT_EQ(alphaAt(pixels, x, 40), 0);
            EXPECT_EQ(alphaAt(pixels, x, 24), 0);
        }
        EXPECT_EQ(alphaAt(pixels, 2, 32), 0);
        EXPECT_EQ(render(test::roundBrush(8), version), pixels) << "replay";
    }
}

TEST_F(CanvasStrokeRoutesTest, OlderProgramsSquashOldEngineDabsByTheirRoundness)
{
    // Up to line version 10 the dab quad is square and the program applies
    // the roundness: a 16 px brush of roundness 0.5 paints an 8 px band.
    Brush brush = test::roundBrush(16);
    brush.set_enginever(0);
    brush.set_ver(10);
    brush.set_roundness(0.5f);
    for (int version : {7, 10}) {
        SCOPED_TRACE(version);
        const auto pixels = render(brush, version);
        int rows = 0;
        for (int y = 0; y < kRoutesSide; ++y)
            rows += alphaAt(pixels, 32, y) > 127 ? 1 : 0;
        EXPECT_NEAR(rows, 8, 1.5);
    }
}

TEST_F(CanvasStrokeRoutesTest, GrainTextureModulatesCoverage)
{
    // Vertical stripes, 4 px white then 4 px black.
    QImage stripes(16, 16, QImage::Format_RGBA8888);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            stripes.setPixelColor(x, y, (x / 4) % 2 ? Qt::black : Qt::white);
    library.grain = writeImage(QStringLiteral("grain.png"), stripes);
    Brush brush = test::roundBrush(16);
    brush.set_usetex(true);
    brush.set_depth(1);
    brush.set_texblendtype(BruTexBlendMode(0));
    const auto pixels = render(brush, 38);
    int low = 255, high = 0;
    for (int x = 16; x < 48; ++x) {
        low = std::min(low, alphaAt(pixels, x, 32));
        high = std::max(high, alphaAt(pixels, x, 32));
    }
    EXPECT_GT(high, 200);
    EXPECT_LT(low, 60) << "the dark stripes hold the paint back";
    EXPECT_EQ(render(brush, 38), pixels) << "replay";
}

TEST_F(CanvasStrokeRoutesTest, ShapeTextureGivesTheDabItsShape)
{
    // A shape whose visible part is a thin horizontal bar: the stroke along
    // x is a thin line, much thinner than the round tip of the same size.
    QImage bar(32, 32, QImage::Format_RGBA8888);
    bar.fill(Qt::transparent);
    for (int y = 14; y < 18; ++y)
        for (int x = 0; x < 32; ++x)
            bar.setPixelColor(x, y, Qt::black);
    library.shape = writeImage(QStringLiteral("bar.png"), bar);
    Brush brush = test::roundBrush(16);
    brush.set_useshape(true);
    const auto pixels = render(brush, 38);
    int rows = 0;
    for (int y = 0; y < kRoutesSide; ++y)
        rows += alphaAt(pixels, 32, y) > 127 ? 1 : 0;
    EXPECT_GE(rows, 1);
    EXPECT_LE(rows, 4);
}

TEST_F(CanvasStrokeRoutesTest, DaturaLiquifyStrokeDisplacesItsReflectionToo)
{
    auto target = makeCanvas(kRoutesSide, kRoutesSide, RGBA16F);
    auto source = makeCanvas(kRoutesSide, kRoutesSide, RGBA16F);
    target->clear();
    source->clear();
    Brush brush;
    brush.set_width(6);
    brush.set_smearstrength(1);
    MirrorInfo mirror;
    mirror.set_mirrortype(5);
    mirror.set_daturacount(1);
    mirror.set_centerx(32);
    mirror.set_centery(32);
    OrvPath path;
    path.seed(1, false, 38);
    path.setStartPoint(4, 16, 100, 0, 1, 0, -1.0f);
    path.addPoint(14, 16, 0, 0, 100, 0, -1.0f);
    StrokeArgs args;
    args.sourceCanvas = source.get();
    args.path = &path;
    args.brush = &brush;
    args.brushType = 2;
    args.liquifyVersion = 4;
    args.mirror = &mirror;
    const OrvRect dirty = target->drawStroke(args, {});
    // The stroke and its reflection across x = 32.
    EXPECT_LE(dirty.left, 4 - 3);
    EXPECT_GE(dirty.right, 64 - 4 + 3);
    EXPECT_LE(dirty.top, 16 - 3);
    EXPECT_LE(dirty.bottom, 16 + 3 + 4) << "no copies below the stroke";
    // The map moved on both sides.
    EXPECT_NE(at(*target, 10, 16), at(*target, 32, 16));
    EXPECT_NE(at(*target, 54, 16), at(*target, 32, 16));
}

TEST_F(CanvasStrokeRoutesTest, WarmUpBuildsTheProgramTheStrokeUses)
{
    // Features no other test asks for, so the variant is new here.
    Brush brush = test::roundBrush(8);
    brush.set_hollowval(0.4f);
    brush.set_holalpind(true);
    brush.set_texsampcenter(true);
    ShaderManager& programs = *ShaderManager::getInstance();
    const size_t before = programs.brushVariantCount();
    prepareBrushShader(&brush, false, 0, 38, false, false, 2);
    EXPECT_EQ(programs.brushVariantCount(), before + 1);
    render(brush, 38);
    EXPECT_EQ(programs.brushVariantCount(), before + 1) << "the stroke found it built";
    prepareBrushShader(nullptr, false, 0, 38, false, false, 2);
    prepareBrushShader(&brush, false, 0, 13, false, false, 2);
    EXPECT_EQ(programs.brushVariantCount(), before + 1);
}

TEST_F(CanvasStrokeRoutesTest, StrokeBufferIsLaidOverTheTargetInTheBrushColour)
{
    // The stroke buffer holds coverage; the brush colour comes with the draw.
    auto stroke = makeCanvas(kRoutesSide, kRoutesSide);
    stroke->clear();
    Brush brush = test::roundBrush(8);
    OrvPath path;
    test::straightStroke(path, 10, 54, 32, 100);
    StrokeArgs args;
    args.path = &path;
    args.brush = &brush;
    stroke->drawStroke(args, {});
    auto target = makeCanvas(kRoutesSide, kRoutesSide);
    target->fillColor(0xFF0000FFu);
    ASSERT_TRUE(target->texture->bindFbo(0, 0));
    StrokeBufferDraw d;
    d.brush = &brush;
    d.color = 0xFFFF0000u;
    d.path = &path;
    d.matrix = view->getCanvasMvp();
    d.vertices = view->canvasVertices();
    d.texcoords = view->canvasTexcoords();
    stroke->drawStrokeBuffer(d);
    EXPECT_TRUE(test::nearBytes(at(*target, 32, 32), {255, 0, 0, 255}));
    EXPECT_TRUE(test::nearBytes(at(*target, 32, 10), {0, 0, 255, 255})) << "blue kept away from the stroke";
    GLboolean blending = GL_TRUE;
    gl()->glGetBooleanv(GL_BLEND, &blending);
    EXPECT_FALSE(blending);

    // An eraser's buffer shows as grey.
    target->clear();
    ASSERT_TRUE(target->texture->bindFbo(0, 0));
    d.eraser = true;
    stroke->drawStrokeBuffer(d);
    EXPECT_TRUE(test::nearBytes(at(*target, 32, 32), {128, 128, 128, 255}));
    EXPECT_EQ(at(*target, 32, 10)[3], 0);
}

} // namespace
} // namespace orv
