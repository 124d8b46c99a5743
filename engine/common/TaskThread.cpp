#include "TaskThread.h"

#include "DetachedThread.h"
#include "thread_facts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace {
using TaskList = std::list<std::unique_ptr<TimedTask>>;

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kOneDayMs = 24LL * 3600 * 1000;
constexpr int64_t kYearMs = 31536000000LL;

// Earliest due first; on equal due times the task nearer the head wins.
TaskList::iterator earliestDue(TaskList& tasks)
{
    auto best = tasks.begin();
    for (auto it = tasks.begin(); it != tasks.end(); ++it) {
        if ((*it)->dueAt < (*best)->dueAt)
            best = it;
    }
    return best;
}

std::unique_ptr<TimedTask> makeTask(std::string name, int64_t now, int64_t delayMs, const std::function<void()>& fn)
{
    auto task = std::make_unique<TimedTask>();
    task->name = std::move(name);
    task->postedAt = now;
    task->dueAt = task->postedAt + delayMs * kNsPerMs;
    task->fn = fn;
    return task;
}
} // namespace

struct TaskThread::Core {
    std::atomic<bool> started{false};
    std::atomic<bool> running{true};
    std::atomic<bool> accepting{true};
    std::atomic<uint32_t> threadId{0};
    std::condition_variable_any wakeup;
    std::recursive_mutex mutex;
    TaskList tasks;
    std::function<int64_t()> clock; // unset: the steady clock

    int64_t now() const { return clock ? clock() : TaskThread::steadyNowNs(); }
};

int64_t TaskThread::steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TaskThread::TaskThread(const std::string& name, std::function<int64_t()> nowNs)
    : d(std::make_shared<Core>())
{
    d->clock = std::move(nowNs);
    // The placeholder keeps the worker on timed waits instead of an endless one.
    post(kYearMs, [] {}, "task_thread_last");
    const std::wstring description = orv::platform::widenBytes(name);
    post(0, [description] { orv::platform::SetThreadDescription(description); }, "task_thread_name");
}

TaskThread::~TaskThread() = default;

void TaskThread::post(int64_t delayMs, const Job& fn, std::string name)
{
    const std::shared_ptr<Core> core = d;
    if (!core->running || !core->accepting)
        return;
    auto task = makeTask(std::move(name), core->now(), delayMs, fn);
    {
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        if (core->running && core->accepting)
            core->tasks.push_back(std::move(task));
    }
    task.reset(); // a task refused under the lock dies here, outside it
    if (core->started.exchange(true))
        core->wakeup.notify_one();
    else
        startDetachedThread(core->started, [core, this] { threadMain(core, this); });
}

void TaskThread::stop()
{
    const std::shared_ptr<Core> core = d; // `this` may be gone once the lock is released
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    core->accepting = false;
    core->running = false;
    core->wakeup.notify_one();
}

void TaskThread::stopAcceptNewAndClear(const Job& fn)
{
    const std::shared_ptr<Core> core = d;
    core->accepting = false;
    TaskList dropped;
    {
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        dropped.swap(core->tasks);
        core->tasks.push_back(makeTask({}, core->now(), 0, fn));
        core->tasks.push_back(makeTask({}, core->now(), kYearMs, [] {}));
    }
    core->wakeup.notify_one();
}

uint32_t TaskThread::threadId() const
{
    return d->threadId;
}

bool TaskThread::isCurrentThread() const
{
    return d->threadId == orv::platform::GetCurrentThreadId();
}

void TaskThread::threadMain(std::shared_ptr<Core> core, TaskThread* self)
{
    core->threadId = orv::platform::GetCurrentThreadId();
    std::unique_lock<std::recursive_mutex> lock(core->mutex);
    while (core->running) {
        if (core->tasks.empty()) {
            core->wakeup.wait(lock);
            continue;
        }
        const auto next = earliestDue(core->tasks);
        const int64_t waitNs = (*next)->dueAt - core->now();
        if (waitNs <= 0) {
            std::unique_ptr<TimedTask> task = std::move(*next);
            core->tasks.erase(next);
            lock.unlock();
            task->fn();
            task.reset();
            lock.lock();
            continue;
        }
        const int64_t waitMs = std::min((waitNs + kNsPerMs - 1) / kNsPerMs, kOneDayMs);
        core->wakeup.wait_for(lock, std::chrono::milliseconds(waitMs));
    }
    TaskList left;
    left.swap(core->tasks);
    lock.unlock();
    left.clear();
    delete self;
}
