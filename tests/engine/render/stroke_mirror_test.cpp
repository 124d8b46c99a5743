#include "DrawModel.pb.h"
#include "OrvPath.h"
#include "StrokeMirror.h"
#include "test_case_name.h"

#include <gtest/gtest.h>

namespace {

struct MirrorCase {
    const char* name;
    int type;
    float angle;
    int sections;
    int datura;
    std::vector<std::pair<float, float>> expected; // copies of the point (110, 40)
};

class StrokeMirrorTable : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(StrokeMirrorTable, CopiesLandAtTheMirrorPositions)
{
    const MirrorCase& c = GetParam();
    MirrorInfo mirror;
    mirror.set_mirrortype(c.type);
    mirror.set_centerx(100);
    mirror.set_centery(50);
    mirror.set_angle(c.angle);
    mirror.set_sectioncount(c.sections);
    mirror.set_daturacount(c.datura);

    OrvPath path;
    path.appendPoint(90, 90, 10, 0, 0, -1);
    path.appendPoint(110, 40, 60, 15, 30, 20);
    const auto copies = mirroredPathPoints(path, &mirror, 1);
    ASSERT_EQ(copies.size(), c.expected.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        ASSERT_EQ(copies[i].size(), 1u);
        const OrvPoint& p = copies[i][0];
        EXPECT_NEAR(p.x, c.expected[i].first, 1e-3) << c.name << " copy " << i;
        EXPECT_NEAR(p.y, c.expected[i].second, 1e-3) << c.name << " copy " << i;
        EXPECT_EQ(p.pressure, 60.0f);
        EXPECT_EQ(p.secondaryPressure, 20.0f);
        EXPECT_EQ(p.tiltAngle, 30.0f);
    }
}

// Centre (100, 50); the point is 10 right of it and 10 above it (y down).
INSTANTIATE_TEST_SUITE_P(
    Kinds, StrokeMirrorTable,
    ::testing::Values(MirrorCase{"none", 0, 0, 0, 0, {{110, 40}}},
                      MirrorCase{"axis", 1, 0, 0, 0, {{110, 40}, {110, 60}}},
                      MirrorCase{"axis at 90", 1, 90, 0, 0, {{110, 40}, {90, 40}}},
                      MirrorCase{"perpendicular", 2, 0, 0, 0, {{110, 40}, {90, 40}}},
                      MirrorCase{"both lines", 3, 0, 0, 0, {{110, 40}, {90, 40}, {110, 60}, {90, 60}}},
                      MirrorCase{"radial 4", 4, 0, 4, 0, {{110, 40}, {110, 60}, {90, 60}, {90, 40}}},
                      MirrorCase{"datura 3", 5, 0, 0, 3,
                                 {{110, 40},
                                  {103.66025f, 63.66025f},
                                  {86.33975f, 46.33975f},
                                  {90, 40},
                                  {113.66025f, 46.33975f},
                                  {96.33975f, 63.66025f}}}),
    orv::test::CaseName());

TEST(StrokeMirror, WithoutSettingsThePointsStayOneCopy)
{
    OrvPath path;
    path.appendPoint(1, 2, 100, 0, 0, -1);
    path.appendPoint(3, 4, 100, 0, 0, -1);
    const auto copies = mirroredPathPoints(path, nullptr, 0);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].size(), 2u);
}

TEST(StrokeMirror, ARadialMirrorWithoutSectionsStillDrawsTheStroke)
{
    MirrorInfo mirror;
    mirror.set_mirrortype(4);
    mirror.set_sectioncount(0);
    OrvPath path;
    path.appendPoint(1, 2, 100, 0, 0, -1);
    const auto copies = mirroredPathPoints(path, &mirror, 0);
    ASSERT_GE(copies.size(), 1u);
    EXPECT_EQ(copies[0][0].x, 1.0f);
}

} // namespace
