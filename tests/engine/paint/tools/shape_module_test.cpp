// The shape tool's geometry and touch protocol without a view: no paint
// context, so view and canvas pixels are the same and nothing is drawn.
#include "ShapeModule.h"
#include "tool_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tools_test::kPi;

namespace {

struct Submitted {
    ShapeType type;
    QList<OrvPoint> points;
    bool closed;
};

// Angle of a vector with y up, as the tool measures it.
double angleOf(double dx, double dy) { return std::atan2(-dy, dx); }
// In float, as the module measures.
double floatDist(const OrvPoint& a, const OrvPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class ShapeModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module.setCallbacks(
            [this](ShapeType type, QList<OrvPoint>& points, bool closed, bool) {
                submitted.push_back({type, points, closed});
            },
            [this](float, float) { ++newShapes; }, [this](bool) { ++changes; });
    }

    void open(ShapeType type, float x0, float y0, float x1, float y1, int edges = 6)
    {
        module.setShapeParams(type, edges);
        ASSERT_TRUE(module.touchBegin(x0, y0));
        module.touchMove(x0, y0, true);
        module.touchMove((x0 + x1) / 2, (y0 + y1) / 2, true);
        module.touchMove(x1, y1, true);
        ASSERT_TRUE(module.touchEnd(x1, y1));
        ASSERT_EQ(module.editState, ShapeModule::kOpen);
    }
    // Grabs control point i exactly and drags it to (x, y).
    void dragPoint(int i, float x, float y)
    {
        const OrvPoint p = module.ctrlView[i];
        ASSERT_TRUE(module.touchBegin(p.x, p.y));
        ASSERT_EQ(module.editState, ShapeModule::kDraggingPoint);
        ASSERT_EQ(module.dragIndex, i);
        module.touchMove(x, y, true);
        module.touchEnd(x, y);
    }
    void tap(float x, float y)
    {
        module.touchBegin(x, y);
        module.touchEnd(x, y);
    }

    ShapeModule module{nullptr};
    std::vector<Submitted> submitted;
    int newShapes = 0;
    int changes = 0;
};

void expectPoints(const QList<OrvPoint>& got, const std::vector<std::pair<float, float>>& want, float tol = 1e-3f)
{
    ASSERT_EQ(size_t(got.size()), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[int(i)].x, want[i].first, tol) << "point " << i;
        EXPECT_NEAR(got[int(i)].y, want[i].second, tol) << "point " << i;
    }
}

struct DragOutRow {
    const char* name;
    ShapeType type;
    float x0, y0, x1, y1;
    std::vector<std::pair<float, float>> points;
};

TEST_F(ShapeModuleTest, DragOutLaysOutEachType)
{
    const DragOutRow rows[] = {
        {"line", Line, 10, 20, 110, 70, {{10, 20}, {110, 70}}},
        {"ellipse", Ellipse, 10, 20, 110, 70, {{60, 20}, {10, 45}, {60, 70}, {110, 45}}},
        {"rectangle",
         Rectangle,
         10,
         20,
         110,
         70,
         {{60, 20}, {10, 20}, {10, 45}, {10, 70}, {60, 70}, {110, 70}, {110, 45}, {110, 20}}},
        // From bottom-right to top-left: the same eight points.
        {"rectangle backwards",
         Rectangle,
         110,
         70,
         10,
         20,
         {{60, 20}, {10, 20}, {10, 45}, {10, 70}, {60, 70}, {110, 70}, {110, 45}, {110, 20}}},
    };
    for (const DragOutRow& row : rows) {
        SCOPED_TRACE(row.name);
        module.shapeType = row.type;
        module.createFromDrag(OrvPoint(row.x0, row.y0), OrvPoint(row.x1, row.y1));
        expectPoints(module.ctrlCanvas, row.points);
        expectPoints(module.ctrlView, row.points);
    }
}

