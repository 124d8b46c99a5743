#include "helper/MainThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <cstdlib>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

QThread* guiThread()
{
    return QCoreApplication::instance()->thread();
}

TEST(MainThread, PostOnGuiThreadRunsBeforeReturning)
{
    bool ran = false;
    QThread* ranOn = nullptr;
    MainThread::post([&] {
        ran = true;
        ranOn = QThread::currentThread();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, guiThread());
}

TEST(MainThread, PostFromWorkersRunsLaterOnGuiThreadInPostingOrder)
{
    constexpr int kPerWorker = 50;
    QMutex mutex;
    std::vector<std::pair<int, int>> order; // (worker, index)
    std::atomic<int> offGui{0};

    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kPerWorker; ++i) {
                MainThread::post([&, w, i] {
                    if (QThread::currentThread() != guiThread())
                        ++offGui;
                    QMutexLocker lock(&mutex);
                    order.emplace_back(w, i);
                });
            }
        });
    }
    for (std::thread& t : workers)
        t.join();

    // The GUI thread has not run its event loop yet, so nothing ran.
    {
        QMutexLocker lock(&mutex);
        EXPECT_TRUE(order.empty());
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QMutexLocker lock(&mutex);
            return order.size() == size_t(2 * kPerWorker);
        },
        30000));
    EXPECT_EQ(offGui.load(), 0);
    int next[2] = {0, 0};
    for (const auto& [w, i] : order) {
        EXPECT_EQ(i, next[w]) << "worker " << w;
        next[w] = i + 1;
    }
}

TEST(MainThread, FunctionIsDestroyedAfterRunning)
{
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    std::thread worker([t = std::move(token)]() mutable {
        MainThread::post([t = std::move(t)] { EXPECT_EQ(*t, 1); });
    });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.expired(); }, 30000));
}

// Flushing deferred deletes alone (as QTest::qWaitFor and Qt Quick do)
// between the post and the event loop must not drop the call.
TEST(MainThread, AFlushOfDeferredDeletesDoesNotDropAPostedCall)
{
    std::atomic<int> ran{0};
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i)
            MainThread::post([&] { ++ran; });
    });
    worker.join();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.load() == 20; }, 30000)) << ran.load() << " of 20 ran";
}

// A call posted from a worker that the GUI thread never ran is freed with
// the application object, under the lock a posted event needs: freeing it
// must not post anything then. The child exits only once the application
// object is gone; an alarm ends it should that hang.
TEST(MainThreadDeathTest, ACallStillQueuedWhenTheApplicationGoesIsFreedWithIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(30);
            std::thread worker([] { MainThread::post([] {}); });
            worker.join();
            QCoreApplication::instance()->~QCoreApplication();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
