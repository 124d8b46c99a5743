// Snapping of points and rectangles onto guide lines, of directions and
// rotations onto 15 degree steps, and the settling of competing guides.

#include "SnapAlignment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kNoMove = AlignmentLine::kNoMove;

class SnapAlignmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setAlignHostValuesReader(nullptr);
        setAlignAngle(-1.0f);
    }
    void TearDown() override
    {
        setAlignHostValuesReader(nullptr);
        setAlignAngle(-1.0f);
    }
    static void useHost(float distance, float limit)
    {
        setAlignHostValuesReader([distance, limit] { return AlignHostValues{distance, limit}; });
    }
    static AlignmentLine vertical(float x, float dist, bool toward)
    {
        AlignmentLine line(x, 0.0f, 100.0f, false);
        line.type = kAlignVerticalGuide;
        line.distX = dist;
        line.distY = kNoMove;
        line.towardX = toward;
        return line;
    }
};

// True when (x, y) lies on the canvas border of a w x h canvas.
bool onBorder(float x, float y, float w, float h)
{
    const float e = 1e-3f;
    return std::fabs(x) < e || std::fabs(y) < e || std::fabs(x - w) < e * w || std::fabs(y - h) < e * h;
}

} // namespace

TEST_F(SnapAlignmentTest, LevelAboveTheHostLimitMeasuresNothing)
{
    OrvPoint p(95.0f, 0.0f);
    AlignmentLine line(100.0f, 0.0f, 50.0f, false);
    useHost(15.0f, 10.0f);
    line.align(&p, 10.0f, 1.0f); // 10 is not above 10
    EXPECT_EQ(line.alignType(), kAlignVerticalGuide);

    p.x = 500.0f;
    useHost(15.0f, 9.9f);
    line.align(&p, 10.0f, 1.0f);
    EXPECT_EQ(line.alignType(), kAlignVerticalGuide); // the earlier state stays
    EXPECT_FLOAT_EQ(line.distX, 5.0f);
}

TEST_F(SnapAlignmentTest, WithoutAHostBothValuesAreTen)
{
    AlignmentLine line(100.0f, 0.0f, 50.0f, false);
    OrvPoint near(90.0f, 0.0f);
    line.align(&near, 10.0f, 1.0f);
    EXPECT_TRUE(line.isAligned());
    OrvPoint far(89.9f, 0.0f);
    line.align(&far, 10.0f, 1.0f);
    EXPECT_FALSE(line.isAligned());
    line.align(&near, 10.5f, 1.0f); // above the limit of 10: untouched
    EXPECT_FALSE(line.isAligned());
}

TEST_F(SnapAlignmentTest, PointSnapsWithinTheZoomedDistance)
{
    useHost(15.0f, 15.0f);
    struct Case {
        float px;
        bool snaps;
    };
    for (const Case& c : {Case{92.5f, true}, Case{92.4f, false}, Case{107.5f, true}, Case{107.6f, false}}) {
        AlignmentLine line(100.0f, 0.0f, 50.0f, false);
        OrvPoint p(c.px, 40.0f);
        line.align(&p, 10.0f, 2.0f); // threshold 7.5 canvas pixels
        EXPECT_EQ(line.isAligned(), c.snaps) << c.px;
        if (c.snaps) {
            EXPECT_FLOAT_EQ(line.distX, 7.5f);
            EXPECT_FLOAT_EQ(line.offsetX(), 100.0f - c.px);
            EXPECT_EQ(line.distY, kNoMove);
        } else {
            EXPECT_EQ(line.distX, kNoMove);
        }
    }

    AlignmentLine horizontal(0.0f, 50.0f, 50.0f, true);
    OrvPoint p(0.0f, 53.0f);
    horizontal.align(&p, 10.0f, 1.0f);
    EXPECT_EQ(horizontal.alignType(), kAlignHorizontalGuide);
    EXPECT_FLOAT_EQ(horizontal.offsetY(), -3.0f);
}

