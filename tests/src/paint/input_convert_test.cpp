// The canvas item's input conversion: Qt's mouse, pen, touch, wheel and
// hover events become the engine's records, with the item's filtering,
// against a stand-in view that keeps what it is handed.
#include "paint/OrvPaintView.h"

#include "mouse_buttons.h"

#include "OrvPaint.h"
#include "manager/CommonSettingManager.h"
#include "manager/DraftPaintManager.h"

#include <QEventPoint>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orv::app {

// Reaches the item's handlers and input state the way Qt Quick would.
struct OrvPaintViewInputAccess {
    static void setView(OrvPaintView& item, OrvPaint* view) { item.m_paint = view; }
    static void setClock(OrvPaintView& item, std::function<qint64()> clock) { item.m_inputClockNs = std::move(clock); }
    static void setToolId(OrvPaintView& item, int toolId) { item.m_currentToolId = toolId; }
    static void setSnapshotShown(OrvPaintView& item, bool shown) { item.m_snapshotShown = shown; }
    static void press(OrvPaintView& item, QMouseEvent* e) { item.mousePressEvent(e); }
    static void move(OrvPaintView& item, QMouseEvent* e) { item.mouseMoveEvent(e); }
    static void release(OrvPaintView& item, QMouseEvent* e) { item.mouseReleaseEvent(e); }
    static void touch(OrvPaintView& item, QTouchEvent* e) { item.touchEvent(e); }
    static void wheel(OrvPaintView& item, QWheelEvent* e) { item.wheelEvent(e); }
    static void hoverEnter(OrvPaintView& item, QHoverEvent* e) { item.hoverEnterEvent(e); }
    static void hoverMove(OrvPaintView& item, QHoverEvent* e) { item.hoverMoveEvent(e); }
    static void hoverLeave(OrvPaintView& item, QHoverEvent* e) { item.hoverLeaveEvent(e); }
    static int pressedButton(const OrvPaintView& item) { return item.m_pressedButton; }
};

} // namespace orv::app

using orv::app::OrvPaintView;
using Access = orv::app::OrvPaintViewInputAccess;

namespace {

// Keeps every record the item hands over, as the engine would own it.
class RecordingView : public OrvPaint {
public:
    void render(const RenderState*) override {}
    void handleAllocatedEvent(OrvEvent* event) override { events.emplace_back(event); }
    std::vector<std::unique_ptr<OrvEvent>> events;

