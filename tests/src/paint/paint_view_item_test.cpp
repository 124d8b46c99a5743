// The canvas item: its answers to the engine's callbacks, the hand-off of
// posted functions to the GUI thread, and, in a real window, the engine view
// it makes on the render thread and releases when the window closes.
#include "paint/OrvPaintView.h"

#include "anim_track_signals_stub.h"
#include "main/QmlRegistration.h"
#include "manager/CommonSettingManager.h"
#include "manager/PaintCommonManager.h"
#include "paint/OrvPaintCallbackProxy.h"

#include "BrushModel.pb.h"
#include "EngineServices.h"
#include "OrvEvent.h"
#include "OrvPaint.h"
#include "quick_fixture.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace paint_view_item_test {

using orv::app::OrvPaintView;

namespace {

// The item's hooks are process-wide and the program's registration fills
// some of them: a test that replaces them puts the old ones back.
struct LaterHooksGuard {
    OrvPaintView::LaterHooks saved = OrvPaintView::laterHooks();
    ~LaterHooksGuard() { OrvPaintView::laterHooks() = saved; }
};


constexpr int kWaitMs = 10000;

struct CountedEvent : OrvEvent {
    explicit CountedEvent(std::atomic<int>* counter) : counter(counter) {}
    ~CountedEvent() override { ++*counter; }
    std::atomic<int>* counter;
};

// Runs fn on a thread of its own, as the engine's threads call.
void onEngineThread(const std::function<void()>& fn)
{
    std::thread t(fn);
    t.join();
}

// ---- Callback answers, without a window ----

struct InitDraftCase {
    int code;
    bool success, canRescue, hasUnsavedData, canRebuild;
};

// 3 and 4 both say that what the draft auto-saved can restore it: the
// rescue is offered for either, rebuilt from its process for 4.
TEST(PaintViewCallbacksTest, InitDraftCodesBecomeLoadResults)
{
    const InitDraftCase cases[] = {
        {0, true, false, false, false},  {1, true, false, true, false}, {2, false, false, false, false},
        {3, false, true, false, false},  {4, false, true, false, true},  {5, false, false, false, false},
    };
    for (const InitDraftCase& c : cases) {
        OrvPaintView item;
        QSignalSpy loaded(&item, &OrvPaintView::loadDraftCompleted);
        QSignalSpy waiting(&item, &OrvPaintView::closeWaiting);
        item.callbacks()->onInitDraft(InitDraftResult{c.code, QStringLiteral("m")});
        ASSERT_EQ(loaded.count(), 1) << c.code;
        EXPECT_EQ(waiting.count(), 1);
        const QList<QVariant> args = loaded.takeFirst();
        EXPECT_EQ(args.at(0).toBool(), c.success) << c.code;
        EXPECT_EQ(args.at(1).toString(), QStringLiteral("m"));
        EXPECT_EQ(args.at(2).toBool(), c.canRescue) << c.code;
        EXPECT_EQ(args.at(3).toBool(), c.hasUnsavedData) << c.code;
        EXPECT_EQ(args.at(4).toBool(), c.canRebuild) << c.code;
    }
}

TEST(PaintViewCallbacksTest, MessagesAndTheirFallbackTexts)
{
    OrvPaintView item;
    OrvPaintCallback* cb = item.callbacks();
    QSignalSpy saved(&item, &OrvPaintView::draftSaveOver);
    QSignalSpy info(&item, &OrvPaintView::showNewInfo);
    QSignalSpy closed(&item, &OrvPaintView::closeOver);
    QSignalSpy waiting(&item, &OrvPaintView::showNewWaiting);
    QSignalSpy waitingEnd(&item, &OrvPaintView::closeWaiting);

    cb->onDraftSaveOver(true, QString());
    cb->onDraftSaveOver(false, QStringLiteral("disk full"));
    ASSERT_EQ(saved.count(), 2);
    EXPECT_EQ(saved.at(0), (QList<QVariant>{true, QStringLiteral("保存失败")}));
    EXPECT_EQ(saved.at(1), (QList<QVariant>{false, QStringLiteral("disk full")}));

    cb->onCloseOver(false, QString());
    cb->onCloseOver(false, QStringLiteral("busy"));
    cb->onCloseOver(true, QStringLiteral("ignored"));
    ASSERT_EQ(info.count(), 2);
    EXPECT_EQ(info.at(0).at(0).toString(), QStringLiteral("退出失败"));
    EXPECT_EQ(info.at(1).at(0).toString(), QStringLiteral("busy"));
    EXPECT_EQ(closed.count(), 1);

    cb->showWaiting(QStringLiteral("saving"));
    cb->showWaiting(QString());
    EXPECT_EQ(waiting.count(), 1);
    EXPECT_EQ(waitingEnd.count(), 1);
}

TEST(PaintViewCallbacksTest, ScrollAngleIsRoundedHalfAwayFromZero)
{
    const std::pair<float, int> cases[] = {{-0.5f, -1}, {89.5f, 90}, {0.4f, 0}, {-179.5f, -180}, {12.0f, 12}};
    OrvPaintView item;
    QSignalSpy scroll(&item, &OrvPaintView::scrollChanged);
    for (const auto& [angle, expected] : cases) {
        item.callbacks()->onScrollChanged(2.0f, angle, 0.1f, 3.0f, 0.2f, 4.0f, 0.5f, 8.0f);
        ASSERT_FALSE(scroll.isEmpty());
        const QList<QVariant> args = scroll.takeLast();
        EXPECT_EQ(args.at(1).toInt(), expected) << angle;
        EXPECT_FLOAT_EQ(args.at(0).toFloat(), 2.0f);
        EXPECT_FLOAT_EQ(args.at(7).toFloat(), 8.0f);
    }
}

TEST(PaintViewCallbacksTest, ScrollChangedFromItsOwnHandlerIsDropped)
{
    OrvPaintView item;
    int emitted = 0;
    QObject::connect(&item, &OrvPaintView::scrollChanged, &item, [&] {
        ++emitted;
        item.callbacks()->onScrollChanged(1, 0, 0, 0, 0, 0, 0, 0);
    });
    item.callbacks()->onScrollChanged(1, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(emitted, 1);
    item.callbacks()->onScrollChanged(1, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(emitted, 2);
}

TEST(PaintViewCallbacksTest, PickedTransparentBlackBecomesOpaqueBlack)
{
    OrvPaintView item;
    QSignalSpy picked(&item, &OrvPaintView::pickColorChanged);
    item.callbacks()->onPickColorChanged(0);
    item.callbacks()->onPickColorChanged(0x80112233u);
    ASSERT_EQ(picked.count(), 2);
    EXPECT_EQ(picked.at(0).at(0).toUInt(), 0xFF000000u);
    EXPECT_EQ(picked.at(1).at(0).toUInt(), 0x80112233u);
}

TEST(PaintViewCallbacksTest, ToolChangesEnterSelectionAndDeform)
{
    OrvPaintView item;
    QList<int> tools;
    int select = 0, deform = 0;
    QObject::connect(&item, &OrvPaintView::toolIdChanged, &item, [&](TOOL_ID id) { tools.append(int(id)); });
    QObject::connect(&item, &OrvPaintView::didEnterSelectArea, &item, [&](bool ok) { select += ok; });
    QObject::connect(&item, &OrvPaintView::didEnterDeform, &item, [&](bool ok) { deform += ok; });
    item.callbacks()->onCurrentToolIdChanged(TOOL_ID_Brush);
    item.callbacks()->onCurrentToolIdChanged(TOOL_ID_Select);
    item.callbacks()->onCurrentToolIdChanged(TOOL_ID_Deform_Layer);
    EXPECT_EQ(tools, (QList<int>{2, 9, 15}));
    EXPECT_EQ(select, 1);
    EXPECT_EQ(deform, 1);
    EXPECT_EQ(orv::app::toolIdName(20), QStringLiteral("TOOL_ID_Text"));
    EXPECT_EQ(orv::app::toolIdName(19), QStringLiteral("Unknown_TOOL_ID_19"));
}

TEST(PaintViewCallbacksTest, ConfirmAnswerReachesTheEngineOnce)
{
    OrvPaintView item;
    QSignalSpy asked(&item, &OrvPaintView::showNewConfirm);
    QList<bool> answers;
    item.callbacks()->showConfirm(QStringLiteral("discard?"), [&](bool ok) { answers.append(ok); },
                                  QStringLiteral("yes"), QStringLiteral("no"));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0), (QList<QVariant>{QStringLiteral("discard?"), QStringLiteral("yes"), QStringLiteral("no")}));
    item.clickConfirmResult(false);
    item.clickConfirmResult(true);
    EXPECT_EQ(answers, QList<bool>{false});

    // A question without an answer function is not shown.
    item.callbacks()->showConfirm(QStringLiteral("x"), nullptr, QString(), QString());
    EXPECT_EQ(asked.count(), 1);
}

TEST(PaintViewCallbacksTest, CallbacksFromAnEngineThreadBecomeSignalsOnTheGuiThread)
{
    OrvPaintView item;
    QThread* gui = QThread::currentThread();
    std::atomic<int> onGui{0}, elsewhere{0};
    auto record = [&] { (QThread::currentThread() == gui ? onGui : elsewhere)++; };
    // Direct connections: the handler runs where the signal is emitted.
    QObject::connect(&item, &OrvPaintView::showNewInfo, record);
    QObject::connect(&item, &OrvPaintView::undoRedoStateChanged, record);
    QObject::connect(&item, &OrvPaintView::draftProgress, record);

    onEngineThread([&] {
        item.callbacks()->showInfo(QStringLiteral("hi"));
        item.callbacks()->onUndoRedoStateChanged(true, false);
        item.callbacks()->onDraftProgress(QStringLiteral("loading"), 40);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return onGui.load() == 3; }, kWaitMs));
    EXPECT_EQ(elsewhere.load(), 0);
}

