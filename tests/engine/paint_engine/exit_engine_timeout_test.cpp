#include "PaintEngine.h"

#include "api/OrvEngine.h"
#include "log_capture.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

TEST(ExitEngine, GivesUpOnARunningJobAndDropsWhatWaitsBehindIt)
{
    PaintEngine* engine = PaintEngine::getInstance();
    auto release = std::make_shared<QSemaphore>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto queuedRuns = std::make_shared<std::atomic<int>>(0);
    auto started = std::make_shared<QSemaphore>();
    // Runs until the test lets it go; the long wait only guards against a hang.
    engine->postGlobalIo(0, [release, started, finished] {
        started->release();
        release->tryAcquire(1, 60000);
        *finished = true;
    });
    engine->postGlobalIo(0, [queuedRuns] { ++*queuedRuns; });
    ASSERT_TRUE(started->tryAcquire(1, 10000));

    LogCapture log;
    QElapsedTimer timer;
    timer.start();
    OrvEngine::exitEngine();
    const qint64 waited = timer.elapsed();
    EXPECT_GE(waited, 1900);
    // It gave up: the job it waited for is still running.
    EXPECT_FALSE(finished->load());
    EXPECT_TRUE(log.contains(QStringLiteral("OrvEngine::exitEngine false")));
    // The queued job was destroyed unrun: no copy of it is left to run.
    EXPECT_EQ(queuedRuns.use_count(), 1);

    release->release();
    EXPECT_EQ(*queuedRuns, 0);
}
