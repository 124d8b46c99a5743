// The geometry of shapes opened from recognised strokes, on plain lists:
// arc tables, where an outline starts, how outline points are spread over
// each kind of shape, the major/minor arc choice, attribute channels, the
// ellipse guide and the morph.
#include "ShapeModule.h"
#include "ShapeMorph.h"
#include "ShapeOutlineLayout.h"
#include "StrokePathSet.h"
#include "tool_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace shapeoutline {
using tools_test::dist;
using tools_test::kPi;

namespace {

QList<OrvPoint> blankOutline(int n)
{
    return QList<OrvPoint>(n, OrvPoint(0, 0, 50));
}

double distanceToSegment(const OrvPoint& p, const OrvPoint& a, const OrvPoint& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A circle's four axis ends in the order the shape keeps them: 0 and 2
// opposite, 1 and 3 opposite.
QList<OrvPoint> circleAxes(float cx, float cy, float r)
{
    return {OrvPoint(cx, cy - r), OrvPoint(cx - r, cy), OrvPoint(cx, cy + r), OrvPoint(cx + r, cy)};
}

TEST(RecognitionArcTable, CircleTableIsItsPerimeter)
{
    const QList<double> t = ellipseArcTable(50.0, 50.0);
    ASSERT_EQ(t.size(), 361);
    EXPECT_DOUBLE_EQ(t[0], 0.0);
    EXPECT_NEAR(t[360], 2.0 * kPi * 50.0, 1e-6);
    EXPECT_NEAR(t[90], kPi * 25.0, 1e-6);
    // An ellipse's quarter lengths: the same per quadrant, longer near the long axis.
    const QList<double> e = ellipseArcTable(100.0, 20.0);
    EXPECT_NEAR(e[90], e[180] - e[90], 1e-6);
    // Near θ = 0 the point moves at speed b, near 90° at speed a.
    EXPECT_LT(e[45] - e[0], e[90] - e[45]);
    for (int i = 1; i <= 360; ++i)
        EXPECT_GT(e[i], e[i - 1]);
}

TEST(RecognitionArcTable, CacheRebuildsOnlyForNewAxes)
{
    QList<double> table;
    float built[2] = {-1, -1};
    const QList<double>* first = &cachedArcTable(table, built, 10, 20);
    const double total = table[360];
    table[360] = -5; // a rebuild would overwrite it
    cachedArcTable(table, built, 10, 20);
    EXPECT_EQ(table[360], -5);
    cachedArcTable(table, built, 10, 21);
    EXPECT_GT(table[360], total);
    EXPECT_EQ(first, &table);
}

struct LineStartCase {
    const char* name;
    OrvPoint first;
    int vertex;
    float fraction;
};

TEST(RecognitionLineStart, ProjectionOntoTheClosingEdge)
{
    // Square 0..100; the closing edge runs from (0,100) up to (0,0).
    const QList<OrvPoint> square = {OrvPoint(0, 0), OrvPoint(100, 0), OrvPoint(100, 100), OrvPoint(0, 100)};
    const LineStartCase cases[] = {
        {"middle of the left edge", OrvPoint(-3, 50), 3, 0.5f},
        {"on the first vertex", OrvPoint(0, 0), 0, 0.0f},
        {"past the first vertex", OrvPoint(2, -20), 0, 0.0f},
        {"on the last vertex", OrvPoint(0, 100), 3, 0.0f},
        {"beyond the last vertex", OrvPoint(0, 130), 3, 0.0f},
        {"a quarter up", OrvPoint(5, 75), 3, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LineStart s = lineStart(c.first, square);
        EXPECT_EQ(s.vertex, c.vertex);
        EXPECT_NEAR(s.fraction, c.fraction, 1e-5);
    }
    EXPECT_EQ(lineStart(OrvPoint(1, 1), {OrvPoint(0, 0)}).vertex, -1);
}

TEST(RecognitionSpread, OpenLineSpreadsEvenlyEndToEnd)
{
    QList<OrvPoint> outline = blankOutline(11);
    QList<double> lengths;
    spreadOnPolyline(outline, {OrvPoint(0, 0), OrvPoint(100, 0)}, false, 1.0, -1, 0, &lengths);
    ASSERT_EQ(lengths.size(), 1);
    EXPECT_DOUBLE_EQ(lengths[0], 100.0);
    for (int i = 0; i < 11; ++i) {
        EXPECT_NEAR(outline[i].x, 10.0f * i, 1e-3) << i;
        EXPECT_NEAR(outline[i].y, 0.0f, 1e-4);
        EXPECT_EQ(outline[i].pressure, 50.0f); // attributes stay
    }
}

TEST(RecognitionSpread, OpenPolylineKeepsItsEndsOnItsEndVertices)
{
    const QList<OrvPoint> strip = {OrvPoint(10, 10), OrvPoint(200, 40), OrvPoint(120, 220), OrvPoint(300, 260)};
    for (int n : {2, 3, 4, 7, 40}) {
        SCOPED_TRACE(n);
        QList<OrvPoint> outline = blankOutline(n);
        spreadOnPolyline(outline, strip, false, 1.0, -1, 0, nullptr);
        EXPECT_NEAR(dist(outline.first(), strip.first()), 0.0, 1e-3);
        EXPECT_NEAR(dist(outline.last(), strip.last()), 0.0, 1e-3);
        // Every point on the polyline.
        for (const OrvPoint& p : outline) {
            double best = 1e9;
            for (int k = 0; k + 1 < strip.size(); ++k)
                best = std::min(best, distanceToSegment(p, strip[k], strip[k + 1]));
            EXPECT_LT(best, 1e-2);
        }
    }
}

TEST(RecognitionSpread, ClosedOutlineStartsAtItsStartAndRunsTwiceRound)
{
    const QList<OrvPoint> square = {OrvPoint(0, 0), OrvPoint(100, 0), OrvPoint(100, 100), OrvPoint(0, 100)};
    // Start half way along the closing edge (vertex 3 to vertex 0), twice round.
    const int n = 81;
    QList<OrvPoint> outline = blankOutline(n);
    spreadOnPolyline(outline, square, true, 2.0, 3, 0.5f, nullptr);
    EXPECT_NEAR(outline[0].x, 0.0f, 1e-3);
    EXPECT_NEAR(outline[0].y, 50.0f, 1e-3);
    // Perimeter 400, walk 800 over 80 steps: 10 apart, back at the start
    // half way and at the end.
    EXPECT_NEAR(dist(outline[40], outline[0]), 0.0, 1e-2);
    EXPECT_NEAR(dist(outline[80], outline[0]), 0.0, 1e-2);
    for (int i = 1; i < n; ++i) {
        // Along the outline, neighbours are one step apart except round a corner.
        EXPECT_LE(dist(outline[i], outline[i - 1]), 10.0 + 1e-2) << i;
    }
    // It runs from the start towards vertex 0 first (up the left edge).
    EXPECT_LT(outline[2].y, outline[0].y);
    EXPECT_NEAR(outline[2].x, 0.0f, 1e-3);
}

TEST(RecognitionSpread, MorePointsThanLengthRepeatNothingFewerPointsReachTheEnd)
{
    // Fewer output points than edges: the walk still ends on the last vertex.
    QList<OrvPoint> outline = blankOutline(2);
    spreadOnPolyline(outline, {OrvPoint(0, 0), OrvPoint(10, 0), OrvPoint(10, 10), OrvPoint(20, 10)}, false, 1.0,
                     -1, 0, nullptr);
    EXPECT_NEAR(dist(outline[1], OrvPoint(20, 10)), 0.0, 1e-4);
    // A degenerate polyline (all vertices on one spot) puts every point there.
    QList<OrvPoint> flat = blankOutline(5);
    spreadOnPolyline(flat, {OrvPoint(7, 8), OrvPoint(7, 8), OrvPoint(7, 8)}, true, 1.0, -1, 0, nullptr);
    for (const OrvPoint& p : flat)
        EXPECT_NEAR(dist(p, OrvPoint(7, 8)), 0.0, 1e-6);
}

TEST(RecognitionSpread, EllipsePointsAtEqualArcLengthFromTheStart)
{
    QList<double> table;
    float built[2] = {-1, -1};
    const QList<OrvPoint> ctrl = circleAxes(200, 200, 50);
    // Outline drawn starting at the bottom point going counter-clockwise on screen.
    QList<OrvPoint> drawn;
    for (int i = 0; i < 20; ++i) {
        const double a = kPi / 2 + i * 0.1;
        drawn.append(OrvPoint(float(200 + 50 * std::cos(a)), float(200 + 50 * std::sin(a)), 30));
    }
    const EllipseStart start = ellipseStart(ctrl, drawn, table, built);
    ASSERT_GE(start.fraction, 0.0);
    QList<OrvPoint> outline = blankOutline(41);
    spreadOnEllipse(outline, ctrl, start.fraction, start.forward, 2.0, table, built);
    EXPECT_NEAR(dist(outline[0], drawn[0]), 0.0, 0.2);
    // Twice round: half way and at the end it is back at the start.
    EXPECT_NEAR(dist(outline[20], outline[0]), 0.0, 0.2);
    EXPECT_NEAR(dist(outline[40], outline[0]), 0.0, 0.2);
    for (const OrvPoint& p : outline)
        EXPECT_NEAR(dist(p, OrvPoint(200, 200)), 50.0, 0.05);
    const double step = dist(outline[1], outline[0]);
    EXPECT_NEAR(step, 2.0 * kPi * 50.0 * 2.0 / 40.0, 0.2);
    // Same sense of turning as the drawn points.
    const double drawnTurn = (drawn[1].x - drawn[0].x) * (drawn[2].y - drawn[1].y)
        - (drawn[1].y - drawn[0].y) * (drawn[2].x - drawn[1].x);
    const double spreadTurn = (outline[1].x - outline[0].x) * (outline[2].y - outline[1].y)
        - (outline[1].y - outline[0].y) * (outline[2].x - outline[1].x);
    EXPECT_GT(drawnTurn * spreadTurn, 0.0);
}

TEST(RecognitionSpread, DegenerateEllipseLeavesTheStartUncomputed)
{
    QList<double> table;
    float built[2] = {-1, -1};
    const QList<OrvPoint> flat = {OrvPoint(0, 0), OrvPoint(5, 0), OrvPoint(10, 0), OrvPoint(15, 0)};
    EXPECT_LT(ellipseStart(flat, blankOutline(3), table, built).fraction, 0.0);
}

TEST(RecognitionSpread, MajorArcAlwaysTakesTheLongSide)
{
    const QList<OrvPoint> axes = circleAxes(0, 0, 100);
    // Ends at 0° and 90° (screen): the long side runs through 180° and 270°.
    for (bool second : {false, true}) {
        SCOPED_TRACE(second);
        QList<OrvPoint> ctrl = axes;
        ctrl << OrvPoint(100, 0) << OrvPoint(0, 100);
        QList<OrvPoint> outline = blankOutline(31);
        spreadOnMajorArc(outline, ctrl, second);
        const OrvPoint& s = second ? ctrl[5] : ctrl[4];
        const OrvPoint& e = second ? ctrl[4] : ctrl[5];
        EXPECT_NEAR(dist(outline.first(), s), 0.0, 1e-2);
        EXPECT_NEAR(dist(outline.last(), e), 0.0, 1e-2);
        for (const OrvPoint& p : outline) {
            EXPECT_NEAR(dist(p, OrvPoint(0, 0)), 100.0, 1e-2);
            // Nothing strictly inside the short quarter between the ends.
            EXPECT_FALSE(p.x > 1.0f && p.y > 1.0f) << p.x << "," << p.y;
        }
        EXPECT_NEAR(dist(outline[15], OrvPoint(-70.71f, -70.71f)), 0.0, 0.1);
    }
}

TEST(RecognitionSpread, MinorArcPassesThroughItsMiddlePoint)
{
    const QList<OrvPoint> ctrl = {OrvPoint(0, 0), OrvPoint(50, 30), OrvPoint(100, 0)};
    QList<OrvPoint> outline = blankOutline(21);
    spreadOnMinorArc(outline, ctrl);
    EXPECT_NEAR(dist(outline[0], ctrl[0]), 0.0, 1e-4);
    EXPECT_NEAR(dist(outline[10], ctrl[1]), 0.0, 1e-3);
    EXPECT_NEAR(dist(outline[20], ctrl[2]), 0.0, 1e-4);
}

struct ControlCase {
    const char* name;
    ShapeType type;
    QList<OrvPoint> vertices;
    QList<OrvPoint> outline;
    QList<OrvPoint> expected;
};

TEST(RecognitionControlPoints, InitialLayoutPerType)
{
    const QList<OrvPoint> corners = {OrvPoint(0, 0), OrvPoint(0, 100), OrvPoint(200, 100), OrvPoint(200, 0)};
    const ControlCase cases[] = {
        {"line", ShapeType::Line, {OrvPoint(1, 2), OrvPoint(3, 4)}, {}, {OrvPoint(1, 2), OrvPoint(3, 4)}},
        {"strip", ShapeType::LineStrip,
         {OrvPoint(1, 2), OrvPoint(3, 4), OrvPoint(9, 9)}, {},
         {OrvPoint(1, 2), OrvPoint(3, 4), OrvPoint(9, 9)}},
        {"ellipse", ShapeType::Ellipse, corners, {},
         {OrvPoint(100, 0), OrvPoint(0, 50), OrvPoint(100, 100), OrvPoint(200, 50)}},
        {"rectangle", ShapeType::Rectangle, corners, {},
         {OrvPoint(100, 0), OrvPoint(0, 0), OrvPoint(0, 50), OrvPoint(0, 100), OrvPoint(100, 100),
          OrvPoint(200, 100), OrvPoint(200, 50), OrvPoint(200, 0)}},
        {"triangle", ShapeType::Polygon, {OrvPoint(0, 0), OrvPoint(100, 0), OrvPoint(50, 80)}, {},
         {OrvPoint(0, 0), OrvPoint(50, 0), OrvPoint(100, 0), OrvPoint(75, 40), OrvPoint(50, 80), OrvPoint(25, 40)}},
        {"minor arc from its vertices", ShapeType::MinorArc,
         corners + QList<OrvPoint>{OrvPoint(1, 1), OrvPoint(2, 2), OrvPoint(3, 3)}, {OrvPoint(7, 7)},
         {OrvPoint(1, 1), OrvPoint(2, 2), OrvPoint(3, 3)}},
        {"minor arc from its outline", ShapeType::MinorArc,
         corners + QList<OrvPoint>{OrvPoint(1, 1), OrvPoint(2, 2), OrvPoint(3, 3)},
         {OrvPoint(10, 0), OrvPoint(11, 0), OrvPoint(12, 0), OrvPoint(13, 0), OrvPoint(14, 0)},
         {OrvPoint(10, 0), OrvPoint(12, 0), OrvPoint(14, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<OrvPoint> ctrl = initialControlPoints(c.type, c.vertices, c.outline);
        ASSERT_EQ(ctrl.size(), c.expected.size());
        for (int i = 0; i < ctrl.size(); ++i)
            EXPECT_NEAR(dist(ctrl[i], c.expected[i]), 0.0, 1e-4) << i;
    }
    EXPECT_TRUE(initialControlPoints(ShapeType::Rectangle, {OrvPoint(0, 0)}, {}).isEmpty());
}

TEST(RecognitionControlPoints, ArcChoiceByTheSpanOfItsEnds)
{
    const QList<OrvPoint> axes = circleAxes(0, 0, 100);
    const auto at = [](double deg) {
        // Screen coordinates of the angle deg measured with y up.
        return OrvPoint(float(100 * std::cos(deg * kPi / 180)), float(-100 * std::sin(deg * kPi / 180)));
    };
    struct ArcCase {
        const char* name;
        double s, m, e;
        bool minor;
        bool startFirst; // S' before E' when it stays major
    };
    const ArcCase cases[] = {
        {"a third, counter-clockwise", 10, 60, 120, true, false},
        {"three quarters, counter-clockwise", 10, 140, 280, false, true},
        {"a third the other way", 120, 60, 10, true, false},
        {"three quarters the other way", 280, 140, 10, false, false},
        {"the short way through zero", 300, 350, 30, true, false},
        {"the long way not through zero", 30, 200, 300, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ArcChoice choice = chooseArc(axes, at(c.s), at(c.m), at(c.e), {});
        EXPECT_EQ(choice.minor, c.minor);
        if (c.minor) {
            ASSERT_EQ(choice.points.size(), 3);
            EXPECT_NEAR(dist(choice.points[0], at(c.s)), 0.0, 0.05);
            EXPECT_NEAR(dist(choice.points[2], at(c.e)), 0.0, 0.05);
            EXPECT_NEAR(dist(choice.points[1], OrvPoint(0, 0)), 100.0, 0.05);
        } else {
            ASSERT_EQ(choice.points.size(), 6);
            // The major arc between points 4 and 5 must pass the drawn middle.
            QList<OrvPoint> outline = blankOutline(61);
            spreadOnMajorArc(outline, choice.points, false);
            double nearest = 1e9;
            for (const OrvPoint& p : outline)
                nearest = std::min(nearest, dist(p, at(c.m)));
            EXPECT_LT(nearest, 6.0);
        }
    }
    // With an outline of three or more points the minor arc takes its ends and middle.
    const QList<OrvPoint> outline = {at(10), at(30), at(50), at(70), at(90)};
    const ArcChoice fromOutline = chooseArc(axes, at(10), at(50), at(90), outline);
    ASSERT_TRUE(fromOutline.minor);
    EXPECT_NEAR(dist(fromOutline.points[1], at(50)), 0.0, 1e-4);
}

TEST(RecognitionChannels, TiltAndTaperFollowArcLength)
{
    StrokePathSet drawn;
    OrvPath& path = drawn.primary();
    // Three points 0, 10, 30 along x; tilt 0, 10, 30 along.
    for (float x : {0.0f, 10.0f, 30.0f}) {
        path.appendPoint(x, 0, 50, 0, x, -1);
        path.pointAt(path.pointCount() - 1).mainTaper = x < 1 ? 0.2f : 1.0f;
    }
    ASSERT_EQ(path.pointCount(), 3);
    QList<OrvPoint> outline;
    for (int i = 0; i <= 6; ++i)
        outline.append(OrvPoint(float(i * 5), 40)); // 0..30 along, evenly
    const QList<float> tilt = resampleChannel(path, Channel::Tilt, outline);
    ASSERT_EQ(tilt.size(), 7);
    for (int i = 0; i <= 6; ++i)
        EXPECT_NEAR(tilt[i], i * 5.0f, 1e-4) << i;
    const QList<float> taper = resampleChannel(path, Channel::Taper, outline);
    ASSERT_EQ(taper.size(), 7);
    EXPECT_NEAR(taper[0], 0.2f, 1e-6);
    EXPECT_NEAR(taper[1], 0.6f, 1e-5);
    EXPECT_NEAR(taper[6], 1.0f, 1e-6);
    // Every taper2 at its default: no channel.
    EXPECT_TRUE(resampleChannel(path, Channel::Taper2, outline).isEmpty());
    // A non-finite value stops the channel.
    path.pointAt(1).tiltAngle = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(resampleChannel(path, Channel::Tilt, outline).isEmpty());
}

TEST(RecognitionChannels, ValuesAtFractionalIndices)
{
    const QList<float> list = {1.0f, 3.0f, 7.0f};
    EXPECT_FLOAT_EQ(valueAtIndex(list, 0.0, 9), 1.0f);
    EXPECT_FLOAT_EQ(valueAtIndex(list, 0.5, 9), 2.0f);
    EXPECT_FLOAT_EQ(valueAtIndex(list, 1.25, 9), 4.0f);
    EXPECT_FLOAT_EQ(valueAtIndex(list, 2.5, 9), 7.0f); // no next: the current
    EXPECT_FLOAT_EQ(valueAtIndex(list, 3.0, 9), 9.0f); // past the end: the default
    EXPECT_FLOAT_EQ(valueAtIndex({}, 0.0, 1.0f), 1.0f);
}

TEST(RecognitionGuide, FollowsTheTrueEllipseWithinItsBudget)
{
    // A 300 x 100 ellipse with few outline points: the guide fills the curve in.
    const QList<OrvPoint> ctrl = {OrvPoint(500, 400), OrvPoint(200, 500), OrvPoint(500, 600), OrvPoint(800, 500)};
    QList<OrvPoint> outline;
    const int n = 13;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / (n - 1);
        outline.append(OrvPoint(float(500 + 300 * std::cos(a)), float(500 + 100 * std::sin(a)), 10.0f + i));
    }
    QList<double> table;
    double tableFor[3] = {-1, -1, 0};
    GuideGeometry g;
    const QList<float> guide = buildEllipseGuide(ctrl, outline, 1.0f, table, tableFor, g);
    ASSERT_EQ(guide.size() % 3, 0);
    const int count = int(guide.size() / 3);
    EXPECT_GT(count, n * 4);
    EXPECT_LE(count, std::max(kGuideLimit, n));
    // Starts and ends on the outline's ends; indices never go back; every
    // point lies on the ellipse.
    EXPECT_FLOAT_EQ(guide[0], outline[0].x);
    EXPECT_FLOAT_EQ(guide[2], 0.0f);
    EXPECT_FLOAT_EQ(guide[3 * (count - 1) + 2], float(n - 1));
    for (int i = 0; i < count; ++i) {
        const double x = (guide[3 * i] - 500) / 300.0, y = (guide[3 * i + 1] - 500) / 100.0;
        EXPECT_NEAR(x * x + y * y, 1.0, 2e-3) << i;
        if (i > 0) {
            EXPECT_GE(guide[3 * i + 2], guide[3 * (i - 1) + 2]) << i;
        }
    }
    // Neighbours lie close together: at zoom 1 the chord error stays tiny.
    for (int i = 1; i < count; ++i)
        EXPECT_LT(std::hypot(guide[3 * i] - guide[3 * i - 3], guide[3 * i + 1] - guide[3 * i - 2]), 40.0f);
    // A degenerate ellipse builds nothing.
    const QList<OrvPoint> flat = {OrvPoint(0, 0), OrvPoint(1, 0), OrvPoint(2, 0), OrvPoint(3, 0)};
    EXPECT_TRUE(buildEllipseGuide(flat, outline, 1.0f, table, tableFor, g).isEmpty());
}

TEST(RecognitionGuide, BudgetCapsAHugeEllipse)
{
    const QList<OrvPoint> ctrl = circleAxes(0, 0, 1.0e6f);
    QList<OrvPoint> outline;
    for (int i = 0; i < 5; ++i) {
        const double a = 2 * kPi * i / 4;
        outline.append(OrvPoint(float(1.0e6 * std::cos(a)), float(1.0e6 * std::sin(a))));
    }
    QList<double> table;
    double tableFor[3] = {-1, -1, 0};
    GuideGeometry g;
    const QList<float> guide = buildEllipseGuide(ctrl, outline, 8.0f, table, tableFor, g);
    EXPECT_LE(int(guide.size() / 3), kGuideLimit);
    EXPECT_GE(g.budget, 0);
}

// Two path sets of straight strokes: a drawn one along y = 0 and a shape along y = 100.
struct MorphPaths {
    StrokePathSet drawn;
    StrokePathSet shape;
    MorphPaths(int drawnPoints, int shapePoints)
    {
        for (int i = 0; i < drawnPoints; ++i)
            drawn.primary().appendPoint(float(i * 10), 0, 20, 350, 0, -1);
        for (int i = 0; i < shapePoints; ++i)
            shape.primary().appendPoint(float(i * 20), 100, 80, 10, 40, 60);
    }
};

TEST(RecognitionMorph, ProgressRunsFromTheDrawnStrokeToTheShape)
{
    MorphPaths m(11, 6); // both 100 long
    ShapeMorph morph;
    ASSERT_TRUE(morph.build(m.drawn, m.shape));
    ASSERT_TRUE(morph.isRunning());
    ASSERT_EQ(morph.entries.size(), 6);
    EXPECT_TRUE(morph.advance(0));
    const OrvPath& shape = m.shape.primary();
    for (int j = 0; j < 6; ++j) {
        EXPECT_NEAR(shape.point(j).x, 20.0f * j, 1e-3); // same fraction of the drawn length
        EXPECT_NEAR(shape.point(j).y, 0.0f, 1e-4);
        EXPECT_NEAR(shape.point(j).pressure, 20.0f, 1e-4);
        EXPECT_EQ(shape.point(j).secondaryPressure, 60.0f); // left alone
    }
    EXPECT_TRUE(morph.advance(100));
    EXPECT_NEAR(shape.point(3).y, 50.0f, 1e-3);
    EXPECT_NEAR(shape.point(3).pressure, 50.0f, 1e-3);
    EXPECT_NEAR(shape.point(3).tiltAngle, 20.0f, 1e-3);
    // 350° to 10° the short way: through 0°.
    EXPECT_NEAR(shape.point(3).rotAngle, 360.0f, 1e-3);
    EXPECT_FALSE(morph.advance(200));
    EXPECT_FALSE(morph.isRunning());
    EXPECT_TRUE(morph.entries.isEmpty());
    EXPECT_NEAR(shape.point(3).y, 100.0f, 1e-4);
    EXPECT_NEAR(shape.point(3).rotAngle, 10.0f, 1e-4);
    EXPECT_FALSE(morph.step());
}

TEST(RecognitionMorph, FinishLandsAndClearForgets)
{
    MorphPaths m(11, 6);
    ShapeMorph morph;
    ASSERT_TRUE(morph.build(m.drawn, m.shape));
    morph.advance(50);
    morph.finish();
    EXPECT_FALSE(morph.isRunning());
    EXPECT_NEAR(m.shape.primary().point(2).y, 100.0f, 1e-4);

    MorphPaths k(11, 6);
    ASSERT_TRUE(morph.build(k.drawn, k.shape));
    morph.advance(50);
    const float halfway = k.shape.primary().point(2).y;
    morph.clear();
    EXPECT_FALSE(morph.isRunning());
    EXPECT_EQ(k.shape.primary().point(2).y, halfway);
}

TEST(RecognitionMorph, RefusesShortOrBrokenPaths)
{
    {
        MorphPaths m(1, 6);
        ShapeMorph morph;
        EXPECT_FALSE(morph.build(m.drawn, m.shape));
        EXPECT_FALSE(morph.isRunning());
    }
    {
        MorphPaths m(11, 1);
        ShapeMorph morph;
        EXPECT_FALSE(morph.build(m.drawn, m.shape));
    }
    {
        MorphPaths m(11, 6);
        m.drawn.primary().pointAt(4).mainTaper = std::numeric_limits<float>::infinity();
        ShapeMorph morph;
        EXPECT_FALSE(morph.build(m.drawn, m.shape));
        EXPECT_FALSE(morph.isRunning());
        EXPECT_NEAR(m.shape.primary().point(2).y, 100.0f, 1e-6); // untouched
    }
}

TEST(RecognitionMorph, InterpolateSecondaryFallsBackToPressure)
{
    const OrvPoint a(0, 0, 40, 170, 0, -1);
    const OrvPoint b(10, 10, 80, -170, 0, 20);
    const OrvPoint mid = ShapeMorph::interpolate(a, b, 0.5f);
    EXPECT_FLOAT_EQ(mid.secondaryPressure, 30.0f);
    EXPECT_FLOAT_EQ(mid.pressure, 60.0f);
    EXPECT_FLOAT_EQ(mid.rotAngle, 180.0f); // 170 → 190 the short way
}

} // namespace
} // namespace shapeoutline
