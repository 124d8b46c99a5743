// The replay canvas: the controls it hands its engine view, the listener
// records it gives the engine and what their calls become on the GUI thread,
// its fixed answers to the engine's questions, closing, and, in a real
// window, the engine view it makes and lets go.
#include "paint/OrvPaintVideoView.h"


#include "manager/CommonSettingManager.h"
#include "paint/OrvPaintCallbackProxy.h"
#include "paint/OrvPaintView.h"

#include "EngineServices.h"
#include "OrvEvent.h"
#include "OrvPaint.h"
#include "quick_fixture.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orv::app {

// Puts a stand-in engine view in place, as the scene graph would.
struct OrvPaintVideoViewTestAccess {
    static void setView(OrvPaintVideoView& item, OrvPaint* view) { item.setView(view); }
};

} // namespace orv::app

using orv::app::OrvPaintVideoView;
using VideoAccess = orv::app::OrvPaintVideoViewTestAccess;

namespace {

constexpr int kVideoWaitMs = 10000;

void onVideoEngineThread(const std::function<void()>& fn)
{
    std::thread t(fn);
    t.join();
}

// Records the replay slots the item calls, from whichever thread.
class ReplayRecordingView : public OrvPaint {
public:
    struct ExportCall {
        QString path;
        bool hd = false;
        float compress = 0;
        bool watermark = false;
        bool align16 = false;
        OrvReplayListener* listener = nullptr;
    };

    void render(const RenderState*) override {}
    bool openDraftForReplay(OrvDraft* draft, bool option, QString workId, bool local, bool multi) override
    {
        QMutexLocker lock(&mutex);
        calls << QStringLiteral("openDraftForReplay %1 %2 %3 %4")
                     .arg(draft ? "draft" : "null", workId)
                     .arg(local)
                     .arg(multi);
        (void)option;
        return acceptDraft;
    }
    void startReplay() override { record(QStringLiteral("startReplay")); }
    void pauseReplay() override { record(QStringLiteral("pauseReplay")); }
    void setReplayMode(bool mode) override { record(QStringLiteral("setReplayMode %1").arg(mode)); }
    void setReplaySpeed(int speed) override { record(QStringLiteral("setReplaySpeed %1").arg(speed)); }
    void cancelExportReplay() override { record(QStringLiteral("cancelExportReplay")); }
    void deleteLastNAction(int n) override { record(QStringLiteral("deleteLastNAction %1").arg(n)); }
    void deleteAllActionsAfterCurrentPlay() override { record(QStringLiteral("deleteAllActionsAfterCurrentPlay")); }
    void exportDraftFromReplay() override { record(QStringLiteral("exportDraftFromReplay")); }
    void close() override { record(QStringLiteral("close")); }
    void exportReplay(QString path, bool hd, float compress, bool watermark, bool align16,
                      OrvReplayListener* listener) override
    {
        QMutexLocker lock(&mutex);
        exports.push_back({path, hd, compress, watermark, align16, listener});
    }

    QStringList allCalls()
    {
        QMutexLocker lock(&mutex);
        return calls;
    }
    std::vector<ExportCall> allExports()
    {
        QMutexLocker lock(&mutex);
        return exports;
    }

    bool acceptDraft = true;

private:
    void record(const QString& call)
    {
        QMutexLocker lock(&mutex);
        calls << call;
    }
    QMutex mutex;
    QStringList calls;
    std::vector<ExportCall> exports;
};

// The item's hooks are process-wide: a test that replaces them puts the old
// ones back.
struct VideoHooksGuard {
    OrvPaintView::LaterHooks saved = OrvPaintView::laterHooks();
    ~VideoHooksGuard() { OrvPaintView::laterHooks() = saved; }
};

class VideoViewTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (item)
            VideoAccess::setView(*item, nullptr);
    }
    // The item with the stand-in view, started as the engine reports it.
    void startWithView()
    {
        VideoAccess::setView(*item, &view);
        item->callbacks()->showRenderError(true, QString());
    }

    std::unique_ptr<OrvPaintVideoView> item = std::make_unique<OrvPaintVideoView>();
    ReplayRecordingView view;
};

