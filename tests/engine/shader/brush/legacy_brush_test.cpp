#include "BrushDabBatch.h"
#include "ShaderManager.h"
#include "brush_dab_reference.h"
#include "shader_test_support.h"

#include <cmath>

namespace orv {
namespace {
using test::cpuCoverage;
using test::kCoverageTolerance;
using test::DabCase;

constexpr int kLegacySize = 32;

class LegacyBrushTest : public test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        canvas = std::make_unique<GLTexture>(&context);
        ASSERT_TRUE(canvas->create(kLegacySize, kLegacySize, RGBA8));
        mvp.ortho(0, kLegacySize, 0, kLegacySize, -1, 1);
    }

    // Binds the program with a plain round brush: colour (0.2, 0.4, 0.8).
    void bindPlain(LegacyBrushShader& shader, const DabCase& c)
    {
        ASSERT_TRUE(shader.bind());
        shader.setUniformMatrix4(shader.mvpLocation(), mvp);
        shader.setFloat(LegacyBrushShader::Roundness, c.roundness);
        shader.setFloat(LegacyBrushShader::Hardness, c.hardness);
        shader.setInt(LegacyBrushShader::Ver, 40);
        shader.setInt(LegacyBrushShader::NeedAA, 1);
        shader.setInt(LegacyBrushShader::NoAA, 0);
        shader.setVec4(LegacyBrushShader::BrushColor, 0.2f, 0.4f, 0.8f, 1);
        shader.setFloat(LegacyBrushShader::Opacity, 1);
        shader.setVec2(LegacyBrushShader::TexSiz, kLegacySize, kLegacySize);
        // The programs are shared: reset what other tests switch on.
        shader.setInt(LegacyBrushShader::UseSelMask, 0);
        shader.setInt(LegacyBrushShader::IsTmb, 0);
        if (dynamic_cast<BrushShader1*>(&shader))
            shader.setVec3(LegacyBrushShader::ColorRand, 0, 0, 0);
        else
            shader.setVec4(LegacyBrushShader::ColorRand, 0, 0, 0, 0);
        EXPECT_EQ(gl()->glGetError(), GLenum(GL_NO_ERROR));
    }

    void draw(LegacyBrushShader& shader, const BrushDab& dab)
    {
        BrushDabBatch batch;
        batch.add(dab);
        batch.upload(shader);
        ASSERT_TRUE(shader.canDraw());
        gl()->glDrawArrays(GL_TRIANGLES, 0, batch.vertexCount());
        shader.release();
    }

