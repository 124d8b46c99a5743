#pragma once

#include <QString>
#include <QTest>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace orv::test {

// A render job's deadline: generous, against a hang, not a measure of speed.
constexpr int kRenderJobWaitMs = 60000;

// A job's life as the waiting side sees it.
struct WaitedJobState {
    enum Stage { Pending, Running, Done, Abandoned, Dropped };
    std::mutex mutex;
    Stage stage = Pending;
    bool is(Stage s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stage == s;
    }
    bool ended()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stage == Done || stage == Dropped;
    }
};

// Travels with a job: when the view destroys the job unrun (it is closing),
// the waiter hears of it at once instead of at its deadline.
struct WaitedJobGuard {
    std::shared_ptr<WaitedJobState> state;
    ~WaitedJobGuard()
    {
        if (!state)
            return;
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->stage == WaitedJobState::Pending)
            state->stage = WaitedJobState::Dropped;
    }
};

// Queues fn on the view's render thread and waits for it, serving events.
// fn reaches the caller's locals: a job the wait gave up on never runs later,
// and one that already started is waited for to its end.
template <typename View>
bool runOnViewAndWait(View* view, const std::function<void()>& fn, int timeoutMs,
                      const QString& name = QStringLiteral("test-job"))
{
    auto state = std::make_shared<WaitedJobState>();
    auto guard = std::make_shared<WaitedJobGuard>();
    guard->state = state;
    view->queueEvent([fn, state, guard] {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->stage == WaitedJobState::Abandoned)
                return;
            state->stage = WaitedJobState::Running;
        }
        fn();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->stage = WaitedJobState::Done;
    }, name, true);
    guard.reset();
    if (QTest::qWaitFor([&] { return state->ended(); }, timeoutMs))
        return state->is(WaitedJobState::Done);
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->stage == WaitedJobState::Pending) {
            state->stage = WaitedJobState::Abandoned;
            return false;
        }
    }
    while (!QTest::qWaitFor([&] { return state->is(WaitedJobState::Done); }, 60000)) {
    }
    return true;
}

} // namespace orv::test
