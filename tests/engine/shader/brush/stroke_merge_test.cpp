#include "BrushModel.pb.h"
#include "ShaderManager.h"
#include "blend_reference.h"
#include "shader_test_support.h"

#include <cmath>
#include <functional>

namespace orv {
namespace {
using test::kBlendDests;
using test::Rgba;

constexpr int kMergeSize = 8;
constexpr float kMergeTolerance = 1.5f / 255;
const Rgba kColor{0.85f, 0.3f, 0.15f, 1};

float strokeCover(int x) { return float(x) / (kMergeSize - 1); }

// Stroke surface: coverage x / 7 across; layer: row colours.
QImage strokeRows()
{
    QImage rows(kMergeSize, kMergeSize, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < kMergeSize; ++y)
        for (int x = 0; x < kMergeSize; ++x) {
            const int a = int(std::lround(strokeCover(x) * 255));
            uchar* p = rows.scanLine(y) + x * 4;
            p[0] = p[1] = p[2] = uchar(a / 2);
            p[3] = uchar(a);
        }
    return rows;
}

QImage layerRows()
{
    QImage rows(kMergeSize, kMergeSize, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < kMergeSize; ++y)
        for (int x = 0; x < kMergeSize; ++x) {
            const Rgba& c = kBlendDests[y];
            uchar* p = rows.scanLine(y) + x * 4;
            for (int i = 0; i < 3; ++i)
                p[i] = uchar(std::lround(c[size_t(i)] * c[3] * 255));
            p[3] = uchar(std::lround(c[3] * 255));
        }
    return rows;
}

Rgba layerPixel(int y)
{
    const QImage rows = layerRows();
    const uchar* p = rows.constScanLine(y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

class StrokeMergeTest : public test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        stroke = std::make_unique<GLTexture>(&context);
        layer = std::make_unique<GLTexture>(&context);
        white = std::make_unique<GLTexture>(&context);
        test::uploadRows(*stroke, strokeRows());
        QImage opaque(kMergeSize, kMergeSize, QImage::Format_RGBA8888_Premultiplied);
        opaque.fill(Qt::white);
        test::uploadRows(*white, opaque);
        stroke->setFilter(GL_NEAREST);
    }

    // Draws the stroke ("mask") over a fresh copy of the layer ("mTex"),
    // blending off, into the layer itself or into a separate target.
    QImage commit(StrokeMergeShader& shader, const std::function<void()>& uniforms, GLTexture* target = nullptr)
    {
        test::uploadRows(*layer, layerRows());
        GLTexture& out = target ? *target : *layer;
        EXPECT_TRUE(out.bindFbo());
        gl()->glDisable(GL_BLEND);
        const test::FullQuad quad(kMergeSize, kMergeSize);
        EXPECT_TRUE(shader.bindWithDefaults());
        shader.setUniformMatrix4(shader.mvpLocation(), quad.mvp);
        shader.setSampler(StrokeMergeShader::MTex, layer->name());
        shader.setSampler(StrokeMergeShader::Mask, stroke->name());
        shader.setSampler(StrokeMergeShader::AaTex, white->name());
        shader.setVec4(StrokeMergeShader::Color, kColor[0], kColor[1], kColor[2], 1);
        shader.setInt(StrokeMergeShader::UseSelMask, 0);
        uniforms();
        shader.bindPositions(quad.vertices, 18);
        shader.setInTexcoord(quad.texcoords, 12);
        if (shader.canDraw())
            gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader.release();
        return test::readTextureRows(out);
    }

    template <class Want>
    void expectPixels(const QImage& got, const QString& name, Want want)
    {
        int failures = 0;
        for (int y = 0; y < kMergeSize; ++y)
            for (int x = 0; x < kMergeSize; ++x) {
                const Rgba w = want(x, y);
                const auto b = test::bytesAt(got, x, y);
                for (size_t i = 0; i < 4; ++i)
                    if (std::fabs(b[i] / 255.0f - w[i]) > kMergeTolerance && failures++ < 4)
                        ADD_FAILURE() << name.toStdString() << " pixel (" << x << "," << y << ") channel " << i
                                      << ": got " << b[i] << " want " << w[i] * 255;
            }
        if (failures)
            test::saveImageForFailure(got, name);
    }

    test::TestPaintContext context;
    std::unique_ptr<GLTexture> stroke, layer, white;
};

TEST_F(StrokeMergeTest, EveryProgramBuilds)
{
    ShaderManager& m = *ShaderManager::getInstance();
    std::vector<StrokeMergeShader*> programs = {m.getBlitWithCanvasShader(), m.getBlitWithCanvasShader2(),
                                                m.getBlitWithEraserCanvasShader(), m.getMergeCanvasShader(),
                                                m.getMergeEraserCanvasShader()};
    for (int mode : {1, 2, 3})
        for (bool eraser : {false, true})
            programs.push_back(m.getBlitWithCanvasShaderSL(mode, eraser));
    for (StrokeMergeShader* p : programs)
        EXPECT_TRUE(p->isBuilt()) << p->fragmentName().toStdString() << "\n" << p->logText().toStdString();
    EXPECT_EQ(m.getBlitWithCanvasShader2(), programs[1]);
    EXPECT_NE(m.getBlitWithCanvasShaderSL(1, true), m.getBlitWithCanvasShaderSL(1, false));
    EXPECT_EQ(m.getBlitWithCanvasShaderSL(1, true), programs[6]);
}

// The programs built without the looks write what the full program writes
// with them all off, in the preview and in the commit, with and without
// the stroke-mask surface and the selection, lock alpha and the stroke's
// own colours.
TEST_F(StrokeMergeTest, PlainProgramsWriteWhatTheFullOneWrites)
{
    ShaderManager& m = *ShaderManager::getInstance();
    StrokeMergeShader& full = *m.getBlitWithCanvasShader2();
    ASSERT_TRUE(full.isBuilt()) << full.logText().toStdString();
    GLTexture preview(&context);
    test::uploadRows(preview, layerRows());
    int compared = 0;
    for (int blitType : {1, 2})
        for (bool aa : {false, true})
            for (bool selection : {false, true}) {
                // A commit reads the layer it writes only through the framebuffer.
                if (blitType == 2 && !Shader::framebufferFetchAvailable())
                    continue;
                StrokeMergeShader& plain = *m.getBlitWithCanvasShader2Plain(blitType, aa, selection);
                ASSERT_TRUE(plain.isBuilt()) << plain.logText().toStdString();
                ASSERT_NE(&plain, &full);
                EXPECT_EQ(m.getBlitWithCanvasShader2Plain(blitType, aa, selection), &plain);
                for (bool lock : {false, true})
                    for (bool shapeColour : {false, true}) {
                        const auto uniforms = [&](StrokeMergeShader& shader) {
                            return [&] {
                                shader.setInt(StrokeMergeShader::BlitType, blitType);
                                shader.setInt(StrokeMergeShader::IsLockAlpha, lock ? 1 : 0);
                                shader.setInt(StrokeMergeShader::UseAaTex, aa ? 1 : 0);
                                // The stroke's own ramp stands for the selection: it keeps
                                // out more of the stroke to the right.
                                shader.setInt(StrokeMergeShader::UseSelMask, selection ? 1 : 0);
                                shader.setSampler(StrokeMergeShader::SelMask, stroke->name());
                                shader.setInt(StrokeMergeShader::UseShapeColor, shapeColour ? 1 : 0);
                                shader.setVec2(StrokeMergeShader::BrushOpacity, 0.8f, 1.0f);
                                shader.setInt(StrokeMergeShader::UseBrushOpa, 1);
                                shader.setFloat(StrokeMergeShader::Opacity, 0.9f);
                                shader.setIvec3(StrokeMergeShader::BlendType, 0, 0, 0);
                                shader.setIvec2(StrokeMergeShader::IsHollow, 0, 0);
                                shader.setInt(StrokeMergeShader::RenderCount, 1);
                                shader.setInt(StrokeMergeShader::UseBorder, 0);
                                shader.setInt(StrokeMergeShader::WcBorder, 0);
                                shader.setFloat(StrokeMergeShader::CalBorderF, 0);
                                shader.setInt(StrokeMergeShader::DualBru, 0);
                                shader.setInt(StrokeMergeShader::UseTex, 0);
                            };
                        };
                        GLTexture* target = blitType == 1 ? &preview : nullptr;
                        const QImage want = commit(full, uniforms(full), target);
                        const QImage got = commit(plain, uniforms(plain), target);
                        const QString name = QStringLiteral("plain_merge_blit%1_aa%2_sel%3_lock%4_shape%5")
                                                 .arg(blitType).arg(aa).arg(selection).arg(lock).arg(shapeColour);
                        EXPECT_TRUE(got == want) << name.toStdString() << ": not the same bytes";
                        expectPixels(got, name, [&](int x, int y) {
                            const auto b = test::bytesAt(want, x, y);
                            return Rgba{b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
                        });
                        // The full program drew the stroke at all.
                        EXPECT_NE(want, layerRows()) << name.toStdString();
                        ++compared;
                    }
            }
    EXPECT_GE(compared, 16);
    // The programs keep their switches: the next test finds them off.
    ASSERT_TRUE(full.bindWithDefaults());
    full.setInt(StrokeMergeShader::UseAaTex, 0);
    full.setInt(StrokeMergeShader::UseShapeColor, 0);
    full.setInt(StrokeMergeShader::IsLockAlpha, 0);
    full.setInt(StrokeMergeShader::UseSelMask, 0);
    full.release();
}

// The commit composites the stroke with the brush blend type where the
// layer can be read through the framebuffer.
TEST_F(StrokeMergeTest, CommitMatchesCpuBlendFormula)
{
    if (!Shader::framebufferFetchAvailable())
        GTEST_SKIP() << "needs framebuffer fetch";
    MergeCanvasShader& shader = *ShaderManager::getInstance()->getMergeCanvasShader();
    ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    for (int mode = 0; mode < 28; ++mode)
        for (bool lock : {false, true}) {
            const QImage got = commit(shader, [&] {
                shader.setInt(StrokeMergeShader::BruBlendType, mode);
                shader.setInt(StrokeMergeShader::IsLockAlpha, lock ? 1 : 0);
                shader.setFloat(StrokeMergeShader::BrushOpacity, 0.8f);
                shader.setInt(StrokeMergeShader::UseBrushOpa, 1);
                shader.setInt(StrokeMergeShader::UseAaTex, 0);
                shader.setInt(StrokeMergeShader::IsHollow, 0);
                shader.setInt(StrokeMergeShader::UseShapeColor, 0);
            });
            expectPixels(got, QStringLiteral("merge_mode%1_lock%2").arg(mode).arg(lock), [&](int x, int y) {
                const float a = float(std::lround(strokeCover(x) * 255)) / 255 * 0.8f;
                const Rgba src{kColor[0] * a, kColor[1] * a, kColor[2] * a, a};
                return test::compositeReference(mode, src, layerPixel(y), lock, x, y);
            });
        }
}

TEST_F(StrokeMergeTest, EraserCommitRemovesByCoverage)
{
    if (!Shader::framebufferFetchAvailable())
        GTEST_SKIP() << "needs framebuffer fetch";
    MergeEraserCanvasShader& shader = *ShaderManager::getInstance()->getMergeEraserCanvasShader();
    const QImage got = commit(shader, [&] {
        shader.setVec3(StrokeMergeShader::BrushOpacity, 1, 1, 1);
        shader.setInt(StrokeMergeShader::UseBrushOpa, 1);
        shader.setInt(StrokeMergeShader::UseAaTex, 0);
        shader.setInt(StrokeMergeShader::DualBru, 0);
        shader.setInt(StrokeMergeShader::UseTex, 0);
    });
    expectPixels(got, QStringLiteral("merge_eraser"), [&](int x, int y) {
        const float keep = 1 - float(std::lround(strokeCover(x) * 255)) / 255;
        const Rgba d = layerPixel(y);
        return Rgba{d[0] * keep, d[1] * keep, d[2] * keep, d[3] * keep};
    });
}

// The live display writes the layer with the stroke over it, times the
// layer opacity, for the caller's layer blending.
TEST_F(StrokeMergeTest, PreviewWritesLayerWithStroke)
{
    BlitWithCanvasShader2& shader = *ShaderManager::getInstance()->getBlitWithCanvasShader2();
    GLTexture target(&context);
    ASSERT_TRUE(target.create(kMergeSize, kMergeSize, RGBA8));
    const QImage got = commit(
        shader,
        [&] {
            shader.setFloat(StrokeMergeShader::Opacity, 0.5f);
            shader.setInt(StrokeMergeShader::BlitType, 1);
            shader.setVec2(StrokeMergeShader::BrushOpacity, 1, 1);
            shader.setInt(StrokeMergeShader::UseBrushOpa, 0);
            shader.setIvec3(StrokeMergeShader::BlendType, 0, 0, 0);
            shader.setInt(StrokeMergeShader::IsLockAlpha, 0);
            shader.setInt(StrokeMergeShader::RenderCount, 1);
            shader.setInt(StrokeMergeShader::DualBru, 0);
            shader.setInt(StrokeMergeShader::UseTex, 0);
        },
        &target);
    expectPixels(got, QStringLiteral("preview"), [&](int x, int y) {
        const float a = float(std::lround(strokeCover(x) * 255)) / 255;
        const Rgba d = layerPixel(y);
        Rgba out;
        for (size_t i = 0; i < 3; ++i)
            out[i] = (kColor[i] * a + d[i] * (1 - a)) * 0.5f;
        out[3] = (a + d[3] * (1 - a)) * 0.5f;
        return out;
    });
}

TEST_F(StrokeMergeTest, BindResetsOptInSwitches)
{
    BlitWithCanvasShader2& shader = *ShaderManager::getInstance()->getBlitWithCanvasShader2();
    ASSERT_TRUE(shader.bind());
    shader.setColTransType(1, 2);
    shader.setInt(StrokeMergeShader::UseLayerMask, 1);
    shader.setFloat(StrokeMergeShader::LMaskLayer, 1);
    ASSERT_TRUE(shader.bindWithDefaults());
    GLint type[2] = {9, 9}, useMask = 9;
    GLfloat maskLayer = 9;
    gl()->glGetUniformiv(shader.programId(), shader.location(StrokeMergeShader::ColTransType), type);
    gl()->glGetUniformiv(shader.programId(), shader.location(StrokeMergeShader::UseLayerMask), &useMask);
    gl()->glGetUniformfv(shader.programId(), shader.location(StrokeMergeShader::LMaskLayer), &maskLayer);
    shader.release();
    EXPECT_EQ(type[0], 0);
    EXPECT_EQ(type[1], 0);
    EXPECT_EQ(useMask, 0);
    EXPECT_EQ(maskLayer, 0.0f);
}

TEST(StrokeMergeRulesTest, ProgramChoice)
{
    using P = StrokeMergeProgram;
    struct Case {
        bool eraser;
        int blitType, version;
        bool commit;
        P want;
    } cases[] = {
        {false, 1, 13, false, P::BlitWithCanvas}, {false, 1, 13, true, P::MergeCanvas},
        {false, 1, 14, false, P::BlitWithCanvas2}, {false, 1, 14, true, P::BlitWithCanvas2},
        {false, 4, 24, true, P::SL},               {false, 5, 23, false, P::BlitWithCanvas2},
        {true, 4, 24, false, P::SL},               {true, 1, 40, false, P::BlitWithEraserCanvas},
        {true, 5, 20, true, P::MergeEraserCanvas},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseStrokeMergeProgram(c.eraser, c.blitType, c.version, c.commit), c.want)
            << c.eraser << " " << c.blitType << " " << c.version << " " << c.commit;
}

TEST(StrokeMergeRulesTest, DualModeSwitches)
{
    const int modes[] = {0, 1, 10, 11, 12, 13, 14, 15};
    const int current[] = {0, 1, 1, 1, 1, 0, 0, 1};
    const int eraser[] = {0, 1, 1, 0, 0, 1, 1, 1};
    for (size_t i = 0; i < std::size(modes); ++i) {
        Brush b;
        b.set_dualblendmode(DualBruBlendMode(modes[i]));
        EXPECT_EQ(mergeBlendType(b).z, current[i]) << modes[i];
        EXPECT_EQ(eraserMergeBlendType(b).y, eraser[i]) << modes[i];
    }
}

TEST(StrokeMergeRulesTest, TextureOffsetAndSlMode)
{
    Brush b;
    b.set_ver(30);
    b.set_enginever(1);
    b.set_texoffsetv2(2);
    b.set_texdragoffset(1);
    EXPECT_EQ(mergeTexOffset(b, true, 3, 4).x, 0.0f);
    b.set_ver(31);
    EXPECT_EQ(mergeTexOffset(b, true, 3, 4).x, 7.0f);
    EXPECT_EQ(mergeTexOffset(b, true, 3, 4).y, 9.0f);
    EXPECT_EQ(mergeTexOffset(b, false, 3, 4).y, 0.0f);
    b.set_enginever(0);
    EXPECT_EQ(mergeTexOffset(b, true, 3, 4).x, 0.0f);
    b.set_usetexoffset(true);
    EXPECT_EQ(mergeTexOffset(b, true, 3, 4).x, 3.0f);
    EXPECT_EQ(strokeMergeSlMode(b), 1);
    b.set_blursize(1);
    b.set_blurstep(1);
    EXPECT_EQ(strokeMergeSlMode(b), 2);
}

} // namespace
} // namespace orv
