#include "CompositionShaders.h"
#include "OverlayShaders.h"

#include <gtest/gtest.h>
#include <cmath>

namespace orv {
namespace {

TEST(PixelGridFactor, FadesInBetween2500And3500Percent)
{
    EXPECT_EQ(pixelGridFactor(25), 0.0f);
    EXPECT_EQ(pixelGridFactor(10), 0.0f);
    EXPECT_NEAR(pixelGridFactor(30), 0.5f, 1e-6f);
    EXPECT_EQ(pixelGridFactor(35), 1.0f);
    EXPECT_EQ(pixelGridFactor(400), 1.0f);
    EXPECT_EQ(pixelGridFactor(std::nanf("")), 0.0f);
}

TEST(LiquifyMeshLayout, CellSizeGrowsWithTheSurfaceArea)
{
    struct Case {
        int side;
        bool fine;
        int cell, sm;
    } cases[] = {{1000, true, 5, 5}, {2000, true, 10, 2}, {2000, false, 5, 5}, {500, true, 5, 5}};
    for (const Case& c : cases) {
        LiquifyMeshInput in;
        in.surfaceWidth = in.surfaceHeight = c.side;
        in.fineGrid = c.fine;
        in.right = in.bottom = 100;
        in.canvasWidth = in.canvasHeight = float(c.side);
        const LiquifyMeshLayout l = liquifyMeshLayout(in);
        EXPECT_EQ(l.cellSize, c.cell) << c.side;
        EXPECT_EQ(l.smSize, c.sm) << c.side;
        EXPECT_EQ(l.gridX, int(std::ceil(110.0 / c.cell)));
        EXPECT_EQ(l.vertexCount(), l.gridX * l.gridY * 6);
    }
}

TEST(LiquifyMeshLayout, DirtyRectangleIsGrownAndClippedToTheCanvas)
{
    LiquifyMeshInput in;
    in.surfaceWidth = in.surfaceHeight = 200;
    in.left = -5, in.top = 20, in.right = 195, in.bottom = 50;
    in.canvasWidth = in.canvasHeight = 200;
    const LiquifyMeshLayout l = liquifyMeshLayout(in);
    EXPECT_EQ(l.x0, 0);
    EXPECT_EQ(l.x1, 200); // 195 + 10 clipped
    EXPECT_EQ(l.y1, 60);
    EXPECT_EQ(l.gridX, 40);
    EXPECT_EQ(l.gridY, 8);
    EXPECT_FLOAT_EQ(l.renderRt[1], 0.9f);
    EXPECT_FLOAT_EQ(l.renderRt[3], 0.7f);
}

TEST(MirrorLines, SixLinesAreSixtyDegreesApartAndTheRestAreEmpty)
{
    const MirrorLines m = mirrorLines(6, 10, 5, 4, 0.5f, 0.25f);
    ASSERT_EQ(m.count, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(m.rotAngle[i], std::fmod(15.0f + 60.0f * i, 360.0f), 1e-3f);
        EXPECT_NEAR(m.lineB[i], 0.25f - m.lineK[i] * 0.5f, 1e-4f);
    }
    EXPECT_EQ(m.rotAngle[6], 0.0f);
    EXPECT_EQ(m.lineK[7], 0.0f);
    EXPECT_NEAR(mirrorLines(2, -30, 0, 1, 0, 0).rotAngle[0], 240.0f, 1e-3f); // -120 wrapped
    EXPECT_EQ(mirrorLines(20, 0, 0, 4, 0, 0).count, MirrorShader::kMaxLines);
}

TEST(EllipseFoci, FociLieOnTheLongerAxis)
{
    const EllipseFoci wide = ellipseFoci(0.5f, 0.5f, 0.5f, 0.3f);
    EXPECT_FLOAT_EQ(wide.f1[1], 0.5f);
    EXPECT_FLOAT_EQ(wide.f2[1], 0.5f);
    EXPECT_NEAR(wide.f2[0] - wide.f1[0], 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(wide.major, 0.5f);
    const EllipseFoci tall = ellipseFoci(0.5f, 0.5f, 0.3f, 0.5f);
    EXPECT_FLOAT_EQ(tall.f1[0], 0.5f);
    EXPECT_FLOAT_EQ(tall.major, 0.5f);
    const EllipseFoci circle = ellipseFoci(0.2f, 0.3f, 0.4f, 0.4f);
    EXPECT_FLOAT_EQ(circle.f1[0], circle.f2[0]);
    EXPECT_FLOAT_EQ(circle.f1[1], 0.3f);
}

TEST(LoupeGeometry, InnerSquareIsAThirdOfTheOuter)
{
    const LoupeGeometry g = loupeGeometry(100, 80, 60, 400, 300);
    for (int i = 0; i < 6; ++i) {
        const float innerDx = g.coord[i * 4] * 400 - 100, outerDx = g.coord[i * 4 + 2] * 400 - 100;
        EXPECT_NEAR(std::fabs(innerDx), 20.0f, 1e-3f);
        EXPECT_NEAR(outerDx, innerDx * 3, 1e-3f);
    }
    EXPECT_FLOAT_EQ(g.vertices[0], 39.5f);
    EXPECT_FLOAT_EQ(g.vertices[15], 160.5f);
}

} // namespace
} // namespace orv