// ---- Controls ----

TEST_F(VideoViewTest, ControlsReachTheViewAndKeepThePlayingState)
{
    QSignalSpy replaying(item.get(), &OrvPaintVideoView::replayingChanged);
    // Without a view every control does nothing.
    item->pauseVideo();
    item->setReplaySpeed(3);
    item->cancelExportReplay();
    EXPECT_TRUE(item->replaying());
    EXPECT_EQ(replaying.count(), 0);

    startWithView();
    item->pauseVideo();
    EXPECT_FALSE(item->replaying());
    item->startVideo();
    EXPECT_TRUE(item->replaying());
    EXPECT_EQ(replaying.count(), 2);
    item->setReplayMode(true);
    EXPECT_FALSE(item->videoStrong()) << "the mode is the engine's, not the property's";
    item->setReplaySpeed(4);
    item->cancelExportReplay();
    EXPECT_EQ(view.allCalls(), (QStringList{"pauseReplay", "startReplay", "setReplayMode 1", "setReplaySpeed 4",
                                            "cancelExportReplay"}));
    // Cutting the process: each cut plays again, and the cut is saved.
    item->pauseVideo();
    item->videoDeleteLastNAction(3);
    EXPECT_TRUE(item->replaying());
    item->videoDeleteLastNAction(0);
    item->videoDeleteAllActionsAfterCurrentPlay();
    item->videoExportDraftFromReplay();
    EXPECT_EQ(view.allCalls().mid(5), (QStringList{"pauseReplay", "deleteLastNAction 3",
                                                   "deleteAllActionsAfterCurrentPlay", "exportDraftFromReplay"}));
    QSignalSpy saved(item.get(), &OrvPaintVideoView::exportDraftFromReplayResult);
    item->callbacks()->onExportDraftFromReplayResult(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1; }, kVideoWaitMs));
    EXPECT_TRUE(saved.first().first().toBool());
}

TEST_F(VideoViewTest, PropertiesTellOnlyOfChanges)
{
    struct Case {
        const char* name;
        QVariant changed;
    };
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const Case cases[] = {
        {"replaying", false},
        {"videoStrong", true},
        {"videoAlign16", true},
        {"currentIndex", 3},
        {"videoImages", QVariant::fromValue(QList<QImage>{picture})},
        {"authorInfo", QVariant::fromValue(QJsonArray{QStringLiteral("someone")})},
    };
    for (const Case& c : cases) {
        const QMetaProperty property = item->metaObject()->property(item->metaObject()->indexOfProperty(c.name));
        ASSERT_TRUE(property.isValid()) << c.name;
        QSignalSpy notified(item.get(), property.notifySignal());
        ASSERT_TRUE(item->setProperty(c.name, c.changed)) << c.name;
        EXPECT_EQ(notified.count(), 1) << c.name;
        EXPECT_EQ(item->property(c.name), c.changed) << c.name;
        item->setProperty(c.name, c.changed);
        EXPECT_EQ(notified.count(), 1) << c.name << ": the same value again";
    }
}

TEST_F(VideoViewTest, ADraftOpensForReplayOnlyOnAStartedView)
{
    VideoHooksGuard restore;
    auto* fakeDraft = reinterpret_cast<OrvDraft*>(&view);
    OrvPaintView::laterHooks().draftOfModel = [&](orv::app::DraftModel*) { return fakeDraft; };
    auto* model = reinterpret_cast<orv::app::DraftModel*>(item.get());
    QSignalSpy loaded(item.get(), &OrvPaintVideoView::loadDraftCompleted);

    // Not started yet: nothing is opened.
    VideoAccess::setView(*item, &view);
    item->openDraftForReplay(model, QStringLiteral("w-1"), true, false);
    EXPECT_TRUE(view.allCalls().isEmpty());

    QSignalSpy started(item.get(), &OrvPaintVideoView::initPaintFinish);
    item->callbacks()->showRenderError(true, QStringLiteral("slow driver"));
    EXPECT_EQ(started.count(), 1);
    item->openDraftForReplay(model, QStringLiteral("w-1"), true, false);
    EXPECT_EQ(view.allCalls(), QStringList{"openDraftForReplay draft w-1 1 0"});
    EXPECT_TRUE(loaded.isEmpty());

    // A view that refuses tells the screen at once.
    view.acceptDraft = false;
    item->openDraftForReplay(model, QString(), false, false);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_FALSE(loaded.at(0).at(0).toBool());
}

