#include "ShaderManager.h"
#include "filter_fixture.h"

#include <cmath>
#include <vector>

namespace orv {
namespace {

using test::kSide;
using test::Rgba;

class CanvasProgramTest : public test::FilterFixture {
protected:
    void SetUp() override
    {
        FilterFixture::SetUp();
        m_out = std::make_unique<GLTexture>(&m_context);
        ASSERT_TRUE(m_out->create(kSide, kSide, RGBA8));
    }
    void TearDown() override
    {
        gl()->glDisable(GL_BLEND);
        m_out.reset();
        FilterFixture::TearDown();
    }
    // Binds the output cleared to transparent, blending off.
    void beginDraw(UniformTableShader& shader)
    {
        m_out->clear();
        ASSERT_TRUE(m_out->bindFbo());
        gl()->glDisable(GL_BLEND);
        ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
        ASSERT_TRUE(shader.bind());
        shader.setUniformMatrix4(shader.mvpLocation(), m_quad.mvp);
    }
    // The full quad with texture coordinates when the program takes them.
    QImage drawQuad(UniformTableShader& shader, GLenum mode = GL_TRIANGLES, int count = 6)
    {
        shader.bindPositions(m_quad.vertices, 18);
        shader.setInTexcoord(m_quad.texcoords, 12);
        if (shader.canDraw())
            gl()->glDrawArrays(mode, 0, count);
        shader.release();
        return test::readTextureRows(*m_out);
    }
    static int alphaAt(const QImage& rows, int x, int y) { return test::bytesAt(rows, x, y)[3]; }
    // The selection program takes positions of two floats a vertex.
    QImage drawSelectArea(SelectAreaShader& area)
    {
        float xy[12];
        for (int i = 0; i < 6; ++i) {
            xy[i * 2] = m_quad.vertices[i * 3];
            xy[i * 2 + 1] = m_quad.vertices[i * 3 + 1];
        }
        area.bindPositions(xy, 12);
        area.setInTexcoord(m_quad.texcoords, 12);
        if (area.canDraw())
            gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
        area.release();
        return test::readTextureRows(*m_out);
    }

    test::FullQuad m_quad{kSide, kSide};
    std::unique_ptr<GLTexture> m_out;
};

TEST_F(CanvasProgramTest, TransparencyPatternIsACheckerUnderTheBackground)
{
    BgShader& bg = *ShaderManager::getInstance()->getBgShader();
    const float clear[4] = {0, 0, 0, 0};
    beginDraw(bg);
    bg.setColor(clear);
    bg.setBgVisible(false);
    bg.setUnitSize(4);
    bg.setType(1);
    const QImage checker = drawQuad(bg);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const auto p = test::bytesAt(checker, x, y);
            EXPECT_EQ(p[3], 255);
            EXPECT_EQ(p, test::bytesAt(checker, x / 4 * 4, y / 4 * 4)); // uniform cells
            if (x >= 4)
                EXPECT_NE(p[0], test::bytesAt(checker, x - 4, y)[0]); // neighbours alternate
        }
    const float red[4] = {1, 0, 0, 1};
    for (bool visible : {false, true}) {
        beginDraw(bg);
        bg.setColor(red);
        bg.setBgVisible(visible);
        bg.setUnitSize(4);
        const QImage plain = drawQuad(bg);
        EXPECT_EQ(test::bytesAt(plain, 5, 1), (std::array<int, 4>{255, 0, 0, 255}));
    }
}

TEST_F(CanvasProgramTest, BackdropDrawsLinesOnlyWithTwoColours)
{
    BgShader2& bg = *ShaderManager::getInstance()->getBgShader2();
    const float a[4] = {0.2f, 0.2f, 0.2f, 1}, b[4] = {0.4f, 0.4f, 0.4f, 1};
    int lines[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        beginDraw(bg);
        bg.setColor(a);
        bg.setColor1(pass ? b : a);
        bg.setUnitSize(4);
        bg.setLineW(1);
        const QImage out = drawQuad(bg);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                lines[pass] += test::bytesAt(out, x, y)[0] > 80;
    }
    EXPECT_EQ(lines[0], 0);
    EXPECT_EQ(lines[1], kSide * kSide - 12 * 12); // one line in 4 each way
}

TEST_F(CanvasProgramTest, PixelGridMarksCanvasPixelBorders)
{
    GridLineShader& grid = *ShaderManager::getInstance()->getGridLineShader();
    const float clear[4] = {0, 0, 0, 0};
    const float f = pixelGridFactor(30);
    const float line[4] = {0, 0, 0, 0.4f * f};
    beginDraw(grid);
    grid.setColor(clear);
    grid.setColor1(line);
    grid.setUnitSize(4);
    grid.setLineW(1);
    grid.setCanvSize(kSide, kSide);
    const QImage out = drawQuad(grid);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool onLine = x % 4 == 0 || y % 4 == 0;
            EXPECT_EQ(alphaAt(out, x, y), onLine ? 51 : 0) << x << "," << y;
        }
}

