// The pointer speed tracker on an injected clock, and the theme colour sets
// as the canvas view reads them.
#include "EngineTexts.h"
#include "PaintEngine.h"
#include "PointerSpeedTracker.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kSecond = 1000 * kMs;

class PointerSpeedTrackerTest : public ::testing::Test {
protected:
    int64_t now = 5 * kSecond;
    PointerSpeedTracker tracker{[this] { return now; }};
};

TEST_F(PointerSpeedTrackerTest, AMoveThatStaysPutAddsNothing)
{
    tracker.reset(5);
    tracker.addPoint(12.5f, 7);
    now += 8 * kMs;
    tracker.addPoint(12.5f, 7);
    EXPECT_EQ(tracker.sampleCount(), 1);
    EXPECT_EQ(tracker.speed(1000), 0.0f);
}

TEST_F(PointerSpeedTrackerTest, KeepsTheLastFiveAndDividesByAtLeastSixteenSeconds)
{
    tracker.reset(5);
    tracker.addPoint(0, 0);
    for (int i = 1; i <= 5; ++i) {
        now += 8 * kMs;
        tracker.addPoint(10.0f * float(i), 0);
    }
    // The press fell out; the first kept sample's distance does not count.
    EXPECT_EQ(tracker.sampleCount(), 5);
    EXPECT_FLOAT_EQ(tracker.speed(1000), 1000.0f * 40 / 16);
    EXPECT_FLOAT_EQ(tracker.speed(1), 40.0f / 16);
}

TEST_F(PointerSpeedTrackerTest, LongSpansUseTheirOwnLengthInSeconds)
{
    tracker.reset(3);
    const struct {
        float x;
        int64_t atSeconds;
    } points[] = {{0, 0}, {100, 10}, {110, 30}, {120, 50}};
    const int64_t start = now;
    for (const auto& p : points) {
        now = start + p.atSeconds * kSecond;
        tracker.addPoint(p.x, 0);
    }
    // Kept: the samples at 10, 30 and 50 s; 20 units over 40 s.
    EXPECT_FLOAT_EQ(tracker.speed(1000), 1000.0f * 20 / 40);

    tracker.reset(3);
    EXPECT_EQ(tracker.sampleCount(), 0);
    EXPECT_EQ(tracker.speed(1000), 0.0f);
    tracker.addPoint(120, 0); // the first point after a reset starts afresh
    now += kSecond;
    tracker.addPoint(120, 30);
    EXPECT_FLOAT_EQ(tracker.speed(1000), 1000.0f * 30 / 16);
}

TEST(ThemeColors, WhiteOverridesEverySlotOfTheDarkSet)
{
    const __R__::__color__dark__ dark;
    const __R__::__color__white__ white;
    const __R__::__color__dark__& whiteAsDark = white;
    const struct {
        uint32_t (__R__::__color__dark__::*slot)() const;
        uint32_t dark;
        uint32_t white;
    } colourSlots[] = {
        {&__R__::__color__dark__::color0, 0xff303030u, 0xffd4d4d6u},
        {&__R__::__color__dark__::color1, 0xff383838u, 0xffccccccu},
        {&__R__::__color__dark__::color2, 0xffc3c3c3u, 0xff666666u},
        {&__R__::__color__dark__::color3, 0xff636363u, 0xffccccccu},
        {&__R__::__color__dark__::color4, 0xff474747u, 0xffffffffu},
    };
    for (const auto& s : colourSlots) {
        EXPECT_EQ((dark.*s.slot)(), s.dark);
        EXPECT_EQ((whiteAsDark.*s.slot)(), s.white);
    }
}

TEST(ThemeColors, FollowTheEngineTheme)
{
    PaintEngine* engine = PaintEngine::getInstance();
    const int saved = engine->theme;
    engine->theme = 0;
    EXPECT_EQ(themeColors().color0(), 0xff303030u);
    engine->theme = 2;
    EXPECT_EQ(themeColors().color0(), 0xffd4d4d6u);
    EXPECT_EQ(themeColors().color1(), 0xffccccccu);
    engine->theme = saved;
}

} // namespace
