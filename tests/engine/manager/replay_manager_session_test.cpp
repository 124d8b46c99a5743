// Replays as the main program drives them: the view comes from the engine's
// factory in a real window, and the host opens a draft for replay, installs
// its listener and plays, pauses, resumes, restarts and closes it through the
// view interface. Every wait is for the condition it checks.
#include "paint_host_item.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DraftManager.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "GLTexture.h"
#include "LayerAction.pb.h"
#include "OrvCanvas.h"
#include "OrvPaintView.h"
#include "OrvReplayListener.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "ReplayManager.h"
#include "ReplayTexts.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "common/PdataFile.h"
#include "common/TaskThread.h"
#include "fake_services.h"
#include "log_capture.h"
#include "quick_fixture.h"
#include "test_env.h"
#include "view_test_support.h"

#include <google/protobuf/any.pb.h>

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 64;
constexpr int kH = 48;
constexpr int kWaitMs = 60000;

using orv::test::runOnRenderThread;

class ReplayCallback : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
    }
    void onDraftProgress(const QString&, int) override {}
    void showRenderError(bool, const QString&) override {}
    void showInfo(const QString& text) override { record("showInfo:" + text); }
    void showAlert(const QString& text) override { record("showAlert:" + text); }
    void showWaiting(const QString& text) override { record("showWaiting:" + text); }
    bool canUndoRedoWhenReopen() override { return true; }
    bool canDiscardWhenExit() override { return false; }
    void releaseEvents(const QList<OrvEvent*>& events) override { qDeleteAll(events); }
    void onInitDraft(const InitDraftResult& result) override
    {
        record(QStringLiteral("onInitDraft:%1 %2").arg(result.code).arg(result.message));
    }
    void onCloseOver(bool ok, const QString& message) override
    {
        record(QStringLiteral("onCloseOver:%1 %2").arg(ok ? "true" : "false", message));
    }
    QStringList callsOf(const QString& name) const
    {
        QMutexLocker lock(&m_mutex);
        QStringList out;
        for (const QString& call : m_calls) {
            if (call.startsWith(name + ':'))
                out << call;
        }
        return out;
    }

private:
    void record(const QString& line)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << line;
    }
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// What a listener was told; its members run on engine threads.
struct Told {
    mutable QMutex mutex;
    std::vector<int> progress;
    QStringList completions; // "error:text"
    int replayingChanged = 0;

    int completionCount() const
    {
        QMutexLocker lock(&mutex);
        return int(completions.size());
    }
    QString lastCompletion() const
    {
        QMutexLocker lock(&mutex);
        return completions.isEmpty() ? QString() : completions.last();
    }
    std::vector<int> progressTold() const
    {
        QMutexLocker lock(&mutex);
        return progress;
    }
};

OrvReplayListener listenerFor(const std::shared_ptr<Told>& told)
{
    OrvReplayListener l;
    l.onReplayComplete = [told](bool error, QString text) {
        QMutexLocker lock(&told->mutex);
        told->completions << QStringLiteral("%1:%2").arg(error ? "error" : "ok", text);
    };
    l.onProgress = [told](int percent) {
        QMutexLocker lock(&told->mutex);
        told->progress.push_back(percent);
    };
    l.onReplayingChanged = [told](bool) {
        QMutexLocker lock(&told->mutex);
        ++told->replayingChanged;
    };
    return l;
}

google::protobuf::Any filler(int id)
{
    WindowSizeChangeAction record;
    record.set_width(id);
    record.set_height(1);
    google::protobuf::Any packed;
    packed.PackFrom(record);
    return packed;
}

struct DraftShape {
    int savedActions = 20;
    std::vector<int> pdataRecords; // action counts of pdata.dat's records
    bool cutPdata = false;
    bool autoSaved = false;
    bool initFirst = false; // the first saved action initialises the canvas
    int unknownAt = -1;     // the saved action of a kind no reader knows
    QSize infoCanvas{kW, kH};
    QSize infoInitial{kW, kH};
    QSize recordInitial{kW, kH};
};

