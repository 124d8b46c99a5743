// Hand-drawn strokes through the real recogniser, opened in the shape tool
// as recognised shapes: their control points, their outline points after
// opening and after edits, what a submit hands over, and the morph. No
// view: without a paint context view and canvas pixels are the same.
#include "../../imaging/shape_test_strokes.h"

#include "DrawModel.pb.h"
#include "ShapeModule.h"
#include "ShapeOutlineLayout.h"
#include "StrokePathSet.h"
#include "tool_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace shape_test {
using tools_test::dist;

namespace {

double segmentDistance(const OrvPoint& p, const OrvPoint& a, const OrvPoint& b, double* along = nullptr)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    if (along)
        *along = t;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance of p to the closed polygon through the points.
double polygonDistance(const OrvPoint& p, const QList<OrvPoint>& corners)
{
    double best = 1e18;
    for (int k = 0; k < corners.size(); ++k)
        best = std::min(best, segmentDistance(p, corners[k], corners[(k + 1) % corners.size()]));
    return best;
}

struct SubmittedShape {
    ShapeType type = ShapeType::None;
    QList<OrvPoint> points;
    bool closed = true;
    bool fromStroke = false;
};

class RecognitionShapeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.attach(recognizer);
        module.setCallbacks(
            [this](ShapeType type, QList<OrvPoint>& points, bool closed, bool fromStroke) {
                submitted.push_back({type, points, closed, fromStroke});
            },
            [](float, float) {}, [this](bool) { ++changes; });
        module.line2ShapeSupportPress = [this] { return supportPress; };
        record.set_ver(38);
        drawn.setStep(2.0);
    }

    // Recognises the stroke and opens it the way the view does; false when
    // the stroke opens nothing.
    bool open(const Stroke& stroke, int expectedKind)
    {
        feed(recognizer, stroke);
        owned = std::make_unique<OwnedShape>(recognizer.recognize());
        const RecognizedShape& shape = owned->shape;
        EXPECT_EQ(shape.kind, expectedKind);
        if (shape.kind != expectedKind)
            return false;
        // The drawn stroke's path, as the stroke code left it.
        drawn.reset();
        drawn.setStartPointEx(stroke[0].x, stroke[0].y, stroke[0].pressure * 100, 0, 0, -1);
        for (size_t i = 1; i < stroke.size(); ++i)
            drawn.addPoint(stroke[i].x, stroke[i].y, 0, 38, stroke[i].pressure * 100, float(i % 30), -1);
        if (!shapeoutline::openingFor(shape, opening))
            return false;
        module.beginRecognizedShape(true);
        module.setRecognizedShape(ShapeType(opening.shapeType), &opening.vertices, opening.angleDeg, &record,
                                  &shape.points, shape.turns, &drawn, savedTapers);
        return true;
    }

    void dragPoint(int i, float x, float y)
    {
        module.finishMorph();
        const OrvPoint p = module.ctrlView[i];
        ASSERT_TRUE(module.touchBegin(p.x, p.y));
        ASSERT_EQ(module.editState, ShapeModule::kDraggingPoint);
        ASSERT_EQ(module.dragIndex, i);
        module.touchMove((p.x + x) / 2, (p.y + y) / 2, true);
        module.touchMove(x, y, true);
        module.touchEnd(x, y);
    }

    QList<OrvPoint> corners() const
    {
        QList<OrvPoint> c;
        for (int i = 1; i < module.ctrlCanvas.size(); i += 2)
            c.append(module.ctrlCanvas[i]);
        return c;
    }

    FakeView view;
    ShapeRecognizer recognizer;
    ShapeModule module{nullptr};
    DrawLine record;
    StrokePathSet drawn;
    QList<QList<float>> savedTapers;
    bool supportPress = true;
    std::unique_ptr<OwnedShape> owned;
    shapeoutline::RecognizedOpening opening;
    std::vector<SubmittedShape> submitted;
    int changes = 0;
};