    OrvTouchEvent* touch(size_t i) const { return dynamic_cast<OrvTouchEvent*>(events.at(i).get()); }
    OrvTouchEvent* lastTouch() const { return events.empty() ? nullptr : touch(events.size() - 1); }
};

struct ConvertDevices {
    QPointingDevice pen{QStringLiteral("input pen"), 9201, QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3};
    QPointingDevice eraser{QStringLiteral("input eraser"), 9202, QInputDevice::DeviceType::Stylus,
                           QPointingDevice::PointerType::Eraser,
                           QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3};
    QPointingDevice mouse{QStringLiteral("input mouse"), 9203, QInputDevice::DeviceType::Mouse,
                          QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3};
    QPointingDevice screen{QStringLiteral("input touch"), 9204, QInputDevice::DeviceType::TouchScreen,
                           QPointingDevice::PointerType::Finger,
                           QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 10, 0};
};

// Made once and kept: Qt's device registry may still point at them at exit.
ConvertDevices& convertDevices()
{
    static ConvertDevices* d = new ConvertDevices;
    return *d;
}

class InputConvertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        item = std::make_unique<OrvPaintView>();
        Access::setView(*item, &view);
        Access::setClock(*item, [this] { return nowMs * 1'000'000; });
        orv::app::CommonSettingManager::instance()->setStylusEraserEnabled(false);
        orv::app::DraftPaintManager::instance()->writeShortcutTool(0);
    }
    void TearDown() override
    {
        Access::setView(*item, nullptr);
        item.reset();
        orv::app::CommonSettingManager::instance()->setStylusEraserEnabled(false);
    }

    // A mouse event from device at item position pos. With a pressure, a
    // tablet sample of the device comes first, as when Qt makes the mouse
    // event from a pen: the device's point then carries that pressure.
    std::unique_ptr<QMouseEvent> mouse(QEvent::Type type, QPointF pos, Qt::MouseButton button,
                                       Qt::MouseButtons buttons, const QPointingDevice* device, float pressure = -1)
    {
        if (pressure >= 0) {
            QTabletEvent sample(QEvent::TabletMove, device, pos, pos, pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                                button, buttons);
        }
        auto e = std::make_unique<QMouseEvent>(type, pos, pos, pos, button, buttons, Qt::NoModifier, device);
        e->setTimestamp(quint64(nowMs));
        return e;
    }

    void press(QPointF pos, Qt::MouseButton b, const QPointingDevice* d, float pressure = -1)
    {
        auto e = mouse(QEvent::MouseButtonPress, pos, b, b, d, pressure);
        Access::press(*item, e.get());
    }
    void move(QPointF pos, Qt::MouseButtons held, const QPointingDevice* d, float pressure = -1)
    {
        auto e = mouse(QEvent::MouseMove, pos, Qt::NoButton, held, d, pressure);
        Access::move(*item, e.get());
    }
    void release(QPointF pos, Qt::MouseButton b, const QPointingDevice* d, float pressure = -1)
    {
        auto e = mouse(QEvent::MouseButtonRelease, pos, b, Qt::NoButton, d, pressure);
        Access::release(*item, e.get());
    }

    void touch(QEvent::Type type, const QList<QEventPoint>& points)
    {
        QTouchEvent e(type, &convertDevices().screen, Qt::NoModifier, points);
        e.setTimestamp(quint64(nowMs));
        Access::touch(*item, &e);
    }
    static QEventPoint finger(int id, QEventPoint::State state, QPointF pos)
    {
        return QEventPoint(id, state, pos, pos);
    }
    // A tap of n fingers at x, lifted after ms milliseconds.
    void tap(int n, double x, qint64 ms)
    {
        QList<QEventPoint> down, up;
        for (int i = 0; i < n; ++i) {
            down << finger(i, QEventPoint::State::Pressed, {x + 10 * i, 50});
            up << finger(i, QEventPoint::State::Released, {x + 10 * i, 50});
        }
        touch(QEvent::TouchBegin, down);
        nowMs += ms;
        touch(QEvent::TouchEnd, up);
    }

    qint64 nowMs = 1'000'000;
    RecordingView view;
    std::unique_ptr<OrvPaintView> item;
};

} // namespace

namespace {

using orv::test::buttons::L;
using orv::test::buttons::M;
using orv::test::buttons::R;

TEST_F(InputConvertTest, PressMovesAndReleaseOfEachDeviceBecomeOnePointRecords)
{
    struct Case {
        const char* name;
        const QPointingDevice* device;
        float pressure; // what the device reports
        bool eraserEnabled;
        int toolType;
        float sentPressure;
        bool stylusEraser;
    };
    const Case cases[] = {
        {"mouse", &convertDevices().mouse, -1, false, 3, 1.0f, false},
        {"pen", &convertDevices().pen, 0.4f, false, 2, 0.4f, false},
        {"pen pressure 0 stays 0", &convertDevices().pen, 0.0f, false, 2, 0.0f, false},
        {"eraser end without the setting is the pen", &convertDevices().eraser, 0.6f, false, 2, 0.6f, false},
        {"eraser end", &convertDevices().eraser, 0.6f, true, 4, 0.6f, true},
        {"finger", &convertDevices().screen, 0.5f, false, 1, 0.5f, false},
        {"finger pressure 0 sends 1", &convertDevices().screen, 0.0f, false, 1, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orv::app::CommonSettingManager::instance()->setStylusEraserEnabled(c.eraserEnabled);
        view.events.clear();
        QSignalSpy painting(item.get(), &OrvPaintView::paintingChanged);
        QSignalSpy eraser(item.get(), &OrvPaintView::stylusEraserChanged);
        const bool eraserBefore = item->stylusEraser();

        press({10, 20}, L, c.device, c.pressure);
        EXPECT_TRUE(item->painting());
        nowMs += 20;
        move({30, 20}, L, c.device, c.pressure);
        nowMs += 20;
        release({40, 20}, L, c.device, c.pressure);
        EXPECT_FALSE(item->painting());
        EXPECT_EQ(painting.count(), 2);
        EXPECT_EQ(item->stylusEraser(), c.stylusEraser);
        EXPECT_EQ(eraser.count(), eraserBefore != c.stylusEraser ? 1 : 0);

        ASSERT_EQ(view.events.size(), 3u);
        const int actions[] = {ORV_ACTION_PRESS, ORV_ACTION_MOVE, ORV_ACTION_RELEASE};
        const int states[] = {1, 2, 8};
        const float xs[] = {10, 30, 40};
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            OrvTouchEvent* e = view.touch(i);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->action, actions[i]);
            EXPECT_EQ(e->source, EVENT_SOURCE_LEFT);
            EXPECT_EQ(e->eventTimeMs, 0);
            EXPECT_EQ(e->pointCount, 1);
            EXPECT_FLOAT_EQ(e->points[0].x, xs[i]);
            EXPECT_FLOAT_EQ(e->points[0].y, 20);
            EXPECT_EQ(e->points[0].state, states[i]);
            EXPECT_EQ(e->points[0].toolType, c.toolType);
            EXPECT_FLOAT_EQ(e->points[0].pressure, c.sentPressure);
            EXPECT_EQ(e->pickMask, 0);
        }
    }
}

