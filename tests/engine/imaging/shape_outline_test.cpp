// Outlines of recognised shapes: sample counts, where they start and how
// often they go round, and the pressures they carry over from the stroke.

#include "shape_test_strokes.h"

#include <gtest/gtest.h>

using namespace shape_test;

namespace {

class ShapeOutlineTest : public ::testing::Test {
protected:
    void SetUp() override { view.attach(recognizer); }

    // The stroke as the recogniser's points, without recognising.
    void setStroke(const Stroke& s)
    {
        recognizer.points.clear();
        for (const StrokePoint& p : s)
            recognizer.points.append(OrvPoint(p.x, p.y, p.pressure, 0, 0, -1));
    }

    static double distanceTo(const OrvPoint& p, float x, float y) { return std::hypot(p.x - x, p.y - y); }

    // The angle swept round (cx, cy) along the outline, in degrees.
    static double sweptAround(const QList<OrvPoint>& pts, double cx, double cy)
    {
        double swept = 0.0;
        for (int i = 1; i < pts.size(); ++i) {
            double d = std::atan2(pts[i].y - cy, pts[i].x - cx) - std::atan2(pts[i - 1].y - cy, pts[i - 1].x - cx);
            if (d > M_PI)
                d -= 2 * M_PI;
            if (d < -M_PI)
                d += 2 * M_PI;
            swept += d;
        }
        return swept * 180.0 / M_PI;
    }

    FakeView view;
    ShapeRecognizer recognizer;
};

} // namespace

TEST_F(ShapeOutlineTest, LineOutlineHasTwentyToTwoHundredEvenPoints)
{
    for (const auto& [n, expected] : std::vector<std::pair<int, int>>{{5, 20}, {20, 20}, {120, 120}, {500, 200}}) {
        feed(recognizer, lineStroke({100, 100}, {400, 200}, n));
        OwnedShape r(recognizer.recognize());
        ASSERT_EQ(r.shape.kind, RecognizedShapeKind::Line) << n;
        const QList<OrvPoint>& pts = r.shape.points;
        ASSERT_EQ(pts.size(), expected) << n;
        EXPECT_NEAR(distanceTo(pts.first(), 100, 100), 0.0, 1e-3);
        EXPECT_NEAR(distanceTo(pts.last(), 400, 200), 0.0, 1e-3);
        const double step = std::hypot(300.0, 100.0) / (expected - 1);
        for (int i = 1; i < pts.size(); ++i)
            EXPECT_NEAR(ShapeRecognizer::distance(pts[i - 1], pts[i]), step, 1e-3) << n << " " << i;
        EXPECT_EQ(r.shape.turns, 1.0);
    }
}

TEST_F(ShapeOutlineTest, OutlinePressuresFollowTheStrokeSmoothedOverFiveSamples)
{
    // Pressure rising with the length drawn; the secondary falling.
    Stroke s = lineStroke({100, 100}, {500, 100}, 40);
    for (size_t i = 0; i < s.size(); ++i)
        s[i].pressure = float(i) / float(s.size() - 1);
    recognizer.reset();
    for (size_t i = 0; i < s.size(); ++i)
        recognizer.addPt(s[i].x, s[i].y, s[i].pressure, false, 1.0f - s[i].pressure, 0);
    OwnedShape r(recognizer.recognize());
    ASSERT_EQ(r.shape.kind, RecognizedShapeKind::Line);
    const QList<OrvPoint>& pts = r.shape.points;
    ASSERT_EQ(pts.size(), 40);
    for (int k = 0; k < pts.size(); ++k) {
        // The raw value at sample k is k / 39; the outline has its 5-point mean.
        double sum = 0.0;
        int count = 0;
        for (int j = std::max(0, k - 2); j <= std::min(k + 2, 39); ++j, ++count)
            sum += j / 39.0;
        EXPECT_NEAR(pts[k].pressure, sum / count, 1e-5) << k;
        EXPECT_NEAR(pts[k].secondaryPressure, 1.0 - sum / count, 1e-5) << k;
    }
}

TEST_F(ShapeOutlineTest, HostWithoutPressureGetsAHundredEverywhere)
{
    view.supportPress = false;
    feed(recognizer, polygonStroke({{250, 200}, {750, 200}, {750, 520}, {250, 520}}, true, 6.0));
    OwnedShape r(recognizer.recognize());
    ASSERT_EQ(r.shape.kind, RecognizedShapeKind::Rectangle);
    ASSERT_FALSE(r.shape.points.isEmpty());
    for (const OrvPoint& p : r.shape.points) {
        EXPECT_EQ(p.pressure, 100.0f);
        EXPECT_EQ(p.secondaryPressure, 100.0f);
    }
}