TEST_F(ShapeModuleTest, DraggedOutPolygonIsRegularAboutThePress)
{
    for (int edges : {3, 5, 8}) {
        SCOPED_TRACE(edges);
        module.shapeType = Polygon;
        module.edgeCount = edges;
        const OrvPoint c(100, 100);
        module.createFromDrag(c, OrvPoint(160, 80));
        ASSERT_EQ(module.ctrlView.size(), 2 * edges);
        const double r = std::hypot(60.0, 20.0);
        const double a0 = angleOf(60, -20);
        for (int k = 0; k < edges; ++k) {
            const OrvPoint& v = module.ctrlView[2 * k];
            EXPECT_NEAR(floatDist(v, c), r, 1e-3);
            double d = angleOf(v.x - c.x, v.y - c.y) - (a0 + k * 2 * kPi / edges);
            d = std::remainder(d, 2 * kPi);
            EXPECT_NEAR(d, 0, 1e-4);
            const OrvPoint& next = module.ctrlView[(2 * k + 2) % (2 * edges)];
            EXPECT_NEAR(module.ctrlView[2 * k + 1].x, (v.x + next.x) / 2, 1e-3);
            EXPECT_NEAR(module.ctrlView[2 * k + 1].y, (v.y + next.y) / 2, 1e-3);
        }
        EXPECT_NEAR(module.centre.x, 100, 1e-3);
        EXPECT_NEAR(module.centre.y, 100, 1e-3);
    }
}

TEST_F(ShapeModuleTest, StandardDragOutSnapsLinesAndSquaresShapes)
{
    module.standard = true;
    // A line 20 degrees up snaps to 15 degrees, keeping its length.
    module.shapeType = Line;
    const double len = 100;
    const double a = 20 * kPi / 180;
    module.createFromDrag(OrvPoint(0, 0), OrvPoint(float(len * std::cos(a)), float(-len * std::sin(a))));
    const OrvPoint& end = module.ctrlCanvas[1];
    EXPECT_NEAR(std::hypot(end.x, end.y), len, 1e-3);
    EXPECT_NEAR(angleOf(end.x, end.y), 15 * kPi / 180, 1e-5);

    // A rectangle dragged along 30 degrees: a square whose diagonal is the
    // drag, in the drag's quadrant (right and up).
    module.shapeType = Rectangle;
    const double b = 30 * kPi / 180;
    module.createFromDrag(OrvPoint(50, 50), OrvPoint(float(50 + len * std::cos(b)), float(50 - len * std::sin(b))));
    const QList<OrvPoint>& p = module.ctrlCanvas;
    const double side = len / std::sqrt(2.0);
    EXPECT_NEAR(p[5].x - p[1].x, side, 1e-3);
    EXPECT_NEAR(p[5].y - p[1].y, side, 1e-3);
    EXPECT_NEAR(p[1].x, 50, 1e-3);   // left edge at the press
    EXPECT_NEAR(p[3].y, 50, 1e-3);   // bottom edge at the press
    EXPECT_NEAR(p[1].y, 50 - side, 1e-3);

    // An ellipse dragged down-left becomes a circle there.
    module.shapeType = Ellipse;
    module.createFromDrag(OrvPoint(50, 50), OrvPoint(20, 90));
    const double r = std::hypot(30.0, 40.0) / std::sqrt(2.0) / 2;
    EXPECT_NEAR(floatDist(module.ctrlCanvas[0], module.ctrlCanvas[2]) / 2, r, 1e-3);
    EXPECT_NEAR(floatDist(module.ctrlCanvas[1], module.ctrlCanvas[3]) / 2, r, 1e-3);
    EXPECT_LT(module.ctrlCanvas[1].x, 50);
    EXPECT_GT(module.ctrlCanvas[2].y, 50);
}

