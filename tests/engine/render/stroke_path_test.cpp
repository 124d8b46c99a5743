#include "OrvPath.h"
#include "path_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace orv::test;

struct PathFixture : ::testing::Test {
    OrvPath path;

    void SetUp() override
    {
        path.reset();
        path.setStep(2.0);
        path.setStartPoint(0, 0, 100, 0, 1, 0, -1);
    }
};

bool samePoints(const OrvPath& a, const OrvPath& b)
{
    if (a.pointCount() != b.pointCount())
        return false;
    for (int i = 0; i < a.pointCount(); ++i) {
        if (std::memcmp(&a.point(i), &b.point(i), sizeof(OrvPoint)) != 0)
            return false;
    }
    return true;
}

TEST_F(PathFixture, SamplesStayOneStepApartAcrossSegments)
{
    // Segment lengths that are no multiple of the step: the carry must hand
    // the remainder on, so spacing stays exact across segment ends.
    const float xs[] = {3.0f, 8.5f, 9.1f, 15.7f, 31.0f};
    for (float x : xs)
        path.addPoint(x, 0, 0, 0, 100, 0, -1);
    ASSERT_GE(path.pointCount(), 10);
    EXPECT_NEAR(path.point(0).x, 2.0, 1e-5);
    for (int i = 1; i < path.pointCount(); ++i)
        EXPECT_NEAR(distance(path.point(i - 1), path.point(i)), 2.0, 1e-4) << "sample " << i;
    EXPECT_NEAR(path.carry(), 31.0 - path.point(path.pointCount() - 1).x, 1e-4);
    EXPECT_EQ(path.segmentEnds().size(), 5u);
    EXPECT_EQ(path.publishedCount(), path.pointCount());
}

TEST_F(PathFixture, ShortSegmentsAccumulateUntilAStepIsWalked)
{
    path.addPoint(0.5f, 0, 0, 0, 100, 0, -1);
    path.addPoint(1.0f, 0, 0, 0, 100, 0, -1);
    EXPECT_EQ(path.pointCount(), 0);
    path.addPoint(2.5f, 0, 0, 0, 100, 0, -1);
    ASSERT_EQ(path.pointCount(), 1);
    EXPECT_NEAR(path.point(0).x, 2.0, 1e-5);
}

TEST_F(PathFixture, IdenticalPointAddsOnePointAndKeepsTheCarry)
{
    path.addPoint(5.0f, 0, 0, 0, 100, 0, -1);
    const double carry = path.carry();
    const int count = path.pointCount();
    path.addPoint(5.0f, 0, 0, 0, 40, 0, -1);
    EXPECT_EQ(path.pointCount(), count + 1);
    EXPECT_EQ(path.point(count).x, 5.0f);
    EXPECT_EQ(path.point(count).pressure, 40.0f);
    EXPECT_EQ(path.carry(), carry);
}

struct FirstSampleCase {
    int mode;
    float expectedX;
};

class FirstSample : public PathFixture, public ::testing::WithParamInterface<FirstSampleCase> {};

TEST_P(FirstSample, ByMode)
{
    path.addPoint(10.0f, 0, 0, GetParam().mode, 100, 0, -1);
    ASSERT_GT(path.pointCount(), 0);
    EXPECT_FLOAT_EQ(path.point(0).x, GetParam().expectedX);
}

// Mode 7 and above start exactly on the first point; below, one step out.
INSTANTIATE_TEST_SUITE_P(Modes, FirstSample,
                         ::testing::Values(FirstSampleCase{6, 2.0f}, FirstSampleCase{7, 0.0f},
                                           FirstSampleCase{38, 0.0f}));

TEST_F(PathFixture, AttributesInterpolateAlongTheSegment)
{
    path.setStartPoint(0, 0, 0, 0, 1, 0, -1);
    path.addPointFull({10, 0, 90, 7, 100, 60, 0.0f, 1.0f, 1.0f, 0.0f, 50});
    ASSERT_EQ(path.pointCount(), 6);
    const OrvPoint& mid = path.point(2); // x = 4, t = 0.4
    EXPECT_NEAR(mid.pressure, 40.0, 1e-4);
    EXPECT_NEAR(mid.secondaryPressure, 20.0, 1e-4); // from the pressure 0 of the start
    EXPECT_NEAR(mid.rotAngle, 36.0, 1e-4);
    EXPECT_NEAR(mid.tiltAngle, 24.0, 1e-4);
    EXPECT_NEAR(mid.mainTaper, 0.4, 1e-5);
    EXPECT_NEAR(mid.assistTaper, 0.6, 1e-5);
}

