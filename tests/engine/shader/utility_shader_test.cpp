#include "SelectionShaders.h"
#include "UtilityShaders.h"
#include "ViewTransform.h"
#include "shader_test_support.h"

#include <array>

namespace orv {
namespace {

constexpr int kUtilitySize = 8;

QImage filledRows(QColor premultiplied)
{
    QImage rows(kUtilitySize, kUtilitySize, QImage::Format_RGBA8888_Premultiplied);
    rows.fill(premultiplied);
    return rows;
}

// Left half opaque white, right half transparent.
QImage leftHalfRows()
{
    QImage rows = filledRows(QColor(0, 0, 0, 0));
    for (int y = 0; y < kUtilitySize; ++y)
        for (int x = 0; x < kUtilitySize / 2; ++x)
            rows.setPixelColor(x, y, Qt::white);
    return rows;
}

class UtilityShaderTest : public test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        out = std::make_unique<GLTexture>(&target);
        ASSERT_TRUE(out->create(kUtilitySize, kUtilitySize, RGBA8));
        ASSERT_TRUE(out->bindFbo());
        gl()->glDisable(GL_BLEND);
    }
    void TearDown() override
    {
        gl()->glDisable(GL_BLEND);
        ShaderGLTest::TearDown();
    }

    std::unique_ptr<GLTexture> texture(const QImage& rows)
    {
        auto t = std::make_unique<GLTexture>(&target);
        test::uploadRows(*t, rows);
        t->setFilter(GL_NEAREST);
        return t;
    }

    // A full-target quad through a textured program; the caller has bound
    // the program and set its uniforms.
    void drawQuad(QuadShader& shader)
    {
        EXPECT_TRUE(out->bindFbo());
        const test::FullQuad quad(kUtilitySize, kUtilitySize);
        shader.setUniformMatrix4(shader.mvpLocation(), quad.mvp);
        shader.bindPositions(quad.vertices, 18);
        shader.setInTexcoord(quad.texcoords, 12);
        if (shader.canDraw())
            gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader.release();
    }

    test::TestPaintContext target;
    std::unique_ptr<GLTexture> out;
};

TEST_F(UtilityShaderTest, SelectionCutKeepsInsideOrOutsideWithinTheBound)
{
    SelectionShader shader;
    ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    auto source = texture(filledRows(QColor(0, 0, 255, 255)));
    auto mask = texture(leftHalfRows());
    for (bool inside : {true, false}) {
        out->clear();
        ASSERT_TRUE(shader.bind());
        shader.setTex(source->name());
        shader.setTexMask(mask->name());
        shader.setIsSel(inside);
        const auto bound = SelectionShader::selBoundFor(nullptr, kUtilitySize, kUtilitySize);
        shader.setSelBound(bound[0], bound[1], bound[2], bound[3]);
        drawQuad(shader);
        const QImage got = test::readTextureRows(*out);
        EXPECT_EQ(got.pixelColor(1, 2).alpha(), inside ? 255 : 0);
        EXPECT_EQ(got.pixelColor(6, 2).alpha(), inside ? 0 : 255);
    }
    // Canvas rows 0..3 (top) are GL rows 4..7.
    const OrvRect top(0, 0, kUtilitySize, 4);
    const auto bound = SelectionShader::selBoundFor(&top, kUtilitySize, kUtilitySize);
    EXPECT_EQ(bound, (std::array<float, 4>{0, 4, kUtilitySize, kUtilitySize}));
    out->clear();
    ASSERT_TRUE(shader.bind());
    shader.setTex(source->name());
    shader.setTexMask(mask->name());
    shader.setIsSel(true);
    shader.setSelBound(bound[0], bound[1], bound[2], bound[3]);
    drawQuad(shader);
    const QImage got = test::readTextureRows(*out);
    EXPECT_EQ(got.pixelColor(1, 6).alpha(), 255);
    EXPECT_EQ(got.pixelColor(1, 1).alpha(), 0);
}

TEST_F(UtilityShaderTest, ColourToleranceSelectsMatchingPixels)
{
    EXPECT_FLOAT_EQ(ColorDiffShader::toleranceUniform(0), 0.1f);
    EXPECT_FLOAT_EQ(ColorDiffShader::toleranceUniform(255), 100.0f);
    ColorDiffShader shader;
    ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    QImage rows = filledRows(QColor(100, 100, 100, 255));
    rows.setPixelColor(2, 2, QColor(110, 100, 100, 255));
    auto source = texture(rows);
    for (float tolerance : {0.0f, 20.0f}) {
        out->clear();
        ASSERT_TRUE(shader.bind());
        shader.setSampTex(source->name());
        shader.setOriCol(100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1);
        shader.setTolerance(ColorDiffShader::toleranceUniform(tolerance));
        shader.setVer(1);
        drawQuad(shader);
        const QImage got = test::readTextureRows(*out);
        EXPECT_EQ(got.pixelColor(0, 0).alpha(), 255);
        EXPECT_EQ(got.pixelColor(2, 2).alpha(), tolerance > 0 ? 255 : 0) << tolerance;
    }
}

