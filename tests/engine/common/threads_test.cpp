#include "TaskQueueThread.h"
#include "TaskThread.h"
#include "thread_facts.h"
#include "thread_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>

using orv::test::Gate;
using orv::test::Recorder;
using orv::test::waitUntil;
namespace platform = orv::platform;

namespace {

// Records on which thread it was destroyed, and whether it ever ran.
struct Witness {
    std::atomic<bool> ran{false};
    std::atomic<uint32_t> destroyedOn{0};
};
struct WitnessGuard {
    std::shared_ptr<Witness> w;
    ~WitnessGuard() { w->destroyedOn = platform::GetCurrentThreadId(); }
};
std::function<void()> witnessJob(const std::shared_ptr<Witness>& w)
{
    auto guard = std::make_shared<WitnessGuard>();
    guard->w = w;
    return [guard] { guard->w->ran = true; };
}

// Blocks the worker until the test opens the gate. The job shares the gate,
// which may outlive the test's stack frame while the worker leaves wait().
struct Blocker {
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::shared_ptr<std::promise<void>> entered = std::make_shared<std::promise<void>>();

    std::function<void()> job() const
    {
        return [g = gate, e = entered] {
            e->set_value();
            g->wait();
        };
    }
    void waitEntered() { entered->get_future().wait(); }
    void open() { gate->open(); }
};

// A clock for a TaskThread that moves only when the test moves it.
struct ManualClock {
    std::shared_ptr<std::atomic<int64_t>> ns = std::make_shared<std::atomic<int64_t>>(0);
    std::function<int64_t()> source() const
    {
        return [ns = ns] { return ns->load(); };
    }
    // Posting wakes the worker, which then reads the clock again.
    void advanceMs(TaskThread* worker, int64_t ms)
    {
        *ns += ms * 1000000;
        worker->post(0, [] {}, "wake");
    }
};

struct NameSeen {
    std::wstring description;
    std::string systemName;
    uint32_t id = 0;
};
NameSeen currentNames()
{
    return {platform::GetThreadDescription(), platform::systemThreadName(), platform::GetCurrentThreadId()};
}

} // namespace

TEST(TaskQueueThreadTest, RunsJobsInPostingOrderWithFrontPostsFirst)
{
    auto* worker = new TaskQueueThread("orv-fifo");
    Blocker blocker;
    worker->post(blocker.job());
    blocker.waitEntered();

    Recorder<int> order;
    for (int i = 1; i <= 3; ++i)
        worker->post([&order, i] { order.add(i); });
    worker->postToFront([&order] { order.add(0); });
    EXPECT_EQ(worker->pendingCount(), 4);
    blocker.open();

    ASSERT_TRUE(waitUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order.values(), (std::vector<int>{0, 1, 2, 3}));
    worker->stop();
}

TEST(TaskQueueThreadTest, WorkerCarriesItsNameAndId)
{
    auto* worker = new TaskQueueThread("OrvPaint-IO-Thread");
    std::promise<NameSeen> seen;
    worker->post([&seen] { seen.set_value(currentNames()); });
    const NameSeen names = seen.get_future().get();

    EXPECT_EQ(names.description, L"OrvPaint-IO-Thread");
    EXPECT_EQ(names.systemName, "OrvPaint-IO-Thr"); // Linux keeps 15 bytes
    EXPECT_EQ(names.id, worker->threadId());
    EXPECT_NE(names.id, platform::GetCurrentThreadId());
    EXPECT_FALSE(worker->isCurrentThread());
    worker->stop();
}

TEST(TaskQueueThreadTest, ClosedWorkerDropsPendingAndNewJobs)
{
    auto* worker = new TaskQueueThread("orv-close");
    Blocker blocker;
    worker->post(blocker.job());
    blocker.waitEntered();

    auto pending = std::make_shared<Witness>();
    worker->post(witnessJob(pending));
    worker->stopAcceptNewAndClear();
    EXPECT_EQ(pending->destroyedOn, platform::GetCurrentThreadId());

    auto late = std::make_shared<Witness>();
    worker->post(witnessJob(late));
    worker->postToFront(witnessJob(late));
    EXPECT_EQ(worker->pendingCount(), 0);
    // A refused job is not kept anywhere, so nothing is left that could run.
    EXPECT_EQ(late->destroyedOn, platform::GetCurrentThreadId());
    blocker.open();

    EXPECT_FALSE(pending->ran);
    EXPECT_FALSE(late->ran);
    worker->stop();
}

TEST(TaskQueueThreadTest, StopDestroysPendingJobsOnTheCallerUnrun)
{
    auto* worker = new TaskQueueThread("orv-stop");
    Blocker blocker;
    worker->post(blocker.job());
    blocker.waitEntered();

    auto pending = std::make_shared<Witness>();
    worker->post(witnessJob(pending));
    worker->stop();
    // Destroyed here, so no copy is left for the worker to run.
    EXPECT_EQ(pending->destroyedOn, platform::GetCurrentThreadId());
    blocker.open();
    EXPECT_FALSE(pending->ran);
}

TEST(TaskQueueThreadTest, StopWithoutAnyPostEndsTheIdleWorker)
{
    // The naming job never runs; the worker starts only to delete itself.
    // Leak and use-after-free checks come from the sanitizer builds.
    auto* worker = new TaskQueueThread("orv-never");
    worker->stop();
    SUCCEED();
}