class ReplaySessionTest : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        PaintEngine::getInstance()->brushByKey.clear();
        savedLibrary = engineServices().brushLibrary;
        savedInitState = engineServices().brushManagerInitState;
        engineServices().brushLibrary = [this] { return &brushes; };
        engineServices().brushManagerInitState = [] { return 1; };
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;

        root = std::make_unique<QTemporaryDir>(orv::test::workDir() + QStringLiteral("/replay-XXXXXX"));
        ASSERT_TRUE(root->isValid());
        orv::paths::setWorkRootPath(root->path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        // The CMYK proofing tables count as prepared.
        savedStore = engineServices().keyValueStore;
        engineServices().keyValueStore = [this]() -> KeyValueStore* { return &store; };
        const QString cmyk = root->path() + QStringLiteral("/cms/cmyk");
        ASSERT_TRUE(QDir().mkpath(cmyk));
        for (const char* suffix : {".p3", ".srgb"}) {
            const QString marker = cmyk + QStringLiteral("/JapanColor2011Coated") + QLatin1String(suffix);
            QFile f(marker);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("prepared");
            f.close();
            store.setKeyValue(marker + QStringLiteral("_md5"), FileHelper::fileMd5(marker));
        }
        QuickTest::SetUp();
        window()->resize(192, 128);
        ASSERT_TRUE(showAndWaitForFrame());
    }
    void TearDown() override
    {
        host.reset();
        QuickTest::TearDown();
        callbacks.clear();
        drafts.clear();
        engineServices().brushLibrary = savedLibrary;
        engineServices().brushManagerInitState = savedInitState;
        engineServices().keyValueStore = savedStore;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    void startView()
    {
        host.reset();
        callbacks.push_back(std::make_unique<ReplayCallback>());
        callback = callbacks.back().get();
        host = std::make_unique<orv::test::PaintHostItem>(callback);
        host->onCreated = [](OrvPaint* made) {
            static_cast<OrvGLView*>(made)->deviceFactsProvider = [] {
                DeviceFacts facts;
                facts.totalMemBytes = uint64_t(16) << 30;
                return facts;
            };
        };
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, kWaitMs));
        paint = host->view();
        view = static_cast<OrvPaintView*>(paint);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, kWaitMs));
    }

    // A stored draft whose records hold filler actions: the saved record
    // shape.savedActions of them, pdata.dat the records asked for.
    DraftEntity* storeDraft(const QString& name, const DraftShape& shape)
    {
        const QString folder = QDir(orv::paths::draftsDir()).filePath(name);
        QDir().mkpath(folder + "/layers");
        ExportDraftInfo info;
        info.set_canvaswidth(shape.infoCanvas.width());
        info.set_canvasheight(shape.infoCanvas.height());
        info.set_initcanvaswidth(shape.infoInitial.width());
        info.set_initcanvasheight(shape.infoInitial.height());
        info.set_ratetype(7);
        info.set_paintver(49);
        info.set_isautosave(shape.autoSaved);
        DrawData record;
        record.set_canvaswidth(kW);
        record.set_canvasheight(kH);
        record.set_initcanvaswidth(shape.recordInitial.width());
        record.set_initcanvasheight(shape.recordInitial.height());
        record.set_canvasratetype(DrawData::SELF_DEFINE);
        record.set_bgcolor(int32_t(0xFFFFFFFFu));
        record.set_createver(49);
        int next = 1;
        if (!shape.pdataRecords.empty()) {
            PdataFile file(folder + "/pdata.dat");
            EXPECT_TRUE(file.openForAppend());
            for (int count : shape.pdataRecords) {
                PaintPDATA pdata;
                for (int i = 0; i < count; ++i)
                    *pdata.add_actions() = filler(next++);
                google::protobuf::Any packed;
                packed.PackFrom(pdata);
                EXPECT_TRUE(file.appendRecord(&packed, count, 0));
            }
            file.flushAndClose();
            if (shape.cutPdata) {
                QFile f(folder + "/pdata.dat");
                EXPECT_TRUE(f.open(QIODevice::ReadWrite));
                EXPECT_TRUE(f.resize(f.size() - 3));
            }
        }
        for (int i = 0; i < shape.savedActions; ++i) {
            if (i == 0 && shape.initFirst) {
                InitCanvasAction init;
                init.set_bgcolor(int32_t(0xFFFFFFFFu));
                record.add_allactions()->PackFrom(init);
                ++next;
                continue;
            }
            if (i == shape.unknownAt) {
                google::protobuf::Any unknown;
                unknown.set_type_url("type.googleapis.com/LaterKindOfEdit");
                unknown.set_value("\x08\x01");
                *record.add_allactions() = unknown;
                ++next;
                continue;
            }
            *record.add_allactions() = filler(next++);
        }
        EXPECT_TRUE(FileHelper::writeToFile(folder + "/paint.dat", &record));
        // An auto-saved draft's newest actions are in its auto-save record.
        if (!shape.autoSaved)
            record.clear_allactions();
        record.set_v2data(true);
        EXPECT_TRUE(FileHelper::writeToFile(folder + "/paint_as.dat", &record));
        drafts.emplace_back(DraftEntity::fromFolderInfo(name, info));
        return drafts.back().get();
    }

    ReplayManager* manager() const { return view->replayManager.load(); }

    // Something of the manager, read on the render thread.
    template <class T>
    T onRender(const std::function<T(ReplayManager&)>& read)
    {
        T value{};
        EXPECT_TRUE(runOnRenderThread(view, [&] {
            if (ReplayManager* m = manager())
                value = read(*m);
        }));
        return value;
    }
    int state() { return onRender<int>([](ReplayManager& m) { return m.mState; }); }
    int cursor() { return onRender<int>([](ReplayManager& m) { return m.mCursor; }); }

    bool openForReplay(DraftEntity* draft, const std::shared_ptr<Told>& told, bool local = false)
    {
        listener = listenerFor(told);
        paint->setReplayListener(&listener);
        if (!paint->openDraftForReplay(draft, false, QString(), local, false))
            return false;
        return QTest::qWaitFor([&] { return manager() != nullptr; }, kWaitMs);
    }

    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
    std::function<int()> savedInitState;
    std::function<KeyValueStore*()> savedStore;
    MemoryKeyValueStore store;
    std::unique_ptr<QTemporaryDir> root;
    std::vector<std::unique_ptr<ReplayCallback>> callbacks;
    std::vector<std::unique_ptr<DraftEntity>> drafts;
    ReplayCallback* callback = nullptr;
    std::unique_ptr<orv::test::PaintHostItem> host;
    OrvPaint* paint = nullptr;
    OrvPaintView* view = nullptr;
    OrvReplayListener listener; // the host keeps its listener alive
};