// The engine's timeline reports reach the track manager as its signals, each
// with its arguments, on the GUI thread.
TEST(PaintViewCallbacksTest, TimelineCallbacksBecomeTheTrackManagersSignals)
{
    OrvPaintView item;
    // The engine holds the item's proxy and calls it from its own threads.
    auto proxy = std::make_unique<orv::app::OrvPaintCallbackProxy>(&item, item.callbacks());
    AnimTrackSignalsStub manager;
    LaterHooksGuard restore;
    OrvPaintView::laterHooks().animTrackManager = [&]() -> QObject* { return &manager; };

    QSignalSpy tracks(&manager, &AnimTrackSignalsStub::animUpdateTracks);
    QSignalSpy track(&manager, &AnimTrackSignalsStub::animUpdateTrack);
    QSignalSpy frame(&manager, &AnimTrackSignalsStub::animUpdateFrame);
    QSignalSpy thumb(&manager, &AnimTrackSignalsStub::animUpdateFrameThumb);
    QSignalSpy active(&manager, &AnimTrackSignalsStub::animActiveFrameChanged);
    QSignalSpy started(&manager, &AnimTrackSignalsStub::animStartPlay);
    QSignalSpy played(&manager, &AnimTrackSignalsStub::animPlay);
    QSignalSpy stopped(&manager, &AnimTrackSignalsStub::animStopPlay);
    QThread* gui = QThread::currentThread();
    std::atomic<int> offGui{0};
    QObject::connect(&manager, &AnimTrackSignalsStub::animStopPlay, &manager, [&] {
        if (QThread::currentThread() != gui)
            ++offGui;
    }, Qt::DirectConnection);

    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(0xff336699u);
    OrvAnimFrame activeFrame;
    activeFrame.trackId = QStringLiteral("t-2");
    activeFrame.startFrame = 7;
    activeFrame.frameSpan = 3;
    onEngineThread([&] {
        proxy->animUpdateTracks({QStringLiteral("t-1"), QStringLiteral("t-2")}, true);
        proxy->animUpdateTrack(QStringLiteral("t-1"), false);
        proxy->animUpdateFrame(QStringLiteral("t-2"), 5);
        proxy->animUpdateFrameThumb(QStringLiteral("t-2"), 6, picture);
        proxy->animActiveFrameChanged(activeFrame);
        proxy->animStartPlay();
        proxy->animPlay(1.25f, 30);
        proxy->animStopPlay();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped.count() == 1; }, kWaitMs));
    EXPECT_EQ(offGui.load(), 0);

    ASSERT_EQ(tracks.count(), 1);
    EXPECT_EQ(tracks.at(0).at(0).toBool(), true);
    ASSERT_EQ(track.count(), 1);
    EXPECT_EQ(track.at(0).at(0).toString(), QStringLiteral("t-1"));
    EXPECT_EQ(track.at(0).at(1).toBool(), false);
    ASSERT_EQ(frame.count(), 1);
    EXPECT_EQ(frame.at(0).at(0).toString(), QStringLiteral("t-2"));
    EXPECT_EQ(frame.at(0).at(1).toInt(), 5);
    ASSERT_EQ(thumb.count(), 1);
    EXPECT_EQ(thumb.at(0).at(0).toString(), QStringLiteral("t-2"));
    EXPECT_EQ(thumb.at(0).at(1).toInt(), 6);
    EXPECT_EQ(thumb.at(0).at(2).value<QImage>(), picture);
    ASSERT_EQ(active.count(), 1);
    EXPECT_EQ(active.at(0).at(0).toString(), QStringLiteral("t-2"));
    EXPECT_EQ(active.at(0).at(1).toInt(), 7); // the start frame
    EXPECT_EQ(started.count(), 1);
    ASSERT_EQ(played.count(), 1);
    EXPECT_FLOAT_EQ(played.at(0).at(0).toFloat(), 1.25f);
    EXPECT_EQ(played.at(0).at(1).toInt(), 30);

    // Without a track manager the reports go nowhere, and nothing breaks.
    OrvPaintView::laterHooks().animTrackManager = nullptr;
    onEngineThread([&] { proxy->animStopPlay(); });
    std::atomic<bool> marker{false};
    QMetaObject::invokeMethod(&item, [&] { marker = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker.load(); }, kWaitMs));
    EXPECT_EQ(stopped.count(), 1);
    proxy->detach();
}

