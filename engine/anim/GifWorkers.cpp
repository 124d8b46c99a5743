#include "GifWorkers.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

QThreadPool& gifWorkers()
{
    // Never destroyed: a frame may still be encoded while statics go at exit.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}

void gifParallelChunks(int chunks, const std::function<void(int chunk)>& work)
{
    if (chunks <= 0)
        return;
    std::atomic<int> next{0};
    auto run = [&] {
        for (int c = next++; c < chunks; c = next++)
            work(c);
    };
    QSemaphore done;
    int helpers = 0;
    QThreadPool& pool = gifWorkers();
    for (int i = 0; i + 1 < chunks; ++i) {
        if (!pool.tryStart([&] {
                run();
                done.release();
            }))
            break;
        ++helpers;
    }
    run();
    done.acquire(helpers);
}
