// Gestures and geometry of the four image deformations: picking, the move
// threshold, moving everything, history with flips and resets, hit testing,
// the standard and free transform's handles, the perspective distortion's
// corners and sides, and what each does with handles dragged into a shape
// no image can take.
#include "deform_test_support.h"

#include "MeshWarp.h"
#include "PerspectiveDistortion.h"
#include "TransformFree.h"
#include "TransformStandard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace orv::test {
namespace {

class DeformGestureTest : public DeformTest {
protected:
    template <class T>
    std::unique_ptr<T> make(float l, float t, float r, float b, const QList<OrvRect>* snapRects = nullptr)
    {
        std::unique_ptr<T> d;
        const DeformationParams p = rectParams(l, t, r, b, 200, 200);
        if constexpr (std::is_same_v<T, AllImgDeformation>)
            d = std::make_unique<T>(context.get(), DeformIcons(), kHandle, p, false);
        else
            d = std::make_unique<T>(context.get(), DeformIcons(), kHandle, p, false, snapRects);
        d->host = links(false, false);
        return d;
    }

    static void expectNear(const QPointF& a, const QPointF& b, double tolerance = 1e-2)
    {
        EXPECT_NEAR(a.x(), b.x(), tolerance);
        EXPECT_NEAR(a.y(), b.y(), tolerance);
    }

    static void expectSameRect(const OrvRect& a, const OrvRect& b)
    {
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.right, b.right);
        EXPECT_EQ(a.bottom, b.bottom);
    }

    static bool finitePoints(const ImgDeformation& d)
    {
        for (const QPointF* p : d.points)
            if (!std::isfinite(p->x()) || !std::isfinite(p->y()))
                return false;
        return true;
    }

    static bool finiteMatrix(const QMatrix4x4& m)
    {
        for (int i = 0; i < 16; ++i)
            if (!std::isfinite(m.constData()[i]))
                return false;
        return true;
    }

    // A pointer circling the centre c (canvas) from p by the angle (radians).
    void turn(ImgDeformation& d, const QPointF& c, const QPointF& p, double radians, int steps = 6)
    {
        const QPointF cv = viewOf(c), pv = viewOf(p);
        const double r = std::hypot(pv.x() - cv.x(), pv.y() - cv.y());
        const double a0 = std::atan2(pv.y() - cv.y(), pv.x() - cv.x());
        d.touchBegin(float(pv.x()), float(pv.y()));
        for (int i = 1; i <= steps; ++i) {
            const double a = a0 + radians * i / steps;
            d.touchMove(float(cv.x() + r * std::cos(a)), float(cv.y() + r * std::sin(a)));
        }
        d.touchEnd();
    }
};

TEST_F(DeformGestureTest, APressAwayFromEveryHandleMovesTheWholeContent)
{
    auto d = make<StandardImgDeformation>(40, 40, 160, 160);
    const QList<QPointF> before = d->currentPoints();
    drag(*d, {100, 100}, {112, 95});
    for (int i = 0; i < 4; ++i)
        expectNear(*d->points[i], before[i] + QPointF(12, -5));
    EXPECT_TRUE(d->canUndo());
    EXPECT_FALSE(d->untransformed);
}

TEST_F(DeformGestureTest, ThePressPicksTheNearestHandleAndOnATieTheLaterOne)
{
    auto d = make<AllImgDeformation>(40, 40, 160, 160);
    const QPointF p5 = *d->points[5];
    d->touchBegin(float(viewOf(p5 + QPointF(3, 0)).x()), float(viewOf(p5).y()));
    EXPECT_EQ(d->pickedIndex, 5);
    d->touchEnd();

    // Two handles on one spot: the later in the list wins.
    *d->points[3] = *d->points[7] = QPointF(150, 150);
    const QPointF v = viewOf({150, 150});
    d->touchBegin(float(v.x()), float(v.y()));
    EXPECT_EQ(d->pickedIndex, 7);
    d->touchEnd();

    // Farther than 2.5 handle sizes from all: nothing is picked.
    d->touchBegin(float(viewOf({100, 100}).x()), float(viewOf({100, 100}).y()));
    EXPECT_EQ(d->pickedIndex, -1);
    EXPECT_TRUE(d->moveAll);
}

