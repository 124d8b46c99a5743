#include "PressureCurve.h"
#include "test_case_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

using namespace orv::schema;

struct CurveCase {
    const char* name;
    CurvePoints points;
    bool usable;
};

class CurveValidity : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveValidity, Checks)
{
    EXPECT_EQ(isUsableCurve(GetParam().points), GetParam().usable);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, CurveValidity,
    ::testing::Values(
        CurveCase{"line", {{0, 10}, {100, 90}}, true},
        CurveCase{"six points", {{0, 0}, {10, 20}, {20, 30}, {50, 50}, {70, 90}, {100, 100}}, true},
        CurveCase{"identity of two", {{0, 0}, {100, 100}}, false},
        CurveCase{"identity of three", {{0, 0}, {50, 50}, {100, 100}}, false},
        CurveCase{"diagonal not reaching 100", {{0, 0}, {50, 50}}, true},
        CurveCase{"one point", {{50, 50}}, false},
        CurveCase{"seven points", {{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}, {60, 6}}, false},
        CurveCase{"x above 100", {{0, 0}, {101, 50}}, false},
        CurveCase{"y below 0", {{0, -1}, {100, 50}}, false},
        CurveCase{"equal x", {{10, 0}, {10, 50}}, false},
        CurveCase{"decreasing x", {{50, 0}, {20, 50}, {100, 100}}, false},
        CurveCase{"two points too close", {{10, 0}, {10.004f, 50}}, false},
        CurveCase{"NaN", {{0, kNaN}, {100, 50}}, false}),
    orv::test::CaseName());

TEST(PressureCurveJson, ReadsOnlyUsableArrays)
{
    EXPECT_EQ(curveFromJson(u"[{\"x\":0,\"y\":20},{\"x\":100,\"y\":80}]").size(), 2u);
    EXPECT_TRUE(curveFromJson(u"[{\"x\":0,\"y\":0},{\"x\":100,\"y\":100}]").empty());
    EXPECT_TRUE(curveFromJson(u"[{\"x\":0,\"y\":20}]").empty());
    EXPECT_TRUE(curveFromJson(u"[{\"x\":0,\"y\":20},{\"x\":\"100\",\"y\":80}]").empty());
    EXPECT_TRUE(curveFromJson(u"[{\"x\":0},{\"x\":100,\"y\":80}]").empty());
    EXPECT_TRUE(curveFromJson(u"{\"x\":0}").empty());
    EXPECT_TRUE(curveFromJson(u"not json").empty());
}

TEST(PressureCurveJson, WritesCompactOrEmpty)
{
    EXPECT_EQ(curveToJson({{0, 20}, {100, 80.5f}}),
              QStringLiteral("[{\"x\":0,\"y\":20},{\"x\":100,\"y\":80.5}]"));
    EXPECT_EQ(curveToJson({{0, 0}, {50, 50}, {100, 100}}), QStringLiteral("[]"));
    EXPECT_EQ(curveToJson({}), QStringLiteral("[]"));
}

TEST(PressureCurveEval, NoCurveOrBadPressurePassesThrough)
{
    EXPECT_EQ(evaluateCurve({}, 42.0f), 42.0f);
    EXPECT_EQ(evaluateCurve({{0, 0}, {100, 100}}, 42.0f), 42.0f);
    EXPECT_EQ(evaluateCurve({{0, 10}, {100, 90}}, -5.0f), -5.0f);
    EXPECT_TRUE(std::isnan(evaluateCurve({{0, 10}, {100, 90}}, kNaN)));
}

TEST(PressureCurveEval, LineAndItsExtensionClamped)
{
    const CurvePoints line{{20, 10}, {80, 70}};
    EXPECT_FLOAT_EQ(evaluateCurve(line, 50.0f), 40.0f);
    EXPECT_NEAR(evaluateCurve(line, 10.0f), 0.0f, 1e-5f); // extended to 0
    EXPECT_FLOAT_EQ(evaluateCurve(line, 100.0f), 90.0f);
    const CurvePoints steep{{0, 50}, {10, 100}};
    EXPECT_FLOAT_EQ(evaluateCurve(steep, 50.0f), 100.0f); // 300 clamped
}

TEST(PressureCurveEval, SplinePassesThroughItsPointsAndIsSmooth)
{
    const CurvePoints curve{{0, 0}, {25, 60}, {60, 70}, {100, 100}};
    for (const CurvePoint& p : curve)
        EXPECT_NEAR(evaluateCurve(curve, p.x), p.y, 1e-3f);
    // Between the points the curve stays between neighbouring values here.
    const float mid = evaluateCurve(curve, 40.0f);
    EXPECT_GT(mid, 60.0f);
    EXPECT_LT(mid, 72.0f);
}

// More curves than the cache holds, from several threads: each answer is the
// one of a fresh evaluation.
TEST(PressureCurveEval, CacheEvictionGivesTheSameAnswers)
{
    auto curveFor = [](int i) { return CurvePoints{{0, 0}, {30, 30.0f + float(i)}, {100, 100}}; };
    std::vector<float> first;
    for (int i = 0; i < 40; ++i)
        first.push_back(evaluateCurve(curveFor(i), 50.0f));
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                for (int i = 0; i < 40; ++i) {
                    if (evaluateCurve(curveFor(i), 50.0f) != first[std::size_t(i)])
                        ++mismatches[std::size_t(t)];
                }
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(PressureCurveEval, ClearingTheCacheKeepsAnswersAndHoldsAtMostSixteen)
{
    auto curveFor = [](int i) { return CurvePoints{{0, 0}, {40, 20.0f + float(i)}, {100, 100}}; };
    const float before = evaluateCurve(curveFor(1), 35.0f);
    for (int i = 0; i < 20; ++i)
        evaluateCurve(curveFor(i), 35.0f);
    EXPECT_EQ(pressureCurveCacheSize(), 16u);
    clearPressureCurveCache();
    EXPECT_EQ(pressureCurveCacheSize(), 0u);
    EXPECT_EQ(evaluateCurve(curveFor(1), 35.0f), before);
    EXPECT_EQ(pressureCurveCacheSize(), 1u);
}

TEST(PressureCurveBrush, StoresOnlyUsableCurvesAndPicksTheDualSource)
{
    Brush brush;
    setCurvePoints(brush, {{0, 0}, {100, 100}});
    EXPECT_EQ(brush.pressurecurvepoints_size(), 0);
    setCurvePoints(brush, {{0, 10}, {100, 90}});
    EXPECT_EQ(curvePoints(brush).size(), 2u);

    Brush dual;
    EXPECT_EQ(&dualCurveSource(brush, dual), &brush);
    dual.set_pressurecurveindependent(true);
    EXPECT_EQ(&dualCurveSource(brush, dual), &dual);
}

} // namespace