TEST_F(SnapAlignmentTest, OneAxisMeasuresOnlyTheMatchingGuides)
{
    AlignmentLine vertical(100.0f, 0.0f, 50.0f, false);
    AlignmentLine horizontal(0.0f, 50.0f, 50.0f, true);
    OrvPoint p(98.0f, 52.0f);
    vertical.alignAxis(&p, true, 10.0f, 1.0f);
    horizontal.alignAxis(&p, true, 10.0f, 1.0f);
    EXPECT_FALSE(vertical.isAligned());
    EXPECT_EQ(vertical.distX, kNoMove);
    EXPECT_TRUE(horizontal.isAligned());
    vertical.alignAxis(&p, false, 10.0f, 1.0f);
    horizontal.alignAxis(&p, false, 10.0f, 1.0f);
    EXPECT_TRUE(vertical.isAligned());
    EXPECT_FALSE(horizontal.isAligned());
}

TEST_F(SnapAlignmentTest, RectangleSnapsItsNearerEdgeOrItsMiddle)
{
    useHost(15.0f, 15.0f);
    struct Case {
        float left, right;
        int32_t type;
        float dist;
        bool toward;
        bool inside;
    };
    for (const Case& c : {Case{90, 110, kAlignVerticalGuide, 0.0f, false, true}, Case{95, 97, kAlignRight, 3.0f, true, false},
                          Case{102, 150, kAlignLeft, 2.0f, false, false}, Case{40, 94, kAlignRight, 6.0f, true, false},
                          Case{300, 400, kAlignNone, kNoMove, false, false}}) {
        AlignmentLine line(100.0f, 0.0f, 50.0f, false);
        line.alignRect(OrvRect(c.left, 0.0f, c.right, 10.0f), 10.0f, 1.0f);
        EXPECT_EQ(line.alignType(), c.type) << c.left;
        EXPECT_FLOAT_EQ(line.distX, c.dist) << c.left;
        EXPECT_EQ(line.inside, c.inside) << c.left;
        if (c.type != kAlignNone && c.dist > 0.0f) {
            EXPECT_EQ(line.towardX, c.toward) << c.left;
        }
    }
    // A horizontal guide with top, bottom and the middle.
    AlignmentLine top(0.0f, 100.0f, 50.0f, true);
    top.alignRect(OrvRect(0.0f, 96.0f, 10.0f, 140.0f), 10.0f, 1.0f);
    EXPECT_EQ(top.alignType(), kAlignTop);
    EXPECT_FLOAT_EQ(top.offsetY(), 4.0f);
    top.alignRect(OrvRect(0.0f, 40.0f, 10.0f, 103.0f), 10.0f, 1.0f);
    EXPECT_EQ(top.alignType(), kAlignBottom);
    EXPECT_FLOAT_EQ(top.offsetY(), -3.0f);
}

