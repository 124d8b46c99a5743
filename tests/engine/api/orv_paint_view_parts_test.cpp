// The engine view as the program builds it, through OrvPaint::create: the
// background paper slots and the reference layer with their undo steps and
// host notices, the hooks the view installs on itself, and the end of a view
// waiting for its playback tasks.
#include "paint_interface_draft.h"
#include "quiet_host.h"
#include "view_api_test_util.h"
#include "api/OrvPaint.h"

#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "BackgroundPaper.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "IOrvLayerOrGroup.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "UndoDataFiles.h"
#include "ViewSeams.h"
#include "ViewTransform.h"
#include "../paint_engine/log_capture.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "quick_fixture.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QQuickItem>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace {

using orv::test::api::kDraftH;
using orv::test::api::kDraftW;
using orv::test::api::kViewWaitMs;

class Host : public orv::test::LoggingHost {
public:
    void showInfo(const QString& text) override { record("toast:" + text); }
    void onUpdateLayerList(IOrvLayerOrGroup*, IOrvLayerOrGroup*, bool, bool scroll) override
    {
        record(QStringLiteral("list:%1").arg(scroll));
    }
    void onChangeCanvas(int w, int h, bool keepRatio, bool snap) override
    {
        record(QStringLiteral("canvas:%1x%2:%3:%4").arg(w).arg(h).arg(keepRatio).arg(snap));
    }
    void onReferLayerChanged(bool set) override { record(QStringLiteral("refer:%1").arg(set)); }
};

class PaintViewParts : public orv::test::PaintDraftTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startDraftView(&callback));
    }

    // A kDraftW x kDraftH draft with the layers "base" and "top" on key 0, its
    // draft entity and document record in place, the undo folder named.
    void openDraft()
    {
        orv::test::InterfaceDraft d{"paint-view-parts", "parts", kDraftW, kDraftH, {"base", "top"}};
        d.paintLayer = [](LayerOrGroupItem* item, const QString&) {
            item->layer->getCanvas(false)->fillColor(0xff204060u);
            item->layer->setCanvasContentRect(OrvRect(0, 0, kDraftW, kDraftH), false);
        };
        d.draft = &draft;
        d.toolId = TOOL_ID_Brush;
        openInterfaceDraft(d);
    }

    IOrvLayerOrGroup* item(const char* id)
    {
        IOrvLayerOrGroup* out = nullptr;
        onRender([&] { out = view->context->layerManager->getItemById(0, QString::fromLatin1(id), false); });
        return out;
    }
    // One undo or redo through the interface, waited for.
    void step(bool undo)
    {
        ASSERT_TRUE(waitForActionsSaved());
        const int64_t before = view->mLastUndoRedoNano.load();
        undo ? paint->undo() : paint->redo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->mLastUndoRedoNano.load() != before; }, kViewWaitMs));
        ASSERT_TRUE(waitForFrameAfterUndoRedo());
        ASSERT_TRUE(settle());
    }
    QString referId()
    {
        QString id;
        onRender([&] { id = QString::fromStdString(draft.autoDrawData.referlayerid()); });
        return id;
    }
    int paperIndex()
    {
        int index = -1;
        onRender([&] { index = draft.bgPaper ? draft.bgPaper->index() : 0; });
        return index;
    }
    int undoSteps()
    {
        int n = 0;
        onRender([&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            n = lists ? int(lists->undo.size()) : 0;
        });
        return n;
    }

    // Holds the render thread inside a job until the returned function is
    // called, so that slots called meanwhile only queue their jobs. The wait
    // for the hold serves no events: a frame's sync would wait for the
    // render thread.
    std::function<void()> holdRenderThread()
    {
        auto gate = std::make_shared<QSemaphore>(0);
        auto entered = std::make_shared<QSemaphore>(0);
        view->queueEvent([gate, entered] {
            entered->release();
            gate->acquire();
        }, QStringLiteral("hold"), false);
        EXPECT_TRUE(entered->tryAcquire(1, kViewWaitMs));
        return [gate] { gate->release(); };
    }
    bool flippedX(const char* id)
    {
        bool flipped = false;
        onRender([&] { flipped = view->context->layerManager->getItemById(0, QString::fromLatin1(id), false)
                                     ->getLayerInfo().flipx(); });
        return flipped;
    }
    float opacityOf(const char* id)
    {
        float opacity = -1;
        onRender([&] { opacity = view->context->layerManager->getItemById(0, QString::fromLatin1(id), false)
                                     ->getLayerInfo().opacity(); });
        return opacity;
    }

    LogCapture log;
    Host callback;
    DraftEntity draft;
};

// --- Background paper ---

