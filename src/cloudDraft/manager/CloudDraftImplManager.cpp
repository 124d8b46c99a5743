#include "cloudDraft/manager/CloudDraftImplManager.h"

#include "helper/SettingsHelper.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/dao/CloudDraftDbManager.h"
#include "cloudDraft/common/ModelConvert.h"
#include "cloudDraft/common/SimpleDraftEventListener.h"
#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/dao/CloudRecordJournal.h"
#include "cloudDraft/manager/DraftCloudFileTaskManager.h"
#include "cloudDraft/model/RemoteDraftCloudStoreInfo.h"
#include "cloudDraft/model/ResultBase.h"
#include "controller/CloudDraftController.h"
#include "helper/MainThread.h"
#include "manager/DraftStoreManager.h"
#include "paint/OrvPaintView.h"
#include "helper/UserHelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace orv::app {

namespace {

constexpr int kCdimPoolExpiryMs = 5000;
constexpr int kCdimCoverCacheMs = 300000;
constexpr int kCdimRefreshDelayMs = 800;
constexpr int kCdimShutdownCheckMs = 50;
// How long the end of the application waits for sync workers to end.
constexpr int kCdimStopDeadlineMs = 20000;
const QString kCdimNetworkMessage = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "请检查网络连接后重试。"));
const QString kCdimConflictMessage = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿数据冲突，请退出草稿后查看。"));

// The replayer reports refused edits here; the lists catch up with the
// server's state on the next list request, so nothing more is done.
class CdimServiceCallback : public ICallback {
public:
    void onTaskFailed() override {}
};

// The signed-in user's id, -1 while nobody is signed in. Safe on any thread.
int cdimUserId()
{
    return CommonParams::instance()->getUserId();
}

// Shared by a waiting caller and the call it posted: the call marks the
// state finished when it has run or when the posted call is destroyed
// unrun, so the caller is released in both cases, also when the call ran
// before the caller began to wait.
struct CdimWaitState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;
    // started: the GUI thread has begun the call; abandoned: the caller
    // gave it up first, so it is not run any more.
    bool started = false;
    bool abandoned = false;

    bool tryStart()
    {
        std::lock_guard<std::mutex> lock(mutex);
        started = !abandoned;
        return started;
    }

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
    m_serviceTaskManager = DraftAndFolderCloudServiceTaskManager::instance();
    connect(m_serviceTaskManager, &DraftAndFolderCloudServiceTaskManager::setAsideEditsChanged, this,
            &CloudDraftImplManager::setAsideEditsChanged);
    connect(m_serviceTaskManager, &DraftAndFolderCloudServiceTaskManager::pendingEditsChanged, this,
            &CloudDraftImplManager::cloudEditsChanged, Qt::QueuedConnection);
    m_serviceTaskCallback = std::make_unique<CdimServiceCallback>();
    // One list answer at a time is reconciled.
    m_listPool.setMaxThreadCount(1);
    m_coverCacheTimer.setInterval(kCdimCoverCacheMs);
    m_coverCacheTimer.setSingleShot(false);
    connect(&m_coverCacheTimer, &QTimer::timeout, this, &CloudDraftImplManager::clearCoverCache);
    // QML finds the invokable of the same name before this signal, so the
    // screens hear of an upload's success through their listeners; on the
    // GUI thread, in the order the results came. The records handed on are
    // the ones the GUI thread keeps: a worker's own may be gone by then.
    using SaveSuccess = void (CloudDraftImplManager::*)(const QString&, CloudDraft*, DraftModel*, CloudDraft*);
    connect(this, static_cast<SaveSuccess>(&CloudDraftImplManager::saveSuccess), this, [this](const QString& draftId) {
        if (!m_lists)
            return;
        QPointer<CloudDraft> record = m_lists->cloudDraft(draftId);
        QList<QPointer<SimpleDraftEventListener>> listeners;
        for (SimpleDraftEventListener* listener : m_lists->listeners())
            listeners.append(listener);
        for (const QPointer<SimpleDraftEventListener>& listener : std::as_const(listeners))
            if (listener)
                emit listener->saveSuccess(draftId, record.data(), nullptr, record.data());
    });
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
    if (m_initialized)
        return;
    m_initialized = true;
    // One slow transfer must not hold every other draft's.
    m_threadPool.setMaxThreadCount(SettingsHelper::instance()->getTransferLimits().transferWorkers);
    m_threadPool.setExpiryTimeout(kCdimPoolExpiryMs);
    // Attaches the user id to the session here, on the GUI thread: a worker
    // asking first would read "logged out" and write its rows as nobody's.
    CommonParams::instance()->getUserId();
    initDatabase();
    recoverInterruptedDownloads();
    if (!m_lists)
        initLists();
    m_serviceTaskManager->setCallback(m_serviceTaskCallback.get());
    OrvPaintView::laterHooks().editDraftChanged = [](const QString& draftId, bool open) {
        instance()->editorDraftChanged(draftId, open);
    };
    QPointer<CloudDraftImplManager> self(this);
    runOnMainThread([self] {
        if (self)
            self->m_coverCacheTimer.start();
    });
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
    if (cloudDraftShuttingDown())
        return false;
    auto state = std::make_shared<CdimWaitState>();
    {
        auto guard = std::make_shared<CdimWaitGuard>(state);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, function = std::move(function)] {
                if (!guard->state->tryStart())
                    return;
                function();
                guard->state->finish(true);
            },
            Qt::QueuedConnection);
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    // Once the application ends, the GUI thread runs no more events: the
    // call is given up rather than waited for.
    while (!state->done.wait_for(lock, std::chrono::milliseconds(kCdimShutdownCheckMs),
                                 [&] { return state->finished; })) {
        // A call already begun is finished by the GUI thread; one not
        // begun is given up and never runs.
        if (cloudDraftShuttingDown() && !state->started) {
            state->abandoned = true;
            return false;
        }
    }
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
        if (watched->isLogin()) {
            // A sign-out's clear stopped the cover timer; init starts it again.
            init();
            warmupOss();
        } else {
            clear();
        }
    });
}