TEST_F(VideoViewTest, AFailedStartIsRepeatedByOpeningAndOpensNothing)
{
    VideoAccess::setView(*item, &view);
    QSignalSpy errors(item.get(), &OrvPaintVideoView::showRenderError);
    item->callbacks()->showRenderError(false, QStringLiteral("no GL 4"));
    ASSERT_EQ(errors.count(), 1);
    item->openDraftForReplay(reinterpret_cast<orv::app::DraftModel*>(item.get()), QString(), true, false);
    item->openDraft(reinterpret_cast<orv::app::DraftModel*>(item.get()));
    ASSERT_EQ(errors.count(), 3);
    EXPECT_EQ(errors.at(1), (QList<QVariant>{QStringLiteral("no GL 4"), false}));
    EXPECT_TRUE(view.allCalls().isEmpty());
}

// ---- Export ----

TEST_F(VideoViewTest, AnExportGoesToTheViewAfterItsDelayWithTheItemsAlignment)
{
    startWithView();
    item->setVideoAlign16(true);
    item->exportReplay(QUrl::fromLocalFile(QStringLiteral("/tmp/lapse.mp4")), true, 0.25f, true);
    EXPECT_TRUE(view.allExports().empty()) << "handed over only after the delay";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.allExports().empty(); }, kVideoWaitMs));
    const auto call = view.allExports().front();
    EXPECT_EQ(call.path, QStringLiteral("/tmp/lapse.mp4"));
    EXPECT_TRUE(call.hd);
    EXPECT_FLOAT_EQ(call.compress, 0.25f);
    EXPECT_TRUE(call.watermark);
    EXPECT_TRUE(call.align16);
    EXPECT_EQ(call.listener, item->exportListener());
    EXPECT_NE(call.listener, &item->replayListener());
}

TEST_F(VideoViewTest, AnExportAskedOfAViewThatWentReachesNoView)
{
    ReplayRecordingView later;
    startWithView();
    item->exportReplay(QUrl::fromLocalFile(QStringLiteral("/tmp/first.mp4")), false, 0, false);
    // The view goes before the delay ends, and a new one comes.
    VideoAccess::setView(*item, nullptr);
    VideoAccess::setView(*item, &later);
    item->exportReplay(QUrl::fromLocalFile(QStringLiteral("/tmp/second.mp4")), false, 0, false);
    // The two delays end in the order they began.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !later.allExports().empty(); }, kVideoWaitMs));
    EXPECT_TRUE(view.allExports().empty());
    ASSERT_EQ(later.allExports().size(), 1u);
    EXPECT_EQ(later.allExports().front().path, QStringLiteral("/tmp/second.mp4"));
    VideoAccess::setView(*item, nullptr);
    // Without a view nothing is even asked for.
    item->exportReplay(QUrl::fromLocalFile(QStringLiteral("/tmp/third.mp4")), false, 0, false);
    EXPECT_EQ(item->exportListener(), later.allExports().front().listener);
}

