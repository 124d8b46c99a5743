// Expected values worked out by hand from the rectangle and point rules.
#include "OrvGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

namespace {
void expectRect(const OrvRect& r, float l, float t, float rr, float b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

static_assert(std::is_trivially_copyable_v<OrvRect> && std::is_trivially_copyable_v<OrvPoint> &&
              std::is_trivially_copyable_v<StrokeEdge> && std::is_trivially_copyable_v<OrvIntRect>);
static_assert(sizeof(OrvPoint) == 8 * sizeof(float) && sizeof(StrokeEdge) == 5 * sizeof(double));

TEST(OrvRectTest, DefaultIsEmptyAndContainsNothing)
{
    OrvRect r;
    expectRect(r, 0, 0, 0, 0);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_FALSE(r.contains(0, 0));
    r.unite(1, 2, 3, 4);
    expectRect(r, 1, 2, 3, 4);
}

TEST(OrvRectTest, ContainsAllFourCornersOfANonEmptyRect)
{
    const OrvRect r(0, 0, 10, 5);
    for (auto [x, y] : {std::pair{0.f, 0.f}, {10.f, 0.f}, {0.f, 5.f}, {10.f, 5.f}, {5.f, 2.f}})
        EXPECT_TRUE(r.contains(x, y)) << x << "," << y;
    EXPECT_FALSE(r.contains(10.001f, 5));
    EXPECT_FALSE(r.contains(-0.001f, 0));
    EXPECT_FALSE(OrvRect(0, 0, 0, 10).contains(0, 5)) << "zero width is empty";
}

struct IntersectCase {
    const char* name;
    OrvRect a;
    OrvRect b;
    bool intersects;
    OrvRect result; // a after intersect
};

class OrvRectIntersectTest : public ::testing::TestWithParam<IntersectCase> {};

TEST_P(OrvRectIntersectTest, EdgeRulesForFloatAndIntRects)
{
    const auto& c = GetParam();
    EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    OrvRect a = c.a;
    EXPECT_EQ(a.intersect(c.b), c.intersects);
    expectRect(a, c.result.left, c.result.top, c.result.right, c.result.bottom);

    OrvIntRect ia(int(c.a.left), int(c.a.top), int(c.a.right), int(c.a.bottom));
    const int l = int(c.b.left), t = int(c.b.top), r = int(c.b.right), b = int(c.b.bottom);
    EXPECT_EQ(ia.intersects(l, t, r, b), c.intersects);
    EXPECT_EQ(ia.intersect(l, t, r, b), c.intersects);
    EXPECT_EQ(ia.left, int(c.result.left));
    EXPECT_EQ(ia.top, int(c.result.top));
    EXPECT_EQ(ia.right, int(c.result.right));
    EXPECT_EQ(ia.bottom, int(c.result.bottom));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrvRectIntersectTest,
    ::testing::Values(
        IntersectCase{"overlap", {0, 0, 10, 10}, {5, -5, 20, 8}, true, {5, 0, 10, 8}},
        IntersectCase{"touchingEdge", {0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 10, 10}},
        IntersectCase{"touchingCorner", {0, 0, 10, 10}, {10, 10, 20, 20}, false, {0, 0, 10, 10}},
        IntersectCase{"disjoint", {0, 0, 10, 10}, {11, 11, 20, 20}, false, {0, 0, 10, 10}},
        IntersectCase{"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
        // Only opposite edges are compared, so an inverted argument passes
        // and leaves an empty result.
        IntersectCase{"invertedArgument", {0, 0, 10, 10}, {5, 5, 3, 3}, true, {5, 5, 3, 3}}),
    [](const auto& info) { return info.param.name; });

struct UniteCase {
    const char* name;
    OrvRect a;
    OrvRect b;
    OrvRect result;
};

class OrvRectUniteTest : public ::testing::TestWithParam<UniteCase> {};

TEST_P(OrvRectUniteTest, GrowsOnlyOutwardAndIgnoresEmptyArguments)
{
    const auto& c = GetParam();
    OrvRect a = c.a;
    a.unite(c.b);
    expectRect(a, c.result.left, c.result.top, c.result.right, c.result.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrvRectUniteTest,
    ::testing::Values(UniteCase{"grows", {0, 0, 10, 10}, {-5, 2, 4, 20}, {-5, 0, 10, 20}},
                      UniteCase{"emptyArgument", {0, 0, 10, 10}, {5, 5, 5, 9}, {0, 0, 10, 10}},
                      UniteCase{"invertedArgument", {0, 0, 10, 10}, {20, 20, -5, -5}, {0, 0, 10, 10}},
                      UniteCase{"emptySelfTakesArgument", {3, 3, 1, 1}, {-1, -2, 1, 2}, {-1, -2, 1, 2}},
                      UniteCase{"inside", {0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}}),
    [](const auto& info) { return info.param.name; });

TEST(OrvPointTest, ConstructorArgumentOrderIsRotationThenTiltThenSecondaryPressure)
{
    const OrvPoint p(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(p.pressure, 3);
    EXPECT_EQ(p.rotAngle, 4);
    EXPECT_EQ(p.tiltAngle, 5);
    EXPECT_EQ(p.secondaryPressure, 6);
    EXPECT_EQ(p.mainTaper, 1.0f);
    EXPECT_EQ(p.assistTaper, 1.0f);

    const OrvPoint d;
    EXPECT_EQ(d.secondaryPressure, -1.0f);
    EXPECT_EQ(d.rotAngle, 0.0f);
    EXPECT_EQ(d.mainTaper, 1.0f);
}

TEST(OrvPointTest, SixValueSetKeepsTaperButCopyTakesIt)
{
    OrvPoint p(0, 0);
    p.mainTaper = 0.25f;
    p.assistTaper = 0.5f;
    p.set(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(p.mainTaper, 0.25f);
    EXPECT_EQ(p.assistTaper, 0.5f);
    EXPECT_EQ(p.rotAngle, 4);
    EXPECT_EQ(p.tiltAngle, 5);

    OrvPoint q;
    q.set(p);
    EXPECT_EQ(q.mainTaper, 0.25f);
    EXPECT_EQ(q.assistTaper, 0.5f);
    const OrvPoint r(p);
    EXPECT_EQ(r.assistTaper, 0.5f);
}

TEST(OrvPointTest, ValueAtMapsIndicesToFields)
{
    OrvPoint p(10, 20, 30, 0, 0, -1);
    p.mainTaper = 0.3f;
    p.assistTaper = 0.7f;
    const struct {
        int index;
        float* field;
    } cases[] = {{0, &p.x}, {1, &p.y}, {2, &p.pressure}, {3, &p.mainTaper}, {4, &p.assistTaper},
                 {7, &p.assistTaper}, {-1, &p.assistTaper}};
    for (const auto& c : cases)
        EXPECT_EQ(&p.valueAt(c.index), c.field) << c.index;
    p.valueAt(1) = 99;
    EXPECT_EQ(p.y, 99);
}

TEST(OrvPointTest, VectorOperationsUseXYAndPressureOnly)
{
    const OrvPoint n = OrvPoint(3, 0, 4).normalized();
    EXPECT_EQ(n.x, 0.6f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.pressure, 0.8f);

    const OrvPoint c = OrvPoint(1, 0, 0).cross(OrvPoint(0, 1, 0));
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.pressure, 1);
    const OrvPoint c2 = OrvPoint(2, 3, 4).cross(OrvPoint(5, 6, 7)); // (3*7-4*6, 4*5-2*7, 2*6-3*5)
    EXPECT_EQ(c2.x, -3);
    EXPECT_EQ(c2.y, 6);
    EXPECT_EQ(c2.pressure, -3);

    OrvPoint p(1, 2, 3, 9, 9, 9);
    p.mainTaper = 0.5f;
    const OrvPoint s = p.scaled(2);
    EXPECT_EQ(s.x, 2);
    EXPECT_EQ(s.pressure, 6);
    EXPECT_EQ(s.rotAngle, 0) << "new points carry no angles";
    EXPECT_EQ(s.secondaryPressure, -1);
    EXPECT_EQ(s.mainTaper, 1.0f);

    const OrvPoint v = p.vectorTo(OrvPoint(4, 6, 5));
    EXPECT_EQ(v.x, 3);
    EXPECT_EQ(v.y, 4);
    EXPECT_EQ(v.pressure, 2);
    EXPECT_EQ(p.distanceTo(4, 6), 5);

    p.add(1, 1, 1);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.pressure, 4);
    EXPECT_EQ(p.rotAngle, 9);
}

TEST(OrvPointTest, NormalizedZeroVectorIsNaN)
{
    const OrvPoint n = OrvPoint(0, 0, 0).normalized();
    EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.pressure));
}

TEST(OrvPointTest, ScratchIsOneSharedPointKeepingTaper)
{
    OrvPoint& a = OrvPoint::scratch(1, 2, 3);
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.secondaryPressure, -1);
    a.mainTaper = 0.5f;
    a.rotAngle = 7;
    OrvPoint& b = OrvPoint::scratch(4, 5, 6);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b.x, 4);
    EXPECT_EQ(b.rotAngle, 0);
    EXPECT_EQ(b.mainTaper, 0.5f);
    b.mainTaper = 1.0f;
}

TEST(StrokeEdgeTest, SetTakesFieldOrder)
{
    StrokeEdge e;
    e.set(1, 2, 3, 4, 0.5);
    const StrokeEdge copy = e;
    EXPECT_EQ(copy.x1, 1);
    EXPECT_EQ(copy.y1, 2);
    EXPECT_EQ(copy.x2, 3);
    EXPECT_EQ(copy.y2, 4);
    EXPECT_EQ(copy.angle, 0.5);
}
} // namespace
