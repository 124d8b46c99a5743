// The gradient tool's model and editing without a view: ctrl point order,
// colour packing, hit tests, the bucket seed and the press, move and
// release states. View pixels equal canvas pixels here.
#include "GradientModule.h"
#include "OrvPaintCallback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using CtrlPt = GradientModule::CtrlPt;

// A module with fixed limits, a clock the test moves (the input's time and
// the pace of the drag fills) and the host's callbacks recorded as text.
struct Editor {
    Editor()
    {
        g.hitRadius = 20;
        g.tapSlop = 6;
        g.clock = [this] { return now; };
        g.links.postToHost = [this](std::function<void(OrvPaintCallback&)> call) { posted.push_back(call); };
        g.frameIndexProvider = [] { return 7; };
    }
    void press(float x, float y, bool secondary = false) { g.touchBegin(x, y, secondary, now); }
    void move(float x, float y, bool secondary = false) { g.touchMove(x, y, secondary); }
    void release(float x, float y, bool secondary = false) { g.touchEnd(x, y, false, secondary, now); }
    // A press, moves in steps of at most 4 pixels and a release.
    void drag(float x0, float y0, float x1, float y1)
    {
        press(x0, y0);
        const int steps = std::max(1, int(std::ceil(std::hypot(x1 - x0, y1 - y0) / 4)));
        for (int i = 1; i <= steps; ++i) {
            now += 5;
            const float t = float(i) / float(steps);
            move(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
        }
        now += 5;
        release(x1, y1);
    }
    std::vector<float> percents() const
    {
        std::vector<float> out;
        for (const CtrlPt& p : g.ctrlPts)
            out.push_back(p.percent);
        return out;
    }

    GradientModule g{nullptr};
    int64_t now = 1000000;
    std::vector<std::function<void(OrvPaintCallback&)>> posted;
};

CtrlPt endPt(float percent) { return CtrlPt(percent, 0, 0, true, 0xFFFFFFFFu, 1.0f); }
CtrlPt innerPt(float percent) { return CtrlPt(percent, 0, 0, false, 0xFFFFFFFFu, 1.0f); }

TEST(GradientCtrlOrder, EndPointsStayOutsideInnerPointsOfTheSamePercent)
{
    struct Row {
        const char* name;
        CtrlPt a, b;
        bool aBefore, bBefore;
    } rows[] = {
        {"lower percent first", innerPt(0.2f), innerPt(0.3f), true, false},
        {"start end before inner at 0", endPt(0), innerPt(0), true, false},
        {"inner at 0 after start end", innerPt(0), endPt(0), false, true},
        {"other end after inner at 1", endPt(1), innerPt(1), false, true},
        {"inner at 1 before other end", innerPt(1), endPt(1), true, false},
        {"two inner equal", innerPt(0.5f), innerPt(0.5f), false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(GradientModule::ctrlPtBefore(r.a, r.b), r.aBefore);
        EXPECT_EQ(GradientModule::ctrlPtBefore(r.b, r.a), r.bBefore);
    }
}

TEST(GradientCtrlOrder, SortKeepsTheEndsOnTheEnds)
{
    GradientModule g(nullptr);
    g.ctrlPts = {innerPt(1), endPt(1), innerPt(0.4f), innerPt(0), endPt(0)};
    const int32_t first = g.ctrlPts[4].id, last = g.ctrlPts[1].id;
    g.sortCtrlPts();
    ASSERT_EQ(g.ctrlPts.size(), 5u);
    EXPECT_EQ(g.ctrlPts.front().id, first);
    EXPECT_EQ(g.ctrlPts.back().id, last);
    EXPECT_FLOAT_EQ(g.ctrlPts[2].percent, 0.4f);
}

TEST(GradientCtrlPt, IdsAreFreshAndNeverReused)
{
    const CtrlPt a = innerPt(0), b = innerPt(0);
    EXPECT_GT(a.id, 0);
    EXPECT_EQ(b.id, a.id + 1);
    EXPECT_EQ(CtrlPt().id, 0);
}

TEST(GradientColour, PacksAlphaIntoTheWordAndSplitsItBack)
{
    struct Row {
        uint32_t color;
        float alpha;
        uint32_t packed;
    } rows[] = {
        {0xFF336699u, 1.0f, 0xFF336699u},
        {0xFF336699u, 0.5f, 0x7F336699u}, // trunc(127.5)
        {0xFF336699u, 0.0f, 0x00336699u},
        {0x12345678u, 2.0f, 0xFF345678u},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GradientModule::packCtrlColor(r.color, r.alpha), r.packed);
        uint32_t color = 0;
        float alpha = 0;
        GradientModule::unpackCtrlColor(r.packed, color, alpha);
        EXPECT_EQ(color, 0xFF000000u | (r.color & 0xFFFFFFu));
        EXPECT_FLOAT_EQ(alpha, float(r.packed >> 24) / 255.0f);
    }
}

TEST(GradientHitTest, NearestWithinRadiusEndPointsHandicapped)
{
    GradientModule g(nullptr);
    g.hitRadius = 20;
    g.ctrlPts = {CtrlPt(0, 100, 100, true, 0, 1), CtrlPt(0.05f, 110, 100, false, 0, 1),
                 CtrlPt(1, 300, 100, true, 0, 1)};
    struct Row {
        float x, y;
        int expected;
    } rows[] = {
        {100, 100, 0},  // on the start end point: 0 + 4 beats 10
        {104, 100, 1},  // 4 + 4 against 6: the inner one
        {106, 100, 1},
        {300, 115, 2},  // 15 + 4 < 20
        {300, 117, -1}, // 17 + 4 is not below 20
        {200, 100, -1},
        {110, 119.9f, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        EXPECT_EQ(g.nearestCtrlPt(r.x, r.y), r.expected);
    }
}

TEST(GradientHitTest, ConfirmButtonLiesAHundredPixelsBeyondTheLastEnd)
{
    GradientModule g(nullptr);
    g.ctrlPts = {CtrlPt(0, 10, 10, true, 0, 1), CtrlPt(1, 40, 50, true, 0, 1)};
    const OrvPoint ok = g.okPos();
    EXPECT_NEAR(ok.x, 40 + 60, 1e-3);
    EXPECT_NEAR(ok.y, 50 + 80, 1e-3);
}

TEST(GradientSeed, OffCanvasSeedMovesOntoTheBorderTowardsTheLastPoint)
{
    struct Row {
        const char* name;
        OrvPoint seed, last;
        bool found;
        OrvPoint expected;
    } rows[] = {
        {"left of the canvas, line running right", {-20, 30}, {60, 30}, true, {1, 30}},
        {"seed on the left border counts as outside", {0, 20}, {50, 40}, true, {1, 20}},
        {"above, line running down", {40, -10}, {40, 50}, true, {40, 1}},
        {"right of the canvas, slanted", {120, 10}, {60, 70}, true, {99, 30}},
        {"below, line running up", {30, 90}, {30, 10}, true, {30, 79}},
        {"line misses the canvas", {-10, -10}, {-20, 50}, false, {}},
        {"parallel to an edge outside", {-10, 10}, {-10, 70}, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        OrvPoint out;
        ASSERT_EQ(GradientModule::seedOnCanvas(r.seed, r.last, 100, 80, out), r.found);
        if (r.found) {
            EXPECT_NEAR(out.x, r.expected.x, 1e-3);
            EXPECT_NEAR(out.y, r.expected.y, 1e-3);
        }
    }
}

TEST(GradientEditing, APressWithoutDragLeavesNothing)
{
    Editor e;
    e.press(50, 50);
    EXPECT_EQ(e.g.state, GradientModule::Armed);
    EXPECT_EQ(e.g.frameIndex, 7);
    e.release(50, 50);
    EXPECT_TRUE(e.g.ctrlPts.empty());
    EXPECT_EQ(e.g.state, GradientModule::Idle);
}

TEST(GradientEditing, ADragOfTenPixelsOrLessCreatesNothing)
{
    Editor e;
    e.drag(50, 50, 60, 50);
    EXPECT_TRUE(e.g.ctrlPts.empty());
}

TEST(GradientEditing, ALongerDragStartsAtThePressAndEndsAtThePointer)
{
    Editor e;
    e.drag(50, 50, 150, 50);
    ASSERT_EQ(e.g.ctrlPts.size(), 2u);
    const CtrlPt& a = e.g.ctrlPts.front();
    const CtrlPt& b = e.g.ctrlPts.back();
    EXPECT_TRUE(a.isEndPt && b.isEndPt);
    EXPECT_FLOAT_EQ(a.pos.x, 50);
    EXPECT_FLOAT_EQ(b.pos.x, 150);
    EXPECT_EQ(a.color, 0xFF000000u);
    EXPECT_EQ(b.color, 0xFFFFFFFFu);
    EXPECT_EQ(e.g.state, GradientModule::Idle);
    // Without a bucket fill only the selection could bound it.
    EXPECT_FALSE(e.g.potMode);
}

TEST(GradientEditing, TappingTheLineAddsAWhitePointAndReportsIt)
{
    Editor e;
    e.drag(50, 50, 150, 50);
    e.now += 1000;
    e.press(100, 55);
    ASSERT_EQ(e.g.ctrlPts.size(), 3u);
    const CtrlPt& inner = e.g.ctrlPts[1];
    EXPECT_FALSE(inner.isEndPt);
    EXPECT_NEAR(inner.percent, 0.5f, 1e-5);
    EXPECT_EQ(inner.color, 0xFFFFFFFFu);
    EXPECT_EQ(e.g.selectedId, inner.id);
    EXPECT_EQ(e.g.state, GradientModule::Dragging);
    e.now += 100;
    e.release(100, 55);
    ASSERT_EQ(e.posted.size(), 1u);

    struct Host : OrvPaintCallback {
        void postEvent(const std::function<void()>& fn) override { fn(); }
        void onDraftProgress(const QString&, int) override {}
        void showRenderError(bool, const QString&) override {}
        void showInfo(const QString&) override {}
        void showAlert(const QString&) override {}
        void showWaiting(const QString&) override {}
        void onFilterStateChanged(bool) override {}
        bool canUndoRedoWhenReopen() override { return true; }
        bool canDiscardWhenExit() override { return false; }
        void selectGradientFillCtrl(int id, unsigned int color, float alpha, float x, float y) override
        {
            got = {float(id), float(color & 0xFF), alpha, x, y};
        }
        std::vector<float> got;
    };
    Host host;
    e.posted[0](host);
    ASSERT_EQ(host.got.size(), 5u);
    EXPECT_EQ(int(host.got[0]), inner.id);
    EXPECT_FLOAT_EQ(host.got[2], 1.0f);
    EXPECT_FLOAT_EQ(host.got[3], 100);
    EXPECT_FLOAT_EQ(host.got[4], 50);
}

TEST(GradientEditing, ASlowPressOnAPointIsNoTap)
{
    Editor e;
    e.drag(50, 50, 150, 50);
    e.press(150, 50);
    EXPECT_EQ(e.g.state, GradientModule::Dragging);
    e.now += 300;
    e.release(150, 50);
    EXPECT_TRUE(e.posted.empty());
}

TEST(GradientEditing, NoPointIsAddedOnTheLineOnceThereAreTwenty)
{
    Editor e;
    e.drag(0, 0, 1000, 0);
    // Farther apart than the hit radius: each tap lands on the line.
    for (int i = 0; i < 30; ++i) {
        e.press(30 + 25.0f * i, 0);
        e.release(30 + 25.0f * i, 0);
    }
    EXPECT_EQ(e.g.ctrlPts.size(), size_t(GradientModule::kMaxTapCtrlPts));
    for (size_t i = 1; i < e.g.ctrlPts.size(); ++i)
        EXPECT_FALSE(GradientModule::ctrlPtBefore(e.g.ctrlPts[i], e.g.ctrlPts[i - 1]));
}

TEST(GradientEditing, AnInnerPointDraggedPastAnEndSnapsOntoIt)
{
    struct Row {
        const char* name;
        float toX;
        float percent;
        float x;
        int index; // where it sorts: after the start, before the other end
    } rows[] = {
        {"far past the other end", 260, 1.0f, 200, 1},
        {"far before the start", -40, 0.0f, 0, 1},
        {"just past the end stays inside", 200.5f, 200.5f / 201.0f, 200 * (200.5f / 201.0f), 1},
        {"inside", 50, 0.25f, 50, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Editor e;
        e.drag(0, 0, 200, 0);
        e.now += 1000;
        e.press(100, 0);
        const int32_t id = e.g.selectedId;
        e.move(r.toX, 0);
        ASSERT_EQ(e.g.ctrlPts.size(), 3u);
        EXPECT_EQ(e.g.ctrlPts[size_t(r.index)].id, id);
        const CtrlPt& p = e.g.ctrlPts[size_t(r.index)];
        EXPECT_NEAR(p.percent, r.percent, 1e-4);
        EXPECT_NEAR(p.pos.x, r.x, 1e-2);
        EXPECT_TRUE(e.g.ctrlPts.front().isEndPt);
        EXPECT_TRUE(e.g.ctrlPts.back().isEndPt);
        e.release(r.toX, 0);
    }
}

TEST(GradientEditing, MovingAnEndCarriesTheInnerPointsAlong)
{
    Editor e;
    e.drag(0, 0, 200, 0);
    e.now += 1000;
    e.press(50, 0);
    e.release(50, 0);
    e.now += 1000;
    e.press(200, 0);
    e.move(200, 100);
    e.release(200, 100);
    ASSERT_EQ(e.g.ctrlPts.size(), 3u);
    EXPECT_NEAR(e.g.ctrlPts[1].pos.x, 50, 1e-3);
    EXPECT_NEAR(e.g.ctrlPts[1].pos.y, 25, 1e-3);
}

TEST(GradientEditing, ANewDragElsewhereDiscardsAndTakesTheOldColours)
{
    Editor e;
    e.drag(0, 0, 200, 0);
    e.press(100, 0);
    e.release(100, 0);
    e.g.setCtrlColor(e.g.ctrlPts[1].id, 0xFF00FF00u);
    e.g.setCtrlAlpha(e.g.ctrlPts[2].id, 0.25f);
    e.g.ctrlPts[1].percent = 0.3f;
    e.now += 1000;
    e.drag(0, 100, 100, 100);
    ASSERT_EQ(e.g.ctrlPts.size(), 3u);
    EXPECT_FLOAT_EQ(e.g.ctrlPts[0].pos.y, 100);
    EXPECT_EQ(e.g.ctrlPts[1].color, 0xFF00FF00u);
    EXPECT_NEAR(e.g.ctrlPts[1].percent, 0.3f, 1e-6);
    EXPECT_NEAR(e.g.ctrlPts[1].pos.x, 30, 1e-3);
    EXPECT_FLOAT_EQ(e.g.ctrlPts[2].alpha, 0.25f);
}

TEST(GradientEditing, SecondaryButtonOffersRemovalOfInnerPointsOnly)
{
    Editor e;
    e.drag(0, 0, 200, 0);
    e.press(100, 0);
    e.release(100, 0);
    e.posted.clear();
    const auto before = e.percents();
    e.press(200, 0, true);
    EXPECT_TRUE(e.posted.empty());
    e.press(100, 0, true);
    e.move(150, 0, true);
    e.release(150, 0, true);
    EXPECT_EQ(e.posted.size(), 1u);
    EXPECT_EQ(e.percents(), before);
}

TEST(GradientEditing, ConfirmWithoutAnActiveItemKeepsTheGradient)
{
    Editor e;
    e.drag(0, 0, 200, 0);
    const OrvPoint ok = e.g.okPos();
    e.press(ok.x, ok.y);
    EXPECT_EQ(e.g.state, GradientModule::Confirming);
    e.release(0, 300); // anywhere
    EXPECT_EQ(e.g.ctrlPts.size(), 2u);
    EXPECT_EQ(e.g.state, GradientModule::Idle);
}

TEST(GradientEditing, CancelDropsTheGradientAndKeepsItAsTemplate)
{
    Editor e;
    EXPECT_FALSE(e.g.cancelEdit());
    e.drag(0, 0, 200, 0);
    e.g.setCtrlAlpha(e.g.ctrlPts[0].id, 0.5f);
    e.g.ctrlPts[1].color = 0x10FF0000u;
    EXPECT_TRUE(e.g.cancelEdit());
    EXPECT_TRUE(e.g.ctrlPts.empty());
    ASSERT_EQ(e.g.lastCtrlPts.size(), 2u);
    EXPECT_FLOAT_EQ(e.g.lastCtrlPts[0].alpha, 0.5f);
    EXPECT_EQ(e.g.lastCtrlPts[1].color, 0xFFFF0000u);
}

TEST(GradientEditing, RemovingAPointKeepsTheOrderOfTheRest)
{
    Editor e;
    e.drag(0, 0, 200, 0);
    for (float x : {40.0f, 100.0f, 160.0f}) {
        e.press(x, 0);
        e.release(x, 0);
    }
    ASSERT_EQ(e.g.ctrlPts.size(), 5u);
    e.g.removeCtrl(e.g.ctrlPts[2].id);
    e.g.removeCtrl(12345678);
    EXPECT_EQ(e.percents(), (std::vector<float>{0, 0.2f, 0.8f, 1}));
}

TEST(GradientLoad, RecordedColoursSplitIntoColourAndOpacity)
{
    GradientModule g(nullptr);
    GradientModule::GradientFillParams params;
    params.fillType = GradientModule::Radial;
    params.alpha = 0.6f;
    params.ctrlPts = {CtrlPt(0, 1, 2, true, 0x80112233u, 1), CtrlPt(1, 30, 2, true, 0xFF445566u, 1)};
    g.loadParams(&params);
    ASSERT_EQ(g.ctrlPts.size(), 2u);
    EXPECT_EQ(g.ctrlPts[0].color, 0xFF112233u);
    EXPECT_NEAR(g.ctrlPts[0].alpha, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(g.fillType, GradientModule::Radial);
    EXPECT_FLOAT_EQ(g.alpha, 0.6f);
    GradientModule::GradientFillParams empty;
    g.loadParams(&empty);
    EXPECT_EQ(g.ctrlPts.size(), 2u);
}

} // namespace