// What one export's listener calls become, as the engine makes them from its
// render thread.
TEST_F(VideoViewTest, ExportOutcomesReachTheScreenAsSuccessFailureOrCancel)
{
    struct Case {
        const char* name;
        std::function<void(const OrvReplayListener&)> engine;
        int successes;
        QList<QVariant> completed; // empty: none
        int cancelled;
    };
    const QString path = QStringLiteral("/tmp/lapse.mp4");
    const QString oom = QStringLiteral("抱歉，由于当前草稿图层尺寸过大或数量过多，无法继续播放！");
    const Case cases[] = {
        {"whole",
         [](const OrvReplayListener& l) {
             l.onReplayComplete(false, QString());
             l.onSuccess(QString());
             l.onFinish(false);
         },
         1, {true, QString(), QStringLiteral("MP4"), path}, 0},
        {"stopped short",
         [&](const OrvReplayListener& l) {
             l.onReplayComplete(true, oom);
             l.onFailure(oom);
             l.onFinish(false);
         },
         0, {false, oom, QStringLiteral("MP4"), path}, 0},
        {"cancelled", [](const OrvReplayListener& l) { l.onFinish(true); }, 0, {}, 1},
    };
    startWithView();
    for (const Case& c : cases) {
        item->exportReplay(QUrl::fromLocalFile(path), false, 0.5f, false);
        const OrvReplayListener* listener = item->exportListener();
        ASSERT_NE(listener, nullptr);
        QSignalSpy success(item.get(), &OrvPaintVideoView::exportSuccess);
        QSignalSpy completed(item.get(), &OrvPaintVideoView::exportCompleted);
        QSignalSpy cancelled(item.get(), &OrvPaintVideoView::exportCancelled);
        QSignalSpy progress(item.get(), &OrvPaintVideoView::exportProgresss);
        QSignalSpy started(item.get(), &OrvPaintVideoView::exportStart);
        onVideoEngineThread([&] {
            listener->onStart();
            listener->onProgress(250);
            c.engine(*listener);
        });
        // A marker posted after them: the queue has passed their calls.
        std::atomic<bool> marker{false};
        QMetaObject::invokeMethod(item.get(), [&] { marker = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return marker.load(); }, kVideoWaitMs)) << c.name;
        ASSERT_EQ(started.count(), 1) << c.name;
        EXPECT_EQ(started.at(0), (QList<QVariant>{QStringLiteral("MP4"), path})) << c.name;
        ASSERT_EQ(progress.count(), 1) << c.name;
        EXPECT_DOUBLE_EQ(progress.at(0).at(0).toDouble(), 1.0) << c.name;
        EXPECT_EQ(success.count(), c.successes) << c.name;
        if (c.completed.isEmpty()) {
            EXPECT_EQ(completed.count(), 0) << c.name;
        } else {
            ASSERT_EQ(completed.count(), 1) << c.name;
            EXPECT_EQ(completed.at(0), c.completed) << c.name;
        }
        EXPECT_EQ(cancelled.count(), c.cancelled) << c.name;
    }
}

// ---- The replay listener ----