std::atomic<bool> CloudDraftImplManager::m_syncCloud{false};

quint64 CloudDraftImplManager::stateEpoch(const QString& draftId) const
{
    QMutexLocker locker(&m_stateMutex);
    return m_stateClears + m_stateResets.value(draftId);
}

void CloudDraftImplManager::setCloudDraftSyncError(const QString& draftId, int code, const QString& msg)
{
    QPointer<CloudDraftImplManager> self(this);
    const quint64 epoch = stateEpoch(draftId);
    runOnMainThread([self, draftId, code, msg, epoch] {
        if (!self)
            return;
        QMutexLocker locker(&self->m_stateMutex);
        if (self->stateEpoch(draftId) != epoch)
            return;
        IntStringPair* existing = self->m_syncErrors.value(draftId, nullptr);
        // The first real error stays; a network error and a "cannot sync"
        // give way to what comes after them.
        if (existing && existing->getFirst() != kErrorNetwork) {
            if (existing->getFirst() != kErrorParams)
                return;
            if (code == kErrorParams)
                return;
        }
        QString message = msg;
        if (code == kErrorConflict)
            message = kCdimConflictMessage;
        else if (code == kErrorNetwork && msg != DraftCloudFileTaskManager::noAnswerMessage())
            message = kCdimNetworkMessage;
        delete self->m_syncErrors.take(draftId);
        self->m_syncErrors.insert(draftId, new IntStringPair(code, message, self.data()));
    });
}

