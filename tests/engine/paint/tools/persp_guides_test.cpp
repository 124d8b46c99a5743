// The perspective guides' model without a view: settings, hit testing and
// dragging, the stored form, the canvas size change, and the choice of the
// guide line that a stroke is laid onto.
#include "AssistLineModule.h"
#include "AssistLineParams.h"
#include "DrawModel.pb.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "StrokePathSet.h"
#include "ViewTransform.h"
#include "gl_fixture.h"
#include "tool_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>

using tools_test::kPi;

namespace {

// Runs every posted notice at once and records it.
class NoticeRecorder : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override { fn(); }
    void onDraftProgress(const QString&, int) override {}
    void showRenderError(bool, const QString&) override {}
    void showInfo(const QString&) override {}
    void showAlert(const QString&) override {}
    void showWaiting(const QString&) override {}
    bool canUndoRedoWhenReopen() override { return false; }
    bool canDiscardWhenExit() override { return false; }
    void onAssistLineLockChanged(bool locked) override { lockNotices.push_back(locked); }
    void onAssistLineChanged() override { ++changedNotices; }
    void showResetAssistLineRotationView(float x, float y) override { resetOffers.push_back({x, y}); }

    std::vector<bool> lockNotices;
    int changedNotices = 0;
    std::vector<std::pair<float, float>> resetOffers;
};

// The paint context needs a current GL context; nothing here draws.
class PerspGuidesTest : public orv::test::GLTest {
protected:
    static constexpr float kW = 200;
    static constexpr float kH = 100;

    void SetUp() override
    {
        GLTest::SetUp();
        context = std::make_unique<PaintContext>();
        context->callback = &host;
        transform = std::make_unique<ViewTransform>(context.get());
        transform->init(kW, kH, 400, 300, 0, 0);
        context->viewTransform = transform.get();
        module = std::make_unique<AssistLineModule>(context.get());
        module->mmToPixels = [](float mm) { return mm * 300.0f / 25.4f; };
    }
    void TearDown() override
    {
        module.reset();
        context->viewTransform = nullptr;
        transform.reset();
        context->callback = nullptr;
        context.reset();
    }

    // The type configured with its defaults, as the host's first call does.
    void configure(int type, bool assist = false)
    {
        AssistLineParams p;
        p.type = type;
        p.openAssist = assist;
        p.gridSize = 10;
        p.isometricSize = 10;
        module->setParams(&p);
    }
    OrvPoint view(float cx, float cy) const { return transform->canvasToView(cx, cy); }
    // Press at canvas (cx, cy), then moves along the view-pixel offsets.
    void stroke(OrvPoint start, const std::vector<OrvPoint>& offsets)
    {
        module->strokeBegin(start.x, start.y, 50, 0, 0, 0, -1);
        for (const OrvPoint& d : offsets)
            module->strokeMove(start.x + d.x, start.y + d.y, 60, 0, 0, 0, -1);
    }
    // Perpendicular distance of a view point from the line through a with
    // direction r (y up).
    static double offLine(const OrvPoint& a, double r, const OrvPoint& p)
    {
        const OrvPoint f = AssistLineModule::projectOnLine(a, r, p);
        return std::hypot(f.x - p.x, f.y - p.y);
    }

    NoticeRecorder host;
    std::unique_ptr<PaintContext> context;
    std::unique_ptr<ViewTransform> transform;
    std::unique_ptr<AssistLineModule> module;
};

TEST(PerspGeometryTest, ParamsRecordKeepsItsBinaryLayout)
{
    // The main program compiles the same declaration; these offsets are the
    // interface.
    EXPECT_EQ(offsetof(AssistLineParams, type), 0u);
    EXPECT_EQ(offsetof(AssistLineParams, openAssist), 4u);
    EXPECT_EQ(offsetof(AssistLineParams, twoPtChecked), 8u);
    EXPECT_EQ(offsetof(AssistLineParams, threePtChecked), 12u);
    EXPECT_EQ(offsetof(AssistLineParams, onePtAlpha), 16u);
    EXPECT_EQ(offsetof(AssistLineParams, onePtColor), 20u);
    EXPECT_EQ(offsetof(AssistLineParams, threePt3Color), 60u);
    EXPECT_EQ(offsetof(AssistLineParams, isometricSizeUnit), 64u);
    EXPECT_EQ(offsetof(AssistLineParams, isometricThick), 80u);
    EXPECT_EQ(offsetof(AssistLineParams, gridSizeUnit), 84u);
    EXPECT_EQ(offsetof(AssistLineParams, gridThick), 100u);
    EXPECT_EQ(sizeof(AssistLineParams), 104u);
}