TEST_F(ShapeModuleTest, EllipseAxisNeverFlipsAndStandardMakesACircle)
{
    open(Ellipse, 0, 0, 200, 100);
    // Point 3 (right end) dragged across the other axis: it mirrors to the
    // same side, never past the centre.
    module.dragIndex = 3;
    module.dragControlPoint(40, 50);
    EXPECT_NEAR(module.ctrlView[3].x, 160, 1e-3);
    EXPECT_NEAR(module.ctrlView[1].x, 40, 1e-3);
    // Onto the centre: the semi-axis stays 5.
    module.dragControlPoint(100, 50);
    EXPECT_NEAR(module.ctrlView[3].x, 105, 1e-3);
    EXPECT_NEAR(module.ctrlView[1].x, 95, 1e-3);
    EXPECT_NEAR(module.centre.x, 100, 1e-3);
    // The other axis is untouched.
    EXPECT_NEAR(module.ctrlView[0].y, 0, 1e-3);
    EXPECT_NEAR(module.ctrlView[2].y, 100, 1e-3);

    module.standard = true;
    module.dragControlPoint(180, 90);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(floatDist(module.ctrlView[i], module.centre), 80, 1e-3) << i;
    EXPECT_NEAR(module.ctrlCanvas[3].x, 180, 1e-3);
}

TEST_F(ShapeModuleTest, RectangleCornerDragKeepsSidesAfterRotation)
{
    open(Rectangle, 100, 100, 200, 160);
    // Rotate by 30 degrees through the handle.
    const OrvPoint c = module.centre;
    const OrvPoint h = module.rotationHandle;
    const double r = floatDist(h, c);
    const double target = angleOf(h.x - c.x, h.y - c.y) + 30 * kPi / 180;
    ASSERT_TRUE(module.touchBegin(h.x, h.y));
    ASSERT_EQ(module.editState, ShapeModule::kRotating);
    const float tx = float(c.x + r * std::cos(target)), ty = float(c.y - r * std::sin(target));
    module.touchMove(tx, ty, true);
    module.touchEnd(tx, ty);
    const OrvPoint opposite = module.ctrlView[5];
    const double side1 = angleOf(module.ctrlView[3].x - opposite.x, module.ctrlView[3].y - opposite.y);
    const double side2 = angleOf(module.ctrlView[7].x - opposite.x, module.ctrlView[7].y - opposite.y);

    dragPoint(1, module.ctrlView[1].x - 20, module.ctrlView[1].y + 7);
    EXPECT_NEAR(module.ctrlView[5].x, opposite.x, 1e-3);
    EXPECT_NEAR(module.ctrlView[5].y, opposite.y, 1e-3);
    const auto& p = module.ctrlView;
    EXPECT_NEAR(std::remainder(angleOf(p[3].x - p[5].x, p[3].y - p[5].y) - side1, 2 * kPi), 0, 1e-4);
    EXPECT_NEAR(std::remainder(angleOf(p[7].x - p[5].x, p[7].y - p[5].y) - side2, 2 * kPi), 0, 1e-4);
    // Opposite sides stay parallel and equal: a rectangle still.
    EXPECT_NEAR(p[1].x - p[3].x, p[7].x - p[5].x, 1e-3);
    EXPECT_NEAR(p[1].y - p[3].y, p[7].y - p[5].y, 1e-3);
    for (int k = 0; k < 8; k += 2) {
        EXPECT_NEAR(p[k].x, (p[(k + 7) % 8].x + p[k + 1].x) / 2, 1e-3);
        EXPECT_NEAR(p[k].y, (p[(k + 7) % 8].y + p[k + 1].y) / 2, 1e-3);
    }
}

TEST_F(ShapeModuleTest, RectangleEdgeDragMovesTheEdgeParallel)
{
    open(Rectangle, 100, 100, 200, 160);
    // The top edge's midpoint (0) dragged up and sideways.
    dragPoint(0, 170, 60);
    expectPoints(module.ctrlView,
                 {{150, 60}, {100, 60}, {100, 110}, {100, 160}, {150, 160}, {200, 160}, {200, 110}, {200, 60}});

    // With the constraint the dragged edge lands where the drag says and the
    // rectangle becomes a square on the opposite edge's midpoint.
    module.standard = true;
    dragPoint(6, 260, 110);
    const auto& p = module.ctrlView;
    const double side = floatDist(p[1], p[3]);
    EXPECT_NEAR(side, 160, 1e-2);
    EXPECT_NEAR(floatDist(p[3], p[5]), side, 1e-2);
    EXPECT_NEAR(p[2].x, 100, 1e-3);
    EXPECT_NEAR(p[2].y, 110, 1e-3);
}

