#pragma once

#include "manager/PaintCommonManager.h"

#include <QMetaObject>
#include <QThread>

#include <functional>
#include <memory>

namespace orv::app {

// Waits on the GUI thread, serving events, for one answer of the engine.
// The engine answers every getter exactly once, but drops an answer posted
// for a view that was replaced in the meantime; so the wait also ends at a
// deadline and as soon as the view changes, and then returns T{}.
template <typename T>
class AsyncWaiter {
public:
    using Done = std::function<void(T)>;
    static constexpr int kDefaultTimeoutMs = 3000;

    // request gets the completion to call with the answer; an answer given
    // during the request returns without entering the event loop. A late
    // answer after giving up is ignored.
    static T waitFor(const std::function<void(Done)>& request, int timeoutMs = kDefaultTimeoutMs)
    {
        struct State {
            T result{};
            bool done = false;
        };
        auto state = std::make_shared<State>();
        request([state](T value) {
            // The state is only touched on the GUI thread, where the wait runs.
            PaintCommonManager* owner = PaintCommonManager::instance();
            auto store = [state, value] {
                if (state->done)
                    return;
                state->result = value;
                state->done = true;
            };
            if (QThread::currentThread() == owner->thread())
                store();
            else
                QMetaObject::invokeMethod(owner, store, Qt::QueuedConnection);
        });
        if (!state->done)
            PaintCommonManager::instance()->waitForEngine([state] { return state->done; }, timeoutMs);
        if (!state->done) {
            // Whatever comes later finds the wait closed.
            state->done = true;
            return T{};
        }
        return state->result;
    }
};

} // namespace orv::app
