#include "MirrorSymmetry.h"

#include <gtest/gtest.h>

namespace {

using namespace orv::schema;

MirrorInfo mirror(int type, float angle = 0.0f)
{
    MirrorInfo m;
    m.set_mirrortype(type);
    m.set_centerx(100.0f);
    m.set_centery(50.0f);
    m.set_angle(angle);
    m.set_sectioncount(6);
    m.set_daturacount(3);
    return m;
}

void expectPoints(const std::vector<QPointF>& actual, const std::vector<QPointF>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-4) << "copy " << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-4) << "copy " << i;
    }
}

TEST(MirrorSymmetry, AxisAndPerpendicularAtAngleZero)
{
    // Type 1 at angle 0 mirrors upper onto lower, type 2 left onto right.
    expectPoints(mirrorCopies(mirror(1), {110, 45}), {{110, 45}, {110, 55}});
    expectPoints(mirrorCopies(mirror(2), {110, 45}), {{110, 45}, {90, 45}});
}

TEST(MirrorSymmetry, BothLinesInTheirOrder)
{
    expectPoints(mirrorCopies(mirror(3), {110, 55}), {{110, 55}, {90, 55}, {110, 45}, {90, 45}});
}

TEST(MirrorSymmetry, TiltedAxis)
{
    // Axis at 90 degrees is vertical: mirrors left onto right.
    expectPoints(mirrorCopies(mirror(1, 90.0f), {110, 45}), {{110, 45}, {90, 45}});
}

TEST(MirrorSymmetry, RadialTurnsTowardsPositiveY)
{
    MirrorInfo m = mirror(4);
    m.set_sectioncount(4);
    expectPoints(mirrorCopies(m, {110, 50}), {{110, 50}, {100, 60}, {90, 50}, {100, 40}});
}

TEST(MirrorSymmetry, KaleidoscopeDrawsRotationsOfStrokeAndMirror)
{
    MirrorInfo m = mirror(5);
    const std::vector<QPointF> copies = mirrorCopies(m, {110, 50});
    ASSERT_EQ(copies.size(), 6u);
    EXPECT_NEAR(copies[3].x(), 90.0, 1e-4); // the mirror, unrotated
    EXPECT_NEAR(copies[3].y(), 50.0, 1e-4);
}

struct CountCase {
    int type;
    int sections;
    int datura;
    int copies;
};

class MirrorCount : public ::testing::TestWithParam<CountCase> {};

// Counts from records are bounded: 0 would drop the stroke, 10^9 would hang.
TEST_P(MirrorCount, CopiesWithinTheReportedRanges)
{
    MirrorInfo m = mirror(GetParam().type);
    m.set_sectioncount(GetParam().sections);
    m.set_daturacount(GetParam().datura);
    EXPECT_EQ(mirrorCopyCount(m), GetParam().copies);
    EXPECT_EQ(int(mirrorCopies(m, {0, 0}).size()), GetParam().copies);
    EXPECT_EQ(m.sectioncount(), GetParam().sections);
}

INSTANTIATE_TEST_SUITE_P(Cases, MirrorCount,
                         ::testing::Values(CountCase{0, 6, 3, 1}, CountCase{1, 6, 3, 2},
                                           CountCase{2, 6, 3, 2}, CountCase{3, 6, 3, 4},
                                           CountCase{4, 12, 3, 8}, CountCase{4, 0, 3, 2},
                                           CountCase{4, 1000000000, 3, 8}, CountCase{5, 6, 1, 6},
                                           CountCase{5, 6, 8, 16}, CountCase{9, 6, 3, 1},
                                           CountCase{-1, 6, 3, 1}));

TEST(MirrorSymmetry, ReportedCountsClampButStoredOnesStay)
{
    MirrorInfo m;
    m.set_sectioncount(12);
    m.set_daturacount(1);
    EXPECT_EQ(effectiveSectionCount(m), 8);
    EXPECT_EQ(effectiveDaturaCount(m), 3);
    EXPECT_EQ(m.sectioncount(), 12);
}

} // namespace