TEST_F(ShapeOutlineTest, ClosedPolygonOutlineStartsWhereTheStrokeStarted)
{
    const Stroke s = polygonStroke({{250, 200}, {750, 200}, {750, 520}, {250, 520}}, true, 6.0, 0.4);
    feed(recognizer, s);
    OwnedShape r(recognizer.recognize());
    ASSERT_EQ(r.shape.kind, RecognizedShapeKind::Rectangle);
    const QList<OrvPoint>& pts = r.shape.points;
    // 40 % along the top edge, not at a corner; and back there at the end.
    EXPECT_LT(distanceTo(pts.first(), s.front().x, s.front().y), 3.0);
    EXPECT_LT(distanceTo(pts.last(), s.front().x, s.front().y), 3.0);
    EXPECT_EQ(r.shape.turns, 1.0);
    // Every corner is hit exactly.
    for (const OrvPoint& corner : *r.shape.vertices) {
        bool hit = false;
        for (const OrvPoint& p : pts)
            hit = hit || distanceTo(p, corner.x, corner.y) < 1e-3;
        EXPECT_TRUE(hit) << corner.x << "," << corner.y;
    }
}

TEST_F(ShapeOutlineTest, PolygonOutlineGoesRoundAsOftenAsTheStroke)
{
    const std::vector<QPointF> square = {{200, 200}, {500, 200}, {500, 500}, {200, 500}};
    QList<OrvPoint> corners;
    for (const QPointF& c : square)
        corners.append(OrvPoint(float(c.x()), float(c.y()), 0.5f, 0, 0, 0.5f));
    for (const auto& [laps, turns] : std::vector<std::pair<double, double>>{{1.0, 1.0}, {2.0, 2.0}, {4.0, 3.0}}) {
        setStroke(polygonStroke(square, true, 8.0, 0.0, laps));
        const int n = recognizer.points.size();
        const ShapeOutline outline = recognizer.polygonOutline(corners, true);
        EXPECT_NEAR(outline.turns, turns, 0.01) << laps;
        const int expected = std::min(300, int(std::min(std::max(n, 8), 200) * outline.turns));
        EXPECT_EQ(outline.points.size(), expected) << laps;
        EXPECT_EQ(outline.pressures.size(), outline.points.size());
        // Corners cut by the sampling make the stroke a little shorter.
        EXPECT_NEAR(sweptAround(outline.points, 350, 350), 360.0 * outline.turns, 1.0) << laps;
    }
}

TEST_F(ShapeOutlineTest, OpenPolylineOutlineRunsFromEndToEnd)
{
    const std::vector<QPointF> zig = {{150, 500}, {300, 200}, {450, 500}, {600, 200}};
    feed(recognizer, polygonStroke(zig, false, 6.0));
    OwnedShape r(recognizer.recognize());
    ASSERT_EQ(r.shape.kind, RecognizedShapeKind::Polyline);
    const QList<OrvPoint>& pts = r.shape.points;
    EXPECT_EQ(r.shape.turns, 1.0);
    EXPECT_LT(distanceTo(pts.first(), 150, 500), 2.0);
    EXPECT_LT(distanceTo(pts.last(), 600, 200), 2.0);
    EXPECT_EQ(pts.size(), std::min(int(recognizer.points.size()), 200));
}

TEST_F(ShapeOutlineTest, CircleDrawnOneAndAHalfTimesGoesRoundOneAndAHalfTimes)
{
    const Stroke s = ellipseStroke({600, 450}, 160, 160, 0, 30, 540, 240);
    for (const bool press : {true, false}) {
        view.supportPress = press;
        feed(recognizer, s);
        OwnedShape r(recognizer.recognize());
        ASSERT_EQ(r.shape.kind, RecognizedShapeKind::Ellipse) << press;
        const QList<OrvPoint>& pts = r.shape.points;
        EXPECT_NEAR(r.shape.turns, 1.5, 0.02) << press;
        // More samples for more turns only when pressures are kept: 200
        // (the stroke's 240 points, at most 200) times about 1.5.
        if (press) {
            EXPECT_NEAR(pts.size(), 300, 2);
        } else {
            EXPECT_EQ(pts.size(), 200);
        }
        EXPECT_LT(distanceTo(pts.first(), s.front().x, s.front().y), 2.0);
        EXPECT_LT(distanceTo(pts.last(), s.back().x, s.back().y), 2.0);
        EXPECT_NEAR(sweptAround(pts, 600, 450), 540.0, 2.0) << press;
        // Constant speed along the ellipse.
        const double step = ShapeRecognizer::distance(pts[0], pts[1]);
        for (int i = 2; i < pts.size(); ++i)
            EXPECT_NEAR(ShapeRecognizer::distance(pts[i - 1], pts[i]), step, 0.05 * step) << i;
    }
}

