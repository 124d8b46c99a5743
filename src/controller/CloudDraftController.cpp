#include "controller/CloudDraftController.h"

#include "cloudDraft/common/CloudListReply.h"
#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/model/RemoteCloudDraft.h"
#include "cloudDraft/model/RemoteCloudDraftFolder.h"
#include "component/Network.h"
#include "helper/MainThread.h"
#include "helper/UserHelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

const QString kDraftRootFolderId = QStringLiteral("__root__");

NetworkParams* draftGet(const char* path)
{
    return Network::instance()->get(BaseController::apiUrl(QString::fromLatin1(path)));
}

NetworkParams* draftPostForm(const char* path)
{
    return Network::instance()->postForm(BaseController::apiUrl(QString::fromLatin1(path)));
}

NetworkParams* draftPostText(const char* path)
{
    return Network::instance()->postBody(BaseController::apiUrl(QString::fromLatin1(path)));
}

void draftSend(NetworkParams* params, NetworkCallable* callable)
{
    BaseController::commonParams(params);
    params->go(callable);
}

// Only ids above 0 name something on the server.
QVariantList draftPositiveIds(const QList<qint64>& ids)
{
    QVariantList out;
    for (qint64 id : ids)
        if (id > 0)
            out.append(id);
    return out;
}

int draftSignedInUserId()
{
    const UserHelper* session = UserHelper::instance();
    if (!session->isLogin())
        return -1;
    return int(qint64(session->user().value(QStringLiteral("id")).toDouble()));
}

// A call that cannot be built still ends the way every call does, later and
// not inside the caller's own call.
void draftRefuse(NetworkCallable* callable, const QString& why)
{
    QPointer<NetworkCallable> receiver(callable);
    QTimer::singleShot(0, CloudDraftController::instance(), [receiver, why] {
        if (receiver)
            emit receiver->error(0, why, QString());
        if (receiver)
            emit receiver->finish();
    });
}

// The user's storage record from a successful info reply; anything else
// leaves the stored record as it is.
void draftStoreStorageRecord(const QString& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject reply = doc.object();
    if (reply.value(QStringLiteral("status")).toInt() != 1)
        return;
    // A malformed answer changes no stored record, the versions included.
    QString why;
    if (!orv::app::cloudListReplyFits(reply, &why))
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.isEmpty())
        return;
    const qint64 maxSize = data.value(QStringLiteral("maxSize")).toInteger();
    const qint64 freeSize = data.value(QStringLiteral("freeSize")).toInteger();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject info = data.value(QStringLiteral("info")).toObject();
    const int userId = int(info.value(QStringLiteral("userId")).toInteger());
    const int folderVersion = int(info.value(QStringLiteral("folderVersion")).toInteger());
    const int draftListVersion = int(info.value(QStringLiteral("draftListVersion")).toInteger());
    const int allFileCount = int(info.value(QStringLiteral("allFileCount")).toInteger());
    const qint64 allFileSize = info.value(QStringLiteral("allFileSize")).toInteger();
    const QString createTime = info.value(QStringLiteral("createTime")).toString();
    orv::app::CommonParams::instance()->saveDraftCloudStoreInfo(userId, folderVersion, draftListVersion, allFileSize,
                                                                allFileCount, createTime, maxSize, freeSize, now);
}

QJsonObject draftFileJson(const orv::app::RemoteCloudDraftFile* file)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), double(file->id()));
    o.insert(QStringLiteral("localPath"), file->localPath());
    o.insert(QStringLiteral("cloudPath"), file->cloudPath());
    o.insert(QStringLiteral("fileSize"), double(file->fileSize()));
    o.insert(QStringLiteral("draftId"), file->draftId());
    o.insert(QStringLiteral("userId"), file->userId());
    o.insert(QStringLiteral("version"), file->version());
    return o;
}