TEST_F(PathFixture, PressureAboveTheScaleIsClamped)
{
    path.addPoint(10, 0, 0, 7, 250, 0, -1);
    EXPECT_FLOAT_EQ(path.point(path.pointCount() - 1).pressure, 100.0f);
    EXPECT_FLOAT_EQ(path.lastInputPoint().pressure, 100.0f);
}

TEST_F(PathFixture, RotationTakesTheShortWayRound)
{
    path.setStep(1.0);
    path.setStartPoint(0, 0, 100, 350, 1, 0, -1);
    path.addPoint(10, 0, 10, 7, 100, 0, -1);
    ASSERT_EQ(path.pointCount(), 11);
    for (int i = 1; i < path.pointCount(); ++i)
        EXPECT_NEAR(path.point(i).rotAngle - path.point(i - 1).rotAngle, 2.0, 1e-3) << i;
    EXPECT_NEAR(path.point(5).rotAngle, 360.0, 1e-3); // passes 0, not 180
}

struct FarCase {
    float distance;
    float size;
    int mode;
    bool kept;
};

class AddPointIfFar : public PathFixture, public ::testing::WithParamInterface<FarCase> {};

TEST_P(AddPointIfFar, KeepsByDistance)
{
    const FarCase c = GetParam();
    path.addPointIfFar(c.distance, 0, c.size, c.mode);
    EXPECT_EQ(path.pointCount(), c.kept ? 1 : 0);
    if (c.kept) {
        EXPECT_EQ(path.point(0).pressure, 100.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Thresholds, AddPointIfFar,
                         ::testing::Values(FarCase{4.9f, 100, 0, false}, FarCase{5.0f, 100, 0, true},
                                           FarCase{19.9f, 1000, 0, false}, FarCase{20.0f, 1000, 0, true},
                                           FarCase{0.1f, 100, 5, true}, FarCase{0.1f, 100, 8, false}));

class CurvePointModes : public PathFixture, public ::testing::WithParamInterface<int> {};

TEST_P(CurvePointModes, SamplesLieOnTheQuadratic)
{
    const int mode = GetParam();
    path.setStep(1.0);
    PathCurvePoint c;
    c.controlX = 50;
    c.controlY = 50;
    c.endX = 100;
    c.endY = 0;
    c.mode = mode;
    path.addCurvePoint(c);
    ASSERT_GT(path.pointCount(), 100);
    for (int i = 0; i < path.pointCount(); ++i) {
        const OrvPoint& p = path.point(i);
        // On this curve y = x (100 - x) / 100.
        EXPECT_NEAR(p.y, p.x * (100.0f - p.x) / 100.0f, 1e-2) << i;
        if (mode > 4) {
            EXPECT_LE(p.x, 100.0f) << "never beyond the end point " << i;
        }
        if (mode >= 2 && i > 0) {
            EXPECT_NEAR(distance(path.point(i - 1), p), 1.0, 0.05) << "constant speed " << i;
        }
    }
    EXPECT_EQ(path.lastInputPoint().x, 100.0f);
    EXPECT_GE(path.carry(), 0.0);
    EXPECT_LT(path.carry(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, CurvePointModes, ::testing::Values(0, 2, 5, 38));

TEST_F(PathFixture, DegenerateInputGivesFiniteOutput)
{
    PathCurvePoint still; // control and end on the start point
    still.mode = 38;
    path.addCurvePoint(still);
    path.addPoint(std::nanf(""), 3, 0, 38, 100, 0, -1);
    path.addPoint(10, std::numeric_limits<float>::infinity(), 0, 38, 100, 0, -1);
    path.addPoint(10, 0, 0, 38, 100, 0, -1);
    path.addPoint(20, 0, 0, 38, std::nanf(""), 0, -1);
    path.addPoint(30, 0, 0, 38, 100, 0, -1);
    ASSERT_GT(path.pointCount(), 10);
    for (int i = 0; i < path.pointCount(); ++i) {
        const OrvPoint& p = path.point(i);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
        EXPECT_TRUE(std::isfinite(p.pressure) && std::isfinite(p.secondaryPressure)) << i;
    }
    EXPECT_TRUE(std::isfinite(path.carry()));
}

TEST_F(PathFixture, ZeroStepAddsThePointWithoutLooping)
{
    path.setStep(0.0);
    path.addPoint(10, 0, 0, 0, 100, 0, -1);
    EXPECT_EQ(path.pointCount(), 1);
    PathCurvePoint c;
    c.controlX = 5;
    c.controlY = 5;
    c.endX = 20;
    path.addCurvePoint(c);
    EXPECT_EQ(path.pointCount(), 2);
}

TEST_F(PathFixture, ResetClearsStateAndStartAngleKeepsTheFirst)
{
    path.addPoint(10, 0, 0, 0, 100, 0, -1);
    path.storeStartAngle(0.5);
    path.storeRotation(1.0);
    path.reset();
    EXPECT_EQ(path.pointCount(), 0);
    EXPECT_TRUE(path.segmentEnds().empty());
    EXPECT_EQ(path.storedStartAngle(), -1000.0);
    EXPECT_FALSE(path.storedRotation().has_value());
    path.storeStartAngle(45);
    path.storeStartAngle(90);
    EXPECT_EQ(path.storedStartAngle(), 45.0);
}

TEST_F(PathFixture, StoredRotationIgnoresNonFiniteValues)
{
    path.storeRotation(0.25);
    path.storeRotation(std::nan(""));
    path.storeRotation(-std::numeric_limits<double>::infinity());
    ASSERT_TRUE(path.storedRotation().has_value());
    EXPECT_EQ(*path.storedRotation(), 0.25);
    path.storeRotation(0.0);
    EXPECT_EQ(*path.storedRotation(), 0.0);
}

TEST_F(PathFixture, SnapshotWithdrawsAProvisionalShape)
{
    path.addPoint(10, 0, 0, 0, 100, 0, -1);
    const int count = path.pointCount();
    const double carry = path.carry();
    path.saveSnapshot(false);
    const float jitter = path.drawJitter();
    path.addPoint(40, 30, 0, 0, 100, 0, -1);
    path.restoreSnapshot(false);
    EXPECT_EQ(path.pointCount(), count);
    EXPECT_EQ(path.carry(), carry);
    EXPECT_EQ(path.segmentEnds().size(), 1u);
    EXPECT_EQ(path.lastInputPoint().x, 10.0f);
    EXPECT_EQ(path.drawJitter(), jitter) << "generator position restored";
    path.addPoint(12, 0, 0, 0, 100, 0, -1);
    path.restoreSnapshot(false); // the mark was cleared: nothing happens
    EXPECT_EQ(path.segmentEnds().size(), 2u);
}

TEST_F(PathFixture, PointsOnlySnapshotKeepsRendererProgress)
{
    path.addPoint(10, 0, 0, 0, 100, 0, -1);
    path.saveSnapshot(true);
    path.setFirstUnrendered(3);
    const float next = OrvPath().drawJitter(); // the first draw of seed 0
    path.addPoint(30, 0, 0, 0, 100, 0, -1);
    path.restoreSnapshot(true);
    EXPECT_EQ(path.pointCount(), 5);
    EXPECT_EQ(path.firstUnrendered(true), 3);
    EXPECT_EQ(path.drawJitter(), next);
}

TEST_F(PathFixture, RollBackRemovesPointsAndTheLastSegment)
{
    path.addPoint(10, 0, 0, 0, 100, 0, -1);
    path.addPoint(20, 0, 0, 0, 100, 0, -1);
    path.rollBack(3, OrvPoint(14, 0, 100), 0.5);
    EXPECT_EQ(path.pointCount(), 7);
    EXPECT_EQ(path.publishedCount(), 7);
    EXPECT_EQ(path.segmentEnds().size(), 1u);
    EXPECT_EQ(path.carry(), 0.5);
    path.rollBack(100, OrvPoint(0, 0, 100), 0.0);
    EXPECT_EQ(path.pointCount(), 0);
}

TEST(PathSeeding, SameSeedSameInitialValues)
{
    OrvPath a;
    OrvPath b;
    a.seed(1234, true, 38);
    b.seed(1234, true, 38);
    EXPECT_EQ(a.initialInts(), b.initialInts());
    EXPECT_EQ(a.initialOffsets(), b.initialOffsets());
    EXPECT_EQ(a.colourJitter(), b.colourJitter());
    EXPECT_GE(a.colourJitter()[0], 0.0f) << "version 30 on fills the colour jitter";
    EXPECT_NE(a.initialInts()[0], 0);

    OrvPath other;
    other.seed(1235, true, 38);
    EXPECT_NE(other.initialInts(), a.initialInts());
    EXPECT_NE(other.drawJitter(), b.drawJitter());
}

TEST(PathSeeding, ReseedRepeatsTheDraws)
{
    OrvPath path;
    path.seed(1234, false, 38);
    std::vector<float> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(path.drawJitter());
    path.resetStrokeState(true);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(path.drawJitter(), first[std::size_t(i)]) << i;
    path.reset();
    EXPECT_EQ(path.drawJitter(), first[0]);
}

TEST(PathSeeding, OldLinesKeepColourJitterUnsetAndSkipInitialInts)
{
    OrvPath path;
    path.seed(7, false, 29);
    EXPECT_EQ(path.colourJitter()[0], -1.0f);
    EXPECT_EQ(path.initialInts()[0], 0);
    const std::array<float, 4> drawn = path.drawColourJitter(15);
    EXPECT_EQ(drawn[3], 0.0f);
    EXPECT_GE(drawn[0], 0.0f);
}

TEST(PathSeeding, MainAndDualStatesDrawFromTheirOwnGenerators)
{
    OrvPath path;
    path.seed(99, false, 38);
    const float main1 = path.drawJitter();
    path.selectBrushState(false);
    const float dual1 = path.drawJitter();
    EXPECT_EQ(main1, dual1) << "both generators start from the seed";
    path.selectBrushState(true);
    const float main2 = path.drawJitter();
    path.selectBrushState(false);
    EXPECT_EQ(path.drawJitter(), main2) << "draws of one state leave the other in place";
}

TEST(PathReplay, SameInputAndSeedGiveIdenticalPathsAndDraws)
{
    const std::vector<InputPoint> stroke = wavyStroke(80);
    const auto build = [&](OrvPath& path) {
        path.reset();
        path.seed(4242, true, 38);
        path.setStep(1.5);
        feedSmoothed(path, stroke, 38);
        path.applyTaper({4, 6, true, false, false});
    };
    OrvPath live;
    OrvPath replay;
    // The live path was used before: reset must leave nothing behind.
    live.setStep(3.0);
    feedSmoothed(live, wavyStroke(30, 2.0f), 5);
    live.drawJitter();
    build(live);
    build(replay);
    ASSERT_GT(live.pointCount(), 100);
    EXPECT_TRUE(samePoints(live, replay));
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(live.drawJitter(), replay.drawJitter()) << i;
}

TEST(PathBrushState, RestoreRewindsTheSelectedStateAndReportsWorkLeft)
{
    OrvPath path;
    path.seed(5, false, 38);
    path.setStep(1.0);
    path.setStartPoint(0, 0, 100, 0, 1, 0, -1);
    path.addPoint(10, 0, 0, 0, 100, 0, -1);
    path.selectBrushState(false);
    path.saveBrushState();
    const float first = path.drawJitter();
    path.setFirstUnrendered(path.pointCount());
    EXPECT_TRUE(path.restoreBrushState());
    EXPECT_EQ(path.firstUnrendered(false), 0);
    EXPECT_EQ(path.drawJitter(), first);
    path.setFirstUnrendered(path.pointCount());
    path.saveBrushState();
    EXPECT_FALSE(path.restoreBrushState());
}

TEST(PathBrushState, OverrideIndexReplacesBothStates)
{
    OrvPath path;
    path.setFirstUnrendered(3);
    path.setOverride(true, 7);
    EXPECT_EQ(path.firstUnrendered(true), 7);
    EXPECT_EQ(path.firstUnrendered(false), 7);
    path.setOverride(false, 0);
    EXPECT_EQ(path.firstUnrendered(true), 3);
}

TEST(PathCounters, AdvanceWrapsAtTheLimit)
{
    OrvPath path;
    path.brushState().counters.limit = 3.0f;
    path.advanceCounter(1.5f);
    EXPECT_EQ(path.brushState().counters.value, 1.5f);
    path.advanceCounter(1.5f);
    EXPECT_EQ(path.brushState().counters.value, 0.0f);
}

TEST(PathPoints, PointAtGrowsByAZeroPoint)
{
    OrvPath path;
    OrvPoint& p = path.pointAt(0);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.secondaryPressure, -1.0f);
    EXPECT_EQ(path.pointCount(), 0) << "the count is the caller's";
}

TEST(PathPoints, StrokePointPressureByState)
{
    EXPECT_EQ(strokePointPressure(OrvPoint(0, 0, 60, 0, 0, -1), false), 60.0f);
    EXPECT_EQ(strokePointPressure(OrvPoint(0, 0, 60, 0, 0, 20), false), 20.0f);
    EXPECT_EQ(strokePointPressure(OrvPoint(0, 0, 60, 0, 0, 20), true), 60.0f);
}

} // namespace