TEST_F(ShapeOutlineTest, EllipseOutlineFollowsTheDrawingDirection)
{
    recognizer.ellipseParams = {400.0f, 300.0f, 200.0f, 100.0f, 30.0f};
    // Ramanujan's approximation, far closer than the tolerance below.
    const double perimeter = M_PI * (3.0 * 300.0 - std::sqrt((3.0 * 200.0 + 100.0) * (200.0 + 3.0 * 100.0)));
    for (const double sweep : {300.0, -300.0}) {
        setStroke(ellipseStroke({400, 300}, 200, 100, 30, 10, sweep, 90));
        QList<OrvPoint> stroke = recognizer.points;
        double strokeLength = 0.0;
        for (int i = 1; i < stroke.size(); ++i)
            strokeLength += ShapeRecognizer::distance(stroke[i - 1], stroke[i]);
        const ShapeOutline outline = recognizer.ellipseOutline();
        ASSERT_EQ(outline.points.size(), 90);
        EXPECT_LT(distanceTo(outline.points.first(), stroke.first().x, stroke.first().y), 0.5);
        EXPECT_LT(distanceTo(outline.points.last(), stroke.last().x, stroke.last().y), 0.5);
        EXPECT_NEAR(sweptAround(outline.points, 400, 300), sweptAround(stroke, 400, 300), 1.0) << sweep;
        EXPECT_NEAR(outline.turns, strokeLength / perimeter, 0.005) << sweep;
        EXPECT_LT(outline.turns, 1.0);
    }
}

TEST_F(ShapeOutlineTest, EllipseArcOutlineSweepsTheWayTheStrokeWent)
{
    for (const double sweep : {200.0, -200.0}) {
        const Stroke s = ellipseStroke({600, 450}, 300, 140, 0, 180, sweep, 140);
        setStroke(s);
        const QList<float> arc = {s.front().x, s.front().y, s[70].x, s[70].y, s.back().x, s.back().y};
        const ShapeOutline outline = recognizer.ellipseArcOutline(600, 450, 300, 140, 0, arc);
        ASSERT_EQ(outline.points.size(), 140);
        EXPECT_LT(distanceTo(outline.points.first(), s.front().x, s.front().y), 0.5);
        EXPECT_LT(distanceTo(outline.points.last(), s.back().x, s.back().y), 0.5);
        EXPECT_NEAR(sweptAround(outline.points, 600, 450), sweep > 0 ? 200.0 : -200.0, 20.0);
        EXPECT_EQ(outline.turns, 1.0);
    }
}