TEST_F(ShapeModuleTest, PolygonEdgeDragIsParallelAndStandardStaysRegular)
{
    open(Polygon, 100, 100, 160, 100, 3);
    ASSERT_EQ(module.ctrlView.size(), 6);
    const QList<OrvPoint> before = module.ctrlView;
    dragPoint(1, before[1].x + 10, before[1].y + 4);
    // Vertices 0 and 2 moved by the same offset; vertex 4 stayed.
    EXPECT_NEAR(module.ctrlView[0].x - before[0].x, 10, 1e-3);
    EXPECT_NEAR(module.ctrlView[0].y - before[0].y, 4, 1e-3);
    EXPECT_NEAR(module.ctrlView[2].x - before[2].x, 10, 1e-3);
    EXPECT_NEAR(module.ctrlView[4].x, before[4].x, 1e-3);
    EXPECT_NEAR(module.ctrlView[3].x, (module.ctrlView[2].x + module.ctrlView[4].x) / 2, 1e-3);

    // With the constraint the triangle is equilateral about the same centre.
    const OrvPoint c = module.centre;
    module.standard = true;
    dragPoint(3, module.ctrlView[3].x + 15, module.ctrlView[3].y + 5);
    EXPECT_NEAR(module.centre.x, c.x, 1e-3);
    EXPECT_NEAR(module.centre.y, c.y, 1e-3);
    const double r = floatDist(module.ctrlView[0], c);
    for (int k = 0; k < 6; k += 2)
        EXPECT_NEAR(floatDist(module.ctrlView[k], c), r, 1e-2);
    EXPECT_NEAR(floatDist(module.ctrlView[0], module.ctrlView[2]), floatDist(module.ctrlView[2], module.ctrlView[4]),
                1e-2);
}

TEST_F(ShapeModuleTest, StandardRotationSnapsTo15Degrees)
{
    open(Rectangle, 100, 100, 200, 160);
    module.standard = true;
    const OrvPoint c = module.centre;
    const OrvPoint h = module.rotationHandle;
    const double r = floatDist(h, c);
    const double target = angleOf(h.x - c.x, h.y - c.y) + 22 * kPi / 180;
    ASSERT_TRUE(module.touchBegin(h.x, h.y));
    module.touchMove(float(c.x + r * std::cos(target)), float(c.y - r * std::sin(target)), true);
    const OrvPoint p0 = module.ctrlView[0];
    const double a = angleOf(p0.x - module.centre.x, p0.y - module.centre.y);
    EXPECT_NEAR(std::remainder(a, kPi / 12), 0, 1e-4);
    EXPECT_NEAR(a, 90 * kPi / 180 + 15 * kPi / 180, 1e-4);
}

TEST_F(ShapeModuleTest, LineHasCentreButNoRotationHandle)
{
    open(Line, 100, 100, 200, 100);
    EXPECT_TRUE(module.hasCentreHandle());
    EXPECT_FALSE(module.hasRotationHandle());
    const QList<OrvPoint> before = module.ctrlCanvas;
    // Where a rotation handle would lie: the press finds nothing and only
    // hands the line over, unrotated.
    const float rx = 100 - module.rotationDistance;
    module.touchBegin(rx, 100);
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].type, Line);
    expectPoints(submitted[0].points, {{before[0].x, before[0].y}, {before[1].x, before[1].y}});
    // The centre handle moves the line.
    open(Line, 100, 100, 200, 100);
    ASSERT_TRUE(module.touchBegin(150, 100));
    EXPECT_EQ(module.editState, ShapeModule::kMoving);
    module.touchMove(150, 140, true);
    module.touchEnd(150, 140);
    expectPoints(module.ctrlCanvas, {{100, 140}, {200, 140}});
}