TEST_F(RecognitionShapeTest, HandDrawnRectangleOpensWithItsCornersAndKeepsItsStart)
{
    // Started half way along the top edge, drawn by a shaky hand.
    const Stroke stroke = jittered(
        polygonStroke({{250, 200}, {750, 200}, {750, 520}, {250, 520}}, true, 6.0, 0.5), 3.0, 7u);
    ASSERT_TRUE(open(stroke, RecognizedShapeKind::Rectangle));
    EXPECT_EQ(opening.lineType, DrawLine::RECTANGLE);
    EXPECT_EQ(module.shapeType, ShapeType::Rectangle);
    EXPECT_EQ(module.editState, ShapeModule::kOpen);
    EXPECT_TRUE(module.fromOneLineShape);
    ASSERT_EQ(module.ctrlCanvas.size(), 8);
    // Corners at the odd indices near the drawn corners, midpoints between.
    const QList<OrvPoint> drawnCorners = {OrvPoint(250, 200), OrvPoint(750, 200), OrvPoint(750, 520),
                                          OrvPoint(250, 520)};
    for (const OrvPoint& c : corners()) {
        double nearest = 1e9;
        for (const OrvPoint& d : drawnCorners)
            nearest = std::min(nearest, dist(c, d));
        EXPECT_LT(nearest, 20.0);
    }
    for (int i = 0; i < 8; i += 2) {
        const OrvPoint& a = module.ctrlCanvas[(i + 7) % 8];
        const OrvPoint& b = module.ctrlCanvas[i + 1];
        EXPECT_NEAR(dist(module.ctrlCanvas[i], OrvPoint((a.x + b.x) / 2, (a.y + b.y) / 2)), 0.0, 0.01) << i;
    }
    // The outline: the recognition's points with their pressures, laid on
    // the rectangle, starting where the stroke started.
    const QList<OrvPoint>& outline = module.outlineCanvas;
    ASSERT_EQ(outline.size(), owned->shape.points.size());
    for (int i = 0; i < outline.size(); ++i) {
        EXPECT_FLOAT_EQ(outline[i].pressure, owned->shape.points[i].pressure) << i;
        EXPECT_LT(polygonDistance(outline[i], corners()), 0.05) << i;
    }
    EXPECT_LT(dist(outline[0], OrvPoint(500, 200)), 20.0);
    EXPECT_GE(module.outlineStartVertex, 0);

    // After a corner drag the first outline point keeps its place along
    // the closing edge.
    const QList<OrvPoint> cs = corners();
    const int b = int(cs.size());
    const auto startFraction = [&](const QList<OrvPoint>& c) {
        double t = 0;
        segmentDistance(module.outlineCanvas[0], c[b - 1], c[0], &t);
        return t;
    };
    const double before = startFraction(cs);
    dragPoint(5, module.ctrlView[5].x + 60, module.ctrlView[5].y + 40);
    const QList<OrvPoint> moved = corners();
    double t = 0;
    EXPECT_LT(segmentDistance(module.outlineCanvas[0], moved[b - 1], moved[0], &t), 0.05);
    EXPECT_NEAR(startFraction(moved), before, 1e-3);
    for (const OrvPoint& p : module.outlineCanvas)
        EXPECT_LT(polygonDistance(p, moved), 0.05);

    // Submit: a polyline of the outline points with their pressures.
    module.submit();
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].type, ShapeType::LineStrip);
    EXPECT_FALSE(submitted[0].closed);
    EXPECT_TRUE(submitted[0].fromStroke);
    ASSERT_EQ(submitted[0].points.size(), outline.size());
    EXPECT_FLOAT_EQ(submitted[0].points[3].pressure, owned->shape.points[3].pressure);
}

TEST_F(RecognitionShapeTest, HandDrawnLineSpreadsItsOutlineEndToEnd)
{
    ASSERT_TRUE(open(jittered(lineStroke({150, 120}, {700, 380}, 90), 2.0, 3u), RecognizedShapeKind::Line));
    EXPECT_EQ(opening.lineType, DrawLine::LINE);
    ASSERT_EQ(module.ctrlCanvas.size(), 2);
    EXPECT_LT(dist(module.ctrlCanvas[0], OrvPoint(150, 120)), 15.0);
    EXPECT_LT(dist(module.ctrlCanvas[1], OrvPoint(700, 380)), 15.0);
    const QList<OrvPoint>& outline = module.outlineCanvas;
    ASSERT_GE(outline.size(), 2);
    EXPECT_NEAR(dist(outline.first(), module.ctrlCanvas[0]), 0.0, 0.01);
    EXPECT_NEAR(dist(outline.last(), module.ctrlCanvas[1]), 0.0, 0.01);
    const double step = dist(module.ctrlCanvas[0], module.ctrlCanvas[1]) / (outline.size() - 1);
    for (int i = 1; i < outline.size(); ++i)
        EXPECT_NEAR(dist(outline[i], outline[i - 1]), step, 0.01) << i;
}