TEST_F(ShapeOutlineTest, CircleArcOutlinePassesItsThreePoints)
{
    setStroke(lineStroke({0, 0}, {100, 0}, 10));
    // A quarter circle of radius 100 about (0, 0), drawn both ways round.
    for (const QList<float>& arc : {QList<float>{100, 0, 70.710678f, 70.710678f, 0, 100},
                                    QList<float>{0, 100, 70.710678f, 70.710678f, 100, 0}}) {
        const ShapeOutline outline = recognizer.circleArcOutline(arc);
        ASSERT_EQ(outline.points.size(), 30);
        EXPECT_LT(distanceTo(outline.points.first(), arc[0], arc[1]), 1e-3);
        EXPECT_LT(distanceTo(outline.points.last(), arc[4], arc[5]), 1e-3);
        bool passesMiddle = false;
        for (const OrvPoint& p : outline.points) {
            EXPECT_NEAR(std::hypot(p.x, p.y), 100.0, 1e-3);
            passesMiddle = passesMiddle || distanceTo(p, arc[2], arc[3]) < 3.0;
        }
        EXPECT_TRUE(passesMiddle);
    }
    // Three points on a line give the straight way from the first to the last.
    const ShapeOutline straight = recognizer.circleArcOutline({10, 10, 20, 20, 40, 40});
    ASSERT_EQ(straight.points.size(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_NEAR(straight.points[i].x, 10.0f + 30.0f * i / 29.0f, 1e-4f);
        EXPECT_NEAR(straight.points[i].y, straight.points[i].x, 1e-4f);
    }
}

TEST_F(ShapeOutlineTest, LengthLookupsInterpolateAndExtend)
{
    setStroke({{0, 0, 0.0f}, {10, 0, 1.0f}, {10, 0, 0.2f}, {10, 20, 0.6f}});
    const QList<double> cum = {0.0, 10.0, 10.0, 30.0};
    const QList<float> values = {0.0f, 1.0f, 0.2f, 0.6f};
    EXPECT_FLOAT_EQ(ShapeRecognizer::valueAtLength(cum, values, 30.0, 0.0), 0.0f);
    EXPECT_FLOAT_EQ(ShapeRecognizer::valueAtLength(cum, values, 30.0, 1.0 / 6.0), 0.5f);
    EXPECT_FLOAT_EQ(ShapeRecognizer::valueAtLength(cum, values, 30.0, 2.0 / 3.0), 0.4f);
    EXPECT_FLOAT_EQ(ShapeRecognizer::valueAtLength(cum, values, 30.0, 2.0), 0.6f); // clamped
    EXPECT_FLOAT_EQ(ShapeRecognizer::valueAtLength({}, values, 30.0, 0.5), 0.0f);

    OrvPoint p = recognizer.pointAtLength(cum, 20.0);
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_FLOAT_EQ(p.y, 10.0f);
    EXPECT_EQ(p.secondaryPressure, -1.0f);
    p = recognizer.pointAtLength(cum, -5.0); // extends the first step
    EXPECT_FLOAT_EQ(p.x, -5.0f);
    p = recognizer.pointAtLength(cum, 40.0); // and the last
    EXPECT_FLOAT_EQ(p.y, 30.0f);

    // Closed, with the gap from (10, 20) back to (0, 0) of length sqrt(500).
    const double length = 30.0 + std::sqrt(500.0);
    p = recognizer.pointAtLengthWrapped(cum, length, 30.0 + std::sqrt(500.0) / 2.0, true);
    EXPECT_NEAR(p.x, 5.0f, 1e-4f);
    EXPECT_NEAR(p.y, 10.0f, 1e-4f);
    p = recognizer.pointAtLengthWrapped(cum, length, length + 5.0, true);
    EXPECT_NEAR(p.x, 5.0f, 1e-4f);
    p = recognizer.pointAtLengthWrapped(cum, length, -length + 5.0, true);
    EXPECT_NEAR(p.x, 5.0f, 1e-4f);
    p = recognizer.pointAtLengthWrapped(cum, length, 40.0, false);
    EXPECT_FLOAT_EQ(p.y, 30.0f);
}

TEST_F(ShapeOutlineTest, NearestPressureAndSmoothing)
{
    recognizer.points = {OrvPoint(0, 0, 0.1f, 0, 0, -1), OrvPoint(10, 0, 0.2f, 0, 0, 0.9f),
                         OrvPoint(10, 0, 0.3f, 0, 0, 0.4f)};
    EXPECT_FLOAT_EQ(recognizer.nearestPressure(1, 1, false), 0.1f);
    EXPECT_FLOAT_EQ(recognizer.nearestPressure(1, 1, true), 0.1f); // unset: the pressure
    EXPECT_FLOAT_EQ(recognizer.nearestPressure(9, 0, false), 0.2f); // the first of equals
    EXPECT_FLOAT_EQ(recognizer.nearestPressure(9, 0, true), 0.9f);

    QList<float> values = {0, 10, 20, 30, 40, 100};
    ShapeRecognizer::smoothValues(values);
    const QList<float> expected = {10.0f, 15.0f, 20.0f, 40.0f, 47.5f, 56.666668f};
    for (int i = 0; i < values.size(); ++i)
        EXPECT_FLOAT_EQ(values[i], expected[i]) << i;
    QList<float> two = {1, 5};
    ShapeRecognizer::smoothValues(two);
    EXPECT_EQ(two, (QList<float>{1, 5}));
}
