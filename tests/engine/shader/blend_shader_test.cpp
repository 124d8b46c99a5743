#include "BlendShaders.h"
#include "blend_reference.h"
#include "shader_test_support.h"

#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace orv {
namespace {
using test::compositeReference;
using test::kBlendDests;
using test::Rgba;

// Straight colours; the fixture is every source over every destination.
const Rgba kSources[8] = {{0.9f, 0.2f, 0.1f, 1.0f},    {0.1f, 0.45f, 0.8f, 1.0f}, {0.3f, 0.3f, 0.3f, 0.6f},
                          {0.95f, 0.8f, 0.12f, 0.8f},  {0.05f, 0.1f, 0.3f, 0.4f}, {0.6f, 0.75f, 0.35f, 1.0f},
                          {0.2f, 0.9f, 0.65f, 0.3f},   {0.8f, 0.8f, 0.8f, 0.0f}};
constexpr int kBlendSize = 8;

// Pixel (x, y) of the source image is source x, of the destination image
// destination y; premultiplied bytes, GL row order.
QImage fixtureRows(bool source)
{
    QImage rows(kBlendSize, kBlendSize, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < kBlendSize; ++y)
        for (int x = 0; x < kBlendSize; ++x) {
            const Rgba& c = source ? kSources[x] : kBlendDests[y];
            const int a = int(std::lround(c[3] * 255));
            uchar* p = rows.scanLine(y) + x * 4;
            for (int i = 0; i < 3; ++i)
                p[i] = uchar(std::lround(c[size_t(i)] * c[3] * 255));
            p[3] = uchar(a);
        }
    return rows;
}

Rgba pixel(const QImage& rows, int x, int y, float scale = 1)
{
    const uchar* p = rows.constScanLine(y) + x * 4;
    return {p[0] / 255.0f * scale, p[1] / 255.0f * scale, p[2] / 255.0f * scale, p[3] / 255.0f * scale};
}

struct BlendCase {
    int mode;
    bool lockAlpha = false;
    float srcOpacity = 1;
    float dstOpacity = 1;
};

class BlendShaderTest : public test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        src = std::make_unique<GLTexture>(&target);
        dst = std::make_unique<GLTexture>(&target);
        out = std::make_unique<GLTexture>(&target);
        white = std::make_unique<GLTexture>(&target);
        test::uploadRows(*src, fixtureRows(true));
        test::uploadRows(*dst, fixtureRows(false));
        QImage opaque(kBlendSize, kBlendSize, QImage::Format_RGBA8888_Premultiplied);
        opaque.fill(Qt::white);
        test::uploadRows(*white, opaque);
        for (GLTexture* t : {src.get(), dst.get(), white.get()})
            t->setFilter(GL_NEAREST);
        ASSERT_TRUE(out->create(kBlendSize, kBlendSize, RGBA8));
    }

    // Compares the target with the reference; reports the first pixels off
    // by more than one step of 255. A column limits the check to it, with
    // the source given as the brush colour of that column.
    void expectComposite(const QImage& got, const BlendCase& c, const char* program, int column = -1)
    {
        const QImage srcRows = fixtureRows(true), dstRows = fixtureRows(false);
        int failures = 0;
        for (int y = 0; y < kBlendSize; ++y)
            for (int x = 0; x < kBlendSize; ++x) {
                if (column >= 0 && x != column)
                    continue;
                Rgba source = pixel(srcRows, x, y, c.srcOpacity);
                if (column >= 0) {
                    for (int i = 0; i < 3; ++i)
                        source[size_t(i)] = kSources[x][size_t(i)] * source[3];
                }
                const Rgba want =
                    compositeReference(c.mode, source, pixel(dstRows, x, y, c.dstOpacity), c.lockAlpha, x, y);
                const Rgba have = pixel(got, x, y);
                for (int i = 0; i < 4; ++i) {
                    if (std::fabs(have[size_t(i)] - want[size_t(i)]) > 1.0f / 255 + 1e-4f && failures++ < 4)
                        ADD_FAILURE() << program << " mode " << c.mode << " lock " << c.lockAlpha << " pixel (" << x
                                      << "," << y << ") channel " << i << ": got " << have[size_t(i)] * 255
                                      << " want " << want[size_t(i)] * 255;
                }
            }
        if (failures)
            test::saveImageForFailure(got, QStringLiteral("blend_%1_mode%2").arg(program).arg(c.mode));
    }

    static std::unique_ptr<BlendV2Layer> makeLayerProgram(int mode, bool passThrough = false, bool plain = false)
    {
        BlendLayerRequest request;
        request.fragmentDefines = blendLayerVariant(mode, passThrough, plain).fragmentDefines;
        auto shader = std::make_unique<BlendV2Layer>(request);
        EXPECT_TRUE(shader->isBuilt()) << shader->logText().toStdString();
        return shader;
    }

    // With framebuffer fetch the layer program composites onto a copy of the
    // destination, else into a scratch target.
    QImage drawLayer(BlendV2Layer& shader, const BlendCase& c)
    {
        if (Shader::framebufferFetchAvailable())
            test::uploadRows(*out, fixtureRows(false));
        else
            out->clear();
        EXPECT_TRUE(out->bindFbo());
        gl()->glDisable(GL_BLEND);
        const test::FullQuad quad(kBlendSize, kBlendSize);
        EXPECT_TRUE(shader.bindWithDefaults());
        shader.setUniformMatrix4(shader.mvpLocation(), quad.mvp);
        shader.setSrcLayerTex(src->name());
        shader.setDstLayerTex(dst->name());
        shader.setSrcLayerOpacity(c.srcOpacity);
        shader.setDstLayerOpacity(c.dstOpacity);
        shader.setDstLockAlpha(c.lockAlpha);
        shader.setCanvSiz(kBlendSize, kBlendSize);
        shader.setUseLayerMask(false);
        shader.bindPositions(quad.vertices, 18);
        shader.setInTexcoord(quad.texcoords, 12);
        if (shader.canDraw())
            gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader.release();
        return test::readTextureRows(*out);
    }

    // The one-mode program: with framebuffer fetch it composites onto a
    // copy of the destination, else into a scratch target.
    QImage drawSimple(BlendShader& shader, const BlendCase& c, GLuint selection = 0)
    {
        EXPECT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
        GLTexture& targetTexture = *out;
        if (Shader::framebufferFetchAvailable())
            test::uploadRows(targetTexture, fixtureRows(false));
        else
            targetTexture.clear();
        EXPECT_TRUE(targetTexture.bindFbo());
        gl()->glDisable(GL_BLEND);
        const test::FullQuad quad(kBlendSize, kBlendSize);
        EXPECT_TRUE(shader.bind());
        shader.setUniformMatrix4(shader.mvpLocation(), quad.mvp);
        shader.setSrcLayerTex(src->name());
        shader.setDstLayerTex(dst->name());
        shader.setSrcLayerOpacity(c.srcOpacity);
        shader.setDstLayerOpacity(c.dstOpacity);
        shader.setMergeType(1);
        shader.setDstLockAlpha(c.lockAlpha);
        shader.setUseSelMask(selection != 0);
        if (selection)
            shader.setSelMask(selection);
        shader.bindPositions(quad.vertices, 18);
        shader.setInTexcoord(quad.texcoords, 12);
        if (shader.canDraw())
            gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader.release();
        return test::readTextureRows(targetTexture);
    }

    // Coverage is the source's alpha; the brush colour is set by the caller.
    QImage drawStroke(StrokeBlendShader& shader, int mode, bool lockAlpha, GLuint selection = 0)
    {
        EXPECT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
        test::uploadRows(*out, fixtureRows(false));
        EXPECT_TRUE(out->bindFbo());
        gl()->glDisable(GL_BLEND);
        const test::FullQuad quad(kBlendSize, kBlendSize);
        EXPECT_TRUE(shader.bind());
        shader.setUniformMatrix4(shader.mvpLocation(), quad.mvp);
        shader.setAaTex(white->name());
        shader.setCanvasTex(src->name());
        shader.setSrcLayerTex(src->name());
        shader.setDstLayerTex(dst->name());
        shader.setSrcLayerOpacity(1);
        shader.setDstLayerOpacity(1);
        shader.setDstLockAlpha(lockAlpha);
        shader.setBlendMode(blendIndexOfMode(mode));
        shader.setTextureGroup({});
        shader.setUseSelMask(selection != 0);
        if (selection)
            shader.setSelMask(selection);
        shader.bindPositions(quad.vertices, 18);
        shader.setInTexcoord(quad.texcoords, 12);
        if (shader.canDraw())
            gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader.release();
        return test::readTextureRows(*out);
    }

    test::TestPaintContext target;
    std::unique_ptr<GLTexture> src, dst, out, white;
};

