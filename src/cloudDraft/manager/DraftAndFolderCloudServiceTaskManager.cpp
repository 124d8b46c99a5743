#include "cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/common/ModelConvert.h"
#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/dao/DraftCloudServiceRecordDao.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/CloudDraftFolderContent.h"
#include "cloudDraft/model/DraftAndFolderModifyRecord.h"
#include "cloudDraft/model/DraftAndFolderModifyRecordPair.h"
#include "cloudDraft/model/RemoteCloudDraftFolder.h"
#include "cloudDraft/model/ResultBase.h"
#include "component/DraftFolderModel.h"
#include "controller/CloudDraftController.h"
#include "helper/UserHelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <vector>

namespace orv::app {

namespace {

const QString kEditsTag = QStringLiteral("CloudService DraftAndFolderCloudServiceTaskManager");
const QString kEditsRootId = QStringLiteral("__root__");

QJsonArray editsArray(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

QJsonObject editsObject(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

bool editsIsTopLevel(const QString& folderId)
{
    return folderId.isEmpty() || folderId == kEditsRootId;
}

qint64 editsInt(const QJsonObject& o, const QString& key)
{
    return qint64(o.value(key).toDouble());
}

// What a waited server call ended with: the parsed status (HTTP status when
// it failed), or "no answer" when the server was not reached or failed on
// its side (HTTP 5xx) -- the edit is kept and tried again, as only the
// server's own refusals undo it.
struct EditsCall {
    bool noAnswer = false;
    int status = 0;
    QString msg;
};

template <class R>
EditsCall editsCall(const CloudDraftReply& reply, const std::unique_ptr<R>& result)
{
    EditsCall call;
    call.noAnswer = !reply.ok && (reply.httpStatus <= 0 || reply.httpStatus >= 500);
    call.status = result->status();
    call.msg = result->msg();
    return call;
}

CloudDraftImplManager* editsManager() { return CloudDraftImplManager::instance(); }

// Runs on the GUI thread, where the manager and its records live; the
// replay worker waits for it.
void editsOnMain(const std::function<void()>& work)
{
    CloudDraftImplManager::runOnMainThreadAndWait(work);
}

void editsReloadAndRefresh()
{
    CloudDraftImplManager* manager = editsManager();
    if (!manager)
        return;
    manager->initCloudDataCacheLiveData();
    manager->refreshDraftAndFolderList();
}

} // namespace

DraftAndFolderCloudServiceTaskManager::DraftAndFolderCloudServiceTaskManager(QObject* parent)
    : QObject(parent)
{
    // One edit at a time: the replay is in order.
    m_pool.setMaxThreadCount(1);
    followSession();
}

DraftAndFolderCloudServiceTaskManager* DraftAndFolderCloudServiceTaskManager::instance()
{
    static DraftAndFolderCloudServiceTaskManager* manager = [] {
        auto* made = new DraftAndFolderCloudServiceTaskManager();
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return manager;
}

void DraftAndFolderCloudServiceTaskManager::followSession()
{
    UserHelper* session = UserHelper::instance();
    if (!session)
        return;
    // A sign-in brings the user's stored edits back; the run starts after
    // the session change has reached everyone (the user id included). A
    // change of the same user's record (a profile refresh) restarts
    // nothing: a replay stopped by a conflict stays stopped.
    auto signedIn = [this] {
        const int userId = DraftFolderModel::signedInUserId() ? DraftFolderModel::signedInUserId()() : -1;
        if (userId <= 0)
            return;
        {
            QMutexLocker lock(&m_fillMutex);
            if (userId == m_windowUserId)
                return;
        }
        m_stopFlag.store(false);
        QMetaObject::invokeMethod(this, [this] { executeTask(); }, Qt::QueuedConnection);
    };
    connect(session, &UserHelper::isLoginChanged, this, signedIn);
    connect(session, &UserHelper::userChanged, this, signedIn);
    QMetaObject::invokeMethod(this, [this] { executeTask(); }, Qt::QueuedConnection);
}

void DraftAndFolderCloudServiceTaskManager::setCallback(ICallback* callback) { m_callback = callback; }

void DraftAndFolderCloudServiceTaskManager::saveFolders(const QList<DraftFolderModel*>& folders)
{
    QList<DraftFolderModel*> kept;
    for (DraftFolderModel* folder : folders) {
        if (folder && !folder->getId().isEmpty())
            kept.append(folder);
    }
    if (kept.isEmpty())
        return;
    auto* record = new DraftAndFolderModifyRecord();
    record->setType(DraftAndFolderModifyRecord::TYPE_SAVE_FOLDERS);
    record->setParam1(ModelConvert::draftFolderModelListToJsonString(kept));
    addTask(record);
}

void DraftAndFolderCloudServiceTaskManager::moveDraftsAndFolders(const QList<CloudDraft*>& drafts,
                                                                 const QList<CloudDraftFolder*>& folders,
                                                                 const QString& targetId,
                                                                 const QString& previousParents)
{
    if (drafts.isEmpty() && folders.isEmpty())
        return;
    auto* record = new DraftAndFolderModifyRecord();
    record->setType(DraftAndFolderModifyRecord::TYPE_MOVE_DRAFT_AND_FOLDERS);
    record->setParam1(ModelConvert::cloudDraftListToJsonString(drafts));
    record->setParam2(ModelConvert::cloudDraftFolderListToJsonString(folders));
    record->setParam3(targetId);
    record->setParam4(previousParents);
    addTask(record);
}

void DraftAndFolderCloudServiceTaskManager::renameFolder(CloudDraftFolder* folder, const QString& newName,
                                                         const QString& oldName)
{
    if (!folder)
        return;
    auto* record = new DraftAndFolderModifyRecord();
    record->setType(DraftAndFolderModifyRecord::TYPE_RENAME_FOLDER);
    record->setParam1(ModelConvert::cloudDraftFolderToJsonString(folder));
    record->setParam2(newName);
    record->setParam3(oldName);
    addTask(record);
}

void DraftAndFolderCloudServiceTaskManager::deleteDrafts(const QList<CloudDraft*>& drafts)
{
    if (drafts.isEmpty())
        return;
    auto* record = new DraftAndFolderModifyRecord();
    record->setType(DraftAndFolderModifyRecord::TYPE_DELETE_DRAFTS);
    record->setParam1(ModelConvert::cloudDraftListToJsonString(drafts));
    addTask(record);
}

void DraftAndFolderCloudServiceTaskManager::deleteFolders(const QList<CloudDraftFolder*>& folders)
{
    QList<CloudDraftFolder*> kept;
    for (CloudDraftFolder* folder : folders) {
        if (folder)
            kept.append(folder);
    }
    if (kept.isEmpty())
        return;
    auto* record = new DraftAndFolderModifyRecord();
    record->setType(DraftAndFolderModifyRecord::TYPE_DELETE_FOLDERS);
    record->setParam1(ModelConvert::cloudDraftFolderListToJsonString(kept));
    addTask(record);
}

void DraftAndFolderCloudServiceTaskManager::syncUserLocked(int userId)
{
    if (userId == m_windowUserId)
        return;
    m_queue.clear();
    m_windowUserId = userId;
    m_lastQueuedId = 0;
    m_rowsOutside = true;
}

void DraftAndFolderCloudServiceTaskManager::addTask(DraftAndFolderModifyRecord* record)
{
    const int userId = CommonParams::instance()->getUserId();
    if (userId <= 0) {
        qWarning().noquote() << kEditsTag << "addTask: nobody is signed in, the edit is not sent";
        delete record;
        return;
    }
    record->setUserId(userId);
    if (record->getId() == 0)
        record->setId(CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao()->insertModifyRecord(record));
    const qint64 id = record->getId();
    {
        QMutexLocker lock(&m_fillMutex);
        syncUserLocked(userId);
        // While stored rows wait outside the window, a new row goes after
        // them: the replay reads it back in id order.
        if (m_rowsOutside && id > 0) {
            delete record;
        } else {
            auto* pair = new DraftAndFolderModifyRecordPair(record, {});
            record->setParent(pair);
            const BlockingQueue::Element element(pair);
            // Never waits: the GUI thread must not freeze behind a stopped
            // or offline replay.
            if (m_queue.put(element, QDeadlineTimer(0))) {
                if (id > 0)
                    m_lastQueuedId = qMax(m_lastQueuedId, id);
            } else if (id > 0) {
                m_rowsOutside = true;
            } else {
                qWarning().noquote() << kEditsTag << "addTask: the edit could be neither stored nor queued; lost";
            }
        }
    }
    executeTask();
}

void DraftAndFolderCloudServiceTaskManager::refillFromRows()
{
    QMutexLocker lock(&m_fillMutex);
    if (!m_rowsOutside || m_windowUserId <= 0)
        return;
    const QList<DraftAndFolderModifyRecord*> rows =
        CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao()->getModifyRecords(m_windowUserId,
                                                                                           m_lastQueuedId);
    bool allIn = true;
    for (DraftAndFolderModifyRecord* record : rows) {
        if (!allIn) {
            delete record;
            continue;
        }
        auto* pair = new DraftAndFolderModifyRecordPair(record, {});
        record->setParent(pair);
        if (m_queue.put(BlockingQueue::Element(pair), QDeadlineTimer(0)))
            m_lastQueuedId = record->getId();
        else
            allIn = false;
    }
    m_rowsOutside = !allIn;
}

void DraftAndFolderCloudServiceTaskManager::executeTask()
{
    qDebug().noquote() << kEditsTag << "executeTask START";
    if (m_stopFlag.load())
        return;
    const int userId = CommonParams::instance()->getUserId();
    if (userId <= 0)
        return;
    {
        QMutexLocker lock(&m_fillMutex);
        syncUserLocked(userId);
    }
    bool idle = false;
    if (!m_running.compare_exchange_strong(idle, true))
        return;
    ++m_retryGeneration;
    m_waitingForServer.store(false);
    m_pool.start([this] { runLoop(); });
}

void DraftAndFolderCloudServiceTaskManager::runLoop()
{
    for (;;) {
        if (m_stopFlag.load())
            break;
        refillFromRows();
        const BlockingQueue::Element entry = m_queue.peekFirst();
        if (!entry) {
            // An edit added while this run ends is still replayed: either
            // this run sees it here or executeTask starts the next one.
            m_running.store(false);
            bool more = false;
            {
                QMutexLocker lock(&m_fillMutex);
                more = m_queue.size() > 0 || m_rowsOutside;
            }
            bool idle = false;
            if (m_stopFlag.load() || !more || !m_running.compare_exchange_strong(idle, true))
                return;
            continue;
        }
        auto* pair = qobject_cast<DraftAndFolderModifyRecordPair*>(entry.get());
        DraftAndFolderModifyRecord* record = pair ? pair->record() : nullptr;
        if (!record)
            break;
        // Another user signed in (or nobody): that user's window comes with
        // the next run.
        if (record->getUserId() != CommonParams::instance()->getUserId())
            break;
        Outcome outcome = Outcome::Failed;
        try {
            outcome = executeEntry(record);
        } catch (const std::exception& e) {
            qWarning().noquote() << kEditsTag << "executeTask: the edit failed:" << e.what();
        } catch (...) {
            qWarning().noquote() << kEditsTag << "executeTask: the edit failed";
        }
        bool endRun = false;
        switch (outcome) {
        case Outcome::Done:
            m_retryDelayMs.store(m_retryFirstMs.load());
            handleTaskResult(entry, ResultBase::kSuccess);
            break;
        case Outcome::Failed:
            m_retryDelayMs.store(m_retryFirstMs.load());
            handleTaskResult(entry, -1);
            break;
        case Outcome::Conflict:
            handleTaskResult(entry, kStatusConflict);
            endRun = true;
            break;
        case Outcome::NoAnswer:
            // The server was not reached: the edit stays first, as its row,
            // and is tried again later.
            m_waitingForServer.store(true);
            scheduleRetry();
            endRun = true;
            break;
        case Outcome::Stop:
            endRun = true;
            break;
        }
        if (endRun)
            break;
    }
    m_running.store(false);
}

void DraftAndFolderCloudServiceTaskManager::setRetryFirstMs(int ms)
{
    m_retryFirstMs.store(ms);
    m_retryDelayMs.store(ms);
}

void DraftAndFolderCloudServiceTaskManager::scheduleRetry()
{
    const int delay = m_retryDelayMs.load();
    m_retryDelayMs.store(qMax(m_retryFirstMs.load(), qMin(delay * 2, kRetryMaxMs)));
    const quint64 generation = ++m_retryGeneration;
    QPointer<DraftAndFolderCloudServiceTaskManager> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, delay, generation] {
            if (!self)
                return;
            QTimer::singleShot(delay, self, [self, generation] {
                if (self && self->m_retryGeneration.load() == generation && self->m_waitingForServer.load())
                    self->executeTask();
            });
        },
        Qt::QueuedConnection);
}

bool DraftAndFolderCloudServiceTaskManager::handleTaskResult(const BlockingQueue::Element& entry, int status)
{
    auto* pair = qobject_cast<DraftAndFolderModifyRecordPair*>(entry.get());
    const qint64 id = pair && pair->record() ? pair->record()->getId() : -1;
    if (status == kStatusConflict) {
        m_stopFlag.store(true);
        if (m_callback)
            m_callback->onTaskFailed();
        return false;
    }
    m_queue.takeFirstIf(entry);
    deleteServiceTaskRecord(id);
    return status == ResultBase::kSuccess;
}

void DraftAndFolderCloudServiceTaskManager::deleteServiceTaskRecord(qint64 id)
{
    if (id <= 0)
        return;
    // Deleted before the next edit is looked at, so a read of the rows
    // never queues an edit that was already sent.
    DraftAndFolderModifyRecord record;
    record.setId(id);
    CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao()->deleteModifyRecords({&record});
}

void DraftAndFolderCloudServiceTaskManager::stopTasks() { m_stopFlag.store(true); }

void DraftAndFolderCloudServiceTaskManager::restartTasks()
{
    m_stopFlag.store(false);
    executeTask();
}

void DraftAndFolderCloudServiceTaskManager::clearTasks()
{
    stopTasks();
    ++m_retryGeneration;
    m_waitingForServer.store(false);
    QMutexLocker lock(&m_fillMutex);
    m_queue.clear();
    m_windowUserId = -2;
    m_lastQueuedId = 0;
    m_rowsOutside = true;
}

DraftAndFolderCloudServiceTaskManager::Outcome
DraftAndFolderCloudServiceTaskManager::executeEntry(DraftAndFolderModifyRecord* record)
{
    switch (record->getType()) {
    case DraftAndFolderModifyRecord::TYPE_SAVE_FOLDERS:
        return executeSaveFolders(record);
    case DraftAndFolderModifyRecord::TYPE_MOVE_DRAFT_AND_FOLDERS:
        return executeMove(record);
    case DraftAndFolderModifyRecord::TYPE_RENAME_FOLDER:
        return executeRename(record);
    case DraftAndFolderModifyRecord::TYPE_DELETE_DRAFTS:
        return executeDeleteDrafts(record);
    case DraftAndFolderModifyRecord::TYPE_DELETE_FOLDERS:
        return executeDeleteFolders(record);
    default:
        qWarning().noquote() << kEditsTag << "executeTask: unknown edit type" << record->getType();
        return Outcome::Failed;
    }
}

DraftAndFolderCloudServiceTaskManager::Outcome
DraftAndFolderCloudServiceTaskManager::executeSaveFolders(DraftAndFolderModifyRecord* record)
{
    qDebug().noquote() << kEditsTag << "executeTask TYPE_SAVE_FOLDERS";
    const int userId = record->getUserId();
    QList<QJsonObject> folders;
    for (const QJsonValue& value : editsArray(record->getParam1())) {
        const QJsonObject o = value.toObject();
        if (!o.value(QStringLiteral("id")).toString().isEmpty())
            folders.append(o);
    }
    if (folders.isEmpty())
        return Outcome::Done;
    CloudDraftFolderDao* folderDao = CloudDraftDaoManager::instance()->getCloudDraftFolderDao();
    std::vector<std::unique_ptr<RequestBodyCreateFolder>> bodies;
    QList<RequestBodyCreateFolder*> bodyList;
    for (const QJsonObject& o : folders) {
        // The parent is the engine's: a folder made inside a cloud folder
        // is created under that folder's server id.
        const QString parentId = o.value(QStringLiteral("parentId")).toString();
        qint64 remoteParent = 0;
        if (!editsIsTopLevel(parentId)) {
            std::unique_ptr<CloudDraftFolder> parent(folderDao->getCloudDraftFolder(userId, parentId));
            remoteParent = parent ? parent->getRemoteId() : 0;
        }
        auto body = std::make_unique<RequestBodyCreateFolder>();
        body->setName(o.value(QStringLiteral("name")).toString());
        body->setLocalFolderId(o.value(QStringLiteral("id")).toString());
        body->setLocalParentId(parentId);
        body->setParentId(remoteParent);
        qDebug().noquote() << kEditsTag << "-------TYPE_SAVE_FOLDERS------->" << body->name() << body->localFolderId()
                           << body->parentId();
        bodyList.append(body.get());
        bodies.push_back(std::move(body));
    }
    const int folderVersion = CommonParams::instance()->getFolderVersion();
    const int draftListVersion = CommonParams::instance()->getDraftListVersion();
    const qint64 firstParent = bodyList.first()->parentId();
    const CloudDraftReply reply = cloudDraftRequestAndWait([&](NetworkCallable* callable) {
        CloudDraftController::instance()->addFolder(folderVersion, firstParent, bodyList, callable);
    });
    const auto result =
        cloudDraftResult<ResultCloudDraftFolder>(reply, &ModelConvert::jsonStringToResultCloudDraftFolder);
    const EditsCall call = editsCall(reply, result);
    if (call.noAnswer)
        return Outcome::NoAnswer;
    if (call.status == kStatusConflict) {
        // The server has folders of these local ids already: an earlier try
        // was carried out but its answer lost. Nothing is left to create,
        // and stopping here would hold back every later edit; the next list
        // read links the folders.
        qWarning().noquote() << kEditsTag << "TYPE_SAVE_FOLDERS: the folders are on the server already";
        editsOnMain([] { editsReloadAndRefresh(); });
        return Outcome::Done;
    }
    if (!result->isSuccess()) {
        qWarning().noquote() << kEditsTag << "TYPE_SAVE_FOLDERS refused:" << call.status << call.msg;
        return Outcome::Failed;
    }
    const CloudDraftFolderContent* content = result->data();
    const int newVersion = content ? content->version : 0;
    // One new id per folder, or the chain cannot be told apart: then no
    // record is stored, and the next list read brings the folders.
    QList<CloudDraftFolder*> made;
    if (content && content->ids.size() == folders.size()) {
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const QJsonObject& o = folders.at(i);
            auto* folder = new CloudDraftFolder();
            folder->setId(o.value(QStringLiteral("id")).toString());
            folder->setParentId(o.value(QStringLiteral("parentId")).toString());
            folder->setName(o.value(QStringLiteral("name")).toString());
            folder->setCreateTime(editsInt(o, QStringLiteral("createTime")));
            folder->setModifyTime(editsInt(o, QStringLiteral("modifyTime")));
            folder->setIsShow(o.value(QStringLiteral("show")).toBool());
            folder->setUserId(userId);
            folder->setRemoteId(content->ids.at(i));
            folder->setRemoteParentId(i == 0 ? firstParent : content->ids.at(i - 1));
            made.append(folder);
        }
    }
    editsOnMain([&] {
        if (!made.isEmpty())
            CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders(made);
        if (CloudDraftImplManager* manager = editsManager())
            manager->saveNewDraftCloudVersion(newVersion, draftListVersion);
        editsReloadAndRefresh();
    });
    qDeleteAll(made);
    return Outcome::Done;
}

DraftAndFolderCloudServiceTaskManager::Outcome
DraftAndFolderCloudServiceTaskManager::executeMove(DraftAndFolderModifyRecord* record)
{
    qDebug().noquote() << kEditsTag << "executeTask TYPE_MOVE_DRAFT_AND_FOLDERS";
    const int userId = record->getUserId();
    const QString targetId = record->getParam3();
    CloudDraftDaoManager* daos = CloudDraftDaoManager::instance();
    QList<qint64> draftIds;
    QStringList localDraftIds;
    for (const QJsonValue& value : editsArray(record->getParam1())) {
        const QJsonObject o = value.toObject();
        localDraftIds.append(o.value(QStringLiteral("draftId")).toString());
        const qint64 remote = editsInt(o, QStringLiteral("remoteDraftId"));
        if (remote != 0)
            draftIds.append(remote);
    }
    QList<qint64> folderIds;
    QStringList localFolderIds;
    for (const QJsonValue& value : editsArray(record->getParam2())) {
        const QJsonObject o = value.toObject();
        const QString id = o.value(QStringLiteral("id")).toString();
        localFolderIds.append(id);
        // The folder may have got its server id since the edit was queued.
        std::unique_ptr<CloudDraftFolder> stored(daos->getCloudDraftFolderDao()->getCloudDraftFolder(userId, id));
        const qint64 remote = stored ? stored->getRemoteId() : editsInt(o, QStringLiteral("remoteId"));
        if (remote != 0)
            folderIds.append(remote);
    }
    // The server kept the old places: so do the local records, unless they
    // were moved again since.
    auto undoLocalMove = [&] {
        const QJsonObject previous = editsObject(record->getParam4());
        const QJsonObject oldDraftParents = previous.value(QStringLiteral("drafts")).toObject();
        const QJsonObject oldFolderParents = previous.value(QStringLiteral("folders")).toObject();
        editsOnMain([&] {
            QList<CloudDraft*> drafts;
            for (const QString& id : localDraftIds) {
                CloudDraft* draft = daos->getCloudDraftDao()->getCloudDraft(userId, id);
                if (draft && draft->getParentId() == targetId && oldDraftParents.contains(id)) {
                    draft->setParentId(oldDraftParents.value(id).toString());
                    drafts.append(draft);
                } else {
                    delete draft;
                }
            }
            QList<CloudDraftFolder*> folders;
            for (const QString& id : localFolderIds) {
                CloudDraftFolder* folder = daos->getCloudDraftFolderDao()->getCloudDraftFolder(userId, id);
                if (folder && folder->getParentId() == targetId && oldFolderParents.contains(id)) {
                    folder->setParentId(oldFolderParents.value(id).toString());
                    folders.append(folder);
                } else {
                    delete folder;
                }
            }
            if (!drafts.isEmpty())
                daos->getCloudDraftDao()->insertOrUpdateCloudDrafts(drafts);
            if (!folders.isEmpty())
                daos->getCloudDraftFolderDao()->insertOrUpdateDraftFolders(folders);
            qDeleteAll(drafts);
            qDeleteAll(folders);
            editsReloadAndRefresh();
        });
    };
    qint64 serverTarget = 0;
    if (!editsIsTopLevel(targetId)) {
        std::unique_ptr<CloudDraftFolder> target(daos->getCloudDraftFolderDao()->getCloudDraftFolder(userId, targetId));
        serverTarget = target ? target->getRemoteId() : 0;
        if (serverTarget == 0) {
            // Sending 0 would move the items to the top level on the server;
            // not sending leaves them where they were there, so here too.
            qWarning().noquote() << kEditsTag << "TYPE_MOVE_DRAFT_AND_FOLDERS: the target" << targetId
                                 << "is not on the server";
            undoLocalMove();
            return Outcome::Failed;
        }
    }
    if (draftIds.isEmpty() && folderIds.isEmpty())
        return Outcome::Done;
    const int folderVersion = CommonParams::instance()->getFolderVersion();
    const int draftListVersion = CommonParams::instance()->getDraftListVersion();
    const CloudDraftReply reply = cloudDraftRequestAndWait([&](NetworkCallable* callable) {
        CloudDraftController::instance()->moveFolderAndDraft(userId, folderIds, draftIds, serverTarget,
                                                             draftListVersion, folderVersion, callable);
    });
    const auto result =
        cloudDraftResult<ResultMoveDraftAndFolder>(reply, &ModelConvert::jsonStringToResultMoveDraftAndFolder);
    const EditsCall call = editsCall(reply, result);
    if (call.noAnswer)
        return Outcome::NoAnswer;
    if (call.status == kStatusConflict)
        return Outcome::Conflict;
    if (!result->isSuccess()) {
        qWarning().noquote() << kEditsTag << "TYPE_MOVE_DRAFT_AND_FOLDERS refused:" << call.status << call.msg;
        undoLocalMove();
        return Outcome::Failed;
    }
    const RemoteVersionInfo* versions = result->data();
    const int newFolderVersion = versions ? versions->folderVersion() : 0;
    const int newDraftListVersion = versions ? versions->draftListVersion() : 0;
    editsOnMain([&] {
        if (versions) {
            QList<CloudDraftFolder*> folders;
            for (const QString& id : localFolderIds) {
                if (CloudDraftFolder* folder = daos->getCloudDraftFolderDao()->getCloudDraftFolder(userId, id)) {
                    folder->setRemoteParentId(serverTarget);
                    folder->setParentId(targetId);
                    folders.append(folder);
                }
            }
            QList<CloudDraft*> drafts;
            for (const QString& id : localDraftIds) {
                if (CloudDraft* draft = daos->getCloudDraftDao()->getCloudDraft(userId, id)) {
                    draft->setRemoteParentId(serverTarget);
                    draft->setParentId(targetId);
                    drafts.append(draft);
                }
            }
            if (!folders.isEmpty())
                daos->getCloudDraftFolderDao()->insertOrUpdateDraftFolders(folders);
            if (!drafts.isEmpty())
                daos->getCloudDraftDao()->insertOrUpdateCloudDrafts(drafts);
            qDeleteAll(folders);
            qDeleteAll(drafts);
            if (CloudDraftImplManager* manager = editsManager())
                manager->saveNewDraftCloudVersion(newFolderVersion, newDraftListVersion);
        }
        editsReloadAndRefresh();
    });
    return Outcome::Done;
}

DraftAndFolderCloudServiceTaskManager::Outcome
DraftAndFolderCloudServiceTaskManager::executeRename(DraftAndFolderModifyRecord* record)
{
    qDebug().noquote() << kEditsTag << "executeTask TYPE_RENAME_FOLDER";
    const int userId = record->getUserId();
    const QJsonObject o = editsObject(record->getParam1());
    const QString id = o.value(QStringLiteral("id")).toString();
    const QString newName = record->getParam2();
    const QString oldName = record->getParam3();
    CloudDraftFolderDao* folderDao = CloudDraftDaoManager::instance()->getCloudDraftFolderDao();
    qint64 remoteId = editsInt(o, QStringLiteral("remoteId"));
    {
        std::unique_ptr<CloudDraftFolder> stored(folderDao->getCloudDraftFolder(userId, id));
        if (stored && stored->getRemoteId() != 0)
            remoteId = stored->getRemoteId();
    }
    if (remoteId == 0)
        return Outcome::Done;
    const int folderVersion = CommonParams::instance()->getFolderVersion();
    const CloudDraftReply reply = cloudDraftRequestAndWait([&](NetworkCallable* callable) {
        CloudDraftController::instance()->renameFolder(userId, newName, QString::number(folderVersion),
                                                       QString::number(remoteId), callable);
    });
    const auto result =
        cloudDraftResult<ResultCloudDraftFolder>(reply, &ModelConvert::jsonStringToResultCloudDraftFolder);
    const EditsCall call = editsCall(reply, result);
    if (call.noAnswer)
        return Outcome::NoAnswer;
    if (call.status == kStatusConflict)
        return Outcome::Conflict;
    const bool success = result->isSuccess();
    if (!success)
        qWarning().noquote() << kEditsTag << "TYPE_RENAME_FOLDER refused:" << call.status << call.msg;
    // A refused rename gives the folder its old name back, unless it was
    // renamed again since.
    const QString shown = success ? newName : oldName;
    if (!success && oldName.isEmpty())
        return Outcome::Failed;
    editsOnMain([&] {
        std::unique_ptr<CloudDraftFolder> folder(folderDao->getCloudDraftFolder(userId, id));
        if (folder && (success || folder->getName() == newName)) {
            folder->setName(shown);
            folderDao->insertOrUpdateDraftFolders({folder.get()});
            if (CloudDraftImplManager* manager = editsManager())
                manager->folderNameChange(id, shown);
        }
    });
    return success ? Outcome::Done : Outcome::Failed;
}

DraftAndFolderCloudServiceTaskManager::Outcome
DraftAndFolderCloudServiceTaskManager::executeDeleteDrafts(DraftAndFolderModifyRecord* record)
{
    qDebug().noquote() << kEditsTag << "executeTask TYPE_DELETE_DRAFTS";
    const int userId = record->getUserId();
    CloudDraftDao* draftDao = CloudDraftDaoManager::instance()->getCloudDraftDao();
    QStringList taskDraftIds;
    for (const QJsonValue& value : editsArray(record->getParam1()))
        taskDraftIds.append(value.toObject().value(QStringLiteral("draftId")).toString());
    // Only drafts still marked deleted are sent: one restored since stays.
    QList<qint64> serverIds;
    QStringList localIds;
    editsOnMain([&] {
        for (const QString& id : taskDraftIds) {
            std::unique_ptr<CloudDraft> stored(draftDao->getDeletedCloudDraft(userId, id));
            if (stored && stored->getIsDelete() && stored->getRemoteDraftId() != 0) {
                serverIds.append(stored->getRemoteDraftId());
                localIds.append(id);
            }
        }
    });
    if (serverIds.isEmpty())
        return Outcome::Done;
    const int draftListVersion = CommonParams::instance()->getDraftListVersion();
    const CloudDraftReply reply = cloudDraftRequestAndWait([&](NetworkCallable* callable) {
        CloudDraftController::instance()->delDraftV2(userId, draftListVersion, serverIds, callable);
    });
    const auto result =
        cloudDraftResult<ResultMoveDraftAndFolder>(reply, &ModelConvert::jsonStringToResultMoveDraftAndFolder);
    const EditsCall call = editsCall(reply, result);
    if (call.noAnswer)
        return Outcome::NoAnswer;
    if (call.status == kStatusConflict)
        return Outcome::Conflict;
    const bool success = result->isSuccess();
    const RemoteVersionInfo* versions = result->data();
    editsOnMain([&] {
        CloudDraftImplManager* manager = editsManager();
        QList<CloudDraft*> drafts;
        for (const QString& id : localIds) {
            if (CloudDraft* draft = draftDao->getDeletedCloudDraft(userId, id))
                drafts.append(draft);
        }
        if (success) {
            if (manager) {
                manager->deleteLocalCloudDrafts(drafts);
                manager->deleteCloudDrafts(localIds, true);
                if (versions)
                    manager->saveNewDraftCloudVersion(versions->folderVersion(), versions->draftListVersion());
                manager->refreshLocalCloudDraftAndFolders(serverIds, {});
            }
        } else {
            qWarning().noquote() << kEditsTag << "TYPE_DELETE_DRAFTS refused:" << call.status << call.msg;
            // The drafts are still on the server: show them again.
            for (CloudDraft* draft : std::as_const(drafts))
                draft->setIsDelete(false);
            if (!drafts.isEmpty())
                draftDao->insertOrUpdateCloudDrafts(drafts);
            if (manager)
                manager->deleteCloudDrafts(localIds, false);
        }
        qDeleteAll(drafts);
        editsReloadAndRefresh();
    });
    return success ? Outcome::Done : Outcome::Failed;
}

DraftAndFolderCloudServiceTaskManager::Outcome
DraftAndFolderCloudServiceTaskManager::executeDeleteFolders(DraftAndFolderModifyRecord* record)
{
    qDebug().noquote() << kEditsTag << "executeTask TYPE_DELETE_FOLDERS";
    const int userId = record->getUserId();
    CloudDraftFolderDao* folderDao = CloudDraftDaoManager::instance()->getCloudDraftFolderDao();
    QStringList ids;
    for (const QJsonValue& value : editsArray(record->getParam1()))
        ids.append(value.toObject().value(QStringLiteral("id")).toString());
    QList<qint64> serverIds;
    QStringList neverSent;
    for (const QString& id : std::as_const(ids)) {
        std::unique_ptr<CloudDraftFolder> stored(folderDao->getDeletedCloudDraftFolder(userId, id));
        if (!stored || !stored->getIsDelete())
            continue;
        if (stored->getRemoteId() != 0)
            serverIds.append(stored->getRemoteId());
        else
            neverSent.append(id);
    }
    // A folder the server never had has nothing to delete there.
    if (!neverSent.isEmpty())
        folderDao->deleteCloudDraftFoldersByIds(neverSent);
    if (serverIds.isEmpty())
        return Outcome::Done;
    const int folderVersion = CommonParams::instance()->getFolderVersion();
    const CloudDraftReply reply = cloudDraftRequestAndWait([&](NetworkCallable* callable) {
        CloudDraftController::instance()->delFolder(userId, folderVersion, serverIds, callable);
    });
    const auto result =
        cloudDraftResult<ResultMoveDraftAndFolder>(reply, &ModelConvert::jsonStringToResultMoveDraftAndFolder);
    const EditsCall call = editsCall(reply, result);
    if (call.noAnswer)
        return Outcome::NoAnswer;
    if (call.status == kStatusConflict)
        return Outcome::Conflict;
    const bool success = result->isSuccess();
    const RemoteVersionInfo* versions = result->data();
    editsOnMain([&] {
        CloudDraftImplManager* manager = editsManager();
        if (success) {
            folderDao->deleteCloudDraftFoldersByIds(ids);
            if (manager) {
                if (versions)
                    manager->saveNewDraftCloudVersion(versions->folderVersion(), versions->draftListVersion());
                manager->refreshLocalCloudDraftAndFolders({}, serverIds);
            }
        } else {
            qWarning().noquote() << kEditsTag << "TYPE_DELETE_FOLDERS refused:" << call.status << call.msg;
            // The folders are still on the server: show them again.
            QList<CloudDraftFolder*> folders;
            for (const QString& id : std::as_const(ids)) {
                if (CloudDraftFolder* folder = folderDao->getDeletedCloudDraftFolder(userId, id)) {
                    folder->setIsDelete(false);
                    folders.append(folder);
                }
            }
            if (!folders.isEmpty())
                folderDao->insertOrUpdateDraftFolders(folders);
            qDeleteAll(folders);
        }
        editsReloadAndRefresh();
    });
    return success ? Outcome::Done : Outcome::Failed;
}

} // namespace orv::app
