#include "PaintEngine.h"

#include "api/OrvEngine.h"
#include "log_capture.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

TEST(ExitEngine, GivesUpOnARunningJobAndDropsWhatWaitsBehindIt)
{
    PaintEngine* engine = PaintEngine::getInstance();
    auto release = std::make_shared<QSemaphore>();
    auto queuedRuns = std::make_shared<std::atomic<int>>(0);
    QSemaphore started;
    engine->postGlobalIo(0, [release, &started] {
        started.release();
        release->tryAcquire(1, 5000);
    });
    engine->postGlobalIo(0, [queuedRuns] { ++*queuedRuns; });
    ASSERT_TRUE(started.tryAcquire(1, 5000));

    LogCapture log;
    QElapsedTimer timer;
    timer.start();
    OrvEngine::exitEngine();
    const qint64 waited = timer.elapsed();
    EXPECT_GE(waited, 1900);
    EXPECT_LT(waited, 4500);
    EXPECT_TRUE(log.contains(QStringLiteral("OrvEngine::exitEngine false")));

    release->release();
    QThread::msleep(200);
    EXPECT_EQ(*queuedRuns, 0);
}
