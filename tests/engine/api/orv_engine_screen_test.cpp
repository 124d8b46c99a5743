#include "api/OrvEngine.h"

#include "PaintEngine.h"
#include "../paint_engine/log_capture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

// Runs with the Xvfb screen of the test run.
TEST(OrvEngineScreen, MoveThinningFollowsTheLargerScreenSide)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const float side = float(std::max(screen->geometry().width(), screen->geometry().height()));
    EXPECT_FLOAT_EQ(OrvEngine::calcDDXZFilterDist(0.2f), side * 0.1f * 0.2f);
}

TEST(OrvEngineScreen, DeviceReportDescribesThePrimaryScreen)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QString report = OrvEngine::getBaseDeviceInfo();
    EXPECT_TRUE(report.contains(QStringLiteral("逻辑分辨率: %1x%2  物理尺寸: ")
                                    .arg(screen->geometry().width()).arg(screen->geometry().height())))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("物理DPI: ")));
    EXPECT_FALSE(report.contains(QStringLiteral("共检测到"))); // one screen: no count line
}

TEST(OrvEngineScreen, MonitorProfileLookupOnLinuxFallsBackToTheDefault)
{
    QWindow window;
    LogCapture log;
    EXPECT_TRUE(PaintEngine::getCurrentMonitorIccProfile(&window).isEmpty()); // not shown yet: no handle
    EXPECT_TRUE(log.contains(QStringLiteral("stage=null-hwnd")));
    window.create();
    EXPECT_TRUE(PaintEngine::getCurrentMonitorIccProfile(&window).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("stage=query-profile-length device=%1").arg(window.screen()->name())));
}