// Paper at zero strength keeps the picture, read from the framebuffer or
// from a copy; light on a raised paper brightens by the light percent.
TEST_F(CanvasProgramTest, PaperShadesThePictureByItsRelief)
{
    const QImage picture = test::fromStraight([](int x, int y) { return Rgba{0.2f + x / 40.0f, 0.3f, y / 30.0f, 1}; });
    const auto raised = makeTexture(test::fromPremul([](int, int) { return Rgba{1, 1, 1, 1}; }));
    const auto copy = makeTexture(picture);
    const test::DriverFlagsOverride noFetch(false, false, false);
    PaperShader sampled;
    for (PaperShader* paper : {ShaderManager::getInstance()->getPaperShader(), &sampled})
        for (float light : {0.0f, 0.5f}) {
            SCOPED_TRACE(light);
            test::uploadRows(*m_out, picture);
            ASSERT_TRUE(m_out->bindFbo());
            gl()->glDisable(GL_BLEND);
            ASSERT_TRUE(paper->isBuilt()) << paper->logText().toStdString();
            ASSERT_TRUE(paper->bind());
            paper->setUniformMatrix4(paper->mvpLocation(), m_quad.mvp);
            paper->setLightPercent(light);
            paper->setShadowPercent(0);
            paper->setPaperAlphaPercent(1);
            paper->setDepositionEnable(false);
            paper->setPortSize(kSide, kSide);
            paper->setTexSiz(2048, 2048);
            paper->setPaperScale(0.5f);
            paper->setPaperBg(1, 1, 1);
            paper->setPaperCol(1, 1, 1);
            paper->setInkType(false);
            paper->setOilType(false);
            paper->setPaperTexture(raised->name());
            paper->setDepositionTexture(raised->name());
            paper->setPictureTexture(copy->name());
            const QImage out = drawQuad(*paper);
            const QImage expected = test::fromPremul([&](int x, int y) {
                const auto p = test::bytesAt(picture, x, y);
                const float k = 1 + light;
                return Rgba{p[0] * k / 255, p[1] * k / 255, p[2] * k / 255, 1};
            });
            EXPECT_LE(test::compareImages(out, expected, 1, "paper"), 1);
        }
}

TEST_F(CanvasProgramTest, OnionSkinTintsKeepingCoverage)
{
    const auto frame = makeTexture(test::fromStraight([](int x, int) { return Rgba{1, 1, 1, x / 15.0f}; }));
    OnionColorShader& onion = *ShaderManager::getInstance()->getOnionColorShader();
    beginDraw(onion);
    onion.setPortSize(kSide, kSide);
    onion.setType(0);
    onion.setColor(1, 0, 0);
    onion.setUTexture(frame->name());
    const QImage out = drawQuad(onion);
    for (int x = 0; x < kSide; ++x) {
        const auto p = test::bytesAt(out, x, 3);
        EXPECT_NEAR(p[3], std::lround(x / 15.0 * 255), 1);
        EXPECT_NEAR(p[0], p[3], 1); // white frames take the full onion colour
        EXPECT_EQ(p[1], 0);
    }
}