TEST_F(VideoViewTest, ReplayReportsBecomeStateAndSignalsOnTheGuiThread)
{
    QThread* gui = QThread::currentThread();
    std::atomic<int> offGui{0};
    const auto onGuiOnly = [&] {
        if (QThread::currentThread() != gui)
            ++offGui;
    };
    QObject::connect(item.get(), &OrvPaintVideoView::replayingChanged, item.get(), onGuiOnly, Qt::DirectConnection);
    QObject::connect(item.get(), &OrvPaintVideoView::videoProgresss, item.get(), onGuiOnly, Qt::DirectConnection);
    QSignalSpy progress(item.get(), &OrvPaintVideoView::videoProgresss);
    QSignalSpy errors(item.get(), &OrvPaintVideoView::replayErrorEvent);
    QSignalSpy started(item.get(), &OrvPaintVideoView::videoStart);
    QSignalSpy authors(item.get(), &OrvPaintVideoView::authorInfoChanged);
    item->setAuthorInfo(QJsonArray{QStringLiteral("before")});

    // The engine copies the record it is given.
    const OrvReplayListener listener = item->replayListener();
    onVideoEngineThread([&] {
        listener.onProgress(40);
        listener.onProgress(150);
        listener.onReplayingChanged(false);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item->replaying(); }, kVideoWaitMs));
    ASSERT_EQ(progress.count(), 2);
    EXPECT_DOUBLE_EQ(progress.at(0).at(0).toDouble(), 0.4);
    EXPECT_DOUBLE_EQ(progress.at(1).at(0).toDouble(), 1.0);

    onVideoEngineThread([&] { listener.onStart(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.count() == 1; }, kVideoWaitMs));
    EXPECT_TRUE(item->replaying());
    EXPECT_TRUE(item->authorInfo().isEmpty());
    EXPECT_EQ(authors.count(), 2);

    // The end: a failed replay says why; a whole one only stops.
    const QString oom = QStringLiteral("抱歉，由于当前草稿图层尺寸过大或数量过多，无法继续播放！");
    onVideoEngineThread([&] { listener.onReplayComplete(false, QString()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item->replaying(); }, kVideoWaitMs));
    EXPECT_TRUE(errors.isEmpty());
    item->setReplaying(true);
    onVideoEngineThread([&] { listener.onReplayComplete(true, oom); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 1; }, kVideoWaitMs));
    EXPECT_FALSE(item->replaying());
    EXPECT_EQ(errors.at(0).at(0).toString(), oom);
    EXPECT_EQ(offGui.load(), 0);
}

TEST_F(VideoViewTest, ListenerRecordsTheEngineKeepsReachNothingOnceTheItemIsGone)
{
    const OrvReplayListener replayCopy = item->replayListener();
    startWithView();
    item->exportReplay(QUrl::fromLocalFile(QStringLiteral("/tmp/gone.mp4")), false, 0, false);
    const OrvReplayListener* exportRecord = item->exportListener();
    ASSERT_NE(exportRecord, nullptr);
    VideoAccess::setView(*item, nullptr);
    item.reset();
    // The engine calls late, from its own thread; nothing is reached.
    onVideoEngineThread([&] {
        replayCopy.onProgress(10);
        replayCopy.onReplayComplete(true, QStringLiteral("late"));
        exportRecord->onProgress(10);
        exportRecord->onReplayComplete(false, QString());
        exportRecord->onFinish(true);
    });
    std::atomic<bool> marker{false};
    QObject context;
    QMetaObject::invokeMethod(&context, [&] { marker = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return marker.load(); }, kVideoWaitMs));
}

// ---- Callbacks ----

TEST_F(VideoViewTest, FixedAnswersToTheDrawingSettings)
{
    OrvPaintCallback* cb = item->callbacks();
    EXPECT_FALSE(cb->onionSkinEnable());
    EXPECT_EQ(cb->onionSkinBeforeCount(), 0);
    EXPECT_EQ(cb->onionSkinAfterCount(), 0);
    EXPECT_EQ(cb->onionSkinBeforeColor(), 0u);
    EXPECT_EQ(cb->onionSkinAfterColor(), 0u);
    EXPECT_FLOAT_EQ(cb->onionSkinAlphaStart(), 0.0f);
    EXPECT_FLOAT_EQ(cb->onionSkinAlphaAdd(), 0.1f);
    EXPECT_FALSE(cb->onionSkinLoop());
    EXPECT_FALSE(cb->isUndoRedoNoticeEnabled());
    EXPECT_EQ(cb->animLayerFrameCreateSize(), 1);
    EXPECT_EQ(cb->animAddFramePosCount(), 0);
    EXPECT_EQ(cb->animPlayCount(), 0);
    for (const QString& id : {cb->currentBrushIdForBrush(), cb->currentBrushIdForEraser(),
                              cb->currentBrushIdForLeaf(), cb->currentBrushIdForTumo()})
        EXPECT_TRUE(id.isEmpty());
    EXPECT_FALSE(cb->strokeUndoFollowUp());
    EXPECT_FALSE(cb->singleFingerPaint());
    EXPECT_FALSE(cb->systemCursorVisible());
    EXPECT_FALSE(cb->pickColorFromCurrentLayer());
    EXPECT_FALSE(cb->canUndoRedoWhenReopen());
    EXPECT_FALSE(cb->canDiscardWhenExit());
    EXPECT_TRUE(cb->pressureSensitive());
    EXPECT_TRUE(cb->line2Shape());
    EXPECT_TRUE(cb->openGifByNewAnim(3.0));
    EXPECT_TRUE(cb->magneticsEnable());
    EXPECT_TRUE(cb->snappingEnable());
    EXPECT_TRUE(cb->line2ShapeSupportPress());
    EXPECT_FLOAT_EQ(cb->alignSnapDistance(), 10.0f);
    EXPECT_FLOAT_EQ(cb->alignLevelLimit(), 10.0f);
    EXPECT_EQ(cb->alignGuideColor(), 0xFFFF0000u);
    EXPECT_EQ(cb->undoRedoCacheSize(), 2);
    EXPECT_EQ(cb->line2ShapeDelayMs(), 800);
    // The user's own settings still stand where the replay follows them.
    auto* settings = orv::app::CommonSettingManager::instance();
    EXPECT_EQ(cb->pressValues(), settings->pressValues());
    EXPECT_EQ(cb->gifPreviewCount(), settings->gifPreviewCount());
    EXPECT_EQ(cb->canvasCanRotate(), settings->canvasCanRotate());
}

