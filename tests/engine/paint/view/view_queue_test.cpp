#include "view_fixture.h"

#include "PaintContext.h"
#include "common/CommonHelpers.h"
#include "common/TaskQueueThread.h"

#include <QDateTime>
#include <QMutex>

#include <map>
#include <thread>
#include <vector>

using orv::test::ViewTest;

namespace {

// What one job saw when it ran on the render thread.
struct RunRecord {
    int poster = 0;
    int seq = 0;
    int64_t inc = 0;
    int64_t batch = 0;
    bool onRenderThread = false;
    QString id;
};

class JobLog {
public:
    std::function<void()> job(OrvGLView* view, int poster, int seq)
    {
        return [this, view, poster, seq] {
            QMutexLocker lock(&m_mutex);
            m_runs.push_back({poster, seq, view->currentJob.inc, view->jobBatchCount,
                              currentThreadId() == view->glThread, view->currentJob.id});
        };
    }
    std::vector<RunRecord> runs()
    {
        QMutexLocker lock(&m_mutex);
        return m_runs;
    }
    size_t size()
    {
        QMutexLocker lock(&m_mutex);
        return m_runs.size();
    }

private:
    QMutex m_mutex;
    std::vector<RunRecord> m_runs;
};

} // namespace

TEST_F(ViewTest, JobsFromSeveralThreadsRunOnTheRenderThreadInOrder)
{
    constexpr int kPosters = 4;
    constexpr int kPerPoster = 60;
    JobLog log;
    queueGate();
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kPerPoster; ++i)
                view->queueEvent(log.job(view, p, i), QStringLiteral("poster-%1").arg(p), false);
        });
    }
    for (std::thread& t : posters)
        t.join();
    releaseGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == size_t(kPosters * kPerPoster); }, 10000));

    const std::vector<RunRecord> runs = log.runs();
    std::map<int, int> nextSeq;
    std::map<int64_t, int> perBatch;
    int64_t lastInc = 0;
    for (const RunRecord& run : runs) {
        EXPECT_TRUE(run.onRenderThread);
        EXPECT_EQ(run.seq, nextSeq[run.poster]++) << "poster " << run.poster;
        EXPECT_GT(run.inc, lastInc); // acceptance order, none twice
        lastInc = run.inc;
        ++perBatch[run.batch];
    }
    for (const auto& [batch, count] : perBatch)
        EXPECT_LE(count, 100) << "batch " << batch;
    EXPECT_EQ(view->jobCount(), 0);
}

TEST_F(ViewTest, MoveJobEndsItsBatch)
{
    // A batch clock that stands still: only the jobs decide where a batch ends.
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [this] { view->jobClockMs = [] { return int64_t(0); }; }));
    JobLog log;
    queueGate();
    view->queueEvent(log.job(view, 0, 0), QStringLiteral("before"), true);
    view->queueEvent(log.job(view, 0, 1), QStringLiteral("ACTION_MOVE"), false);
    view->queueEvent(log.job(view, 0, 2), QStringLiteral("ACTION_HOVER_MOVE"), false);
    view->queueEvent(log.job(view, 0, 3), QStringLiteral("after"), true);
    releaseGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 4; }, 10000));

    const std::vector<RunRecord> runs = log.runs();
    EXPECT_EQ(runs[0].batch, runs[1].batch);
    EXPECT_LT(runs[1].batch, runs[2].batch); // a move never runs right after a move
    EXPECT_LT(runs[2].batch, runs[3].batch);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(runs[i].seq, i);
}

TEST_F(ViewTest, UniqueJobsCompareWaitingNamesOnly)
{
    queueGate(QStringLiteral("autoSaveDraftImpl"));
    int ran = 0;
    auto count = [&ran] { ++ran; };
    // The running job does not count as waiting.
    EXPECT_TRUE(view->queueEventUnique(count, QStringLiteral("autoSaveDraftImpl"), true));
    EXPECT_FALSE(view->queueEventUnique(count, QStringLiteral("autoSaveDraftImpl"), true));
    EXPECT_TRUE(view->queueEventUnique(count, QStringLiteral("AutoSaveDraftImpl"), true));
    EXPECT_TRUE(view->queueEventUnique(count, QString(), true));
    EXPECT_TRUE(view->queueEventUnique(count, QString(), true));
    EXPECT_EQ(view->jobCount(), 4);
    releaseGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->jobCount() == 0; }, 10000));
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [] {}));
    EXPECT_EQ(ran, 4);
}

TEST_F(ViewTest, JobOfAViewNoLongerCurrentNeverRuns)
{
    std::atomic<bool> ran{false};
    // Held by the jobs only: once no copy is left, none of them can run any more.
    auto jobs = std::make_shared<int>(0);
    queueGate();
    view->queueEvent([&ran, jobs] { ran = true; }, QStringLiteral("late"), true);
    view->resign();
    releaseGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobs.use_count() == 1; }, 10000));
    EXPECT_FALSE(ran.load());

    // A view that is not current accepts nothing and is not ready.
    view->queueEvent([&ran, jobs] { ran = true; }, QStringLiteral("refused"), true);
    EXPECT_EQ(view->jobCount(), 0);
    EXPECT_FALSE(view->isReady());
    std::atomic<bool> probed{false};
    const QStringList lines =
        view->testGLThread([&probed, jobs] { probed = true; }, [&probed, jobs] { probed = true; });
    EXPECT_EQ(lines, QStringList{"testGLThread this != global_paint_view or close"});
    EXPECT_EQ(jobs.use_count(), 1);
    EXPECT_FALSE(probed.load());
    EXPECT_FALSE(ran.load());
    view->makeCurrent();
}

