#include "input_fixture.h"

#include <thread>

namespace orv::test {
namespace {

class InputEventsTest : public InputViewTest {
protected:
    // Posts the events from another thread while the render thread is held,
    // then lets the jobs run and waits for every record to come back.
    void postHeldFromThread(const std::vector<OrvEvent*>& events)
    {
        queueGate();
        std::thread poster([&] {
            for (OrvEvent* e : events)
                view->handleAllocatedEvent(e);
        });
        poster.join();
        releaseGate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return callback.releasedCount() == events.size(); }, 10000));
    }
};

TEST_F(InputEventsTest, MovesMergeIntoOneJobAndEveryRecordGoesBackInOrder)
{
    const std::vector<OrvEvent*> events{
        touchEvent(ORV_ACTION_PRESS, 10, 10), touchEvent(ORV_ACTION_MOVE, 11, 10), touchEvent(ORV_ACTION_MOVE, 12, 10),
        touchEvent(ORV_ACTION_MOVE, 13, 10), touchEvent(ORV_ACTION_RELEASE, 13, 10)};
    const std::vector<const OrvEvent*> order(events.begin(), events.end());
    postHeldFromThread(events);

    const std::vector<Dispatched> seen = view->dispatchedCopy();
    ASSERT_EQ(seen.size(), order.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].event, order[i]) << i;
        EXPECT_TRUE(seen[i].onRenderThread) << i;
    }
    // The three moves reach the tool as one list, indexed in order.
    EXPECT_EQ(seen[1].listSize, 3);
    EXPECT_EQ(seen[3].index, 2);
    EXPECT_EQ(seen[4].listSize, 1);

    const std::vector<std::vector<const OrvEvent*>> expectedLists{
        {order[0]}, {order[1], order[2], order[3]}, {order[4]}};
    QMutexLocker lock(&callback.mutex);
    EXPECT_EQ(callback.released, expectedLists);
}

// A move that arrives after a release must not join a move job queued
// before that release.
TEST_F(InputEventsTest, MovesNeverOvertakeAPressOrReleaseQueuedBeforeThem)
{
    const std::vector<OrvEvent*> events{touchEvent(ORV_ACTION_PRESS, 1, 1),   touchEvent(ORV_ACTION_MOVE, 2, 1),
                                        touchEvent(ORV_ACTION_RELEASE, 2, 1), touchEvent(ORV_ACTION_PRESS, 5, 5),
                                        touchEvent(ORV_ACTION_MOVE, 6, 5),    touchEvent(ORV_ACTION_MOVE, 7, 5),
                                        touchEvent(ORV_ACTION_RELEASE, 7, 5)};
    const std::vector<const OrvEvent*> order(events.begin(), events.end());
    postHeldFromThread(events);

    const std::vector<Dispatched> seen = view->dispatchedCopy();
    ASSERT_EQ(seen.size(), order.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].event, order[i]) << i;
    EXPECT_EQ(seen[4].listSize, 2); // the later moves still merge with each other
}

TEST_F(InputEventsTest, SyntheticAndTwoFingerMovesAreNotMerged)
{
    OrvTouchEvent* synthetic1 = touchEvent(ORV_ACTION_MOVE, 3, 3, EVENT_SOURCE_ENGINE);
    OrvTouchEvent* synthetic2 = touchEvent(ORV_ACTION_MOVE, 4, 3, EVENT_SOURCE_ENGINE);
    OrvTouchEvent* fingers = twoFingerEvent(ORV_ACTION_MOVE, 10, 10, 50, 50);
    const std::vector<const OrvEvent*> order{synthetic1, synthetic2, fingers};
    postHeldFromThread({synthetic1, synthetic2, fingers});

    QMutexLocker lock(&callback.mutex);
    const std::vector<std::vector<const OrvEvent*>> expectedLists{{order[0]}, {order[1]}, {order[2]}};
    EXPECT_EQ(callback.released, expectedLists);
}

TEST_F(InputEventsTest, SystemMovesCarryTheirSpeedAndSyntheticOnesDoNot)
{
    int64_t now = 1000000;
    view->clockMs = [&now] { return now; };
    view->handleAllocatedEvent(touchEvent(ORV_ACTION_PRESS, 0, 0));
    now += 100;
    view->handleAllocatedEvent(touchEvent(ORV_ACTION_MOVE, 100, 0));
    now += 100;
    view->handleAllocatedEvent(touchEvent(ORV_ACTION_MOVE, 120, 0, EVENT_SOURCE_ENGINE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.releasedCount() == 3; }, 10000));
    view->clockMs = nullptr;

    const std::vector<Dispatched> seen = view->dispatchedCopy();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(seen[1].speed, 6250.0f); // 1000 x 100 px over the 16 s floor
    EXPECT_FLOAT_EQ(seen[2].speed, 0.0f);
    EXPECT_EQ(view->lastSystemInputMs.load(), 1000100);
}

