// The projective matrix of four point pairs: where it puts points, what it
// refuses, and the 4 x 4 form the drawing uses.
#include "PerspectiveMatrix.h"

#include <gtest/gtest.h>

#include <QVector4D>

#include <cmath>
#include <limits>

namespace {

struct Quad {
    const char* name;
    QPointF p[4];
};

const QPointF kSquare[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

// Where the diagonals of q cross: a projective map keeps lines, so the
// centre of the source square lands there.
QPointF diagonalsCross(const QPointF q[4])
{
    const QPointF a = q[0], b = q[2], c = q[1], d = q[3];
    const double den = (b.x() - a.x()) * (d.y() - c.y()) - (b.y() - a.y()) * (d.x() - c.x());
    const double t = ((c.x() - a.x()) * (d.y() - c.y()) - (c.y() - a.y()) * (d.x() - c.x())) / den;
    return a + t * (b - a);
}

TEST(PerspectiveMatrixTest, MapsTheFourCornersAndKeepsLines)
{
    const Quad quads[] = {
        {"identity", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"moved and scaled", {{10, 20}, {60, 20}, {60, 220}, {10, 220}}},
        {"mirrored", {{100, 0}, {0, 0}, {0, 100}, {100, 100}}},
        {"rotated", {{50, 0}, {100, 50}, {50, 100}, {0, 50}}},
        {"perspective", {{20, 10}, {90, 30}, {110, 120}, {-5, 80}}},
    };
    for (const Quad& q : quads) {
        SkMatrix m;
        ASSERT_TRUE(m.setPolyToPoly(kSquare, q.p, 4)) << q.name;
        EXPECT_FLOAT_EQ(m[8], 1.0f) << q.name;
        for (int i = 0; i < 4; ++i) {
            const QPointF mapped = m.mapPoint(kSquare[i]);
            EXPECT_NEAR(mapped.x(), q.p[i].x(), 1e-3) << q.name << " corner " << i;
            EXPECT_NEAR(mapped.y(), q.p[i].y(), 1e-3) << q.name << " corner " << i;
        }
        const QPointF centre = m.mapPoint({50, 50});
        const QPointF cross = diagonalsCross(q.p);
        EXPECT_NEAR(centre.x(), cross.x(), 1e-3) << q.name;
        EXPECT_NEAR(centre.y(), cross.y(), 1e-3) << q.name;
    }
}

TEST(PerspectiveMatrixTest, MapsBetweenTwoArbitraryQuads)
{
    const QPointF src[4] = {{10, 10}, {70, 20}, {80, 90}, {5, 60}};
    const QPointF dst[4] = {{200, 100}, {300, 90}, {320, 250}, {190, 230}};
    SkMatrix m;
    ASSERT_TRUE(m.setPolyToPoly(src, dst, 4));
    QPointF mapped[4] = {src[0], src[1], src[2], src[3]};
    m.mapPoints(mapped, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(mapped[i].x(), dst[i].x(), 1e-2) << i;
        EXPECT_NEAR(mapped[i].y(), dst[i].y(), 1e-2) << i;
    }
}

TEST(PerspectiveMatrixTest, RefusesQuadsNoMatrixCanReachAndStaysAsItWas)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Quad bad[] = {
        {"two corners on one spot", {{0, 0}, {100, 0}, {100, 0}, {0, 100}}},
        {"all on one spot", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}},
        {"three on a line", {{0, 0}, {50, 0}, {100, 0}, {0, 100}}},
        {"all on a line", {{0, 0}, {10, 10}, {20, 20}, {30, 30}}},
        {"nearly on a line", {{0, 0}, {1000, 0.0001}, {2000, 0}, {0, 1000}}},
        {"not a number", {{0, 0}, {nan, 0}, {100, 100}, {0, 100}}},
        {"infinite", {{0, 0}, {100, 0}, {inf, 100}, {0, 100}}},
    };
    const QPointF before[4] = {{1, 2}, {30, 4}, {35, 40}, {2, 33}};
    for (const Quad& q : bad) {
        SkMatrix m;
        ASSERT_TRUE(m.setPolyToPoly(kSquare, before, 4));
        float kept[9];
        for (int i = 0; i < 9; ++i)
            kept[i] = m[i];
        EXPECT_FALSE(m.setPolyToPoly(kSquare, q.p, 4)) << q.name << " as destination";
        EXPECT_FALSE(m.setPolyToPoly(q.p, kSquare, 4)) << q.name << " as source";
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(m[i], kept[i]) << q.name;
        EXPECT_FALSE(SkMatrix::isProjectiveQuad(q.p)) << q.name;
    }
    SkMatrix m;
    EXPECT_FALSE(m.setPolyToPoly(kSquare, kSquare, 3));
    EXPECT_FALSE(m.setPolyToPoly(kSquare, kSquare, 5));
}

TEST(PerspectiveMatrixTest, RectangleBoundsAndTheEmbeddingAgreeWithThePointMap)
{
    const QPointF dst[4] = {{20, 10}, {90, 30}, {110, 120}, {-5, 80}};
    SkMatrix m;
    ASSERT_TRUE(m.setPolyToPoly(kSquare, dst, 4));
    OrvRect bounds;
    m.mapRect(&bounds, OrvRect(0, 0, 100, 100));
    EXPECT_NEAR(bounds.left, -5, 1e-3);
    EXPECT_NEAR(bounds.top, 10, 1e-3);
    EXPECT_NEAR(bounds.right, 110, 1e-3);
    EXPECT_NEAR(bounds.bottom, 120, 1e-3);

    const QMatrix4x4 embedded = m.toMatrix4x4();
    for (const QPointF& p : {QPointF(0, 0), QPointF(25, 75), QPointF(100, 40)}) {
        const QVector4D h = embedded.map(QVector4D(float(p.x()), float(p.y()), 0, 1));
        const QPointF expected = m.mapPoint(p);
        EXPECT_NEAR(h.x() / h.w(), expected.x(), 1e-3);
        EXPECT_NEAR(h.y() / h.w(), expected.y(), 1e-3);
        EXPECT_FLOAT_EQ(h.z(), 0.0f);
    }
}

TEST(PerspectiveMatrixTest, CollapseSendsEveryPointToOne)
{
    SkMatrix m;
    m.setCollapse({7, 9});
    for (const QPointF& p : {QPointF(0, 0), QPointF(-50, 1e4), QPointF(3, 3)})
        EXPECT_EQ(m.mapPoint(p), QPointF(7, 9));
}

} // namespace
