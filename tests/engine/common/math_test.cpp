// Expected values computed by hand or with python3 (float32 via struct).
#include "Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MathTest, IntAbsKeepsMostNegative)
{
    EXPECT_EQ(Math::abs(Math::MinInt), Math::MinInt);
    EXPECT_EQ(Math::abs(-7), 7);
    EXPECT_EQ(Math::abs(7), 7);
    EXPECT_FALSE(std::signbit(Math::abs(-0.0f)));
    EXPECT_FALSE(std::signbit(Math::abs(-0.0)));
}

TEST(MathTest, ConstantsAreTheDocumentedOnes)
{
    EXPECT_EQ(Math::MaxFloat, std::numeric_limits<float>::max());
    EXPECT_EQ(Math::MinFloat, std::numeric_limits<float>::min()); // positive normal, not lowest
    EXPECT_EQ(Math::MinInt, std::numeric_limits<int>::min());
    EXPECT_EQ(Math::MinShort, std::numeric_limits<short>::min());
}

TEST(MathTest, MaxMinFoldFromTheLeftKeepingEarlierOnNaN)
{
    EXPECT_TRUE(std::isnan(Math::max(kNaNf, 5.0f)));
    EXPECT_EQ(Math::max(5.0f, kNaNf), 5.0f);
    EXPECT_EQ(Math::max(2.0f, kNaNf, 7.0f), 7.0f);
    EXPECT_TRUE(std::isnan(Math::min(kNaN, 1.0, 2.0)));
    EXPECT_EQ(Math::min(3.0, kNaN, 1.0, 2.0), 1.0);
    EXPECT_EQ(Math::min(3, 3, 1, 2), 1);
    EXPECT_EQ(Math::max(1, 9, 4), 9);
    EXPECT_EQ(Math::max(-1.5, -2.5, -0.5, -3.0), -0.5);
    // A tie keeps the earlier value: -0 first stays -0.
    EXPECT_TRUE(std::signbit(Math::max(-0.0f, 0.0f)));
    EXPECT_FALSE(std::signbit(Math::min(0.0f, -0.0f)));
}

struct FloatEqualCase {
    float a;
    float b;
    bool equal;
};

class MathFloatEqualTest : public ::testing::TestWithParam<FloatEqualCase> {};

TEST_P(MathFloatEqualTest, RelativeToTheSmallerMagnitude)
{
    const auto& c = GetParam();
    EXPECT_EQ(Math::equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(Math::equal(c.b, c.a), c.equal) << "symmetric";
}

INSTANTIATE_TEST_SUITE_P(Cases, MathFloatEqualTest,
                         ::testing::Values(FloatEqualCase{1.0f, 1.000001f, true}, FloatEqualCase{1.0f, 1.00001f, false},
                                           FloatEqualCase{100.0f, 100.0009f, true},
                                           FloatEqualCase{100.0f, 100.002f, false}, FloatEqualCase{0.0f, -0.0f, true},
                                           FloatEqualCase{0.0f, 1e-30f, false},
                                           FloatEqualCase{-5.0f, -5.00004f, true},
                                           FloatEqualCase{-5.0f, -5.00006f, false},
                                           FloatEqualCase{kNaNf, kNaNf, false}, FloatEqualCase{kNaNf, 1.0f, false}));

TEST(MathTest, DoubleEqualUsesTheTighterTolerance)
{
    EXPECT_FALSE(Math::equal(0.0, 1e-300));
    EXPECT_TRUE(Math::equal(0.0, -0.0));
    EXPECT_TRUE(Math::equal(1.0, 1.0 + 1e-13));
    EXPECT_FALSE(Math::equal(1.0, 1.0 + 1e-11));
    EXPECT_TRUE(Math::equal(1e200, 1e200 * (1 + 1e-13)));
    EXPECT_FALSE(Math::equal(kNaN, kNaN));
}

struct ClampCase {
    float x;
    float lo;
    float hi;
    float expected;
};

class MathClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(MathClampTest, OrderedAndReversedBounds)
{
    const auto& c = GetParam();
    EXPECT_EQ(Math::clamp(c.x, c.lo, c.hi), c.expected);
    EXPECT_EQ(Math::clamp(int(c.x), int(c.lo), int(c.hi)), int(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, MathClampTest,
                         ::testing::Values(ClampCase{5, 0, 10, 5}, ClampCase{-1, 0, 10, 0}, ClampCase{11, 0, 10, 10},
                                           // Reversed: below both answers lo (the larger), above both hi.
                                           ClampCase{5, 10, 0, 5}, ClampCase{-1, 10, 0, 10}, ClampCase{11, 10, 0, 0},
                                           ClampCase{10, 10, 0, 10}, ClampCase{0, 10, 0, 0}));

TEST(MathTest, ClampReturnsNaNUnchanged)
{
    EXPECT_TRUE(std::isnan(Math::clamp(kNaNf, 0.0f, 1.0f)));
}

TEST(MathTest, SignumTreatsNegativeZeroAndNaNAsZero)
{
    EXPECT_EQ(Math::signum(-0.0), 0);
    EXPECT_EQ(Math::signum(kNaN), 0);
    EXPECT_EQ(Math::signum(-1e-300), -1);
    EXPECT_EQ(Math::signum(3.0), 1);
}

struct SmoothStepCase {
    float x;
    float expected;
};

class MathSmoothStepTest : public ::testing::TestWithParam<SmoothStepCase> {};

TEST_P(MathSmoothStepTest, UnclampedAboveOne)
{
    const auto& c = GetParam();
    EXPECT_FLOAT_EQ(Math::smoothStep(c.x), c.expected) << c.x;
}

INSTANTIATE_TEST_SUITE_P(Cases, MathSmoothStepTest,
                         ::testing::Values(SmoothStepCase{-0.1f, 0.0f}, SmoothStepCase{0.0f, 0.0f},
                                           SmoothStepCase{0.25f, 0.5f}, SmoothStepCase{0.5f, 0.79289317f},
                                           SmoothStepCase{1.0f, 1.0f}, SmoothStepCase{2.0f, 0.34314585f},
                                           SmoothStepCase{4.0f, -4.0f}));

TEST(MathTest, SmoothStepOfNaNIsNaN)
{
    EXPECT_TRUE(std::isnan(Math::smoothStep(kNaNf)));
}

TEST(MathTest, AngleConversionsRoundThroughDouble)
{
    EXPECT_EQ(Math::toRadians(180.0f), float(Math::PI));
    EXPECT_EQ(Math::toDegrees(float(Math::PI)), 180.0f);
    EXPECT_EQ(Math::toDegrees(1.0f), 57.295780181884766f);
}

TEST(MathTest, RoundHalvesAwayFromZeroAndHypotDoesNotRescale)
{
    EXPECT_EQ(Math::round(2.5f), 3.0f);
    EXPECT_EQ(Math::round(-2.5f), -3.0f);
    EXPECT_EQ(Math::hypot(3.0f, 4.0f), 5.0f);
    EXPECT_TRUE(std::isinf(Math::hypot(1e20f, 1e20f)));
    EXPECT_EQ(Math::mix(2.0f, 6.0f, 0.25f), 3.0f);
    EXPECT_TRUE(std::isnan(Math::sqrt(-1.0)));
}
} // namespace