TEST_F(SnapAlignmentTest, PublishedAngleRestrictsRectangleSnapping)
{
    AlignmentLine horizontal(0.0f, 100.0f, 50.0f, true);
    AlignmentLine vertical(100.0f, 0.0f, 50.0f, false);
    const OrvRect rect(96.0f, 96.0f, 140.0f, 140.0f); // 4 short of both guides

    setAlignAngle(90.0f);
    horizontal.alignRect(rect, 10.0f, 1.0f);
    vertical.alignRect(rect, 10.0f, 1.0f);
    EXPECT_EQ(horizontal.alignType(), kAlignTop);
    EXPECT_EQ(horizontal.distX, kNoMove);
    EXPECT_FALSE(vertical.isAligned());
    EXPECT_EQ(vertical.distX, kNoMove);

    setAlignAngle(0.0f);
    horizontal.alignRect(rect, 10.0f, 1.0f);
    vertical.alignRect(rect, 10.0f, 1.0f);
    EXPECT_FALSE(horizontal.isAligned());
    EXPECT_EQ(vertical.alignType(), kAlignLeft);

    setAlignAngle(45.0f);
    horizontal.alignRect(rect, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(horizontal.distY, 4.0f);
    EXPECT_NEAR(horizontal.distX, 4.0f, 1e-5f);
    EXPECT_EQ(horizontal.towardX, horizontal.towardY);

    setAlignAngle(135.0f); // a falling slope moves the other way
    vertical.alignRect(rect, 10.0f, 1.0f);
    EXPECT_NEAR(vertical.distY, 4.0f, 1e-4f);
    EXPECT_NE(vertical.towardY, vertical.towardX);

    // A negative angle switches the restriction off and keeps the flags.
    setAlignAngle(90.0f);
    setAlignAngle(-1.0f);
    EXPECT_TRUE(alignAngleState().alignAngleVertical);
    vertical.alignRect(rect, 10.0f, 1.0f);
    EXPECT_TRUE(vertical.isAligned());
    EXPECT_EQ(vertical.distY, kNoMove);
}

TEST_F(SnapAlignmentTest, DirectionSnapsToTheNearestStep)
{
    OrvPoint anchor(200.0f, 100.0f);
    OrvPoint through(50.0f, 60.0f);
    AlignmentAngle angle(&anchor, &through, 0.0f, 400.0f, 300.0f);
    OrvPoint p(100.0f, 90.0f); // 100 left of the anchor, 10 above it
    angle.align(&p, 10.0f, 1.0f);
    ASSERT_TRUE(angle.isAligned());
    EXPECT_EQ(angle.snappedAngle, 0);
    EXPECT_NEAR(angle.snapDelta, 5.71f, 0.01f);
    EXPECT_EQ(angle.snapDirection, -1);
    const float length = std::hypot(100.0f, 10.0f);
    EXPECT_NEAR(p.x + angle.guide->offsetX(), 200.0f - length, 1e-3f);
    EXPECT_NEAR(p.y + angle.guide->offsetY(), 100.0f, 1e-3f);
    EXPECT_EQ(angle.offsetX(), 0.0f);
    // A horizontal chord through `through` across the canvas.
    EXPECT_FLOAT_EQ(angle.guide->start[0], 0.0f);
    EXPECT_FLOAT_EQ(angle.guide->start[1], 60.0f);
    EXPECT_FLOAT_EQ(angle.guide->end[0], 400.0f);
    EXPECT_FLOAT_EQ(angle.guide->end[1], 60.0f);

    // Rounded up, with the view rotated: the snap is seen on screen.
    OrvPoint q(100.0f, 40.0f); // the direction to the anchor is atan(0.6) = 30.96
    AlignmentAngle rotated(&anchor, &through, -10.0f, 400.0f, 300.0f);
    rotated.align(&q, 10.0f, 1.0f);
    EXPECT_EQ(rotated.snappedAngle, 45);
    EXPECT_EQ(rotated.snapDirection, 1);
    EXPECT_NEAR(rotated.snapDelta, 45.0f - 40.96f, 0.01f);
    const float qx = q.x + rotated.guide->offsetX();
    const float qy = q.y + rotated.guide->offsetY();
    EXPECT_NEAR(std::atan2(anchor.y - qy, anchor.x - qx) * 180.0 / M_PI, 35.0, 1e-3);
    EXPECT_NEAR(std::hypot(anchor.x - qx, anchor.y - qy), std::hypot(100.0f, 60.0f), 1e-2);
}

TEST_F(SnapAlignmentTest, PointLevelWithTheAnchorOnItsRightStaysWhereItIs)
{
    // The slope alone cannot tell right from left; the direction is 180
    // there, so a point already on the step is not thrown across the anchor.
    OrvPoint anchor(200.0f, 100.0f);
    OrvPoint through(0.0f, 0.0f);
    AlignmentAngle angle(&anchor, &through, 0.0f, 400.0f, 300.0f);
    OrvPoint p(300.0f, 100.0f);
    angle.align(&p, 10.0f, 1.0f);
    EXPECT_EQ(angle.snappedAngle, 180);
    EXPECT_NEAR(angle.guide->offsetX(), 0.0f, 1e-3f);
    EXPECT_NEAR(angle.guide->offsetY(), 0.0f, 1e-3f);
}

TEST_F(SnapAlignmentTest, GuideOfASnappedDirectionIsTheChordAcrossTheCanvas)
{
    OrvPoint anchor(300.0f, 300.0f);
    OrvPoint through(100.0f, 150.0f);
    const float w = 400.0f;
    const float h = 300.0f;
    for (float deg : {14.0f, 44.0f, 61.0f, 89.0f, 121.0f, 149.0f, 179.0f, 224.0f, 271.0f, 316.0f}) {
        AlignmentAngle angle(&anchor, &through, 0.0f, w, h);
        const double rad = deg * M_PI / 180.0;
        OrvPoint p(float(anchor.x - 100.0 * std::cos(rad)), float(anchor.y - 100.0 * std::sin(rad)));
        angle.align(&p, 10.0f, 1.0f);
        ASSERT_TRUE(angle.isAligned()) << deg;
        const float* s = angle.guide->start;
        const float* e = angle.guide->end;
        EXPECT_TRUE(onBorder(s[0], s[1], w, h)) << deg;
        EXPECT_TRUE(onBorder(e[0], e[1], w, h)) << deg;
        // Both ends lie on the line through `through` with the snapped slope.
        const double a = angle.snappedAngle * M_PI / 180.0;
        const double nx = -std::sin(a);
        const double ny = std::cos(a);
        EXPECT_NEAR((s[0] - through.x) * nx + (s[1] - through.y) * ny, 0.0, 0.05) << deg;
        EXPECT_NEAR((e[0] - through.x) * nx + (e[1] - through.y) * ny, 0.0, 0.05) << deg;
        EXPECT_GT(std::hypot(e[0] - s[0], e[1] - s[1]), 100.0f) << deg;
    }
}

TEST_F(SnapAlignmentTest, HalfWayOrOnTheAnchorDoesNotSnap)
{
    OrvPoint anchor(200.0f, 100.0f);
    OrvPoint through(0.0f, 0.0f);
    AlignmentAngle halfway(&anchor, &through, -7.5f, 400.0f, 300.0f);
    OrvPoint left(100.0f, 100.0f); // direction 0, seen at 7.5
    halfway.align(&left, 10.0f, 1.0f);
    EXPECT_FALSE(halfway.isAligned());
    EXPECT_EQ(halfway.snappedAngle, -1);
    EXPECT_EQ(halfway.snapDelta, kNoMove);

    AlignmentAngle on(&anchor, &through, 0.0f, 400.0f, 300.0f);
    OrvPoint same = anchor;
    on.align(&same, 10.0f, 1.0f);
    EXPECT_FALSE(on.isAligned());
    EXPECT_FALSE(on.guide->isAligned()); // the guide keeps its state
    on.snapRotation(0.27f, &same, 10.0f);
    EXPECT_FALSE(on.isAligned());
}

TEST_F(SnapAlignmentTest, RotationSnapsAndItsGuideRunsAcross)
{
    OrvPoint anchor(200.0f, 150.0f);
    OrvPoint through(200.0f, 150.0f);
    AlignmentAngle angle(&anchor, &through, 30.0f, 400.0f, 300.0f); // the view angle plays no part
    OrvPoint p(300.0f, 150.0f);
    angle.snapRotation(0.27f, &p, 10.0f); // 15.47 degrees
    ASSERT_TRUE(angle.isAligned());
    EXPECT_EQ(angle.snappedAngle, 105);
    EXPECT_NEAR(angle.snapDelta, 0.47f, 0.01f);
    // The guide is perpendicular to the 15 degree direction.
    const float* s = angle.guide->start;
    const float* e = angle.guide->end;
    const double dir = std::atan2(e[1] - s[1], e[0] - s[0]) * 180.0 / M_PI;
    EXPECT_NEAR(std::fmod(dir + 360.0, 180.0), 105.0, 1e-3);
    // The move is the chord of the correction on the circle about the anchor.
    const double moved = std::hypot(angle.guide->offsetX(), angle.guide->offsetY());
    const double correction = (15.47 - 15.0) * M_PI / 180.0;
    EXPECT_NEAR(moved, 2.0 * 100.0 * std::sin(correction / 2.0), 0.05);

    // A snap that is a multiple of 180 gives a vertical guide through `through`.
    AlignmentAngle flat(&anchor, &through, 0.0f, 400.0f, 300.0f);
    flat.snapRotation(0.05f, &p, 10.0f);
    EXPECT_EQ(flat.snappedAngle, 90);
    EXPECT_FLOAT_EQ(flat.guide->start[0], 200.0f);
    EXPECT_FLOAT_EQ(flat.guide->start[1], 0.0f);
    EXPECT_FLOAT_EQ(flat.guide->end[0], 200.0f);
    EXPECT_FLOAT_EQ(flat.guide->end[1], 300.0f);
}

TEST_F(SnapAlignmentTest, NearestGuidesPullingTheSameWayWin)
{
    AlignmentLine a = vertical(30.0f, 3.2f, true);
    AlignmentLine b = vertical(20.0f, 3.05f, true);
    AlignmentLine c = vertical(10.0f, 3.0f, true);
    QList<AlignmentLine*> result;
    resolveAlignments({&a, &b, &c}, result, false);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0], &c); // ordered by x
    EXPECT_EQ(result[1], &b);
    EXPECT_FLOAT_EQ(b.distX, 3.0f);
    EXPECT_FLOAT_EQ(a.distX, 3.2f);
}

