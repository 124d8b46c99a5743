#include "LayerFilePool.h"

#include "PoolJobs.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

QThreadPool& layerFilePool()
{
    // Never destroyed: work may still run while statics go at exit.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}

void runOnLayerFilePool(int count, const std::function<void(int)>& task)
{
    if (count <= 0)
        return;
    if (count == 1) {
        task(0);
        return;
    }
    // Shared with workers that start after the caller returned: they find
    // no task left and never touch the caller's.
    struct State {
        std::atomic<int> next{0};
        std::atomic<int> done{0};
        int count = 0;
        std::mutex mutex;
        std::condition_variable allDone;
        const std::function<void(int)>* task = nullptr;
    };
    auto state = std::make_shared<State>();
    state->count = count;
    state->task = &task;
    const auto work = [state] {
        for (int i = state->next.fetch_add(1); i < state->count; i = state->next.fetch_add(1)) {
            (*state->task)(i);
            if (state->done.fetch_add(1) + 1 == state->count) {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->allDone.notify_all();
            }
        }
    };
    QThreadPool& pool = layerFilePool();
    const int helpers = std::min(count - 1, pool.maxThreadCount());
    for (int i = 0; i < helpers; ++i)
        orv::startPoolJob(pool, work);
    work();
    std::unique_lock<std::mutex> lock(state->mutex);
    state->allDone.wait(lock, [&] { return state->done.load() == state->count; });
}