TEST(PaintViewCallbacksTest, SettingsAnswersAndFixedValues)
{
    OrvPaintView item;
    OrvPaintCallback* cb = item.callbacks();
    EXPECT_FLOAT_EQ(cb->alignSnapDistance(), 15.0f);
    EXPECT_FLOAT_EQ(cb->alignLevelLimit(), 15.0f);
    EXPECT_EQ(cb->alignGuideColor(), 0xFF0078FFu);
    EXPECT_EQ(cb->spareName105(), QStringLiteral("repImpPics"));
    EXPECT_EQ(cb->onionSkinBeforeColor() >> 24, 0xFFu);
    EXPECT_EQ(cb->onionSkinAfterColor() >> 24, 0xFFu);
    EXPECT_NE(cb->pressValues(), nullptr);
    EXPECT_FALSE(cb->isUndoRedoNoticeEnabled());
    // No brush singleton linked: no brush ids.
    LaterHooksGuard restore;
    OrvPaintView::laterHooks().lastBrushId = nullptr;
    EXPECT_TRUE(cb->currentBrushIdForBrush().isEmpty());
}

TEST(PaintViewCallbacksTest, BrushLayerAndColourCallbacksReachTheirManagers)
{
    OrvPaintView item;
    OrvPaintCallback* cb = item.callbacks();
    LaterHooksGuard restore;
    auto& hooks = OrvPaintView::laterHooks();
    hooks.lastBrushId = [](BrushType type) { return QStringLiteral("brush-%1").arg(int(type)); };
    int resets = 0;
    hooks.resetCurrentBrushAlpha = [&] { ++resets; };
    QObject modelA, modelB;
    auto* layerA = reinterpret_cast<IOrvLayerOrGroup*>(&modelA);
    auto* layerB = reinterpret_cast<IOrvLayerOrGroup*>(&modelB);
    auto* layerGone = reinterpret_cast<IOrvLayerOrGroup*>(&item);
    hooks.layerModel = [&](IOrvLayerOrGroup* layer) -> QObject* {
        return layer == layerA ? &modelA : layer == layerB ? &modelB : nullptr;
    };

    EXPECT_EQ(cb->currentBrushIdForBrush(), QStringLiteral("brush-1"));
    EXPECT_EQ(cb->currentBrushIdForEraser(), QStringLiteral("brush-2"));
    EXPECT_EQ(cb->currentBrushIdForTumo(), QStringLiteral("brush-3"));
    EXPECT_EQ(cb->currentBrushIdForLeaf(), QStringLiteral("brush-4"));

    QList<QObject*> updated;
    QObject::connect(&item, &OrvPaintView::updateLayerOrGroup, &item, [&](QObject* m) { updated.append(m); });
    cb->onUpdateLayerOrGroup(layerB);
    cb->onUpdateLayerOrGroup(layerGone); // no live model: nothing
    cb->onUpdateLayerOrGroup(nullptr);
    EXPECT_EQ(updated, QList<QObject*>{&modelB});

    QList<QPair<QPointF, QList<QObject*>>> shown;
    QObject::connect(&item, &OrvPaintView::showActiveLayers, &item,
                     [&](QPointF pos, QList<QObject*> models) { shown.append({pos, models}); });
    cb->showActiveLayers(3, 4, {});
    cb->showActiveLayers(1, 2, {layerA, layerGone, layerB});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).first, QPointF(1, 2));
    EXPECT_EQ(shown.at(0).second, (QList<QObject*>{&modelA, &modelB}));

    QList<QString> ended;
    QObject::connect(&item, &OrvPaintView::drawLineEnd, &item, [&](QString id, BrushType type, uint color) {
        ended.append(QStringLiteral("%1/%2/%3").arg(id).arg(int(type)).arg(color, 8, 16));
    });
    Brush brush;
    brush.set_id("b-7");
    cb->onDrawLineEnd(&brush, BRUSH_TYPE_ERASER, 0xFF102030u);
    cb->onDrawLineEnd(nullptr, BRUSH_TYPE_PEN, 0xFF000000u);
    EXPECT_EQ(ended, QList<QString>{QStringLiteral("b-7/2/ff102030")});

    auto* settings = orv::app::CommonSettingManager::instance();
    const bool resetBefore = settings->pickColorAndResetBrushOpacity();
    settings->setPickColorAndResetBrushOpacity(false);
    cb->onPickColorChanged(0xFF112233u);
    EXPECT_EQ(resets, 0);
    settings->setPickColorAndResetBrushOpacity(true);
    cb->onPickColorChanged(0xFF112233u);
    EXPECT_EQ(resets, 1);
    settings->setPickColorAndResetBrushOpacity(resetBefore);
}