TEST(PerspGeometryTest, ProjectionIsTheFootOnTheLine)
{
    struct Case {
        OrvPoint a;
        double r;
        OrvPoint p;
        OrvPoint foot;
    } cases[] = {
        {{0, 0}, 0, {5, 7}, {5, 0}},                 // horizontal
        {{10, 10}, kPi / 2, {13, -4}, {10, -4}},     // vertical, y up
        {{0, 0}, kPi / 4, {2, 0}, {1, -1}},          // 45 degrees up: y shrinks on screen
        {{4, 4}, -kPi / 4, {4, 4}, {4, 4}},          // the anchor itself
        {{0, 0}, kPi, {-3, 2}, {-3, 0}},             // the other sense of the same line
    };
    for (const Case& c : cases) {
        const OrvPoint f = AssistLineModule::projectOnLine(c.a, c.r, c.p);
        EXPECT_NEAR(f.x, c.foot.x, 1e-4) << c.r;
        EXPECT_NEAR(f.y, c.foot.y, 1e-4) << c.r;
    }
}

TEST(PerspGeometryTest, AnglesWrapAndCompareAcrossTheCut)
{
    EXPECT_NEAR(AssistLineModule::wrapAngle(3 * kPi / 2), -kPi / 2, 1e-12);
    EXPECT_NEAR(AssistLineModule::wrapAngle(-5 * kPi / 2), -kPi / 2, 1e-12);
    EXPECT_NEAR(AssistLineModule::angularDistance(-kPi + 0.01, kPi - 0.01), 0.02, 1e-9);
    EXPECT_NEAR(AssistLineModule::directionOf({0, 0}, {1, -1}), kPi / 4, 1e-12);
    // Either sense of a line is close; the earlier candidate wins a tie.
    EXPECT_NEAR(AssistLineModule::nearestDirection(kPi - 0.1, {0.0, kPi / 2}), 0.0, 1e-12);
    EXPECT_NEAR(AssistLineModule::nearestDirection(kPi / 4, {0.0, kPi / 2}), 0.0, 1e-12);
    EXPECT_NEAR(AssistLineModule::nearestDirection(-kPi + 0.01, {kPi - 0.02, 0.5}), kPi - 0.02, 1e-12);
}

TEST(PerspGeometryTest, FanAngleSeesTheCanvasFromOutside)
{
    const float w = 100, h = 50;
    struct Case {
        float x, y;
        bool inCanvas;
        double angle;
    } cases[] = {
        {w, 20, true, kPi},                                              // on the right edge
        {0, 0, true, kPi},                                               // a corner
        {w + 1, 20, false, std::atan2(20.0, 1.0) + std::atan2(30.0, 1.0)}, // beside: the right edge
        {50, -50, false, 2 * std::atan2(50.0, 50.0)},                    // above: the top edge
        {-10, -10, false, std::fabs(std::atan2(60.0, 10.0) - std::atan2(10.0, 110.0))}, // corners (0,H) and (W,0)
    };
    for (const Case& c : cases) {
        bool inside = !c.inCanvas;
        const float a = AssistLineModule::fanAngle(c.x, c.y, w, h, &inside);
        EXPECT_EQ(inside, c.inCanvas) << c.x << "," << c.y;
        EXPECT_NEAR(a, c.angle, 1e-5) << c.x << "," << c.y;
    }
}