TEST_F(ReplaySessionTest, ADraftOpenedForReplayPlaysToItsEndWithRisingProgress)
{
    startView();
    DraftShape shape;
    shape.pdataRecords = {3, 0, 4};
    shape.savedActions = 13;
    DraftEntity* draft = storeDraft("replay-plain", shape);
    auto told = std::make_shared<Told>();
    ASSERT_TRUE(openForReplay(draft, told, true));
    EXPECT_EQ(draft->openMode, 4);
    paint->setReplaySpeed(32);
    ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 1; }, kWaitMs));
    EXPECT_EQ(told->lastCompletion(), QStringLiteral("ok:"));
    EXPECT_FALSE(paint->isReplaying());
    EXPECT_EQ(state(), ReplayManager::kComplete);
    EXPECT_EQ(cursor(), 20);
    const std::vector<int> progress = told->progressTold();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end()), progress.end()) << "a percentage told twice";
    // The draft's canvas is there to be watched.
    EXPECT_TRUE(view->draftLoaded.load());
}

TEST_F(ReplaySessionTest, StartPauseResumeAndStartAgainFollowTheStateTable)
{
    startView();
    DraftShape shape;
    shape.savedActions = 150;
    DraftEntity* draft = storeDraft("replay-states", shape);
    auto told = std::make_shared<Told>();
    ASSERT_TRUE(openForReplay(draft, told));
    EXPECT_EQ(draft->openMode, 3);

    // Playing from the start; start on a playing replay does nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->isReplaying() && cursor() > 2; }, kWaitMs));
    paint->startReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cursor() > 4; }, kWaitMs));
    EXPECT_EQ(told->completionCount(), 0);

    // Paused: the cursor holds once what was on its way has run.
    paint->pauseReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state() == ReplayManager::kPaused; }, kWaitMs));
    EXPECT_FALSE(paint->isReplaying());
    const int pausedAt = cursor();
    ASSERT_TRUE(orv::test::drainAsyncThread(view));
    EXPECT_EQ(cursor(), pausedAt);

    // Resumed: it goes on from there to the end, at one step at a time.
    paint->setReplaySpeed(32);
    paint->startReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 1; }, kWaitMs));
    EXPECT_EQ(cursor(), 150);
    EXPECT_EQ(state(), ReplayManager::kComplete);

    // Started again once complete: rewound to the first action, played again.
    paint->startReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 2; }, kWaitMs));
    EXPECT_EQ(cursor(), 150);
    const std::vector<int> progress = told->progressTold();
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 2);
}

TEST_F(ReplaySessionTest, TheHostsCancelPausesAPlayingReplayWhichThenPlaysOnToItsEnd)
{
    startView();
    DraftShape shape;
    shape.savedActions = 150;
    DraftEntity* draft = storeDraft("replay-cancel", shape);
    auto told = std::make_shared<Told>();
    ASSERT_TRUE(openForReplay(draft, told));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->isReplaying() && cursor() > 2; }, kWaitMs));

    paint->cancelCurrentProgress();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state() == ReplayManager::kPaused; }, kWaitMs));
    EXPECT_EQ(told->completionCount(), 0);
    const int pausedAt = cursor();

    paint->setReplaySpeed(32);
    paint->startReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 1; }, kWaitMs));
    EXPECT_EQ(told->lastCompletion(), QStringLiteral("ok:"));
    EXPECT_EQ(cursor(), 150);
    EXPECT_LT(pausedAt, 150);
}