TEST_F(SnapAlignmentTest, GuidePullingTheOtherWayNeedsTheSameInside)
{
    AlignmentLine near = vertical(10.0f, 2.0f, true);
    AlignmentLine other = vertical(50.0f, 2.0f, false);
    near.inside = true;
    other.inside = true;
    QList<AlignmentLine*> result;
    resolveAlignments({&near, &other}, result, false);
    EXPECT_EQ(result, QList<AlignmentLine*>{&near});
    resolveAlignments({&near, &other}, result, true);
    EXPECT_EQ(result.size(), 2);
    other.inside = false;
    resolveAlignments({&near, &other}, result, true);
    EXPECT_EQ(result, QList<AlignmentLine*>{&near});
}

TEST_F(SnapAlignmentTest, HorizontalGuidesComeFirstAndAnAngleKeepsOneMove)
{
    AlignmentLine v = vertical(40.0f, 2.0f, true);
    AlignmentLine h1(0.0f, 90.0f, 10.0f, true);
    AlignmentLine h2(0.0f, 30.0f, 10.0f, true);
    for (AlignmentLine* h : {&h1, &h2}) {
        h->type = kAlignHorizontalGuide;
        h->distX = kNoMove;
        h->distY = 1.0f;
        h->towardY = true;
    }
    AlignmentLine idle(0.0f, 0.0f, 10.0f, false);
    QList<AlignmentLine*> result;
    resolveAlignments({&v, &idle, &h1, &h2}, result, false);
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[0], &h2);
    EXPECT_EQ(result[1], &h1);
    EXPECT_EQ(result[2], &v);

    setAlignAngle(30.0f);
    resolveAlignments({&v, &idle, &h1, &h2}, result, false);
    EXPECT_EQ(result, (QList<AlignmentLine*>{&h2, &h1}));
}
