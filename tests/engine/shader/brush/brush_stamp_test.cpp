#include "BrushDabBatch.h"
#include "BrushModel.pb.h"
#include "PendingBrushShader.h"
#include "ShaderManager.h"
#include "blend_reference.h"
#include "brush_dab_reference.h"
#include "shader_test_support.h"

#include <algorithm>
#include <cmath>

namespace orv {
namespace {
using test::cpuCoverage;
using test::kCoverageTolerance;
using test::DabCase;
using test::Rgba;

constexpr int kStampSize = 32;
constexpr float kPi = 3.14159265f;

Rgba pixelOf(const QImage& rows, int x, int y)
{
    const auto b = test::bytesAt(rows, x, y);
    return {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
}

Rgba over(const Rgba& src, const Rgba& dst)
{
    Rgba out;
    for (size_t i = 0; i < 4; ++i)
        out[i] = src[i] + dst[i] * (1 - src[3]);
    return out;
}

class BrushStampTest : public test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        canvas = std::make_unique<GLTexture>(&context);
        ASSERT_TRUE(canvas->create(kStampSize, kStampSize, RGBA8));
        mvp.ortho(0, kStampSize, 0, kStampSize, -1, 1);
    }

    void TearDown() override { gl()->glDisable(GL_BLEND); }

    static Brush roundBrush(const DabCase& c)
    {
        Brush b;
        b.set_alpha(1);
        b.set_color(int32_t(0xFF3366CCu));
        b.set_square(c.square);
        return b;
    }

    std::unique_ptr<BrushShader2> build(const Brush& brush, BrushStampRequest request)
    {
        request.strokeVersion = 40;
        fillBrushStampRequest(request, brush);
        const ShaderVariant v = brushShaderVariant(request);
        request.fragmentDefines = v.fragmentDefines;
        request.vertexDefines = v.vertexDefines;
        auto shader = std::make_unique<BrushShader2>(request);
        EXPECT_TRUE(shader->isBuilt()) << shader->logText().toStdString();
        return shader;
    }

    void fill(const Rgba& c)
    {
        ASSERT_TRUE(canvas->bindFbo());
        gl()->glClearColor(c[0], c[1], c[2], c[3]);
        gl()->glClear(GL_COLOR_BUFFER_BIT);
        gl()->glClearColor(0, 0, 0, 0);
    }

    // Draws one dab into the bound framebuffer.
    void stamp(BrushShader2& shader, const Brush& brush, const DabCase& c)
    {
        ASSERT_TRUE(shader.bind());
        shader.setUniformMatrix4(shader.mvpLocation(), mvp);
        shader.setBrushUniforms(brush, 40, false);
        shader.setFloat(BrushShader2::Hardness, c.hardness);
        shader.setFloat(BrushShader2::Roundness, c.roundness);
        shader.setVec2(BrushShader2::TexSiz, kStampSize, kStampSize);
        BrushDabBatch batch;
        batch.add({c.cx, c.cy, c.radius, c.angle, c.opacity, 1});
        batch.upload(shader);
        shader.draw(GL_TRIANGLES, 0, batch.vertexCount());
        shader.release();
    }

    // Compares every pixel with want(x, y); writes both pictures on failure.
    template <class Want>
    void expectPixels(const QImage& got, const char* name, Want want)
    {
        int failures = 0;
        QImage expected(kStampSize, kStampSize, QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < kStampSize; ++y)
            for (int x = 0; x < kStampSize; ++x) {
                const Rgba w = want(x, y), h = pixelOf(got, x, y);
                expected.setPixelColor(x, y, QColor::fromRgbF(w[0], w[1], w[2], w[3]));
                for (size_t i = 0; i < 4; ++i)
                    if (std::fabs(w[i] - h[i]) > kCoverageTolerance && failures++ < 4)
                        ADD_FAILURE() << name << " pixel (" << x << "," << y << ") channel " << i << ": got "
                                      << h[i] * 255 << " want " << w[i] * 255;
            }
        if (failures) {
            test::saveImageForFailure(got, QStringLiteral("brush_%1_got").arg(QLatin1String(name)));
            test::saveImageForFailure(expected, QStringLiteral("brush_%1_want").arg(QLatin1String(name)));
        }
    }