TEST_F(PerspGuidesTest, FirstSettingsPlaceTheGuidesLaterOnesKeepThem)
{
    AssistLineParams p;
    p.type = AssistLineModule::OnePoint;
    p.onePtColor = 0xFF112233u;
    p.onePtAlpha = 1.0f;
    module->setParams(&p);
    EXPECT_EQ(module->points[0].color, 0x4000FF00u);
    EXPECT_FLOAT_EQ(module->points[0].canvasPt.x, kW / 2);
    EXPECT_FLOAT_EQ(module->points[0].canvasPt.y, kH / 2);
    EXPECT_TRUE(module->points[0].inCanvas);
    EXPECT_NEAR(module->points[0].unitRadian, kPi / 24, 1e-6);

    module->points[0].canvasPt = OrvPoint(7, 9);
    p.onePtAlpha = 0.5f; // 127.5 rounds up
    module->setParams(&p);
    EXPECT_EQ(module->points[0].color, 0x80112233u);
    EXPECT_FLOAT_EQ(module->points[0].canvasPt.x, 7);

    configure(AssistLineModule::TwoPoint);
    EXPECT_FLOAT_EQ(module->points[1].canvasPt.x, 0);
    EXPECT_FLOAT_EQ(module->points[2].canvasPt.x, kW);
    EXPECT_TRUE(module->points[1].isChecked);
    configure(AssistLineModule::ThreePoint);
    EXPECT_FLOAT_EQ(module->points[3].canvasPt.y, 0);
    EXPECT_FLOAT_EQ(module->points[4].canvasPt.x, 0);
    EXPECT_FLOAT_EQ(module->points[5].canvasPt.x, kW);

    AssistLineParams g;
    g.type = AssistLineModule::Grid;
    g.gridSize = 12.9f;
    g.gridSizeUnit = 2;
    g.gridThick = 1.5f;
    g.gridColor = 0x00FF0000u;
    g.gridAlpha = 1.0f;
    module->grid.radian = 0.3f;
    module->setParams(&g);
    EXPECT_EQ(module->grid.size, 12);
    EXPECT_EQ(module->grid.sizeUnit, QStringLiteral("mm"));
    EXPECT_EQ(module->grid.color, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(module->grid.radian, 0.3f);
    EXPECT_NEAR(module->gridCellPixels(), 12 * 300 / 25.4f, 1e-3);
    g.gridSizeUnit = 7; // unknown codes mean pixels
    module->setParams(&g);
    EXPECT_FLOAT_EQ(module->gridCellPixels(), 12);

    // A type the guides do not have changes nothing.
    AssistLineParams bad;
    bad.type = 9;
    module->setParams(&bad);
    EXPECT_EQ(module->type, AssistLineModule::Grid);
}

TEST_F(PerspGuidesTest, HostValuesOutOfRangeAreHeld)
{
    struct Case {
        float alpha;
        float size;
        uint32_t color;
        int32_t cells;
    } cases[] = {
        {2.0f, 8.7f, 0xFF0000FFu, 8},
        {-1.0f, -3.9f, 0x000000FFu, -3},
        {std::nanf(""), std::nanf(""), 0x000000FFu, 0},
        {0.25f, 1e20f, 0x400000FFu, 2000000000},
    };
    for (const Case& c : cases) {
        AssistLineParams p;
        p.type = AssistLineModule::Isometric;
        p.isometricColor = 0xAB0000FFu; // its own alpha byte is ignored
        p.isometricAlpha = c.alpha;
        p.isometricSize = c.size;
        module->setParams(&p);
        EXPECT_EQ(module->isometric.color, c.color) << c.alpha;
        EXPECT_EQ(module->isometric.size, c.cells) << c.size;
    }
}

TEST_F(PerspGuidesTest, ParamsReadBackOnlyForConfiguredTypes)
{
    configure(AssistLineModule::TwoPoint, true);
    module->points[2].isChecked = true;
    AssistLineParams out;
    out.onePtColor = 0x12345678u; // untouched: one point never configured
    out.gridSize = -1;
    module->getParams(&out);
    EXPECT_EQ(out.type, AssistLineModule::TwoPoint);
    EXPECT_TRUE(out.openAssist);
    EXPECT_EQ(out.onePtColor, 0x12345678u);
    EXPECT_FLOAT_EQ(out.gridSize, -1);
    EXPECT_EQ(out.twoPtChecked, 1);
    EXPECT_NEAR(out.twoPt1Alpha, 0.0f, 1e-6);
}

TEST_F(PerspGuidesTest, PressPicksTheFirstPointUnderThePointerOrKeepsTheChecked)
{
    configure(AssistLineModule::ThreePoint);
    module->changeState(true, false);
    // Points 1 and 2 close together under the pointer.
    module->points[4].canvasPt = OrvPoint(100, 50);
    module->points[5].canvasPt = OrvPoint(101, 50);
    module->updateViewPositions();
    const OrvPoint at = view(100.5f, 50);
    EXPECT_TRUE(module->editTouchBegin(at.x, at.y));
    EXPECT_EQ(module->state, AssistLineModule::Dragging);
    EXPECT_TRUE(module->points[4].isChecked);
    EXPECT_FALSE(module->points[5].isChecked);
    EXPECT_FALSE(module->points[3].isChecked);
    const OrvPoint to = view(150, 80);
    EXPECT_TRUE(module->editTouchEnd(to.x + 0.0f, to.y));
    EXPECT_EQ(module->state, AssistLineModule::Editing);
    EXPECT_NEAR(module->points[4].canvasPt.x, 149.5f, 1e-2);
    EXPECT_NEAR(module->points[4].canvasPt.y, 80, 1e-2);

    // A miss keeps the checked point, stays editing and still tells the host.
    const int notices = host.changedNotices;
    EXPECT_TRUE(module->editTouchBegin(1, 1));
    EXPECT_EQ(module->state, AssistLineModule::Editing);
    EXPECT_TRUE(module->points[4].isChecked);
    EXPECT_EQ(host.changedNotices, notices + 1);

    // Outside editing the press is not taken.
    module->changeState(true, true);
    EXPECT_FALSE(module->editTouchBegin(at.x, at.y));
    EXPECT_FALSE(module->editTouchMove(at.x, at.y));
}

TEST_F(PerspGuidesTest, GridCentreWinsOverTheHandleAndATapOffersAReset)
{
    configure(AssistLineModule::Grid);
    module->changeState(true, false);
    module->updateViewPositions();
    const OrvPoint centre = module->grid.centerViewPt;
    EXPECT_TRUE(module->editTouchBegin(centre.x, centre.y));
    EXPECT_EQ(module->state, AssistLineModule::Dragging);
    EXPECT_TRUE(module->editTouchEnd(centre.x + 4, centre.y));
    EXPECT_EQ(module->state, AssistLineModule::Editing);

    // At radian 0 the handle sits above the centre.
    module->updateViewPositions();
    const OrvPoint handle = module->rotationHandlePos();
    EXPECT_NEAR(handle.x, module->grid.centerViewPt.x, 1e-3);
    EXPECT_LT(handle.y, module->grid.centerViewPt.y);
    EXPECT_TRUE(module->editTouchBegin(handle.x, handle.y));
    EXPECT_EQ(module->state, AssistLineModule::Rotating);
    EXPECT_TRUE(module->editTouchEnd(handle.x, handle.y));
    ASSERT_EQ(host.resetOffers.size(), 1u);
    EXPECT_NEAR(host.resetOffers[0].first, handle.x, 1e-3);

    // A quarter turn drag: the handle moves to the right of the centre.
    const OrvPoint c = module->grid.centerViewPt;
    const float reach = std::hypot(handle.x - c.x, handle.y - c.y);
    EXPECT_TRUE(module->editTouchBegin(handle.x, handle.y));
    EXPECT_TRUE(module->editTouchMove(c.x + reach * 0.7f, c.y - reach * 0.7f));
    EXPECT_TRUE(module->editTouchEnd(c.x + reach, c.y));
    EXPECT_NEAR(module->grid.radian, kPi / 2, 1e-3);
    EXPECT_EQ(host.resetOffers.size(), 1u); // a drag is no tap

    EXPECT_FALSE(module->showResetRotation(c.x, c.y + reach)); // away from the handle
    const OrvPoint now = module->rotationHandlePos();
    EXPECT_TRUE(module->showResetRotation(now.x, now.y));
    module->resetRotation();
    EXPECT_FLOAT_EQ(module->grid.radian, 0);
}

TEST_F(PerspGuidesTest, LockNoticeReadsTheStateWhenItRuns)
{
    module->changeState(true, true);
    module->setHidden(true);
    module->setHidden(false);
    module->changeState(false, false);
    EXPECT_EQ(host.lockNotices, (std::vector<bool>{true, false, true, false}));
}

TEST_F(PerspGuidesTest, StoredFormRoundTripsEveryConfiguredType)
{
    configure(AssistLineModule::OnePoint);
    configure(AssistLineModule::ThreePoint);
    module->points[5].canvasPt = OrvPoint(-40, 130);
    configure(AssistLineModule::Isometric);
    module->isometric.radian = -0.4f;
    module->changeState(true, false); // stored while editing: comes back shown
    PerspInfo info;
    module->toPerspInfo(&info);
    EXPECT_TRUE(info.openassist());
    EXPECT_EQ(info.type(), ::Isometric);
    EXPECT_TRUE(info.has_oneptpersp());
    EXPECT_FALSE(info.has_twoptpersp());
    EXPECT_FALSE(info.has_gridpersp());
    EXPECT_EQ(info.isometricsize(), 0.0f); // never written

    AssistLineModule other(context.get());
    other.openAssist = true;
    other.fromPerspInfo(&info);
    EXPECT_EQ(other.state, AssistLineModule::Shown);
    EXPECT_TRUE(other.openAssist); // not part of the stored form
    EXPECT_EQ(other.type, AssistLineModule::Isometric);
    EXPECT_EQ(other.configuredTypes, module->configuredTypes);
    EXPECT_FLOAT_EQ(other.points[5].canvasPt.x, -40);
    EXPECT_FLOAT_EQ(other.points[5].canvasPt.y, 130);
    EXPECT_EQ(other.points[0].color, module->points[0].color);
    EXPECT_FLOAT_EQ(other.isometric.radian, -0.4f);
    EXPECT_EQ(other.isometric.sizeUnit, module->isometric.sizeUnit);
    EXPECT_FLOAT_EQ(other.isometric.centerCanvasPt.x, kW / 2);
}

TEST_F(PerspGuidesTest, StoredFormToleratesMissingPartsAndBadTypes)
{
    struct Case {
        const char* name;
        std::function<void(PerspInfo&)> make;
        int type;
        AssistLineModule::AssistState state;
        float point0x;
    };
    const Case cases[] = {
        {"empty record", [](PerspInfo&) {}, AssistLineModule::OnePoint, AssistLineModule::Editing, 3},
        {"type beyond the range", [](PerspInfo& i) { i.set_type(PerspType(12)); }, AssistLineModule::Grid,
         AssistLineModule::Editing, 3},
        {"point without its canvas position",
         [](PerspInfo& i) {
             i.mutable_oneptpersp()->set_color(5);
             i.set_openassist(true);
         },
         AssistLineModule::OnePoint, AssistLineModule::Shown, 3},
        {"stored off",
         [](PerspInfo& i) {
             i.mutable_oneptpersp()->mutable_canvaspt()->set_x(8);
             i.set_openassist(false);
         },
         AssistLineModule::OnePoint, AssistLineModule::Off, 8},
    };
    for (const Case& c : cases) {
        AssistLineModule m(context.get());
        m.points[0].canvasPt = OrvPoint(3, 4);
        m.changeState(true, false);
        PerspInfo info;
        c.make(info);
        m.fromPerspInfo(&info);
        EXPECT_EQ(m.type, c.type) << c.name;
        EXPECT_EQ(m.state, c.state) << c.name;
        EXPECT_FLOAT_EQ(m.points[0].canvasPt.x, c.point0x) << c.name;
    }
    module->fromPerspInfo(nullptr); // nothing happens
    PerspInfo none;
    module->toPerspInfo(&none);
    EXPECT_FALSE(none.has_oneptpersp());
    EXPECT_FALSE(none.openassist());
}

TEST_F(PerspGuidesTest, CanvasSizeChangeMovesEveryConfiguredGuide)
{
    configure(AssistLineModule::OnePoint);
    configure(AssistLineModule::Grid);
    configure(AssistLineModule::TwoPoint);
    module->transformPoints(2, 0.5f, 10, -5);
    EXPECT_FLOAT_EQ(module->points[1].canvasPt.x, 10);              // (0, 50)
    EXPECT_FLOAT_EQ(module->points[1].canvasPt.y, 20);
    EXPECT_FLOAT_EQ(module->points[0].canvasPt.x, 2 * kW / 2 + 10); // not on show, moved too
    EXPECT_FLOAT_EQ(module->grid.centerCanvasPt.y, 0.5f * kH / 2 - 5);
    EXPECT_FLOAT_EQ(module->points[3].canvasPt.x, 0); // three points never configured
}

TEST_F(PerspGuidesTest, CandidateDirectionsPerType)
{
    // The stroke starts at the canvas centre; vanishing points far away.
    const OrvPoint start = view(100, 50);
    struct Case {
        const char* name;
        int type;
        std::function<void(AssistLineModule&)> place;
        std::vector<double> expected;
    };
    const double up = kPi / 2;
    const Case cases[] = {
        {"one point: horizontal, vertical, the point's line", AssistLineModule::OnePoint,
         [](AssistLineModule& m) { m.points[0].canvasPt = OrvPoint(300, 50); },
         {0, up, kPi}},
        {"three points: their lines only", AssistLineModule::ThreePoint,
         [](AssistLineModule& m) {
             m.points[3].canvasPt = OrvPoint(100, -300);
             m.points[4].canvasPt = OrvPoint(-300, 50);
             m.points[5].canvasPt = OrvPoint(500, 50);
         },
         {-up, 0, kPi}},
        {"grid turned clockwise", AssistLineModule::Grid, [](AssistLineModule& m) { m.grid.radian = 0.25f; },
         {-0.25, up - 0.25}},
        {"isometric: vertical and 30 degrees either side", AssistLineModule::Isometric,
         [](AssistLineModule&) {}, {up, kPi / 6, -kPi / 6}},
    };
    for (const Case& c : cases) {
        configure(c.type, true);
        c.place(*module);
        module->changeState(true, true);
        module->updateViewPositions();
        module->rawPoints = {start};
        module->anchorIndex = 0;
        const std::vector<double> got = module->candidateDirections();
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(AssistLineModule::angularDistance(got[i], c.expected[i]), 0, 1e-3) << c.name << " " << i;
    }
}

TEST_F(PerspGuidesTest, CandidatesTurnWithTheView)
{
    configure(AssistLineModule::OnePoint, true);
    module->changeState(true, true);
    transform->rotateAround(float(kPi / 6), 0, 0);
    module->updateViewPositions();
    module->rawPoints = {view(100, 50)};
    const std::vector<double> got = module->candidateDirections();
    ASSERT_GE(got.size(), 2u);
    // The canvas's horizontal as it now lies on screen.
    const double horizontal = AssistLineModule::directionOf(view(0, 0), view(kW, 0));
    EXPECT_GT(AssistLineModule::angularDistance(horizontal, 0), 0.1);
    EXPECT_NEAR(AssistLineModule::angularDistance(got[0], horizontal), 0, 1e-5);
    EXPECT_NEAR(AssistLineModule::angularDistance(got[1], horizontal + kPi / 2), 0, 1e-5);
}

TEST_F(PerspGuidesTest, StrokesFollowTheNearestLineChosenInTheFirstStretch)
{
    StrokePathSet paths;
    DrawLine line;
    line.set_ver(38);
    module->setStrokeTargets(&line, &paths);
    int restarts = 0;
    module->restartHook = [&] { ++restarts; };
    configure(AssistLineModule::OnePoint, true);
    module->points[0].canvasPt = OrvPoint(1000, 1000); // far away, down to the right
    module->changeState(true, true);
    const float far = module->snapDistance;

    // A nearly horizontal wobbly stroke lies on the horizontal through its start.
    const OrvPoint start = view(20, 30);
    stroke(start, {{far * 0.3f, 3}, {far * 0.7f, -4}, {far * 1.2f, 5}, {far * 1.6f, 2}});
    ASSERT_EQ(module->snappedPoints.size(), 5u);
    for (const OrvPoint& p : module->snappedPoints)
        EXPECT_NEAR(p.y, 30, 1e-3);
    EXPECT_NEAR(module->snappedPoints.back().x, transform->viewToCanvas(start.x + far * 1.6f, start.y).x, 1e-2);
    EXPECT_EQ(paths.primary().pointCount() > 1, true);

    // Past the first stretch the line stays, even when the pen turns.
    module->strokeMove(start.x + far * 2, start.y - far * 3, 60, 0, 0, 0, -1);
    EXPECT_NEAR(module->snappedPoints.back().y, 30, 1e-3);
    EXPECT_TRUE(module->strokeEnd(0, 0, 10, 0, 0, 0, -1));
    EXPECT_EQ(module->strokePhase, 0);

    // Aimed at the vanishing point from below: its line through the start.
    const OrvPoint s2 = view(20, 90);
    const OrvPoint vp = view(1000, 1000);
    const double toVp = AssistLineModule::directionOf(s2, vp);
    const float c = float(std::cos(toVp)), s = -float(std::sin(toVp));
    stroke(s2, {{c * far * 0.5f + 2, s * far * 0.5f}, {c * far * 1.5f - 2, s * far * 1.5f}});
    ASSERT_EQ(module->snappedPoints.size(), 3u);
    for (const OrvPoint& p : module->snappedPoints)
        EXPECT_LT(offLine(s2, toVp, view(p.x, p.y)), 1e-2);

    // Off, the stroke is left alone and the lists are emptied.
    module->openAssist = false;
    EXPECT_FALSE(module->strokeBegin(start.x, start.y, 50, 0, 0, 0, -1));
    EXPECT_TRUE(module->snappedPoints.empty());
    EXPECT_FALSE(module->strokeMove(start.x, start.y, 50, 0, 0, 0, -1));
}

TEST_F(PerspGuidesTest, AStrokeStartingNearAPointIsAnchoredWhereItLeavesIt)
{
    StrokePathSet paths;
    DrawLine line;
    module->setStrokeTargets(&line, &paths);
    int restarts = 0;
    module->restartHook = [&] { ++restarts; };
    configure(AssistLineModule::ThreePoint, true);
    module->changeState(true, true);
    module->updateViewPositions();
    // Start right on point 1 (top centre) and head straight down.
    const OrvPoint p = module->points[3].viewPt;
    const float far = module->snapDistance;
    module->strokeBegin(p.x, p.y, 50, 0, 0, 0, -1);
    module->strokeMove(p.x + 1, p.y + far * 0.5f, 60, 0, 0, 0, -1);
    EXPECT_EQ(module->anchorIndex, 0);
    module->strokeMove(p.x + 3, p.y + far * 1.5f, 60, 0, 0, 0, -1);
    EXPECT_EQ(module->anchorIndex, 2);
    EXPECT_GE(restarts, 1);
    // The whole stroke lies on the line from the point through the anchor.
    const OrvPoint anchor = module->rawPoints[2];
    const double r = AssistLineModule::directionOf(p, anchor);
    ASSERT_EQ(module->snappedPoints.size(), 3u);
    for (const OrvPoint& q : module->snappedPoints)
        EXPECT_LT(offLine(anchor, r, view(q.x, q.y)), 1e-2);
}

TEST_F(PerspGuidesTest, TinyTurnsDoNotRestartAndATapDrawsADot)
{
    StrokePathSet paths;
    DrawLine line;
    module->setStrokeTargets(&line, &paths);
    int restarts = 0;
    module->restartHook = [&] { ++restarts; };
    configure(AssistLineModule::Grid, true);
    module->changeState(true, true);
    const OrvPoint start = view(30, 30);
    module->strokeBegin(start.x, start.y, 50, 0, 0, 0, -1);
    module->strokeMove(start.x + 10, start.y, 50, 0, 0, 0, -1); // along 0: the angle it starts with
    EXPECT_EQ(restarts, 0);
    module->grid.radian = 4e-5f; // the chosen line turns by less than the threshold
    module->strokeMove(start.x + 20, start.y, 50, 0, 0, 0, -1);
    EXPECT_EQ(restarts, 0);
    module->grid.radian = 2e-4f;
    module->strokeMove(start.x + 30, start.y, 50, 0, 0, 0, -1);
    EXPECT_EQ(restarts, 1);
    module->strokeEnd(0, 0, 50, 0, 0, 0, -1);

    module->strokeBegin(start.x, start.y, 20, 0, 0, 0, -1);
    EXPECT_TRUE(module->strokeEnd(start.x, start.y, 70, 3, 0, 0.5f, -1));
    ASSERT_EQ(module->snappedPoints.size(), 1u);
    EXPECT_FLOAT_EQ(module->snappedPoints[0].pressure, 70);
    EXPECT_FLOAT_EQ(module->snappedPoints[0].secondaryPressure, 70);
    EXPECT_NEAR(module->snappedPoints[0].x, 30, 1e-3);
    EXPECT_EQ(paths.primary().pointCount() >= 1, true);
}

} // namespace