// The IO thread waits for a render-thread job; however the job is dropped,
// the wait ends.
TEST_F(ViewTest, DroppedJobReleasesTheWaitingThread)
{
    enum class Drop { NotCurrentAtQueue, ResignedWhileWaiting, Closed };
    for (Drop drop : {Drop::NotCurrentAtQueue, Drop::ResignedWhileWaiting, Drop::Closed}) {
        SCOPED_TRACE(int(drop));
        PaintContext* context = view->context;
        std::atomic<bool> ran{false};
        std::atomic<bool> returned{false};
        if (drop == Drop::NotCurrentAtQueue)
            view->resign();
        else
            queueGate();
        context->ioThread->post([&] {
            context->runOnGLThreadAndWait([&ran] { ran = true; }, QStringLiteral("io-wait"), true);
            returned = true;
        });
        if (drop != Drop::NotCurrentAtQueue) {
            ASSERT_TRUE(spinWait([&] { return view->jobCount() == 1; }));
            if (drop == Drop::ResignedWhileWaiting)
                view->resign();
            else
                view->markClosing();
            releaseGate();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 10000));
        EXPECT_FALSE(ran.load());
        if (drop == Drop::Closed)
            break; // a closed view stays closed
        view->makeCurrent();
    }
}

TEST_F(ViewTest, ClosedViewRunsNoWaitingJobAndRefusesNewOnes)
{
    std::atomic<int> ran{0};
    auto jobs = std::make_shared<int>(0); // held by the jobs only
    queueGate();
    view->queueEvent([&ran, jobs] { ++ran; }, QStringLiteral("queued"), true);
    view->markClosing();
    releaseGate();
    view->queueEvent([&ran, jobs] { ++ran; }, QStringLiteral("refused"), true);
    EXPECT_FALSE(view->queueEventUnique([&ran, jobs] { ++ran; }, QStringLiteral("unique"), true));
    // Every copy is gone, so none of the three can run any more.
    EXPECT_EQ(jobs.use_count(), 1);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(view->jobCount(), 0);
}

TEST_F(ViewTest, SlowBatchPausesTheQueue)
{
    std::atomic<int64_t> slowEnd{0};
    std::atomic<int64_t> nextBegin{0};
    // The batch clock moves only when a job moves it: the slow job takes 1050 ms of it.
    auto batchMs = std::make_shared<std::atomic<int64_t>>(0);
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] { view->jobClockMs = [batchMs] { return batchMs->load(); }; }));
    view->queueEvent([&] {
        *batchMs += 1050;
        slowEnd = QDateTime::currentMSecsSinceEpoch();
    }, QStringLiteral("slow"), true);
    view->queueEvent([&] { nextBegin = QDateTime::currentMSecsSinceEpoch(); }, QStringLiteral("next"), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nextBegin.load() != 0; }, 10000));
    EXPECT_GE(nextBegin - slowEnd, 190);
    EXPECT_FALSE(view->jobsBackingOff.load());
}

TEST_F(ViewTest, MessagesReachTheHost)
{
    view->showToast(QStringLiteral("toast"));
    view->showAlert(QStringLiteral("alert"));
    view->showReplayAlert(QStringLiteral("replay"));
    view->showWaiting(QStringLiteral("wait"));
    view->showWaiting(QString());
    const QStringList expected{"showInfo:toast", "showAlert:alert", "showAlert:replay", "showWaiting:wait",
                               "showWaiting:"};
    auto messages = [&] {
        QStringList out;
        for (const QString& call : host->callback.calls())
            if (!call.startsWith("showRenderError"))
                out << call;
        return out;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages().size() >= expected.size(); }, 10000));
    EXPECT_EQ(messages(), expected);

    view->resign();
    view->showToast(QStringLiteral("dropped"));
    // Messages go out on the async-call thread; had this one been sent, it
    // would be there by the time the thread has run what is due.
    ASSERT_TRUE(orv::test::drainAsyncThread(view));
    EXPECT_EQ(messages(), expected);
    view->makeCurrent();
}

TEST_F(ViewTest, TestGLThreadListsJobsAndRunsBothProbes)
{
    queueGate();
    view->queueEvent([] {}, QStringLiteral("waiting-one"), true);
    std::atomic<bool> ioRan{false};
    std::atomic<bool> glRan{false};
    const QStringList lines = view->testGLThread([&] { ioRan = true; }, [&] { glRan = true; });
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("mCurrentJob, inc=")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(", id=gate, ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("mJobs, inc=")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(", id=waiting-one, ")) << lines[1].toStdString();
    EXPECT_TRUE(spinWait([&] { return ioRan.load(); }));
    EXPECT_FALSE(glRan.load()); // behind the gate
    releaseGate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return glRan.load(); }, 10000));
}