// ---- Posted functions ----

TEST(PaintViewCallbacksTest, PostedFunctionsBeforeTheViewExistsAreDropped)
{
    OrvPaintView item;
    std::atomic<int> ran{0};
    onEngineThread([&] {
        item.callbacks()->postEvent([&] { ++ran; });
        item.callbacks()->postDelayed(0, [&] { ++ran; });
        item.callbacks()->postEvent(nullptr);
    });
    // A delayed function needs no view; it marks when the queue has run.
    std::atomic<bool> marker{false};
    onEngineThread([&] { item.callbacks()->postDelayed(1, [&] { marker = true; }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker.load(); }, kWaitMs));
    EXPECT_EQ(ran.load(), 0);
}

TEST(PaintViewCallbacksTest, ReleasedEventsAreDeletedLaterOnTheGuiThread)
{
    OrvPaintView item;
    std::atomic<int> deleted{0};
    onEngineThread([&] {
        item.callbacks()->releaseEvents({new CountedEvent(&deleted), nullptr, new CountedEvent(&deleted)});
    });
    EXPECT_EQ(deleted.load(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return deleted.load() == 2; }, kWaitMs));
}

TEST(PaintViewCallbacksTest, ReleasedEventsAreDeletedWhenTheItemGoesBeforeTheirDelay)
{
    std::atomic<int> deleted{0};
    auto item = std::make_unique<OrvPaintView>();
    item->callbacks()->releaseEvents({new CountedEvent(&deleted), new CountedEvent(&deleted)});
    item.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return deleted.load() == 2; }, kWaitMs));
}