TEST_F(ShapeModuleTest, MajorArcEndsStayOnTheEllipse)
{
    module.shapeType = MajorArc;
    module.ctrlCanvas = {OrvPoint(100, 50), OrvPoint(0, 100), OrvPoint(100, 150), OrvPoint(200, 100),
                         OrvPoint(200, 100), OrvPoint(100, 50)};
    module.updateViewPositions();
    for (const auto& target : {std::pair<float, float>{300, 300}, {90, 95}, {-40, 60}}) {
        module.dragIndex = 4;
        module.dragControlPoint(target.first, target.second);
        for (int k : {4, 5}) {
            const OrvPoint& p = module.ctrlView[k];
            const double u = (p.x - 100) / 100.0, v = (p.y - 100) / 50.0;
            EXPECT_NEAR(u * u + v * v, 1.0, 1e-3) << k;
        }
    }
    // On the ray from the centre towards the drag.
    const OrvPoint& p4 = module.ctrlView[4];
    EXPECT_NEAR(angleOf(p4.x - 100, p4.y - 100), angleOf(-140, -40), 0.2);
}

TEST_F(ShapeModuleTest, MinorArcEndDragScalesAndTurnsTheMiddle)
{
    module.shapeType = MinorArc;
    module.ctrlCanvas = {OrvPoint(0, 0), OrvPoint(50, -20), OrvPoint(100, 0)};
    module.updateViewPositions();
    module.dragIndex = 2;
    // End 2 goes from (100, 0) to (0, 200): twice as far, a quarter turn
    // clockwise on screen about point 0.
    module.dragControlPoint(0, 200);
    expectPoints(module.ctrlView, {{0, 0}, {40, 100}, {0, 200}});
}

TEST_F(ShapeModuleTest, PressAndReleaseWithoutMoveMakesNothing)
{
    module.setShapeParams(Rectangle, 6);
    EXPECT_TRUE(module.touchBegin(50, 50));
    module.touchMove(52, 51, true); // within the drag threshold
    EXPECT_TRUE(module.touchEnd(52, 51));
    EXPECT_EQ(module.editState, ShapeModule::kIdle);
    EXPECT_TRUE(submitted.empty());
    EXPECT_EQ(newShapes, 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(ShapeModuleTest, PressBesideSubmitsOnceAndCreatesNothing)
{
    open(Rectangle, 100, 100, 200, 160);
    EXPECT_EQ(newShapes, 1);
    EXPECT_TRUE(module.touchBegin(400, 400));
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].type, Rectangle);
    EXPECT_FALSE(submitted[0].closed);
    expectPoints(submitted[0].points,
                 {{150, 100}, {100, 100}, {100, 130}, {100, 160}, {150, 160}, {200, 160}, {200, 130}, {200, 100}});
    EXPECT_EQ(module.editState, ShapeModule::kIdle);
    module.touchMove(450, 450, true);
    module.touchEnd(450, 450);
    EXPECT_EQ(submitted.size(), 1u);
    EXPECT_EQ(newShapes, 1);
    EXPECT_FALSE(module.isShapeOpen());
}

TEST_F(ShapeModuleTest, ShapeParamsSubmitOnlyOnChange)
{
    open(Polygon, 100, 100, 150, 100, 5);
    module.setShapeParams(Polygon, 5);
    EXPECT_TRUE(submitted.empty());
    EXPECT_TRUE(module.isShapeOpen());
    module.setShapeParams(Polygon, 7);
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].points.size(), 10);
    EXPECT_FALSE(module.isShapeOpen());
    EXPECT_EQ(module.edgeCount, 7);
    // A count that makes no polygon is refused.
    module.setShapeParams(Polygon, 2);
    EXPECT_EQ(module.edgeCount, 7);
}

