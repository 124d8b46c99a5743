// The play lock that the view's end waits on: playback tasks on the global
// thread pool count themselves in before they start and out when they end.
#include "OrvPaintView.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

bool waitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(PlayLock, AWaiterBlocksUntilTheLastCountedTaskEnds)
{
    OrvPaintView::PlayLock lock;
    lock.waitIdle(); // nothing counted: returns at once
    auto first = std::make_shared<OrvPaintView::PlayTaskCount>(lock);
    auto second = std::make_shared<OrvPaintView::PlayTaskCount>(lock);
    ASSERT_EQ(lock.count(), 2);

    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        lock.waitIdle();
        returned = true;
    });
    ASSERT_TRUE(waitUntil([&] { return lock.waiters() == 1; }));

    // One task ends by releasing its count, the other by its count's end
    // when the pool drops the finished task.
    std::atomic<bool> firstRan{false};
    QThreadPool::globalInstance()->start([first, &firstRan] {
        first->release();
        first->release(); // a second release does not count out twice
        firstRan = true;
    });
    first.reset();
    ASSERT_TRUE(waitUntil([&] { return firstRan.load(); }));
    ASSERT_TRUE(waitUntil([&] { return lock.count() == 1; }));
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(lock.waiters(), 1);

    QThreadPool::globalInstance()->start([token = std::move(second)] {});
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(lock.count(), 0);
    EXPECT_EQ(lock.waiters(), 0);
    QThreadPool::globalInstance()->waitForDone();
}