TEST(PaintViewCallbacksTest, WithoutAWindowTheReleaseCompletesAtOnce)
{
    OrvPaintView item;
    QSignalSpy released(&item, &OrvPaintView::renderNodeReleasedForWindowClose);
    item.releaseRenderNodeForWindowClose();
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(released.wait(kWaitMs));
    // Asked again after completion: told again.
    item.releaseRenderNodeForWindowClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return released.count() == 2; }, kWaitMs));
}

TEST(PaintViewCallbacksTest, InitialisationFailureIsRepeatedByOpenDraft)
{
    OrvPaintView item;
    LaterHooksGuard restore;
    int looked = 0;
    OrvPaintView::laterHooks().draftOfModel = [&](orv::app::DraftModel*) {
        ++looked;
        return static_cast<OrvDraft*>(nullptr);
    };
    QSignalSpy errors(&item, &OrvPaintView::showRenderError);
    item.callbacks()->showRenderError(false, QStringLiteral("x"));
    ASSERT_EQ(errors.count(), 1);
    item.openDraft(reinterpret_cast<orv::app::DraftModel*>(&item));
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(1), (QList<QVariant>{QStringLiteral("x"), false}));
    EXPECT_EQ(looked, 0);
}

// ---- In a real window ----

// Collects the steps of the close trace, from whichever thread logs them.
class TraceCapture {
public:
    TraceCapture()
    {
        QMutexLocker lock(&s_mutex);
        s_self = this;
        m_previous = qInstallMessageHandler(&TraceCapture::handle);
        // The teardown trace is off unless asked for.
        QLoggingCategory::setFilterRules(QStringLiteral("orv.trace.close.info=true"));
    }
    ~TraceCapture()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&s_mutex);
        s_self = nullptr;
    }
    std::string steps()
    {
        QMutexLocker lock(&s_mutex);
        return m_steps.join(QLatin1Char(',')).toStdString();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // The engine traces its own steps under the same prefix.
        static const QString kPrefix = QStringLiteral("[DrawCloseTrace] ");
        static const QStringList kItemSteps = {
            QStringLiteral("view.destroy"),         QStringLiteral("node.release.request"),
            QStringLiteral("node.delete.begin"),    QStringLiteral("node.delete.end"),
            QStringLiteral("gl.aboutToBeDestroyed"), QStringLiteral("window.sceneGraphInvalidated"),
            QStringLiteral("window.destroyed")};
        const QString step = message.mid(kPrefix.size()).section(QLatin1Char(' '), 0, 0);
        QtMessageHandler previous = nullptr;
        {
            // A thread can still be in here while the capture closes.
            QMutexLocker lock(&s_mutex);
            if (!s_self)
                return;
            if (message.startsWith(kPrefix) && kItemSteps.contains(step))
                s_self->m_steps.append(step);
            previous = s_self->m_previous;
        }
        if (previous)
            previous(type, context, message);
    }

    static inline QMutex s_mutex;
    static inline TraceCapture* s_self = nullptr; // under s_mutex
    QtMessageHandler m_previous = nullptr;
    QStringList m_steps; // under s_mutex
};