    void clearCanvas()
    {
        ASSERT_TRUE(canvas->bindFbo());
        gl()->glClear(GL_COLOR_BUFFER_BIT);
        gl()->glEnable(GL_BLEND);
        gl()->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    void TearDown() override { gl()->glDisable(GL_BLEND); }

    test::TestPaintContext context;
    std::unique_ptr<GLTexture> canvas;
    QMatrix4x4 mvp;
};

// Old strokes keep the round tip of the current programs.
TEST_F(LegacyBrushTest, BothGenerationsDrawTheRoundTip)
{
    ShaderManager& m = *ShaderManager::getInstance();
    LegacyBrushShader* programs[] = {m.getBrushShader(), m.getBrushShader1()};
    const DabCase c{"legacy", 0.5f, 0.7f, 0.5f, 11, 0.75f};
    for (LegacyBrushShader* shader : programs) {
        ASSERT_TRUE(shader->isBuilt()) << shader->logText().toStdString();
        clearCanvas();
        bindPlain(*shader, c);
        draw(*shader, {c.cx, c.cy, c.radius, c.angle, c.opacity, 1});
        const QImage got = test::readTextureRows(*canvas);
        int failures = 0;
        for (int y = 0; y < kLegacySize; ++y)
            for (int x = 0; x < kLegacySize; ++x) {
                const float want = cpuCoverage(c, x + 0.5f, y + 0.5f) * c.opacity;
                const auto b = test::bytesAt(got, x, y);
                const bool off = std::fabs(b[3] / 255.0f - want) > kCoverageTolerance ||
                                 std::fabs(b[2] / 255.0f - 0.8f * want) > kCoverageTolerance;
                if (off && failures++ < 4)
                    ADD_FAILURE() << shader->fragmentName().toStdString() << " pixel " << x << "," << y << " alpha "
                                  << b[3] << " want " << want * 255;
            }
    }
}

// The later generation limits dabs to the selection; three floats a vertex
// of random colour upload for both.
TEST_F(LegacyBrushTest, SelectionMaskAndRandomColourStream)
{
    BrushShader1& shader = *ShaderManager::getInstance()->getBrushShader1();
    // The left half is selected: the mask keeps what is left out in its
    // alpha, as the view's selection tools write it.
    QImage half(kLegacySize, kLegacySize, QImage::Format_RGBA8888_Premultiplied);
    half.fill(Qt::black);
    for (int y = 0; y < kLegacySize; ++y)
        for (int x = 0; x < kLegacySize / 2; ++x)
            half.setPixelColor(x, y, Qt::transparent);
    GLTexture mask(&context);
    test::uploadRows(mask, half);
    mask.setFilter(GL_NEAREST);
    const DabCase c{"selection", 1, 1, 0, 12, 1};
    clearCanvas();
    bindPlain(shader, c);
    shader.setInt(LegacyBrushShader::UseSelMask, 1);
    shader.setSelMask(mask.name());
    const float random[18] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                              0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    shader.setVec3(LegacyBrushShader::ColorRand, 0.3f, 0.3f, 0.3f);
    shader.setAttribute(LegacyBrushShader::InColorHSVRand, random, 18);
    draw(shader, {16, 16, 12, 0, 1, 1});
    const QImage got = test::readTextureRows(*canvas);
    EXPECT_EQ(test::bytesAt(got, 12, 16)[3], 255);
    EXPECT_EQ(test::bytesAt(got, 20, 16)[3], 0);
    // Random values of 0.5 are no shift.
    EXPECT_NEAR(test::bytesAt(got, 12, 16)[2], 204, 2);
}

// A smudge dab drags the canvas from where it started and returns the final
// colour (replacement blending).
TEST_F(LegacyBrushTest, SmudgeDabDragsTheCanvas)
{
    BrushShader1& shader = *ShaderManager::getInstance()->getBrushShader1();
    QImage halves(kLegacySize, kLegacySize, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < kLegacySize; ++y)
        for (int x = 0; x < kLegacySize; ++x)
            halves.setPixelColor(x, y, x < 14 ? Qt::red : Qt::blue);
    test::uploadRows(*canvas, halves);
    GLTexture source(&context);
    test::uploadRows(source, halves);
    source.setFilter(GL_NEAREST);
    ASSERT_TRUE(canvas->bindFbo());
    gl()->glEnable(GL_BLEND);
    gl()->glBlendFunc(GL_ONE, GL_ZERO);
    const DabCase c{"smudge", 1, 1, 0, 6, 1};
    bindPlain(shader, c);
    shader.setInt(LegacyBrushShader::IsTmb, 1);
    shader.setFloat(LegacyBrushShader::TmbStrenth, 1);
    shader.setUvTex(source.name());
    BrushDab dab{18, 16, 6, 0, 1, 1};
    dab.hasOrigin = true;
    dab.originX = 12;
    dab.originY = 16;
    draw(shader, dab);
    const QImage got = test::readTextureRows(*canvas);
    // Red from 6 pixels to the left now covers the blue side under the dab.
    EXPECT_EQ(test::bytesAt(got, 18, 16), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(test::bytesAt(got, 26, 16), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(test::bytesAt(got, 5, 16), (std::array<int, 4>{255, 0, 0, 255}));
}

} // namespace
} // namespace orv