TEST_F(VideoViewTest, StartDraftAndCloseReportsOfTheEngine)
{
    OrvPaintCallback* cb = item->callbacks();
    QSignalSpy loaded(item.get(), &OrvPaintVideoView::loadDraftCompleted);
    const std::pair<int, bool> codes[] = {{0, true}, {1, true}, {2, false}, {5, false}};
    for (const auto& [code, success] : codes)
        cb->onInitDraft(InitDraftResult{code, QStringLiteral("m%1").arg(code)});
    ASSERT_EQ(loaded.count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.at(i).at(0).toBool(), codes[i].second) << codes[i].first;
        EXPECT_EQ(loaded.at(i).at(1).toString(), QStringLiteral("m%1").arg(codes[i].first));
    }

    QList<int> tools;
    int select = 0, deform = 0;
    QObject::connect(item.get(), &OrvPaintVideoView::toolIdChanged, item.get(), [&](TOOL_ID id) { tools << int(id); });
    QObject::connect(item.get(), &OrvPaintVideoView::didEnterSelectArea, item.get(), [&](bool ok) { select += ok; });
    QObject::connect(item.get(), &OrvPaintVideoView::didEnterDeform, item.get(), [&](bool ok) { deform += ok; });
    cb->onCurrentToolIdChanged(9);
    cb->onCurrentToolIdChanged(15);
    cb->onCurrentToolIdChanged(2);
    EXPECT_EQ(tools, (QList<int>{9, 15, 2}));
    EXPECT_EQ(select, 1);
    EXPECT_EQ(deform, 1);

    QSignalSpy waiting(item.get(), &OrvPaintVideoView::showNewWaiting);
    QSignalSpy waitingEnd(item.get(), &OrvPaintVideoView::closeWaiting);
    cb->showWaiting(QStringLiteral("saving"));
    cb->showWaiting(QString());
    EXPECT_EQ(waiting.count(), 1);
    EXPECT_EQ(waitingEnd.count(), 1);

    QSignalSpy scroll(item.get(), &OrvPaintVideoView::scrollChanged);
    cb->onScrollChanged(2.0f, -0.5f, 0.1f, 3.0f, 0.2f, 4.0f, 0.5f, 8.0f);
    ASSERT_EQ(scroll.count(), 1);
    EXPECT_EQ(scroll.at(0).at(1).toInt(), -1);
}

