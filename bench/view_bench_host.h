#pragma once

// The canvas view hosted as the main program will host it: a render node of
// an item on a real Qt Quick window with a threaded render loop.

#include "OrvGLView.h"
#include "OrvPaintCallback.h"
#include "platform/large_pages.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace orv::bench {

// Before the application is made: the threaded render loop and the shared
// OpenGL contexts the program itself starts with.
inline void useTheProgramsRenderSetup(char** argv)
{
    orv::platform::restartWithLargePages(argv);
    qputenv("QSG_RENDER_LOOP", "threaded");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

// Wakes a host sleeping in waitFor; any thread. Whoever makes a waited-for
// condition true calls it, so the host sees it at once.
inline void wakeHost()
{
    if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher())
        dispatcher->wakeUp();
}

class BenchCallback : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
    }
    void onDraftProgress(const QString&, int) override {}
    void showRenderError(bool, const QString&) override {}
    void showInfo(const QString&) override {}
    void showAlert(const QString&) override {}
    void showWaiting(const QString&) override {}
    bool canUndoRedoWhenReopen() override { return false; }
    bool canDiscardWhenExit() override { return false; }
    // Set once the view this callback served has been destroyed.
    std::atomic<bool> viewGone{false};
};

// Holds the host's callback for as long as the view lives: a base listed
// before OrvGLView is destroyed after it, so the view's own teardown and the
// jobs it still runs meanwhile reach a live callback.
struct BenchCallbackHolder {
    std::shared_ptr<BenchCallback> heldCallback;
};

class BenchView : private BenchCallbackHolder, public OrvGLView {
public:
    explicit BenchView(std::shared_ptr<BenchCallback> shared)
        : BenchCallbackHolder{std::move(shared)}
        , OrvGLView(heldCallback.get())
    {
        becomeCurrentView();
    }
    ~BenchView() override
    {
        releaseCurrentView();
        heldCallback->viewGone = true;
        wakeHost();
    }
    void resetToolId(int) override {}
    void backwardToolId(int, int) override {}
};

class BenchHost : public QQuickItem {
public:
    BenchHost() { setFlag(ItemHasContents, true); }
    std::atomic<BenchView*> view{nullptr};
    // Shared with the view: the scene graph deletes the view after the item.
    std::shared_ptr<BenchCallback> callback = std::make_shared<BenchCallback>();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override
    {
        auto* node = static_cast<BenchView*>(old);
        if (!node) {
            node = new BenchView(callback);
            view = node;
        }
        node->setQuickItem(this);
        node->resizeGL(int(width()), int(height()));
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
};

// Serves the GUI thread's events, sleeping between them, until done or the
// timeout. A condition nobody wakes the host for (a counter of one of the
// engine's threads) is looked at again on a coarse tick, not in a loop that
// keeps a core busy.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    constexpr int kTickMs = 5;
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(kTickMs);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs fn as a job of the view and waits for it; the flag outlives a job
// that finishes after the wait gave up.
inline bool runJob(OrvGLView* view, const std::function<void()>& fn, int timeoutMs = 60000)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    view->queueEvent([fn, done] {
        fn();
        *done = true;
        wakeHost();
    }, QStringLiteral("bench-job"), false);
    return waitFor([&] { return done->load(); }, timeoutMs);
}

} // namespace orv::bench