QJsonObject draftBodyJson(const orv::app::RemoteCloudDraftWithFile* draft)
{
    QJsonObject o;
    o.insert(QStringLiteral("draftListVersion"), draft->draftListVersion());
    o.insert(QStringLiteral("draftVersion"), draft->draftVersion());
    o.insert(QStringLiteral("id"), double(draft->id()));
    o.insert(QStringLiteral("userId"), draft->userId());
    o.insert(QStringLiteral("draftName"), draft->draftName());
    o.insert(QStringLiteral("localDraftId"), draft->localDraftId());
    o.insert(QStringLiteral("parentLocalId"), draft->parentLocalId());
    o.insert(QStringLiteral("parentId"), double(draft->parentId()));
    o.insert(QStringLiteral("version"), double(draft->version()));
    o.insert(QStringLiteral("width"), draft->width());
    o.insert(QStringLiteral("height"), draft->height());
    o.insert(QStringLiteral("coverUrl"), draft->coverUrl());
    o.insert(QStringLiteral("createTime"), draft->createTime());
    o.insert(QStringLiteral("lastUpdateTime"), draft->lastUpdateTime());
    o.insert(QStringLiteral("localSaveTime"), double(draft->localSaveTime()));
    o.insert(QStringLiteral("fileCount"), draft->fileCount());
    o.insert(QStringLiteral("fileSize"), double(draft->fileSize()));
    o.insert(QStringLiteral("draftId"), double(draft->draftId()));
    o.insert(QStringLiteral("draftType"), draft->draftType());
    QJsonArray files;
    for (const orv::app::RemoteCloudDraftFile* file : draft->files())
        if (file)
            files.append(draftFileJson(file));
    o.insert(QStringLiteral("files"), files);
    return o;
}

} // namespace

CloudDraftController::CloudDraftController(QObject* parent) : BaseController(parent) {}

CloudDraftController* CloudDraftController::instance()
{
    static CloudDraftController* controller = new CloudDraftController();
    return controller;
}

void CloudDraftController::info(int folderVersion, int draftListVersion, NetworkCallable* callable)
{
    // The caller may be gone by the time the reply comes; the record is
    // stored all the same.
    QPointer<NetworkCallable> caller(callable);
    auto* own = new NetworkCallable();
    connect(own, &NetworkCallable::start, this, [caller] {
        if (caller)
            emit caller->start();
    });
    connect(own, &NetworkCallable::success, this, [caller](const QString& body) {
        draftStoreStorageRecord(body);
        if (caller)
            emit caller->success(body);
    });
    connect(own, &NetworkCallable::error, this, [caller](int status, const QString& text, const QString& body) {
        if (caller)
            emit caller->error(status, text, body);
    });
    connect(own, &NetworkCallable::finish, this, [caller, own] {
        if (caller)
            emit caller->finish();
        own->deleteLater();
    });
    draftSend(draftGet("/api/draft/info")
                  ->addQuery(QStringLiteral("userId"), draftSignedInUserId())
                  ->addQuery(QStringLiteral("folderVersion"), folderVersion)
                  ->addQuery(QStringLiteral("draftListVersion"), draftListVersion),
              own);
}

void CloudDraftController::addFolder(int version, qint64 parentId,
                                     const QList<orv::app::RequestBodyCreateFolder*>& folders,
                                     NetworkCallable* callable)
{
    QJsonArray body;
    for (const orv::app::RequestBodyCreateFolder* folder : folders) {
        if (!folder)
            continue;
        const QString localParent = folder->localParentId();
        QJsonObject o;
        o.insert(QStringLiteral("name"), folder->name());
        o.insert(QStringLiteral("localFolderId"), folder->localFolderId());
        o.insert(QStringLiteral("localParentId"), localParent == kDraftRootFolderId ? QString() : localParent);
        o.insert(QStringLiteral("parentId"), double(folder->parentId()));
        body.append(o);
    }
    draftSend(draftPostText("/api/draft/addFolder")
                  ->addQuery(QStringLiteral("userId"), orv::app::CommonParams::instance()->getUserId())
                  ->addQuery(QStringLiteral("version"), version)
                  ->addQuery(QStringLiteral("parentId"), parentId)
                  ->setBody(QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))),
              callable);
}

void CloudDraftController::delDraftV2(int userId, int version, const QList<qint64>& draftIds,
                                      NetworkCallable* callable)
{
    NetworkParams* params = draftPostForm("/api/draft/delDraftV2")
                                ->addQuery(QStringLiteral("userId"), userId)
                                ->addQuery(QStringLiteral("version"), version);
    const QVariantList ids = draftPositiveIds(draftIds);
    if (!ids.isEmpty())
        params->addParamList(QStringLiteral("draftIds"), ids);
    draftSend(params, callable);
}

void CloudDraftController::delFolder(int userId, int version, const QList<qint64>& folderIds,
                                     NetworkCallable* callable)
{
    NetworkParams* params = draftPostForm("/api/draft/delFolder")
                                ->addQuery(QStringLiteral("userId"), userId)
                                ->add(QStringLiteral("version"), version);
    const QVariantList ids = draftPositiveIds(folderIds);
    if (!ids.isEmpty())
        params->addParamList(QStringLiteral("folderIds"), ids);
    draftSend(params, callable);
}