TEST_F(DeformGestureTest, AHandleWaitsForTheThresholdThenCoversTheWholeDistance)
{
    auto d = make<AllImgDeformation>(40, 40, 160, 160);
    const QPointF start = viewOf(*d->points[12]);
    const QPointF before = *d->points[12];
    d->touchBegin(float(start.x()), float(start.y()));
    d->touchMove(float(start.x() + 1.5), float(start.y()));
    expectNear(*d->points[12], before, 1e-6);
    d->touchEnd();
    EXPECT_FALSE(d->canUndo()) << "a gesture below the threshold records nothing";

    d->touchBegin(float(start.x()), float(start.y()));
    d->touchMove(float(start.x() + 1.5), float(start.y()));
    d->touchMove(float(start.x() + 3), float(start.y() + 1));
    expectNear(viewOf(*d->points[12]), start + QPointF(3, 1));
    d->touchEnd();
    EXPECT_TRUE(d->canUndo());
    d->undo();
    expectNear(*d->points[12], before, 1e-6);
}

TEST_F(DeformGestureTest, ResetOfUntouchedPointsRecordsNothing)
{
    auto d = make<StandardImgDeformation>(40, 40, 160, 160);
    historyNotices = 0;
    d->reset();
    EXPECT_FALSE(d->canUndo());
    EXPECT_EQ(historyNotices, 0);

    drag(*d, {100, 100}, {110, 100});
    d->reset();
    expectNear(*d->points[0], {40, 40}, 1e-6);
    EXPECT_TRUE(d->untransformed);
    d->undo();
    expectNear(*d->points[0], {50, 40});
    d->undo();
    expectNear(*d->points[0], {40, 40}, 1e-6);
    EXPECT_FALSE(d->canUndo());
}

TEST_F(DeformGestureTest, FlipUndoesAndRedoesWithItsMirrorSign)
{
    auto d = make<StandardImgDeformation>(40, 50, 160, 150);
    d->flip(true);
    EXPECT_EQ(d->flipH, -1);
    expectNear(*d->points[0], {160, 50}, 1e-6);
    expectNear(*d->points[1], {40, 50}, 1e-6);
    d->undo();
    EXPECT_EQ(d->flipH, 1);
    expectNear(*d->points[0], {40, 50}, 1e-6);
    d->redo();
    EXPECT_EQ(d->flipH, -1);
    expectNear(*d->points[0], {160, 50}, 1e-6);

    d->flip(false);
    EXPECT_EQ(d->flipV, -1);
    d->reset();
    EXPECT_EQ(d->flipH, 1);
    EXPECT_EQ(d->flipV, 1);
    d->undo();
    EXPECT_EQ(d->flipH, -1) << "undoing the reset brings both mirror signs back";
    EXPECT_EQ(d->flipV, -1);
}

TEST_F(DeformGestureTest, AFlipAfterAnUndoDropsTheStepsUndone)
{
    auto d = make<StandardImgDeformation>(40, 40, 160, 160);
    drag(*d, {100, 100}, {120, 100});
    d->undo();
    ASSERT_TRUE(d->canRedo());
    d->flip(true);
    EXPECT_FALSE(d->canRedo());
    d->redo();
    // The stale move is not applied.
    expectNear(*d->points[0], {160, 40}, 1e-6);
}