TEST_F(ReplaySessionTest, AnActionOfAKindNoReaderKnowsIsSkippedWithALogLine)
{
    startView();
    DraftShape shape;
    shape.savedActions = 12;
    shape.unknownAt = 5;
    DraftEntity* draft = storeDraft("replay-unknown", shape);
    auto told = std::make_shared<Told>();
    LogCapture log;
    ASSERT_TRUE(openForReplay(draft, told));
    paint->setReplaySpeed(32);
    ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 1; }, kWaitMs));
    EXPECT_EQ(told->lastCompletion(), QStringLiteral("ok:"));
    EXPECT_EQ(cursor(), 12);
    EXPECT_TRUE(log.contains(QStringLiteral("no replay for LaterKindOfEdit, skipped")));
}

TEST_F(ReplaySessionTest, APauseAndAQuickResumeKeepOneStepAtATime)
{
    startView();
    DraftShape shape;
    shape.savedActions = 60;
    DraftEntity* draft = storeDraft("replay-quick-resume", shape);
    auto told = std::make_shared<Told>();
    ASSERT_TRUE(openForReplay(draft, told));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cursor() > 1; }, kWaitMs));
    // Pause and resume in one render-thread job: the step posted before the
    // pause must not run beside the resumed one.
    int ticketsBefore = 0;
    int ticketsAfter = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        ReplayManager* m = manager();
        m->pauseReplay();
        ticketsBefore = int(m->mTicket->load());
        m->resumeReplay(false);
        ticketsAfter = int(m->mTicket->load());
    }));
    EXPECT_GT(ticketsAfter, ticketsBefore);
    // Each step leaves exactly one post behind it: the ticket count grows by
    // one per action played.
    int cursorAt = 0;
    int ticketAt = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        cursorAt = manager()->mCursor;
        ticketAt = int(manager()->mTicket->load());
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 1; }, kWaitMs));
    const int ticketEnd = onRender<int>([](ReplayManager& m) { return int(m.mTicket->load()); });
    EXPECT_EQ(ticketEnd - ticketAt, 60 - cursorAt);
}

TEST_F(ReplaySessionTest, ACutPdataFileReplaysItsWholeRecordsAndTheEndSaysSo)
{
    startView();
    DraftShape shape;
    shape.pdataRecords = {4, 5};
    shape.cutPdata = true;
    shape.savedActions = 0;
    DraftEntity* draft = storeDraft("replay-cut", shape);
    auto told = std::make_shared<Told>();
    ASSERT_TRUE(openForReplay(draft, told));
    paint->setReplaySpeed(32);
    ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 1; }, kWaitMs));
    EXPECT_EQ(told->lastCompletion(), QStringLiteral("error:") + orv::replay::kProcessCut);
    EXPECT_EQ(cursor(), 4);
}

TEST_F(ReplaySessionTest, OutOfGpuMemoryOrACancelEndsTheReplayAtTheNextAction)
{
    struct Row {
        const char* name;
        std::function<void(PaintContext&)> stop;
        QString completion;
    } rows[] = {
        {"out of GPU memory", [](PaintContext& c) { c.glError = 0x0505; },
         QStringLiteral("error:") + orv::replay::kOutOfMemory},
        {"cancelled", [](PaintContext& c) { c.cancelLoad = true; }, QStringLiteral("ok:")},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startView();
        DraftShape shape;
        shape.savedActions = 300;
        DraftEntity* draft = storeDraft(QStringLiteral("replay-stop-%1").arg(n++), shape);
        auto told = std::make_shared<Told>();
        ASSERT_TRUE(openForReplay(draft, told));
        ASSERT_TRUE(QTest::qWaitFor([&] { return cursor() > 2; }, kWaitMs));
        int stoppedAt = 0;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            row.stop(*view->context);
            stoppedAt = manager()->mCursor;
        }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 1; }, kWaitMs));
        EXPECT_EQ(told->lastCompletion(), row.completion);
        EXPECT_EQ(cursor(), stoppedAt + 1);
        EXPECT_FALSE(paint->isReplaying());
    }
}