TEST(TaskQueueThreadTest, NoJobStartsAfterStopEvenWhileJobsRepostThemselves)
{
    for (int round = 0; round < 20; ++round) {
        auto* worker = new TaskQueueThread("orv-repost");
        auto count = std::make_shared<std::atomic<int>>(0);
        auto job = std::make_shared<std::function<void()>>();
        *job = [worker, count, weak = std::weak_ptr<std::function<void()>>(job)] {
            ++*count;
            if (auto self = weak.lock())
                worker->post(*self);
        };
        worker->post(*job);
        ASSERT_TRUE(waitUntil([&] { return *count > 50; }));
        worker->stop();
        const int atStop = *count;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_LE(*count, atStop + 1) << "round " << round;
    }
}

TEST(TaskThreadTest, RunsTheEarliestDueFirstAndTiesInPostingOrder)
{
    ManualClock clock;
    auto* worker = new TaskThread("orv-timed", clock.source());
    Blocker blocker;
    worker->post(0, blocker.job(), "gate");
    blocker.waitEntered();

    Recorder<std::string> order;
    const auto record = [&order](const char* name) { return [&order, name] { order.add(name); }; };
    worker->post(300, record("late"), "late");
    worker->post(100, record("soon"), "soon");
    worker->post(0, record("now-1"), "now-1");
    worker->post(0, record("now-2"), "now-2");
    // Open the gate once everything is due: the worker must still pick by due time.
    clock.advanceMs(worker, 350);
    blocker.open();

    ASSERT_TRUE(waitUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order.values(), (std::vector<std::string>{"now-1", "now-2", "soon", "late"}));
    worker->stop();
}

TEST(TaskThreadTest, ShortDelayOvertakesLongDelayWhileWaiting)
{
    // Both are posted at the same instant of the worker's clock, however
    // long the test thread is held between the two posts.
    ManualClock clock;
    auto* worker = new TaskThread("orv-overtake", clock.source());
    Recorder<std::string> order;
    worker->post(400, [&order] { order.add("long"); }, "long");
    worker->post(50, [&order] { order.add("short"); }, "short");
    clock.advanceMs(worker, 50);
    ASSERT_TRUE(waitUntil([&] { return order.size() == 1; }));
    EXPECT_EQ(order.values().front(), "short");
    clock.advanceMs(worker, 350);
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order.values().back(), "long");
    worker->stop();
}

TEST(TaskThreadTest, WorkerCarriesItsFullNameAndId)
{
    auto* worker = new TaskThread("OrvPaint-AsyncCall-Thread");
    std::promise<NameSeen> seen;
    worker->post(0, [&seen] { seen.set_value(currentNames()); }, "probe");
    const NameSeen names = seen.get_future().get();
    EXPECT_EQ(names.description, L"OrvPaint-AsyncCall-Thread");
    EXPECT_EQ(names.systemName, "OrvPaint-AsyncC");
    EXPECT_EQ(names.id, worker->threadId());
    worker->stop();
}

TEST(TaskThreadTest, CloseRunsTheLastJobAndDropsEverythingElse)
{
    auto* worker = new TaskThread("orv-last");
    Blocker blocker;
    worker->post(0, blocker.job(), "gate");
    blocker.waitEntered();

    auto earlier = std::make_shared<Witness>();
    worker->post(0, witnessJob(earlier), "earlier");
    std::promise<void> lastRan;
    worker->stopAcceptNewAndClear([&lastRan] { lastRan.set_value(); });
    auto later = std::make_shared<Witness>();
    worker->post(0, witnessJob(later), "later");
    blocker.open();

    EXPECT_EQ(lastRan.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(earlier->ran);
    EXPECT_EQ(earlier->destroyedOn, platform::GetCurrentThreadId());
    EXPECT_FALSE(later->ran);
    worker->stop();
}

TEST(TaskThreadTest, StopDeletesPendingTasksOnTheWorkerUnrun)
{
    auto* worker = new TaskThread("orv-stop");
    std::promise<uint32_t> workerId;
    worker->post(0, [&workerId] { workerId.set_value(platform::GetCurrentThreadId()); }, "id");
    const uint32_t id = workerId.get_future().get();

    auto pending = std::make_shared<Witness>();
    worker->post(60000, witnessJob(pending), "pending");
    worker->stop();
    ASSERT_TRUE(waitUntil([&] { return pending->destroyedOn != 0u; }));
    EXPECT_EQ(pending->destroyedOn, id);
    EXPECT_FALSE(pending->ran);
}

TEST(TaskThreadTest, JobsMayPostToTheirOwnWorker)
{
    auto* worker = new TaskThread("orv-self");
    std::promise<int> done;
    worker->post(0, [worker, &done] {
        worker->post(10, [&done] { done.set_value(2); }, "second");
    }, "first");
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(future.get(), 2);
    worker->stop();
}

TEST(WorkerLifetimeTest, StoppingRightAfterPostingNeverTouchesAFreedWorker)
{
    // The worker may wake, end and delete itself while post() and stop() are
    // still returning; the sanitizer builds check that they touch nothing freed.
    std::atomic<int> ran{0};
    for (int i = 0; i < 200; ++i) {
        auto* fifo = new TaskQueueThread("orv-churn-q");
        fifo->post([&ran] { ++ran; });
        fifo->stop();
        auto* timed = new TaskThread("orv-churn-t");
        timed->post(0, [&ran] { ++ran; }, "churn");
        timed->stop();
    }
    EXPECT_LE(ran.load(), 400);
}
