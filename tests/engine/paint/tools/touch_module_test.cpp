// The touch module on its own: a real stroke path and record, no view
// (a null paint context maps view pixels 1:1).
#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "OrvEngine.h"
#include "StrokePathSet.h"
#include "TouchModule.h"
#include "tool_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using tools_test::kPi;

namespace {

struct RawPoint {
    float x, y, pressure;
};

// A wavy line to the right: y swings between -amp and +amp.
std::vector<RawPoint> zigzag(int count, float amp)
{
    std::vector<RawPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({10.0f + 4.0f * i, (i % 2 ? amp : -amp) + 50.0f, 20.0f + float(i % 7) * 10.0f});
    return points;
}

struct StrokeResult {
    std::vector<OrvPoint> path;
    DrawLine line;
};

class TouchModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPathAs = OrvEngine::drawPathAs();
        OrvEngine::setDrawPathAs(0);
        brush.set_width(10);
        paths.setStep(1.0);
    }
    void TearDown() override { OrvEngine::setDrawPathAs(savedPathAs); }

    // Press on the first point, a move per further point, release on the last.
    StrokeResult draw(const std::vector<RawPoint>& raw, int mode, float amount, int lineType = DrawLine::NORMAL,
                      bool wiggly = false)
    {
        TouchModule touch(nullptr);
        touch.setSmooth(mode, amount);
        DrawLine line;
        touch.setup(&paths, 38, &line, nullptr, lineType, false, 0, false, &brush, DrawLine::BRU_NORMAL, 0, wiggly);
        touch.touchBegin(raw[0].x, raw[0].y, raw[0].pressure, 0, 0, -1);
        for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
            auto tail = touch.touchMove(raw[i].x, raw[i].y, raw[i].pressure, 1.0f, 0, nullptr, 0, -1);
            EXPECT_FALSE(tail); // no pending point, no tail
        }
        touch.touchEnd(raw.back().x, raw.back().y, raw.back().pressure, 0, 1.0f, 0, -1);
        StrokeResult out;
        for (int i = 0; i < paths.primary().pointCount(); ++i)
            out.path.push_back(paths.primary().point(i));
        out.line = line;
        windowSize = touch.windowSize;
        return out;
    }

    Brush brush;
    StrokePathSet paths;
    int windowSize = 0;
    int savedPathAs = 0;
};

struct SmoothCase {
    const char* name;
    int mode;
    float amount;
};

const SmoothCase kSmoothCases[] = {
    {"off", TouchModule::kModeOff, 0.5f},
    {"window_half", TouchModule::kModeWindow, 0.5f},
    {"window_full", TouchModule::kModeWindow, 1.0f},
    {"window_light", TouchModule::kModeWindow, 0.1f},
};

TEST_F(TouchModuleTest, SameInputGivesTheSameStrokeEveryTime)
{
    const std::vector<RawPoint> raw = zigzag(40, 6.0f);
    for (const SmoothCase& c : kSmoothCases) {
        SCOPED_TRACE(c.name);
        const StrokeResult first = draw(raw, c.mode, c.amount);
        const StrokeResult second = draw(raw, c.mode, c.amount);
        ASSERT_GT(first.path.size(), 10u);
        ASSERT_EQ(first.path.size(), second.path.size());
        for (std::size_t i = 0; i < first.path.size(); ++i) {
            EXPECT_EQ(first.path[i].x, second.path[i].x) << i;
            EXPECT_EQ(first.path[i].y, second.path[i].y) << i;
            EXPECT_EQ(first.path[i].pressure, second.path[i].pressure) << i;
        }
        // The records match except for the seeds each stroke draws afresh.
        DrawLine a = first.line, b = second.line;
        a.clear_randomseed();
        b.clear_randomseed();
        EXPECT_EQ(a.SerializeAsString(), b.SerializeAsString());
    }
}

