// The pen settings' pressure test pad: pressure through the common curve,
// device kinds, release and touch, and the log line of each mouse phase.
#include "manager/CommonSettingManager.h"
#include "paint/PressureTestPad.h"

#include <QMouseEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QStringList>
#include <QTabletEvent>
#include <QTouchEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace {

using orv::app::CommonSettingManager;
using orv::app::PressureTestPad;

struct PadDevices {
    QPointingDevice pen{QStringLiteral("pad pen"), 9401, QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3};
    QPointingDevice eraser{QStringLiteral("pad eraser"), 9402, QInputDevice::DeviceType::Stylus,
                           QPointingDevice::PointerType::Eraser,
                           QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3};
    QPointingDevice mouse{QStringLiteral("pad mouse"), 9403, QInputDevice::DeviceType::Mouse,
                          QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3};
    QPointingDevice touch{QStringLiteral("pad screen"), 9404, QInputDevice::DeviceType::TouchScreen,
                          QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0};
};

// Kept for the process: Qt's device registry may still point at them.
PadDevices& padDevices()
{
    static PadDevices* d = new PadDevices;
    return *d;
}

// The info lines the pad writes while it lives.
class PadLogCapture {
public:
    PadLogCapture()
    {
        std::lock_guard<std::mutex> lock(mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(&PadLogCapture::handler);
    }
    ~PadLogCapture() { qInstallMessageHandler(m_previous); }
    QStringList padLines() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return lines().filter(QStringLiteral("[PressureTestPad]"));
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        std::lock_guard<std::mutex> lock(mutex());
        lines().append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

class Pad : public ::testing::Test {
protected:
    void TearDown() override { setCurve([](double x) { return x; }); }

    static void setCurve(double (*f)(double))
    {
        CommonSettingManager::PressTable table;
        for (int i = 0; i < CommonSettingManager::kPressTableSize; ++i)
            table[i] = float(f(i / double(CommonSettingManager::kPressTableSize - 1)));
        CommonSettingManager::instance()->setPressTable(table);
    }

    // A mouse event as the pad gets it from a pen or a mouse; a pen's point
    // carries its pressure.
    void send(QEvent::Type type, const QPointingDevice& device, double pressure, QPointF pos, quint64 time)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, pos, pos, button, buttons, Qt::NoModifier, &device);
        event.setTimestamp(time);
        if (device.type() == QInputDevice::DeviceType::Stylus) {
            QTabletEvent tablet(QEvent::TabletMove, &device, pos, pos, pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                                button, buttons);
            event.point(0) = tablet.points().first();
        }
        event.setAccepted(false);
        QCoreApplication::sendEvent(&pad, &event);
        lastAccepted = event.isAccepted();
    }

    PressureTestPad pad;
    bool lastAccepted = false;
};

TEST_F(Pad, PressDeviceAndPressureFollowTheDeviceAndTheCurve)
{
    struct Case {
        const char* what;
        const QPointingDevice* device;
        double raw;
        double (*curve)(double);
        int pressure;
        const char* type;
        bool stylus;
    };
    const Case cases[] = {
        {"pen, straight curve", &padDevices().pen, 0.456, [](double x) { return x; }, 46, "Stylus", true},
        {"pen, squared curve", &padDevices().pen, 0.5, [](double x) { return x * x; }, 25, "Stylus", true},
        {"eraser end", &padDevices().eraser, 0.5, [](double x) { return x; }, 50, "Eraser", true},
        {"mouse ignores the curve", &padDevices().mouse, 1.0, [](double x) { return x * x; }, 100, "Mouse", false},
    };
    quint64 time = 1000;
    for (const Case& c : cases) {
        setCurve(c.curve);
        send(QEvent::MouseButtonPress, *c.device, c.raw, QPointF(10, 10), time += 1000);
        EXPECT_TRUE(lastAccepted) << c.what;
        EXPECT_TRUE(pad.pressed()) << c.what;
        EXPECT_EQ(pad.pressure(), c.pressure) << c.what;
        EXPECT_EQ(pad.deviceType(), QString::fromLatin1(c.type)) << c.what;
        EXPECT_EQ(pad.isStylus(), c.stylus) << c.what;
        send(QEvent::MouseButtonRelease, *c.device, 0, QPointF(10, 10), time += 10);
    }
}