TEST_F(ReplaySessionTest, SpeedModeAndListenerSlotsReachTheRunningReplay)
{
    startView();
    DraftShape shape;
    shape.savedActions = 400;
    DraftEntity* draft = storeDraft("replay-slots", shape);
    auto told = std::make_shared<Told>();
    ASSERT_TRUE(openForReplay(draft, told));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->isReplaying(); }, kWaitMs));

    struct Row {
        int speed;
        int step, budget;
        int64_t delayMs;
        int interval;
    // The slowest last: the replay is still playing for the rest of the test.
    } rows[] = {{32, 32, 375, 1, 11}, {3, 3, 27, 5, 1}, {0, 1, 3, 16, 1}};
    for (const Row& row : rows) {
        paint->setReplaySpeed(row.speed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return onRender<int>([](ReplayManager& m) { return m.mStep.load(); }) == row.step; },
                                    kWaitMs))
            << row.speed;
        EXPECT_EQ(onRender<int>([](ReplayManager& m) { return m.mPointBudget.load(); }), row.budget);
        EXPECT_EQ(onRender<int64_t>([](ReplayManager& m) { return m.mStepDelayMs.load(); }), row.delayMs);
        EXPECT_EQ(view->replayRenderInterval.load(), row.interval);
    }

    // Leaving the followed view puts the canvas back to the identity.
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->context->viewTransform->setCanvasTransform(2, 2, 5, 6, 0, 0); }));
    paint->setReplayMode(true);
    paint->setReplayMode(false);
    const auto identity = std::array<float, 6>{1, 0, 0, 0, 1, 0};
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::array<float, 6> now{};
        runOnRenderThread(view, [&] { now = view->context->viewTransform->getCanvasTransform(); });
        return now == identity;
    }, kWaitMs));

    // A host that drops its listener is not called through it any more; a
    // new one is.
    paint->setReplayListener(nullptr);
    auto second = std::make_shared<Told>();
    OrvReplayListener replacement = listenerFor(second);
    paint->pauseReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state() == ReplayManager::kPaused; }, kWaitMs));
    const std::vector<int> progressBefore = told->progressTold();
    paint->setReplayListener(&replacement);
    paint->startReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->completionCount() == 1; }, kWaitMs));
    EXPECT_EQ(told->completionCount(), 0);
    EXPECT_EQ(told->progressTold(), progressBefore);
    EXPECT_FALSE(second->progressTold().empty());
}

TEST_F(ReplaySessionTest, TheAlertPausesOnceAndTellsTheHostOnce)
{
    startView();
    DraftShape shape;
    shape.savedActions = 300;
    DraftEntity* draft = storeDraft("replay-alert", shape);
    auto told = std::make_shared<Told>();
    ASSERT_TRUE(openForReplay(draft, told));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->isReplaying(); }, kWaitMs));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        manager()->tryPauseAndAlert(QStringLiteral("cannot go on"));
        manager()->tryPauseAndAlert(QStringLiteral("cannot go on"));
    }));
    EXPECT_EQ(state(), ReplayManager::kPaused);
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback->callsOf("showAlert").size() == 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QMutexLocker lock(&told->mutex);
        return told->replayingChanged == 1;
    }, kWaitMs));
    // Resumed, later alerts of this replay stay silent.
    paint->startReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->isReplaying(); }, kWaitMs));
    ASSERT_TRUE(runOnRenderThread(view, [&] { manager()->tryPauseAndAlert(QStringLiteral("again")); }));
    EXPECT_TRUE(paint->isReplaying());
    ASSERT_TRUE(orv::test::drainHostPosts(view));
    EXPECT_EQ(callback->callsOf("showAlert").size(), 1);
}

