// The tablet preference with a switch that behaves as the platform's would,
// the Linux platform layer, and the pen angles of Qt's tablet events.
#include "manager/TabletApiSwitch.h"
#include "manager/TabletInputManager.h"

#include "../helper/settings_sandbox.h"

#include <api/OrvInputEvents.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTabletEvent>

#include <gtest/gtest.h>

#include <memory>

using orv::app::TabletApiSwitch;
using orv::app::TabletInputManager;

namespace {

// A WinTab switch whose state can be stuck, as drivers leave it.
class FakeSwitch : public TabletApiSwitch {
public:
    bool isWinTabEnabled() const override { return winTab; }
    void setWinTabEnabled(bool enabled) override
    {
        ++sets;
        if (!(enabled ? cannotEnable : cannotDisable))
            winTab = enabled;
    }
    bool winTab = false;
    bool cannotEnable = false;
    bool cannotDisable = false;
    int sets = 0;
};

class TabletInputTest : public ::testing::Test {
protected:
    void SetUp() override { settings = sandbox.start(); }

    std::unique_ptr<TabletInputManager> manager(TabletApiSwitch* platform)
    {
        return std::make_unique<TabletInputManager>([platform] { return platform; }, settings.get());
    }

    orv::test::SettingsSandbox sandbox;
    std::unique_ptr<SettingsHelper> settings;
    FakeSwitch platform;
};

TEST_F(TabletInputTest, LinuxHasNoSwitchAndSaysSo)
{
    EXPECT_EQ(orv::app::platformTabletApiSwitch(), nullptr);
    settings->saveTabletInputApi(1);
    TabletInputManager m({}, settings.get());
    QSignalSpy errors(&m, &TabletInputManager::lastErrorCodeChanged);
    m.initialize();
    EXPECT_FALSE(m.switchSupported());
    EXPECT_EQ(m.lastErrorCode(), QStringLiteral("platform_integration_unavailable"));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(m.preferredApi(), TabletInputManager::WindowsInk);
    EXPECT_EQ(m.activeApi(), TabletInputManager::WindowsInk);
    EXPECT_FALSE(m.restartRequired());
    // The saved choice stays for a platform that can honour it.
    EXPECT_EQ(settings->getTabletInputApi(), 1);

    m.refreshActiveApi();
    EXPECT_EQ(m.lastErrorCode(), QStringLiteral("platform_integration_unavailable"));
    // A preference is still recorded for the next start.
    m.requestPreferredApi(TabletInputManager::WinTab);
    EXPECT_EQ(m.preferredApi(), TabletInputManager::WinTab);
    EXPECT_EQ(m.lastErrorCode(), QString());
    EXPECT_TRUE(m.restartRequired());
    EXPECT_EQ(settings->getTabletInputApi(), 1);
    QCoreApplication::instance()->removeEventFilter(&m);
}

// Start-up with each saved value and platform behaviour.
TEST_F(TabletInputTest, StartupAppliesTheSavedChoice)
{
    struct Case {
        const char* name;
        int saved; // -1: no key
        bool winTabAtStart, cannotEnable, cannotDisable;
        TabletInputManager::TabletInputApi preferred, active;
        bool restart;
        const char* error;
        int savedAfter;
    };
    const Case cases[] = {
        {"no value, ink works", -1, false, false, false, TabletInputManager::WindowsInk,
         TabletInputManager::WindowsInk, false, "", -1},
        {"no value, WinTab stuck on", -1, true, false, true, TabletInputManager::WindowsInk,
         TabletInputManager::WinTab, true, "switch_failed", -1},
        {"WinTab saved, not available", 1, false, true, false, TabletInputManager::WindowsInk,
         TabletInputManager::WindowsInk, false, "wintab_unavailable", 0},
        {"WinTab saved, switched on", 1, false, false, false, TabletInputManager::WinTab, TabletInputManager::WinTab,
         false, "", 1},
        {"ink saved, WinTab stuck on", 0, true, false, true, TabletInputManager::WindowsInk,
         TabletInputManager::WinTab, true, "switch_failed", 1},
        {"odd value reads as ink", 7, true, false, false, TabletInputManager::WindowsInk,
         TabletInputManager::WindowsInk, false, "", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings = sandbox.start();
        if (c.saved != -1)
            settings->saveTabletInputApi(c.saved);
        FakeSwitch fake;
        fake.winTab = c.winTabAtStart;
        fake.cannotEnable = c.cannotEnable;
        fake.cannotDisable = c.cannotDisable;
        auto m = manager(&fake);
        m->initialize();
        EXPECT_TRUE(m->switchSupported());
        EXPECT_EQ(m->preferredApi(), c.preferred);
        EXPECT_EQ(m->activeApi(), c.active);
        EXPECT_EQ(m->restartRequired(), c.restart);
        EXPECT_EQ(m->lastErrorCode(), QLatin1String(c.error));
        EXPECT_EQ(settings->getTabletInputApi(), c.savedAfter);
        QCoreApplication::instance()->removeEventFilter(m.get());
    }
}

TEST_F(TabletInputTest, RequestedPreferenceWaitsForTheNextStart)
{
    auto m = manager(&platform);
    m->initialize();
    QSignalSpy preferred(m.get(), &TabletInputManager::preferredApiChanged);
    QSignalSpy restart(m.get(), &TabletInputManager::restartRequiredChanged);
    QSignalSpy active(m.get(), &TabletInputManager::activeApiChanged);

    m->requestPreferredApi(2);
    m->requestPreferredApi(-1);
    EXPECT_EQ(settings->getTabletInputApi(), -1);
    EXPECT_EQ(preferred.count(), 0);

    const int setsBefore = platform.sets;
    m->requestPreferredApi(TabletInputManager::WinTab);
    EXPECT_EQ(m->preferredApi(), TabletInputManager::WinTab);
    EXPECT_EQ(m->activeApi(), TabletInputManager::WindowsInk);
    EXPECT_TRUE(m->restartRequired());
    EXPECT_EQ(settings->getTabletInputApi(), 1);
    EXPECT_EQ(platform.sets, setsBefore);
    EXPECT_EQ(preferred.count(), 1);
    EXPECT_EQ(restart.count(), 1);

    // The same request again is stored again but changes nothing.
    settings->saveTabletInputApi(0);
    m->requestPreferredApi(TabletInputManager::WinTab);
    EXPECT_EQ(settings->getTabletInputApi(), 1);
    EXPECT_EQ(preferred.count(), 1);
    EXPECT_EQ(restart.count(), 1);

    // The platform switched by other means: refreshing sees it.
    platform.winTab = true;
    m->refreshActiveApi();
    EXPECT_EQ(m->activeApi(), TabletInputManager::WinTab);
    EXPECT_FALSE(m->restartRequired());
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(restart.count(), 2);
    QCoreApplication::instance()->removeEventFilter(m.get());
}

TEST(TabletAngles, TiltAngleAndDirection)
{
    struct Case {
        qreal xTilt, yTilt;
        float angle, direction;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {90, 0, 89.9f, 90},
        {-90, 0, 89.9f, -90},
        {0, 45, 45, 180},
        {0, -30, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xTilt << "," << c.yTilt);
        float angle = -1, direction = -1;
        TabletInputManager::tiltAngles(c.xTilt, c.yTilt, &angle, &direction);
        EXPECT_NEAR(angle, c.angle, 1e-3);
        EXPECT_NEAR(direction, c.direction, 1e-3);
    }
}

// The filter sees the application's tablet events; a mouse event Qt makes
// from the same pen sample gets the pen's angles, anything else zeros.
TEST_F(TabletInputTest, PenAnglesReachEventsOfTheSameSample)
{
    auto m = manager(&platform);
    m->initialize();
    QPointingDevice pen(QStringLiteral("test pen"), 7001, QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure
                            | QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt
                            | QInputDevice::Capability::Rotation,
                        1, 3);
    QObject target;
    const QPointF at(10, 10);
    QTabletEvent tablet(QEvent::TabletMove, &pen, at, at, 0.5, 90, 0, 0, 33.0, 0, Qt::NoModifier, Qt::LeftButton,
                        Qt::LeftButton);
    tablet.setTimestamp(1234);
    QCoreApplication::sendEvent(&target, &tablet);

    QMouseEvent fromPen(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier,
                        Qt::MouseEventSynthesizedBySystem, &pen);
    fromPen.setTimestamp(1234);
    OrvTouchPoint point;
    point.tilt = point.azimuth = point.rotation = -5;
    m->fillTabletAngles(&fromPen, point);
    EXPECT_NEAR(point.tilt, 89.9f, 1e-3);
    EXPECT_NEAR(point.azimuth, 90.0f, 1e-3);
    EXPECT_NEAR(point.rotation, 33.0f, 1e-3);

    QMouseEvent later(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier,
                      Qt::MouseEventSynthesizedBySystem, &pen);
    later.setTimestamp(1235);
    m->fillTabletAngles(&later, point);
    EXPECT_EQ(point.tilt, 0.0f);
    EXPECT_EQ(point.rotation, 0.0f);

    QMouseEvent mouse(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    mouse.setTimestamp(1234);
    m->fillTabletAngles(&mouse, point);
    EXPECT_EQ(point.tilt, 0.0f);

    // Out of proximity the pen is forgotten.
    m->fillTabletAngles(&fromPen, point);
    EXPECT_GT(point.tilt, 0.0f);
    QTabletEvent leave(QEvent::TabletLeaveProximity, &pen, at, at, 0, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::NoButton,
                       Qt::NoButton);
    QCoreApplication::sendEvent(&target, &leave);
    m->fillTabletAngles(&fromPen, point);
    EXPECT_EQ(point.tilt, 0.0f);
    EXPECT_EQ(point.azimuth, 0.0f);
    QCoreApplication::instance()->removeEventFilter(m.get());
}

} // namespace