TEST_F(BlendShaderTest, GeneralLayerProgramMatchesEveryModeFormulaWithAndWithoutFetch)
{
    ASSERT_TRUE(Shader::framebufferFetchAvailable()) << "the test driver reads the framebuffer";
    for (bool fetch : {true, false}) {
        std::optional<test::DriverFlagsOverride> noFetch;
        if (!fetch)
            noFetch.emplace(false, false, true);
        const char* label = fetch ? "layer-fetch" : "layer-sampled";
        for (int mode = 0; mode < kBlendModeCount; ++mode) {
            const auto shader = makeLayerProgram(mode);
            for (const BlendCase c : {BlendCase{mode}, BlendCase{mode, true}, BlendCase{mode, false, 0.7f, 0.9f}})
                expectComposite(drawLayer(*shader, c), c, label);
        }
    }
}

// The plain composite is the general one with its optional textures off,
// without the branches: the same bytes in every mode, pass-through too.
TEST_F(BlendShaderTest, ThePlainLayerProgramGivesWhatTheGeneralOneGives)
{
    for (int mode = 0; mode <= 28; ++mode)
        for (bool through : {false, true}) {
            const auto general = makeLayerProgram(mode, through);
            const auto plain = makeLayerProgram(mode, through, true);
            for (const BlendCase c : {BlendCase{mode}, BlendCase{mode, true}, BlendCase{mode, false, 0.7f, 0.9f}})
                EXPECT_EQ(drawLayer(*plain, c), drawLayer(*general, c)) << mode << " through " << through;
        }
}