    test::TestPaintContext context;
    std::unique_ptr<GLTexture> canvas;
    QMatrix4x4 mvp;
    const Rgba brushRgb{0x33 / 255.0f, 0x66 / 255.0f, 0xCC / 255.0f, 1};
};

Rgba premultiplied(const Rgba& rgb, float a) { return {rgb[0] * a, rgb[1] * a, rgb[2] * a, a}; }

// Fixed-function path: the program returns the premultiplied dab and GL
// blends it over a cleared target.
TEST_F(BrushStampTest, DabProfileMatchesCpuModel)
{
    const DabCase cases[] = {
        {"hard", 1.0f, 1, 0, 10, 1},
        {"half_hard_80", 0.5f, 1, 0, 12, 0.8f},
        {"soft", 0.0f, 1, 0, 12, 1},
        {"flat", 0.7f, 0.5f, 0, 13, 1},
        {"flat_rotated_60", 0.7f, 0.5f, kPi / 3, 13, 1},
        {"flat_rotated_90", 0.3f, 0.4f, kPi / 2, 13, 0.6f},
        {"square_rotated_30", 1.0f, 1, kPi / 6, 9, 1, true},
        {"off_centre", 0.2f, 1, 0, 7.5f, 1, false, 11.3f, 19.6f},
    };
    for (const DabCase& c : cases) {
        const Brush brush = roundBrush(c);
        BrushStampRequest request;
        request.needReturn = true;
        auto shader = build(brush, request);
        fill({0, 0, 0, 0});
        gl()->glEnable(GL_BLEND);
        gl()->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        stamp(*shader, brush, c);
        const QImage got = test::readTextureRows(*canvas);
        expectPixels(got, c.name, [&](int x, int y) {
            return premultiplied(brushRgb, cpuCoverage(c, x + 0.5f, y + 0.5f) * c.opacity);
        });
        // A solid core carries the dab's full opacity.
        if (c.hardness >= 0.2f)
            EXPECT_NEAR(pixelOf(got, int(c.cx), int(c.cy))[3], c.opacity, kCoverageTolerance) << c.name;
    }
}

// An eraser dab removes alpha by its coverage.
TEST_F(BrushStampTest, EraserDabRemovesAlpha)
{
    const DabCase c{"eraser", 0.4f, 1, 0, 11, 1};
    Brush brush = roundBrush(c);
    brush.set_eraser(true);
    BrushStampRequest request;
    request.needReturn = decideBrushStamp(brush, {}, glCapabilities()).needReturn;
    ASSERT_TRUE(request.needReturn);
    auto shader = build(brush, request);
    const Rgba paint{0.5f, 0.25f, 0.1f, 1};
    fill(paint);
    gl()->glEnable(GL_BLEND);
    gl()->glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    stamp(*shader, brush, c);
    const QImage got = test::readTextureRows(*canvas);
    expectPixels(got, "eraser", [&](int x, int y) {
        const float keep = 1 - cpuCoverage(c, x + 0.5f, y + 0.5f);
        return Rgba{paint[0] * keep, paint[1] * keep, paint[2] * keep, keep};
    });
    EXPECT_EQ(test::bytesAt(got, 16, 16)[3], 0);
}

// In-shader blending reads the destination through framebuffer fetch, or
// through the canvas image where fetch is missing; with neither the program
// falls back to returning the dab for fixed-function blending.
TEST_F(BrushStampTest, EveryDestinationPathGivesTheSameOver)
{
    const DabCase c{"paths", 0.5f, 0.8f, 0.4f, 12, 0.9f};
    const Brush brush = roundBrush(c);
    const Rgba dst{0.1f, 0.4f, 0.2f, 0.8f};
    struct Path {
        const char* name;
        bool extFetch, loadStore;
        int imageFormat;
        int canvasFormat;
    } paths[] = {{"fetch", true, true, 0, RGBA8},
                 {"image_rgba8", false, true, 2, RGBA8},
                 {"image_rgba16f", false, true, 1, RGBA16F},
                 {"fixed_function", false, false, 0, RGBA8}};
    for (const Path& p : paths) {
        if (p.extFetch && !glCapabilities().extFetch)
            continue;
        test::DriverFlagsOverride flags(p.extFetch, false, p.loadStore);
        BrushStampRequest request;
        request.shaderBlend = true;
        request.imageFormat = p.imageFormat;
        auto shader = build(brush, request);
        const bool image = p.imageFormat != 0;
        EXPECT_EQ(shader->fragmentText().contains("#extension"), p.loadStore) << p.name;
        ASSERT_TRUE(canvas->create(kStampSize, kStampSize, p.canvasFormat));
        fill(dst);
        GLTexture scratch(&context);
        if (image) {
            // The image path writes the canvas through the image binding;
            // the framebuffer is a scratch target.
            ASSERT_TRUE(scratch.create(kStampSize, kStampSize, RGBA8));
            ASSERT_TRUE(scratch.bindFbo());
        }
        gl()->glEnable(GL_BLEND);
        gl()->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (p.extFetch || image)
            gl()->glDisable(GL_BLEND);
        ASSERT_TRUE(shader->bind());
        shader->setCanvasImage(canvas->name());
        stamp(*shader, brush, c);
        gl()->glMemoryBarrier(GL_ALL_BARRIER_BITS);
        const QImage got = test::readTextureRows(*canvas);
        expectPixels(got, p.name, [&](int x, int y) {
            return over(premultiplied(brushRgb, cpuCoverage(c, x + 0.5f, y + 0.5f) * c.opacity), dst);
        });
    }
}

// A strongly mixing brush blends each dab with its blend type in the shader,
// as the layer blend modes do.
TEST_F(BrushStampTest, InShaderBlendTypesMatchCpuFormula)
{
    if (!glCapabilities().extFetch)
        GTEST_SKIP() << "needs framebuffer fetch";
    const DabCase c{"blend", 1.0f, 1, 0, 14, 0.7f};
    const Rgba dst{0.35f, 0.2f, 0.6f, 0.9f};
    for (int mode = 0; mode < 28; ++mode) {
        Brush brush = roundBrush(c);
        brush.set_stronglymix(1);
        brush.set_blendtype(BruBlendMode(mode));
        BrushStampRequest request;
        request.shaderBlend = true;
        auto shader = build(brush, request);
        fill(dst);
        gl()->glDisable(GL_BLEND);
        stamp(*shader, brush, c);
        const QImage got = test::readTextureRows(*canvas);
        for (int y = 12; y < 20; y += 3)
            for (int x = 12; x < 20; x += 3) {
                const Rgba src = premultiplied(brushRgb, c.opacity);
                const Rgba want = test::compositeReference(mode, src, dst, false, x, y);
                const Rgba have = pixelOf(got, x, y);
                for (size_t i = 0; i < 4; ++i)
                    EXPECT_NEAR(have[i], want[i], kCoverageTolerance) << "mode " << mode << " at " << x << "," << y;
            }
    }
}

TEST_F(BrushStampTest, RegistryBuildsEachVariantOnce)
{
    ShaderManager& manager = *ShaderManager::getInstance();
    Brush a, b;
    b.set_useshape(true);
    BrushStampRequest switches;
    switches.strokeVersion = 40;
    const size_t before = manager.brushVariantCount();
    BrushShader2* first = manager.getBrushShader2(a, switches);
    EXPECT_EQ(manager.getBrushShader2(a, switches), first);
    BrushShader2* shape = manager.getBrushShader2(b, switches);
    EXPECT_NE(shape, first);
    EXPECT_EQ(manager.brushVariantCount(), before + 2);
    EXPECT_TRUE(first->isBuilt() && shape->isBuilt()) << first->logText().toStdString();
}

// The first draw of a program names it in the crash record until release;
// later draws of the same program leave the record alone.
TEST_F(BrushStampTest, CrashRecordNamesTheFirstDraw)
{
    const DabCase c{"crash"};
    const Brush brush = roundBrush(c);
    BrushStampRequest request;
    request.needReturn = true;
    request.colorDither = true; // a variant no other test draws
    auto shader = build(brush, request);
    EXPECT_TRUE(pendingFragmentSource.isEmpty()) << "cleared after link";
    fill({0, 0, 0, 0});
    ASSERT_TRUE(shader->bind());
    BrushDabBatch batch;
    batch.add({16, 16, 5, 0, 1, 1});
    batch.upload(*shader);
    shader->draw(GL_TRIANGLES, 0, batch.vertexCount());
    EXPECT_TRUE(pendingBeforeDraw);
    EXPECT_EQ(pendingFragmentSource, shader->fragmentText());
    EXPECT_EQ(pendingVertexSource, shader->vertexText());
    shader->release();
    EXPECT_FALSE(pendingBeforeDraw);
    EXPECT_TRUE(pendingFragmentSource.isEmpty());
    ASSERT_TRUE(shader->bind());
    batch.upload(*shader);
    shader->draw(GL_TRIANGLES, 0, batch.vertexCount());
    EXPECT_FALSE(pendingBeforeDraw);
    shader->release();
}

} // namespace
} // namespace orv

