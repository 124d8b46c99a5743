#include "TaskQueueThread.h"

#include "DetachedThread.h"
#include "thread_facts.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct TaskQueueThread::Core {
    std::atomic<bool> started{false};
    std::atomic<bool> running{true};
    std::atomic<bool> accepting{true};
    std::atomic<uint32_t> threadId{0};
    std::condition_variable_any wakeup;
    mutable std::recursive_mutex mutex;
    std::deque<Job> jobs;
};

TaskQueueThread::TaskQueueThread(const std::string& name)
    : d(std::make_shared<Core>())
{
    const std::wstring description = orv::platform::widenBytes(name);
    d->jobs.push_back([description] { orv::platform::SetThreadDescription(description); });
}

TaskQueueThread::~TaskQueueThread() = default;

void TaskQueueThread::post(const Job& fn)
{
    enqueue(fn, false);
}

void TaskQueueThread::postToFront(const Job& fn)
{
    enqueue(fn, true);
}

void TaskQueueThread::enqueue(const Job& fn, bool atFront)
{
    const std::shared_ptr<Core> core = d;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    if (!core->accepting)
        return;
    if (atFront)
        core->jobs.push_front(fn);
    else
        core->jobs.push_back(fn);
    if (core->started.exchange(true))
        core->wakeup.notify_one();
    else
        startDetachedThread(core->started, [core, this] { threadMain(core, this); });
}

void TaskQueueThread::stop()
{
    const std::shared_ptr<Core> core = d; // `this` may be gone once the lock is released
    std::deque<Job> dropped;
    {
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        core->accepting = false;
        core->running = false;
        dropped.swap(core->jobs);
        if (!core->started.exchange(true))
            startDetachedThread(core->started, [core, this] { threadMain(core, this); });
        core->wakeup.notify_one();
    }
}

void TaskQueueThread::stopAcceptNewAndClear()
{
    const std::shared_ptr<Core> core = d;
    std::deque<Job> dropped;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    core->accepting = false;
    dropped.swap(core->jobs);
}

int TaskQueueThread::pendingCount() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return static_cast<int>(d->jobs.size());
}

uint32_t TaskQueueThread::threadId() const
{
    return d->threadId;
}

bool TaskQueueThread::isCurrentThread() const
{
    return d->threadId == orv::platform::GetCurrentThreadId();
}

void TaskQueueThread::threadMain(std::shared_ptr<Core> core, TaskQueueThread* self)
{
    core->threadId = orv::platform::GetCurrentThreadId();
    std::unique_lock<std::recursive_mutex> lock(core->mutex);
    for (;;) {
        core->wakeup.wait(lock, [&] { return !core->running || !core->jobs.empty(); });
        if (!core->running)
            break;
        Job job = std::move(core->jobs.front());
        core->jobs.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
    }
    lock.unlock();
    delete self;
}
