#include "StrokePressure.h"
#include "test_case_name.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

namespace {

Brush pressureBrush(const std::vector<std::pair<float, float>>& curve)
{
    Brush brush;
    brush.set_ver(38);
    brush.set_enginever(1);
    brush.set_supportpressure(true);
    brush.set_width(100);
    brush.set_maxwidth(100);
    brush.set_smallwidth(10);
    brush.set_widthpressfunc(0); // linear response from minimum to maximum
    for (const auto& [x, y] : curve) {
        PressureCurvePoint* p = brush.add_pressurecurvepoints();
        p->set_x(x);
        p->set_y(y);
    }
    return brush;
}

float sizeAt(const Brush& brush, float rawPressure)
{
    return pressureDabSize(brush, applyPressureCurve(brush, rawPressure), 20);
}

enum class Order { Rising, Falling, Flat };

struct CurveCase {
    const char* name;
    std::vector<std::pair<float, float>> points;
    Order order;
};

class PressureCurveSizes : public ::testing::TestWithParam<CurveCase> {};

// Pressure 20, 50 and 100 give sizes ordered as the curve orders them;
// curves that are no usable curve act as none (rising sizes).
TEST_P(PressureCurveSizes, FollowTheCurve)
{
    const CurveCase& c = GetParam();
    const Brush brush = pressureBrush(c.points);
    const float s20 = sizeAt(brush, 20);
    const float s50 = sizeAt(brush, 50);
    const float s100 = sizeAt(brush, 100);
    for (float s : {s20, s50, s100}) {
        EXPECT_TRUE(std::isfinite(s)) << c.name;
        EXPECT_GE(s, 10.0f) << c.name;
        EXPECT_LE(s, 100.0f) << c.name;
    }
    switch (c.order) {
    case Order::Rising:
        EXPECT_LT(s20, s50) << c.name;
        EXPECT_LT(s50, s100) << c.name;
        break;
    case Order::Falling:
        EXPECT_GT(s20, s50) << c.name;
        EXPECT_GT(s50, s100) << c.name;
        break;
    case Order::Flat:
        EXPECT_FLOAT_EQ(s20, s50) << c.name;
        EXPECT_FLOAT_EQ(s50, s100) << c.name;
        break;
    }
}

const float kNaN = std::nanf("");
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Curves, PressureCurveSizes,
    ::testing::Values(CurveCase{"none", {}, Order::Rising},
                      CurveCase{"identity", {{0, 0}, {100, 100}}, Order::Rising},
                      CurveCase{"soft", {{0, 0}, {50, 80}, {100, 100}}, Order::Rising},
                      CurveCase{"hard", {{0, 0}, {60, 20}, {100, 100}}, Order::Rising},
                      CurveCase{"inverted", {{0, 100}, {100, 0}}, Order::Falling},
                      CurveCase{"flat", {{0, 40}, {100, 40}}, Order::Flat},
                      CurveCase{"s curve", {{0, 0}, {25, 10}, {50, 50}, {75, 90}, {100, 100}}, Order::Rising},
                      CurveCase{"coincident points", {{50, 50}, {50, 50}, {50, 50}}, Order::Rising},
                      CurveCase{"out of order", {{80, 10}, {20, 90}, {50, 50}}, Order::Rising},
                      CurveCase{"below zero", {{-10, 0}, {100, 100}}, Order::Rising},
                      CurveCase{"above hundred", {{0, 0}, {50, 150}}, Order::Rising},
                      CurveCase{"not finite", {{0, kNaN}, {100, kInf}}, Order::Rising},
                      CurveCase{"seven points", {{0, 0}, {10, 5}, {20, 9}, {30, 15}, {40, 20}, {50, 30}, {100, 100}},
                                Order::Rising},
                      CurveCase{"two points too close", {{50, 0}, {50.004f, 100}}, Order::Rising},
                      // Drawn on a 0-1 scale: pressures far beyond the last
                      // point run up the end cubic and clamp to the top.
                      CurveCase{"unit scale overshoot", {{0, 0}, {0.5f, 1.5f}, {1, 1}}, Order::Flat}),
    orv::test::CaseName());

TEST(PressureCurve, KnownValues)
{
    const Brush line = pressureBrush({{10, 0}, {90, 100}});
    EXPECT_FLOAT_EQ(applyPressureCurve(line, 50), 50.0f);
    EXPECT_FLOAT_EQ(applyPressureCurve(line, 0), 0.0f);     // -12.5 clamped
    EXPECT_FLOAT_EQ(applyPressureCurve(line, 100), 100.0f); // 112.5 clamped
    const Brush spline = pressureBrush({{0, 0}, {50, 80}, {100, 100}});
    EXPECT_NEAR(applyPressureCurve(spline, 25), 45.625f, 1e-3);
    EXPECT_FLOAT_EQ(applyPressureCurve(spline, 120), 100.0f);
    EXPECT_EQ(applyPressureCurve(spline, -1), -1.0f);
    EXPECT_TRUE(std::isnan(applyPressureCurve(spline, std::nanf(""))));
    EXPECT_EQ(applyPressureCurve(pressureBrush({}), 120), 120.0f);
}

TEST(PressureCurve, DualBrushFollowsTheMainCurveUnlessIndependent)
{
    const Brush main = pressureBrush({{0, 100}, {100, 0}});
    Brush dual = pressureBrush({});
    EXPECT_FLOAT_EQ(applyDualPressureCurve(main, dual, 30), 70.0f);
    dual.set_pressurecurveindependent(true);
    EXPECT_FLOAT_EQ(applyDualPressureCurve(main, dual, 30), 30.0f);
}

TEST(PressureCurve, JsonRoundTripAndRejection)
{
    Brush brush;
    QJsonArray in;
    in.append(QJsonObject{{"x", 0}, {"y", 20}});
    in.append(QJsonObject{{"x", 100}, {"y", 90}});
    setPressureCurveFromJson(brush, in);
    ASSERT_EQ(brush.pressurecurvepoints_size(), 2);
    EXPECT_EQ(pressureCurveToJson(brush), in);

    QJsonArray bad = in;
    bad.append(QJsonObject{{"x", "50"}, {"y", 95}});
    setPressureCurveFromJson(brush, bad);
    EXPECT_EQ(brush.pressurecurvepoints_size(), 0);

    QJsonArray identity;
    identity.append(QJsonObject{{"x", 0}, {"y", 0}});
    identity.append(QJsonObject{{"x", 100}, {"y", 100}});
    setPressureCurveFromJson(brush, identity);
    EXPECT_TRUE(pressureCurveToJson(brush).isEmpty());
}

TEST(PressureCurve, BrushesWithoutPressureKeepTheirSize)
{
    Brush brush = pressureBrush({});
    EXPECT_TRUE(std::isfinite(pressureDabSize(brush, std::nanf(""), 38)));
    brush.set_supportpressure(false);
    EXPECT_FLOAT_EQ(pressureDabSize(brush, 10, 38), 100.0f);
}

TEST(PressureCurve, OldEngineSoftBrushesGrowWithSoftness)
{
    Brush brush = pressureBrush({});
    brush.set_enginever(0);
    brush.set_hardness(0.5f);
    // Maximum 100 x (1 + 0.2 x 0.5) = 110, minimum min(maxWidth, smallWidth) = 10.
    EXPECT_FLOAT_EQ(pressureDabSize(brush, 100, 38), 110.0f);
    EXPECT_FLOAT_EQ(pressureDabSize(brush, 0, 38), 10.0f);
}

} // namespace