TEST_F(VideoViewTest, AQuestionWithoutAnswerFunctionClearsThePendingOne)
{
    QSignalSpy asked(item.get(), &OrvPaintVideoView::showNewConfirm);
    QList<bool> answers;
    item->callbacks()->showConfirm(QStringLiteral("q"), [&](bool ok) { answers << ok; }, QStringLiteral("y"),
                                   QStringLiteral("n"));
    ASSERT_EQ(asked.count(), 1);
    item->callbacks()->showConfirm(QStringLiteral("x"), nullptr, QString(), QString());
    EXPECT_EQ(asked.count(), 1);
    item->clickConfirmResult(true);
    EXPECT_TRUE(answers.isEmpty());

    item->callbacks()->showConfirm(QStringLiteral("q2"), [&](bool ok) { answers << ok; }, QString(), QString());
    item->clickConfirmResult(false);
    item->clickConfirmResult(true);
    EXPECT_EQ(answers, QList<bool>{false});
}

TEST_F(VideoViewTest, PostedFunctionsRunOnTheGuiThreadAndANegativeDelayDropsThem)
{
    // Counted where emitted: a spy would wrap the function in a QVariant.
    std::atomic<int> posted{0};
    QObject::connect(item.get(), &OrvPaintVideoView::enginePostEvent, item.get(), [&] { ++posted; },
                     Qt::DirectConnection);
    QThread* gui = QThread::currentThread();
    std::atomic<int> onGui{0}, elsewhere{0}, dropped{0};
    auto record = [&] { (QThread::currentThread() == gui ? onGui : elsewhere)++; };
    onVideoEngineThread([&] {
        item->callbacks()->postEvent(record);
        item->callbacks()->postDelayed(0, record);
        item->callbacks()->postDelayed(-1, [&] { ++dropped; });
        item->callbacks()->postEvent(nullptr);
        item->callbacks()->postDelayed(5, record);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return onGui.load() == 3; }, kVideoWaitMs));
    EXPECT_EQ(posted.load(), 2) << "the delayed one takes a timer, not the post";
    // One more pass through the queue.
    std::atomic<bool> marker{false};
    onVideoEngineThread([&] { item->callbacks()->postEvent([&] { marker = true; }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker.load(); }, kVideoWaitMs));
    EXPECT_EQ(dropped.load(), 0);
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST_F(VideoViewTest, EventsHandedBackAreDeletedAtOnce)
{
    struct CountedVideoEvent : OrvEvent {
        explicit CountedVideoEvent(int* n) : n(n) {}
        ~CountedVideoEvent() override { ++*n; }
        int* n;
    };
    int deleted = 0;
    item->callbacks()->releaseEvents({new CountedVideoEvent(&deleted), new CountedVideoEvent(&deleted)});
    EXPECT_EQ(deleted, 2);
}

TEST_F(VideoViewTest, PickedColoursAreTheEnginesAndResetTheBrushOnlyWhenAsked)
{
    VideoHooksGuard restore;
    int resets = 0;
    OrvPaintView::laterHooks().resetCurrentBrushAlpha = [&] { ++resets; };
    auto* settings = orv::app::CommonSettingManager::instance();
    const bool before = settings->pickColorAndResetBrushOpacity();
    QSignalSpy picked(item.get(), &OrvPaintVideoView::pickColorChanged);
    settings->setPickColorAndResetBrushOpacity(false);
    item->callbacks()->onPickColorChanged(0x80112233u);
    settings->setPickColorAndResetBrushOpacity(true);
    item->callbacks()->onPickColorChanged(0u);
    settings->setPickColorAndResetBrushOpacity(before);
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(picked.count(), 2);
    EXPECT_EQ(picked.at(0).at(0).toUInt(), 0x80112233u);
    EXPECT_EQ(picked.at(1).at(0).toUInt(), 0u);
}

// ---- Closing ----

TEST_F(VideoViewTest, ClosingWithoutAViewEndsAtOnceAndOnlyOnce)
{
    QSignalSpy over(item.get(), &OrvPaintVideoView::closeOver);
    item->close();
    EXPECT_EQ(over.count(), 1);
    EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(item->isEnabled());
    item->close();
    EXPECT_EQ(over.count(), 1);
}