TEST_F(BlendShaderTest, GroupModesWithoutPassThroughCompositeAsNormal)
{
    for (int mode : {28, 29, 200})
        expectComposite(drawLayer(*makeLayerProgram(mode), BlendCase{mode}), BlendCase{0}, "layer-group");
}

TEST_F(BlendShaderTest, PassThroughFadesBetweenDestinationAndGroup)
{
    const QImage got = drawLayer(*makeLayerProgram(28, true), BlendCase{28, false, 0.25f, 1});
    const QImage srcRows = fixtureRows(true), dstRows = fixtureRows(false);
    for (int y = 0; y < kBlendSize; ++y)
        for (int x = 0; x < kBlendSize; ++x)
            for (int i = 0; i < 4; ++i) {
                const float want = pixel(dstRows, x, y)[size_t(i)] * 0.75f + pixel(srcRows, x, y)[size_t(i)] * 0.25f;
                EXPECT_NEAR(pixel(got, x, y)[size_t(i)], want, 1.0 / 255 + 1e-4) << x << "," << y;
            }
}

TEST_F(BlendShaderTest, OneModeProgramsMatchTheirFormulaWithAndWithoutFetch)
{
    ASSERT_TRUE(Shader::framebufferFetchAvailable()) << "the test driver reads the framebuffer";
    for (bool fetch : {true, false}) {
        std::optional<test::DriverFlagsOverride> noFetch;
        if (!fetch)
            noFetch.emplace(false, false, true);
        const char* label = fetch ? "simple-fetch" : "simple-sampled";
        for (int mode = 0; mode <= 10; ++mode) {
            BlendShader shader(mode);
            for (const BlendCase c : {BlendCase{mode}, BlendCase{mode, true, 0.6f, 0.8f}})
                expectComposite(drawSimple(shader, c), c, label);
        }
        // The shine mode shares the linear dodge file.
        BlendShader shine(27);
        expectComposite(drawSimple(shine, BlendCase{3}), BlendCase{3}, label);
    }
}

