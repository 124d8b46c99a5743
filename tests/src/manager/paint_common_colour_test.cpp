// The brush colour state the screens keep in the engine, the colour picker
// images, and the wait on the engine.
#include "manager/PaintCommonManager.h"

#include "common_fakes.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace orv::app {
void PaintCommonManagerTestAccess::reset(PaintCommonManager& m)
{
    m.m_useForeColor = true;
    m.m_lastColor = 0;
    m.m_colorChosen = false;
    m.m_lastCircleImage = QImage();
}
} // namespace orv::app

using common_test::FakeBrushManager;
using common_test::ScopedBrushManager;
using orv::app::PaintCommonManager;
using orv::app::PaintCommonManagerTestAccess;

namespace {

class PaintCommonColourTest : public ::testing::Test {
protected:
    void SetUp() override { PaintCommonManagerTestAccess::reset(*m); }
    void TearDown() override { PaintCommonManagerTestAccess::reset(*m); }

    PaintCommonManager* m = PaintCommonManager::instance();
    FakeBrushManager engine;
    ScopedBrushManager installed{&engine};
};

TEST_F(PaintCommonColourTest, PressBeforeAnyColourWasChosenKeepsTheEngineColour)
{
    // The colour the user last painted with, restored by the engine at start.
    engine.fore = 0xFFCC3311u;
    m->checkBrushColor();
    EXPECT_EQ(engine.fore, 0xFFCC3311u);
    EXPECT_EQ(engine.setColorCalls, 0);

    // The colour panel then chooses; a press now keeps the chosen colour.
    m->setBrushColor(QColor(0, 0x80, 0xFF));
    EXPECT_EQ(engine.fore, 0xFF0080FFu);
    m->checkBrushColor();
    EXPECT_EQ(engine.fore, 0xFF0080FFu);
}

TEST_F(PaintCommonColourTest, PressPutsTheChosenColourBackAfterTheEngineDrifted)
{
    m->setColor(true, int(0xFF00FF00u));
    engine.fore = 0xFF0000FFu; // changed behind the screens' back
    m->checkBrushColor();
    EXPECT_EQ(engine.fore, 0xFF00FF00u);
}

TEST_F(PaintCommonColourTest, ColourStateFollowsTheSideInUse)
{
    // Back colour set while the fore side is in use: the engine changes,
    // the remembered colour does not.
    m->setColor(true, int(0xFF101010u));
    m->setColor(false, int(0xFF202020u));
    EXPECT_EQ(engine.back, 0xFF202020u);
    EXPECT_EQ(uint32_t(m->lastColor()), 0xFF101010u);
    engine.fore = 0xFF999999u;
    m->checkBrushColor();
    EXPECT_EQ(engine.fore, 0xFF101010u);
    EXPECT_EQ(engine.back, 0xFF202020u);

    // Switching sides reads the other side's colour from the engine.
    m->setUseForeColor(false);
    EXPECT_FALSE(engine.useFore);
    EXPECT_FALSE(m->useForeColorState());
    EXPECT_EQ(uint32_t(m->lastColor()), 0xFF202020u);
    m->setBrushColor(QColor(0xFF, 0, 0));
    EXPECT_EQ(engine.back, 0xFFFF0000u);
    EXPECT_EQ(engine.fore, 0xFF101010u);

    // The side the engine already has: no engine change, state refreshed.
    const int calls = engine.setUseForeCalls;
    engine.back = 0xFF777777u;
    m->setUseForeColor(false);
    EXPECT_EQ(engine.setUseForeCalls, calls);
    EXPECT_EQ(uint32_t(m->lastColor()), 0xFF777777u);

    EXPECT_EQ(uint32_t(m->getColor(false)), 0xFF777777u);
    EXPECT_FALSE(m->getUseForeColor());
}

TEST(PaintCommonNoEngineTest, ColourCallsWithoutABrushLibraryDoNothing)
{
    PaintCommonManager* m = PaintCommonManager::instance();
    PaintCommonManagerTestAccess::reset(*m);
    ScopedBrushManager none(nullptr);
    m->setBrushColor(QColor(Qt::red));
    m->setColor(true, 5);
    m->setUseForeColor(false);
    m->checkBrushColor();
    EXPECT_EQ(m->getColor(true), 0);
    EXPECT_FALSE(m->colorChosen());
    EXPECT_TRUE(m->useForeColorState());
}

TEST(PaintCommonImagesTest, PickerImagesHaveTheirSizesAndColours)
{
    PaintCommonManager* m = PaintCommonManager::instance();
    const QImage square = m->getSVImage(0.0f);
    ASSERT_EQ(square.size(), QSize(100, 100));
    EXPECT_EQ(square.format(), QImage::Format_RGB32);
    EXPECT_EQ(square.pixel(0, 0), QColor::fromHsvF(0, 0, 1).rgb()); // white top left
    EXPECT_EQ(QColor(square.pixel(99, 0)).red(), 255);
    EXPECT_LT(QColor(square.pixel(99, 0)).green(), 5);
    EXPECT_LT(QColor(square.pixel(50, 99)).value(), 5); // bottom is dark

    const QImage hue = m->getHImage();
    ASSERT_EQ(hue.size(), QSize(360, 20));
    EXPECT_EQ(hue.pixel(120, 0), QColor::fromHsvF(120.0f / 360.0f, 1, 1).rgb());
    EXPECT_EQ(hue.pixel(120, 19), hue.pixel(120, 0));

    const QImage triangle = m->getTriangleSVImage(0.5f);
    EXPECT_EQ(triangle.size(), QSize(150, 150));
    EXPECT_EQ(triangle.format(), QImage::Format_RGB32);
}

TEST(PaintCommonImagesTest, DiscMapsSaturationAndValueBothWays)
{
    PaintCommonManager* m = PaintCommonManager::instance();
    PaintCommonManagerTestAccess::reset(*m);
    // No disc drawn yet: nothing to read.
    EXPECT_EQ(m->getS(0.5f, 0.5f), 0.0f);
    EXPECT_EQ(m->getV(0.5f, 0.5f), 0.0f);

    const QImage disc = m->getCircleSVImage(0.0f);
    ASSERT_EQ(disc.size(), QSize(100, 100));
    // Corners lie outside the disc.
    EXPECT_EQ(disc.pixel(0, 0), QColor(Qt::black).rgb());
    EXPECT_EQ(disc.pixel(99, 99), QColor(Qt::black).rgb());

    EXPECT_EQ(m->getPoint(0.5f, 0.5f, 200.0f), QPointF(100, 100));
    EXPECT_EQ(m->getPoint(1.0f, 0.5f, 200.0f), QPointF(200, 100));

    // A point placed by getPoint reads back its saturation and value.
    const QPointF p = m->getPoint(0.8f, 0.6f, 100.0f);
    EXPECT_NEAR(m->getS(float(p.x() / 100), float(p.y() / 100)), 0.8f, 0.03f);
    EXPECT_NEAR(m->getV(float(p.x() / 100), float(p.y() / 100)), 0.6f, 0.03f);
    // Column 100 is outside the image.
    EXPECT_EQ(m->getS(1.0f, 0.5f), 0.0f);
    EXPECT_EQ(m->getV(0.5f, 1.0f), 0.0f);
}

TEST(PaintCommonWaitTest, WaitEndsWhenDoneAtItsDeadlineOrWhenTheViewChanges)
{
    PaintCommonManager* m = PaintCommonManager::instance();
    std::atomic<bool> answered{false};
    QTimer::singleShot(20, [&] { answered = true; });
    EXPECT_TRUE(m->waitForEngine([&] { return answered.load(); }, 30000));

    // An answer that never comes: the deadline ends the wait.
    EXPECT_FALSE(m->waitForEngine([] { return false; }, 50));

    // The view went away: the answer will never come; the wait gives up
    // long before its deadline.
    int fakeView = 0;
    QTimer::singleShot(20, [&] { m->viewDestroyed(reinterpret_cast<OrvPaint*>(&fakeView)); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(m->waitForEngine([] { return false; }, 600000));
    EXPECT_LT(clock.elapsed(), 600000);
}

} // namespace
