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
    enum Stage { Pending, Running, Done, Abandoned };
    std::mutex mutex;
    Stage stage = Pending;
    bool is(Stage s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stage == s;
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
    view->queueEvent([fn, state] {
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
    if (QTest::qWaitFor([&] { return state->is(WaitedJobState::Done); }, timeoutMs))
        return true;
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