TEST_F(ShapeModuleTest, StandardAppliesAtOnceToAnOpenRectangleOnly)
{
    module.setStandard(true);
    EXPECT_FALSE(module.standard) << "idle: kept the old value";
    open(Rectangle, 100, 100, 200, 160);
    module.setStandard(true);
    EXPECT_TRUE(module.standard);
    const auto& p = module.ctrlView;
    EXPECT_NEAR(floatDist(p[1], p[3]), floatDist(p[3], p[5]), 1e-2);
    EXPECT_EQ(module.editState, ShapeModule::kOpen);
    // A polygon waits for its next drag.
    module.setStandard(false);
    open(Polygon, 100, 100, 160, 100, 4);
    dragPoint(0, 170, 110);
    const QList<OrvPoint> irregular = module.ctrlView;
    module.setStandard(true);
    EXPECT_EQ(module.ctrlView[0].x, irregular[0].x);
    EXPECT_EQ(module.ctrlView[2].y, irregular[2].y);
}

TEST_F(ShapeModuleTest, CurveTapsDragsRemovalCloseAndSubmit)
{
    module.setShapeParams(Curve, 6);
    EXPECT_FALSE(module.touchBegin(100, 100));
    EXPECT_EQ(module.curveState, ShapeModule::kCurvePointAdded);
    EXPECT_EQ(newShapes, 1);
    module.touchEnd(100, 100);
    EXPECT_EQ(module.curveState, ShapeModule::kCurveOpen);
    ASSERT_EQ(module.ctrlView.size(), 1);
    // The buttons sit 45 degrees either side of the way away from point 1
    // (here: to the left of point 0, one above, one below).
    EXPECT_LT(module.curveSubmitButton.x, 100);
    EXPECT_LT(module.curveSubmitButton.y, 100);
    EXPECT_LT(module.curveCloseButton.x, 100);
    EXPECT_GT(module.curveCloseButton.y, 100);

    tap(300, 100);
    tap(300, 300);
    ASSERT_EQ(module.ctrlView.size(), 3);
    EXPECT_EQ(module.curveState, ShapeModule::kCurveOpen);
    ASSERT_EQ(module.segmentPointCounts.size(), 3);
    // A tap on the first segment's path inserts a point there.
    const OrvPath& path = module.paths.primary();
    ASSERT_GT(module.segmentPointCounts[0], 2);
    const OrvPoint onFirst = path.point(module.segmentPointCounts[0] / 2);
    tap(onFirst.x, onFirst.y + 2);
    ASSERT_EQ(module.ctrlView.size(), 4);
    EXPECT_NEAR(module.ctrlView[1].x, onFirst.x, 1e-3);
    EXPECT_NEAR(module.ctrlView[3].y, 300, 1e-3);

    // Point 1 dragged onto point 0 is removed on release.
    const OrvPoint p1 = module.ctrlView[1];
    module.touchBegin(p1.x, p1.y);
    EXPECT_EQ(module.curveState, ShapeModule::kCurveDragging);
    module.touchMove(103, 101, true);
    EXPECT_EQ(module.curveState, ShapeModule::kCurveOnNeighbour);
    EXPECT_TRUE(module.mergeWithPrevious);
    EXPECT_TRUE(module.touchEnd(103, 101));
    ASSERT_EQ(module.ctrlView.size(), 3);
    EXPECT_NEAR(module.ctrlView[1].x, 300, 1e-3);

    // Close, then submit.
    const OrvPoint close = module.curveCloseButton;
    module.touchBegin(close.x, close.y);
    EXPECT_EQ(module.curveState, ShapeModule::kCurveClosePressed);
    module.touchEnd(close.x, close.y);
    EXPECT_TRUE(module.closed);
    const OrvPoint submit = module.curveSubmitButton;
    module.touchBegin(submit.x, submit.y);
    EXPECT_EQ(module.curveState, ShapeModule::kCurveSubmitPressed);
    EXPECT_FALSE(module.touchMove(submit.x, submit.y, true));
    EXPECT_TRUE(module.touchEnd(submit.x, submit.y));
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].type, Curve);
    EXPECT_TRUE(submitted[0].closed);
    expectPoints(submitted[0].points, {{100, 100}, {300, 100}, {300, 300}});
    EXPECT_FALSE(module.isShapeOpen());
    EXPECT_FALSE(module.closed);
}

