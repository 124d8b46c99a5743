#pragma once

// A session painted through the view interface, saved, closed and opened
// again for its time-lapse replay in a fresh view, with the pixels of every
// layer and the composed picture read back on each side.
#include "paint_host_item.h"
#include "ActionFragment.h"
#include "ActionManager.h"
#include "AnimController.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DraftManager.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "IOrvLayerOrGroup.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "OrvPaintView.h"
#include "OrvReplayListener.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "Track.h"
#include "ReplayManager.h"
#include "common/CommonHelpers.h"
#include "common/FileHelper.h"
#include "common/PdataFile.h"
#include "fake_services.h"
#include "log_capture.h"
#include "quick_fixture.h"
#include "stroke_test_brush.h"
#include "test_env.h"
#include "view_fixture.h"
#include "view_test_support.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace replay_test {

class ReplayCallback : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
    }
    // Kept apart from the calls: an opening reports its progress too.
    void onDraftProgress(const QString& text, int) override
    {
        QMutexLocker lock(&m_mutex);
        m_progress << text;
        m_cards << m_wait + QLatin1Char('|') + text;
    }
    QStringList progress() const
    {
        QMutexLocker lock(&m_mutex);
        return m_progress;
    }
    // Each count as a card would show it: "wait|count", the wait being what
    // the host was last told to wait for.
    QStringList cards() const
    {
        QMutexLocker lock(&m_mutex);
        return m_cards;
    }
    void showRenderError(bool, const QString&) override {}
    void showInfo(const QString& text) override { record("showInfo:" + text); }
    void showAlert(const QString& text) override { record("showAlert:" + text); }
    void showWaiting(const QString& text) override
    {
        record("showWaiting:" + text);
        QMutexLocker lock(&m_mutex);
        m_wait = text;
    }
    void showConfirm(const QString& text, const std::function<void(bool)>& onResult, const QString& okText,
                     const QString& cancelText) override
    {
        record(QStringLiteral("showConfirm:%1 [%2|%3]").arg(text, okText, cancelText));
        QMutexLocker lock(&m_mutex);
        m_confirm = onResult;
    }
    // Answers the last question the view asked.
    void answerConfirm(bool ok)
    {
        std::function<void(bool)> answer;
        {
            QMutexLocker lock(&m_mutex);
            answer = std::exchange(m_confirm, nullptr);
        }
        if (answer)
            answer(ok);
    }
    bool canUndoRedoWhenReopen() override { return true; }
    bool canDiscardWhenExit() override { return true; }
    void releaseEvents(const QList<OrvEvent*>& events) override { qDeleteAll(events); }
    void onInitDraft(const InitDraftResult& result) override
    {
        record(QStringLiteral("onInitDraft:%1 %2").arg(result.code).arg(result.message));
    }
    void onDraftSaveOver(bool ok, const QString& message) override
    {
        record(QStringLiteral("onDraftSaveOver:%1 %2").arg(ok ? "true" : "false", message));
    }
    void onCloseOver(bool ok, const QString& message) override
    {
        record(QStringLiteral("onCloseOver:%1 %2").arg(ok ? "true" : "false", message));
    }
    void onUndoRedoStateChanged(bool canUndo, bool canRedo) override
    {
        record(QStringLiteral("onUndoRedoStateChanged:%1 %2").arg(canUndo ? "true" : "false", canRedo ? "true" : "false"));
    }
    void onExportDraftFromReplayResult(bool ok) override
    {
        record(QStringLiteral("onExportDraftFromReplayResult:%1").arg(ok ? "true" : "false"));
    }
    // The last picture the view gave of a frame of a track; null before.
    void animUpdateFrameThumb(const QString& trackId, int frame, const QImage& thumb) override
    {
        QMutexLocker lock(&m_mutex);
        m_thumbs[trackId + QLatin1Char('/') + QString::number(frame)] = thumb;
    }
    void animUpdateFrame(const QString& trackId, int frame) override
    {
        record(QStringLiteral("animUpdateFrame:%1/%2").arg(trackId).arg(frame));
    }
    QImage frameThumb(const QString& trackId, int frame) const
    {
        QMutexLocker lock(&m_mutex);
        return m_thumbs.value(trackId + QLatin1Char('/') + QString::number(frame));
    }
    void forgetFrameThumbs()
    {
        QMutexLocker lock(&m_mutex);
        m_thumbs.clear();
    }
    QStringList callsOf(const QString& name) const
    {
        QMutexLocker lock(&m_mutex);
        QStringList out;
        for (const QString& call : m_calls)
            if (call.startsWith(name + ':'))
                out << call;
        return out;
    }
    QString all() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls.join('\n');
    }

