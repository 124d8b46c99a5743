#include "cloudDraft/manager/CloudDraftImplManager.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/dao/CloudDraftDbManager.h"
#include "cloudDraft/manager/DraftCloudFileTaskManager.h"
#include "helper/MainThread.h"
#include "helper/UserHelper.h"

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

void CloudDraftImplManager::warmupOss()
{
    runOnMainThread([] { DraftCloudFileTaskManager::instance(); });
}

void CloudDraftImplManager::followSession(UserHelper* session)
{
    if (!session)
        return;
    if (session->isLogin())
        warmupOss();
    QPointer<UserHelper> watched(session);
    connect(session, &UserHelper::isLoginChanged, this, [this, watched] {
        if (!watched)
            return;
        if (watched->isLogin())
            warmupOss();
        else
            clear();
    });
}

void CloudDraftImplManager::setCloudDraftSyncError(const QString& draftId, int code, const QString& msg)
{
    QPointer<CloudDraftImplManager> self(this);
    runOnMainThread([self, draftId, code, msg] {
        if (!self)
            return;
        IntStringPair* existing = self->m_syncErrors.value(draftId, nullptr);
        if (existing && existing->getFirst() != kErrorNetwork) {
            if (existing->getFirst() != kErrorParams)
                return;
            if (code == kErrorParams)
                return;
        }
        QString message = msg;
        if (code == kErrorConflict)
            message = QStringLiteral("草稿数据冲突，请退出草稿后查看。");
        else if (code == kErrorNetwork)
            message = QStringLiteral("请检查网络连接后重试。");
        delete self->m_syncErrors.take(draftId);
        self->m_syncErrors.insert(draftId, new IntStringPair(code, message, self.data()));
    });
}

IntStringPair* CloudDraftImplManager::getCloudDraftSyncError(const QString& draftId)
{
    if (draftId.isEmpty())
        return nullptr;
    IntStringPair* found = nullptr;
    runOnMainThreadAndWait([this, &found, draftId] { found = m_syncErrors.value(draftId, nullptr); });
    return found;
}

void CloudDraftImplManager::clear()
{
    m_freeSize.store(0);
    QPointer<CloudDraftImplManager> self(this);
    runOnMainThread([self] {
        if (!self)
            return;
        qDeleteAll(self->m_syncErrors);
        self->m_syncErrors.clear();
    });
    // Addresses signed with the last user's credentials go with them.
    m_lists->clearCoverUrls();
    DraftCloudFileTaskManager::instance()->clear();
    DraftAndFolderCloudServiceTaskManager::instance()->clearTasks();
    CommonParams::instance()->resetDraftCloudStoreInfo();
}

std::atomic<bool> CloudDraftImplManager::m_syncCloud{false};

int CloudDraftImplManager::getCloudDraftState(const QString&) { return 0; }
CloudDraft* CloudDraftImplManager::getCachedCloudDraft(const QString&, bool) { return nullptr; }
bool CloudDraftImplManager::isCloudDraftDeleteNotSync(const QString&) { return false; }
bool CloudDraftImplManager::isCloudDraftFolderDeleteNotSync(const QString&) { return false; }
QList<CloudDraft*> CloudDraftImplManager::getNonSyncLocalDeleteCloudDrafts() { return {}; }
void CloudDraftImplManager::setRemoteDraftCloudStoreInfo(int, int, int, qint64, int, const QString&, qint64, qint64) {}
QString CloudDraftImplManager::getDraftCloudSyncTime() { return {}; }
QString CloudDraftImplManager::getDraftCloudMaxSize() { return {}; }
QString CloudDraftImplManager::getDraftCloudUseSize() { return {}; }
int CloudDraftImplManager::getDraftCloudUsedProgress() { return 0; }
int CloudDraftImplManager::getDraftCloudState() { return 0; }
int CloudDraftImplManager::getDraftCloudSyncSuccessDraftCount() { return 0; }
int CloudDraftImplManager::getTotalCloudSyncDraftCount() { return 0; }
void CloudDraftImplManager::openSync(DraftModel*) {}
void CloudDraftImplManager::closeSync(DraftModel*) {}
bool CloudDraftImplManager::isSyncOpen(DraftModel*) { return false; }
void CloudDraftImplManager::clearAllCloud() {}
void CloudDraftImplManager::clearCoverCache() {}
void CloudDraftImplManager::stop() {}
void CloudDraftImplManager::setEditDraft(const QString& draftId) { m_editDraftId = draftId; }
DraftModel* CloudDraftImplManager::getLocalDraftById(const QString&) { return nullptr; }
bool CloudDraftImplManager::isRecordTaskRunning() { return false; }
void CloudDraftImplManager::setNeedHandleConflict(bool value) { m_needHandleConflict = value; }
void CloudDraftImplManager::saveSuccess() {}
void CloudDraftImplManager::cloudDraftStateChanged(const QString&, int) {}
void CloudDraftImplManager::setCloudDraftSyncState(const QString&, int, const QString&, int, bool) {}
void CloudDraftImplManager::resetCloudDraftSyncState(const QString&) {}
int CloudDraftImplManager::recordedSyncState(const QString&) const { return -1; }

} // namespace orv::app