TEST_F(ReplaySessionTest, SubActionStepsAndAnimationsHandBackToTheNextAction)
{
    startView();
    DraftShape shape;
    shape.savedActions = 3;
    DraftEntity* draft = storeDraft("replay-sub", shape);
    auto told = std::make_shared<Told>();
    ASSERT_TRUE(openForReplay(draft, told));
    paint->setReplayMode(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 1; }, kWaitMs));

    // Each row starts a composite step on the finished replay, played again
    // from its end: once the step hands back, the next action ends the
    // replay once more. tickets: the posts the step made, its hand-back
    // included.
    struct Row {
        const char* name;
        std::function<void(ReplayManager&)> start;
        int tickets;
        std::function<void(ReplayManager&)> check;
    };
    const Row rows[] = {
        {"opacity 0.3 to 0.35 takes one step",
         [](ReplayManager& m) {
             m.mOpacityCurrent = m.mOpacitySource = 0.3f;
             m.mOpacityTarget = 0.35f;
             m.postRunnable(0, &m.mChangeLayerOpacityRunnable);
         },
         2, [](ReplayManager& m) { EXPECT_FLOAT_EQ(m.mOpacityCurrent, 0.35f); }},
        {"opacity 1 to 0.5 takes five steps",
         [](ReplayManager& m) {
             m.mOpacityCurrent = m.mOpacitySource = 1.0f;
             m.mOpacityTarget = 0.5f;
             m.postRunnable(0, &m.mChangeLayerOpacityRunnable);
         },
         6, [](ReplayManager& m) { EXPECT_FLOAT_EQ(m.mOpacityCurrent, 0.5f); }},
        {"a filter whose sub-actions are all skipped finishes at once",
         [](ReplayManager& m) {
             m.mFilterAction = new FilterAction();
             m.mFilterAction->set_penmode(true);
             m.mFilterAction->add_allactions()->PackFrom(ScaleAction());
             m.mFilterAction->add_allactions()->PackFrom(ScaleAction());
             m.mReplayMode = 0;
             m.mSubIndex = 0;
             m.scheduleNext();
         },
         2, [](ReplayManager& m) {
             EXPECT_EQ(m.mFilterAction, nullptr);
             EXPECT_EQ(m.mSubIndex, 2);
             m.mReplayMode = 1;
         }},
        {"a selection whose closing record leaves it open is closed after it",
         [](ReplayManager& m) {
             m.mSelectionMove = new LayerSelectionMove();
             m.mSelectionMove->add_allactions()->PackFrom(ScaleAction());
             m.mSelectionMove->mutable_moveparams()->PackFrom(ScaleAction());
             m.mSubIndex = 0;
             m.scheduleNext();
         },
         4, [](ReplayManager& m) { EXPECT_EQ(m.mSelectionMove, nullptr); }},
        {"a deformation selection closed by a record of another type",
         [](ReplayManager& m) {
             m.mSelectionDeform = new LayerSelectionDeformation();
             m.mSelectionDeform->mutable_moveparams()->set_type(PhotoDeformationType(2));
             m.mSelectionDeform->mutable_moveparams()->set_layerid("gone");
             m.mSubIndex = 0;
             m.scheduleNext();
         },
         2, [](ReplayManager& m) {
             EXPECT_EQ(m.mSelectionDeform, nullptr);
             EXPECT_EQ(m.mSelectionDeformAny, nullptr);
         }},
        {"a retried action is not collected again for the rebuilt draft",
         [](ReplayManager& m) {
             static google::protobuf::Any retried = filler(99);
             m.mRebuiltData = new DrawData();
             m.mRetryAction = &retried;
             m.playNextAction();
         },
         1, [](ReplayManager& m) { EXPECT_EQ(m.mRebuiltData->allactions_size(), 0); }},
        {"a new action is collected once",
         [](ReplayManager& m) {
             m.mCursor = m.mTotalCount - 1;
             m.playNextAction();
         },
         1, [](ReplayManager& m) {
             ASSERT_EQ(m.mRebuiltData->allactions_size(), 1);
             WindowSizeChangeAction last;
             ASSERT_TRUE(m.mRebuiltData->allactions(0).UnpackTo(&last));
             EXPECT_EQ(last.width(), 3);
         }},
        {"a view animation under 60 ms shows its first state once",
         [](ReplayManager& m) {
             m.scaleAndTransAnim(2, 3, 10, 20, 0, 0, 0, 0, 0, 0, 50, 0);
         },
         1, [this](ReplayManager&) {
             const std::array<float, 6> state = view->context->viewTransform->getCanvasTransform();
             EXPECT_FLOAT_EQ(state[0], 2);
             EXPECT_FLOAT_EQ(state[2], 10);
         }},
    };
    int completions = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int before = 0;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            ReplayManager* m = manager();
            m->setState(ReplayManager::kPlaying);
            before = int(m->mTicket->load());
            row.start(*m);
        }));
        ++completions;
        ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == completions; }, kWaitMs));
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            ReplayManager* m = manager();
            EXPECT_EQ(int(m->mTicket->load()) - before, row.tickets);
            row.check(*m);
        }));
    }
}

TEST_F(ReplaySessionTest, TheTaperListenerBacksUpTheRegionsTheStrokeDrew)
{
    startView();
    constexpr int kSide = 16;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        OrvCanvas source(view->context);
        OrvCanvas backup(view->context);
        ASSERT_TRUE(source.resize(kSide, kSide, RGBA8));
        ASSERT_TRUE(backup.resize(kSide, kSide, RGBA8));
        source.fillColor(0xFFFF0000u);
        backup.clear();
        ReplayManager m(view->context);
        TaperPathListener& listener = m.mTaperListener;
        listener.source = &source;
        listener.backup = &backup;
        // Canvas pixels, rows from the top; the backup is read in GL rows.
        const auto backedUp = [&](int x, int yFromTop) {
            QByteArray px(kSide * kSide * 4, 0);
            EXPECT_TRUE(backup.getTextureData(px.data(), px.size(), 0, 0, kSide, kSide));
            const int glRow = kSide - 1 - yFromTop;
            return uint8_t(px[(glRow * kSide + x) * 4 + 3]) == 255;
        };
        const OrvRect empty(5, 5, 5, 9);
        listener.callback(&empty, nullptr, false, false, false, nullptr, nullptr);
        EXPECT_FALSE(backedUp(5, 6));
        const OrvRect drawn(2, 3, 6, 9);
        listener.callback(&drawn, nullptr, false, false, false, nullptr, nullptr);
        EXPECT_TRUE(backedUp(2, 3));
        EXPECT_TRUE(backedUp(5, 8));
        EXPECT_FALSE(backedUp(6, 8));
        EXPECT_FALSE(backedUp(2, 9));
        // The dirty area grows and is clamped to the backup.
        const OrvRect beyond(12, 10, 40, 40);
        listener.callback(&beyond, nullptr, false, false, false, nullptr, nullptr);
        EXPECT_TRUE(backedUp(15, 15));
        EXPECT_TRUE(backedUp(7, 4)); // inside the united rectangle
        EXPECT_EQ(listener.dirty.right, float(kSide));
        EXPECT_EQ(listener.dirty.bottom, float(kSide));
        listener.reset();
        EXPECT_EQ(listener.source, nullptr);
        EXPECT_TRUE(listener.dirty.isEmpty());
        EXPECT_EQ(listener.copyRects.size(), TaperPathListener::kMirrorCopies);
    }));
}

