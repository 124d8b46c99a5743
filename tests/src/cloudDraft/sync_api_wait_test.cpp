// Waiting for a cloud draft call from a worker and from the GUI thread.

#include "sync_api_fixture.h"

#include "cloudDraft/common/ModelConvert.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/ResultBase.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

namespace orv::test::syncapi {
namespace {

using orv::app::ModelConvert;

// Runs work on a thread of its own while this (the GUI) thread keeps its
// events going; false when it has not ended by the deadline.
bool syncApiOnWorker(const std::function<void()>& work, int deadlineMs = kSyncApiWaitMs)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    const bool ended = QTest::qWaitFor([&thread] { return thread->isFinished(); }, deadlineMs);
    if (!ended) {
        // The work is stuck in a wait that cannot end; leave the thread to
        // its time-out rather than destroying it while it runs.
        thread.release();
        return false;
    }
    thread->wait();
    return true;
}

const auto kSyncApiFreeSize = [](NetworkCallable* c) {
    CloudDraftController::instance()->getCloudDraftStorage(kSyncApiUserId, c);
};

TEST_F(SyncApiTest, SyncApiWaitGivesTheReplyOnAWorkerAndOnTheGuiThread)
{
    ASSERT_TRUE(drafts->setStorage(kSyncApiUserId, 4321));
    for (const bool worker : {true, false}) {
        SCOPED_TRACE(worker ? "worker" : "GUI thread");
        CloudDraftReply reply;
        bool onGuiThread = false;
        auto work = [&] {
            reply = cloudDraftRequestAndWait([&onGuiThread](NetworkCallable* c) {
                onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                kSyncApiFreeSize(c);
            });
        };
        if (worker)
            ASSERT_TRUE(syncApiOnWorker(work));
        else
            work();
        // The request is always issued on the GUI thread.
        EXPECT_TRUE(onGuiThread);
        ASSERT_TRUE(reply.ok) << reply.errorText.toStdString();
        auto record = cloudDraftResult<orv::app::ResultDraftCloudFreeSize>(reply, &ModelConvert::jsonStringToResultDraftCloudFreeSize);
        EXPECT_TRUE(record->isSuccess());
        EXPECT_EQ(record->data(), 4321);
    }
}

TEST_F(SyncApiTest, SyncApiWaitNeverMissesAnEarlyFinish)
{
    // An instant answer, many times over: whenever the finish comes before
    // the worker waits, the wait must still end at once.
    ASSERT_TRUE(server->script({{QStringLiteral("path"), QStringLiteral("/api/draft/freeSize")},
                                {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 1},
                                                                     {QStringLiteral("data"), 55}}}}));
    constexpr int kRounds = 150;
    std::atomic<int> good{0};
    std::atomic<int> timedOut{0};
    ASSERT_TRUE(syncApiOnWorker([&] {
        for (int i = 0; i < kRounds; ++i) {
            // A time-out far above any answer, far below the test's deadline.
            const CloudDraftReply reply = cloudDraftRequestAndWait(kSyncApiFreeSize, 60000);
            if (reply.ok && reply.body.contains(QStringLiteral("55")))
                ++good;
            else if (!reply.ok && reply.httpStatus == 0 && reply.errorText.contains(QStringLiteral("No answer")))
                ++timedOut;
        }
    }, 10 * 60000));
    EXPECT_EQ(timedOut.load(), 0);
    EXPECT_EQ(good.load(), kRounds);
}

// An issue whose callable ends inside the issue itself: the finish comes
// before (or while) the waiter starts to wait, on either thread.
std::atomic<int> g_syncApiInstantEnded{0};
const auto kSyncApiInstant = [](NetworkCallable* c) {
    emit c->start();
    emit c->success(QStringLiteral("{\"status\":1,\"data\":7}"));
    emit c->finish();
    ++g_syncApiInstantEnded;
};

