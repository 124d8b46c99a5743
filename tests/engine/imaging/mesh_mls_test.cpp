// The moving-least-squares formula of the mesh warp, against maps whose
// result is known: it reproduces affine maps exactly and follows its
// control points.
#include "MeshWarp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The sixteen points of a 4 x 4 lattice over the rectangle.
std::vector<QPointF> lattice(double l, double t, double r, double b)
{
    std::vector<QPointF> p;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            p.emplace_back(l + (r - l) * j / 3, t + (b - t) * i / 3);
    return p;
}

std::vector<QPointF> samples()
{
    std::vector<QPointF> v;
    for (double y = -20; y <= 220; y += 17.5)
        for (double x = 5; x <= 315; x += 23.25)
            v.emplace_back(x, y);
    return v;
}

TEST(MeshMlsTest, ReproducesAffineMapsAtEveryPoint)
{
    struct Case {
        const char* name;
        double a, b, c, d, tx, ty; // q = (a x + b y + tx, c x + d y + ty)
    };
    const Case cases[] = {
        {"identity", 1, 0, 0, 1, 0, 0},
        {"translation", 1, 0, 0, 1, 12.5, -7},
        {"scale", 2, 0, 0, 0.5, 0, 0},
        {"rotation", std::cos(0.4), -std::sin(0.4), std::sin(0.4), std::cos(0.4), 30, 10},
        {"shear", 1, 0.3, 0, 1, -4, 2},
    };
    const std::vector<QPointF> p = lattice(20, 10, 300, 190);
    MlsScratch scratch;
    for (const Case& c : cases) {
        std::vector<QPointF> q;
        for (const QPointF& pi : p)
            q.emplace_back(c.a * pi.x() + c.b * pi.y() + c.tx, c.c * pi.x() + c.d * pi.y() + c.ty);
        for (const QPointF& v : samples()) {
            const QPointF out = mlsAffineDeform(v, p.data(), q.data(), 16, scratch);
            EXPECT_NEAR(out.x(), c.a * v.x() + c.b * v.y() + c.tx, 0.05) << c.name;
            EXPECT_NEAR(out.y(), c.c * v.x() + c.d * v.y() + c.ty, 0.05) << c.name;
        }
    }
}

TEST(MeshMlsTest, AControlPointFollowsItsHandleExactly)
{
    const std::vector<QPointF> p = lattice(0, 0, 90, 90);
    std::vector<QPointF> q = p;
    q[5] += QPointF(13, -8);
    MlsScratch scratch;
    EXPECT_EQ(mlsAffineDeform(p[5], p.data(), q.data(), 16, scratch), q[5]);
    // Near it, the pull is strong; far away, weak.
    const QPointF near = mlsAffineDeform(p[5] + QPointF(1, 1), p.data(), q.data(), 16, scratch);
    const QPointF far = mlsAffineDeform(p[15] + QPointF(1, 1), p.data(), q.data(), 16, scratch);
    EXPECT_GT(std::hypot(near.x() - p[5].x() - 1, near.y() - p[5].y() - 1), 10);
    EXPECT_LT(std::hypot(far.x() - p[15].x() - 1, far.y() - p[15].y() - 1), 2);
}

TEST(MeshMlsTest, ControlPointsOnOneLineGiveFinitePoints)
{
    // A content rectangle of no width puts every control point on x = 40.
    const std::vector<QPointF> p = lattice(40, 0, 40, 90);
    std::vector<QPointF> q = p;
    for (QPointF& qi : q)
        qi += QPointF(5, 2);
    MlsScratch scratch;
    for (const QPointF& v : samples()) {
        const QPointF out = mlsAffineDeform(v, p.data(), q.data(), 16, scratch);
        ASSERT_TRUE(std::isfinite(out.x()) && std::isfinite(out.y())) << v.x() << "," << v.y();
    }
    const QPointF onLine = mlsAffineDeform({40, 45}, p.data(), q.data(), 16, scratch);
    EXPECT_NEAR(onLine.x(), 45, 0.01);
    EXPECT_NEAR(onLine.y(), 47, 0.01);
}

TEST(MeshMlsTest, HandlesDraggedOntoOneSpotPullEverythingThere)
{
    const std::vector<QPointF> p = lattice(0, 0, 90, 90);
    const std::vector<QPointF> q(16, QPointF(33, 44));
    MlsScratch scratch;
    for (const QPointF& v : samples()) {
        const QPointF out = mlsAffineDeform(v, p.data(), q.data(), 16, scratch);
        EXPECT_NEAR(out.x(), 33, 1e-3);
        EXPECT_NEAR(out.y(), 44, 1e-3);
    }
}

} // namespace