class PaintViewWindowTest : public orv::test::QuickTest {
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
        OrvPaintView::laterHooks() = savedHooks;
        QuickTest::TearDown();
    }
    bool showItem()
    {
        item = new OrvPaintView;
        item->setParentItem(window()->contentItem());
        item->setSize(window()->size());
        return showAndWaitForFrame() && QTest::qWaitFor([&] { return item->getRender() != nullptr; }, kWaitMs);
    }

    OrvPaintView* item = nullptr;
    OrvPaintView::LaterHooks savedHooks = OrvPaintView::laterHooks();
};

TEST_F(PaintViewWindowTest, MakesTheEngineViewAndRunsPostedFunctionsOnTheGuiThread)
{
    ASSERT_TRUE(showItem());
    ASSERT_NE(item->callbackProxy(), nullptr);

    QThread* gui = QThread::currentThread();
    std::atomic<int> onGui{0}, elsewhere{0};
    auto record = [&] { (QThread::currentThread() == gui ? onGui : elsewhere)++; };
    onEngineThread([&] {
        item->callbackProxy()->postEvent(record);
        item->callbackProxy()->postDelayed(0, record);
        item->callbackProxy()->postDelayed(5, record);
        item->callbackProxy()->postDelayed(-5, record);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return onGui.load() == 3; }, kWaitMs));
    // Another pass through the queue: the negative delay never runs.
    std::atomic<bool> marker{false};
    onEngineThread([&] { item->callbackProxy()->postEvent([&] { marker = true; }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker.load(); }, kWaitMs));
    EXPECT_EQ(onGui.load(), 3);
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST_F(PaintViewWindowTest, ADraftAskedForBeforeTheViewExistsOpensWhenTheViewHasStarted)
{
    std::atomic<int> looked{0};
    OrvPaintView::laterHooks().draftOfModel = [&](orv::app::DraftModel*) {
        ++looked;
        return static_cast<OrvDraft*>(nullptr);
    };
    item = new OrvPaintView;
    QSignalSpy errors(item, &OrvPaintView::showRenderError);
    item->openDraft(reinterpret_cast<orv::app::DraftModel*>(item));
    EXPECT_EQ(looked.load(), 0);
    item->setParentItem(window()->contentItem());
    item->setSize(window()->size());
    ASSERT_TRUE(showAndWaitForFrame());
    // The engine view reports its start from its own thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return looked.load() == 1; }, kWaitMs));
    EXPECT_TRUE(errors.isEmpty());
    item->openDraft(reinterpret_cast<orv::app::DraftModel*>(item));
    EXPECT_EQ(looked.load(), 2);
}

