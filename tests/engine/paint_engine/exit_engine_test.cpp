#include "PaintEngine.h"

#include "api/OrvEngine.h"
#include "fake_services.h"
#include "log_capture.h"

#include <QSemaphore>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// The brush library stores user brushes through delayed jobs of the global
// IO thread; exit must store what they would have stored.
TEST(ExitEngine, RunsDueJobsWritesDelayedSavesAndDropsTheRest)
{
    PaintEngine* engine = PaintEngine::getInstance();
    MemoryKeyValueStore store;
    QStringList pendingSaves;
    std::atomic<int> delayedRuns{0};
    std::atomic<int> lateRuns{0};
    engineServices().keyValueStore = [&] { return &store; };
    engineServices().flushDelayedWrites = [&] {
        for (const QString& id : pendingSaves)
            store.setKeyValue(QStringLiteral("brush/") + id, QStringLiteral("saved"));
        pendingSaves.clear();
    };

    QSemaphore gate;
    engine->postGlobalIo(0, [&] { gate.acquire(); }); // holds the queue so the rest waits
    engine->postGlobalIo(0, [&] { pendingSaves << QStringLiteral("b1"); });
    auto delayedJob = std::make_shared<int>(0); // kept alive by the delayed job only
    engine->postGlobalIo(3000, [&, delayedJob] { ++delayedRuns; }, "saveUserBrush");
    engine->potFillAlpha = 0.5f;
    engine->savePotFillAlpha();
    gate.release();

    LogCapture log;
    OrvEngine::exitEngine();
    EXPECT_TRUE(log.contains(QStringLiteral("OrvEngine::exitEngine true")));
    EXPECT_EQ(engine->globalIoThread.load(), nullptr);
    EXPECT_EQ(store.getKeyValue(QStringLiteral("brush/b1")), QStringLiteral("saved"));
    EXPECT_EQ(store.getKeyValue(QStringLiteral("potFillAlpha")), QStringLiteral("0.5"));

    auto lateJob = std::make_shared<int>(0);
    engine->postGlobalIo(0, [&, lateJob] { ++lateRuns; });
    engine->savePotFillAlpha();
    // No copy of either job is kept anywhere, so neither can run later.
    EXPECT_EQ(delayedJob.use_count(), 1);
    EXPECT_EQ(lateJob.use_count(), 1);
    EXPECT_EQ(delayedRuns, 0);
    EXPECT_EQ(lateRuns, 0);

    OrvEngine::exitEngine(); // a second call has nothing left to stop
    engineServices() = EngineServices{};
}