void CloudDraftController::getDraftFiles(int userId, const QList<qint64>& draftIds, NetworkCallable* callable)
{
    NetworkParams* params = draftGet("/api/draft/getDraftFiles")->addQuery(QStringLiteral("userId"), userId);
    const QVariantList ids = draftPositiveIds(draftIds);
    if (!ids.isEmpty())
        params->addQueryList(QStringLiteral("draftIds"), ids);
    draftSend(params, callable);
}

void CloudDraftController::getCloudDraftStorage(int userId, NetworkCallable* callable)
{
    draftSend(draftGet("/api/draft/freeSize")->addQuery(QStringLiteral("userId"), userId), callable);
}

void CloudDraftController::moveFolderAndDraft(int userId, const QList<qint64>& folderIds,
                                              const QList<qint64>& draftIds, qint64 moveTo, int draftListVersion,
                                              int folderVersion, NetworkCallable* callable)
{
    NetworkParams* params = draftPostForm("/api/draft/moveFolderAndDraft")
                                ->addQuery(QStringLiteral("userId"), userId)
                                ->add(QStringLiteral("moveTo"), moveTo)
                                ->add(QStringLiteral("draftListVersion"), draftListVersion)
                                ->add(QStringLiteral("folderVersion"), folderVersion);
    const QVariantList folders = draftPositiveIds(folderIds);
    if (!folders.isEmpty())
        params->addParamList(QStringLiteral("folderIds"), folders);
    const QVariantList drafts = draftPositiveIds(draftIds);
    if (!drafts.isEmpty())
        params->addParamList(QStringLiteral("draftIds"), drafts);
    draftSend(params, callable);
}

void CloudDraftController::renameFolder(int userId, const QString& name, const QString& version,
                                        const QString& folderId, NetworkCallable* callable)
{
    draftSend(draftPostForm("/api/draft/renameFolder")
                  ->addQuery(QStringLiteral("userId"), userId)
                  ->add(QStringLiteral("name"), name)
                  ->add(QStringLiteral("version"), version)
                  ->add(QStringLiteral("folderId"), folderId),
              callable);
}

void CloudDraftController::syncDraftV2(int userId, orv::app::RemoteCloudDraftWithFile* draft,
                                       NetworkCallable* callable)
{
    // An empty record would register a nameless draft without files.
    if (!draft) {
        draftRefuse(callable, QStringLiteral("No draft to register"));
        return;
    }
    draftSend(draftPostText("/api/draft/syncDraftV2")
                  ->addQuery(QStringLiteral("userId"), userId)
                  ->setBody(QString::fromUtf8(QJsonDocument(draftBodyJson(draft)).toJson(QJsonDocument::Compact))),
              callable);
}

namespace {

// Shared by the waiter and the handlers on the GUI thread; whoever comes
// last frees it, so a waiter that gave up leaves nothing dangling.
struct DraftWaitState {
    QMutex mutex;
    QWaitCondition ended;
    bool done = false;
    bool abandoned = false;
    CloudDraftReply reply;
    QPointer<QEventLoop> guiLoop;
};

void draftIssueWaited(const std::shared_ptr<DraftWaitState>& state,
                      const std::function<void(NetworkCallable*)>& issue)
{
    auto* callable = new NetworkCallable();
    QObject::connect(callable, &NetworkCallable::success, callable, [state](const QString& body) {
        QMutexLocker lock(&state->mutex);
        state->reply.ok = true;
        state->reply.httpStatus = 200;
        state->reply.errorText.clear();
        state->reply.body = body;
    });
    QObject::connect(callable, &NetworkCallable::error, callable,
                     [state](int status, const QString& text, const QString& body) {
                         QMutexLocker lock(&state->mutex);
                         state->reply.ok = false;
                         state->reply.httpStatus = status;
                         state->reply.errorText = text.isEmpty() ? QStringLiteral("Request failed") : text;
                         state->reply.body = body;
                     });
    QObject::connect(callable, &NetworkCallable::finish, callable, [state, callable] {
        {
            QMutexLocker lock(&state->mutex);
            // A finish without success or error is no answer.
            if (!state->reply.ok && state->reply.errorText.isEmpty())
                state->reply.errorText = QStringLiteral("The request ended without an answer");
            state->done = true;
            state->ended.wakeAll();
            if (state->guiLoop)
                state->guiLoop->quit();
        }
        callable->deleteLater();
    });
    try {
        issue(callable);
    } catch (...) {
        // Nothing was sent: end the wait now rather than at the time-out.
        delete callable;
        QMutexLocker lock(&state->mutex);
        state->reply = CloudDraftReply{};
        state->reply.errorText = QStringLiteral("The request could not be made");
        state->done = true;
        state->ended.wakeAll();
        if (state->guiLoop)
            state->guiLoop->quit();
    }
}

QMutex g_draftWaitHookMutex;
std::function<void()> g_draftWaitHook;

// Waits in progress on worker threads, so that the end of the application
// can release them.
std::atomic<bool> g_draftShuttingDown{false};
QMutex g_draftWaitersMutex;
QList<std::weak_ptr<DraftWaitState>> g_draftWaiters;

CloudDraftReply draftShutDownReply()
{
    CloudDraftReply reply;
    reply.errorText = QStringLiteral("The application is shutting down");
    return reply;
}

void draftEndForShutdown(const std::shared_ptr<DraftWaitState>& state)
{
    QMutexLocker lock(&state->mutex);
    if (state->done)
        return;
    state->reply = draftShutDownReply();
    state->done = true;
    state->ended.wakeAll();
}

CloudDraftReply draftTimedOut(int timeoutMs)
{
    CloudDraftReply reply;
    reply.errorText = QStringLiteral("No answer from the server within %1 ms").arg(timeoutMs);
    return reply;
}

} // namespace

