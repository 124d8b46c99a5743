// The shape recogniser: stroke intake with its pause trigger, and the
// classification of clean and jittered strokes of every kind it knows.

#include "shape_test_strokes.h"

#include <gtest/gtest.h>

using namespace shape_test;

namespace {

const char* kindName(int kind)
{
    switch (kind) {
    case RecognizedShapeKind::None:
        return "None";
    case RecognizedShapeKind::Line:
        return "Line";
    case RecognizedShapeKind::Rectangle:
        return "Rectangle";
    case RecognizedShapeKind::Polygon:
        return "Polygon";
    case RecognizedShapeKind::Ellipse:
        return "Ellipse";
    case RecognizedShapeKind::EllipseArc:
        return "EllipseArc";
    case RecognizedShapeKind::Polyline:
        return "Polyline";
    case RecognizedShapeKind::CircleArc:
        return "CircleArc";
    default:
        return "?";
    }
}

class ShapeRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override { view.attach(recognizer); }

    FakeView view;
    ShapeRecognizer recognizer;
};

struct ClassCase {
    const char* name;
    Stroke stroke;
    int kind;
    int vertices; // for vertex kinds; 0: not checked
};

std::vector<ClassCase> classificationTable()
{
    const QPointF c(600, 450);
    std::vector<ClassCase> table = {
        {"line", lineStroke({150, 120}, {700, 380}, 90), RecognizedShapeKind::Line, 2},
        {"short steep line", lineStroke({400, 100}, {430, 300}, 40), RecognizedShapeKind::Line, 2},
        {"circle", ellipseStroke(c, 160, 160, 0, 30, 365, 160), RecognizedShapeKind::Ellipse, 0},
        {"circle backwards", ellipseStroke(c, 120, 120, 0, 200, -362, 120), RecognizedShapeKind::Ellipse, 0},
        {"ellipse", ellipseStroke(c, 260, 110, 20, 0, 363, 180), RecognizedShapeKind::Ellipse, 0},
        {"rectangle", polygonStroke({{250, 200}, {750, 200}, {750, 520}, {250, 520}}, true, 6.0),
         RecognizedShapeKind::Rectangle, 4},
        {"tilted rectangle", polygonStroke({{300, 200}, {700, 300}, {640, 540}, {240, 440}}, true, 6.0),
         RecognizedShapeKind::Rectangle, 4},
        {"triangle", polygonStroke({{300, 500}, {600, 120}, {850, 520}}, true, 6.0), RecognizedShapeKind::Polygon, 3},
        {"pentagon", polygonStroke({{500, 150}, {760, 330}, {660, 620}, {340, 620}, {240, 330}}, true, 6.0),
         RecognizedShapeKind::Polygon, 5},
        {"zigzag", polygonStroke({{150, 500}, {300, 200}, {450, 500}, {600, 200}}, false, 6.0),
         RecognizedShapeKind::Polyline, 4},
        {"open corner", polygonStroke({{200, 200}, {600, 200}, {600, 500}}, false, 6.0),
         RecognizedShapeKind::Polyline, 3},
        {"arc of a large circle", ellipseStroke({600, 1100}, 700, 700, 0, 240, 60, 120),
         RecognizedShapeKind::CircleArc, 0},
        {"half ellipse", ellipseStroke(c, 300, 140, 0, 180, 200, 140), RecognizedShapeKind::EllipseArc, 0},
        {"scribble", scribbleStroke({500, 400}, 400, 9.0, 5u), RecognizedShapeKind::None, 0},
        {"many-pointed star", starStroke(c, 12, 260, 150, 6.0), RecognizedShapeKind::None, 0},
    };
    // The same shapes drawn by a shaky hand.
    const size_t clean = table.size();
    for (size_t i = 0; i < clean; ++i) {
        ClassCase shaky = table[i];
        shaky.stroke = jittered(shaky.stroke, 2.0, unsigned(100 + i));
        table.push_back(shaky);
        table.back().name = nullptr; // named "<clean name> jitter" below
    }
    return table;
}

} // namespace

TEST_F(ShapeRecognizerTest, StrokesAreRecognisedAsTheirShape)
{
    const std::vector<ClassCase> table = classificationTable();
    const size_t clean = table.size() / 2;
    for (size_t i = 0; i < table.size(); ++i) {
        const ClassCase& c = table[i];
        const std::string name = i < clean ? c.name : std::string(table[i - clean].name) + " jitter";
        feed(recognizer, c.stroke);
        OwnedShape result(recognizer.recognize());
        EXPECT_STREQ(kindName(result.shape.kind), kindName(c.kind)) << name;
        if (c.vertices > 0 && result.shape.vertices) {
            EXPECT_EQ(result.shape.vertices->size(), c.vertices) << name;
        }
    }
}

