// Expected values computed by hand or with python3 (float32 via struct).
#include "GeometryHelpers.h"

#include <QMatrix4x4>
#include <QVector3D>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double kPi = 3.141592653589793;

void expectPoint(const OrvPoint& p, float x, float y, float tolerance)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_EQ(p.pressure, 0.0f);
    EXPECT_EQ(p.secondaryPressure, -1.0f);
    EXPECT_EQ(p.rotAngle, 0.0f);
}

TEST(GeometryHelpersTest, AngleFolding)
{
    EXPECT_DOUBLE_EQ(angleDistance(3.0, -3.0), 0.28318530717958623);
    EXPECT_DOUBLE_EQ(angleDistance(-1.0, 2.0), 3.0);
    EXPECT_DOUBLE_EQ(normalizeAngle(7.0), 0.7168146928204138);
    EXPECT_DOUBLE_EQ(normalizeAngle(-4.0), 2.2831853071795862);
    EXPECT_DOUBLE_EQ(normalizeAngle(100.0), -0.5309649148734152);
    EXPECT_DOUBLE_EQ(normalizeAngle(-50.0), 0.26548245743668986);
    EXPECT_DOUBLE_EQ(normalizeAngle(kPi), kPi);
    EXPECT_FLOAT_EQ(angleAt(0, 0, 1, 0, 0, 1), float(kPi / 2));
    EXPECT_NEAR(angleAt(0, 0, -1, 0.001f, -1, -0.001f), 0.002f, 1e-6f) << "folded across the -pi/pi seam";
}