// The mesh is built from vertex indices alone; with an identity map its
// lines fall on the cell borders.
TEST_F(CanvasProgramTest, LiquifyMeshDrawsCellBordersWithoutVertexData)
{
    GLTexture map(&m_context);
    ASSERT_TRUE(map.create(kSide, kSide, RG32F));
    std::vector<float> uv(kSide * kSide * 2);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uv[size_t((y * kSide + x) * 2)] = (x + 0.5f) / kSide;
            uv[size_t((y * kSide + x) * 2 + 1)] = (y + 0.5f) / kSide;
        }
    gl()->glBindTexture(GL_TEXTURE_2D, map.name());
    gl()->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSide, kSide, GL_RG, GL_FLOAT, uv.data());
    map.setFilter(GL_LINEAR);
    LiquidBlitCacheShader& mesh = *ShaderManager::getInstance()->getLiquidBlitCacheShader();
    beginDraw(mesh);
    mesh.setUniformMatrix4(mesh.mvpLocation(), m_context.viewTransform->getCanvasMvp());
    mesh.setSrcImgSize(kSide, kSide);
    mesh.setPercent(1);
    mesh.setSmSize(1);
    mesh.setCcc(255);
    mesh.setGridCount(4, 4);
    mesh.setRenderRt(0, 1, 1, 0);
    mesh.setLiqUvTex(map.name());
    if (mesh.canDraw())
        gl()->glDrawArrays(GL_TRIANGLES, 0, 4 * 4 * 6);
    mesh.release();
    const QImage out = test::readTextureRows(*m_out);
    int covered = 0, interior = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            covered += alphaAt(out, x, y) > 0;
            interior += (x % 4 == 2 && y % 4 == 2) ? alphaAt(out, x, y) : 0;
        }
    EXPECT_GT(covered, 16);
    EXPECT_EQ(interior, 0);
}

TEST_F(CanvasProgramTest, LinearGradientFollowsTheRampAndTheSelection)
{
    GradientFillShader& fill = *ShaderManager::getInstance()->getGradientFillShader();
    const float quad[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    const float positions[2] = {0, 1};
    const float colors[8] = {0, 0, 0, 1, 1, 1, 1, 1};
    // The selection mask holds what lies outside the selection: here the
    // left half is selected, the right half is not.
    const auto leftHalfSelected =
        makeTexture(test::fromPremul([](int x, int) { return Rgba{1, 1, 1, x < 8 ? 0.0f : 1.0f}; }));
    struct Case {
        int maskType;
        bool dither;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{1, true}}) {
        beginDraw(fill);
        fill.setType(1); // linear
        fill.setMaskType(c.maskType);
        fill.setSelectionMask(leftHalfSelected->name());
        fill.setS(0, 8);
        fill.setE(kSide, 8);
        fill.setCtrls(positions, colors, 2);
        fill.setCanvas(kSide, kSide);
        fill.setOpacity(1);
        fill.setNeedAA(c.dither);
        fill.bindPositions(quad, 8);
        if (fill.canDraw())
            gl()->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        fill.release();
        const QImage out = test::readTextureRows(*m_out);
        for (int x = 0; x < kSide; ++x) {
            const bool masked = c.maskType == 1 && x >= 8;
            const auto p = test::bytesAt(out, x, 5);
            // Dithering moves colour by at most half a level each way.
            EXPECT_NEAR(p[0], masked ? 0 : std::lround((x + 0.5) / kSide * 255), c.dither ? 2 : 1)
                << x << " mask " << c.maskType << " dither " << c.dither;
            // Alpha is never dithered: an opaque ramp stays opaque.
            EXPECT_EQ(p[3], masked ? 0 : 255) << x << " mask " << c.maskType << " dither " << c.dither;
        }
    }
}

TEST_F(CanvasProgramTest, GradientHandlesAreDrawnOncePerInstance)
{
    GradientEditShader& edit = *ShaderManager::getInstance()->getGradientEditShader();
    const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    const float instances[12] = {4, 4, 1, 0, 0, 1, 12, 12, 0, 0, 1, 1};
    beginDraw(edit);
    edit.bindPositions(corners, 8);
    edit.setInstances(instances, 2);
    edit.setSize(6);
    edit.setType(1);
    if (edit.canDraw())
        gl()->glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, 2);
    edit.release();
    const QImage out = test::readTextureRows(*m_out);
    int red = 0, blue = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const auto p = test::bytesAt(out, x, y);
            red += p[0] > 200 && p[2] < 50;
            blue += p[2] > 200 && p[0] < 50;
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
    EXPECT_EQ(alphaAt(out, 8, 0), 0); // between the handles
}