TEST_F(InputEventsTest, HoverMovesTooSoonOrTooCloseGoStraightBack)
{
    int64_t now = 5000;
    view->clockMs = [&now] { return now; };
    struct Step {
        int64_t at;
        float x, y;
        bool kept;
    };
    const Step steps[] = {
        {0, 10, 10, true},    // first after the enter
        {10, 30, 30, false},  // 10 ms later
        {30, 10.5f, 10, false}, // 30 ms later but half a pixel away
        {50, 40, 40, true},
    };
    view->handleAllocatedEvent(hoverEvent(ORV_ACTION_HOVER_ENTER, 10, 10));
    size_t direct = 0;
    for (const Step& step : steps) {
        now = 5000 + step.at;
        const size_t before = callback.releasedCount();
        OrvHoverEvent* e = hoverEvent(ORV_ACTION_HOVER_MOVE, step.x, step.y);
        view->handleAllocatedEvent(e);
        // Records of the render thread come back only when this thread
        // serves its events: what came back here came back inside the call.
        const size_t handedBack = callback.releasedCount() - before;
        EXPECT_EQ(handedBack, step.kept ? 0u : 1u) << step.at;
        direct += handedBack;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.releasedCount() == 5; }, 10000));
    view->clockMs = nullptr;
    float cursor[2] = {0, 0};
    ASSERT_TRUE(onRender([&] {
        cursor[0] = view->cursorPos[0];
        cursor[1] = view->cursorPos[1];
    }));
    EXPECT_FLOAT_EQ(cursor[0], 40);
    EXPECT_FLOAT_EQ(cursor[1], 40);
    EXPECT_EQ(direct, 2u);
}

TEST_F(InputEventsTest, RecordsStillQueuedWhenTheViewClosesComeBackToTheHost)
{
    // A press waits as a job, moves and a hover move wait merged; the view
    // closes before any of them runs.
    queueGate();
    const std::vector<OrvEvent*> events{
        touchEvent(ORV_ACTION_PRESS, 10, 10), touchEvent(ORV_ACTION_MOVE, 11, 10), touchEvent(ORV_ACTION_MOVE, 12, 10),
        hoverEvent(ORV_ACTION_HOVER_ENTER, 5, 5), hoverEvent(ORV_ACTION_HOVER_MOVE, 40, 40)};
    for (OrvEvent* e : events)
        view->handleAllocatedEvent(e);
    view->markClosing();
    releaseGate();
    host.reset();
    view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.releasedCount() == events.size(); }, 10000))
        << callback.releasedCount() << " of " << events.size();
}

TEST_F(InputEventsTest, RecordsPostedBackAsTheViewClosesReturnAtCloseAndNeverLater)
{
    // The records went through the tool; their hand-back posts wait with the
    // host while the view closes.
    {
        QMutexLocker lock(&callback.mutex);
        callback.holdPosts = true;
    }
    const std::vector<OrvEvent*> events{touchEvent(ORV_ACTION_PRESS, 10, 10), touchEvent(ORV_ACTION_RELEASE, 10, 10)};
    for (OrvEvent* e : events)
        view->handleAllocatedEvent(e);
    ASSERT_TRUE(onRender([] {})); // their jobs are done
    ASSERT_TRUE(drainAsyncThread(view));
    ASSERT_EQ(view->dispatchedCopy().size(), events.size());
    EXPECT_EQ(callback.releasedCount(), 0u);
    host.reset();
    view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.releasedCount() == events.size(); }, 10000))
        << callback.releasedCount() << " of " << events.size();

    // The posts arrive after the view is gone: nothing reaches the host again.
    const size_t lists = [&] {
        QMutexLocker lock(&callback.mutex);
        return callback.released.size();
    }();
    callback.runHeldPosts();
    QMutexLocker lock(&callback.mutex);
    EXPECT_EQ(callback.released.size(), lists);
}

TEST_F(InputEventsTest, EventsForAViewThatIsNotReadyGoStraightBack)
{
    view->draftReady = false;
    OrvTouchEvent* e = touchEvent(ORV_ACTION_PRESS, 1, 1);
    view->handleAllocatedEvent(e);
    EXPECT_EQ(callback.releasedCount(), 1u);
    view->draftReady = true;
    EXPECT_TRUE(view->dispatchedCopy().empty());
}

TEST_F(InputEventsTest, ARecordOfTheWrongTypeForItsActionIsRefused)
{
    auto* e = new OrvHoverEvent();
    e->action = ORV_ACTION_PRESS; // a press must be a touch record
    view->handleAllocatedEvent(e);
    EXPECT_EQ(callback.releasedCount(), 1u);
    ASSERT_TRUE(onRender([] {}));
    EXPECT_TRUE(view->dispatchedCopy().empty());
}