TEST_F(PaintViewWindowTest, ClosingTheWindowReleasesTheViewAndTheProxyAnswersDefaultsAfter)
{
    auto* common = orv::app::PaintCommonManager::instance();
    const quint64 before = common->viewGeneration();
    ASSERT_TRUE(showItem());
    EXPECT_GT(common->viewGeneration(), before);
    orv::app::OrvPaintCallbackProxy* proxy = item->callbackProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_FLOAT_EQ(proxy->alignSnapDistance(), 15.0f);

    const quint64 whileShown = common->viewGeneration();
    TraceCapture trace;
    QSignalSpy released(item, &OrvPaintView::renderNodeReleasedForWindowClose);
    item->releaseRenderNodeForWindowClose();
    item->releaseRenderNodeForWindowClose(); // under way: once only
    ASSERT_TRUE(released.wait(kWaitMs));
    EXPECT_EQ(item->getRender(), nullptr);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(released.count(), 1);
    EXPECT_GT(common->viewGeneration(), whileShown);

    // The release stays: later frames make no new view and no new report.
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(item->getRender(), nullptr);
    EXPECT_EQ(released.count(), 1);

    delete item;
    item = nullptr;
    EXPECT_EQ(trace.steps(), "node.release.request,node.delete.begin,node.delete.end,view.destroy");
    EXPECT_FALSE(proxy->isAttached());
    EXPECT_FLOAT_EQ(proxy->alignSnapDistance(), 10.0f);
    EXPECT_EQ(proxy->alignGuideColor(), 0xFFFF0000u);
    EXPECT_EQ(proxy->mouseCusorType(), 1);
}

TEST_F(PaintViewWindowTest, EachItemGetsANewProxyAndARetiredOneNeverReachesTheNext)
{
    ASSERT_TRUE(showItem());
    orv::app::OrvPaintCallbackProxy* first = item->callbackProxy();
    ASSERT_NE(first, nullptr);
    // The first item's engine view is deleted before the item goes.
    QSignalSpy released(item, &OrvPaintView::renderNodeReleasedForWindowClose);
    item->releaseRenderNodeForWindowClose();
    ASSERT_TRUE(released.wait(kWaitMs));
    delete item;
    item = nullptr;

    ASSERT_TRUE(showItem());
    orv::app::OrvPaintCallbackProxy* second = item->callbackProxy();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->isAttached());
    EXPECT_TRUE(orv::app::OrvPaintCallbackProxy::isRetired(first));
    EXPECT_FALSE(first->isAttached());
    EXPECT_FLOAT_EQ(first->alignSnapDistance(), 10.0f);

    // A late job of the old view posting through the old proxy is dropped;
    // one through the new proxy runs, so the queue has been passed.
    std::atomic<bool> oldRan{false}, newRan{false};
    onEngineThread([&] {
        first->postEvent([&] { oldRan = true; });
        second->postEvent([&] { newRan = true; });
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return newRan.load(); }, kWaitMs));
    EXPECT_FALSE(oldRan.load());
}

TEST_F(PaintViewWindowTest, TheScreensMakeTheCanvasFromModuleOrvina)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    QQuickItem* made = addQmlItem("import QtQuick\nimport orvina 1.0\n"
                                  "OrvPaintView { width: 64; height: 48; shakeFix: 0.25 }");
    auto* canvas = qobject_cast<OrvPaintView*>(made);
    ASSERT_NE(canvas, nullptr);
    EXPECT_FLOAT_EQ(canvas->shakeFix(), 0.25f);
    ASSERT_TRUE(showAndWaitForFrame());
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->getRender() != nullptr; }, kWaitMs));
}

TEST_F(PaintViewWindowTest, RefusedViewReportsTheEngineText)
{
    engineServices().brushManagerInitState = [] { return 0; };
    item = new OrvPaintView;
    QSignalSpy errors(item, &OrvPaintView::showRenderError);
    item->setParentItem(window()->contentItem());
    item->setSize(window()->size());
    ASSERT_TRUE(showAndWaitForFrame());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, kWaitMs));
    EXPECT_FALSE(errors.at(0).at(0).toString().isEmpty());
    EXPECT_FALSE(errors.at(0).at(1).toBool());
    EXPECT_EQ(item->getRender(), nullptr);
}

} // namespace

} // namespace paint_view_item_test