TEST_F(ShapeModuleTest, TwoPointCurveTapOnTheSegmentInsertsBetween)
{
    module.setShapeParams(Curve, 6);
    tap(100, 100);
    tap(300, 100);
    ASSERT_EQ(module.ctrlView.size(), 2);
    tap(200, 101);
    ASSERT_EQ(module.ctrlView.size(), 3);
    EXPECT_NEAR(module.ctrlView[1].x, 200, 1e-3);
    EXPECT_NEAR(module.ctrlView[2].x, 300, 1e-3);
}

TEST_F(ShapeModuleTest, UndoDiscardsAnOpenShapeOnly)
{
    EXPECT_FALSE(module.undoEdit());
    open(Ellipse, 100, 100, 200, 160);
    EXPECT_TRUE(module.undoEdit());
    EXPECT_FALSE(module.isShapeOpen());
    EXPECT_TRUE(module.ctrlCanvas.isEmpty());
    EXPECT_EQ(module.paths.primary().pointCount(), 0);
    EXPECT_TRUE(submitted.empty());
}

TEST_F(ShapeModuleTest, StrokePathFollowsTheOutline)
{
    open(Rectangle, 100, 100, 200, 160);
    const OrvPath& path = module.paths.primary();
    ASSERT_GT(path.pointCount(), 4);
    // Every path point lies on the rectangle's outline.
    for (int i = 0; i < path.pointCount(); ++i) {
        const OrvPoint& p = path.point(i);
        const bool onVertical = (std::fabs(p.x - 100) < 0.5f || std::fabs(p.x - 200) < 0.5f) && p.y > 99.5f
            && p.y < 160.5f;
        const bool onHorizontal = (std::fabs(p.y - 100) < 0.5f || std::fabs(p.y - 160) < 0.5f) && p.x > 99.5f
            && p.x < 200.5f;
        EXPECT_TRUE(onVertical || onHorizontal) << i << ": " << p.x << ", " << p.y;
    }
    // The ellipse's path stays on its ellipse.
    module.finish(false);
    open(Ellipse, 100, 100, 300, 200);
    ASSERT_GT(path.pointCount(), 90);
    for (int i = 0; i < path.pointCount(); ++i) {
        const OrvPoint& p = path.point(i);
        const double u = (p.x - 200) / 100.0, v = (p.y - 150) / 50.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 0.02) << i;
    }
}

struct HandleRow {
    const char* name;
    ShapeType type;
    std::vector<int> groupVertices;
};

TEST_F(ShapeModuleTest, HandleQuadsPerType)
{
    const HandleRow rows[] = {
        {"line: centre, points", Line, {6, 12}},
        {"rectangle: centre, rotation, points", Rectangle, {6, 6, 48}},
        {"ellipse", Ellipse, {6, 6, 24}},
    };
    for (const HandleRow& row : rows) {
        SCOPED_TRACE(row.name);
        module.finish(false);
        open(row.type, 100, 100, 200, 160);
        const QList<ShapeModule::HandleGroup> groups = module.buildHandleQuads();
        ASSERT_EQ(size_t(groups.size()), row.groupVertices.size());
        int total = 0;
        for (int i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].vertexCount, row.groupVertices[size_t(i)]) << i;
            total += groups[i].vertexCount;
        }
        EXPECT_EQ(module.controlQuads.size(), total * 4);
        // The first quad is the centre handle, pointRadius either side.
        EXPECT_NEAR(module.controlQuads[0], module.centre.x - module.pointRadius, 1e-3);
        EXPECT_NEAR(module.controlQuads[1], module.centre.y - module.pointRadius, 1e-3);
    }
    // A major arc shows its four axis ends only.
    module.finish(false);
    module.shapeType = MajorArc;
    module.ctrlCanvas = {OrvPoint(100, 50), OrvPoint(0, 100), OrvPoint(100, 150), OrvPoint(200, 100),
                         OrvPoint(200, 100), OrvPoint(100, 50)};
    module.updateViewPositions();
    const QList<ShapeModule::HandleGroup> arc = module.buildHandleQuads();
    ASSERT_EQ(arc.size(), 3);
    EXPECT_EQ(arc[2].vertexCount, 24);
}

} // namespace
