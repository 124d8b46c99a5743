#include "cloudDraft/manager/CloudDraftImplManager.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/dao/CloudDraftDbManager.h"
#include "helper/MainThread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace orv::app {

namespace {

// Shared by a waiting caller and the call it posted: the call marks the
// state finished when it has run or when the posted call is destroyed
// unrun, so the caller is released in both cases, also when the call ran
// before the caller began to wait.
struct CdimWaitState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;

    void finish(bool hasRun)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (finished)
            return;
        finished = true;
        ran = hasRun;
        done.notify_all();
    }
};

// Made once, in place: a copy's end would release the caller too early.
struct CdimWaitGuard {
    explicit CdimWaitGuard(std::shared_ptr<CdimWaitState> s)
        : state(std::move(s))
    {
    }
    CdimWaitGuard(const CdimWaitGuard&) = delete;
    CdimWaitGuard& operator=(const CdimWaitGuard&) = delete;
    ~CdimWaitGuard() { state->finish(false); }

    std::shared_ptr<CdimWaitState> state;
};

} // namespace

CloudDraftImplManager::CloudDraftImplManager(QObject* parent)
    : QObject(parent)
{
}

CloudDraftImplManager* CloudDraftImplManager::instance()
{
    static std::atomic<CloudDraftImplManager*> ready{nullptr};
    // Set while init runs, so that work inside init that asks for the
    // manager gets it instead of a second one.
    static CloudDraftImplManager* creating = nullptr;
    if (CloudDraftImplManager* manager = ready.load(std::memory_order_acquire))
        return manager;
    if (!isMainThread()) {
        runOnMainThreadAndWait([] { instance(); });
        return ready.load(std::memory_order_acquire);
    }
    if (creating)
        return creating;
    creating = new CloudDraftImplManager();
    if (QCoreApplication* app = QCoreApplication::instance())
        creating->moveToThread(app->thread());
    creating->init();
    ready.store(creating, std::memory_order_release);
    return creating;
}

void CloudDraftImplManager::init()
{
    // Attaches the user id to the session here, on the GUI thread: a worker
    // asking first would read "logged out" and write its rows as nobody's.
    CommonParams::instance()->getUserId();
    initDatabase();
    initLists();
}

bool CloudDraftImplManager::isMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void CloudDraftImplManager::runOnMainThread(std::function<void()> function)
{
    if (!function)
        return;
    if (isMainThread()) {
        function();
        return;
    }
    MainThread::post(std::move(function));
}

bool CloudDraftImplManager::runOnMainThreadAndWait(std::function<void()> function)
{
    if (!function)
        return false;
    if (isMainThread()) {
        function();
        return true;
    }
    auto state = std::make_shared<CdimWaitState>();
    {
        auto guard = std::make_shared<CdimWaitGuard>(state);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, function = std::move(function)] {
                function();
                guard->state->finish(true);
            },
            Qt::QueuedConnection);
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    state->done.wait(lock, [&] { return state->finished; });
    return state->ran;
}

bool CloudDraftImplManager::initDatabase()
{
    return CloudDraftDbManager::instance()->createSchema();
}

} // namespace orv::app