TEST_F(CanvasProgramTest, MirrorLinesRunFromTheCentre)
{
    MirrorShader& mirror = *ShaderManager::getInstance()->getMirrorShader();
    const MirrorLines lines = mirrorLines(2, 0, 0, 0, 0.5f, 0.5f);
    beginDraw(mirror);
    mirror.setRotAngle(lines.rotAngle);
    mirror.setLineK(lines.lineK);
    mirror.setLineB(lines.lineB);
    mirror.setCenterPt(0.5f, 0.5f);
    mirror.setLineCount(lines.count);
    mirror.setMaxSideLen(kSide);
    const QImage out = drawQuad(mirror);
    // Centre (8, 8) in framebuffer pixels: the line lies on the border
    // between rows 7 and 8, so both light up and distant rows do not.
    EXPECT_GT(alphaAt(out, 2, 7), 100);
    EXPECT_GT(alphaAt(out, 13, 8), 100);
    EXPECT_EQ(alphaAt(out, 2, 2), 0);
    EXPECT_EQ(alphaAt(out, 13, 13), 0);
}

TEST_F(CanvasProgramTest, LoupeMagnifiesInsideAndShowsBothColoursOnTheRing)
{
    const auto scene = makeTexture(test::fromPremul([](int, int) { return Rgba{0, 0.5f, 0, 1}; }));
    EyeDropperShader& loupe = *ShaderManager::getInstance()->getEyeDropperShader();
    const LoupeGeometry g = loupeGeometry(8, 8, 7, kSide, kSide);
    const float top[4] = {1, 0, 0, 1}, bottom[4] = {0, 0, 1, 1};
    beginDraw(loupe);
    loupe.setUniformMatrix4(loupe.mvpLocation(), ViewTransform::pixelOrtho(kSide, kSide));
    loupe.bindPositions(g.vertices, 18);
    loupe.setCoord(g.coord, 24);
    loupe.setSrcImg(scene->name());
    loupe.setCenter(8, 8);
    loupe.setCross(3, 10, 1, 0);
    loupe.setRing(4, 7);
    loupe.setColor0(top);
    loupe.setColor(bottom);
    loupe.setUseCurrentLayer(false);
    if (loupe.canDraw())
        gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
    loupe.release();
    const QImage out = test::readTextureRows(*m_out);
    EXPECT_EQ(test::bytesAt(out, 8, 8)[1], 128); // scene at the pick point
    EXPECT_EQ(alphaAt(out, 0, 0), 0);             // outside the ring
    int redRing = 0, blueRing = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const auto p = test::bytesAt(out, x, y);
            redRing += p[0] == 255;
            blueRing += p[2] == 255;
        }
    EXPECT_GT(redRing, 4);
    EXPECT_GT(blueRing, 4);
}

TEST_F(CanvasProgramTest, EllipsePreviewFillsTheInscribedEllipse)
{
    SelectAreaShader& area = *ShaderManager::getInstance()->getSelectAreaShader();
    const EllipseFoci f = ellipseFoci(0.5f, 0.5f, 1.0f, 0.5f);
    beginDraw(area);
    area.setMvpMat(m_quad.mvp);
    area.setHowDraw(5);
    area.setMode(0);
    area.setF1Tc(f.f1[0], f.f1[1]);
    area.setF2Tc(f.f2[0], f.f2[1]);
    area.setEllipseDis(f.major);
    area.setDist(4);
    const QImage out = drawSelectArea(area);
    EXPECT_EQ(alphaAt(out, 8, 8), 255);
    EXPECT_GT(alphaAt(out, 2, 8), 200);   // the wide axis reaches the sides
    EXPECT_EQ(alphaAt(out, 8, 1), 0);     // but not top and bottom
    EXPECT_EQ(alphaAt(out, 0, 0), 0);
}

TEST_F(CanvasProgramTest, SelectionOutlineFollowsTheMaskEdge)
{
    const auto mask = makeTexture(test::fromPremul([](int x, int y) {
        return Rgba{1, 1, 1, (x >= 4 && x < 12 && y >= 4 && y < 12) ? 1.0f : 0.0f};
    }));
    mask->setFilter(GL_NEAREST);
    SelectAreaShader& area = *ShaderManager::getInstance()->getSelectAreaShader();
    beginDraw(area);
    area.setMvpMat(m_quad.mvp);
    area.setMode(1);
    area.setHowDraw(1);
    area.setTex(mask->name());
    area.setDist(4);
    const QImage out = drawSelectArea(area);
    EXPECT_EQ(alphaAt(out, 4, 7), 255);  // edge column inside the mask
    EXPECT_EQ(alphaAt(out, 7, 7), 0);    // interior
    EXPECT_EQ(alphaAt(out, 2, 7), 0);    // outside
}