TEST_F(BlendShaderTest, StrokeProgramsMapTheModeIndexToEveryFormula)
{
    BlendShader2 blend2;
    BlendSIShader blendSI;
    ASSERT_TRUE(blend2.bind());
    blend2.setUseBrushOpa(true);
    blend2.setBrushOpacity(1, 1, 1);
    ASSERT_TRUE(blendSI.bind());
    blendSI.setBrushOpacity(1, 1);
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        const bool lock = mode % 2 == 1;
        for (int x = 0; x < kBlendSize; ++x) {
            const Rgba& c = kSources[x];
            ASSERT_TRUE(blend2.bind());
            blend2.setColor(c[0], c[1], c[2], 1);
            expectComposite(drawStroke(blend2, mode, false), BlendCase{mode}, "stroke2", x);
            ASSERT_TRUE(blendSI.bind());
            blendSI.setColor(c[0], c[1], c[2], 1);
            expectComposite(drawStroke(blendSI, mode, lock), BlendCase{mode, lock}, "strokeSI", x);
        }
    }
}

// With a selection, the left-out half keeps the destination and the
// selected half composites as without one. The mask keeps what is left out
// in its alpha, as the view's selection tools write it.
TEST_F(BlendShaderTest, SelectionKeepsTheLeftOutPixels)
{
    QImage rows(kBlendSize, kBlendSize, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < kBlendSize; ++y)
        for (int x = 0; x < kBlendSize; ++x)
            rows.setPixelColor(x, y, x < kBlendSize / 2 ? QColor(Qt::transparent) : QColor(Qt::black));
    GLTexture selection(&target);
    test::uploadRows(selection, rows);
    selection.setFilter(GL_NEAREST);
    BlendShader simple(0);
    BlendShader2 stroke2;
    BlendSIShader strokeSI;
    ASSERT_TRUE(stroke2.bind());
    stroke2.setUseBrushOpa(true);
    stroke2.setBrushOpacity(1, 1, 1);
    stroke2.setColor(0.9f, 0.2f, 0.1f, 1);
    ASSERT_TRUE(strokeSI.bind());
    strokeSI.setBrushOpacity(1, 1);
    strokeSI.setColor(0.9f, 0.2f, 0.1f, 1);
    const std::vector<std::pair<const char*, std::function<QImage(GLuint)>>> programs = {
        {"simple", [&](GLuint sel) { return drawSimple(simple, BlendCase{0}, sel); }},
        {"stroke2", [&](GLuint sel) { return drawStroke(stroke2, 0, false, sel); }},
        {"strokeSI", [&](GLuint sel) { return drawStroke(strokeSI, 0, false, sel); }},
    };
    const QImage dstRows = fixtureRows(false);
    for (const auto& [name, draw] : programs) {
        SCOPED_TRACE(name);
        const QImage whole = draw(0);
        const QImage limited = draw(selection.name());
        int changed = 0;
        for (int y = 0; y < kBlendSize; ++y)
            for (int x = 0; x < kBlendSize; ++x) {
                const QImage& want = x < kBlendSize / 2 ? whole : dstRows;
                EXPECT_EQ(test::bytesAt(limited, x, y), test::bytesAt(want, x, y)) << x << "," << y;
                changed += x < kBlendSize / 2 && test::bytesAt(whole, x, y) != test::bytesAt(dstRows, x, y);
            }
        EXPECT_GT(changed, 0) << "the fixture composites nothing";
    }
}

TEST_F(BlendShaderTest, StrokeEraserRemovesCoverage)
{
    BlendShader2 shader;
    ASSERT_TRUE(shader.bind());
    shader.setEraser(true);
    shader.setUseBrushOpa(false);
    const QImage got = drawStroke(shader, 0, false);
    const QImage srcRows = fixtureRows(true), dstRows = fixtureRows(false);
    for (int y = 0; y < kBlendSize; ++y)
        for (int x = 0; x < kBlendSize; ++x) {
            const float keep = 1 - pixel(srcRows, x, y)[3];
            EXPECT_NEAR(pixel(got, x, y)[3], pixel(dstRows, x, y)[3] * keep, 1.0 / 255 + 1e-4);
        }
}