void CloudDraftImplManager::setCloudDraftSyncState(const QString& draftId, int state, const QString& msg, int code,
                                                   bool notify)
{
    QPointer<CloudDraftImplManager> self(this);
    const quint64 epoch = stateEpoch(draftId);
    runOnMainThread([self, draftId, state, msg, code, notify, epoch] {
        if (!self)
            return;
        {
            QMutexLocker locker(&self->m_stateMutex);
            if (self->stateEpoch(draftId) != epoch)
                return;
            if (state == kStateError)
                self->setCloudDraftSyncError(draftId, code, msg);
            else
                delete self->m_syncErrors.take(draftId);
            delete self->m_syncStates.take(draftId);
            self->m_syncStates.insert(draftId, new IntStringPair(state, msg, self.data()));
        }
        if (notify)
            self->cloudDraftStateChanged(draftId, state);
        emit self->draftSyncState(draftId, state);
    });
}

void CloudDraftImplManager::recordTransferProgress(const QString& draftId, bool isUpload)
{
    QPointer<CloudDraftImplManager> self(this);
    runOnMainThread([self, draftId, isUpload] {
        if (!self || self->recordedSyncState(draftId) == kStateError
            || !DraftCloudFileTaskManager::instance()->hasDraftTasks(draftId, isUpload))
            return;
        self->setCloudDraftSyncState(draftId, kStateSyncing, QString(), 0, true);
    });
}

void CloudDraftImplManager::resetCloudDraftSyncState(const QString& draftId)
{
    {
        QMutexLocker locker(&m_stateMutex);
        ++m_stateResets[draftId];
        if (IntStringPair* state = m_syncStates.take(draftId)) {
            delete state;
            delete m_syncErrors.take(draftId);
        }
    }
    cloudDraftStateChanged(draftId, getCloudDraftState(draftId));
}

int CloudDraftImplManager::recordedSyncState(const QString& draftId) const
{
    QMutexLocker locker(&m_stateMutex);
    const IntStringPair* state = m_syncStates.value(draftId, nullptr);
    return state ? state->getFirst() : -1;
}

void CloudDraftImplManager::cloudDraftStateChanged(const QString& draftId, int state)
{
    QPointer<CloudDraftImplManager> self(this);
    runOnMainThread([self, draftId, state] {
        if (!self || !self->m_lists)
            return;
        // A copy, guarded: a listener may remove itself, or another, or be
        // destroyed by a handler during the walk.
        QList<QPointer<SimpleDraftEventListener>> listeners;
        for (SimpleDraftEventListener* listener : self->m_lists->listeners())
            listeners.append(listener);
        for (const QPointer<SimpleDraftEventListener>& listener : std::as_const(listeners))
            if (listener)
                emit listener->cloudDraftStateChange(draftId, state);
    });
}

int CloudDraftImplManager::getCloudDraftState(const QString& draftId)
{
    if (draftId.isEmpty() || cdimUserId() == -1)
        return kStateIdle;
    const int recorded = recordedSyncState(draftId);
    if (recorded >= 0)
        return recorded;
    const int userId = cdimUserId();
    if (isMainThread()) {
        const int stored = storedSyncState(userId, draftId);
        if (stored >= 0)
            return stored;
    }
    CloudDraftDao* dao = CloudDraftDaoManager::instance()->getCloudDraftDao();
    if (CloudDraft* record = dao->getCloudDraft(userId, draftId)) {
        delete record;
        return kStateSuccess;
    }
    if (isCloudDraftDeleteNotSync(draftId))
        return kStateError;
    return kStateIdle;
}

std::shared_ptr<const CloudDraftImplManager::StoredSyncStates> CloudDraftImplManager::readStoredSyncStates(int userId)
{
    auto states = std::make_shared<StoredSyncStates>();
    states->userId = userId;
    // Taken first: a write the read may have missed is noted after it.
    states->mark = CloudRecordJournal::mark();
    if (!CloudDraftDaoManager::instance()->getCloudDraftDao()->readDeletedFlags(userId, &states->deleted))
        return nullptr;
    return states;
}

