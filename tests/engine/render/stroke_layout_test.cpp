#include "DrawModel.pb.h"
#include "StrokeDabLayout.h"
#include "dab_layout_test_util.h"
#include "stroke_test_brush.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orv {
namespace {

using test::DabLayout;
using test::kDabSide;

void layOut(DabLayout& out, OrvPath& path, const Brush& brush, const MirrorInfo* mirror = nullptr)
{
    StrokeArgs args;
    args.path = &path;
    args.brush = &brush;
    args.mirror = mirror;
    beginStrokeRenderState(out.state, args, false);
    out.state.step = path.step();
    out.state.mirror = strokeMirrorSetup(mirror, float(kDabSide), nullptr);
    out.result = layoutStrokeBatch(out.state, path.publishedCount(), kDabSide, kDabSide, out.streams);
}

Brush jitteryBrush()
{
    Brush b = test::roundBrush(10);
    b.set_dynamicwidth(0.5f);
    b.set_dynamicrot(90);
    b.set_dynamicspa(0.3f);
    b.set_spread(true);
    b.set_spreadval(1);
    b.set_spreadpoints(2);
    return b;
}

TEST(StrokeDabLayout, SameSeedGivesTheSameDabs)
{
    const Brush brush = jitteryBrush();
    DabLayout first, second;
    OrvPath a, b;
    test::straightStroke(a, 5, 50, 20, 60);
    test::straightStroke(b, 5, 50, 20, 60);
    layOut(first, a, brush);
    layOut(second, b, brush);
    ASSERT_GT(first.result.dabsPlaced, 3);
    EXPECT_EQ(first.streams.positions, second.streams.positions);
    EXPECT_EQ(first.streams.halfSize, second.streams.halfSize);
    EXPECT_EQ(first.streams.opacity, second.streams.opacity);

    DabLayout other;
    OrvPath c;
    test::straightStroke(c, 5, 50, 20, 60, 8);
    layOut(other, c, brush);
    EXPECT_NE(first.streams.positions, other.streams.positions) << "the seed must matter";
}

TEST(StrokeDabLayout, PointsArrivingOneByOneGiveTheSameDabs)
{
    const Brush brush = jitteryBrush();
    const float xs[] = {20.0f, 35.0f, 50.0f};
    OrvPath a;
    a.seed(7, false, 38);
    a.setStartPoint(5, 20, 60, 0, 1, 0, -1.0f);
    for (float x : xs)
        a.addPoint(x, 20, 0, 0, 60, 0, -1.0f);
    DabLayout whole;
    layOut(whole, a, brush);

    OrvPath b;
    b.seed(7, false, 38);
    b.setStartPoint(5, 20, 60, 0, 1, 0, -1.0f);
    std::vector<float> positions;
    DabLayout part;
    for (float x : xs) {
        b.addPoint(x, 20, 0, 0, 60, 0, -1.0f);
        part.streams.clear();
        layOut(part, b, brush);
        positions.insert(positions.end(), part.streams.positions.begin(), part.streams.positions.end());
    }
    EXPECT_EQ(positions, whole.streams.positions);
}

TEST(StrokeDabLayout, PressureOrdersTheDabSizes)
{
    const Brush brush = test::roundBrush(20);
    double previous = 0;
    for (float pressure : {20.0f, 50.0f, 100.0f}) {
        DabLayout out;
        OrvPath path;
        test::straightStroke(path, 10, 40, 30, pressure);
        layOut(out, path, brush);
        ASSERT_GT(out.result.dabsPlaced, 0);
        // New-engine percent pressure: min + (max - min) * p with min = 10% of max.
        EXPECT_NEAR(out.state.lastSize, 2 + 18 * pressure / 100, 1e-4) << pressure;
        EXPECT_GT(out.state.lastSize, previous);
        previous = out.state.lastSize;
    }
}

struct LayoutMirrorCase {
    int type;
    int copies;
    float expectX; // where the copy of a dab at (10, 20) lands, centre (32, 32)
    float expectY;
};

TEST(StrokeDabLayout, MirrorCopiesLandAtTheirMirrorPositions)
{
    const LayoutMirrorCase cases[] = {{1, 2, 10, 44}, {2, 2, 54, 20}, {3, 4, 54, 44}, {4, 4, 44, 10}};
    const Brush brush = test::roundBrush(6);
    for (const LayoutMirrorCase& c : cases) {
        SCOPED_TRACE(c.type);
        MirrorInfo mirror;
        mirror.set_mirrortype(c.type);
        mirror.set_sectioncount(4);
        mirror.set_centerx(32);
        mirror.set_centery(32);
        OrvPath path;
        path.seed(1, false, 38);
        path.setStartPoint(10, 20, 100, 0, 1, 0, -1.0f);
        path.addPoint(10, 20, 0, 0, 100, 0, -1.0f);
        DabLayout out;
        layOut(out, path, brush, &mirror);
        ASSERT_GE(out.result.dabsPlaced, c.copies);
        const auto& centres = out.streams.centres;
        // Copy 0 first, then its copies, six vertices each.
        EXPECT_NEAR(centres[0], 10, 1e-3);
        bool found = false;
        for (int copy = 1; copy < c.copies; ++copy) {
            const size_t i = size_t(copy) * 6 * 2;
            found = found || (std::fabs(centres[i] - c.expectX) < 1e-3 && std::fabs(centres[i + 1] - c.expectY) < 1e-3);
        }
        EXPECT_TRUE(found);
        // The batch rect covers the dab itself only.
        EXPECT_LT(out.result.rect.right, 20);
    }
}

TEST(StrokeDabLayout, NegativeSpacingFallsBackToOnePathStep)
{
    Brush brush = test::roundBrush(10);
    brush.set_spacing(-1);
    DabLayout out;
    OrvPath path;
    test::straightStroke(path, 0, 20, 10, 100);
    layOut(out, path, brush);
    // One dab per resampled point.
    EXPECT_GE(out.result.dabsPlaced, int(20 / path.step()) - 1);
}

} // namespace
} // namespace orv