void cloudDraftSetShuttingDown(bool shuttingDown)
{
    QList<std::weak_ptr<DraftWaitState>> waiters;
    {
        QMutexLocker lock(&g_draftWaitersMutex);
        g_draftShuttingDown.store(shuttingDown);
        if (shuttingDown)
            waiters.swap(g_draftWaiters);
    }
    for (const std::weak_ptr<DraftWaitState>& weak : waiters) {
        if (std::shared_ptr<DraftWaitState> state = weak.lock())
            draftEndForShutdown(state);
    }
}

bool cloudDraftShuttingDown() { return g_draftShuttingDown.load(); }

void cloudDraftSetWaitHookForTesting(std::function<void()> hook)
{
    QMutexLocker lock(&g_draftWaitHookMutex);
    g_draftWaitHook = std::move(hook);
}

CloudDraftReply cloudDraftRequestAndWait(const std::function<void(NetworkCallable*)>& issue, int timeoutMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !issue) {
        CloudDraftReply reply;
        reply.errorText = QStringLiteral("The request could not be made");
        return reply;
    }
    auto state = std::make_shared<DraftWaitState>();
    const QDeadlineTimer deadline(qMax(0, timeoutMs));

    if (QThread::currentThread() == app->thread()) {
        // The reply's handlers run on this thread: keep its events going.
        QEventLoop loop;
        state->guiLoop = &loop;
        draftIssueWaited(state, issue);
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(qMax(0, timeoutMs));
        {
            QMutexLocker lock(&state->mutex);
            if (state->done)
                return state->reply;
        }
        loop.exec();
        QMutexLocker lock(&state->mutex);
        state->guiLoop = nullptr;
        if (state->done)
            return state->reply;
        state->abandoned = true;
        return draftTimedOut(timeoutMs);
    }

    {
        // Registered before the flag is read: a shutdown either sees this
        // wait or is seen here.
        QMutexLocker lock(&g_draftWaitersMutex);
        if (g_draftShuttingDown.load())
            return draftShutDownReply();
        g_draftWaiters.erase(std::remove_if(g_draftWaiters.begin(), g_draftWaiters.end(),
                                            [](const std::weak_ptr<DraftWaitState>& w) { return w.expired(); }),
                             g_draftWaiters.end());
        g_draftWaiters.append(state);
    }
    MainThread::post([state, issue] {
        // A wait the end of the application released sends nothing.
        if (!g_draftShuttingDown.load())
            draftIssueWaited(state, issue);
    });
    std::function<void()> hook;
    {
        QMutexLocker hookLock(&g_draftWaitHookMutex);
        hook = g_draftWaitHook;
    }
    if (hook)
        hook();
    QMutexLocker lock(&state->mutex);
    // The flag is read under the lock the handlers write it under, so a
    // finish that came before this wait is seen, not waited for.
    while (!state->done) {
        if (!state->ended.wait(&state->mutex, deadline))
            break;
    }
    if (state->done)
        return state->reply;
    state->abandoned = true;
    return draftTimedOut(timeoutMs);
}
