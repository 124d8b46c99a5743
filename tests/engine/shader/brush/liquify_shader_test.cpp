#include "ShaderManager.h"
#include "shader_test_support.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orv {
namespace {

constexpr int kLiquifySize = 32;
constexpr float kCcc = 512;

class LiquifyShaderTest : public test::ShaderGLTest {
protected:
    std::unique_ptr<GLTexture> map(float dx, float dy)
    {
        auto t = std::make_unique<GLTexture>(&context);
        EXPECT_TRUE(t->create(kLiquifySize, kLiquifySize, RG32F));
        EXPECT_TRUE(t->bindFbo());
        gl()->glClearColor(dx, dy, 0, 0);
        gl()->glClear(GL_COLOR_BUFFER_BIT);
        gl()->glClearColor(0, 0, 0, 0);
        t->setFilter(GL_NEAREST);
        return t;
    }

    // Displacements of a map in pixels, row-major in GL rows.
    std::vector<float> readMap(GLTexture& t, float ccc)
    {
        std::vector<float> rg(size_t(kLiquifySize * kLiquifySize * 2));
        EXPECT_TRUE(t.bindFbo());
        gl()->glReadPixels(0, 0, kLiquifySize, kLiquifySize, GL_RG, GL_FLOAT, rg.data());
        for (float& v : rg)
            v *= ccc;
        return rg;
    }

    // A layer whose colour changes with x, for seeing where pixels moved.
    std::unique_ptr<GLTexture> stripes()
    {
        QImage rows(kLiquifySize, kLiquifySize, QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < kLiquifySize; ++y)
            for (int x = 0; x < kLiquifySize; ++x)
                rows.setPixelColor(x, y, QColor(x * 8, 255 - x * 8, (x * 37) % 256, 255));
        auto t = std::make_unique<GLTexture>(&context);
        test::uploadRows(*t, rows);
        t->setFilter(GL_NEAREST);
        return t;
    }

    void dab(LiquidShader& shader, GLTexture& previous, const float ori[2], const float cent[2], float radius,
             int type, float ccc)
    {
        ASSERT_TRUE(shader.bind());
        std::vector<float> oris, cents, types;
        for (int i = 0; i < 6; ++i) {
            oris.insert(oris.end(), {ori[0], ori[1]});
            cents.insert(cents.end(), {cent[0], cent[1]});
            types.push_back(float(type));
        }
        shader.setVec2(LiquifyShaderBase::CanvSize, kLiquifySize, kLiquifySize);
        shader.setFloat(LiquifyShaderBase::Radius, radius);
        shader.setFloat(LiquifyShaderBase::Streng, 1);
        shader.setFloat(LiquifyShaderBase::Ccc, ccc);
        shader.setInt(LiquifyShaderBase::UseSelMask, 0);
        shader.setTexture("uvTex", previous.name());
        shader.setInOriCent(oris.data(), 12);
        shader.setInCent(cents.data(), 12);
        shader.setInBrushType(types.data(), 6);
        gl()->glDisable(GL_BLEND);
        if (shader.canDraw())
            gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader.release();
    }

    static float weight(float x, float y, const float cent[2], float radius)
    {
        const float t = std::min(std::hypot(x - cent[0], y - cent[1]) / radius, 1.0f);
        return (1 - t * t) * (1 - t * t);
    }