TEST_F(ReplaySessionTest, AUsersPointerPositionIsKeptOnlyForAUserTheDraftLists)
{
    startView();
    DraftShape shape;
    shape.savedActions = 1;
    DraftEntity* draft = storeDraft("replay-users", shape);
    auto told = std::make_shared<Told>();
    ASSERT_TRUE(openForReplay(draft, told));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 1; }, kWaitMs));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        UserInfo user;
        user.set_key(5);
        (*draft->currentDrawData().mutable_users())[5] = user;
        view->setUserPosition(5, 12.5f, 7);
        view->setUserPosition(9, 1, 1);
        const auto& users = draft->currentDrawData().users();
        EXPECT_EQ(users.size(), 1u);
        EXPECT_FLOAT_EQ(users.at(5).posx(), 12.5f);
        EXPECT_FLOAT_EQ(users.at(5).posy(), 7);
        EXPECT_EQ(users.count(9), 0u);
    }));
}

TEST_F(ReplaySessionTest, TheReplayStartsFromTheSizeTheDraftBeganWith)
{
    struct Row {
        const char* name;
        bool local;
        QSize infoCanvas, infoInitial, recordInitial;
        float expectedWidth; // 0: no replay
    } rows[] = {
        {"record's first size", false, {kW, kH}, {40, 30}, {32, 24}, 32},
        {"info's first size when the record has none", false, {kW, kH}, {40, 30}, {0, 0}, 40},
        {"local draft without any first size: its canvas", true, {kW, kH}, {0, 0}, {0, 0}, kW},
        {"local draft with a zero canvas: its first size", true, {0, 0}, {40, 30}, {0, 0}, 40},
        {"replay of a work without any first size: none", false, {kW, kH}, {0, 0}, {0, 0}, 0},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startView();
        DraftShape shape;
        shape.savedActions = 2;
        shape.infoCanvas = row.infoCanvas;
        shape.infoInitial = row.infoInitial;
        shape.recordInitial = row.recordInitial;
        DraftEntity* draft = storeDraft(QStringLiteral("replay-size-%1").arg(n++), shape);
        auto told = std::make_shared<Told>();
        listener = listenerFor(told);
        paint->setReplayListener(&listener);
        ASSERT_TRUE(paint->openDraftForReplay(draft, false, QString(), row.local, false));
        // The load queues its last job from the IO thread; a job queued after
        // the load has ended runs after it.
        auto loaded = std::make_shared<std::atomic<bool>>(false);
        view->context->ioThread->post([loaded] { *loaded = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded->load(); }, kWaitMs));
        ASSERT_TRUE(runOnRenderThread(view, [] {}));
        if (row.expectedWidth == 0) {
            EXPECT_EQ(manager(), nullptr);
            continue;
        }
        ASSERT_NE(manager(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 1; }, kWaitMs));
        EXPECT_EQ(onRender<float>([](ReplayManager& m) { return m.mInitCanvasWidth; }), row.expectedWidth);
        EXPECT_EQ(view->canvasWidth, int(row.expectedWidth));
    }
}

TEST_F(ReplaySessionTest, ClosingTheViewDuringAReplayStopsItAndANewViewReplaysAgain)
{
    startView();
    DraftShape shape;
    shape.savedActions = 2000;
    DraftEntity* draft = storeDraft("replay-close", shape);
    auto told = std::make_shared<Told>();
    ASSERT_TRUE(openForReplay(draft, told));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->isReplaying() && cursor() > 3; }, kWaitMs));
    paint->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !callback->callsOf("onCloseOver").isEmpty(); }, kWaitMs));
    host.reset();
    paint = nullptr;
    view = nullptr;
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(told->completionCount(), 0);

    startView();
    DraftShape again;
    again.savedActions = 5;
    DraftEntity* second = storeDraft("replay-after-close", again);
    auto toldAgain = std::make_shared<Told>();
    ASSERT_TRUE(openForReplay(second, toldAgain));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toldAgain->completionCount() == 1; }, kWaitMs));
    EXPECT_EQ(told->completionCount(), 0);
}

