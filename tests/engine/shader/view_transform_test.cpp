#include "ViewTransform.h"
#include "shader_test_support.h"

#include <cmath>

namespace orv {
namespace {

constexpr float kEps = 1e-3f;

TEST(ViewTransformLimitsTest, MaximumZoomFollowsTheScreenAndMinimumTheCanvas)
{
    struct Case {
        int screenMinSide;
        float maxZoom;
    };
    const Case cases[] = {{500, 50}, {504, 50}, {800, 80}, {1000, 100}, {1080, 120}, {1200, 120}, {1600, 150}};
    for (const Case& c : cases) {
        const auto limits = ViewTransform::zoomLimitsFor(c.screenMinSide, 1000, 500, {0.3f, 30});
        EXPECT_EQ(limits.maxZoom, c.maxZoom) << c.screenMinSide;
    }
    const auto limits = ViewTransform::zoomLimitsFor(1080, 1000, 500, {0.3f, 30});
    EXPECT_NEAR(limits.minZoom, 0.0324f, 1e-6);
}

TEST(ViewTransformLimitsTest, NoScreenKeepsTheLimits)
{
    const auto limits = ViewTransform::zoomLimitsFor(0, 1000, 500, {0.3f, 30});
    EXPECT_EQ(limits.minZoom, 0.3f);
    EXPECT_EQ(limits.maxZoom, 30.0f);
}

TEST(ViewTransformLimitsTest, ZoomStopsLieBetweenTheLimits)
{
    const std::vector<float> expected{0.0324f, 0.06f, 0.12f, 0.25f, 0.5f, 0.75f, 1, 2, 3, 4,
                                      5,       6,     7,     8,     12,    16,    32, 64, 120};
    EXPECT_EQ(ViewTransform::zoomStopsFor(0.0324f, 120), expected);
    // A limit equal to a stop appears twice.
    const auto stops = ViewTransform::zoomStopsFor(0.5f, 2);
    EXPECT_EQ(stops, (std::vector<float>{0.5f, 0.5f, 0.75f, 1, 2, 2}));
}

class ViewTransformTest : public ::testing::Test {
protected:
    void SetUp() override { vt.init(1000, 500, 800, 600, 0, 0); }
    void expectRoundTrip(const char* label)
    {
        for (const QPointF p : {QPointF(0, 0), QPointF(1000, 500), QPointF(123.5, 321.25), QPointF(-40, 900)}) {
            const OrvPoint v = vt.canvasToView(float(p.x()), float(p.y()));
            const OrvPoint c = vt.viewToCanvas(v.x, v.y);
            EXPECT_NEAR(c.x, p.x(), kEps) << label;
            EXPECT_NEAR(c.y, p.y(), kEps) << label;
            EXPECT_EQ(c.secondaryPressure, -1.0f);
        }
    }
    ViewTransform vt{nullptr};
};

TEST_F(ViewTransformTest, InitFitsTheCanvasWithTheScreenLimits)
{
    // The test display is 1920 x 1080.
    EXPECT_EQ(vt.maxZoom(), 120.0f);
    EXPECT_NEAR(vt.minZoom(), 0.0324f, 1e-6);
    EXPECT_NEAR(vt.fitScale(), 0.72f, 1e-6);
    EXPECT_NEAR(vt.getScale(), 0.72f, 1e-5);
    const OrvPoint centre = vt.canvasToView(500, 250);
    EXPECT_NEAR(centre.x, 400, kEps);
    EXPECT_NEAR(centre.y, 300, kEps);
    const OrvPoint corner = vt.canvasToView(0, 0);
    EXPECT_NEAR(corner.x, 400 - 500 * 0.72f, kEps);
    EXPECT_NEAR(corner.y, 300 - 250 * 0.72f, kEps);
}

TEST_F(ViewTransformTest, RoundTripHoldsAfterEachKindOfMove)
{
    expectRoundTrip("fit");
    vt.scaleAround(100, 50, 2.5f);
    expectRoundTrip("zoom");
    vt.rotateAround(0.7f, 30, -20);
    expectRoundTrip("rotate");
    vt.translateBy(-33, 71);
    expectRoundTrip("pan");
    float points[] = {10, 20, 300, 400};
    vt.mapCanvasPointsToView(points, 4);
    vt.mapViewPointsToCanvas(points, 4);
    EXPECT_NEAR(points[0], 10, kEps);
    EXPECT_NEAR(points[3], 400, kEps);
}

TEST_F(ViewTransformTest, ZoomAtAPointKeepsThatPointInPlace)
{
    struct Case {
        float x, y, factor;
    };
    for (const Case c : {Case{400, 300, 2}, Case{10, 590, 3}, Case{700, 20, 0.5f}}) {
        const OrvPoint before = vt.viewToCanvas(c.x, c.y);
        vt.scaleAround(c.x, c.y, c.factor);
        const OrvPoint after = vt.canvasToView(before.x, before.y);
        EXPECT_NEAR(after.x, c.x, kEps);
        EXPECT_NEAR(after.y, c.y, kEps);
    }
    EXPECT_NEAR(vt.getScale(), 0.72f * 3, 1e-4);
}

TEST_F(ViewTransformTest, RotationIsReportedAndKeptByAFitThatKeepsIt)
{
    vt.rotateAround(float(M_PI / 6), 0, 0);
    EXPECT_NEAR(vt.getRotationDegrees(), 30, 1e-3);
    vt.scaleAround(400, 300, 4);
    vt.resetScale(1);
    EXPECT_NEAR(vt.getRotationDegrees(), 30, 1e-3);
    EXPECT_NEAR(vt.getScale(), vt.fitScale(), 1e-5);
    vt.resetScale(3);
    EXPECT_NEAR(vt.getRotationDegrees(), 0, 1e-4);
}

TEST_F(ViewTransformTest, CanvasTransformIsRelativeToTheUnpaddedFit)
{
    // Right after the fit the 0.9 margin shows as a scale about the centre.
    const auto fitted = vt.getCanvasTransform();
    const float expected[6] = {0.9f, 0, 0.05f * 1000, 0, 0.9f, 0.05f * 500};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(fitted[i], expected[i], 1e-3) << i;

    vt.setCanvasTransform(1, 1, 0, 0, 0, 0);
    const auto identity = vt.getCanvasTransform();
    const float one[6] = {1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(identity[i], one[i], 1e-4) << i;

    const float c = std::cos(0.4f) * 1.7f, s = std::sin(0.4f) * 1.7f;
    vt.setCanvasTransform(c, c, 35, -12, -s, s);
    const auto back = vt.getCanvasTransform();
    const float want[6] = {c, -s, 35, s, c, -12};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(back[i], want[i], 1e-3) << i;
}

TEST_F(ViewTransformTest, ScrollPositionsReportedAreAFixedPoint)
{
    vt.scaleAround(200, 100, 3);
    vt.rotateAround(0.3f, 10, 10);
    const auto before = vt.getScrollValues(0.1f, 0.2f);
    const OrvPoint anchor = vt.canvasToView(0, 0);
    vt.setScrollValue(before.hPosition, before.vPosition, 0.1f, 0.2f);
    const OrvPoint after = vt.canvasToView(0, 0);
    EXPECT_NEAR(after.x, anchor.x, 1e-2);
    EXPECT_NEAR(after.y, anchor.y, 1e-2);

    // Moving one bar moves only its axis; a negative position leaves it.
    vt.setScrollValue(before.hPosition * 0.5f, -1, 0.1f, 0.2f);
    const OrvPoint moved = vt.canvasToView(0, 0);
    EXPECT_GT(std::fabs(moved.x - anchor.x), 1);
    EXPECT_NEAR(moved.y, anchor.y, 1e-2);
    EXPECT_NEAR(vt.getScrollValues(0.1f, 0.2f).hPosition, before.hPosition * 0.5f, 1e-4);
}

TEST_F(ViewTransformTest, CanvasMatrixPutsCanvasRowZeroAtTheTop)
{
    const QMatrix4x4 m = vt.getCanvasMvp();
    const QPointF topLeft = m.map(QPointF(0, 0));
    const QPointF bottomRight = m.map(QPointF(1000, 500));
    EXPECT_NEAR(topLeft.x(), -1, 1e-6);
    EXPECT_NEAR(topLeft.y(), 1, 1e-6);
    EXPECT_NEAR(bottomRight.x(), 1, 1e-6);
    EXPECT_NEAR(bottomRight.y(), -1, 1e-6);
    const QMatrix4x4 p = ViewTransform::pixelOrtho(64, 32);
    EXPECT_NEAR(p.map(QPointF(0, 0)).y(), 1, 1e-6);
    EXPECT_NEAR(p.map(QPointF(64, 32)).x(), 1, 1e-6);
    EXPECT_NEAR(p.map(QPointF(64, 32)).y(), -1, 1e-6);
}

TEST_F(ViewTransformTest, ImageFitCentresAndContainsTheImage)
{
    vt.setImageFit(200, 200, true);
    float corners[] = {0, 0, 200, 200};
    vt.mapImagePoints(corners, 4);
    EXPECT_NEAR(corners[0], 250, kEps);
    EXPECT_NEAR(corners[1], 0, kEps);
    EXPECT_NEAR(corners[2], 750, kEps);
    EXPECT_NEAR(corners[3], 500, kEps);
    float odd[] = {1, 2, 3};
    vt.mapImagePoints(odd, 3);
    EXPECT_EQ(odd[0], 1);
    EXPECT_EQ(odd[2], 3);
    vt.setImageFit(100, 50, false);
    float vertices[18];
    vt.imageVertices(100, 50, vertices);
    EXPECT_NEAR(vertices[0], 450, kEps);
    EXPECT_NEAR(vertices[1], 225, kEps);
}

TEST(ViewTransformQuadTest, QuadsFollowTheOneVertexOrder)
{
    float v[18];
    ViewTransform::rectToVertices(1, 2, 3, 4, v);
    const float expected[18] = {1, 2, 0, 1, 4, 0, 3, 2, 0, 3, 2, 0, 1, 4, 0, 3, 4, 0};
    EXPECT_TRUE(std::equal(v, v + 18, expected));
    float t[12];
    ViewTransform::rectToTexcoords(OrvRect(10, 0, 20, 5), 100, 100, t);
    const float tex[12] = {0.1f, 1, 0.1f, 0.95f, 0.2f, 1, 0.2f, 1, 0.1f, 0.95f, 0.2f, 0.95f};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(t[i], tex[i], 1e-6) << i;
}

class BlendFuncTest : public test::ShaderGLTest {};

TEST_F(BlendFuncTest, FactorsFollowTheTypeAndLockAlpha)
{
    struct Case {
        int type;
        bool lock;
        GLint srcRgb, dstRgb, srcAlpha, dstAlpha;
    };
    const Case cases[] = {
        {0, false, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {0, true, GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {1, false, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
        {1, true, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
        {2, true, GL_DST_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_SRC_COLOR},
        {3, false, GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {17, false, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    };
    ViewTransform vt(nullptr);
    for (const Case& c : cases) {
        vt.setBlendFunc(c.type, c.lock);
        GLint v[4];
        gl()->glGetIntegerv(GL_BLEND_SRC_RGB, &v[0]);
        gl()->glGetIntegerv(GL_BLEND_DST_RGB, &v[1]);
        gl()->glGetIntegerv(GL_BLEND_SRC_ALPHA, &v[2]);
        gl()->glGetIntegerv(GL_BLEND_DST_ALPHA, &v[3]);
        EXPECT_EQ(v[0], c.srcRgb) << c.type << c.lock;
        EXPECT_EQ(v[1], c.dstRgb) << c.type << c.lock;
        EXPECT_EQ(v[2], c.srcAlpha) << c.type << c.lock;
        EXPECT_EQ(v[3], c.dstAlpha) << c.type << c.lock;
    }
}

} // namespace
} // namespace orv