TEST_F(TouchModuleTest, SmoothedStrokeStaysWithinTheBandOfItsRawPoints)
{
    const float amp = 6.0f;
    const std::vector<RawPoint> raw = zigzag(40, amp);
    for (const SmoothCase& c : kSmoothCases) {
        SCOPED_TRACE(c.name);
        const StrokeResult s = draw(raw, c.mode, c.amount);
        ASSERT_FALSE(s.path.empty());
        float maxDev = 0;
        for (const OrvPoint& p : s.path) {
            EXPECT_GE(p.x, raw.front().x - 1e-3f);
            EXPECT_LE(p.x, raw.back().x + 1e-3f);
            EXPECT_LE(std::fabs(p.y - 50.0f), amp + 1e-3f) << "at x " << p.x;
            // Away from both ends, where the stroke starts and settles.
            if (p.x > raw[12].x && p.x < raw[28].x)
                maxDev = std::max(maxDev, std::fabs(p.y - 50.0f));
        }
        // Smoothing narrows the swing in the middle of the stroke.
        if (c.mode == TouchModule::kModeWindow && c.amount >= 0.5f) {
            EXPECT_LT(maxDev, amp * 0.5f);
        }
        for (const DrawPoint& p : s.line.points())
            EXPECT_LE(std::fabs(p.y() - 50.0f), amp + 1e-3f);
    }
}

TEST_F(TouchModuleTest, WindowSizeAndTaperStretch)
{
    EXPECT_EQ(TouchModule::windowSizeFor(1.0f), 25);
    EXPECT_EQ(TouchModule::windowSizeFor(0.5f), 8);
    EXPECT_EQ(TouchModule::windowSizeFor(0.0f), 2);
    EXPECT_FLOAT_EQ(TouchModule::taperSteps(10, 2), 17);
    EXPECT_FLOAT_EQ(TouchModule::taperSteps(10, 25), 21);
    EXPECT_FLOAT_EQ(TouchModule::taperSteps(4, 2), 5);
    // Never shorter than the brush's own length.
    EXPECT_FLOAT_EQ(TouchModule::taperSteps(0.5f, 8), 0.5f);
    EXPECT_FLOAT_EQ(TouchModule::taperSteps(3.25f, 2), 3.25f);
}

TEST_F(TouchModuleTest, ReleaseSettlesTheWindowOntoTheReleasePoint)
{
    const std::vector<RawPoint> raw = zigzag(12, 3.0f);
    const StrokeResult s = draw(raw, TouchModule::kModeWindow, 0.5f);
    ASSERT_EQ(windowSize, 8);
    // Press, one averaged point per move, N - 1 settling points, release.
    const int moves = int(raw.size()) - 2;
    ASSERT_EQ(s.line.points_size(), 1 + moves + (windowSize - 1) + 1);
    const DrawPoint& last = s.line.points(s.line.points_size() - 1);
    EXPECT_FLOAT_EQ(last.x(), raw.back().x);
    EXPECT_FLOAT_EQ(last.y(), raw.back().y);
    ASSERT_FALSE(s.path.empty());
    EXPECT_NEAR(s.path.back().x, raw.back().x, 1.0f);
    EXPECT_NEAR(s.path.back().y, raw.back().y, 1.0f);
}

TEST_F(TouchModuleTest, UnsmoothedMovesRecordEveryPointAndCurveToMidpoints)
{
    const std::vector<RawPoint> raw = {{0, 0, 50}, {10, 0, 50}, {20, 10, 50}, {30, 10, 50}};
    TouchModule touch(nullptr);
    touch.setSmooth(TouchModule::kModeWindow, 0.0f);
    DrawLine line;
    touch.setup(&paths, 38, &line, nullptr, DrawLine::NORMAL, false, 0, false, &brush, DrawLine::BRU_NORMAL, 0,
                false);
    ASSERT_TRUE(touch.isBypassed(&brush));
    touch.touchBegin(0, 0, 50, 0, 0, -1);
    const int started = paths.primary().pointCount();
    touch.touchMove(10, 0, 50, 1, 0, nullptr, 0, -1);
    EXPECT_EQ(paths.primary().pointCount(), started); // the first move only records
    EXPECT_EQ(line.points_size(), 2);
    touch.touchMove(20, 10, 50, 1, 0, nullptr, 0, -1);
    ASSERT_EQ(line.points_size(), 3);
    const OrvPoint& end = paths.primary().lastInputPoint();
    EXPECT_FLOAT_EQ(end.x, 15.0f); // midpoint of the previous and the new point
    EXPECT_FLOAT_EQ(end.y, 5.0f);
}