TEST_F(UtilityShaderTest, AlphaCopyInvertsOnRequest)
{
    BlitAlpShader shader;
    ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    auto source = texture(leftHalfRows());
    ASSERT_TRUE(shader.bind());
    shader.setSrcImg(source->name());
    shader.setSingR(false);
    shader.setRevCol(true);
    drawQuad(shader);
    const QImage got = test::readTextureRows(*out);
    EXPECT_EQ(test::bytesAt(got, 1, 1), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(test::bytesAt(got, 6, 1), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST_F(UtilityShaderTest, CanvasMultiplyScalesByTheOtherCanvasAlpha)
{
    BlitWithoutMaskShader shader;
    ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    test::uploadRows(*out, filledRows(QColor(200, 100, 50, 255)));
    auto other = texture(leftHalfRows());
    ASSERT_TRUE(shader.bind());
    shader.setSrcImg(other->name());
    shader.setSingR(true);
    shader.setMSingR(false);
    gl()->glEnable(GL_BLEND);
    gl()->glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    drawQuad(shader);
    const QImage got = test::readTextureRows(*out);
    EXPECT_EQ(test::bytesAt(got, 1, 1), (std::array<int, 4>{200, 100, 50, 255}));
    EXPECT_EQ(test::bytesAt(got, 6, 1)[3], 0);
}

TEST_F(UtilityShaderTest, LayerCoverageIsTakenOutOfTheSelection)
{
    LayerToSelAreaShader shader;
    ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    test::uploadRows(*out, filledRows(QColor(255, 255, 255, 255)));
    auto layer = texture(leftHalfRows());
    ASSERT_TRUE(shader.bind());
    shader.setMask(layer->name());
    gl()->glEnable(GL_BLEND);
    gl()->glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    drawQuad(shader);
    const QImage got = test::readTextureRows(*out);
    EXPECT_EQ(test::bytesAt(got, 1, 1)[3], 0);
    EXPECT_EQ(test::bytesAt(got, 1, 1)[0], 255);
    EXPECT_EQ(test::bytesAt(got, 6, 1)[3], 255);
}

TEST_F(UtilityShaderTest, FilteredCopyKeepsSizeAndSpreadsDetail)
{
    FilterTexShader shader;
    ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    QImage rows = filledRows(QColor(0, 0, 0, 0));
    rows.setPixelColor(4, 4, Qt::white);
    auto source = texture(rows);
    ASSERT_TRUE(shader.bind());
    shader.setSrcImage(source->name());
    shader.setFilterSize(1);
    shader.setFilterStep(1);
    drawQuad(shader);
    const QImage got = test::readTextureRows(*out);
    EXPECT_NEAR(test::bytesAt(got, 4, 4)[3], 255 / 9, 1);
    EXPECT_NEAR(test::bytesAt(got, 3, 5)[3], 255 / 9, 1);
    EXPECT_EQ(test::bytesAt(got, 1, 1)[3], 0);
}

TEST_F(UtilityShaderTest, PolygonFillAccumulatesCoverageThenColours)
{
    StencilShader stencil;
    ColorShader color;
    ASSERT_TRUE(stencil.isBuilt()) << stencil.logText().toStdString();
    ASSERT_TRUE(color.isBuilt()) << color.logText().toStdString();
    out->clear();
    ASSERT_TRUE(out->bindFbo());
    // Two overlapping triangles over the left half.
    const float strip[] = {0, 0, 0, 0, 8, 0, 4, 0, 0, 4, 8, 0};
    const QMatrix4x4 mvp = ViewTransform::pixelOrtho(kUtilitySize, kUtilitySize);
    ASSERT_TRUE(stencil.bind());
    stencil.setUniformMatrix4(stencil.mvpLocation(), mvp);
    stencil.setMType(1);
    stencil.setMirror(false);
    stencil.bindPositions(strip, 12);
    gl()->glEnable(GL_BLEND);
    gl()->glBlendFunc(GL_ONE, GL_ONE);
    if (stencil.canDraw())
        gl()->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    stencil.release();
    const float whole[] = {0, 0, 0, 0, 8, 0, 8, 0, 0, 8, 8, 0};
    ASSERT_TRUE(color.bind());
    color.setUniformMatrix4(color.mvpLocation(), mvp);
    color.setVColor(0.2f, 0.4f, 0.6f, 1);
    color.bindPositions(whole, 12);
    gl()->glBlendFunc(GL_DST_ALPHA, GL_ZERO);
    if (color.canDraw())
        gl()->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    color.release();
    const QImage got = test::readTextureRows(*out);
    EXPECT_EQ(test::bytesAt(got, 1, 3), (std::array<int, 4>{51, 102, 153, 255}));
    EXPECT_EQ(test::bytesAt(got, 6, 3)[3], 0);
}

TEST_F(UtilityShaderTest, DashedLinesTakePositionsThroughTheirOwnAttribute)
{
    DotLineShader shader;
    ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    EXPECT_GE(shader.positionLocation(), 0);
    out->clear();
    ASSERT_TRUE(out->bindFbo());
    const float line[] = {0, 4.5f, 0, 8, 4.5f, 0};
    ASSERT_TRUE(shader.bind());
    shader.setUniformMatrix4(shader.mvpLocation(), ViewTransform::pixelOrtho(kUtilitySize, kUtilitySize));
    shader.setVColor(1, 1, 1, 1);
    shader.setVColor2(0, 0, 0, 1);
    shader.setDist(2);
    shader.setLineK(1);
    shader.bindPositions(line, 6);
    if (shader.canDraw())
        gl()->glDrawArrays(GL_LINES, 0, 2);
    shader.release();
    const QImage got = test::readTextureRows(*out);
    int white = 0, black = 0;
    for (int x = 0; x < kUtilitySize; ++x) {
        const auto b = test::bytesAt(got, x, 3);
        if (b[3] == 255)
            (b[0] == 255 ? white : black)++;
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0);
    EXPECT_EQ(white + black, kUtilitySize);
}

TEST_F(UtilityShaderTest, PerspectiveGuidesDrawFillAndMainLine)
{
    PerspColorShader fill;
    PerspMainLineShader lines;
    ASSERT_TRUE(fill.isBuilt()) << fill.logText().toStdString();
    ASSERT_TRUE(lines.isBuilt()) << lines.logText().toStdString();
    const QMatrix4x4 mvp = ViewTransform::pixelOrtho(kUtilitySize, kUtilitySize);
    out->clear();
    ASSERT_TRUE(out->bindFbo());
    const float triangle[] = {0, 0, 8, 0, 0, 8};
    ASSERT_TRUE(fill.bind());
    fill.setUniformMatrix4(fill.mvpLocation(), mvp);
    fill.bindPositions(triangle, 6);
    if (fill.canDraw())
        gl()->glDrawArrays(GL_TRIANGLES, 0, 3);
    fill.release();
    QImage got = test::readTextureRows(*out);
    EXPECT_GT(test::bytesAt(got, 1, 6)[3], 0); // canvas (1, 1)
    EXPECT_EQ(test::bytesAt(got, 6, 1)[3], 0);

    // The main line takes window pixels (y up), as the guide converts its
    // view points: the 8 x 8 target is the whole viewport at ratio 1.
    const auto toWindow = [](float vx, float vy) { return std::array<float, 2>{vx, kUtilitySize - vy}; };
    struct Case {
        const char* name;
        std::array<float, 2> a, b; // view pixels, y down
        std::array<int, 2> on, off; // stored rows, bottom-up
    };
    const Case cases[] = {
        // Two points: the line through both, view (3.5, 3.5) lies on it,
        // view (0.5, 7.5) far off.
        {"diagonal", {8, 8}, {0, 0}, {3, 4}, {0, 0}},
        // One point: the horizontal through it and a point to its left.
        {"horizontal", {-96, 2.5f}, {4, 2.5f}, {6, 5}, {6, 2}},
    };
    float quad[18];
    ViewTransform::rectToVertices(0, 0, kUtilitySize, kUtilitySize, quad);
    for (const Case& c : cases) {
        out->clear();
        ASSERT_TRUE(out->bindFbo());
        ASSERT_TRUE(lines.bind());
        lines.setUniformMatrix4(lines.mvpLocation(), mvp);
        const auto a = toWindow(c.a[0], c.a[1]), b = toWindow(c.b[0], c.b[1]);
        lines.setCtrlPt1(a[0], a[1], false, 0);
        lines.setCtrlPt2(b[0], b[1], false, 0);
        lines.bindPositions(quad, 18);
        if (lines.canDraw())
            gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
        lines.release();
        got = test::readTextureRows(*out);
        EXPECT_EQ(test::bytesAt(got, c.on[0], c.on[1])[3], 255) << c.name;
        EXPECT_EQ(test::bytesAt(got, c.off[0], c.off[1])[3], 0) << c.name;
    }
}

} // namespace
} // namespace orv
