#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A long-lived, named worker that runs plain function jobs one at a time, in
// the order they were posted. The thread starts with the first post (or with
// stop) and is never joined: after stop() the worker thread ends its loop and
// deletes this object itself, so the owner must drop its pointer right after
// calling stop(). Every operation may be called from any thread, including a
// job running on the worker.
class TaskQueueThread {
public:
    using Job = std::function<void()>;

    explicit TaskQueueThread(const std::string& name);
    TaskQueueThread(const TaskQueueThread&) = delete;
    TaskQueueThread& operator=(const TaskQueueThread&) = delete;

    // Appends a job; dropped silently once the worker no longer accepts work.
    void post(const Job& fn);
    // As post, but ahead of every pending job.
    void postToFront(const Job& fn);
    // Ends the worker: pending jobs are destroyed unrun on the calling thread
    // and the worker deletes this object. Do not touch the object afterwards.
    void stop();
    // Refuses new jobs and destroys the pending ones unrun; the worker stays
    // alive, idle, until stop().
    void stopAcceptNewAndClear();
    int pendingCount() const;

    // Operating-system id of the worker thread; 0 until its loop started.
    uint32_t threadId() const;
    bool isCurrentThread() const;

    struct Core;

private:
    ~TaskQueueThread(); // only the worker thread deletes the object

    void enqueue(const Job& fn, bool atFront);
    static void threadMain(std::shared_ptr<Core> core, TaskQueueThread* self);

    // The queue, lock and wake-up live apart from the object, so a call that
    // races the worker's self-deletion still holds them until it returns.
    std::shared_ptr<Core> d;
};
