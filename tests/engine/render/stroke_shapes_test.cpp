#include "OrvPath.h"
#include "path_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

using namespace orv::test;

struct ShapeFixture : ::testing::Test {
    OrvPath path;

    void SetUp() override
    {
        path.reset();
        path.setStep(1.0);
        path.setStartPoint(10, 20, 100, 0, 1, 0, -1);
    }

    // Every point within `tolerance` of the ellipse about (cx, cy).
    void expectOnEllipse(float cx, float cy, float rx, float ry, double tolerance)
    {
        ASSERT_GT(path.pointCount(), 20);
        for (int i = 0; i < path.pointCount(); ++i) {
            const OrvPoint& p = path.point(i);
            const double angle = std::atan2((p.y - cy) / ry, (p.x - cx) / rx);
            const double ex = cx + rx * std::cos(angle);
            const double ey = cy + ry * std::sin(angle);
            EXPECT_NEAR(std::hypot(p.x - ex, p.y - ey), 0.0, tolerance) << "point " << i;
        }
    }
};

TEST_F(ShapeFixture, RectangleWalksItsCornersInOrder)
{
    path.handlePoint(38, PathShape::Rectangle, 1, 30, 50, 38);
    ASSERT_EQ(path.segmentEnds().size(), 4u);
    const auto& ends = path.segmentEnds();
    const OrvPoint corners[] = {{30, 20}, {30, 50}, {10, 50}, {10, 20}};
    for (std::size_t i = 0; i < 4; ++i) {
        const OrvPoint& p = path.point(ends[i] - 1);
        EXPECT_NEAR(p.x, corners[i].x, 1e-4) << "corner " << i;
        EXPECT_NEAR(p.y, corners[i].y, 1e-4) << "corner " << i;
    }
    EXPECT_EQ(path.shapeType(), PathShape::Rectangle);
}

TEST_F(ShapeFixture, ShapeOnItsStartPointAddsNothing)
{
    path.handlePoint(38, PathShape::Rectangle, 1, 10, 20, 38);
    path.handlePoint(38, PathShape::Ellipse, 1, 10, 20, 38);
    EXPECT_EQ(path.pointCount(), 0);
}

TEST_F(ShapeFixture, OtherPhasesStoreTheCorner)
{
    path.handlePoint(38, PathShape::Rectangle, 2, 70, 80, 38);
    EXPECT_EQ(path.pointCount(), 0);
    EXPECT_EQ(path.shapeCorner().x, 70.0f);
    EXPECT_EQ(path.startPhase(), 2);
}

TEST_F(ShapeFixture, SmoothEllipseLiesOnTheInscribedEllipse)
{
    path.handlePoint(38, PathShape::Ellipse, 1, 110, 80, 38);
    expectOnEllipse(60, 50, 50, 30, 0.05);
}

TEST_F(ShapeFixture, MidpointEllipseRunsRoundWithoutJumps)
{
    path.handlePoint(10, PathShape::Ellipse, 1, 110, 80, 38);
    expectOnEllipse(60, 50, 50, 30, 1.0);
    for (int i = 1; i < path.pointCount(); ++i)
        EXPECT_LE(distance(path.point(i - 1), path.point(i)), 1.5) << i;
}

TEST_F(ShapeFixture, RotatedEllipseFollowsItsAxis)
{
    path.addRotatedEllipse({0, 0, 60, 60, 10, 38});
    const OrvPoint& first = path.point(0);
    // The rotated ellipse starts at the axis end.
    EXPECT_NEAR(first.x, 60.0f, 1.0f);
    EXPECT_NEAR(first.y, 60.0f, 1.0f);
    for (int i = 0; i < path.pointCount(); ++i) {
        const OrvPoint& p = path.point(i);
        const double along = ((p.x - 30) + (p.y - 30)) / std::sqrt(2.0);
        const double across = (-(p.x - 30) + (p.y - 30)) / std::sqrt(2.0);
        const double r = std::hypot(60 * std::sqrt(2.0) / 2, 0.0);
        EXPECT_NEAR(along * along / (r * r) + across * across / 100.0, 1.0, 0.05) << i;
    }
}

TEST_F(ShapeFixture, ArcCrossingZeroDegreesWalksForward)
{
    path.addEllipseArc({0, 0, 40, 40, 350, 10, 38});
    ASSERT_GT(path.pointCount(), 5);
    for (int i = 0; i < path.pointCount(); ++i)
        EXPECT_GT(path.point(i).x, 39.0f) << "stays on the right-hand side " << i;
}

TEST_F(ShapeFixture, ClosedCurvePassesThroughItsControlPointsAndCountsSegments)
{
    const std::vector<OrvPoint> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    std::vector<int> counts;
    path.curve(square, 0.5f, true, &counts);
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), path.pointCount());
    int begin = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_GT(counts[i], 50) << i;
        EXPECT_NEAR(path.point(begin).x, square[i].x, 1e-3) << i;
        EXPECT_NEAR(path.point(begin).y, square[i].y, 1e-3) << i;
        begin += counts[i];
    }
    EXPECT_EQ(path.publishedCount(), path.pointCount());
}

TEST_F(ShapeFixture, OpenCurveLeavesTheLastCountEmpty)
{
    std::vector<int> counts;
    path.curve({{0, 0}, {50, 40}, {100, 0}}, 0.5f, false, &counts);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[1], 0);
    EXPECT_EQ(counts[2], 0);
}

} // namespace