void CloudDraftImplManager::takeStoredSyncStates(std::shared_ptr<const StoredSyncStates> states)
{
    if (!states || (m_storedStates && m_storedStates->userId == states->userId && m_storedStates->mark > states->mark))
        return;
    m_storedStates = std::move(states);
}

int CloudDraftImplManager::storedSyncState(int userId, const QString& draftId) const
{
    // A record written since the read is read again.
    if (!m_storedStates || m_storedStates->userId != userId
        || CloudRecordJournal::writtenSince(CloudRecordJournal::Drafts, draftId, m_storedStates->mark))
        return -1;
    const auto found = m_storedStates->deleted.constFind(draftId);
    if (found == m_storedStates->deleted.constEnd())
        return kStateIdle;
    return found.value() ? kStateError : kStateSuccess;
}

CloudDraft* CloudDraftImplManager::getCachedCloudDraft(const QString& draftId, bool forceDb)
{
    // Only the GUI thread reads the cache: a reload there deletes the
    // records it replaces, so a worker gets a record of its own instead.
    if (!forceDb && isMainThread() && m_lists) {
        if (CloudDraft* draft = m_lists->cloudDraft(draftId))
            return draft;
    }
    return CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraft(cdimUserId(), draftId);
}

bool CloudDraftImplManager::isCloudDraftDeleteNotSync(const QString& draftId)
{
    CloudDraft* record =
        CloudDraftDaoManager::instance()->getCloudDraftDao()->getDeletedCloudDraft(cdimUserId(), draftId);
    const bool found = record != nullptr;
    delete record;
    return found;
}

bool CloudDraftImplManager::isCloudDraftFolderDeleteNotSync(const QString& folderId)
{
    CloudDraftFolder* record =
        CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->getDeletedCloudDraftFolder(cdimUserId(), folderId);
    const bool found = record != nullptr;
    delete record;
    return found;
}

QList<CloudDraft*> CloudDraftImplManager::getNonSyncLocalDeleteCloudDrafts()
{
    return CloudDraftDaoManager::instance()->getCloudDraftDao()->getDeletedCloudDraftList(cdimUserId());
}

IntStringPair* CloudDraftImplManager::getCloudDraftSyncError(const QString& draftId)
{
    if (draftId.isEmpty())
        return nullptr;
    {
        QMutexLocker locker(&m_stateMutex);
        if (IntStringPair* found = m_syncErrors.value(draftId, nullptr))
            return found;
    }
    // The database read is made before the GUI thread is asked, so that it
    // only has to store the pair.
    if (!isCloudDraftDeleteNotSync(draftId))
        return nullptr;
    IntStringPair* found = nullptr;
    runOnMainThreadAndWait([this, &found, draftId] {
        QMutexLocker locker(&m_stateMutex);
        found = m_syncErrors.value(draftId, nullptr);
        if (!found) {
            found = new IntStringPair(kErrorDeletedNotSynced, kCdimNetworkMessage, this);
            m_syncErrors.insert(draftId, found);
        }
    });
    return found;
}

void CloudDraftImplManager::setRemoteDraftCloudStoreInfo(int userId, int folderVersion, int draftListVersion,
                                                         qint64 allFileSize, int allFileCount,
                                                         const QString& createTime, qint64 maxSize, qint64 freeSize)
{
    CommonParams* params = CommonParams::instance();
    params->saveDraftCloudStoreInfo(userId, folderVersion, draftListVersion, allFileSize, allFileCount, createTime,
                                    maxSize, freeSize, params->getCurrentTimeMillis());
}