private:
    void record(const QString& line)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << line;
    }
    mutable QMutex m_mutex;
    QStringList m_calls;
    QStringList m_progress;
    QStringList m_cards;
    QString m_wait;
    std::function<void(bool)> m_confirm;
    QHash<QString, QImage> m_thumbs;
};

// The pixels of every layer by id, and the composed picture.
struct ReplayPicture {
    std::map<QString, QByteArray> layers;
    QByteArray composite;
};

class ReplayFidelityTest : public orv::test::QuickTest {
protected:
    static constexpr int kW = 96;
    static constexpr int kH = 64;
    static constexpr int kWaitMs = 30000;
    static constexpr int kReplayWaitMs = 180000;

    void SetUp() override
    {
        PaintEngine* engine = PaintEngine::getInstance();
        engine->brushByKey.clear();
        engine->useForeColor = true;
        engine->foreColor = 0xFF2080E0u;
        savedLibrary = engineServices().brushLibrary;
        savedInitState = engineServices().brushManagerInitState;
        engineServices().brushLibrary = [this] { return &brushes; };
        engineServices().brushManagerInitState = [] { return 1; };
        brush = orv::test::roundBrush(8);
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        eraserBrush = orv::test::roundBrush(12);
        eraserBrush.set_eraser(true);
        eraser.brush = &eraserBrush;
        brushes.firstOfType[2] = &eraser;

        root = std::make_unique<QTemporaryDir>(orv::test::workDir() + QStringLiteral("/replay-XXXXXX"));
        ASSERT_TRUE(root->isValid());
        orv::paths::setWorkRootPath(root->path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        DraftManager::getInstance()->forgetTree();
        DraftManager::getInstance()->getRootFolder();

        QuickTest::SetUp();
        window()->resize(192, 128);
        ASSERT_TRUE(showAndWaitForFrame());
    }
    void TearDown() override
    {
        host.reset();
        QuickTest::TearDown();
        callbacks.clear();
        DraftManager::getInstance()->forgetTree();
        engineServices().brushLibrary = savedLibrary;
        engineServices().brushManagerInitState = savedInitState;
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

    DraftEntity* newDraft(const QString& title)
    {
        NewDraftParams p;
        p.title = title;
        p.width = kW;
        p.height = kH;
        return dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&p, nullptr));
    }

    bool waitForCall(const QString& name, int count = 1)
    {
        return QTest::qWaitFor([&] { return callback->callsOf(name).size() >= count; }, kWaitMs);
    }

    int open(DraftEntity* draft)
    {
        if (!paint->openDraft(draft))
            return -1;
        if (!waitForCall("onInitDraft"))
            return -2;
        return callback->callsOf("onInitDraft").constFirst().section(':', 1).section(' ', 0, 0).toInt();
    }

    bool save()
    {
        const int before = int(callback->callsOf("onDraftSaveOver").size());
        paint->save();
        if (!waitForCall("onDraftSaveOver", before + 1))
            return false;
        return callback->callsOf("onDraftSaveOver").at(before).startsWith("onDraftSaveOver:true");
    }

    bool closeAndDrop()
    {
        const int before = int(callback->callsOf("onCloseOver").size());
        paint->close();
        const bool closed = waitForCall("onCloseOver", before + 1);
        host.reset();
        paint = nullptr;
        view = nullptr;
        return closed;
    }

    bool settleJobs()
    {
        for (int i = 0; i < 2; ++i) {
            auto posted = std::make_shared<std::atomic<bool>>(false);
            if (!orv::test::runOnRenderThread(view, [this, posted] { view->postEvent([posted] { *posted = true; }); }))
                return false;
            if (!QTest::qWaitFor([&] { return posted->load(); }, kWaitMs))
                return false;
        }
        return true;
    }

    // The items of the tree, bottom first and depth first.
    QList<IOrvLayerOrGroup*> items()
    {
        std::atomic<bool> answered{false};
        IOrvLayerOrGroup* top = nullptr;
        paint->getRootLayerGroup([&](IOrvLayerOrGroup* r, IOrvLayerOrGroup*) {
            top = r;
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, kWaitMs));
        QList<IOrvLayerOrGroup*> out;
        std::function<void(IOrvLayerOrGroup*)> walk = [&](IOrvLayerOrGroup* item) {
            for (IOrvLayerOrGroup* child : item->getSubLayerOrGroup()) {
                out << child;
                if (child->isGroup())
                    walk(child);
            }
        };
        if (top)
            walk(top);
        return out;
    }

