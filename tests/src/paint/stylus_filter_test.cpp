// The pen's mouse-echo filter: mouse events from other devices that follow a
// pen event closely are dropped, up to the release that ends them.
#include "paint/StylusMouseFilter.h"

#include "mouse_buttons.h"

#include <QMouseEvent>
#include <QPointingDevice>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using orv::app::StylusMouseFilter;

namespace {

struct StylusDevices {
    QPointingDevice pen{QStringLiteral("test pen"), 9101, QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position
                            | QInputDevice::Capability::Pressure,
                        1, 3};
    QPointingDevice mouse{QStringLiteral("test mouse"), 9102, QInputDevice::DeviceType::Mouse,
                          QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3};
};

// Made once and kept: Qt's device registry may still point at them at exit.
StylusDevices& stylusDevices()
{
    static StylusDevices* d = new StylusDevices;
    return *d;
}

enum class Dev { Pen, Mouse };

struct Step {
    Dev dev;
    QEvent::Type type;
    quint64 time;
    QPointF global;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    bool ignored; // expected answer
};

std::unique_ptr<QMouseEvent> makeEvent(const Step& s)
{
    const QPointingDevice* device = s.dev == Dev::Pen ? &stylusDevices().pen : &stylusDevices().mouse;
    auto e = std::make_unique<QMouseEvent>(s.type, s.global, s.global, s.global, s.button, s.buttons,
                                           Qt::NoModifier, device);
    e->setTimestamp(s.time);
    return e;
}

void run(StylusMouseFilter& filter, const std::vector<Step>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        auto e = makeEvent(steps[i]);
        EXPECT_EQ(filter.shouldIgnore(e.get()), steps[i].ignored) << "step " << i;
    }
}

constexpr auto Press = QEvent::MouseButtonPress;
constexpr auto Move = QEvent::MouseMove;
constexpr auto Release = QEvent::MouseButtonRelease;
constexpr auto Dbl = QEvent::MouseButtonDblClick;
using orv::test::buttons::L;
using orv::test::buttons::No;
using orv::test::buttons::R;

// A pen stroke at (100, 100) that ended at time 1000.
std::vector<Step> penStroke()
{
    return {
        {Dev::Pen, Press, 900, {100, 100}, L, L, false},
        {Dev::Pen, Move, 950, {100, 100}, No, L, false},
        {Dev::Pen, Release, 1000, {100, 100}, L, No, false},
    };
}

} // namespace

TEST(StylusMouseFilterTest, EchoWindowFollowsTheLastPenEvent)
{
    struct Case {
        const char* name;
        std::vector<Step> after; // steps after the pen stroke
    };
    const std::vector<Case> cases = {
        {"close move dropped", {{Dev::Mouse, Move, 1100, {105, 100}, No, No, true}}},
        {"late move passes and closes the window",
         {{Dev::Mouse, Move, 1200, {105, 100}, No, No, false}, {Dev::Mouse, Move, 1201, {105, 100}, No, No, false}}},
        {"far move passes and closes the window",
         {{Dev::Mouse, Move, 1100, {120, 100}, No, No, false}, {Dev::Mouse, Move, 1101, {100, 100}, No, No, false}}},
        {"echo press, its far moves and release dropped, then reset",
         {{Dev::Mouse, Press, 1050, {102, 100}, L, L, true},
          {Dev::Mouse, Move, 1400, {300, 300}, No, L, true},
          {Dev::Mouse, Release, 1500, {300, 300}, L, No, true},
          {Dev::Mouse, Move, 1501, {300, 300}, No, No, false}}},
        {"double click counts as a press", {{Dev::Mouse, Dbl, 1050, {100, 100}, L, L, true},
                                            {Dev::Mouse, Release, 1900, {500, 0}, L, No, true}}},
        {"release in the window is dropped and resets",
         {{Dev::Mouse, Release, 1010, {100, 100}, L, No, true}, {Dev::Mouse, Move, 1020, {100, 100}, No, No, false}}},
        {"other button while the pen's is not held passes and resets",
         {{Dev::Mouse, Press, 1050, {100, 100}, R, R, false}, {Dev::Mouse, Move, 1060, {100, 100}, No, No, false}}},
        {"other button while the pen's is held is an echo", {{Dev::Mouse, Press, 1050, {100, 100}, R, L | R, true}}},
        {"earlier timestamp wraps and passes",
         {{Dev::Mouse, Move, 999, {100, 100}, No, No, false}, {Dev::Mouse, Move, 1001, {100, 100}, No, No, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StylusMouseFilter filter;
        run(filter, penStroke());
        run(filter, c.after);
    }
}

TEST(StylusMouseFilterTest, EveryOtherMouseEventIsDroppedWhileThePenIsDown)
{
    StylusMouseFilter filter;
    run(filter, {{Dev::Pen, Press, 100, {10, 10}, L, L, false},
                 {Dev::Mouse, Move, 5000, {900, 900}, No, No, true},
                 {Dev::Mouse, Press, 6000, {900, 900}, R, R, true},
                 {Dev::Mouse, Release, 7000, {900, 900}, R, No, true},
                 {Dev::Pen, Move, 7100, {10, 10}, No, L, false}});
    EXPECT_TRUE(filter.stylusDown);
    // A hovering pen move (no buttons) does not start a contact.
    StylusMouseFilter hover;
    run(hover, {{Dev::Pen, Move, 100, {10, 10}, No, No, false}});
    EXPECT_FALSE(hover.stylusDown);
    EXPECT_FALSE(hover.stylusRecent);
    EXPECT_EQ(hover.lastStylusTime, 100u);
}

TEST(StylusMouseFilterTest, PenEventsAlwaysPassAndRecordTheirButton)
{
    StylusMouseFilter filter;
    run(filter, {{Dev::Pen, Press, 10, {1, 2}, R, R, false}, {Dev::Pen, Release, 20, {3, 4}, No, No, false}});
    EXPECT_EQ(filter.lastStylusButton, uint32_t(Qt::RightButton)); // a release without a button keeps it
    EXPECT_EQ(filter.lastStylusPos, QPointF(3, 4));
    EXPECT_FALSE(filter.stylusDown);
    EXPECT_TRUE(filter.stylusRecent);
    EXPECT_FALSE(filter.shouldIgnore(nullptr));
    // The low 32 bits of the time are kept; the difference wraps.
    StylusMouseFilter wrapped;
    run(wrapped, {{Dev::Pen, Release, 0x1FFFFFFF0ull, {0, 0}, L, No, false},
                  {Dev::Mouse, Move, 0x200000010ull, {0, 0}, No, No, true}});
    EXPECT_EQ(wrapped.lastStylusTime, 0xFFFFFFF0u);
}