TEST_F(RecognitionShapeTest, OpenPolylineKeepsItsEndsOnItsEndVerticesAfterAnEdit)
{
    ASSERT_TRUE(open(polygonStroke({{150, 500}, {300, 200}, {450, 500}, {600, 200}}, false, 6.0),
                     RecognizedShapeKind::Polyline));
    EXPECT_EQ(module.shapeType, ShapeType::LineStrip);
    EXPECT_EQ(opening.lineType, DrawLine::LINE);
    ASSERT_EQ(module.ctrlCanvas.size(), 4);
    dragPoint(3, 640, 260);
    dragPoint(1, 320, 150);
    const QList<OrvPoint>& outline = module.outlineCanvas;
    EXPECT_NEAR(dist(outline.first(), module.ctrlCanvas.first()), 0.0, 0.01);
    EXPECT_NEAR(dist(outline.last(), module.ctrlCanvas.last()), 0.0, 0.01);
}

TEST_F(RecognitionShapeTest, CircleDrawnTwiceRoundKeepsRunningTwiceRound)
{
    ASSERT_TRUE(open(ellipseStroke({600, 450}, 160, 160, 0, 30, 725, 320), RecognizedShapeKind::Ellipse));
    EXPECT_EQ(module.shapeType, ShapeType::Ellipse);
    EXPECT_EQ(opening.lineType, DrawLine::ELLIPSE);
    ASSERT_GT(owned->shape.turns, 1.5);
    ASSERT_EQ(module.ctrlCanvas.size(), 4);
    // An axis drag: the outline follows at equal arc length, twice round.
    dragPoint(3, module.ctrlView[3].x + 80, module.ctrlView[3].y);
    const QList<OrvPoint>& outline = module.outlineCanvas;
    const int n = int(outline.size());
    ASSERT_GT(n, 20);
    double cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        cx += module.ctrlCanvas[i].x / 4.0;
        cy += module.ctrlCanvas[i].y / 4.0;
    }
    const double a = dist(module.ctrlCanvas[3], OrvPoint(float(cx), float(cy)));
    const double b = dist(module.ctrlCanvas[2], OrvPoint(float(cx), float(cy)));
    EXPECT_GT(a, b + 40);
    // How far round the outline turns in all.
    double swept = 0;
    for (int i = 1; i < n; ++i) {
        const double a0 = std::atan2((outline[i - 1].y - cy) / b, (outline[i - 1].x - cx) / a);
        const double a1 = std::atan2((outline[i].y - cy) / b, (outline[i].x - cx) / a);
        double d = a1 - a0;
        while (d > M_PI)
            d -= 2 * M_PI;
        while (d <= -M_PI)
            d += 2 * M_PI;
        swept += d;
    }
    EXPECT_NEAR(std::abs(swept) / (2 * M_PI), owned->shape.turns, 0.05);
    for (const OrvPoint& p : outline) {
        const double u = (p.x - cx) / a, v = (p.y - cy) / b;
        EXPECT_NEAR(u * u + v * v, 1.0, 0.01);
    }
}

