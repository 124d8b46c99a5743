// Snapping while a deformation is dragged: within the host's distance the
// content lands exactly on a guide of the reference rectangle, beyond it the
// content goes where the pointer puts it; the host switches gate it; the
// drawn guide reaches past guide and content; direction, rotation and
// ratio-keeping snaps.
#include "deform_test_support.h"

#include "PerspectiveDistortion.h"
#include "SnapAlignment.h"
#include "TransformFree.h"
#include "TransformStandard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orv::test {
namespace {

class DeformSnapTest : public DeformTest {
protected:
    void SetUp() override
    {
        DeformTest::SetUp();
        references = {OrvRect(0, 0, 200, 200)};
        zoom = transform->getScale();
        // The host's distance (10 view pixels without a host) in canvas pixels.
        threshold = alignHostValues().snapDistance / zoom;
    }

    template <class T>
    std::unique_ptr<T> make(float l, float t, float r, float b, bool magnetics, bool snapping)
    {
        auto d = std::make_unique<T>(context.get(), DeformIcons(), kHandle, rectParams(l, t, r, b, 200, 200), false,
                                     &references);
        d->host = links(magnetics, snapping);
        return d;
    }

    QList<OrvRect> references;
    float zoom = 1;
    float threshold = 10;
};

TEST_F(DeformSnapTest, EveryReferenceRectangleGivesSixGuides)
{
    references.append(OrvRect(20, 30, 60, 90));
    auto d = make<StandardImgDeformation>(30, 30, 70, 70, true, true);
    EXPECT_EQ(d->lineGuides.size(), 12);
    auto none = std::make_unique<StandardImgDeformation>(context.get(), DeformIcons(), kHandle,
                                                         rectParams(30, 30, 70, 70, 200, 200), false, nullptr);
    EXPECT_TRUE(none->lineGuides.isEmpty());
    EXPECT_TRUE(none->snapSegment.isEmpty());
}

TEST_F(DeformSnapTest, TheContentSnapsWithinTheDistanceAndNotBeyond)
{
    const struct {
        float factor; // of the snapping distance: where the left edge is put
        bool snaps;
    } cases[] = {{0.4f, true}, {0.95f, true}, {-0.5f, true}, {1.05f, false}, {2.0f, false}, {-1.2f, false}};
    for (const auto& c : cases) {
        auto d = make<StandardImgDeformation>(30, 30, 70, 70, false, true);
        const float left = c.factor * threshold;
        drag(*d, {50, 50}, {50 + left - 30, 50}, 1);
        if (c.snaps) {
            EXPECT_NEAR(d->points[0]->x(), 0, 1e-3) << c.factor;
            EXPECT_NEAR(d->points[2]->x(), 40, 1e-3) << c.factor;
        } else {
            EXPECT_NEAR(d->points[0]->x(), left, 1e-2) << c.factor;
        }
        EXPECT_NEAR(d->points[0]->y(), 30, 1e-3) << c.factor;
    }
}

TEST_F(DeformSnapTest, TheGuideIsDrawnPastGuideAndContentWhileTheMoveLasts)
{
    auto d = make<StandardImgDeformation>(30, 30, 70, 70, false, true);
    pressAndMove(*d, {50, 50}, {50 - 30 + 0.5f * threshold, 50}, 1);
    ASSERT_EQ(d->guideCount, 1);
    const float ext = 48 / zoom;
    ASSERT_EQ(d->guideVertices.size(), 6u);
    EXPECT_NEAR(d->guideVertices[0], 0, 1e-3);
    EXPECT_NEAR(d->guideVertices[1], -ext, 1e-2);
    EXPECT_NEAR(d->guideVertices[3], 0, 1e-3);
    EXPECT_NEAR(d->guideVertices[4], 200 + ext, 1e-2);
    d->touchEnd();
    EXPECT_EQ(d->guideCount, 0);
}

TEST_F(DeformSnapTest, WithTheHostSwitchesOffNothingSnaps)
{
    for (const bool magnetics : {false, true}) {
        auto d = make<StandardImgDeformation>(30, 30, 70, 70, magnetics, false);
        drag(*d, {50, 50}, {50 - 30 + 0.4f * threshold, 50}, 1);
        EXPECT_NEAR(d->points[0]->x(), 0.4f * threshold, 1e-2);
        EXPECT_EQ(d->guideCount, 0);
    }
    // A programmatic press turns snapping off for its gesture.
    auto d = make<StandardImgDeformation>(30, 30, 70, 70, false, true);
    d->snapEnabled = false;
    drag(*d, {50, 50}, {50 - 30 + 0.4f * threshold, 50}, 1);
    EXPECT_NEAR(d->points[0]->x(), 0.4f * threshold, 1e-2);
}

TEST_F(DeformSnapTest, APerspectiveCornerSnapsOntoALineWithinTheDistanceOnly)
{
    for (const auto& [factor, snaps] : {std::pair{0.5f, true}, {1.5f, false}}) {
        auto d = make<DistortionImgDeformation>(30, 30, 70, 70, false, true);
        drag(*d, {30, 30}, {factor * threshold, 60}, 1);
        EXPECT_NEAR(d->points[0]->x(), snaps ? 0.0f : factor * threshold, 1e-2) << factor;
        EXPECT_NEAR(d->points[0]->y(), 60, 1e-2) << factor;
    }
}

TEST_F(DeformSnapTest, ANearlyLevelMoveKeepsItsLevelOnceTheDirectionSnapped)
{
    auto d = make<StandardImgDeformation>(30, 30, 70, 70, true, false);
    const QPointF start = viewOf({50, 50});
    d->touchBegin(float(start.x()), float(start.y()));
    d->touchMove(float(start.x() + 20), float(start.y() + 2));
    EXPECT_NEAR(d->points[0]->y(), 30, 1e-3);
    d->touchMove(float(start.x() + 60), float(start.y() + 5));
    EXPECT_NEAR(d->points[0]->y(), 30, 1e-3);
    EXPECT_NEAR(d->points[0]->x(), canvasOf(start + QPointF(60, 0)).x() - 20, 1e-2);
    d->touchEnd();
}

TEST_F(DeformSnapTest, RotationSnapsToFifteenDegreeSteps)
{
    const struct {
        double degrees;
        float snapped;
        bool axisAligned;
    } cases[] = {{13, 15, false}, {88, 90, true}, {-31, -30, false}};
    for (const auto& c : cases) {
        auto d = make<StandardImgDeformation>(60, 70, 140, 130, true, false);
        const QPointF centre = viewOf({100, 100});
        const QPointF handle = viewOf({140, 70});
        const double r = std::hypot(handle.x() - centre.x(), handle.y() - centre.y());
        const double a0 = std::atan2(handle.y() - centre.y(), handle.x() - centre.x());
        d->touchBegin(float(handle.x()), float(handle.y()));
        ASSERT_EQ(d->pickedIndex, 1);
        for (int i = 1; i <= 4; ++i) {
            const double a = a0 + c.degrees * kPi / 180 * i / 4;
            d->touchMove(float(centre.x() + r * std::cos(a)), float(centre.y() + r * std::sin(a)));
        }
        EXPECT_NEAR(d->angle(), c.snapped, 0.05) << c.degrees;
        EXPECT_EQ(d->axisAligned, c.axisAligned) << c.degrees;
        d->touchEnd();
    }
}

TEST_F(DeformSnapTest, TurnedContentSnapsItsRotationButNotOntoLines)
{
    auto standard = make<StandardImgDeformation>(60, 70, 140, 130, true, true);
    auto free = make<FreeImgDeformation>(60, 70, 140, 130, true, true);
    for (ImgDeformation* d : {static_cast<ImgDeformation*>(standard.get()), static_cast<ImgDeformation*>(free.get())}) {
        // Turn by about 29 degrees with a rotation handle: it snaps to 30.
        const QPointF centre = viewOf({100, 100});
        const QPointF handle = viewOf({140, 70}); // the right top corner turns either
        const double r = std::hypot(handle.x() - centre.x(), handle.y() - centre.y());
        const double a0 = std::atan2(handle.y() - centre.y(), handle.x() - centre.x());
        d->touchBegin(float(handle.x()), float(handle.y()));
        for (int i = 1; i <= 4; ++i) {
            const double a = a0 + 29 * kPi / 180 * i / 4;
            d->touchMove(float(centre.x() + r * std::cos(a)), float(centre.y() + r * std::sin(a)));
        }
        d->touchEnd();
        EXPECT_NEAR(d->angle(), 30, 0.05) << d->points.size();
        // Moved level until its leftmost corner is close to x = 0: no line
        // snap pulls it there (only the level direction shows a guide).
        auto leftmost = [d] {
            double x = d->points[0]->x();
            for (const QPointF* p : d->points)
                x = std::min(x, p->x());
            return x;
        };
        const double shift = -leftmost() + 0.4 * threshold;
        pressAndMove(*d, {100, 100}, {100 + shift, 100}, 1);
        EXPECT_NEAR(leftmost(), 0.4 * threshold, 1e-2) << d->points.size();
        EXPECT_FALSE(d->guideHorizontal.contains(false)) << d->points.size();
        d->touchEnd();
    }
}

TEST_F(DeformSnapTest, APerspectiveSideThatIsNotLevelNeverSnaps)
{
    auto d = make<DistortionImgDeformation>(30, 30, 70, 70, false, true);
    // Tilt the top side, then push it up to y = 0.
    drag(*d, {70, 30}, {70, 20}, 1);
    d->mvpMatrix();
    const QPointF top = *d->points[1];
    pressAndMove(*d, top, top + QPointF(0, -top.y() + 25 + 0.3f * threshold), 1);
    ASSERT_EQ(d->pickedIndex, 1);
    EXPECT_EQ(d->guideCount, 0);
    d->touchEnd();

    // A level side does snap.
    auto level = make<DistortionImgDeformation>(30, 30, 70, 70, false, true);
    drag(*level, {50, 30}, {50, 0.5f * threshold}, 1);
    EXPECT_NEAR(level->points[0]->y(), 0, 1e-2);
    EXPECT_NEAR(level->points[2]->y(), 0, 1e-2);
}

TEST_F(DeformSnapTest, ScalingOntoALineKeepsTheProportions)
{
    auto d = make<StandardImgDeformation>(40, 30, 80, 60, false, true); // 4 : 3 about (60, 45)
    // Along the diagonal until the right edge is just short of x = 100.
    const float grow = (100 - 0.5f * threshold - 80) / 20;
    drag(*d, {80, 60}, {80 + 20 * grow, 60 + 15 * grow}, 1);
    const QPointF p0 = *d->points[0], p2 = *d->points[2];
    EXPECT_NEAR(p2.x(), 100, 1e-2);
    EXPECT_NEAR((p2.x() - p0.x()) / (p2.y() - p0.y()), 4.0 / 3.0, 1e-3);
    EXPECT_NEAR((p0.x() + p2.x()) / 2, 60, 1e-2) << "scaled about the centre";
}

} // namespace
} // namespace orv::test
