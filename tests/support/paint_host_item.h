#pragma once

// A test of the view the host drives through the interface, on the host's
// canvas item.
#include "paint_host_view_item.h"

#include "ActionManager.h"
#include "EngineServices.h"
#include "OrvGLView.h"
#include "OrvPaint.h"
#include "PaintContext.h"
#include "TaskQueueThread.h"
#include "quick_fixture.h"
#include "render_job.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <QTest>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

namespace orv::test {

// A test of the view the host drives through the interface: the view made
// by the engine's factory on a shown window, with the host's waits.
class PaintInterfaceTest : public QuickTest {
protected:
    static constexpr int kViewWaitMs = 10000;

    // QuickTest::SetUp first. True once the view runs its async-call thread.
    bool startView(OrvPaintCallback* callback)
    {
        engineServices().brushManagerInitState = [] { return 1; };
        host = std::make_unique<PaintHostItem>(callback);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        if (!showAndWaitForFrame() || !QTest::qWaitFor([&] { return host->view() != nullptr; }, kViewWaitMs))
            return false;
        paint = host->view();
        glView = static_cast<OrvGLView*>(paint);
        return QTest::qWaitFor([&] { return glView->asyncThread.load() != 0; }, kViewWaitMs);
    }
    // Before QuickTest::TearDown: the draft the test lent the view is taken
    // back before the view goes.
    void stopView()
    {
        if (glView)
            onRender([this] {
                glView->context->draft = nullptr;
                glView->openDraftData = nullptr;
            });
        host.reset();
        glView = nullptr;
        paint = nullptr;
        engineServices().brushManagerInitState = nullptr;
    }

    // Runs fn on the render thread and waits, serving events.
    bool onRender(const std::function<void()>& fn)
    {
        return runOnViewAndWait(glView, fn, kRenderJobWaitMs);
    }
    // Waits, serving events, until every job queued so far and what it
    // posted to the host have run.
    bool settle()
    {
        for (int i = 0; i < 3; ++i) {
            auto posted = std::make_shared<std::atomic<bool>>(false);
            if (!onRender([this, posted] { glView->postEvent([posted] { *posted = true; }); }))
                return false;
            if (!QTest::qWaitFor([&] { return posted->load(); }, kViewWaitMs))
                return false;
        }
        return true;
    }
    // The view refuses an undo or redo while an edit's record is still being
    // saved (a host tries again later); a test waits for the save first.
    bool waitForActionsSaved()
    {
        return QTest::qWaitFor([&] {
            bool saved = false;
            if (!onRender([&] {
                    const ActionManager* manager = glView->context ? glView->context->actionManager : nullptr;
                    saved = !manager || manager->unSavedActionCount->load() == 0;
                }))
                return false;
            return saved;
        }, kViewWaitMs);
    }
    // One look: the last undo or redo has run and a frame was rendered after
    // it. A step whose data had left the cache runs only once the IO thread
    // read its file back, after the host took the command and stamped it.
    bool undoRedoShown()
    {
        int64_t rendered = 0, stepped = 0;
        int32_t loading = 0;
        if (!onRender([&] {
                rendered = glView->lastRenderNs;
                stepped = glView->mLastUndoRedoNano.load();
                loading = glView->mNormalUndoRedoCount.load() + glView->mLiquefyUndoRedoCount.load()
                    + glView->mFilterUndoRedoCount.load();
            }))
            return false;
        if (loading == 0 && rendered >= stepped)
            return true;
        window()->update();
        return false;
    }
    // Waits until undoRedoShown: the view refuses the next step until then.
    bool waitForFrameAfterUndoRedo()
    {
        return QTest::qWaitFor([&] { return undoRedoShown(); }, kViewWaitMs);
    }
    // Waits until the IO thread has run what was posted to it so far.
    void drainIo()
    {
        std::promise<void> done;
        glView->context->ioThread->post([&done] { done.set_value(); });
        done.get_future().wait();
    }

    std::unique_ptr<PaintHostItem> host;
    OrvPaint* paint = nullptr;
    OrvGLView* glView = nullptr;
};

} // namespace orv::test