// Handle icons take their coordinates from the vertex data: a quad with
// flipped u shows the icon mirrored.
TEST_F(CanvasProgramTest, HandleIconsAreDrawnFromTheirVertexCoordinates)
{
    const QImage iconRows = test::fromPremul([](int x, int) { return Rgba{x / 15.0f, 0, 0, 1}; });
    const auto icon = makeTexture(iconRows);
    icon->setFilter(GL_NEAREST);
    ShaderManager& r = *ShaderManager::getInstance();
    for (IconQuadShader* shader : {static_cast<IconQuadShader*>(r.getShapeCtrlCircleShader()),
                                   static_cast<IconQuadShader*>(r.getPerspCtrlShader())}) {
        float quad[24];
        for (int i = 0; i < 6; ++i) {
            quad[i * 4] = m_quad.vertices[i * 3];
            quad[i * 4 + 1] = m_quad.vertices[i * 3 + 1];
            quad[i * 4 + 2] = 1 - m_quad.texcoords[i * 2];
            quad[i * 4 + 3] = m_quad.texcoords[i * 2 + 1];
        }
        beginDraw(*shader);
        shader->bindPositions(quad, 24);
        shader->setTex(icon->name());
        if (shader->canDraw())
            gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader->release();
        const QImage out = test::readTextureRows(*m_out);
        for (int x = 0; x < kSide; ++x)
            EXPECT_EQ(test::bytesAt(out, x, 4), test::bytesAt(iconRows, kSide - 1 - x, 4)) << x;
    }
}

// The grid guide's fan: view-pixel corners of the target with the canvas
// position of each corner, for a canvas of canvasSide pixels shown over it.
QImage drawGuideGrid(test::FullQuad& quad, GLTexture& out, PerspGridShader& grid, float canvasSide)
{
    const float fan[16] = {0, 0, 0, 0, kSide, 0, canvasSide, 0, kSide, kSide, canvasSide, canvasSide,
                           0, kSide, 0, canvasSide};
    out.clear();
    EXPECT_TRUE(out.bindFbo());
    test::GLTest::gl()->glDisable(GL_BLEND);
    EXPECT_TRUE(grid.isBuilt()) << grid.logText().toStdString();
    EXPECT_TRUE(grid.bind());
    grid.setUniformMatrix4(grid.mvpLocation(), quad.mvp);
    grid.bindPositions(fan, 16);
    if (grid.canDraw())
        test::GLTest::gl()->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    grid.release();
    return test::readTextureRows(out);
}

TEST_F(CanvasProgramTest, SquareGuideGridDrawsLinesEverySpacing)
{
    PerspGridShader& grid = *ShaderManager::getInstance()->getPerspGridShader();
    const float white[4] = {1, 1, 1, 1};
    // Spacing is in canvas pixels, thickness in screen pixels: at zoom 2 a
    // cell of 2 canvas pixels covers the same 4 screen pixels.
    struct Case {
        float zoom, cell;
    };
    for (const Case c : {Case{1, 4}, Case{2, 2}}) {
        const float half = 0.5f / c.zoom; // a canvas pixel centre's offset at this zoom
        ASSERT_TRUE(grid.bind());
        grid.setGrid(half, half, 0, true);
        grid.setLine(c.cell, 1, c.zoom);
        grid.setColor(white);
        const QImage out = drawGuideGrid(m_quad, *m_out, grid, kSide / c.zoom);
        int crossings = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                if (x % 4 == 0) {
                    EXPECT_EQ(alphaAt(out, x, y), 255) << x << "," << y << " zoom " << c.zoom;
                }
                if (x % 4 == 2) {
                    // Rows are bottom-up; view rows 0, 4, 8, 12 carry the lines.
                    const bool onLine = (kSide - 1 - y) % 4 == 0;
                    EXPECT_EQ(alphaAt(out, x, y), onLine ? 255 : 0) << x << "," << y << " zoom " << c.zoom;
                    crossings += alphaAt(out, x, y) == 255;
                }
            }
        EXPECT_EQ(crossings, 16) << "zoom " << c.zoom; // four horizontal lines over four columns
    }
}