TEST_F(SyncApiTest, SyncApiWaitSeesAFinishThatCameBeforeTheWait)
{
    constexpr int kRounds = 200;
    std::atomic<int> good{0};
    // Every worker wait starts only once its request has ended.
    g_syncApiInstantEnded = 0;
    std::atomic<int> posted{0};
    cloudDraftSetWaitHookForTesting([&posted] {
        const int mine = ++posted;
        QDeadlineTimer deadline(kSyncApiWaitMs);
        while (g_syncApiInstantEnded.load() < mine && !deadline.hasExpired())
            QThread::msleep(1);
    });
    const bool ended = syncApiOnWorker([&] {
        for (int i = 0; i < kRounds; ++i) {
            // A lost finish would show as a wait that runs to its time-out.
            const CloudDraftReply reply = cloudDraftRequestAndWait(kSyncApiInstant, 20000);
            if (reply.ok && reply.body.contains(QStringLiteral("7")))
                ++good;
        }
    }, 5 * 60000);
    cloudDraftSetWaitHookForTesting({});
    ASSERT_TRUE(ended);
    EXPECT_EQ(g_syncApiInstantEnded.load(), kRounds);
    EXPECT_EQ(good.load(), kRounds);
    // On the GUI thread the wait returns without running a loop for nothing.
    const CloudDraftReply reply = cloudDraftRequestAndWait(kSyncApiInstant, kSyncApiWaitMs);
    EXPECT_TRUE(reply.ok) << reply.errorText.toStdString();
    EXPECT_EQ(cloudDraftResult<orv::app::ResultDraftCloudFreeSize>(reply, &ModelConvert::jsonStringToResultDraftCloudFreeSize)->data(), 7);
}

TEST_F(SyncApiTest, SyncApiWaitEndsAtItsTimeOutWhenNoAnswerComes)
{
    std::atomic<int> lateFinishes{0};
    for (const bool worker : {true, false}) {
        SCOPED_TRACE(worker ? "worker" : "GUI thread");
        ASSERT_TRUE(server->reset());
        // An answer that comes long after the waiter has given up.
        ASSERT_TRUE(server->script({{QStringLiteral("path"), QStringLiteral("/api/draft/freeSize")},
                                    {QStringLiteral("delay_ms"), 4000},
                                    {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 1}}}}));
        CloudDraftReply reply;
        auto work = [&] {
            reply = cloudDraftRequestAndWait([&lateFinishes](NetworkCallable* c) {
                QObject::connect(c, &NetworkCallable::finish, [&lateFinishes] { ++lateFinishes; });
                kSyncApiFreeSize(c);
            }, 300);
        };
        if (worker)
            ASSERT_TRUE(syncApiOnWorker(work));
        else
            work();
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.httpStatus, 0);
        EXPECT_TRUE(reply.errorText.contains(QStringLiteral("No answer"))) << reply.errorText.toStdString();
        auto record = cloudDraftResult<orv::app::ResultDraftCloudFreeSize>(reply, &ModelConvert::jsonStringToResultDraftCloudFreeSize);
        EXPECT_FALSE(record->isSuccess());
        EXPECT_FALSE(record->msg().isEmpty());
    }
    // The late answers still reach their callables, which nobody waits on
    // any more, and end them.
    EXPECT_TRUE(QTest::qWaitFor([&lateFinishes] { return lateFinishes.load() == 2; }, kSyncApiWaitMs));
    // The next call goes through as usual.
    ASSERT_TRUE(server->reset());
    const CloudDraftReply after = cloudDraftRequestAndWait(kSyncApiFreeSize);
    EXPECT_TRUE(after.ok) << after.errorText.toStdString();
}

TEST_F(SyncApiTest, SyncApiWaitOnARefusedConnectionIsAFailure)
{
    AppInfo::instance()->setBaseUrl(refusedBaseUrl());
    CloudDraftReply reply;
    ASSERT_TRUE(syncApiOnWorker([&] { reply = cloudDraftRequestAndWait(kSyncApiFreeSize); }));
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.httpStatus, 1);
    EXPECT_FALSE(reply.errorText.isEmpty());
    EXPECT_FALSE(reply.errorText.contains(QStringLiteral("No answer")));
}

TEST_F(SyncApiTest, SyncApiWaitForAnIssueThatSendsNothingEndsAtOnce)
{
    // An issue that throws sends nothing; the wait ends without waiting for
    // the time-out.
    CloudDraftReply reply;
    ASSERT_TRUE(syncApiOnWorker([&] {
        reply = cloudDraftRequestAndWait([](NetworkCallable*) { throw std::runtime_error("refused"); }, kSyncApiWaitMs);
    }, kSyncApiWaitMs / 2));
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(reply.errorText.isEmpty());
}