    test::TestPaintContext context;
};

// A push dab moves the sampling points under it against the drag, by the
// dab's falloff.
TEST_F(LiquifyShaderTest, PushDabDisplacesByFalloff)
{
    LiquidShader& shader = *ShaderManager::getInstance()->getLiquidShader(false);
    ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    auto previous = map(0, 0), next = map(0, 0);
    const float ori[2] = {14, 16}, cent[2] = {18, 16};
    ASSERT_TRUE(next->bindFbo());
    dab(shader, *previous, ori, cent, 8, 0, kCcc);
    const std::vector<float> got = readMap(*next, kCcc);
    for (int y = 0; y < kLiquifySize; ++y)
        for (int x = 0; x < kLiquifySize; ++x) {
            const float w = weight(x + 0.5f, y + 0.5f, cent, 8);
            const size_t i = size_t((y * kLiquifySize + x) * 2);
            EXPECT_NEAR(got[i], -4 * w, 2e-3f) << x << "," << y;
            EXPECT_NEAR(got[i + 1], 0, 2e-3f) << x << "," << y;
        }
}

// A restore dab reads the previous map and takes its displacement back by
// the falloff.
TEST_F(LiquifyShaderTest, RestoreDabReadsThePreviousMap)
{
    LiquidShader& shader = *ShaderManager::getInstance()->getLiquidShader(false);
    auto previous = map(6 / kCcc, -2 / kCcc), next = map(6 / kCcc, -2 / kCcc);
    const float cent[2] = {16, 16};
    ASSERT_TRUE(next->bindFbo());
    dab(shader, *previous, cent, cent, 10, 5, kCcc);
    const std::vector<float> got = readMap(*next, kCcc);
    for (int y = 0; y < kLiquifySize; y += 3)
        for (int x = 0; x < kLiquifySize; x += 3) {
            const float keep = 1 - weight(x + 0.5f, y + 0.5f, cent, 10);
            const size_t i = size_t((y * kLiquifySize + x) * 2);
            EXPECT_NEAR(got[i], 6 * keep, 2e-3f) << x << "," << y;
            EXPECT_NEAR(got[i + 1], -2 * keep, 2e-3f) << x << "," << y;
        }
}

TEST_F(LiquifyShaderTest, RewriteScalesOrRests)
{
    TexUvShader& shader = *ShaderManager::getInstance()->getTexUvShader();
    ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    auto source = map(8 / kCcc, 4 / kCcc);
    for (int type : {1, 2}) {
        auto target = map(8 / kCcc, 4 / kCcc);
        ASSERT_TRUE(target->bindFbo());
        gl()->glDisable(GL_BLEND);
        const test::FullQuad quad(kLiquifySize, kLiquifySize);
        ASSERT_TRUE(shader.bind());
        shader.setUniformMatrix4(shader.mvpLocation(), quad.mvp);
        shader.setInt(LiquifyShaderBase::Type, type);
        shader.setFloat(LiquifyShaderBase::Percent, 0.5f);
        shader.setFloat(LiquifyShaderBase::Ccc, kCcc);
        shader.setVec2(LiquifyShaderBase::LiqTexS, kLiquifySize, kLiquifySize);
        shader.setTexture("uvTex", source->name());
        shader.bindPositions(quad.vertices, 18);
        shader.setInTexcoord(quad.texcoords, 12);
        gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader.release();
        const std::vector<float> got = readMap(*target, kCcc);
        const float scale = type == 2 ? 0.5f : 0.0f;
        EXPECT_NEAR(got[100], 8 * scale, 1e-3f) << type;
        EXPECT_NEAR(got[101], 4 * scale, 1e-3f) << type;
    }
}

// Each program that draws a layer through a map moves the layer by the
// map's displacement: 3 pixels to the right here.
TEST_F(LiquifyShaderTest, LayerDrawnThroughMapMovesByDisplacement)
{
    ShaderManager& m = *ShaderManager::getInstance();
    auto layer = stripes();
    GLTexture out(&context);
    ASSERT_TRUE(out.create(kLiquifySize, kLiquifySize, RGBA8));
    const QImage source = test::readTextureRows(*layer);
    struct Program {
        const char* name;
        LiquifyShaderBase* shader;
        float ccc;
    } programs[] = {{"v2", m.getLiquidBlitShader2(false, false), kCcc},
                    {"v2_old", m.getLiquidBlitShader2(true, false), 255},
                    {"grid", m.getLiquidBlitShader(), 255},
                    {"single", m.getLiquidBlitSingleShader(), 255}};
    for (const Program& p : programs) {
        ASSERT_TRUE(p.shader->isBuilt()) << p.name << p.shader->logText().toStdString();
        // 8-bit maps (scale 255) keep signed steps around 128.
        const float bias = p.ccc < 256 ? 128.0f / 255.0f : 0.0f;
        auto displacement = map(3 / p.ccc + bias, bias);
        ASSERT_TRUE(out.bindFbo());
        gl()->glClear(GL_COLOR_BUFFER_BIT);
        gl()->glDisable(GL_BLEND);
        ASSERT_TRUE(p.shader->bind());
        p.shader->setTexture("srcImage", layer->name());
        p.shader->setTexture("liqUvTex", displacement->name());
        p.shader->setTexture("coordTex", displacement->name());
        p.shader->setVec2(LiquifyShaderBase::SrcImgSize, kLiquifySize, kLiquifySize);
        p.shader->setFloat(LiquifyShaderBase::Percent, 1);
        p.shader->setFloat(LiquifyShaderBase::Opacity, 1);
        p.shader->setFloat(LiquifyShaderBase::Ccc, p.ccc);
        p.shader->setVec2(LiquifyShaderBase::LiqTexS, kLiquifySize, kLiquifySize);
        p.shader->setInt(LiquifyShaderBase::UseSelMask, 0);
        p.shader->setInt(LiquifyShaderBase::UseLayerMask, 0);
        p.shader->setInt(LiquifyShaderBase::UseBotColor, 0);
        const LiquifyGrid grid = liquifyGrid(kLiquifySize, kLiquifySize, true, kLiquifySize, kLiquifySize);
        p.shader->setIvec2(LiquifyShaderBase::GridCount, grid.columns, grid.rows);
        p.shader->setVec4(LiquifyShaderBase::RenderRt, -1, -1, 1, 1);
        p.shader->setInt(LiquifyShaderBase::SmSize, grid.smSize);
        int vertices = grid.vertexCount();
        if (auto* v2 = dynamic_cast<LiquidBlitShader2*>(p.shader)) {
            const test::FullQuad quad(kLiquifySize, kLiquifySize);
            v2->setUniformMatrix4(v2->mvpLocation(), quad.mvp);
            v2->bindPositions(quad.vertices, 18);
            v2->setInTexcoord(quad.texcoords, 12);
            vertices = 6;
        }
        gl()->glDrawArrays(GL_TRIANGLES, 0, vertices);
        p.shader->release();
        const QImage got = test::readTextureRows(out);
        int failures = 0;
        for (int y = 1; y < kLiquifySize - 1; ++y)
            for (int x = 1; x + 3 < kLiquifySize - 1; ++x)
                if (test::bytesAt(got, x, y) != test::bytesAt(source, x + 3, y) && failures++ < 3)
                    ADD_FAILURE() << p.name << " pixel " << x << "," << y;
        if (failures)
            test::saveImageForFailure(got, QStringLiteral("liquify_%1").arg(QLatin1String(p.name)));
    }
}

TEST_F(LiquifyShaderTest, RegistryKeepsEachBuildOnce)
{
    ShaderManager& m = *ShaderManager::getInstance();
    LiquidShader* oldDab = m.getLiquidShader(true);
    LiquidShader* newDab = m.getLiquidShader(false);
    EXPECT_NE(oldDab, newDab);
    EXPECT_EQ(m.getLiquidShader(true), oldDab);
    const auto& all = m.allPrograms();
    EXPECT_EQ(std::count(all.begin(), all.end(), static_cast<Shader*>(oldDab)), 0);
    EXPECT_TRUE(oldDab->isBuilt()) << oldDab->logText().toStdString();
    EXPECT_NE(m.getLiquidBlitShader2(true, true), m.getLiquidBlitShader2(true, false));
    EXPECT_EQ(m.getLiquidBlitShader2(true, true), m.getLiquidBlitShader2(true, true));
    EXPECT_TRUE(m.getLiquidBlitShader2(true, true)->isBuilt());
    EXPECT_TRUE(liquifyOldMap(3));
    EXPECT_FALSE(liquifyOldMap(4));
    EXPECT_EQ(liquifyMapScale(3), 255.0f);
    EXPECT_EQ(liquifyMapScale(4), 512.0f);
}

TEST(LiquifyGridTest, CellSizeGrowsWithCanvas)
{
    struct Case {
        int w, h;
        bool adaptive;
        int cell, sm;
    } cases[] = {
        {1000, 1000, true, 5, 5}, {2000, 2000, true, 10, 2}, {2000, 2000, false, 5, 5}, {300, 200, true, 5, 5}};
    for (const Case& c : cases) {
        const LiquifyGrid g = liquifyGrid(c.w, c.h, c.adaptive, float(c.w), -float(c.h));
        EXPECT_EQ(g.cellSize, c.cell) << c.w;
        EXPECT_EQ(g.smSize, c.sm) << c.w;
        EXPECT_EQ(g.columns, (c.w + c.cell - 1) / c.cell) << c.w;
        EXPECT_EQ(g.vertexCount(), g.columns * g.rows * 6) << c.w;
    }
}

} // namespace
} // namespace orv
