#include "StrokePathSet.h"
#include "path_test_util.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace orv::test;

struct PathSetFixture : ::testing::Test {
    StrokePathSet paths;

    void SetUp() override
    {
        paths.setMirror(true);
        paths.reset();
        paths.setStep(1.0);
        paths.setRandomSeed({11, 22, 33, true, 38});
    }
};

TEST_F(PathSetFixture, CopiesTakeTheSamePointsWithTheirOwnSeeds)
{
    feedSmoothed(paths, wavyStroke(40), 38);
    const OrvPath& primary = paths.primary();
    ASSERT_GT(primary.pointCount(), 50);
    for (int c = 0; c < 2; ++c) {
        const OrvPath& copy = paths.copy(c);
        ASSERT_EQ(copy.pointCount(), primary.pointCount());
        EXPECT_EQ(0, std::memcmp(&copy.point(primary.pointCount() - 1), &primary.point(primary.pointCount() - 1),
                                 sizeof(OrvPoint)));
    }
    EXPECT_EQ(paths.primary().randomSeed(), 11);
    EXPECT_EQ(paths.copy(0).randomSeed(), 22);
    EXPECT_EQ(paths.copy(1).randomSeed(), 33);
    EXPECT_NE(paths.primary().initialInts(), paths.copy(0).initialInts());
}

TEST_F(PathSetFixture, WithoutMirrorOnlyThePrimaryMoves)
{
    paths.setMirror(false);
    paths.setStartPoint(0, 0);
    paths.addPlainPoint(20, 0, 0, 0);
    paths.selectBrushState(false);
    paths.setPathScale(0.5f);
    EXPECT_GT(paths.primary().pointCount(), 0);
    EXPECT_EQ(paths.copy(0).pointCount(), 0);
    EXPECT_EQ(paths.copy(1).pointCount(), 0);
    EXPECT_FALSE(paths.primary().mainStateSelected());
    EXPECT_TRUE(paths.copy(0).mainStateSelected());
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(paths.copy(c).pathScale(), 0.5f) << "the path scale goes to every path";
}

TEST_F(PathSetFixture, AppendPointAtStartsTheCopiesThere)
{
    paths.appendPointAt(5, 6, 70, 0, 0, -1);
    EXPECT_EQ(paths.primary().pointCount(), 1);
    EXPECT_EQ(paths.copy(0).pointCount(), 0);
    EXPECT_EQ(paths.copy(0).lastInputPoint().x, 5.0f);
    EXPECT_EQ(paths.copy(1).lastInputPoint().pressure, 70.0f);
}

TEST_F(PathSetFixture, AppendPointIfNewUpdatesTheLastPointEitherWay)
{
    OrvPoint p(5, 6, 80, 0, 0, -1);
    p.mainTaper = 0.5f;
    p.assistTaper = 0.25f;
    paths.appendPointIfNew(p);
    p.secondaryPressure = 30;
    paths.appendPointIfNew(p);
    for (int i = 0; i < 3; ++i) {
        const OrvPath& path = i == 0 ? paths.primary() : paths.copy(i - 1);
        ASSERT_EQ(path.pointCount(), 1);
        EXPECT_EQ(path.point(0).secondaryPressure, 30.0f);
        EXPECT_EQ(path.point(0).mainTaper, 0.5f);
        EXPECT_EQ(path.point(0).assistTaper, 0.25f);
    }
}

TEST_F(PathSetFixture, RestoreBrushStateAnswersForThePrimary)
{
    paths.setStartPoint(0, 0);
    paths.addPlainPoint(10, 0, 0, 0);
    paths.selectBrushState(false);
    paths.saveBrushState();
    paths.copy(0).setFirstUnrendered(10);
    paths.primary().setFirstUnrendered(10);
    EXPECT_TRUE(paths.restoreBrushState());
    EXPECT_EQ(paths.copy(0).firstUnrendered(false), 0);
}

TEST(PathSetReplay, RecomputedStrokeIsIdentical)
{
    // One stroke drawn live into a used set, then replayed into a fresh one.
    const std::vector<InputPoint> stroke = wavyStroke(120);
    const auto draw = [&](StrokePathSet& paths) {
        paths.setMirror(true);
        paths.reset();
        paths.setStep(0.8);
        paths.setRandomSeed({777, 778, 779, true, 38});
        feedSmoothed(paths, stroke, 38);
        paths.applyTaper({5, 5, true, true, false});
        std::vector<float> draws;
        for (int i = 0; i < 3; ++i) {
            OrvPath& p = i == 0 ? paths.primary() : paths.copy(i - 1);
            for (int k = 0; k < 30; ++k)
                draws.push_back(p.drawJitter());
        }
        return draws;
    };
    StrokePathSet live;
    live.setMirror(true);
    live.setStep(4.0);
    feedSmoothed(live, wavyStroke(10, 3.0f), 3);
    StrokePathSet replay;
    const std::vector<float> liveDraws = draw(live);
    const std::vector<float> replayDraws = draw(replay);
    EXPECT_EQ(liveDraws, replayDraws);
    for (int i = 0; i < 3; ++i) {
        const OrvPath& a = i == 0 ? live.primary() : live.copy(i - 1);
        const OrvPath& b = i == 0 ? replay.primary() : replay.copy(i - 1);
        ASSERT_EQ(a.pointCount(), b.pointCount());
        EXPECT_EQ(0, std::memcmp(&a.point(0), &b.point(0), sizeof(OrvPoint) * std::size_t(a.pointCount())));
    }
}

} // namespace