TEST_F(InputEventsTest, HoverWithoutATargetShowsTheForbiddenCursorOnce)
{
    view->handleAllocatedEvent(hoverEvent(ORV_ACTION_HOVER_ENTER, 100, 100));
    view->handleAllocatedEvent(hoverEvent(ORV_ACTION_HOVER_MOVE, 150, 120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.releasedCount() == 2; }, 10000));
    // Both events have been handled, and what they posted to the host has arrived.
    ASSERT_TRUE(onRender([] {}));
    ASSERT_TRUE(drainHostPosts(view));
    {
        QMutexLocker lock(&callback.mutex);
        EXPECT_EQ(callback.cursors, std::vector<int>{int(Qt::ForbiddenCursor)});
    }
    bool noTarget = false;
    ASSERT_TRUE(onRender([&] { noTarget = view->noTarget; }));
    EXPECT_TRUE(noTarget);
    view->handleAllocatedEvent(hoverEvent(ORV_ACTION_HOVER_LEAVE, 150, 120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.releasedCount() == 3; }, 10000));
    float cursor[2] = {0, 0};
    ASSERT_TRUE(onRender([&] {
        cursor[0] = view->cursorPos[0];
        cursor[1] = view->cursorPos[1];
    }));
    EXPECT_FLOAT_EQ(cursor[0], -1);
    EXPECT_FLOAT_EQ(cursor[1], -1);
}

TEST_F(InputEventsTest, WheelThroughTheEntryZoomsAboutTheHoveredPoint)
{
    float z0 = 0, z1 = 0;
    ASSERT_TRUE(onRender([&] { z0 = vt()->getScale(); }));
    view->handleAllocatedEvent(hoverEvent(ORV_ACTION_HOVER_ENTER, 420, 250));
    auto* wheel = new OrvWheelEvent();
    wheel->action = ORV_ACTION_WHEEL;
    wheel->delta = 120;
    view->handleAllocatedEvent(wheel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.releasedCount() == 2; }, 10000));
    ASSERT_TRUE(onRender([&] { z1 = vt()->getScale(); }));
    EXPECT_NEAR(z1 / z0, 1.2, 1e-4);
    // The host hears of the new zoom.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QMutexLocker lock(&callback.mutex);
        return !callback.scrolls.empty() && std::abs(callback.scrolls.back()[0] - z1) < 1e-6;
    }, 10000));
}

// Gesture state steps, driven on the render thread.
TEST_F(InputEventsTest, SecondFingerStartsAGestureAndAbandonsTheStroke)
{
    std::unique_ptr<OrvTouchEvent> press(touchEvent(ORV_ACTION_PRESS, 10, 10, EVENT_SOURCE_LEFT, 1));
    std::unique_ptr<OrvTouchEvent> two(twoFingerEvent(ORV_ACTION_PRESS, 10, 10, 60, 60));
    std::unique_ptr<OrvTouchEvent> twoUp(twoFingerEvent(ORV_ACTION_RELEASE, 10, 10, 60, 60));
    std::unique_ptr<OrvTouchEvent> three(twoFingerEvent(ORV_ACTION_MOVE, 10, 10, 60, 60));
    three->pointCount = 3;
    int states[4] = {};
    int touchModeAfter = -1;
    ASSERT_TRUE(onRender([&] {
        QList<OrvEvent*> list{press.get()};
        view->handleEventInGLThread(list);
        states[0] = view->gestureState;
        view->touchMode = 1; // a stroke under way
        list = {two.get()};
        view->handleEventInGLThread(list);
        states[1] = view->gestureState;
        touchModeAfter = view->touchMode;
        list = {three.get()};
        view->handleEventInGLThread(list);
        states[2] = view->gestureState;
        view->gestureState = 0;
        list = {twoUp.get()}; // no gesture under way: ignored
        view->handleEventInGLThread(list);
        states[3] = view->gestureState;
    }));
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 2);
    EXPECT_EQ(touchModeAfter, 0);
    EXPECT_EQ(states[2], 3);
    EXPECT_EQ(states[3], 0);
    EXPECT_EQ(view->dispatchedCopy().size(), 1u); // only the single-pointer press reached the tool
}

TEST_F(InputEventsTest, TextToolAndUnreadyCanvasIgnoreInput)
{
    std::unique_ptr<OrvTouchEvent> press(touchEvent(ORV_ACTION_PRESS, 10, 10));
    ASSERT_TRUE(onRender([&] {
        QList<OrvEvent*> list{press.get()};
        view->currentToolId = TOOL_ID_Text;
        view->handleEventInGLThread(list);
        view->currentToolId = TOOL_ID_Brush;
        view->draftReady = false;
        view->handleEventInGLThread(list);
        view->draftReady = true;
    }));
    EXPECT_TRUE(view->dispatchedCopy().empty());
}

} // namespace
} // namespace orv::test