TEST_F(TouchModuleTest, TapKeepsTheLargerPressureAndAddsAFarReleasePoint)
{
    struct Case {
        const char* name;
        int mode;
        float releaseX;
        int points;
    };
    const Case cases[] = {
        {"direct_same_place", TouchModule::kModeOff, 5.0f, 1},
        {"window_same_place", TouchModule::kModeWindow, 5.0f, 1},
        {"window_moved", TouchModule::kModeWindow, 7.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchModule touch(nullptr);
        touch.setSmooth(c.mode, 0.5f);
        DrawLine line;
        touch.setup(&paths, 38, &line, nullptr, DrawLine::NORMAL, false, 0, false, &brush, DrawLine::BRU_NORMAL, 0,
                    false);
        touch.touchBegin(5, 5, 30, 0, 0, -1);
        touch.touchEnd(c.releaseX, 5, 70, 0, 1.0f, 0, -1);
        ASSERT_EQ(line.points_size(), c.points);
        EXPECT_FLOAT_EQ(line.points(0).pressure(), 70.0f);
        EXPECT_GE(paths.primary().pointCount(), 1);
    }
}

TEST_F(TouchModuleTest, WigglyStrokesGetThreeDistinctSeeds)
{
    const StrokeResult s = draw(zigzag(5, 1.0f), TouchModule::kModeWindow, 0.5f, DrawLine::NORMAL, true);
    ASSERT_TRUE(s.line.has_wigglylineinfo());
    const WigglyLineInfo& info = s.line.wigglylineinfo();
    EXPECT_EQ(info.randomseed1(), s.line.randomseed());
    EXPECT_NE(info.randomseed1(), info.randomseed2());
    EXPECT_NE(info.randomseed2(), info.randomseed3());
    EXPECT_NE(info.randomseed1(), info.randomseed3());
}

TEST_F(TouchModuleTest, StartDirectionIsWhereThePenLeavesTheCircle)
{
    StartDirectionEstimator e;
    e.threshold = 2.0;
    e.valid = true;
    const double angle = 30.0 * kPi / 180.0;
    // Inside, inside, then out along the same ray.
    EXPECT_FALSE(e.update(0.5 * std::cos(angle), 0.5 * std::sin(angle)));
    EXPECT_FALSE(e.update(1.5 * std::cos(angle), 1.5 * std::sin(angle)));
    EXPECT_TRUE(e.update(4.0 * std::cos(angle), 4.0 * std::sin(angle)));
    EXPECT_NEAR(e.angle, angle, 1e-9);

    // A sideways step out of the circle: the crossing point, not the step's end.
    StartDirectionEstimator s;
    s.threshold = 1.0;
    s.valid = true;
    EXPECT_FALSE(s.update(0.0, 0.0));
    EXPECT_TRUE(s.update(0.0, 3.0));
    EXPECT_NEAR(s.angle, kPi / 2, 1e-9);
    StartDirectionEstimator t;
    t.threshold = 1.0;
    t.valid = true;
    EXPECT_FALSE(t.update(0.0, 0.5));
    EXPECT_TRUE(t.update(2.0, 0.5));
    // Crosses the unit circle at y = 0.5: x = sqrt(0.75).
    EXPECT_NEAR(t.angle, std::atan2(0.5, std::sqrt(0.75)), 1e-9);
    // Invalid or non-finite samples are ignored.
    StartDirectionEstimator u;
    EXPECT_FALSE(u.update(5, 5));
    u.valid = true;
    u.threshold = 1;
    EXPECT_FALSE(u.update(NAN, 0));
    EXPECT_FALSE(u.moved);
}

TEST_F(TouchModuleTest, StartRotBrushRecordsItsStartDirectionOnce)
{
    brush.set_shaperottype(START_ROT);
    TouchModule touch(nullptr);
    touch.setSmooth(TouchModule::kModeWindow, 0.5f);
    DrawLine line;
    touch.setup(&paths, 38, &line, nullptr, DrawLine::NORMAL, false, 0, false, &brush, DrawLine::BRU_NORMAL, 0, false);
    touch.touchBegin(100, 100, 50, 0, 0, -1);
    EXPECT_FALSE(line.has_touchstartrot());
    ASSERT_TRUE(touch.estimatorOn);
    // Straight down-left, far beyond dp(2).
    touch.touchMove(100 - 30, 100 + 30, 50, 1, 0, nullptr, 0, -1);
    ASSERT_TRUE(line.has_touchstartrot());
    EXPECT_NEAR(line.touchstartrot(), std::atan2(1.0, -1.0), 1e-6);
    touch.touchMove(200, 100, 50, 1, 0, nullptr, 0, -1);
    EXPECT_NEAR(line.touchstartrot(), std::atan2(1.0, -1.0), 1e-6);
}

TEST_F(TouchModuleTest, LeafLineReachesThePenAfterEveryMoveAndTakesItBack)
{
    const float savedLeaf = OrvEngine::getSalixLeafDDXZ();
    OrvEngine::setSalixLeafDDXZ(0.5f);
    TouchModule touch(nullptr);
    touch.setSmooth(TouchModule::kModeWindow, 0.5f);
    DrawLine line;
    touch.setup(&paths, 38, &line, nullptr, DrawLine::SALIXLEAF, false, 0, false, &brush, DrawLine::BRU_NORMAL, 0,
                false);
    touch.touchBegin(0, 0, 50, 0, 0, -1);
    for (int i = 1; i <= 6; ++i) {
        touch.touchMove(10.0f * i, 0, 50, 1, 0, nullptr, 0, -1);
        // Press, one averaged point per move, and the extension to the pen.
        ASSERT_EQ(line.points_size(), 1 + i + 1);
        EXPECT_FLOAT_EQ(line.points(line.points_size() - 1).x(), 10.0f * i);
        EXPECT_NEAR(paths.primary().lastInputPoint().x, 10.0f * i, 1e-4f);
    }
    OrvEngine::setSalixLeafDDXZ(savedLeaf);
}

TEST_F(TouchModuleTest, TailReachesThePenAndLeavesTheWindowAsItWas)
{
    TouchModule touch(nullptr);
    touch.setSmooth(TouchModule::kModeWindow, 0.5f);
    DrawLine line;
    touch.setup(&paths, 38, &line, nullptr, DrawLine::NORMAL, false, 0, false, &brush, DrawLine::BRU_NORMAL, 0, false);
    touch.touchBegin(0, 0, 50, 0, 0, -1);
    OrvPoint pending;
    std::function<void()> tail;
    for (int i = 1; i <= 5; ++i) {
        pending = OrvPoint(10.0f * i, 0, 50);
        tail = touch.touchMove(10.0f * i, 0, 50, 1, 0, &pending, 0, -1);
    }
    ASSERT_TRUE(tail);
    const std::size_t windowBefore = touch.window.size();
    const int countBefore = paths.primary().pointCount();
    const float lastBefore = paths.primary().lastInputPoint().x;
    ASSERT_LT(lastBefore, 49.0f); // the smoothed line trails the pen
    tail();
    EXPECT_EQ(touch.window.size(), windowBefore);
    EXPECT_FLOAT_EQ(paths.primary().lastInputPoint().x, 50.0f);
    EXPECT_GT(paths.primary().pointCount(), countBefore);
    // The view discards the preview again.
    paths.restoreSnapshot(false);
    EXPECT_EQ(paths.primary().pointCount(), countBefore);
    EXPECT_FLOAT_EQ(paths.primary().lastInputPoint().x, lastBefore);
}

} // namespace