TEST_F(Pad, MovesLogOnlyBigStepsAndReleaseClearsTheDevice)
{
    PadLogCapture log;
    QSignalSpy stylusChanged(&pad, &PressureTestPad::isStylusChanged);
    send(QEvent::MouseButtonPress, padDevices().pen, 0.30, QPointF(5, 5), 5000);
    ASSERT_EQ(log.padLines().size(), 1);
    const QString press = log.padLines().first();
    EXPECT_TRUE(press.contains(QStringLiteral("phase=\"press\""))) << press.toStdString();
    EXPECT_TRUE(press.contains(QStringLiteral("deviceName=\"pad pen\""))) << press.toStdString();
    EXPECT_TRUE(press.contains(QStringLiteral("deviceType=\"Stylus\"("))) << press.toStdString();
    EXPECT_TRUE(press.contains(QStringLiteral("nextPressure=30 previousPressure=0"))) << press.toStdString();

    send(QEvent::MouseMove, padDevices().pen, 0.45, QPointF(6, 6), 5010);
    EXPECT_EQ(pad.pressure(), 45);
    EXPECT_EQ(log.padLines().size(), 1) << "a step below 20 is not logged";
    send(QEvent::MouseMove, padDevices().pen, 0.70, QPointF(7, 7), 5020);
    EXPECT_EQ(pad.pressure(), 70);
    ASSERT_EQ(log.padLines().size(), 2);
    EXPECT_TRUE(log.padLines().last().contains(QStringLiteral("phase=\"move-transition\"")));

    send(QEvent::MouseButtonRelease, padDevices().pen, 0, QPointF(7, 7), 5030);
    EXPECT_TRUE(lastAccepted);
    EXPECT_FALSE(pad.pressed());
    EXPECT_EQ(pad.pressure(), 0);
    EXPECT_TRUE(pad.deviceType().isEmpty());
    EXPECT_FALSE(pad.isStylus());
    EXPECT_EQ(stylusChanged.count(), 2);
    EXPECT_TRUE(log.padLines().last().contains(QStringLiteral("phase=\"release\"")));

    // Not pressed: a move is left to others.
    send(QEvent::MouseMove, padDevices().mouse, 0, QPointF(50, 50), 9000);
    EXPECT_FALSE(lastAccepted);
}

TEST_F(Pad, AMouseEchoOfThePenIsLoggedAndChangesNothing)
{
    PadLogCapture log;
    send(QEvent::MouseButtonPress, padDevices().pen, 0.40, QPointF(20, 20), 7000);
    ASSERT_EQ(pad.pressure(), 40);
    // While the pen is down, the system's mouse copy of it is swallowed.
    send(QEvent::MouseButtonPress, padDevices().mouse, 0, QPointF(20, 20), 7005);
    EXPECT_TRUE(lastAccepted);
    EXPECT_EQ(pad.pressure(), 40);
    EXPECT_EQ(pad.deviceType(), QStringLiteral("Stylus"));
    ASSERT_EQ(log.padLines().size(), 2);
    EXPECT_TRUE(log.padLines().last().contains(QStringLiteral("phase=\"ignored-compatibility\"")));
    EXPECT_TRUE(log.padLines().last().contains(QStringLiteral("nextPressure=40")));
    send(QEvent::MouseButtonRelease, padDevices().pen, 0, QPointF(20, 20), 7010);
    EXPECT_FALSE(pad.pressed());
}

TEST_F(Pad, AFingerWithoutPressureReportsFullPressureUntilItLifts)
{
    auto touch = [&](QEvent::Type type, QEventPoint::State state) {
        QEventPoint point(1, state, QPointF(3, 3), QPointF(3, 3));
        QTouchEvent event(type, &padDevices().touch, Qt::NoModifier, {point});
        event.setAccepted(false);
        QCoreApplication::sendEvent(&pad, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(touch(QEvent::TouchBegin, QEventPoint::Pressed));
    EXPECT_TRUE(pad.pressed());
    EXPECT_EQ(pad.deviceType(), QStringLiteral("Touch"));
    EXPECT_EQ(pad.pressure(), 100);
    EXPECT_FALSE(pad.isStylus());
    EXPECT_TRUE(touch(QEvent::TouchEnd, QEventPoint::Released));
    EXPECT_FALSE(pad.pressed());
    EXPECT_EQ(pad.pressure(), 0);
    EXPECT_TRUE(pad.deviceType().isEmpty());

    QTouchEvent empty(QEvent::TouchUpdate, &padDevices().touch, Qt::NoModifier, QList<QEventPoint>());
    empty.setAccepted(false);
    QCoreApplication::sendEvent(&pad, &empty);
    EXPECT_FALSE(empty.isAccepted());
}

} // namespace
