#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "PressureCurve.h"
#include "common/DisplayUnits.h"

#include "BrushModel.pb.h"

#include <gtest/gtest.h>

namespace {

// One dp per pixel, so point speeds read as dp.
bool dpi160(double* dpi)
{
    *dpi = 160;
    return true;
}

class PressTest : public ::testing::Test {
protected:
    void SetUp() override { setScreenDpiQuery(&dpi160); }
    void TearDown() override { setScreenDpiQuery(nullptr); }

    static OrvTouchPoint point(float pressure, int toolType, float speed = 0)
    {
        OrvTouchPoint p;
        p.pressure = pressure;
        p.toolType = toolType;
        p.speed = speed;
        return p;
    }
    OrvGLView::PressResult press(const OrvTouchPoint& p, float zoom = 1, const float* table = nullptr)
    {
        OrvGLView::PressInput in;
        in.brush = &brush;
        in.pressTable = table;
        in.zoom = zoom;
        in.speedLimit = 1000;
        return OrvGLView::computePress(p, in);
    }
    Brush brush;
};

TEST_F(PressTest, PenPressureGoesThroughTheCurveOthersGiveNone)
{
    brush.set_supportpressure(true);
    EXPECT_FLOAT_EQ(press(point(0.5f, 2)).main, 50);
    orv::schema::setCurvePoints(brush, {{0, 0}, {100, 50}});
    EXPECT_NEAR(press(point(0.5f, 2)).main, 25, 0.5);
    EXPECT_FLOAT_EQ(press(point(0.5f, 3)).main, -1); // mouse
    EXPECT_FLOAT_EQ(press(point(0.5f, 4)).main, -1); // eraser end
    EXPECT_FLOAT_EQ(press(point(1.2f, 2)).main, -1);
    EXPECT_FLOAT_EQ(press(point(-0.1f, 2)).main, -1);
}

TEST_F(PressTest, HostTableReplacesTheDevicePressure)
{
    brush.set_supportpressure(true);
    float table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = i == 128 ? 0.25f : 1.0f;
    EXPECT_FLOAT_EQ(press(point(0.5f, 2), 1, table).main, 25); // round(0.5 * 255) = 128
}

TEST_F(PressTest, DualBrushTakesItsOwnCurveWhenIndependent)
{
    brush.set_supportpressure(true);
    brush.set_usedualbrush(true);
    Brush* dual = brush.mutable_dualbrush();
    orv::schema::setCurvePoints(*dual, {{0, 0}, {100, 50}});
    dual->set_pressurecurveindependent(true);
    const OrvGLView::PressResult r = press(point(0.5f, 2));
    EXPECT_FLOAT_EQ(r.main, 50);
    EXPECT_NEAR(r.secondary, 25, 0.5);
    dual->set_pressurecurveindependent(false);
    EXPECT_FLOAT_EQ(press(point(0.5f, 2)).secondary, 50);
}

TEST_F(PressTest, SpeedFactorScalesWithSpeedAndZoom)
{
    brush.set_speedpress(true);
    struct Case {
        float speed, zoom, expected;
    };
    const Case cases[] = {
        {0, 1, 100}, {500, 1, 50}, {2000, 1, 0}, {1000, 1, 0},
        {600, 2, 50},   // 600 / 1.2
        {450, 0.5f, 50}, // 450 / 0.9
    };
    for (const Case& c : cases) {
        const OrvGLView::PressResult r = press(point(1, 3, c.speed), c.zoom);
        EXPECT_NEAR(r.main, c.expected, 0.01) << c.speed << " " << c.zoom;
        EXPECT_NEAR(r.secondary, c.expected, 0.01);
        EXPECT_FLOAT_EQ(r.baseMain, 100);
    }
    // Pen pressure and speed multiply.
    brush.set_supportpressure(true);
    EXPECT_NEAR(press(point(0.5f, 2, 500)).main, 25, 0.01);
}

TEST_F(PressTest, NoBrushGivesNone)
{
    OrvGLView::PressInput in;
    EXPECT_FLOAT_EQ(OrvGLView::computePress(point(0.5f, 2), in).main, -1);
}

} // namespace
