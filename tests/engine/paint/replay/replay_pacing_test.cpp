// How much of a recorded stroke one replay step draws, and which recorded
// points a replay accepts: values only, no clock and no view.
#include "ReplayStrokePacing.h"

#include "DrawModel.pb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {


TEST(ReplayPacing, WidthFactorFallsFromTwentyToOneOverTheBrushWidths)
{
    struct Row {
        float width;
        int factor;
    };
    const Row rows[] = {
        {0.5f, 20}, {1.0f, 20}, {2.0f, 20}, {100.0f, 20}, {200.0f, 19}, {1316.0f, 15}, {2500.0f, 11},
        {4999.0f, 1}, {5000.0f, 1}, {9000.0f, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(orv::replay::widthFactor(r.width), r.factor) << "width " << r.width;
}

TEST(ReplayPacing, StampBudgetIsSharedAmongSpreadPointsAndMirrorCopiesAndNeverBelowFour)
{
    struct Row {
        const char* what;
        float width;
        bool spread;
        int spreadPoints;
        int copies;
        int d;
        int budget;
    };
    const Row rows[] = {
        {"width 100 at speed 20", 100.0f, false, 0, 1, 20, 400},
        {"speed 1", 10.0f, false, 0, 1, 1, 20},
        {"six mirror sections", 10.0f, false, 0, 6, 3, 10},
        {"widest brush, six sections", 5000.0f, false, 0, 6, 2, 4},
        {"spread over 5 points", 10.0f, true, 5, 1, 10, 40},
        {"spread off ignores its points", 10.0f, false, 5, 1, 10, 200},
        {"spread of 0 points counts 1", 10.0f, true, 0, 1, 10, 200},
        {"spread and two copies", 10.0f, true, 4, 2, 8, 20},
        {"floor of 4", 3000.0f, true, 10, 4, 1, 4},
        {"speed 32 fast mode", 50.0f, false, 0, 1, 32, 640},
    };
    for (const Row& r : rows)
        EXPECT_EQ(orv::replay::stampBudget(r.width, r.spread, r.spreadPoints, r.copies, r.d), r.budget) << r.what;
}

TEST(ReplayPacing, MirrorCopiesByMirrorType)
{
    struct Row {
        int type;
        int sections;
        int datura;
        int copies;
    };
    const Row rows[] = {
        {0, 6, 3, 1}, {1, 0, 0, 2}, {2, 0, 0, 2}, {3, 0, 0, 4}, {4, 6, 0, 6}, {4, 0, 0, 1}, {5, 0, 3, 6},
        {5, 0, 0, 1}, {9, 4, 4, 1},
    };
    for (const Row& r : rows) {
        MirrorInfo m;
        m.set_mirrortype(r.type);
        m.set_sectioncount(r.sections);
        m.set_daturacount(r.datura);
        EXPECT_EQ(orv::replay::mirrorCopies(&m), r.copies) << "type " << r.type;
    }
    EXPECT_EQ(orv::replay::mirrorCopies(nullptr), 1);
}

TEST(ReplayPacing, TheDualBrushBehindGetsTheDifferenceOnTop)
{
    struct Row {
        int mainBudget, dualBudget, mainDone, dualDone;
        int main, dual;
    };
    const Row rows[] = {
        {20, 20, 0, 0, 20, 20},    // even start
        {40, 10, 0, 0, 10, 10},    // the smaller budget is common
        {10, 40, 30, 10, 10, 30},  // the dual brush is behind by 20
        {10, 40, 10, 25, 25, 10},  // the main brush is behind by 15
        {4, 4, 100, 100, 4, 4},
    };
    for (const Row& r : rows) {
        const orv::replay::DualBudgets b = orv::replay::dualBudgets(r.mainBudget, r.dualBudget, r.mainDone, r.dualDone);
        EXPECT_EQ(b.main, r.main) << r.mainBudget << "/" << r.dualBudget << " done " << r.mainDone << "/" << r.dualDone;
        EXPECT_EQ(b.dual, r.dual) << r.mainBudget << "/" << r.dualBudget << " done " << r.mainDone << "/" << r.dualDone;
    }
}

TEST(ReplayPacing, PointBudgetOfAStep)
{
    // 12d - 9 for the speed step d, one point for smudge and liquid lines.
    struct Row {
        bool smearOrLiquid;
        int speedBudget;
        int budget;
    };
    const Row rows[] = {{false, 3, 3}, {false, 375, 375}, {true, 375, 1}, {true, 3, 1}, {false, 0, 1}};
    for (const Row& r : rows)
        EXPECT_EQ(orv::replay::pointBudget(r.smearOrLiquid, r.speedBudget), r.budget);
}

TEST(ReplayPacing, OnlyModernPlainFreehandLinesArePacedByStamps)
{
    struct Row {
        int lineType, version;
        bool smear, liquid, stamps;
    };
    const Row rows[] = {
        {DrawLine::NORMAL, 8, false, false, true},     {DrawLine::NORMAL, 38, false, false, true},
        {DrawLine::NORMAL, 7, false, false, false},    {DrawLine::NORMAL, 38, true, false, false},
        {DrawLine::NORMAL, 38, false, true, false},    {DrawLine::SALIXLEAF, 38, false, false, false},
        {DrawLine::SALIXLEAF_SOLID, 38, false, false, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(orv::replay::isStampPacedLine(r.lineType, r.version, r.smear, r.liquid), r.stamps)
            << "type " << r.lineType << " ver " << r.version;
}

TEST(ReplayPacing, RecordedPointsMustLieWithinFiftyThousandEdgesIncluded)
{
    const OrvRect bounds(-50000.0f, -50000.0f, 50000.0f, 50000.0f);
    struct Row {
        float x, y;
        bool accepted;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] = {
        {0, 0, true},          {50000.0f, 0, true},     {-50000.0f, 50000.0f, true}, {50000.5f, 0, false},
        {0, -50000.5f, false}, {nan, 0, false},         {0, inf, false},             {-inf, 0, false},
    };
    for (const Row& r : rows) {
        DrawLine line;
        DrawPoint* ok = line.add_points();
        ok->set_x(10);
        ok->set_y(10);
        DrawPoint* p = line.add_points();
        p->set_x(r.x);
        p->set_y(r.y);
        EXPECT_EQ(orv::replay::lineWithinBounds(line, bounds), r.accepted) << r.x << "," << r.y;
    }
    EXPECT_TRUE(orv::replay::lineWithinBounds(DrawLine(), bounds)); // a line without points
}

} // namespace
