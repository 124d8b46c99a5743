#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// One job of a TaskThread: it falls due `delay` after it was posted.
struct TimedTask {
    std::string name;
    int64_t postedAt = 0; // the worker's clock, nanoseconds
    int64_t dueAt = 0;    // the worker's clock, nanoseconds
    std::function<void()> fn;
};

// A long-lived, named worker that runs named jobs when they fall due, the
// earliest due first (posting order among equal due times). The thread starts
// in the constructor and is never joined: after stop() it ends its loop,
// deletes the tasks still pending without running them, and deletes this
// object itself, so the owner must drop its pointer right after stop().
class TaskThread {
public:
    using Job = std::function<void()>;

    // nowNs: the clock that due times are taken from and checked against,
    // nanoseconds; unset, the steady clock.
    explicit TaskThread(const std::string& name, std::function<int64_t()> nowNs = {});
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // Runs fn on the worker once delayMs milliseconds have passed; dropped
    // silently once the worker no longer accepts work.
    void post(int64_t delayMs, const Job& fn, std::string name);
    // Ends the worker; do not touch the object afterwards.
    void stop();
    // Deletes every pending task unrun and makes fn the last job that runs;
    // later posts are dropped. The worker stays alive, idle, until stop().
    void stopAcceptNewAndClear(const Job& fn);

    // Operating-system id of the worker thread; 0 until its loop started.
    uint32_t threadId() const;
    bool isCurrentThread() const;

    static int64_t steadyNowNs();

    struct Core;

private:
    ~TaskThread(); // only the worker thread deletes the object

    static void threadMain(std::shared_ptr<Core> core, TaskThread* self);

    // Shared with the worker so that a call racing its self-deletion keeps
    // the lock and the wake-up alive until it returns.
    std::shared_ptr<Core> d;
};