TEST_F(BlendShaderTest, BrushTextureShapesCoverageByItsBlendType)
{
    BlendShader2 shader;
    ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    QImage grey(kBlendSize, kBlendSize, QImage::Format_RGBA8888_Premultiplied);
    grey.fill(QColor(128, 128, 128, 255));
    GLTexture texture(&target);
    test::uploadRows(texture, grey);
    GLTexture clear(&target);
    ASSERT_TRUE(clear.create(kBlendSize, kBlendSize, RGBA8));
    struct Case {
        int texBlendType;
        float depth;
        int alpha;
    };
    for (const Case c : {Case{0, 1, 128}, Case{1, 1, 128}, Case{4, 1, 255}, Case{0, 0, 255}, Case{0, 0.5f, 191}}) {
        out->clear();
        ASSERT_TRUE(out->bindFbo());
        gl()->glDisable(GL_BLEND);
        const test::FullQuad quad(kBlendSize, kBlendSize);
        ASSERT_TRUE(shader.bind());
        shader.setUniformMatrix4(shader.mvpLocation(), quad.mvp);
        shader.setAaTex(white->name());
        shader.setCanvasTex(white->name());
        shader.setSrcLayerTex(white->name());
        shader.setDstLayerTex(clear.name());
        shader.setSrcLayerOpacity(1);
        shader.setDstLayerOpacity(1);
        shader.setColor(1, 0, 0, 1);
        shader.setBlendMode(0);
        shader.setRotRad(0);
        StrokeTextureParams params;
        params.useTexture = true;
        params.texture = texture.name();
        params.texBlendType = c.texBlendType;
        params.texWidth = kBlendSize;
        params.texHeight = kBlendSize;
        params.depth = c.depth;
        shader.setTextureGroup(params);
        shader.bindPositions(quad.vertices, 18);
        shader.setInTexcoord(quad.texcoords, 12);
        if (shader.canDraw())
            gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader.release();
        const auto bytes = test::bytesAt(test::readTextureRows(*out), 3, 3);
        EXPECT_NEAR(bytes[3], c.alpha, 1) << c.texBlendType << " depth " << c.depth;
        EXPECT_EQ(bytes[0], bytes[3]) << "red keeps full strength";
    }
}

TEST(BlendModesTest, IndexTableAndDualSwitch)
{
    struct Case {
        int mode, index;
    };
    for (const Case c : {Case{0, 0}, Case{1, 3}, Case{9, 22}, Case{11, 26}, Case{13, 1}, Case{27, 27}, Case{28, 0},
                         Case{-1, 0}})
        EXPECT_EQ(blendIndexOfMode(c.mode), c.index) << c.mode;
    // Every mode has its own index.
    std::set<int> seen;
    for (int mode = 0; mode < kBlendModeCount; ++mode)
        seen.insert(blendIndexOfMode(mode));
    EXPECT_EQ(seen.size(), size_t(kBlendModeCount));
    EXPECT_EQ(bruBlendTypeSwitch(11), 0);
    EXPECT_EQ(bruBlendTypeSwitch(12), 0);
    EXPECT_EQ(bruBlendTypeSwitch(13), 1);
    EXPECT_EQ(bruBlendTypeSwitch(1), 1);
    EXPECT_EQ(bruBlendTypeSwitch(0), 0);
    EXPECT_EQ(blendShaderFragmentFile(27), blendShaderFragmentFile(3));
    EXPECT_EQ(blendShaderFragmentFile(15), QString("shaders/blends/normal.fsh"));
}

TEST(BlendModesTest, StrokeUniformRules)
{
    const QPointF r = rotationSinCos(90);
    EXPECT_NEAR(r.x(), 1, 1e-6);
    EXPECT_NEAR(r.y(), 0, 1e-6);
    StrokeTexOffsetParams p;
    p.version = 31;
    p.count = 2;
    p.offsetX = 3;
    p.offsetY = -1;
    p.scale = 2;
    p.base = 0.5f;
    EXPECT_EQ(strokeTexOffset(p), QPointF(6.5, -1.5));
    p.count = 0;
    EXPECT_EQ(strokeTexOffset(p), QPointF(0, 0));
    p.useOffset = true;
    EXPECT_EQ(strokeTexOffset(p), QPointF(3, -1));
    p.version = 30;
    EXPECT_EQ(strokeTexOffset(p), QPointF(0, 0));
}

} // namespace
} // namespace orv