TEST_F(ReplaySessionTest, AnAutoSavedDraftIsRebuiltByItsReplayAndOpens)
{
    startView();
    DraftShape shape;
    shape.autoSaved = true;
    shape.initFirst = true;
    shape.savedActions = 12;
    DraftEntity* draft = storeDraft("replay-rebuild", shape);
    ASSERT_TRUE(paint->openDraft(draft));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !callback->callsOf("onInitDraft").isEmpty(); }, kWaitMs));
    EXPECT_EQ(callback->callsOf("onInitDraft").constFirst(), QStringLiteral("onInitDraft:0 "));
    EXPECT_TRUE(view->draftLoaded.load());
    EXPECT_EQ(state(), ReplayManager::kComplete);
    EXPECT_EQ(cursor(), 12);
    EXPECT_TRUE(onRender<bool>([](ReplayManager& m) { return m.mFastMode; }));
    // Told once, not again by the opening itself.
    ASSERT_TRUE(orv::test::drainHostPosts(view));
    EXPECT_EQ(callback->callsOf("onInitDraft").size(), 1);
}

// Holds the view's async-call thread, which carries every paced wait of a
// replay, until released or destroyed.
class HeldTimers {
public:
    explicit HeldTimers(OrvGLView* view)
    {
        auto held = m_held;
        auto gate = m_gate;
        view->context->asyncThread->post(0, [held, gate] {
            held->release();
            gate->acquire();
        }, "test-hold-timers");
    }
    ~HeldTimers() { release(); }
    bool holding(int timeoutMs = kWaitMs) { return m_held->tryAcquire(1, timeoutMs); }
    void release()
    {
        if (!m_released.exchange(true))
            m_gate->release();
    }

private:
    std::shared_ptr<QSemaphore> m_held = std::make_shared<QSemaphore>(0);
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>(0);
    std::atomic<bool> m_released{false};
};

TEST_F(ReplaySessionTest, AReplayAboveTheWatchedSpeedsRunsToItsEndWaitingOnNoTimer)
{
    startView();
    DraftShape shape;
    shape.savedActions = 150;
    DraftEntity* draft = storeDraft("replay-flat-out", shape);
    auto told = std::make_shared<Told>();
    ASSERT_TRUE(openForReplay(draft, told));
    // A pause asked before the replay plays is not one: the replay is
    // waited for first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state() == ReplayManager::kPlaying; }, kWaitMs));
    paint->pauseReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state() == ReplayManager::kPaused; }, kWaitMs));
    HeldTimers timers(view);
    ASSERT_TRUE(timers.holding());
    // The speed a seek runs at: no step waits for the held thread.
    paint->setReplaySpeed(400);
    paint->startReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 1; }, kWaitMs));
    EXPECT_EQ(told->lastCompletion(), QStringLiteral("ok:"));
    EXPECT_EQ(cursor(), 150);
    timers.release();

    // At a watched speed the pacing waits are there again: the replay
    // holds while the thread that times them is held.
    paint->setReplaySpeed(ReplayManager::kMaxWatchedStep);
    HeldTimers again(view);
    ASSERT_TRUE(again.holding());
    paint->startReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state() == ReplayManager::kPlaying; }, kWaitMs));
    const int heldAt = cursor();
    ASSERT_TRUE(runOnRenderThread(view, [] {}));
    EXPECT_EQ(cursor(), heldAt);
    EXPECT_LT(heldAt, 150);
    again.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told->completionCount() == 2; }, kWaitMs));
    EXPECT_EQ(cursor(), 150);
}

TEST_F(ReplaySessionTest, ARebuildRunsItsActionsBackToBackWaitingOnNoTimer)
{
    startView();
    DraftShape shape;
    shape.autoSaved = true;
    shape.initFirst = true;
    shape.savedActions = 120;
    DraftEntity* draft = storeDraft("replay-rebuild-flat-out", shape);
    HeldTimers timers(view);
    ASSERT_TRUE(timers.holding());
    ASSERT_TRUE(paint->openDraft(draft));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager() != nullptr && state() == ReplayManager::kComplete; },
                                kWaitMs));
    EXPECT_EQ(cursor(), 120);
    timers.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !callback->callsOf("onInitDraft").isEmpty(); }, kWaitMs));
    EXPECT_EQ(callback->callsOf("onInitDraft").constFirst(), QStringLiteral("onInitDraft:0 "));
}

} // namespace