namespace orv {
namespace {
// Switches that only the stroke renderer sets (the self-test leaves them
// off) compile as well, alone and together.
TEST_F(BrushStampTest, RendererOnlySwitchesCompile)
{
    Brush texturedPixel;
    texturedPixel.set_usetex(true);
    texturedPixel.set_brutexpingpu(true);
    texturedPixel.set_transmit(true);
    for (int bits = 0; bits < 16; bits += 1) {
        BrushStampRequest request;
        request.pixelCanvas = bits & 1;
        request.useSelectionMask = bits & 2;
        request.colorDither = bits & 4;
        request.smear = bits & 8;
        request.shaderBlend = bits & 8;
        auto shader = build(texturedPixel, request);
        EXPECT_TRUE(shader->isBuilt()) << bits;
    }
}
} // namespace
} // namespace orv

namespace orv {
namespace {
// A shape brush takes its coverage from the shape texture across the dab; a
// textured brush multiplies it by the texture's lightness at full depth.
TEST_F(BrushStampTest, ShapeAndTextureShapeTheCoverage)
{
    // 2 x 2 shape: alpha 1, 0.5 in the bottom row, 0, 0.25 in the top row.
    QImage shapeRows(2, 2, QImage::Format_RGBA8888_Premultiplied);
    const int alphas[2][2] = {{255, 128}, {0, 64}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            shapeRows.setPixelColor(x, y, QColor(0, 0, 0, alphas[y][x]));
    GLTexture shape(&context);
    test::uploadRows(shape, shapeRows);
    shape.setFilter(GL_NEAREST);
    QImage grey(4, 4, QImage::Format_RGBA8888_Premultiplied);
    grey.fill(QColor(128, 128, 128, 255));
    GLTexture texture(&context);
    test::uploadRows(texture, grey);

    const DabCase c{"shape", 1, 1, 0, 8};
    for (bool textured : {false, true}) {
        Brush brush = roundBrush(c);
        brush.set_useshape(!textured);
        brush.set_usetex(textured);
        brush.set_texblendtype(TEX_MULTIPLY);
        BrushStampRequest request;
        request.needReturn = true;
        request.calculateOutsideCircle = true;
        auto shader = build(brush, request);
        fill({0, 0, 0, 0});
        gl()->glEnable(GL_BLEND);
        gl()->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        ASSERT_TRUE(shader->bind());
        shader->setShapeTex(shape.name());
        shader->setBaseImage(texture.name());
        shader->setFloat(BrushShader2::ShapeSize, 1);
        shader->setVec2(BrushShader2::TexWidth, 4, 4);
        shader->setFloat(BrushShader2::TexScale, 1);
        shader->setVec2(BrushShader2::Depth2, 1, 0);
        stamp(*shader, brush, c);
        const QImage got = test::readTextureRows(*canvas);
        if (textured) {
            // Lightness 128/255 at full depth halves the solid core.
            EXPECT_NEAR(test::bytesAt(got, 16, 16)[3], 128, 2);
            EXPECT_NEAR(test::bytesAt(got, 13, 18)[3], 128, 2);
        } else {
            // Quadrants of the dab (inside its circle) show the four texels.
            EXPECT_NEAR(test::bytesAt(got, 13, 13)[3], 255, 1);
            EXPECT_NEAR(test::bytesAt(got, 18, 13)[3], 128, 1);
            EXPECT_NEAR(test::bytesAt(got, 13, 18)[3], 0, 1);
            EXPECT_NEAR(test::bytesAt(got, 18, 18)[3], 64, 1);
        }
    }
}
} // namespace
} // namespace orv