TEST_F(CanvasProgramTest, IsometricGuideGridDrawsVerticalsAndThirtyDegreeLines)
{
    PerspGridShader& grid = *ShaderManager::getInstance()->getPerspGridShader();
    const float white[4] = {1, 1, 1, 1};
    // Centre on canvas pixel (0, 8); the sample points are canvas pixels.
    const auto at = [](const QImage& out, int x, int canvasY) { return alphaAt(out, x, kSide - 1 - canvasY); };
    for (bool square : {false, true}) {
        ASSERT_TRUE(grid.bind());
        grid.setGrid(0.5f, 8.5f, 0, square);
        grid.setLine(4, 1, 1);
        grid.setColor(white);
        const QImage out = drawGuideGrid(m_quad, *m_out, grid, kSide);
        for (int y = 0; y < kSide; ++y)
            EXPECT_EQ(at(out, 4, y), 255) << y << " square " << square; // verticals either way
        // (7, -4) and (7, 4) from the centre lie 30 degrees off the
        // horizontal, up and down; (2, 0) lies only on a square grid's line
        // and (1, 2) on neither.
        EXPECT_GT(at(out, 7, 4), 240) << square;
        EXPECT_GT(at(out, 7, 12), 240) << square;
        EXPECT_EQ(at(out, 2, 8), square ? 255 : 0);
        EXPECT_EQ(at(out, 1, 10), 0) << square;
    }
}

TEST_F(CanvasProgramTest, VanishingPointRaysLeaveAtTheUnitAngle)
{
    PerspLineShader& lines = *ShaderManager::getInstance()->getPerspLineShader();
    const float red[4] = {1, 0, 0, 1}, clear[4] = {0, 0, 0, 0};
    beginDraw(lines);
    lines.setAxis(1);
    lines.setCount(1);
    lines.setCtrlPt(0, 0.5f, 8.5f, true, float(M_PI / 2));
    lines.setCtrlPt(1, 0, 0, false, 0);
    lines.setCtrlPt(2, 0, 0, false, 0);
    lines.setPointColor(0, red);
    lines.setPointColor(1, clear);
    lines.setPointColor(2, clear);
    lines.setCtrlBlurR(1);
    lines.setCanvasLocation(0, 0, 0, 0);
    const QImage out = drawQuad(lines);
    EXPECT_EQ(test::bytesAt(out, 10, 8), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(test::bytesAt(out, 0, 14)[3], 255);
    EXPECT_EQ(alphaAt(out, 10, 4), 0);
}

TEST_F(CanvasProgramTest, BrushCursorOutlinesTheFootprint)
{
    const auto canvas = makeTexture(test::fromPremul([](int, int) { return Rgba{1, 1, 1, 1}; }));
    BrushCircleShader& cursor = *ShaderManager::getInstance()->getBrushCircleShader();
    const float color[4] = {1, 0, 0, 1}, bg[4] = {1, 1, 1, 1};
    beginDraw(cursor);
    cursor.bindPositions(m_quad.vertices, 18);
    cursor.setInTexcoord(m_quad.texcoords, 12);
    cursor.setShapeTexcoord(m_quad.texcoords, 12);
    cursor.setCanvasCoord(nullptr, 0);
    cursor.setBotTex(canvas->name());
    cursor.setUseShapeTex(false);
    cursor.setUseTex(false);
    cursor.setSquareBru(false);
    cursor.setRevertTex(false, false);
    cursor.setHardness(0.9f);
    cursor.setStyle(0);
    cursor.setBrushColor(color);
    cursor.setBgColor(bg);
    cursor.setOpacity(1);
    if (cursor.canDraw())
        gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
    cursor.release();
    const QImage out = test::readTextureRows(*m_out);
    EXPECT_EQ(alphaAt(out, 8, 8), 0);  // inside the footprint
    EXPECT_EQ(alphaAt(out, 0, 0), 0);  // outside the circle
    int outline = 0;
    for (int x = 0; x < kSide; ++x)
        outline += alphaAt(out, x, 8) > 128 && test::bytesAt(out, x, 8)[0] < 50; // black on white
    EXPECT_GE(outline, 2);
}

} // namespace
} // namespace orv