TEST_F(VideoViewTest, AnOpenDraftIsClosedByTheEngineAndARefusedCloseMayBeAskedAgain)
{
    VideoHooksGuard restore;
    OrvPaintView::laterHooks().draftOfModel = [&](orv::app::DraftModel*) { return reinterpret_cast<OrvDraft*>(&view); };
    startWithView();
    item->openDraftForReplay(reinterpret_cast<orv::app::DraftModel*>(item.get()), QString(), true, false);
    QSignalSpy over(item.get(), &OrvPaintVideoView::closeOver);
    QSignalSpy info(item.get(), &OrvPaintVideoView::showNewInfo);

    item->close();
    item->close();
    EXPECT_EQ(view.allCalls().count(QStringLiteral("close")), 1);
    EXPECT_FALSE(item->isVisible());
    item->callbacks()->onCloseOver(false, QString());
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), QStringLiteral("退出失败"));
    EXPECT_TRUE(item->isVisible()) << "the canvas comes back while the draft stays open";
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(over.count(), 0);

    item->close();
    EXPECT_EQ(view.allCalls().count(QStringLiteral("close")), 2);
    item->callbacks()->onCloseOver(true, QString());
    EXPECT_EQ(over.count(), 1);
}

// ---- In a real window ----

class VideoViewWindowTest : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        QuickTest::SetUp();
        engineServices().brushManagerInitState = [] { return 1; };
    }
    void TearDown() override
    {
        delete item;
        item = nullptr;
        engineServices().brushManagerInitState = nullptr;
        QuickTest::TearDown();
    }
    bool showItem()
    {
        item = new OrvPaintVideoView;
        started = std::make_unique<QSignalSpy>(item, &OrvPaintVideoView::initPaintFinish);
        item->setParentItem(window()->contentItem());
        item->setSize(window()->size());
        return showAndWaitForFrame() && QTest::qWaitFor([&] { return item->getRender() != nullptr; }, kVideoWaitMs);
    }

    OrvPaintVideoView* item = nullptr;
    std::unique_ptr<QSignalSpy> started;
};

TEST_F(VideoViewWindowTest, MakesItsEngineViewAndLetsItGoWhenClosedWithoutADraft)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(QTest::qWaitFor([&] { return started->count() == 1; }, kVideoWaitMs));
    orv::app::OrvPaintCallbackProxy* proxy = item->callbackProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_FLOAT_EQ(proxy->alignSnapDistance(), 10.0f);
    EXPECT_EQ(proxy->onionSkinBeforeColor(), 0u);

    QSignalSpy over(item, &OrvPaintVideoView::closeOver);
    item->close();
    ASSERT_TRUE(over.wait(kVideoWaitMs));
    EXPECT_EQ(item->getRender(), nullptr);
    // Later frames make no new view and no second report.
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(item->getRender(), nullptr);
    EXPECT_EQ(over.count(), 1);
    delete item;
    item = nullptr;
    EXPECT_FALSE(proxy->isAttached());
}

TEST_F(VideoViewWindowTest, AViewWithARenderErrorIsDroppedByTheNextFrame)
{
    ASSERT_TRUE(showItem());
    ASSERT_TRUE(QTest::qWaitFor([&] { return started->count() == 1; }, kVideoWaitMs));
    QSignalSpy errors(item, &OrvPaintVideoView::showRenderError);
    item->callbacks()->showRenderError(false, QStringLiteral("context lost"));
    ASSERT_EQ(errors.count(), 1);
    QSignalSpy over(item, &OrvPaintVideoView::closeOver);
    item->close();
    EXPECT_FALSE(item->isEnabled());
    ASSERT_TRUE(over.wait(kVideoWaitMs));
    EXPECT_EQ(item->getRender(), nullptr);
    EXPECT_EQ(over.count(), 1);
}

} // namespace