    IOrvLayerOrGroup* activeItem()
    {
        std::atomic<bool> answered{false};
        IOrvLayerOrGroup* active = nullptr;
        paint->getActiveLayer([&](IOrvLayerOrGroup* a) {
            active = a;
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, kWaitMs));
        return active;
    }

    void activate(IOrvLayerOrGroup* item)
    {
        std::atomic<bool> done{false};
        paint->setActiveLayer(item, false, false, [&] { done = true; }, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kWaitMs));
    }

    int undoCount()
    {
        int n = -1;
        orv::test::runOnRenderThread(view, [&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            n = lists ? int(lists->undo.size()) : 0;
        });
        return n;
    }

    // Whether the newest step of the history is whole and is all that came
    // after `before` entries: a stroke that makes its frame files the frame's
    // edits as hidden members under one visible head, so the list grows by
    // the head and its members, not by one.
    bool oneStepAfter(int before)
    {
        bool whole = false;
        orv::test::runOnRenderThread(view, [&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            if (!lists || int(lists->undo.size()) <= before)
                return;
            const ActionFragment* head = lists->undo.back();
            whole = !head->hidden && int(lists->undo.size()) - before == 1 + head->getRealActionCount();
        });
        return whole;
    }

    // A pen stroke through the input slot, along a gentle wave; waits until
    // its step is recorded.
    void stroke(float x0, float x1, float y, int moves = 12)
    {
        const int before = undoCount();
        auto send = [&](int action, float x, float yy, float pressure) {
            paint->handleAllocatedEvent(orv::test::penEventAt(view, action, x, yy, pressure));
        };
        send(ORV_ACTION_PRESS, x0, y, 0.4f);
        for (int i = 1; i <= moves; ++i) {
            const float t = float(i) / float(moves);
            send(ORV_ACTION_MOVE, x0 + (x1 - x0) * t, y + 6.0f * std::sin(t * 6.0f), 0.3f + 0.6f * t);
        }
        send(ORV_ACTION_RELEASE, x1, y, 0.5f);
        // The view's jobs run first, as a loaded machine may run them all
        // before the first look: only the finished step is looked for.
        ASSERT_TRUE(settleJobs());
        ASSERT_TRUE(QTest::qWaitFor([&] { return oneStepAfter(before); }, kWaitMs))
            << "stroke not recorded: " << before << " steps before it, " << undoCount() << " now; "
            << strokeState().toStdString() << "\n" << callback->all().toStdString();
    }

    // What a stroke depends on, for a failure to say why it went nowhere.
    QString strokeState()
    {
        QString out;
        orv::test::runOnRenderThread(view, [&] {
            LayerOrGroupItem* active = view->context->layerManager->getActiveItem(0);
            OrvCanvas* canvas = active && active->isLayer() && active->layer ? active->layer->canvas : nullptr;
            out = QStringLiteral("tool=%1 touchMode=%2 pointerDown=%3 delayGroups=%4 active=%5 visible=%6 "
                                 "locked=%7 texture=%8")
                      .arg(view->currentToolId)
                      .arg(view->touchMode)
                      .arg(view->pointerDown)
                      .arg(view->context->actionManager->delayGroups.size())
                      .arg(active ? active->getId() : QStringLiteral("none"))
                      .arg(active && active->isVisibleInTree())
                      .arg(active && active->isLockInTree())
                      .arg(canvas && canvas->hasTexture());
        });
        return out;
    }

    // Undo or redo through the slot, once the view takes it.
    bool step(bool undo)
    {
        if (!QTest::qWaitFor([&] { return view->context->actionManager->unSavedActionCount->load() == 0; }, kWaitMs))
            return false;
        // The view takes the next step only once a frame shows the last one.
        const bool shown = QTest::qWaitFor([&] {
            int64_t rendered = 0, stepped = 0;
            orv::test::runOnRenderThread(view, [&] {
                rendered = view->lastRenderNs;
                stepped = view->mLastUndoRedoNano.load();
            });
            if (rendered >= stepped)
                return true;
            window()->update();
            return false;
        }, kWaitMs);
        if (!shown)
            return false;
        const int64_t previous = view->mLastUndoRedoNano.load();
        undo ? paint->undo() : paint->redo();
        return QTest::qWaitFor([&] { return view->mLastUndoRedoNano.load() != previous; }, kWaitMs)
            && orv::test::waitForUndoStepsRun(view, kWaitMs);
    }

    ReplayPicture picture()
    {
        ReplayPicture out;
        orv::test::runOnRenderThread(view, [&] {
            for (Layer* layer : view->context->layerManager->getLayers(0)) {
                OrvCanvas* canvas = layer ? layer->getCanvas(false) : nullptr;
                if (!canvas || !canvas->hasTexture())
                    continue;
                QByteArray bytes(canvas->getDataSize(nullptr), Qt::Uninitialized);
                if (!canvas->getRectData(bytes.data(), bytes.size(), nullptr))
                    bytes = "read failed";
                out.layers[QString::fromStdString(layer->info.id())] = bytes;
            }
        });
        out.composite = orv::test::composeFrame(view, kW, kH);
        return out;
    }

    // Each frame of the draft's timeline composed, by frame index; empty
    // without a timeline.
    std::vector<QByteArray> timelineFrames()
    {
        std::vector<QByteArray> out;
        orv::test::runOnRenderThread(view, [&] {
            AnimController* timeline = view->animController.get();
            if (!timeline)
                return;
            int last = -1;
            for (Track* track : timeline->tracks)
                last = std::max(last, track->getLastFrameIndex());
            for (int i = 0; i <= last; ++i) {
                const QImage image = view->genAnimFrameBitmap(i, false, false, 0, 0, 0);
                out.emplace_back(reinterpret_cast<const char*>(image.constBits()), qsizetype(image.sizeInBytes()));
            }
        });
        return out;
    }

    // Opens the draft for its replay, at the fastest pace unless given a
    // speed, and waits for its end; false when it did not end in time or
    // ended with an error.
    bool replay(DraftEntity* draft, const std::function<void()>& beforeStart = {}, int speed = 32)
    {
        listener.onReplayComplete = [this](bool isError, QString message) {
            replayError = isError;
            replayMessage = message;
            replayDone = true;
        };
        replayDone = false;
        paint->setReplayListener(&listener);
        if (!paint->openDraftForReplay(draft, false, QString(), true, false))
            return false;
        if (!QTest::qWaitFor([&] { return view->replayManager.load() != nullptr || replayDone.load(); }, kWaitMs))
            return false;
        // Held until the test is ready: the replay starts by itself.
        paint->pauseReplay();
        if (!settleJobs())
            return false;
        if (beforeStart)
            beforeStart();
        paint->setReplaySpeed(speed);
        paint->startReplay();
        if (!QTest::qWaitFor([&] { return replayDone.load(); }, kReplayWaitMs))
            return false;
        return settleJobs() && !replayError.load();
    }

    QString fileOf(DraftEntity* draft, const char* name) { return draft->getFilePath(QLatin1String(name)); }

    // The working record's history goes to paint.dat, as an older draft kept
    // it; the next ordinary opening moves it into new pdata.dat records.
    bool moveHistoryToPaintFile(DraftEntity* draft)
    {
        DrawData working;
        BrushData brushes;
        if (!parseProtoFromFile(working, fileOf(draft, "paint_as.dat"))
            || !parseProtoFromFile(brushes, fileOf(draft, "brush_as.dat")))
            return false;
        DrawData older = working;
        older.clear_allactions();
        older.clear_redoundoactions();
        older.clear_afundoredo4reopen();
        for (const auto& action : working.allactions())
            *older.add_allactions() = action;
        for (const auto& action : working.redoundoactions())
            *older.add_allactions() = action;
        working.clear_allactions();
        working.clear_redoundoactions();
        working.clear_afundoredo4reopen();
        return FileHelper::writeToFile(fileOf(draft, "paint.dat"), &older)
            && FileHelper::writeToFile(fileOf(draft, "brush.dat"), &brushes)
            && FileHelper::writeToFile(fileOf(draft, "paint_as.dat"), &working);
    }

    int pdataRecords(DraftEntity* draft)
    {
        PdataFile file(fileOf(draft, "pdata.dat"));
        file.openForRead();
        PdataRecord record;
        int n = 0;
        while (file.readNext(record))
            ++n;
        return file.hasError() ? -1 : n;
    }

    // An ordinary opening and closing: the opening flushes paint.dat into
    // pdata.dat.
    void openAndClose(DraftEntity* draft)
    {
        startView();
        ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
        ASSERT_TRUE(settleJobs());
        ASSERT_TRUE(closeAndDrop());
    }

    std::unique_ptr<QTemporaryDir> root;
    Brush brush;
    Brush eraserBrush;
    FakeBrushWraper pen;
    FakeBrushWraper eraser;
    // One library for the whole process: the engine keeps, for good, the
    // scratch wrappers of replayed brushes that the first library it met made;
    // a library per test would leave them pointing into a freed one.
    static orv::test::PaintingBrushLibrary& sharedBrushLibrary()
    {
        static auto* library = new orv::test::PaintingBrushLibrary();
        return *library;
    }
    orv::test::PaintingBrushLibrary& brushes = sharedBrushLibrary();
    std::function<BrushLibrary*()> savedLibrary;
    std::function<int()> savedInitState;
    std::vector<std::unique_ptr<ReplayCallback>> callbacks; // outlive the views
    ReplayCallback* callback = nullptr;
    std::unique_ptr<orv::test::PaintHostItem> host;
    OrvPaint* paint = nullptr;
    OrvPaintView* view = nullptr;
    OrvReplayListener listener;
    std::atomic<bool> replayDone{false};
    std::atomic<bool> replayError{false};
    QString replayMessage;
};