// At the end of the application the GUI thread runs no events: a worker
// waiting for an answer there is released by the shutdown, and a wait
// that starts afterwards does not start at all. Nothing here runs the GUI
// thread's events, so only the shutdown can end these waits in time.
TEST_F(SyncApiTest, SyncApiShutdownReleasesWaitsThatTheGuiThreadCannotEnd)
{
    constexpr int kLongTimeOutMs = 10 * kSyncApiWaitMs;
    std::atomic<bool> waiting{false};
    cloudDraftSetWaitHookForTesting([&waiting] { waiting.store(true); });
    std::atomic<int> issued{0};
    const auto issue = [&issued](NetworkCallable* c) {
        ++issued;
        kSyncApiFreeSize(c);
    };
    CloudDraftReply held;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { held = cloudDraftRequestAndWait(issue, kLongTimeOutMs); }));
    worker->start();
    const QDeadlineTimer hooked(kSyncApiWaitMs);
    while (!waiting.load() && !hooked.hasExpired())
        QThread::yieldCurrentThread();
    cloudDraftSetWaitHookForTesting({});
    ASSERT_TRUE(waiting.load());

    cloudDraftSetShuttingDown(true);
    EXPECT_TRUE(cloudDraftShuttingDown());
    const bool released = worker->wait(QDeadlineTimer(kSyncApiWaitMs));
    if (!released) {
        // Let it end at its own time-out rather than destroy it running.
        worker.release();
        cloudDraftSetShuttingDown(false);
        FAIL() << "the shutdown did not release the wait";
    }
    EXPECT_FALSE(held.ok);
    EXPECT_EQ(held.httpStatus, 0);
    EXPECT_FALSE(held.errorText.isEmpty());

    CloudDraftReply late;
    std::unique_ptr<QThread> after(QThread::create([&] { late = cloudDraftRequestAndWait(issue, kLongTimeOutMs); }));
    after->start();
    const bool lateEnded = after->wait(QDeadlineTimer(kSyncApiWaitMs));
    if (!lateEnded)
        after.release();
    EXPECT_TRUE(lateEnded);
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.httpStatus, 0);

    // What was handed to the GUI thread before the shutdown sends nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(issued.load(), 0);
    EXPECT_TRUE(server->requests(QStringLiteral("/api/draft/freeSize")).isEmpty());

    // Lifted (as only tests do), calls go through again.
    cloudDraftSetShuttingDown(false);
    const CloudDraftReply again = call(issue);
    EXPECT_TRUE(again.ok) << again.errorText.toStdString();
    EXPECT_EQ(issued.load(), 1);
}

// A worker that waits for work on the GUI thread is let go at the end of
// the application instead of waiting for an event loop that has ended.
TEST_F(SyncApiTest, SyncApiShutdownReleasesAWaitForTheGuiThread)
{
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = orv::app::CloudDraftImplManager::runOnMainThreadAndWait([&ran] { ran.store(true); }) ? 1 : 0;
    }));
    worker->start();
    cloudDraftSetShuttingDown(true);
    const bool released = worker->wait(QDeadlineTimer(kSyncApiWaitMs));
    if (!released)
        worker.release();
    QCoreApplication::processEvents();
    cloudDraftSetShuttingDown(false);
    ASSERT_TRUE(released);
    // Either it ran before the flag was seen, or it was given up: the
    // answer says which.
    EXPECT_EQ(result.load(), ran.load() ? 1 : 0);

    // Afterwards the work runs as usual.
    ran.store(false);
    std::unique_ptr<QThread> normal(QThread::create([&] {
        result = orv::app::CloudDraftImplManager::runOnMainThreadAndWait([&ran] { ran.store(true); }) ? 1 : 0;
    }));
    normal->start();
    EXPECT_TRUE(QTest::qWaitFor([&normal] { return normal->isFinished(); }, kSyncApiWaitMs));
    normal->wait();
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(result.load(), 1);
}

} // namespace
} // namespace orv::test::syncapi
