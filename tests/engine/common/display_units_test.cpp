// Expected values computed with python3 in single precision.
#include "DisplayUnits.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
double g_dpi = 0.0;
bool pinnedDpi(double* dpi)
{
    *dpi = g_dpi;
    return true;
}
bool noScreen(double*)
{
    return false;
}

class DisplayUnitsTest : public ::testing::Test {
protected:
    void TearDown() override { setScreenDpiQuery(nullptr); }
};

struct ConversionCase {
    double dpi;
    int value;
    float px; // dp2px(value)
    float dp; // px2dp(value)
};

class DisplayUnitsConversionTest : public DisplayUnitsTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(DisplayUnitsConversionTest, ScalesBy160DotsPerInchInsideTheGuard)
{
    const auto& c = GetParam();
    g_dpi = c.dpi;
    setScreenDpiQuery(&pinnedDpi);
    EXPECT_EQ(dp2px(c.value), c.px);
    EXPECT_EQ(px2dp(c.value), c.dp);
}

constexpr double kNaNDpi = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, DisplayUnitsConversionTest,
                         ::testing::Values(ConversionCase{96, 20, 12.0f, 33.33333206176758f},
                                           ConversionCase{96, 12, 7.200000286102295f, 20.0f},
                                           ConversionCase{320, 1, 2.0f, 0.5f},
                                           ConversionCase{141.21, 7, 6.1779375076293945f, 7.9314494132995605f},
                                           ConversionCase{1599.0, 1, 9.993749618530273f, 0.1000625416636467f},
                                           // Outside (0, 1600) the value comes back unchanged.
                                           ConversionCase{1600, 20, 20.0f, 20.0f},
                                           ConversionCase{0, 20, 20.0f, 20.0f},
                                           ConversionCase{-96, 20, 20.0f, 20.0f},
                                           ConversionCase{kNaNDpi, 20, 20.0f, 20.0f}));

TEST_F(DisplayUnitsTest, NoScreenLeavesValuesUnchanged)
{
    setScreenDpiQuery(&noScreen);
    EXPECT_EQ(dp2px(-7), -7.0f);
    EXPECT_EQ(px2dp(9), 9.0f);
    // Without a GUI application there is no primary screen either.
    setScreenDpiQuery(nullptr);
    EXPECT_EQ(dp2px(5), 5.0f);
}

TEST_F(DisplayUnitsTest, UnitNamesAndCodes)
{
    const struct {
        int code;
        const char* name;
    } names[] = {{1, "cm"}, {2, "mm"}, {0, "px"}, {3, "px"}, {-1, "px"}};
    for (const auto& n : names)
        EXPECT_EQ(unitName(n.code), QString::fromLatin1(n.name)) << n.code;

    const struct {
        const char16_t* name;
        int code;
    } codes[] = {{u"cm", 1}, {u"mm", 2}, {u"px", 0}, {u"", 0}, {u"CM", 0}, {u"cm ", 0}};
    for (const auto& c : codes)
        EXPECT_EQ(unitCode(QStringView(c.name)), c.code) << QStringView(c.name).toString().toStdString();
}
} // namespace