// The largest difference of any channel of two equally long pixel buffers.
inline int largestChannelDifference(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
    return most;
}

// Every layer of the live picture found again by id in the replayed one and
// within 1/255 per channel, and no layer more; the largest difference seen.
inline int compareLayers(const std::map<QString, QByteArray>& live, const std::map<QString, QByteArray>& replayed)
{
    int most = 0;
    for (const auto& [id, pixels] : live) {
        const auto it = replayed.find(id);
        if (it == replayed.end()) {
            ADD_FAILURE() << "layer " << id.toStdString() << " missing after the replay";
            most = 256;
            continue;
        }
        const int d = largestChannelDifference(pixels, it->second);
        EXPECT_LE(d, 1) << "layer " << id.toStdString();
        most = std::max(most, d);
    }
    EXPECT_EQ(replayed.size(), live.size());
    return most;
}

// One row of a live-then-replay table: a new draft with two strokes on its
// first layer, edited, saved, closed and replayed at the fastest pace in a
// new view, which must leave the same tree and pixels.
class ReplayRowTest : public ReplayFidelityTest {
protected:
    enum class MustChange { Nothing, Picture, TreeOrPicture };

    // edit is given the first layer; tree describes the tree as the row
    // compares it. Answers the largest channel difference (256 on a failure
    // before the comparison).
    int replayRow(const char* table, const char* name, const std::function<void(IOrvLayerOrGroup*)>& edit,
                  const std::function<QStringList()>& tree, MustChange mustChange)
    {
        SCOPED_TRACE(name);
        int rowMost = 256;
        [&] {
            startView();
            DraftEntity* draft = newDraft(QString::fromLatin1(name));
            ASSERT_NE(draft, nullptr);
            ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
            PaintEngine* engine = PaintEngine::getInstance();
            brush.set_width(14);
            brush.set_alpha(1.0f);
            engine->foreColor = 0xFFE03020u;
            stroke(8, 88, 18);
            brush.set_width(22);
            engine->foreColor = 0xFF2060F0u;
            stroke(12, 84, 44, 16);
            IOrvLayerOrGroup* base = activeItem();
            ASSERT_NE(base, nullptr);
            const QStringList treeBefore = tree();
            const ReplayPicture before = picture();

            edit(base);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(settleJobs());
            const ReplayPicture live = picture();
            const QStringList liveTree = tree();
            if (mustChange == MustChange::Picture)
                EXPECT_NE(live.composite, before.composite) << "the edit changed nothing";
            else if (mustChange == MustChange::TreeOrPicture)
                EXPECT_TRUE(liveTree != treeBefore || live.composite != before.composite) << "the edit changed nothing";
            ASSERT_TRUE(save());
            ASSERT_TRUE(closeAndDrop());

            startView();
            ASSERT_TRUE(replay(draft)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
            const ReplayPicture replayed = picture();
            EXPECT_EQ(tree().join(QLatin1Char('\n')).toStdString(), liveTree.join(QLatin1Char('\n')).toStdString());
            rowMost = compareLayers(live.layers, replayed.layers);
            const int composed = largestChannelDifference(live.composite, replayed.composite);
            EXPECT_LE(composed, 1) << "composite";
            rowMost = std::max(rowMost, composed);
            std::printf("[ %s ] %s: largest channel difference %d of 255\n", table, name, rowMost);
            ASSERT_TRUE(closeAndDrop());
            // The replay's brush record went with its view.
            PaintEngine::getInstance()->brushByKey.clear();
        }();
        return rowMost;
    }
};

} // namespace replay_test