TEST_F(ShapeRecognizerTest, RecognisedShapesCarryTheirGeometry)
{
    {
        feed(recognizer, ellipseStroke({600, 450}, 160, 160, 0, 30, 365, 160));
        OwnedShape r(recognizer.recognize());
        ASSERT_NE(r.shape.ellipse, nullptr);
        EXPECT_NEAR(r.shape.ellipse->cx, 600.0f, 1.0f);
        EXPECT_NEAR(r.shape.ellipse->cy, 450.0f, 1.0f);
        EXPECT_NEAR(r.shape.ellipse->rx, 160.0f, 1.0f);
        EXPECT_FLOAT_EQ(r.shape.ellipse->rx, r.shape.ellipse->ry); // snapped to a circle
        EXPECT_EQ(r.shape.ellipse->angle, 0.0f);
        EXPECT_EQ(r.shape.vertices, nullptr);
        EXPECT_EQ(r.shape.arc, nullptr);
        ASSERT_EQ(r.shape.ellipse->corners.size(), 4);
        EXPECT_NEAR(r.shape.ellipse->corners[0].x, 440.0f, 1.0f);
        EXPECT_NEAR(r.shape.ellipse->corners[2].y, 610.0f, 1.0f);
    }
    {
        feed(recognizer, ellipseStroke({600, 450}, 260, 110, 20, 0, 363, 180));
        OwnedShape r(recognizer.recognize());
        ASSERT_NE(r.shape.ellipse, nullptr);
        // The first semi-axis is the shorter one, across the rotation + 90.
        EXPECT_NEAR(r.shape.ellipse->rx, 110.0f, 1.5f);
        EXPECT_NEAR(r.shape.ellipse->ry, 260.0f, 1.5f);
        EXPECT_NEAR(std::remainder(r.shape.ellipse->angle - 110.0f, 180.0f), 0.0f, 0.5f);
    }
    {
        feed(recognizer, jittered(polygonStroke({{300, 200}, {700, 300}, {640, 540}, {240, 440}}, true, 6.0), 2.0, 9u));
        OwnedShape r(recognizer.recognize());
        ASSERT_EQ(r.shape.kind, RecognizedShapeKind::Rectangle);
        ASSERT_NE(r.shape.vertices, nullptr);
        const QList<OrvPoint>& v = *r.shape.vertices;
        ASSERT_EQ(v.size(), 4);
        EXPECT_NEAR(ShapeRecognizer::distance(v[0], v[2]), ShapeRecognizer::distance(v[1], v[3]), 1e-2);
        for (const OrvPoint& p : v) {
            EXPECT_EQ(p.pressure, 0.0f); // positions only
            EXPECT_EQ(p.secondaryPressure, -1.0f);
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(ShapeRecognizer::angleAt(v[k], v[(k + 3) % 4], v[(k + 1) % 4]), M_PI / 2, 0.2);
    }
    {
        feed(recognizer, jittered(lineStroke({150, 120}, {700, 380}, 90), 2.0, 4u));
        OwnedShape r(recognizer.recognize());
        ASSERT_NE(r.shape.vertices, nullptr);
        ASSERT_EQ(r.shape.vertices->size(), 2);
        EXPECT_NEAR(r.shape.vertices->at(0).x, 150.0f, 3.0f);
        EXPECT_NEAR(r.shape.vertices->at(1).y, 380.0f, 3.0f);
    }
    {
        const Stroke arc = ellipseStroke({600, 1100}, 700, 700, 0, 240, 60, 120);
        feed(recognizer, arc);
        OwnedShape r(recognizer.recognize());
        ASSERT_NE(r.shape.arc, nullptr);
        EXPECT_FLOAT_EQ(r.shape.arc->start.x, arc.front().x);
        EXPECT_FLOAT_EQ(r.shape.arc->end.y, arc.back().y);
        EXPECT_EQ(r.shape.arc->angle, 0.0f);
        // The middle point lies on the stroke, away from both ends.
        EXPECT_GT(ShapeRecognizer::distance(r.shape.arc->middle, r.shape.arc->start), 200.0);
        EXPECT_GT(ShapeRecognizer::distance(r.shape.arc->middle, r.shape.arc->end), 200.0);
    }
}

TEST_F(ShapeRecognizerTest, TooSmallOrTooShortStrokesAreNothing)
{
    // A bounding box below 10 in both directions, however many points.
    Stroke tiny;
    for (int i = 0; i < 300; ++i)
        tiny.push_back({500.0f + float(i % 9), 300.0f + float((i * 7) % 9), 0.5f});
    feed(recognizer, tiny);
    OwnedShape r1(recognizer.recognize());
    EXPECT_EQ(r1.shape.kind, RecognizedShapeKind::None);
    EXPECT_TRUE(r1.shape.points.isEmpty());
    EXPECT_EQ(r1.shape.turns, 1.0);

    feed(recognizer, {{100.0f, 100.0f, 0.5f}});
    OwnedShape r2(recognizer.recognize());
    EXPECT_EQ(r2.shape.kind, RecognizedShapeKind::None);

    // Shorter than 3 % of the canvas side: no line.
    feed(recognizer, lineStroke({100, 100}, {150, 120}, 20));
    OwnedShape r3(recognizer.recognize());
    EXPECT_EQ(r3.shape.kind, RecognizedShapeKind::None);
    EXPECT_FALSE(recognizer.recognized);
}

TEST_F(ShapeRecognizerTest, SizeLimitComesFromTheCanvasOrElseTheView)
{
    feed(recognizer, {{1, 1, 1}});
    EXPECT_FLOAT_EQ(recognizer.minSize, 60.0f);
    view.canvas = QSizeF();
    feed(recognizer, {{1, 1, 1}});
    EXPECT_FLOAT_EQ(recognizer.minSize, 36.0f);
    recognizer.reset();
    EXPECT_EQ(recognizer.minSize, 0.0f);
}

TEST_F(ShapeRecognizerTest, RestingPenAsksForRecognitionOnce)
{
    const Stroke circle = ellipseStroke({600, 450}, 160, 160, 0, 30, 365, 160);
    view.delayMs = 750;
    feed(recognizer, circle, true);
    ASSERT_FALSE(view.delayed.empty());
    EXPECT_EQ(view.delayed.back().first, 750);
    // The delayed function only queues the check onto the render thread.
    auto last = std::move(view.delayed.back().second);
    view.delayed.clear();
    last();
    ASSERT_EQ(view.jobs.size(), 1u);
    EXPECT_EQ(view.jobs[0].first, QStringLiteral("ShapeRecognizer-pause"));
    EXPECT_EQ(view.pauses, 0);
    view.settle();
    EXPECT_EQ(view.pauses, 1);

    OwnedShape r(recognizer.recognize());
    EXPECT_EQ(r.shape.kind, RecognizedShapeKind::Ellipse);
    EXPECT_TRUE(recognizer.recognized);
    // Resting again in the same stroke does not ask again.
    recognizer.addPt(900.0f, 900.0f, 0.5f, true, -1.0f, view.now);
    recognizer.addPt(950.0f, 950.0f, 0.5f, true, -1.0f, view.now);
    EXPECT_TRUE(view.delayed.empty());
    view.settle();
    EXPECT_EQ(view.pauses, 1);
}

TEST_F(ShapeRecognizerTest, TremblingKeepsTheCheckAndMovingReArmsIt)
{
    recognizer.reset();
    recognizer.addPt(100, 100, 0.5f, true, -1, view.now);
    recognizer.addPt(110, 100, 0.5f, true, -1, view.now);
    EXPECT_TRUE(view.delayed.empty()); // arming needs more than two points
    recognizer.addPt(120, 100, 0.5f, true, -1, view.now);
    EXPECT_EQ(view.delayed.size(), 1u);
    recognizer.addPt(121.5f, 101.5f, 0.5f, true, -1, view.now); // within 3 of the arming point
    recognizer.addPt(119.0f, 102.0f, 0.5f, true, -1, view.now);
    EXPECT_EQ(view.delayed.size(), 1u);
    view.settle();
    EXPECT_EQ(view.pauses, 1);

    recognizer.reset();
    view.pauses = 0;
    for (float x : {100.0f, 110.0f, 120.0f})
        recognizer.addPt(x, 100, 0.5f, true, -1, view.now);
    recognizer.addPt(123.0f, 100, 0.5f, true, -1, view.now); // 3 away: armed again
    EXPECT_EQ(view.delayed.size(), 2u);
    view.settle(); // the first check is void
    EXPECT_EQ(view.pauses, 1);

    // Armed, then the pen moved on without arming: not resting there.
    recognizer.reset();
    view.pauses = 0;
    for (float x : {100.0f, 110.0f, 120.0f})
        recognizer.addPt(x, 100, 0.5f, true, -1, view.now);
    recognizer.addPt(200.0f, 100, 0.5f, false, -1, view.now);
    view.settle();
    EXPECT_EQ(view.pauses, 0);
}

TEST_F(ShapeRecognizerTest, InputThatCameAfterTheRestTimeRunsThePauseCheckFirst)
{
    // Points made 10 ms apart and handed over in one burst, no timer run.
    const Stroke circle = ellipseStroke({600, 450}, 160, 160, 0, 30, 365, 160);
    const auto drawn = [&] {
        recognizer.reset();
        for (const StrokePoint& p : circle) {
            view.now += 10;
            recognizer.addPt(p.x, p.y, p.pressure, true, -1, view.now);
        }
    };
    drawn();
    const StrokePoint& last = circle.back();
    // Still within the rest time: nothing yet.
    recognizer.addPt(last.x, last.y, 0.5f, true, -1, view.now + view.delayMs - 1);
    EXPECT_EQ(view.pauses, 0);
    // The pen moved away only after resting the rest time: the check ran
    // before the point, on the stroke as it was while the pen rested.
    const int before = recognizer.points.size();
    recognizer.addPt(last.x + 200, last.y, 0.5f, true, -1, view.now + view.delayMs + 40);
    EXPECT_EQ(view.pauses, 1);
    EXPECT_EQ(recognizer.points.size(), before + 1);

    // Lifted just before the rest time: no check; at it: the check runs.
    view.pauses = 0;
    drawn();
    EXPECT_FALSE(recognizer.endAt(view.now + view.delayMs - 1));
    EXPECT_EQ(view.pauses, 0);
    EXPECT_TRUE(recognizer.endAt(view.now + view.delayMs));
    EXPECT_EQ(view.pauses, 1);
    // The check ran once: the timer that was waiting finds nothing to do.
    view.settle();
    EXPECT_EQ(view.pauses, 1);
}

TEST_F(ShapeRecognizerTest, ReleaseVoidsTheCheckAndEndsRecognition)
{
    feed(recognizer, ellipseStroke({600, 450}, 160, 160, 0, 30, 365, 160), true);
    recognizer.cancelPending();
    view.settle();
    EXPECT_EQ(view.pauses, 0);
    EXPECT_TRUE(recognizer.stopped);
    OwnedShape r(recognizer.recognize());
    EXPECT_EQ(r.shape.kind, RecognizedShapeKind::None);
    const int kept = recognizer.points.size();
    recognizer.addPt(1, 1, 1, true, -1, view.now);
    EXPECT_EQ(recognizer.points.size(), kept);
    // A new stroke starts afresh.
    feed(recognizer, ellipseStroke({600, 450}, 160, 160, 0, 30, 365, 160));
    OwnedShape again(recognizer.recognize());
    EXPECT_EQ(again.shape.kind, RecognizedShapeKind::Ellipse);
}

TEST_F(ShapeRecognizerTest, IntakeStopsAtAThousandPointsOrAfterTheTimeLimit)
{
    recognizer.reset();
    for (int i = 0; i < ShapeRecognizer::kMaxPoints; ++i)
        recognizer.addPt(100.0f + float(i % 400), 100.0f + float(i / 400) * 40.0f, 0.5f, true, -1, view.now);
    EXPECT_EQ(recognizer.points.size(), ShapeRecognizer::kMaxPoints);
    EXPECT_FALSE(recognizer.stopped);
    EXPECT_FALSE(view.delayed.empty());
    recognizer.addPt(900, 900, 0.5f, true, -1, view.now); // the 1001st
    EXPECT_TRUE(recognizer.stopped);
    EXPECT_EQ(recognizer.points.size(), ShapeRecognizer::kMaxPoints);
    view.settle();
    EXPECT_EQ(view.pauses, 0);
    OwnedShape r(recognizer.recognize());
    EXPECT_EQ(r.shape.kind, RecognizedShapeKind::None);

    // Still moving, but 5800 ms after the first point.
    const Stroke line = lineStroke({150, 120}, {700, 380}, 90);
    recognizer.reset();
    for (size_t i = 0; i < line.size(); ++i) {
        view.now = 1000 + qint64(i) * 70; // point 83 is made at 5810 ms
        recognizer.addPt(line[i].x, line[i].y, line[i].pressure, false, -1, view.now);
    }
    EXPECT_TRUE(recognizer.stopped);
    EXPECT_EQ(recognizer.points.size(), 83);
    OwnedShape late(recognizer.recognize());
    EXPECT_EQ(late.shape.kind, RecognizedShapeKind::None);
}

TEST_F(ShapeRecognizerTest, NothingIsTakenWithoutAPauseCallback)
{
    ShapeRecognizer bare;
    bare.reset();
    bare.addPt(1, 2, 3, true, -1, 0);
    EXPECT_TRUE(bare.points.isEmpty());
    EXPECT_EQ(bare.context, nullptr);
    EXPECT_EQ(bare.kind, RecognizedShapeKind::None);
    EXPECT_EQ(bare.minExtent, 10.0f);
    EXPECT_EQ(bare.minGap, 2.0f);
    EXPECT_EQ(bare.armRadius, 3.0f);
}

TEST_F(ShapeRecognizerTest, SegmentAnalysisFindsTheBendsOfARun)
{
    // A right-angle corner: one split at the corner, bending one way.
    feed(recognizer, polygonStroke({{100, 100}, {300, 100}, {300, 300}}, false, 5.0));
    const int n = recognizer.points.size();
    const StrokeSegment whole = recognizer.analyzeSegment(0, n - 1, 6.0f);
    EXPECT_TRUE(whole.split);
    EXPECT_FLOAT_EQ(recognizer.points[whole.farthest].x, 300.0f);
    EXPECT_FLOAT_EQ(recognizer.points[whole.farthest].y, 100.0f);
    EXPECT_EQ(whole.bends.size(), whole.reduced.size());
    EXPECT_EQ(whole.bends.first(), 0.0);
    EXPECT_EQ(whole.bends.last(), 0.0);
    EXPECT_DOUBLE_EQ(whole.bendBalance, 1.0);
    const StrokeSegment straight = recognizer.analyzeSegment(0, whole.farthest, 6.0f);
    EXPECT_FALSE(straight.split);
    EXPECT_EQ(straight.farthest, 0); // no interior point lies off the chord
    // A zigzag's corners turn both ways.
    feed(recognizer, polygonStroke({{100, 100}, {200, 200}, {300, 100}, {400, 200}, {500, 100}}, false, 5.0));
    const StrokeSegment zig = recognizer.analyzeSegment(0, recognizer.points.size() - 1, 6.0f);
    EXPECT_GT(zig.positiveBends, 0);
    EXPECT_GT(zig.negativeBends, 0);
    EXPECT_LT(zig.bendBalance, 1.0);
}

TEST_F(ShapeRecognizerTest, CircleHelpersFindTheCircle)
{
    const QList<float> c = ShapeRecognizer::circleThrough(0, 10, 10, 0, 0, -10);
    ASSERT_EQ(c.size(), 3);
    EXPECT_NEAR(c[0], 0.0f, 1e-5f);
    EXPECT_NEAR(c[1], 0.0f, 1e-5f);
    EXPECT_NEAR(c[2], 10.0f, 1e-5f);
    EXPECT_TRUE(ShapeRecognizer::circleThrough(0, 0, 5, 5, 10, 10).isEmpty());

    feed(recognizer, ellipseStroke({300, 200}, 80, 80, 0, 0, 120, 60));
    const QList<float> fit = recognizer.fitCircle();
    ASSERT_EQ(fit.size(), 3);
    EXPECT_NEAR(fit[0], 300.0f, 0.01f);
    EXPECT_NEAR(fit[1], 200.0f, 0.01f);
    EXPECT_NEAR(fit[2], 80.0f, 0.01f);
    EXPECT_NEAR(recognizer.circleError(300, 200, 80), 0.0, 1e-5);
    EXPECT_GT(recognizer.circleError(300, 200, 70), 0.01);
    EXPECT_EQ(recognizer.circleError(300, 200, 0.5), std::numeric_limits<double>::max());
    EXPECT_EQ(recognizer.ellipseError(300, 200, 0, 10, 0), std::numeric_limits<double>::max());
    feed(recognizer, lineStroke({0, 0}, {100, 100}, 10));
    EXPECT_TRUE(recognizer.fitCircle().isEmpty());
}