TEST_F(DeformGestureTest, HitTestCountsTheLowerEdgeInsideAndTheUpperOutside)
{
    auto d = make<StandardImgDeformation>(40, 40, 160, 160);
    const struct {
        QPointF p;
        bool inside;
    } cases[] = {{{100, 100}, true}, {{100, 160}, true}, {{100, 40}, false}, {{170, 100}, false}, {{100, 39}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(d->hitTest(float(c.p.x()), float(c.p.y()), false), c.inside) << c.p.x() << "," << c.p.y();
    const QPointF v = viewOf({100, 100});
    EXPECT_TRUE(d->hitTest(float(v.x()), float(v.y()), true));
}

TEST_F(DeformGestureTest, StandardScaleSlidesTheCornerAlongTheDiagonalOnly)
{
    auto d = make<StandardImgDeformation>(40, 60, 160, 140); // 120 x 80
    // Perpendicular to the diagonal from corner 2 to corner 0: nothing moves.
    const QPointF diag = QPointF(160, 140) - QPointF(40, 60);
    const QPointF across(-diag.y() / 10, diag.x() / 10);
    drag(*d, {160, 140}, QPointF(160, 140) + across);
    expectNear(*d->points[2], {160, 140}, 0.05);

    // Along it: the rectangle grows about its centre and keeps 3:2.
    drag(*d, {160, 140}, {190, 160});
    const QPointF p0 = *d->points[0], p1 = *d->points[1], p2 = *d->points[2], p3 = *d->points[3];
    expectNear(p2, {190, 160}, 0.05);
    expectNear(p0, {10, 40}, 0.05);
    expectNear(p1, {190, 40}, 0.05);
    expectNear(p3, {10, 160}, 0.05);
    EXPECT_NEAR(d->scale(), 1.5, 1e-3);
    // A rectangle inside the content maps with it, rounded outwards.
    const OrvRect inner = d->mapRectBounds(OrvRect(70.3f, 80.2f, 100.5f, 119.9f));
    EXPECT_EQ(inner.left, 55);
    EXPECT_EQ(inner.top, 70);
    EXPECT_EQ(inner.right, 101);
    EXPECT_EQ(inner.bottom, 130);
}

TEST_F(DeformGestureTest, StandardScaleAfterAHorizontalFlipStillGivesARectangle)
{
    auto d = make<StandardImgDeformation>(40, 60, 160, 140);
    d->flip(true);
    drag(*d, *d->points[2], QPointF(*d->points[2]) + QPointF(-15, 10));
    const QPointF p0 = *d->points[0], p1 = *d->points[1], p2 = *d->points[2], p3 = *d->points[3];
    const QPointF a = p1 - p0, b = p3 - p0;
    EXPECT_NEAR(a.x() * b.x() + a.y() * b.y(), 0, 0.5) << "right angle at corner 0";
    expectNear(p2, p1 + b, 0.05);
    EXPECT_NEAR(std::hypot(a.x(), a.y()) / std::hypot(b.x(), b.y()), 1.5, 1e-3);
    expectNear((p0 + p2) / 2, {100, 100}, 0.05);
}

TEST_F(DeformGestureTest, StandardRotationTurnsAboutTheCentreAndUndoBringsTheAngleBack)
{
    auto d = make<StandardImgDeformation>(40, 60, 160, 140);
    float begun = -1, last = -1, ended = -1;
    d->onRotateBegin = [&](float a) { begun = a; };
    d->onRotate = [&](float a) { last = a; };
    d->onGestureEnd = [&](float a) { ended = a; };
    turn(*d, {100, 100}, {160, 60}, 30 * kPi / 180);
    EXPECT_NEAR(d->angle(), 30, 0.05);
    EXPECT_FLOAT_EQ(begun, 0);
    EXPECT_NEAR(last, 30, 0.05);
    EXPECT_NEAR(ended, 30, 0.05);
    auto* s = static_cast<StandardImgDeformation*>(d.get());
    EXPECT_FALSE(s->axisAligned);
    const QPointF r0 = *d->points[0];
    const double a = 30 * kPi / 180;
    expectNear(r0, {100 + (-60) * std::cos(a) - (-40) * std::sin(a), 100 + (-40) * std::cos(a) + (-60) * std::sin(a)},
               0.05);

    d->undo();
    EXPECT_NEAR(d->angle(), 0, 1e-6);
    EXPECT_TRUE(s->axisAligned);
    d->redo();
    EXPECT_NEAR(d->angle(), 30, 0.05);
    EXPECT_FALSE(s->axisAligned);
}

TEST_F(DeformGestureTest, AngleFoldsEveryTurnIntoPlusMinus180)
{
    auto d = make<StandardImgDeformation>(40, 40, 160, 160);
    auto f = make<FreeImgDeformation>(40, 40, 160, 160);
    const struct {
        double degrees;
        float expected;
    } cases[] = {{360, 0}, {190, -170}, {-190, 170}, {600, -120}, {-725, -5}, {45, 45}};
    for (const auto& c : cases) {
        d->reset();
        f->reset();
        d->addRotation(float(c.degrees * kPi / 180));
        f->addRotation(float(c.degrees * kPi / 180));
        EXPECT_NEAR(d->angle(), c.expected, 1e-3) << c.degrees;
        EXPECT_NEAR(f->angle(), c.expected, 1e-3) << c.degrees;
    }
}

TEST_F(DeformGestureTest, FreeSideHandleMovesOnlyItsSideAndOnlyAcrossIt)
{
    auto d = make<FreeImgDeformation>(40, 60, 160, 140);
    const QList<QPointF> before = d->currentPoints();
    drag(*d, {100, 60}, {130, 60});
    for (int i = 0; i < 8; ++i)
        expectNear(*d->points[i], before[i], 0.05);

    drag(*d, {100, 60}, {100, 40});
    expectNear(*d->points[0], {40, 40}, 0.05);
    expectNear(*d->points[2], {160, 40}, 0.05);
    expectNear(*d->points[4], {160, 140}, 1e-6);
    expectNear(*d->points[6], {40, 140}, 1e-6);
}

TEST_F(DeformGestureTest, FreeCornerFollowsTheBoxAxesWhenTheViewIsTurned)
{
    auto d = make<FreeImgDeformation>(40, 60, 160, 140);
    transform->rotateAround(float(30 * kPi / 180), 0, 0);
    drag(*d, {160, 140}, {175, 150});
    const QPointF p0 = *d->points[0], p2 = *d->points[2], p4 = *d->points[4], p6 = *d->points[6];
    expectNear(p0, {40, 60}, 1e-3);
    expectNear(p4, {175, 150}, 0.05);
    EXPECT_NEAR(p2.x(), p4.x(), 0.05);
    EXPECT_NEAR(p2.y(), 60, 0.05);
    EXPECT_NEAR(p6.y(), p4.y(), 0.05);
    EXPECT_NEAR(p6.x(), 40, 0.05);
}

TEST_F(DeformGestureTest, PerspectiveCornerMovesAloneAndItsSidesFollowAtTheNextMatrix)
{
    auto d = make<DistortionImgDeformation>(40, 40, 160, 160);
    drag(*d, {40, 40}, {20, 30});
    expectNear(*d->points[0], {20, 30}, 0.05);
    for (int i : {2, 4, 6})
        expectNear(*d->points[i], d->initialPoints[i], 1e-6);
    // The side handle waits for the matrix.
    expectNear(*d->points[1], {100, 40}, 1e-6);
    d->mvpMatrix();
    // The matrix keeps lines: each side handle lands between its corners.
    for (const auto& [side, a, b] : {std::tuple{1, 0, 2}, {7, 6, 0}}) {
        const QPointF pa = *d->points[a], pb = *d->points[b], ps = *d->points[side];
        const QPointF ab = pb - pa, as = ps - pa;
        EXPECT_NEAR((ab.x() * as.y() - ab.y() * as.x()) / std::hypot(ab.x(), ab.y()), 0, 1e-2) << side;
        const double t = (ab.x() * as.x() + ab.y() * as.y()) / (ab.x() * ab.x() + ab.y() * ab.y());
        EXPECT_GT(t, 0.3) << side;
        EXPECT_LT(t, 0.7) << side;
    }
}

TEST_F(DeformGestureTest, PerspectiveSideDragKeepsTheDirectionItStartedWith)
{
    auto d = make<DistortionImgDeformation>(40, 40, 160, 160);
    // Mostly along the top side first, then straight up: it keeps sliding.
    const QPointF a = viewOf({100, 40});
    d->touchBegin(float(a.x()), float(a.y()));
    d->touchMove(float(a.x() + 10), float(a.y() - 1));
    EXPECT_EQ(d->directionLock, 1);
    d->touchMove(float(a.x() + 10), float(a.y() - 30));
    d->touchEnd();
    EXPECT_EQ(d->directionLock, -1);
    EXPECT_NEAR(d->points[0]->y(), 40, 1e-3);
    EXPECT_NEAR(d->points[2]->y(), 40, 1e-3);
    EXPECT_NEAR(d->points[0]->x(), canvasOf(a + QPointF(10, 0)).x() - 60, 1e-2);
    expectNear(*d->points[4], {160, 160}, 1e-6);
}

// Handles dragged into a shape that no image can take are refused; nothing
// becomes NaN, whatever the handles did.
TEST_F(DeformGestureTest, HandlesDraggedFlatAreRefusedAndNothingBecomesNaN)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ImgDeformation>()> make;
        QPointF from, to;
        int handle;
    };
    const Case cases[] = {
        {"perspective corner onto another", [&] { return make<DistortionImgDeformation>(40, 40, 160, 160); },
         {40, 40}, {160, 40}, 0},
        {"perspective corner onto the opposite side's line", [&] { return make<DistortionImgDeformation>(40, 40, 160, 160); },
         {40, 160}, {160, 100}, 6},
        {"standard corner onto the centre", [&] { return make<StandardImgDeformation>(40, 40, 160, 160); },
         {40, 40}, {100, 100}, 0},
        {"free top side onto the bottom", [&] { return make<FreeImgDeformation>(40, 40, 160, 160); },
         {100, 40}, {100, 160}, 1},
        {"free corner onto the opposite", [&] { return make<FreeImgDeformation>(40, 40, 160, 160); },
         {40, 40}, {160, 160}, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ImgDeformation> d = c.make();
        pressAndMove(*d, c.from, c.to, 5);
        ASSERT_EQ(d->pickedIndex, c.handle) << c.name;
        d->touchEnd();
        EXPECT_TRUE(finitePoints(*d)) << c.name;
        const QPointF corners[4] = {*d->points[0], *d->points[d->points.size() == 4 ? 1 : 2],
                                    *d->points[d->points.size() == 4 ? 2 : 4], *d->points[d->points.size() == 4 ? 3 : 6]};
        EXPECT_TRUE(SkMatrix::isProjectiveQuad(corners)) << c.name << ": the last usable shape stays";
        EXPECT_TRUE(finiteMatrix(d->mvpMatrix())) << c.name;
        d->buildVertices();
        EXPECT_TRUE(allFinite(d->vertices)) << c.name;
    }
}

TEST_F(DeformGestureTest, RecordedPointsThatAreFlatOrNotNumbersDrawNothingUndefined)
{
    auto d = make<DistortionImgDeformation>(40, 40, 160, 160);
    const QMatrix4x4 good = d->mvpMatrix();
    google::protobuf::RepeatedPtrField<MsgPoint> flat;
    for (int i = 0; i < 8; ++i) {
        MsgPoint* p = flat.Add();
        p->set_x(40 + 10 * i);
        p->set_y(50);
    }
    ASSERT_TRUE(d->setPoints(flat));
    EXPECT_EQ(d->mvpMatrix(), good) << "a flat set keeps the last matrix that could be made";

    google::protobuf::RepeatedPtrField<MsgPoint> broken = flat;
    broken.Mutable(3)->set_x(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(d->setPoints(broken));
    EXPECT_TRUE(finitePoints(*d));
    google::protobuf::RepeatedPtrField<MsgPoint> short3;
    short3.Add();
    EXPECT_FALSE(d->setPoints(short3));

    // Never a usable shape: the image collapses onto one point.
    auto empty = make<StandardImgDeformation>(0, 0, 0, 0);
    EXPECT_TRUE(finiteMatrix(empty->mvpMatrix()));
}

TEST_F(DeformGestureTest, MeshOfNoWidthOrWithHandlesOnOneSpotStaysFinite)
{
    auto thin = make<AllImgDeformation>(80, 40, 80, 160);
    EXPECT_EQ(thin->cols, 1);
    drag(*thin, *thin->points[12], QPointF(*thin->points[12]) + QPointF(20, 5));
    thin->buildVertices();
    EXPECT_TRUE(allFinite(thin->vertices));

    auto d = make<AllImgDeformation>(40, 40, 160, 160);
    for (QPointF* p : d->points)
        *p = QPointF(90, 90);
    d->buildVertices();
    ASSERT_TRUE(allFinite(d->vertices));
    for (size_t i = 0; i < d->vertices.size(); i += 3) {
        EXPECT_NEAR(d->vertices[i], 90, 1e-3);
        EXPECT_NEAR(d->vertices[i + 1], 90, 1e-3);
    }
}

TEST_F(DeformGestureTest, MeshFollowsItsHandlesAndMovesWhole)
{
    auto d = make<AllImgDeformation>(40, 40, 160, 160);
    d->buildVertices();
    for (int k = 0; k < d->gridInitial.size(); ++k)
        expectNear(d->gridDeformed[k], d->gridInitial[k], 1e-3);
    expectSameRect(d->bounds(), d->initialBounds());

    for (QPointF* p : d->points)
        *p += QPointF(7, -3);
    d->buildVertices();
    for (int k = 0; k < d->gridInitial.size(); ++k)
        expectNear(d->gridDeformed[k], d->gridInitial[k] + QPointF(7, -3), 1e-3);
    // Whole pixels around the moved mesh, the formula's rounding aside.
    const OrvRect b = d->bounds();
    EXPECT_NEAR(b.left, 47, 1);
    EXPECT_NEAR(b.top, 37, 1);
    EXPECT_NEAR(b.right, 167, 1);
    EXPECT_NEAR(b.bottom, 157, 1);
    EXPECT_EQ(d->mvpMatrix(), transform->getCanvasMvp());
}

} // namespace
} // namespace orv::test