TEST_F(PaintViewParts, APaperPreviewCommittedRecordsOneStepThatUndoAndRedoReplay)
{
    openDraft();
    ASSERT_EQ(paperIndex(), 0);
    BackgroundPaper* two = backgroundPaperByIndex(2);
    BackgroundPaper* three = backgroundPaperByIndex(3);
    ASSERT_EQ(two->index(), 2);
    ASSERT_EQ(three->index(), 3);
    const int before = undoSteps();

    paint->setBgPaper(two);
    paint->setBgPaper(three);
    ASSERT_TRUE(settle());
    EXPECT_EQ(paperIndex(), 3);
    EXPECT_EQ(undoSteps(), before) << "a preview records nothing";
    int shownKind = -1;
    ASSERT_TRUE(onRender([&] { shownKind = view->context->params->paperType; }));
    EXPECT_EQ(shownKind, 3) << "the render pass shows the previewed paper";

    paint->endBgPaper(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(paperIndex(), 3);
    EXPECT_EQ(undoSteps(), before + 1);
    int stored = -1;
    ASSERT_TRUE(onRender([&] { stored = draft.autoDrawData.bgpaperdata().index(); }));
    EXPECT_EQ(stored, 3);

    std::atomic<int> answered{-2};
    paint->getBgPaper([&](BackGroundParams* p) { answered = p ? p->getIndex() : -1; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load() != -2; }, kViewWaitMs));
    EXPECT_EQ(answered.load(), 3);

    ASSERT_NO_FATAL_FAILURE(step(true));
    EXPECT_EQ(paperIndex(), 0) << "undo of the first paper takes it away";
    EXPECT_TRUE(callback.calls().contains("toast:撤销设置背景纹理"));
    ASSERT_NO_FATAL_FAILURE(step(false));
    EXPECT_EQ(paperIndex(), 3);
    EXPECT_TRUE(callback.calls().contains("toast:恢复设置背景纹理"));
}