TEST(GeometryHelpersTest, NormalizeAngleEndsForHugeAndInfiniteInput)
{
    // Stepping by 2*pi alone never ends here.
    const double huge = normalizeAngle(1e20);
    EXPECT_GE(huge, -kPi);
    EXPECT_LE(huge, kPi);
    EXPECT_TRUE(std::isnan(normalizeAngle(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(normalizeAngle(std::numeric_limits<double>::quiet_NaN())));
}

TEST(GeometryHelpersTest, DistancesAndProjection)
{
    EXPECT_FLOAT_EQ(distanceToLine(0, 5, 0, 0, 10, 0), 5.0f);
    EXPECT_FLOAT_EQ(distanceToLine(0, 0, 3, 4, 3, 4), 5.0f);
    EXPECT_FLOAT_EQ(distanceToSegment(OrvPoint(20, 5), OrvPoint(0, 0), OrvPoint(10, 0)), 11.180339887f);
    EXPECT_FLOAT_EQ(distanceToSegment(OrvPoint(-3, -4), OrvPoint(0, 0), OrvPoint(10, 0)), 5.0f);
    EXPECT_FLOAT_EQ(distanceToSegment(OrvPoint(4, 2), OrvPoint(0, 0), OrvPoint(10, 0)), 2.0f);
    EXPECT_FLOAT_EQ(distanceToSegment(OrvPoint(0, 0), OrvPoint(3, 4), OrvPoint(3, 4)), 5.0f);

    expectPoint(projectOntoLine(3, 7, 0, 0, 10, 0), 3, 0, 1e-6f);
    expectPoint(projectOntoLine(0, 2, 0, 0, 2, 2), 1, 1, 1e-6f);
    expectPoint(projectOntoLine(5, 5, 1, 1, 1, 1), 1, 1, 0.0f);
}

TEST(GeometryHelpersTest, DistanceToLineOfAPointOnTheLineIsZeroNotNaN)
{
    // On the line: (-8.25,-10.25) + 1.25 * (11.75, 9.5); in single precision
    // |AP|^2 - (AP.AB)^2/|AB|^2 rounds to -3.05e-5 here.
    EXPECT_EQ(distanceToLine(6.4375f, 1.625f, -8.25f, -10.25f, 3.5f, -0.75f), 0.0f);
    EXPECT_EQ(distanceToLine(16.53125f, 6.15625f, -8.25f, 12.25f, 7.0f, 8.5f), 0.0f);
}

struct IntersectionCase {
    const char* name;
    LinePair lines;
    float x;
    float y;
};

class LineIntersectionTest : public ::testing::TestWithParam<IntersectionCase> {};

TEST_P(LineIntersectionTest, FindsTheCrossingPoint)
{
    const auto& c = GetParam();
    expectPoint(lineIntersection(c.lines), c.x, c.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineIntersectionTest,
    ::testing::Values(IntersectionCase{"crossing", {0, 0, 10, 0, 5, -5, 5, 5}, 5, 0},
                      IntersectionCase{"byExtension", {0, 0, 1, 0, 5, -5, 5, 5}, 5, 0},
                      IntersectionCase{"byExtensionBehindA", {1, 0, 2, 0, -3, -5, -3, 5}, -3, 0},
                      IntersectionCase{"parallel", {0, 0, 10, 0, 0, 5, 10, 5}, 0, 0},
                      IntersectionCase{"antiParallel", {0, 0, 10, 0, 10, 5, 0, 5}, 0, 0},
                      IntersectionCase{"diagonal", {0, 0, 4, 4, 0, 4, 4, 0}, 2, 2},
                      // Crossings within 0.25 px of CD at both ends: taken for the
                      // same side by a distance test alone, which divided by zero
                      // (first) or landed far away at (-50, 1.2) (second).
                      IntersectionCase{"shallowEqualCrossing", {0, 0.1f, 10, -0.1f, 0, 0, 1, 0}, 5, 0},
                      IntersectionCase{"shallowCrossing", {0, 0.1f, 10, -0.12f, 0, 0, 1, 0}, 4.5454545f, 0},
                      IntersectionCase{"endOnLine", {0, 0, 10, 3, -5, 0, 5, 0}, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(GeometryHelpersTest, PointOnEllipse)
{
    const OrvPoint a(10, 0), b(0, 5), c(-10, 0);
    expectPoint(pointOnEllipse(a, b, c, OrvPoint(0, 20)), 0, 5, 1e-5f);
    expectPoint(pointOnEllipse(a, b, c, OrvPoint(30, 0)), 10, 0, 1e-5f);
    // Centre (2, 3), semi-axes 10 and 5, E up and to the right at 45 degrees:
    // t = 1 / sqrt(1/100 + 1/25) along (1, 1), then y flipped back down.
    const OrvPoint p = pointOnEllipse(OrvPoint(12, 3), OrvPoint(2, -2), OrvPoint(-8, 3), OrvPoint(12, -7));
    expectPoint(p, 2 + 4.472136f, 3 - 4.472136f, 1e-4f);
}

TEST(GeometryHelpersTest, TurnDirection)
{
    const OrvPoint p1(0, 0), p2(1, 0);
    EXPECT_EQ(turnDirection(p1, p2, OrvPoint(1, 1)), 1);
    EXPECT_EQ(turnDirection(p1, p2, OrvPoint(1, -1)), -1);
    EXPECT_EQ(turnDirection(p1, p2, OrvPoint(2, 0)), 0) << "collinear: no normal";
    EXPECT_EQ(turnDirection(p1, p1, p1), 0) << "coincident: no normal";
    // Seen nearly edge-on: the normal (0, -5, 0.1) has |z| < 0.5.
    EXPECT_EQ(turnDirection(OrvPoint(0, 0, 0), OrvPoint(1, 0, 0), OrvPoint(1, 0.1f, 5)), 0);
}

TEST(GeometryHelpersTest, MapPoint3DDividesByW)
{
    QMatrix4x4 translate;
    translate.translate(1, 2, 3);
    const OrvPoint t = mapPoint3D(translate, QVector3D(1, 1, 1));
    EXPECT_FLOAT_EQ(t.x, 2);
    EXPECT_FLOAT_EQ(t.y, 3);
    EXPECT_FLOAT_EQ(t.pressure, 4);
    EXPECT_EQ(t.secondaryPressure, -1);

    // w = z: (2, 4, 2) maps to (1, 2, 1).
    const QMatrix4x4 perspective(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0);
    const OrvPoint p = mapPoint3D(perspective, QVector3D(2, 4, 2));
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.pressure, 1);
}

TEST(GeometryHelpersTest, PackArgb)
{
    EXPECT_EQ(packArgb(1, 0, 0, 1), 0xFFFF0000u);
    EXPECT_EQ(packArgb(0.5f, 0.5f, 0.5f, 0.5f), 0x80808080u);
    EXPECT_EQ(packArgb(0.2f, 0.4f, 0.6f, 1), 0xFF336699u);
    EXPECT_EQ(packArgb(QVector3D(0, 1, 0), 0), 0x0000FF00u);
    // Out of range saturates rather than spilling into the next channel.
    EXPECT_EQ(packArgb(1.5f, -0.2f, 0, 1), 0xFFFF0000u);
}

TEST(GeometryHelpersTest, QuadVertices)
{
    std::vector<float> list{42};
    appendQuad(list, {10, 10, 2, 3});
    const std::vector<float> quad{42, 8, 7, 0, 8, 13, 0, 12, 7, 0, 12, 7, 0, 8, 13, 0, 12, 13, 0};
    EXPECT_EQ(list, quad);

    std::vector<float> textured;
    appendTexturedQuad(textured, {0, 0, 1, 1});
    const std::vector<float> expectedTextured{-1, -1, 0, 0, -1, 1, 0, 1, 1, -1, 1, 0,
                                              1,  -1, 1, 0, -1, 1, 0, 1, 1, 1,  1, 1};
    EXPECT_EQ(textured, expectedTextured);

    // A quarter turn about (0, 0): (dx, dy) becomes (-dy, dx).
    std::vector<float> rotated;
    appendRotatedQuad(rotated, {0, 0, 2, 1}, float(kPi / 2));
    const float expectedRotated[] = {1, -2, 0, -1, -2, 0, 1, 2, 0, 1, 2, 0, -1, -2, 0, -1, 2, 0};
    ASSERT_EQ(rotated.size(), 18u);
    for (size_t i = 0; i < rotated.size(); ++i)
        EXPECT_NEAR(rotated[i], expectedRotated[i], 1e-6f) << i;
}
} // namespace