TEST_F(RecognitionShapeTest, SubmittedEllipseFollowsTheGuideWithInterpolatedPressures)
{
    ASSERT_TRUE(open(jittered(ellipseStroke({600, 450}, 260, 110, 20, 0, 363, 180), 2.0, 11u),
                     RecognizedShapeKind::Ellipse));
    module.finishMorph();
    const int n = int(module.outlineCanvas.size());
    ASSERT_FALSE(module.ellipseGuide.isEmpty());
    // The tilted ellipse's control points are turned onto the fit: the
    // outline points, left where recognition put them, lie on the ellipse
    // through the four axis ends.
    ASSERT_EQ(module.ctrlCanvas.size(), 4);
    const QList<OrvPoint>& c = module.ctrlCanvas;
    const double cx = (c[0].x + c[1].x + c[2].x + c[3].x) / 4.0, cy = (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0;
    const double ux = c[2].x - cx, uy = c[2].y - cy, vx = c[3].x - cx, vy = c[3].y - cy;
    const double det = vx * uy - vy * ux;
    ASSERT_GT(std::abs(det), 1.0);
    for (const OrvPoint& p : module.outlineCanvas) {
        const double dx = p.x - cx, dy = p.y - cy;
        const double alpha = (dx * uy - dy * ux) / det, beta = (vx * dy - vy * dx) / det;
        EXPECT_NEAR(alpha * alpha + beta * beta, 1.0, 0.02);
    }
    module.submit();
    ASSERT_EQ(submitted.size(), 1u);
    const SubmittedShape& s = submitted[0];
    EXPECT_EQ(s.type, ShapeType::LineStrip);
    EXPECT_FALSE(s.closed);
    // The guide fills in between outline points where the chord strays
    // from the curve; never more than its cap.
    EXPECT_GE(s.points.size(), n);
    EXPECT_EQ(s.points.size(), module.linePointCount());
    EXPECT_LE(s.points.size(), std::max(shapeoutline::kGuideLimit, n));
    // Pressures stay within the range of the outline's pressures.
    float lo = 1e9f, hi = -1e9f;
    for (const OrvPoint& p : owned->shape.points) {
        lo = std::min(lo, p.pressure);
        hi = std::max(hi, p.pressure);
    }
    for (const OrvPoint& p : s.points) {
        EXPECT_GE(p.pressure, lo - 1e-4f);
        EXPECT_LE(p.pressure, hi + 1e-4f);
    }
}

TEST_F(RecognitionShapeTest, ArcsBecomeMinorOrMajorByTheirSpan)
{
    struct ArcCase {
        const char* name;
        Stroke stroke;
        int kind;
        ShapeType type;
        int points;
        int lineType;
    };
    const ArcCase cases[] = {
        {"arc of a large circle", ellipseStroke({600, 1100}, 700, 700, 0, 240, 60, 120),
         RecognizedShapeKind::CircleArc, ShapeType::MinorArc, 3, DrawLine::CURVES},
        {"half ellipse", ellipseStroke({600, 450}, 300, 140, 0, 180, 200, 140), RecognizedShapeKind::EllipseArc,
         ShapeType::MajorArc, 6, DrawLine::ELLIPSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        submitted.clear();
        ASSERT_TRUE(open(c.stroke, c.kind));
        EXPECT_EQ(opening.lineType, c.lineType);
        EXPECT_EQ(module.shapeType, c.type);
        ASSERT_EQ(module.ctrlCanvas.size(), c.points);
        EXPECT_EQ(module.editState, ShapeModule::kOpen);
        const QList<OrvPoint>& outline = module.outlineCanvas;
        if (c.type == ShapeType::MinorArc) {
            EXPECT_EQ(module.dragIndex, 1);
            EXPECT_NEAR(dist(outline.first(), module.ctrlCanvas[0]), 0.0, 0.01);
            EXPECT_NEAR(dist(outline.last(), module.ctrlCanvas[2]), 0.0, 0.01);
        } else {
            // The arc's ends sit on its ellipse, and the outline takes the
            // long side after an edit.
            dragPoint(3, module.ctrlView[3].x + 30, module.ctrlView[3].y);
            const OrvPoint s = module.majorArcFromSecondEnd ? module.ctrlCanvas[5] : module.ctrlCanvas[4];
            const OrvPoint e = module.majorArcFromSecondEnd ? module.ctrlCanvas[4] : module.ctrlCanvas[5];
            EXPECT_NEAR(dist(outline.first(), s), 0.0, 0.05);
            EXPECT_NEAR(dist(outline.last(), e), 0.0, 0.05);
        }
        module.submit();
        ASSERT_EQ(submitted.size(), 1u);
        EXPECT_EQ(submitted[0].type, ShapeType::LineStrip);
        module.reset();
    }
}

TEST_F(RecognitionShapeTest, TapersFollowTheHostSetting)
{
    // A drawn path with a taper profile: thin at both ends.
    const Stroke stroke = jittered(lineStroke({150, 120}, {700, 380}, 90), 1.0, 5u);
    for (bool press : {false, true}) {
        SCOPED_TRACE(press);
        supportPress = press;
        submitted.clear();
        feed(recognizer, stroke);
        owned = std::make_unique<OwnedShape>(recognizer.recognize());
        ASSERT_EQ(owned->shape.kind, RecognizedShapeKind::Line);
        drawn.reset();
        drawn.setStartPointEx(stroke[0].x, stroke[0].y, 50, 0, 0, -1);
        for (size_t i = 1; i < stroke.size(); ++i)
            drawn.addPoint(stroke[i].x, stroke[i].y, 0, 38, 50, 0, -1);
        OrvPath& path = drawn.primary();
        const int m = path.pointCount();
        ASSERT_GT(m, 10);
        for (int j = 0; j < m; ++j)
            path.pointAt(j).mainTaper = std::min(1.0f, 0.1f + 0.2f * std::min(j, m - 1 - j));
        // The view saves the drawn values before it lays the taper on; the
        // module writes them back.
        savedTapers = {QList<float>(2 * m, 0.5f)};
        ASSERT_TRUE(shapeoutline::openingFor(owned->shape, opening));
        module.beginRecognizedShape(true);
        module.setRecognizedShape(ShapeType(opening.shapeType), &opening.vertices, opening.angleDeg, &record,
                                  &owned->shape.points, owned->shape.turns, &drawn, savedTapers);
        EXPECT_FLOAT_EQ(path.point(m / 2).mainTaper, 0.5f);
        EXPECT_FLOAT_EQ(path.point(m / 2).assistTaper, 0.5f);
        module.submit();
        ASSERT_EQ(submitted.size(), 1u);
        ShapeInfo info;
        module.fillShapeInfoTapers(info, int(submitted[0].points.size()));
        if (press) {
            ASSERT_EQ(info.tapers_size(), submitted[0].points.size());
            EXPECT_NEAR(info.tapers(0), 0.1f, 1e-4);
            EXPECT_NEAR(info.tapers(info.tapers_size() / 2), 1.0f, 1e-4);
            EXPECT_EQ(info.tapers2_size(), 0); // every drawn taper2 was 1
        } else {
            EXPECT_EQ(info.tapers_size(), 0);
        }
        // A count that is not the submitted one adds nothing.
        ShapeInfo other;
        module.fillShapeInfoTapers(other, int(submitted[0].points.size()) + 1);
        EXPECT_EQ(other.tapers_size(), 0);
        module.reset();
    }
}

TEST_F(RecognitionShapeTest, MorphRunsFromTheDrawnStrokeUnlessAValueIsBroken)
{
    const Stroke stroke = polygonStroke({{250, 200}, {750, 200}, {750, 520}, {250, 520}}, true, 6.0, 0.5);
    ASSERT_TRUE(open(stroke, RecognizedShapeKind::Rectangle));
    EXPECT_TRUE(module.morphIsRunning());
    module.finishMorph();
    EXPECT_FALSE(module.morphIsRunning());
    // Landed: the path's first point is the outline's first point.
    EXPECT_NEAR(dist(module.paths.primary().point(0), module.outlineCanvas[0]), 0.0, 0.5);
    module.reset();
    EXPECT_TRUE(module.outlineCanvas.isEmpty());

    feed(recognizer, stroke);
    owned = std::make_unique<OwnedShape>(recognizer.recognize());
    drawn.reset();
    drawn.setStartPointEx(stroke[0].x, stroke[0].y, 50, 0, 0, -1);
    for (size_t i = 1; i < stroke.size(); ++i)
        drawn.addPoint(stroke[i].x, stroke[i].y, 0, 38, 50, 0, -1);
    drawn.primary().pointAt(3).rotAngle = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(shapeoutline::openingFor(owned->shape, opening));
    module.beginRecognizedShape(true);
    module.setRecognizedShape(ShapeType(opening.shapeType), &opening.vertices, opening.angleDeg, &record,
                              &owned->shape.points, owned->shape.turns, &drawn, savedTapers);
    EXPECT_EQ(module.editState, ShapeModule::kOpen);
    EXPECT_FALSE(module.morphIsRunning());
}

TEST_F(RecognitionShapeTest, TooFewVerticesForTheTypeOpenNothing)
{
    const QList<OrvPoint> outline = {OrvPoint(0, 0, 40), OrvPoint(50, 0, 40), OrvPoint(100, 0, 40)};
    struct BadCase {
        const char* name;
        ShapeType type;
        QList<OrvPoint> vertices;
    };
    const BadCase cases[] = {
        {"rectangle of two corners", ShapeType::Rectangle, {OrvPoint(0, 0), OrvPoint(100, 0)}},
        {"ellipse of three corners", ShapeType::Ellipse, {OrvPoint(0, 0), OrvPoint(0, 50), OrvPoint(100, 50)}},
        {"arc without its ends", ShapeType::MajorArc,
         {OrvPoint(0, 0), OrvPoint(0, 50), OrvPoint(100, 50), OrvPoint(100, 0)}},
        {"line of one point", ShapeType::Line, {OrvPoint(0, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        module.beginRecognizedShape(true);
        module.setRecognizedShape(c.type, &c.vertices, 0.0f, &record, &outline, 1.0, nullptr, {});
        EXPECT_FALSE(module.isShapeOpen());
        EXPECT_TRUE(module.outlineCanvas.isEmpty());
        module.submit();
        EXPECT_TRUE(submitted.empty());
    }
}

TEST_F(RecognitionShapeTest, KindsOpenByTheTable)
{
    struct KindCase {
        int kind;
        bool opens;
        int lineType;
        ShapeType type;
    };
    const KindCase cases[] = {
        {0, false, 0, ShapeType::None},
        {1, true, DrawLine::LINE, ShapeType::Line},
        {2, true, DrawLine::POLYGON, ShapeType::Polygon},
        {3, true, DrawLine::RECTANGLE, ShapeType::Rectangle},
        {4, true, DrawLine::RECTANGLE, ShapeType::Rectangle},
        {5, true, DrawLine::POLYGON, ShapeType::Polygon},
        {6, true, DrawLine::ELLIPSE, ShapeType::Ellipse},
        {7, true, DrawLine::ELLIPSE, ShapeType::MajorArc},
        {8, true, DrawLine::ELLIPSE, ShapeType::Ellipse},
        {9, true, DrawLine::ELLIPSE, ShapeType::MajorArc},
        {10, true, DrawLine::LINE, ShapeType::LineStrip},
        {11, true, DrawLine::CURVES, ShapeType::MinorArc},
        {12, false, 0, ShapeType::None},
    };
    QList<OrvPoint> vertices = {OrvPoint(1, 2), OrvPoint(3, 4)};
    ShapeEllipse ellipse(50, 60, 20, 10, 30);
    ShapeArc arc(50, 60, 20, 10, 15, 1, 2, 3, 4, 5, 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        RecognizedShape shape;
        shape.kind = c.kind;
        shape.vertices = &vertices;
        shape.ellipse = &ellipse;
        shape.arc = &arc;
        shapeoutline::RecognizedOpening out;
        ASSERT_EQ(shapeoutline::openingFor(shape, out), c.opens);
        if (!c.opens)
            continue;
        EXPECT_EQ(out.lineType, c.lineType);
        EXPECT_EQ(out.shapeType, c.type);
        if (c.type == ShapeType::Ellipse) {
            EXPECT_EQ(out.vertices.size(), 4);
            EXPECT_FLOAT_EQ(out.angleDeg, 30.0f);
        } else if (c.type == ShapeType::MajorArc || c.type == ShapeType::MinorArc) {
            ASSERT_EQ(out.vertices.size(), 7);
            EXPECT_FLOAT_EQ(out.vertices[6].x, 5.0f);
            EXPECT_FLOAT_EQ(out.angleDeg, c.type == ShapeType::MajorArc ? 15.0f : 0.0f);
        } else {
            EXPECT_EQ(out.vertices.size(), 2);
            EXPECT_FLOAT_EQ(out.angleDeg, 0.0f);
        }
        // Missing vertex data opens nothing.
        RecognizedShape empty;
        empty.kind = c.kind;
        EXPECT_FALSE(shapeoutline::openingFor(empty, out));
    }
}

} // namespace
} // namespace shape_test