TEST_F(PaintViewParts, ACancelledOrUnchangedPaperEditLeavesNoStep)
{
    openDraft();
    const int before = undoSteps();
    // Without an open edit the end does nothing.
    paint->endBgPaper(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(undoSteps(), before);

    paint->setBgPaper(backgroundPaperByIndex(4));
    paint->setBgPaper(backgroundPaperByIndex(5));
    paint->endBgPaper(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(paperIndex(), 0) << "cancelling brings back the paper of the start";
    EXPECT_EQ(undoSteps(), before);

    // Choosing the starting paper again and confirming records nothing.
    paint->setBgPaper(backgroundPaperByIndex(4));
    paint->setBgPaper(backgroundPaperByIndex(0));
    paint->endBgPaper(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(paperIndex(), 0);
    EXPECT_EQ(undoSteps(), before);
}

// --- Reference layer ---

TEST_F(PaintViewParts, TheReferenceLayerTogglesRecordsAndTellsTheHost)
{
    openDraft();
    IOrvLayerOrGroup* base = item("base");
    IOrvLayerOrGroup* top = item("top");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(top, nullptr);
    const int before = undoSteps();

    paint->changeReferLayer(base);
    ASSERT_TRUE(settle());
    EXPECT_EQ(referId(), "base");
    paint->changeReferLayer(top);
    ASSERT_TRUE(settle());
    EXPECT_EQ(referId(), "top");
    paint->changeReferLayer(top); // the current one again clears it
    ASSERT_TRUE(settle());
    EXPECT_EQ(referId(), "");
    EXPECT_EQ(undoSteps(), before + 3);
    const QStringList calls = callback.calls();
    EXPECT_EQ(calls.filter("refer:"), QStringList({"refer:1", "refer:1", "refer:0"}));

    struct Case {
        bool undo;
        const char* id;
        const char* notice;
    };
    const Case cases[] = {
        {true, "top", "toast:撤销关闭参考"},   {true, "base", "toast:撤销修改参考"},
        {true, "", "toast:撤销打开参考"},      {false, "base", "toast:恢复打开参考"},
        {false, "top", "toast:恢复修改参考"}, {false, "", "toast:恢复关闭参考"},
    };
    for (const Case& c : cases) {
        callback.clear();
        ASSERT_NO_FATAL_FAILURE(step(c.undo));
        EXPECT_EQ(referId(), QString::fromLatin1(c.id)) << c.notice;
        EXPECT_TRUE(callback.calls().contains(QString::fromUtf8(c.notice))) << c.notice;
        EXPECT_EQ(callback.calls().filter("refer:"),
                  QStringList(QStringLiteral("refer:%1").arg(*c.id != 0)))
            << c.notice;
    }
}

TEST_F(PaintViewParts, ADeletedItemClearsTheReference)
{
    openDraft();
    paint->changeReferLayer(item("base"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(referId(), "base");
    paint->changeReferLayer(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(referId(), "");
}

// --- Layer slots ---

TEST_F(PaintViewParts, ALayerFlipIsJudgedByTheToolTheViewHasWhenItRuns)
{
    openDraft();
    IOrvLayerOrGroup* top = item("top");
    ASSERT_NE(top, nullptr);
    const int before = undoSteps();
    // The selection tool is chosen and the flip asked for while the render
    // thread is busy: the flip comes after the switch and must see it.
    const std::function<void()> release = holdRenderThread();
    paint->setCurrentToolId(TOOL_ID_Select);
    paint->flipLayer(top, true);
    release();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(flippedX("top"));
    EXPECT_EQ(undoSteps(), before);
    EXPECT_TRUE(callback.calls().contains(QStringLiteral("toast:当前状态不支持操作图层！")));

    paint->setCurrentToolId(TOOL_ID_Brush);
    paint->flipLayer(top, true);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(flippedX("top"));
    EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(PaintViewParts, AnOpacityPressWithoutAMoveRecordsNothing)
{
    openDraft();
    IOrvLayerOrGroup* top = item("top");
    ASSERT_NE(top, nullptr);
    ASSERT_FLOAT_EQ(opacityOf("top"), 1.0f);
    const int before = undoSteps();
    view->modified = false;

    // The slider's end at the value the layer has.
    paint->setLayerAlpha(top, 1.0f, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(undoSteps(), before);
    EXPECT_FALSE(view->modified.load());

    // A drag that goes and comes back changed nothing either.
    paint->setLayerAlpha(top, 0.5f, false);
    paint->setLayerAlpha(top, 1.0f, true);
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(opacityOf("top"), 1.0f);
    EXPECT_EQ(undoSteps(), before);
    EXPECT_FALSE(view->modified.load());

    // A real change is one step.
    paint->setLayerAlpha(top, 0.7f, false);
    paint->setLayerAlpha(top, 0.4f, true);
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(opacityOf("top"), 0.4f);
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_TRUE(view->modified.load());
    // Its undo gives the start value back.
    step(true);
    EXPECT_FLOAT_EQ(opacityOf("top"), 1.0f);
}

// --- Hooks the view installs on itself ---

TEST_F(PaintViewParts, TheViewsOwnHooksAreInstalledAndReachTheHost)
{
    openDraft();
    bool checked = false;
    ASSERT_TRUE(onRender([&] {
        for (const orv::seams::Seam& seam : orv::seams::kSeams) {
            if (seam.installer == "OrvPaintView::OrvPaintView") {
                EXPECT_TRUE(orv::seams::isInstalled(*view, seam.name)) << std::string(seam.name);
                checked = true;
            }
        }
    }));
    EXPECT_TRUE(checked);

    callback.clear();
    ASSERT_TRUE(onRender([&] {
        view->onLayerTreeChanged();
        view->resizeLinks.onChangeCanvas(40, 30, true, false);
    }));
    ASSERT_TRUE(settle());
    const QStringList calls = callback.calls();
    EXPECT_TRUE(calls.contains("list:1")) << calls.join(',').toStdString();
    EXPECT_TRUE(calls.contains("canvas:40x30:1:0")) << calls.join(',').toStdString();

    // A resize stores the new size and rate type in the draft's info record.
    int stored[3] = {0, 0, 0};
    ASSERT_TRUE(onRender([&] {
        view->resizeRect[0] = 0;
        view->resizeRect[1] = 0;
        view->resizeRect[2] = 20;
        view->resizeRect[3] = 16;
        view->currentToolId = TOOL_ID_Change_Canvas;
        ASSERT_TRUE(view->applyChangeCanvas());
        stored[0] = draft.autoDrawData.canvaswidth();
        stored[1] = draft.autoDrawData.canvasheight();
        stored[2] = int(draft.autoDrawData.canvasratetype());
    }));
    drainIo();
    EXPECT_EQ(stored[0], 20);
    EXPECT_EQ(stored[1], 16);
    EXPECT_EQ(stored[2], 7);
}

// --- Playback tasks and the end of the view ---

TEST_F(PaintViewParts, TheViewsEndWaitsForItsPlaybackTasks)
{
    // The log keeps the lines of earlier views: count this view's end.
    static const QString kEnded = QStringLiteral("OrvPaintView析构");
    auto ends = [] { return LogCapture::lines().filter(kEnded).size(); };
    const int endsBefore = ends();
    // A task counted in before it starts, as playback tasks are; it holds
    // until the view's end is seen waiting for it.
    auto count = std::make_shared<OrvPaintView::PlayTaskCount>(view->playLock);
    OrvPaintView::PlayLock* lock = &view->playLock;
    std::atomic<bool> sawWaiting{false};
    std::atomic<bool> endLoggedWhileRunning{false};
    std::atomic<bool> taskEnded{false};
    QThreadPool::globalInstance()->start([=, &sawWaiting, &endLoggedWhileRunning, &taskEnded]() mutable {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (lock->waiters() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        sawWaiting = lock->waiters() == 1;
        endLoggedWhileRunning = ends() != endsBefore;
        taskEnded = true;
        count->release();
    });
    view = nullptr;
    glView = nullptr;
    host.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends() == endsBefore + 1; }, 30000));
    EXPECT_TRUE(taskEnded.load());
    EXPECT_TRUE(sawWaiting.load());
    EXPECT_FALSE(endLoggedWhileRunning.load());
    QThreadPool::globalInstance()->waitForDone(kViewWaitMs);
}

} // namespace