QString CloudDraftImplManager::getDraftCloudSyncTime()
{
    const qint64 syncTime = CommonParams::instance()->getDraftCloudStoreInfo()->syncTime();
    return QDateTime::fromMSecsSinceEpoch(syncTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString CloudDraftImplManager::getDraftCloudMaxSize()
{
    const qint64 maxSize = CommonParams::instance()->getDraftCloudStoreInfo()->maxSize();
    return CommonParams::formatFileSize(maxSize <= 0 ? 1 : maxSize);
}

QString CloudDraftImplManager::getDraftCloudUseSize()
{
    const RemoteDraftCloudStoreInfo* info = CommonParams::instance()->getDraftCloudStoreInfo();
    const qint64 maxSize = info->maxSize() <= 0 ? 1 : info->maxSize();
    // A free size above the quota (or a quota not known yet) is no negative use.
    return CommonParams::formatFileSize(qMax<qint64>(0, maxSize - info->freeSize()));
}

int CloudDraftImplManager::getDraftCloudUsedProgress()
{
    const RemoteDraftCloudStoreInfo* info = CommonParams::instance()->getDraftCloudStoreInfo();
    const qint64 maxSize = info->maxSize();
    if (maxSize <= 0)
        return 0;
    const qint64 progress = 99 - (info->freeSize() * 100) / maxSize;
    return progress < 0 ? 0 : int(progress);
}

int CloudDraftImplManager::getDraftCloudState()
{
    if (cdimUserId() == -1)
        return kStateIdle;
    // A deletion, move or rename still on its way is not up to date.
    if (m_serviceTaskManager->hasPendingEdits())
        return kStateSyncing;
    QMutexLocker locker(&m_stateMutex);
    if (m_syncStates.isEmpty())
        return kStateSuccess;
    bool anyError = false;
    for (const IntStringPair* state : std::as_const(m_syncStates)) {
        if (state->getFirst() == kStateSyncing)
            return kStateSyncing;
        if (state->getFirst() == kStateError)
            anyError = true;
    }
    return anyError ? kStateError : kStateSuccess;
}

int CloudDraftImplManager::getDraftCloudSyncSuccessDraftCount()
{
    QMutexLocker locker(&m_stateMutex);
    int count = 0;
    for (const IntStringPair* state : std::as_const(m_syncStates))
        if (state->getFirst() == kStateSuccess)
            ++count;
    return count;
}

int CloudDraftImplManager::getTotalCloudSyncDraftCount()
{
    QMutexLocker locker(&m_stateMutex);
    return int(m_syncStates.size());
}

void CloudDraftImplManager::openSync(DraftModel* drawInfo)
{
    qDebug() << m_logTag << "openSync enter, drawInfo=" << drawInfo;
    if (!drawInfo)
        return;
    const QString draftId = drawInfo->getId();
    qDebug() << m_logTag << "openSync draftId=" << draftId;
    CloudDraft* record = CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraft(cdimUserId(), draftId);
    qDebug() << m_logTag << "openSync cached cloudDraft=" << record;
    if (record) {
        delete record;
    } else {
        CloudDraft* created = ModelConvert::draftModelToCloudDraft(drawInfo);
        qDebug() << m_logTag << "openSync created new cloudDraft, draftId="
                 << (created ? created->getDraftId() : QStringLiteral("null"));
        if (created) {
            saveCloudDraftsToLocal({created});
            delete created;
        }
    }
    setCloudDraftSyncState(draftId, getCloudDraftState(draftId), QString(), 0, true);
}

bool CloudDraftImplManager::isSyncOpen(DraftModel* drawInfo)
{
    if (!drawInfo) {
        qWarning() << m_logTag << "isSyncOpen drawInfo is null";
        return false;
    }
    const int userId = cdimUserId();
    const QString draftId = drawInfo->getId();
    CloudDraft* record = CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraft(userId, draftId);
    const bool found = record != nullptr;
    delete record;
    qDebug() << m_logTag << "isSyncOpen userId=" << userId << "draftId=" << draftId << "found=" << found;
    return found;
}

void CloudDraftImplManager::closeSync(DraftModel* drawInfo)
{
    if (!drawInfo)
        return;
    CloudDraft* cloudDraft = getCachedCloudDraft(drawInfo->getId(), false);
    if (!cloudDraft)
        return;
    // Off the GUI thread the record is this call's own.
    const std::unique_ptr<CloudDraft> ownRecord(isMainThread() ? nullptr : cloudDraft);
    const QString draftId = cloudDraft->getDraftId();
    // The queued deletion takes what it needs from the entry at once.
    Draft entry(nullptr, cloudDraft);
    deleteCloudDraft({&entry});
    {
        QMutexLocker locker(&m_stateMutex);
        ++m_stateResets[draftId];
        delete m_syncStates.take(draftId);
    }
    emit removeCloudDraft(draftId);
}

void CloudDraftImplManager::clear()
{
    {
        QMutexLocker localsLocker(&m_syncLocalDraftsMutex);
        m_syncLocalDrafts.clear();
        {
            QMutexLocker locker(&m_stateMutex);
            ++m_stateClears;
            qDeleteAll(m_syncStates);
            m_syncStates.clear();
            qDeleteAll(m_syncErrors);
            m_syncErrors.clear();
        }
        m_storedStates.reset();
        {
            QMutexLocker shared(&m_sharedMutex);
            m_editDraftId.clear();
            m_downloadTargetVersions.clear();
        }
        m_freeSize.store(0);
        delete m_cloudModelPair;
        m_cloudModelPair = nullptr;
        // Addresses signed with the last user's credentials go with them.
        m_lists->clearCoverUrls();
        m_syncCloud.store(false);
        {
            QMutexLocker locker(&m_prefetchMutex);
            qDeleteAll(m_prefetchedDraftFiles);
            m_prefetchedDraftFiles.clear();
        }
        m_lists->clearListeners();
        m_mergedPair.clear();
        QPointer<CloudDraftImplManager> self(this);
        runOnMainThread([self] {
            if (self)
                self->m_coverCacheTimer.stop();
        });
        m_initialized = false;
        m_lists->setCloudRecords({}, {});
    }
    DraftCloudFileTaskManager::instance()->clear();
    m_serviceTaskManager->clearTasks();
    CommonParams::instance()->resetDraftCloudStoreInfo();
    QPointer<CloudDraftImplManager> self(this);
    runOnMainThread([self] {
        if (!self)
            return;
        emit self->draftListsChanged();
        emit self->draftAndFolderListChanged({}, {});
    });
}

void CloudDraftImplManager::clearAllCloud()
{
    delete m_cloudModelPair;
    m_cloudModelPair = nullptr;
}

void CloudDraftImplManager::clearCoverCache()
{
    if (m_lists)
        m_lists->clearCoverUrls();
}

bool CloudDraftImplManager::stop()
{
    {
        // Jobs not started yet do not start; running ones end as they can.
        QMutexLocker lock(&m_sharedMutex);
        for (DraftJobs& jobs : m_draftJobs)
            jobs.waiting.clear();
    }
    m_serviceTaskManager->stopTasks();
    // Releases workers waiting for a server answer or for the GUI thread,
    // which runs no events any more; an edit cut short keeps its row.
    cloudDraftSetShuttingDown(true);
    const QDeadlineTimer deadline(kCdimStopDeadlineMs);
    const bool poolDone = m_threadPool.waitForDone(int(qMax<qint64>(0, deadline.remainingTime())))
                          && m_listPool.waitForDone(int(qMax<qint64>(0, deadline.remainingTime())));
    const bool editsDone = m_serviceTaskManager->waitForIdle(int(qMax<qint64>(0, deadline.remainingTime())));
    const bool jobsDone =
        DraftCloudFileTaskManager::instance()->waitForStateJobs(int(qMax<qint64>(0, deadline.remainingTime())));
    const bool allDone = poolDone && editsDone && jobsDone;
    if (!allDone)
        qWarning() << "[CloudDraftImplManager] stop: sync workers still running at the deadline";
    return allDone;
}

void CloudDraftImplManager::setEditDraft(const QString& draftId)
{
    QMutexLocker lock(&m_sharedMutex);
    m_editDraftId = draftId;
}

void CloudDraftImplManager::editorDraftChanged(const QString& draftId, bool open)
{
    if (draftId.isEmpty())
        return;
    if (open) {
        setEditDraft(draftId);
        return;
    }
    {
        QMutexLocker lock(&m_sharedMutex);
        if (m_editDraftId == draftId)
            m_editDraftId.clear();
    }
    bool heldBack = false;
    {
        QMutexLocker lock(&m_stateMutex);
        const IntStringPair* error = m_syncErrors.value(draftId, nullptr);
        heldBack = error && error->getFirst() == kErrorConflict;
    }
    if (heldBack)
        restartErrorTask(draftId);
}

QString CloudDraftImplManager::getEditDraft() const
{
    QMutexLocker lock(&m_sharedMutex);
    return m_editDraftId;
}

QVariantList CloudDraftImplManager::getSetAsideEdits() { return m_serviceTaskManager->setAsideEdits(); }

bool CloudDraftImplManager::retrySetAsideEdit(qint64 id) { return m_serviceTaskManager->retrySetAside(id); }

bool CloudDraftImplManager::discardSetAsideEdit(qint64 id) { return m_serviceTaskManager->discardSetAside(id); }

bool CloudDraftImplManager::isLoadWorkerRunning() const { return hasDraftJob('l'); }

bool CloudDraftImplManager::isDownloadWaiting(const QString& draftId) const
{
    QMutexLocker lock(&m_sharedMutex);
    const auto jobs = m_draftJobs.constFind(draftId);
    return jobs != m_draftJobs.constEnd() && jobs->running == 'l' && !jobs->started;
}

bool CloudDraftImplManager::isDownloadNotAnswering(const QString& draftId) const
{
    return DraftCloudFileTaskManager::instance()->isDownloadNotAnswering(draftId);
}

bool CloudDraftImplManager::hasDraftJob(char kind, const QString& draftId) const
{
    QMutexLocker lock(&m_sharedMutex);
    for (auto it = m_draftJobs.cbegin(); it != m_draftJobs.cend(); ++it) {
        if (!draftId.isEmpty() && it.key() != draftId)
            continue;
        if (it->running == kind)
            return true;
        for (const DraftJob& job : it->waiting)
            if (job.kind == kind)
                return true;
    }
    return false;
}

void CloudDraftImplManager::runForDraft(const QString& draftId, char kind, std::function<void()> work)
{
    QMutexLocker lock(&m_sharedMutex);
    DraftJobs& jobs = m_draftJobs[draftId];
    if (jobs.running) {
        jobs.waiting.append(DraftJob{kind, std::move(work)});
        return;
    }
    startDraftJobLocked(draftId, DraftJob{kind, std::move(work)});
}

void CloudDraftImplManager::startDraftJobLocked(const QString& draftId, DraftJob job)
{
    DraftJobs& jobs = m_draftJobs[draftId];
    jobs.running = job.kind;
    jobs.started = false;
    m_threadPool.start([this, draftId, work = std::move(job.work)] {
        {
            QMutexLocker started(&m_sharedMutex);
            m_draftJobs[draftId].started = true;
        }
        work();
        QMutexLocker lock(&m_sharedMutex);
        DraftJobs& jobs = m_draftJobs[draftId];
        if (jobs.waiting.isEmpty()) {
            m_draftJobs.remove(draftId);
            return;
        }
        startDraftJobLocked(draftId, jobs.waiting.takeFirst());
    });
}

DraftModel* CloudDraftImplManager::getLocalDraftById(const QString& draftId)
{
    return DraftManager::instance()->getDraftById(draftId);
}

bool CloudDraftImplManager::isRecordTaskRunning() { return hasDraftJob('u'); }

void CloudDraftImplManager::setNeedHandleConflict(bool value) { m_needHandleConflict = value; }

void CloudDraftImplManager::saveSuccess()
{
    QTimer::singleShot(kCdimRefreshDelayMs, this, [this] { emit refreshDraftList(); });
}

} // namespace orv::app