TEST_F(InputConvertTest, OnlyOneButtonPressesAtATime)
{
    press({5, 5}, R, &convertDevices().mouse);
    EXPECT_TRUE(item->colorPacking());
    ASSERT_EQ(view.events.size(), 1u);
    EXPECT_EQ(view.touch(0)->source, EVENT_SOURCE_RIGHT);

    // A left press while the right button is down sends nothing.
    press({6, 6}, L, &convertDevices().mouse);
    EXPECT_EQ(view.events.size(), 1u);
    EXPECT_FALSE(item->painting());
    release({7, 7}, R, &convertDevices().mouse);
    ASSERT_EQ(view.events.size(), 2u);
    EXPECT_EQ(view.touch(1)->action, ORV_ACTION_RELEASE);
    EXPECT_EQ(view.touch(1)->source, EVENT_SOURCE_RIGHT);
    EXPECT_FALSE(item->colorPacking());

    // The middle button sends nothing.
    press({5, 5}, M, &convertDevices().mouse);
    EXPECT_EQ(view.events.size(), 2u);
    EXPECT_EQ(Access::pressedButton(*item), -1);
}

TEST_F(InputConvertTest, NothingIsSentWithoutAView)
{
    Access::setView(*item, nullptr);
    press({5, 5}, L, &convertDevices().mouse);
    move({50, 5}, L, &convertDevices().mouse);
    release({50, 5}, L, &convertDevices().mouse);
    QWheelEvent wheel({5, 5}, {5, 5}, {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    Access::wheel(*item, &wheel);
    EXPECT_FALSE(item->painting());
    EXPECT_TRUE(view.events.empty());
}

TEST_F(InputConvertTest, MovesAreThinnedByDistanceAndTime)
{
    struct Case {
        const char* name;
        float scale;
        float shakeFix;
        int toolId;
        double step; // pixels from the last sent move
        qint64 afterMs;
        bool sent;
    };
    const Case cases[] = {
        {"short and soon", 1, 0, TOOL_ID_Brush, 1.5, 5, false},
        {"short but 16 ms later", 1, 0, TOOL_ID_Brush, 1.5, 16, true},
        {"far enough", 1, 0, TOOL_ID_Brush, 2.5, 5, true},
        {"zoomed in: 0.2 px is enough", 20, 0, TOOL_ID_Brush, 0.3, 5, true},
        {"zoomed in: below 0.2 px", 20, 0, TOOL_ID_Brush, 0.1, 5, false},
        {"zoomed out: threshold 20 px", 0.01f, 0, TOOL_ID_Brush, 15, 5, false},
        {"stabilised halves the threshold", 1, 0.5f, TOOL_ID_Brush, 1.5, 5, true},
        {"shape tool: far but soon", 1, 0, TOOL_ID_Shape, 50, 10, false},
        {"shape tool: 16 ms later", 1, 0, TOOL_ID_Shape, 50, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item->setCanvasScale(c.scale);
        item->setShakeFix(c.shakeFix);
        Access::setToolId(*item, c.toolId);
        view.events.clear();
        press({100, 100}, L, &convertDevices().mouse);
        nowMs += 100;
        move({110, 100}, L, &convertDevices().mouse); // far and late: always sent
        nowMs += c.afterMs;
        move({110 + c.step, 100}, L, &convertDevices().mouse);
        release({110 + c.step, 100}, L, &convertDevices().mouse);
        ASSERT_EQ(view.events.size(), c.sent ? 4u : 3u);
        nowMs += 100;
    }
}

// Input that waited in a busy window arrives at once: the thinning and the
// tap detection go by when it happened, not by when it came.
TEST_F(InputConvertTest, TimingGoesByTheInputsOwnTimeWhenItArrivesInABurst)
{
    Access::setClock(*item, [] { return qint64(5'000'000'000); });
    item->setCanvasScale(1);
    item->setShakeFix(0);
    Access::setToolId(*item, TOOL_ID_Brush);
    press({100, 100}, L, &convertDevices().mouse);
    for (int i = 1; i <= 4; ++i) {
        nowMs += 20;
        move({100 + 1.5 * i, 100}, L, &convertDevices().mouse); // short, but 20 ms apart
    }
    release({106, 100}, L, &convertDevices().mouse);
    ASSERT_EQ(view.events.size(), 6u);
    // Each record carries the time of its input on to the view.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(view.touch(i)->inputTimeMs, nowMs - 80 + 20 * qint64(std::min<size_t>(i, 4))) << i;

    // Two fingers held a second before they lift are no tap.
    QSignalSpy two(item.get(), &OrvPaintView::doubleTapClicked);
    nowMs += 1000;
    tap(2, 100, 1000);
    EXPECT_EQ(two.count(), 0);
    nowMs += 1000;
    tap(2, 100, 100);
    EXPECT_EQ(two.count(), 1);
}

TEST_F(InputConvertTest, LostButtonOrDeactivationEndsTheStroke)
{
    press({10, 10}, L, &convertDevices().pen, 0.7f);
    nowMs += 20;
    // A move that no longer holds the pressed button ends the press.
    move({20, 10}, Qt::NoButton, &convertDevices().pen, 0.7f);
    EXPECT_FALSE(item->painting());
    ASSERT_EQ(view.events.size(), 2u);
    OrvTouchEvent* end = view.touch(1);
    EXPECT_EQ(end->action, ORV_ACTION_RELEASE);
    EXPECT_EQ(end->source, EVENT_SOURCE_LEFT);
    EXPECT_EQ(end->points[0].toolType, 2);
    EXPECT_FLOAT_EQ(end->points[0].pressure, 0.0f); // a pen ends without pressure
    EXPECT_FLOAT_EQ(end->points[0].x, 10); // where the press was
    EXPECT_EQ(end->points[0].state, 8);
    // The stroke is over: further moves and the late release send nothing.
    move({30, 10}, L, &convertDevices().mouse);
    release({30, 10}, L, &convertDevices().mouse);
    EXPECT_EQ(view.events.size(), 2u);

    // The compensating release of a right press: source 2, a mouse tool.
    press({10, 10}, R, &convertDevices().mouse);
    item->handleMouseRelease();
    ASSERT_EQ(view.events.size(), 4u);
    EXPECT_EQ(view.touch(3)->source, EVENT_SOURCE_RIGHT);
    EXPECT_FLOAT_EQ(view.touch(3)->points[0].pressure, 1.0f);
    // Nothing to end: nothing sent.
    item->handleMouseRelease();
    EXPECT_EQ(view.events.size(), 4u);
}

TEST_F(InputConvertTest, ForwardedReleaseEndsTheRightButtonPress)
{
    press({10, 10}, R, &convertDevices().pen, 0.5f);
    // Another button's release is not this press's.
    item->handleMouseRelease(int(QInputDevice::DeviceType::Stylus), Qt::LeftButton, 1, 2, 0.3f);
    EXPECT_EQ(view.events.size(), 1u);
    item->handleMouseRelease(int(QInputDevice::DeviceType::Stylus), Qt::RightButton, 12, 14, 0.3f);
    ASSERT_EQ(view.events.size(), 2u);
    OrvTouchEvent* e = view.touch(1);
    EXPECT_EQ(e->action, ORV_ACTION_RELEASE);
    EXPECT_EQ(e->source, EVENT_SOURCE_RIGHT);
    EXPECT_FLOAT_EQ(e->points[0].x, 12);
    EXPECT_FLOAT_EQ(e->points[0].y, 14);
    EXPECT_FLOAT_EQ(e->points[0].pressure, 0.3f);
    EXPECT_EQ(e->points[0].toolType, 2);
    EXPECT_FALSE(item->colorPacking());
    EXPECT_EQ(Access::pressedButton(*item), -1);
}

// A pen whose strokes never carry pressure is reported once; one stroke
// with pressure ends the checks for good.
TEST_F(InputConvertTest, PenWithoutPressureIsReportedAfterThreeLongStrokes)
{
    auto stroke = [&](float pressure, int moves) {
        press({0, 0}, L, &convertDevices().pen, pressure);
        for (int i = 1; i <= moves; ++i) {
            nowMs += 20;
            move({double(5 * i), 0}, L, &convertDevices().pen, pressure);
        }
        release({double(5 * moves), 0}, L, &convertDevices().pen, pressure);
        nowMs += 100;
    };
    {
        QSignalSpy spy(item.get(), &OrvPaintView::stylusPressureUnavailable);
        stroke(1.0f, 7); // 8 samples, 35 px: counts
        stroke(1.0f, 2); // short: neither counts nor resets
        stroke(0.0f, 7);
        EXPECT_EQ(spy.count(), 0);
        stroke(1.0f, 7);
        EXPECT_EQ(spy.count(), 1);
        stroke(1.0f, 7);
        stroke(1.0f, 7);
        stroke(1.0f, 7);
        EXPECT_EQ(spy.count(), 1);
    }
    Access::setView(*item, nullptr);
    item = std::make_unique<OrvPaintView>();
    Access::setView(*item, &view);
    Access::setClock(*item, [this] { return nowMs * 1'000'000; });
    QSignalSpy spy(item.get(), &OrvPaintView::stylusPressureUnavailable);
    stroke(1.0f, 7);
    stroke(1.0f, 7);
    stroke(0.5f, 7);
    for (int i = 0; i < 4; ++i)
        stroke(1.0f, 7);
    EXPECT_EQ(spy.count(), 0);
    // Strokes of a mouse never count.
    Access::setView(*item, nullptr);
    item = std::make_unique<OrvPaintView>();
    Access::setView(*item, &view);
    QSignalSpy mouseSpy(item.get(), &OrvPaintView::stylusPressureUnavailable);
    for (int i = 0; i < 4; ++i) {
        press({0, 0}, L, &convertDevices().mouse);
        for (int m = 1; m <= 9; ++m)
            move({double(5 * m), 0}, L, &convertDevices().mouse);
        release({45, 0}, L, &convertDevices().mouse);
    }
    EXPECT_EQ(mouseSpy.count(), 0);
}

TEST_F(InputConvertTest, PenEchoesOfTheMouseAreDropped)
{
    press({10, 10}, L, &convertDevices().pen, 0.5f);
    // A mouse event while the pen is down is only its echo.
    auto echo = mouse(QEvent::MouseButtonPress, {10, 10}, L, L, &convertDevices().mouse);
    echo->ignore();
    Access::press(*item, echo.get());
    EXPECT_TRUE(echo->isAccepted());
    EXPECT_EQ(view.events.size(), 1u);
    release({10, 10}, L, &convertDevices().pen, 0.5f);
    EXPECT_EQ(view.events.size(), 2u);
}

TEST_F(InputConvertTest, TapsOfOneTwoAndThreeFingers)
{
    QSignalSpy two(item.get(), &OrvPaintView::doubleTapClicked);
    QSignalSpy three(item.get(), &OrvPaintView::tripleTapClicked);
    QSignalSpy single(item.get(), &OrvPaintView::signleTapClicked);

    tap(2, 100, 200);
    EXPECT_EQ(two.count(), 1);
    nowMs += 1000;
    tap(2, 100, 260);
    EXPECT_EQ(two.count(), 1);
    nowMs += 1000;
    tap(3, 100, 100);
    EXPECT_EQ(three.count(), 1);
    EXPECT_EQ(single.count(), 0);

    // Two one-finger taps 250 ms and 20 px apart: the second one's position.
    nowMs += 1000;
    tap(1, 100, 50);
    nowMs += 200;
    tap(1, 120, 50);
    ASSERT_EQ(single.count(), 1);
    EXPECT_EQ(single.at(0).at(0).toPointF(), QPointF(120, 50));
    // Too far apart, or too late: no double tap.
    nowMs += 1000;
    tap(1, 100, 50);
    nowMs += 50;
    tap(1, 150, 50);
    nowMs += 400;
    tap(1, 150, 50);
    EXPECT_EQ(single.count(), 1);

    // A finger that moved more than 30 px is no tap.
    nowMs += 1000;
    touch(QEvent::TouchBegin, {finger(0, QEventPoint::State::Pressed, {10, 10}),
                               finger(1, QEventPoint::State::Pressed, {50, 10})});
    nowMs += 100;
    touch(QEvent::TouchEnd, {finger(0, QEventPoint::State::Released, {10, 50}),
                             finger(1, QEventPoint::State::Released, {50, 10})});
    EXPECT_EQ(two.count(), 1);
}

TEST_F(InputConvertTest, TouchPointsGoOverWithTheirStates)
{
    QList<QEventPoint> points;
    for (int i = 0; i < 12; ++i)
        points << finger(i, QEventPoint::State::Pressed, {double(i), double(2 * i)});
    touch(QEvent::TouchBegin, points);
    ASSERT_EQ(view.events.size(), 1u);
    OrvTouchEvent* e = view.touch(0);
    EXPECT_EQ(e->action, ORV_ACTION_PRESS);
    EXPECT_EQ(e->source, EVENT_SOURCE_LEFT);
    EXPECT_EQ(e->pointCount, 10); // truncated
    EXPECT_FLOAT_EQ(e->points[9].x, 9);
    EXPECT_FLOAT_EQ(e->points[9].y, 18);
    EXPECT_EQ(e->points[9].toolType, 1);
    EXPECT_EQ(e->points[9].state, 1);
    EXPECT_FLOAT_EQ(e->points[9].pressure, 1.0f);

    touch(QEvent::TouchUpdate, {finger(0, QEventPoint::State::Updated, {3, 3}),
                                finger(1, QEventPoint::State::Stationary, {1, 2})});
    ASSERT_EQ(view.events.size(), 2u);
    EXPECT_EQ(view.touch(1)->action, ORV_ACTION_MOVE);
    EXPECT_EQ(view.touch(1)->points[0].state, 2);
    EXPECT_EQ(view.touch(1)->points[1].state, 4);

    // Two fingers down: mouse moves are not strokes.
    press({0, 0}, L, &convertDevices().mouse);
    const size_t before = view.events.size();
    touch(QEvent::TouchUpdate, {finger(0, QEventPoint::State::Updated, {3, 3}),
                                finger(1, QEventPoint::State::Updated, {5, 2})});
    move({50, 50}, L, &convertDevices().mouse);
    EXPECT_EQ(view.events.size(), before + 1); // only the touch update

    // While the window snapshot shows, a gesture keeps to its first point.
    Access::setSnapshotShown(*item, true);
    touch(QEvent::TouchBegin, {finger(0, QEventPoint::State::Pressed, {3, 3}),
                               finger(1, QEventPoint::State::Pressed, {5, 2})});
    Access::setSnapshotShown(*item, false);
    touch(QEvent::TouchUpdate, {finger(0, QEventPoint::State::Updated, {3, 3}),
                                finger(1, QEventPoint::State::Updated, {5, 2})});
    EXPECT_EQ(view.lastTouch()->pointCount, 1);
    touch(QEvent::TouchBegin, {finger(0, QEventPoint::State::Pressed, {3, 3}),
                               finger(1, QEventPoint::State::Pressed, {5, 2})});
    EXPECT_EQ(view.lastTouch()->pointCount, 2);
}

TEST_F(InputConvertTest, PenTouchIsLeftToTheMouseEvents)
{
    QTouchEvent e(QEvent::TouchBegin, &convertDevices().pen, Qt::NoModifier,
                  {finger(0, QEventPoint::State::Pressed, {1, 1})});
    Access::touch(*item, &e);
    EXPECT_FALSE(e.isAccepted());
    EXPECT_TRUE(view.events.empty());
}

TEST_F(InputConvertTest, WheelSendsTheVerticalOrElseHorizontalDelta)
{
    struct Case {
        QPoint angle;
        float delta;
    };
    for (const Case& c : {Case{{120, 0}, 120}, Case{{0, -120}, -120}, Case{{30, 240}, 240}}) {
        view.events.clear();
        QWheelEvent wheel({5, 5}, {5, 5}, {}, c.angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        Access::wheel(*item, &wheel);
        ASSERT_EQ(view.events.size(), 1u);
        auto* e = dynamic_cast<OrvWheelEvent*>(view.events[0].get());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->action, ORV_ACTION_WHEEL);
        EXPECT_FLOAT_EQ(e->delta, c.delta);
    }
    // Not while the window snapshot shows.
    Access::setSnapshotShown(*item, true);
    QWheelEvent wheel({5, 5}, {5, 5}, {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    wheel.ignore();
    Access::wheel(*item, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_EQ(view.events.size(), 1u);
}

TEST_F(InputConvertTest, HoverMovesAtMostEvery8Ms)
{
    auto hover = [&](QEvent::Type type, QPointF pos) {
        QHoverEvent e(type, pos, pos, pos, Qt::NoModifier, &convertDevices().mouse);
        if (type == QEvent::HoverEnter)
            Access::hoverEnter(*item, &e);
        else if (type == QEvent::HoverMove)
            Access::hoverMove(*item, &e);
        else
            Access::hoverLeave(*item, &e);
    };
    hover(QEvent::HoverMove, {1, 1}); // no enter seen: one is sent first
    nowMs += 5;
    hover(QEvent::HoverMove, {2, 2}); // 5 ms later: nothing
    nowMs += 3;
    hover(QEvent::HoverMove, {3, 4});
    hover(QEvent::HoverLeave, {3, 4});
    hover(QEvent::HoverEnter, {5, 5});

    const int actions[] = {ORV_ACTION_HOVER_ENTER, ORV_ACTION_HOVER_MOVE, ORV_ACTION_HOVER_MOVE,
                           ORV_ACTION_HOVER_LEAVE, ORV_ACTION_HOVER_ENTER};
    ASSERT_EQ(view.events.size(), std::size(actions));
    for (size_t i = 0; i < view.events.size(); ++i)
        EXPECT_EQ(view.events[i]->action, actions[i]) << i;
    auto* third = dynamic_cast<OrvHoverEvent*>(view.events[2].get());
    ASSERT_NE(third, nullptr);
    EXPECT_FLOAT_EQ(third->x, 3);
    EXPECT_FLOAT_EQ(third->y, 4);
}

TEST_F(InputConvertTest, QueuedMovesSkipTinyStepsAndSendTheFirstAtOnce)
{
    item->setUseQueuedProcessing(true);
    press({0, 0}, L, &convertDevices().pen, 0.5f);
    const double xs[] = {0.5, 1.0, 3.0, 3.5, 6.0};
    for (double x : xs) {
        nowMs += 100;
        move({x, 0}, L, &convertDevices().pen, 0.25f);
    }
    EXPECT_EQ(view.events.size(), 1u); // queued, not sent
    item->processQueuedMouseMoves();
    // The first at once; then 1.0 is too near 0.5, 3.0 goes, 3.5 too near.
    // Five points make batches of two, so a point needs half a frame after
    // the last one sent: 100 ms apart always are.
    std::vector<float> sent;
    for (size_t i = 1; i < view.events.size(); ++i) {
        EXPECT_EQ(view.touch(i)->action, ORV_ACTION_MOVE);
        EXPECT_FLOAT_EQ(view.touch(i)->points[0].pressure, 0.25f);
        EXPECT_EQ(view.touch(i)->points[0].toolType, 2);
        sent.push_back(view.touch(i)->points[0].x);
    }
    EXPECT_EQ(sent, (std::vector<float>{0.5f, 3.0f, 6.0f}));
    // Points closer in time than the batch allows wait for a later one.
    for (int i = 1; i <= 4; ++i) {
        nowMs += 1;
        move({6.0 + 2 * i, 0}, L, &convertDevices().pen, 0.25f);
    }
    item->processQueuedMouseMoves();
    EXPECT_EQ(view.events.size(), 4u);
    item->setUseQueuedProcessing(false);
}

} // namespace

namespace {

// Colour picks over the reference-image board or the canvas thumbnail carry
// that item's position; the board wins where both lie.
TEST_F(InputConvertTest, PickMovesCarryTheItemUnderThePointer)
{
    auto& referSource = OrvPaintView::currentReferImagesItem();
    auto& thumbSource = OrvPaintView::currentCanvasThumbItem();
    // Put back whatever the process had, also when a check stops the test.
    struct Restore {
        std::function<QQuickItem*()>& refer;
        std::function<QQuickItem*()>& thumb;
        std::function<QQuickItem*()> savedRefer = refer;
        std::function<QQuickItem*()> savedThumb = thumb;
        ~Restore()
        {
            refer = savedRefer;
            thumb = savedThumb;
        }
    } restore{referSource, thumbSource};
    QQuickItem board;
    board.setPosition({100, 0});
    board.setSize({50, 50});
    QQuickItem thumb;
    thumb.setPosition({120, 30});
    thumb.setSize({50, 50});
    referSource = [&] { return &board; };
    thumbSource = [&] { return &thumb; };

    struct Case {
        const char* name;
        QPointF at;
        bool boardVisible;
        PickColor_Mask mask;
        QPointF local;
    };
    const Case cases[] = {
        {"board", {110, 20}, true, 2, {10, 20}},
        {"both: the board", {130, 40}, true, 2, {30, 40}},
        {"hidden board: the thumbnail", {130, 40}, false, 4, {10, 10}},
        {"thumbnail only", {160, 70}, true, 4, {40, 40}},
        {"neither", {10, 10}, true, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board.setVisible(c.boardVisible);
        const OrvPaintView::PickTarget t = OrvPaintView::resolvePickColorTarget(item.get(), c.at);
        EXPECT_EQ(t.mask, c.mask);
        EXPECT_EQ(t.pos, c.local);
    }
    board.setVisible(true);

    // With the colour picker the moves of a right-button press are picks.
    Access::setToolId(*item, TOOL_ID_Pick_Color);
    press({0, 0}, R, &convertDevices().mouse);
    nowMs += 20;
    move({110.7, 20.9}, R, &convertDevices().mouse);
    ASSERT_EQ(view.events.size(), 2u);
    EXPECT_EQ(view.touch(1)->pickMask, 2);
    EXPECT_EQ(view.touch(1)->pickX, 10);
    EXPECT_EQ(view.touch(1)->pickY, 20);
    // Another tool: no pick target.
    Access::setToolId(*item, TOOL_ID_Brush);
    release({110, 20}, R, &convertDevices().mouse);
    press({0, 0}, L, &convertDevices().mouse);
    nowMs += 20;
    move({110, 20}, L, &convertDevices().mouse);
    EXPECT_EQ(view.lastTouch()->pickMask, 0);
}

} // namespace
