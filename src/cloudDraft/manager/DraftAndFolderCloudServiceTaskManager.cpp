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

#include <algorithm>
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
    // HTTP 401: the session ran out; the edit waits for a new sign-in.
    bool sessionRefused = false;
    int status = 0;
    QString msg;
    // The server's own words on a failed reply, when its body said any.
    QString said;
};

const QString kEditsNoAnswer = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "服务器没有应答"));

// A server that failed on its side and said why is shown with its words.
QString editsNoAnswerText(const EditsCall& call) { return call.said.isEmpty() ? kEditsNoAnswer : call.said; }

template <class R>
EditsCall editsCall(const CloudDraftReply& reply, const std::unique_ptr<R>& result)
{
    EditsCall call;
    call.sessionRefused = !reply.ok && reply.httpStatus == 401;
    call.noAnswer = !reply.ok && !call.sessionRefused && (reply.httpStatus <= 0 || reply.httpStatus >= 500);
    call.status = result->status();
    call.msg = result->msg();
    // A refusal's own words, when its body is the envelope.
    if (!reply.ok) {
        call.said =
            QJsonDocument::fromJson(reply.body.toUtf8()).object().value(QStringLiteral("msg")).toString().trimmed();
        if (!call.said.isEmpty())
            call.msg = call.said;
    }
    return call;
}

const QString kEditsRecordsUnread = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "本地记录无法读取"));
const QString kEditsWaitsBehind = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "等待前面搁置的修改"));
const QString kEditsTargetNotInCloud = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "目标文件夹还不在云端"));
const QString kEditsSetAsideNotice = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "有云端修改未能完成，已搁置，可重试或放弃"));

// The local ids of the folders and drafts an edit touches.
QSet<QString> editsTouchedIds(const DraftAndFolderModifyRecord* record)
{
    QSet<QString> ids;
    auto add = [&ids](const QString& id) {
        if (!id.isEmpty() && id != kEditsRootId)
            ids.insert(id);
    };
    auto addAll = [&](const QString& json, const QString& key) {
        for (const QJsonValue& value : editsArray(json))
            add(value.toObject().value(key).toString());
    };
    switch (record->getType()) {
    case DraftAndFolderModifyRecord::TYPE_SAVE_FOLDERS:
        addAll(record->getParam1(), QStringLiteral("id"));
        break;
    case DraftAndFolderModifyRecord::TYPE_MOVE_DRAFT_AND_FOLDERS:
        addAll(record->getParam1(), QStringLiteral("draftId"));
        addAll(record->getParam2(), QStringLiteral("id"));
        add(record->getParam3());
        break;
    case DraftAndFolderModifyRecord::TYPE_RENAME_FOLDER:
        add(editsObject(record->getParam1()).value(QStringLiteral("id")).toString());
        break;
    case DraftAndFolderModifyRecord::TYPE_DELETE_DRAFTS:
        addAll(record->getParam1(), QStringLiteral("draftId"));
        break;
    case DraftAndFolderModifyRecord::TYPE_DELETE_FOLDERS:
        addAll(record->getParam1(), QStringLiteral("id"));
        break;
    default:
        break;
    }
    return ids;
}

// The names of the entries of a JSON list, joined for the user.
QString editsNames(const QString& json, const QString& key)
{
    QStringList names;
    for (const QJsonValue& value : editsArray(json)) {
        const QString name = value.toObject().value(key).toString();
        if (!name.isEmpty())
            names << QStringLiteral("「%1」").arg(name);
    }
    return names.join(QStringLiteral("、"));
}

// The edit in words, for the user.
QString editsDescription(const DraftAndFolderModifyRecord* record)
{
    switch (record->getType()) {
    case DraftAndFolderModifyRecord::TYPE_SAVE_FOLDERS:
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "新建文件夹%1")).arg(editsNames(record->getParam1(), QStringLiteral("name")));
    case DraftAndFolderModifyRecord::TYPE_MOVE_DRAFT_AND_FOLDERS: {
        const int count = int(editsArray(record->getParam1()).size() + editsArray(record->getParam2()).size());
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "移动 %1 项")).arg(count);
    }
    case DraftAndFolderModifyRecord::TYPE_RENAME_FOLDER: {
        const QString old = record->getParam3().isEmpty()
                                ? editsObject(record->getParam1()).value(QStringLiteral("name")).toString()
                                : record->getParam3();
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文件夹「%1」改名为「%2」")).arg(old, record->getParam2());
    }
    case DraftAndFolderModifyRecord::TYPE_DELETE_DRAFTS:
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "删除云端草稿%1")).arg(editsNames(record->getParam1(), QStringLiteral("title")));
    case DraftAndFolderModifyRecord::TYPE_DELETE_FOLDERS:
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "删除云端文件夹%1")).arg(editsNames(record->getParam1(), QStringLiteral("name")));
    default:
        return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云端修改"));
    }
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
    // Signed in again after the session ran out: the edit the server refused
    // for it goes first, then the rest.
    connect(session, &UserHelper::sessionRenewed, this, [this] {
        if (!m_waitingForSession.exchange(false))
            return;
        qInfo().noquote() << kEditsTag << "signed in again; the edits go on";
        m_stopFlag.store(false);
        executeTask();
    });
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
    emit pendingEditsChanged();
    executeTask();
}

bool DraftAndFolderCloudServiceTaskManager::hasPendingEdits()
{
    return m_queue.size() > 0;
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
    // Nothing goes while the stop flag is up, nor before a new sign-in when
    // the server refused the session.
    if (m_stopFlag.load() || m_waitingForSession.load())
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
        if (m_rereadRows.exchange(false)) {
            // Edits were put back: the window is read again from the rows,
            // so they go in their place, oldest first.
            QMutexLocker lock(&m_fillMutex);
            m_queue.clear();
            m_lastQueuedId = 0;
            m_rowsOutside = true;
        }
        refillFromRows();
        const BlockingQueue::Element entry = m_queue.peekFirst();
        if (!entry) {
            // An edit added while this run ends is still replayed: either
            // this run sees it here or executeTask starts the next one.
            m_running.store(false);
            bool more = false;
            {
                QMutexLocker lock(&m_fillMutex);
                more = m_queue.size() > 0 || m_rowsOutside || m_rereadRows.load();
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
        // An edit of the folders or drafts of an edit set aside waits behind
        // it: sent alone it could undo or contradict it.
        if (const qint64 blocker = blockerOf(record)) {
            setAside(entry, record, 0, kEditsWaitsBehind, blocker);
            continue;
        }
        Outcome outcome = Outcome::Refused;
        m_failureStatus = 0;
        m_failureMessage.clear();
        try {
            outcome = executeEntry(record);
        } catch (const std::exception& e) {
            qWarning().noquote() << kEditsTag << "executeTask: the edit failed:" << e.what();
            outcome = failed(Outcome::Refused, 0, QString::fromUtf8(e.what()));
        } catch (...) {
            qWarning().noquote() << kEditsTag << "executeTask: the edit failed";
            outcome = failed(Outcome::Refused, 0, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未知错误")));
        }
        const qint64 id = record->getId();
        bool endRun = false;
        switch (outcome) {
        case Outcome::Done:
            m_attempts.remove(id);
            m_retryDelayMs.store(m_retryFirstMs.load());
            handleTaskResult(entry, ResultBase::kSuccess);
            break;
        case Outcome::Refused:
            // The server said no: shown to the user before anything is
            // undone; the edits behind it go on.
            m_attempts.remove(id);
            m_retryDelayMs.store(m_retryFirstMs.load());
            setAside(entry, record, m_failureStatus, m_failureMessage, 0);
            break;
        case Outcome::Conflict:
        case Outcome::NoAnswer: {
            const int tries = ++m_attempts[id];
            if (tries >= m_attemptLimit.load()) {
                m_attempts.remove(id);
                m_retryDelayMs.store(m_retryFirstMs.load());
                setAside(entry, record, m_failureStatus, m_failureMessage, 0);
                break;
            }
            if (outcome == Outcome::Conflict) {
                // The stored versions are behind the server's: the lists
                // are read again before the next try.
                CloudDraftImplManager::runOnMainThread([] {
                    if (CloudDraftImplManager* manager = editsManager())
                        manager->getDraftAndFolders();
                });
            }
            // The edit stays first, as its row, and is tried again later.
            m_waitingForServer.store(true);
            scheduleRetry();
            endRun = true;
            break;
        }
        case Outcome::SessionRefused:
            // Kept as it is until the user signs in again; then it goes.
            qWarning().noquote() << kEditsTag << "the session was refused; the edits wait for a new sign-in";
            m_waitingForSession.store(true);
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

DraftAndFolderCloudServiceTaskManager::Outcome
DraftAndFolderCloudServiceTaskManager::failed(Outcome outcome, int status, const QString& message)
{
    m_failureStatus = status;
    m_failureMessage = message;
    return outcome;
}

void DraftAndFolderCloudServiceTaskManager::setAttemptLimit(int attempts) { m_attemptLimit.store(qMax(1, attempts)); }

qint64 DraftAndFolderCloudServiceTaskManager::blockerOf(const DraftAndFolderModifyRecord* record)
{
    const QSet<QString> mine = editsTouchedIds(record);
    if (mine.isEmpty())
        return 0;
    QMutexLocker lock(&m_asideMutex);
    if (m_asideUserId != record->getUserId()) {
        m_aside.clear();
        const QList<DraftAndFolderModifyRecord*> aside =
            CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao()->getSetAsideRecords(record->getUserId());
        for (const DraftAndFolderModifyRecord* other : aside)
            m_aside.append({other->getId(), editsTouchedIds(other),
                            qint64(editsObject(other->getParam5()).value(QStringLiteral("after")).toDouble())});
        qDeleteAll(aside);
        m_asideUserId = record->getUserId();
    }
    for (const AsideEdit& other : std::as_const(m_aside)) {
        if (other.id < record->getId() && other.touched.intersects(mine))
            // Waits behind the edit the chain began with.
            return other.first > 0 ? other.first : other.id;
    }
    return 0;
}

void DraftAndFolderCloudServiceTaskManager::forgetSetAside()
{
    QMutexLocker lock(&m_asideMutex);
    m_asideUserId = 0;
    m_aside.clear();
}

void DraftAndFolderCloudServiceTaskManager::setAside(const BlockingQueue::Element& entry,
                                                     DraftAndFolderModifyRecord* record, int status,
                                                     const QString& message, qint64 after)
{
    const QString shown = message.isEmpty() ? kEditsNoAnswer : message;
    qWarning().noquote() << kEditsTag << "set aside:" << editsDescription(record) << status << shown;
    QJsonObject why{{QStringLiteral("status"), status}, {QStringLiteral("msg"), shown}};
    if (after > 0)
        why.insert(QStringLiteral("after"), double(after));
    const QString note = QString::fromUtf8(QJsonDocument(why).toJson(QJsonDocument::Compact));
    if (record->getId() <= 0
        || !CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao()->setParam5(record->getId(), note)) {
        qWarning().noquote() << kEditsTag << "set aside: the edit's row could not be marked";
    } else {
        QMutexLocker lock(&m_asideMutex);
        if (m_asideUserId == record->getUserId()) {
            // In id order, as the rows are read.
            auto at = std::find_if(m_aside.begin(), m_aside.end(),
                                   [&](const AsideEdit& e) { return e.id >= record->getId(); });
            if (at != m_aside.end() && at->id == record->getId())
                at = m_aside.erase(at);
            m_aside.insert(at, {record->getId(), editsTouchedIds(record), after});
        }
    }
    m_queue.takeFirstIf(entry);
    emit pendingEditsChanged();
    announceSetAside(after > 0 ? QString() : kEditsSetAsideNotice);
}

void DraftAndFolderCloudServiceTaskManager::announceSetAside(const QString& message)
{
    QPointer<DraftAndFolderCloudServiceTaskManager> self(this);
    CloudDraftImplManager::runOnMainThread([self, message] {
        if (!self)
            return;
        emit self->setAsideEditsChanged();
        if (CloudDraftImplManager* manager = editsManager(); manager && !message.isEmpty())
            emit manager->syncProblem(message);
    });
}

QVariantList DraftAndFolderCloudServiceTaskManager::setAsideEdits()
{
    QVariantList out;
    const int userId = CommonParams::instance()->getUserId();
    if (userId <= 0)
        return out;
    const QList<DraftAndFolderModifyRecord*> aside =
        CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao()->getSetAsideRecords(userId);
    for (const DraftAndFolderModifyRecord* record : aside) {
        const QJsonObject why = editsObject(record->getParam5());
        out.append(QVariantMap{{QStringLiteral("id"), record->getId()},
                               {QStringLiteral("type"), record->getType()},
                               {QStringLiteral("what"), editsDescription(record)},
                               {QStringLiteral("status"), why.value(QStringLiteral("status")).toInt()},
                               {QStringLiteral("message"), why.value(QStringLiteral("msg")).toString()},
                               {QStringLiteral("waiting"), why.contains(QStringLiteral("after"))}});
    }
    qDeleteAll(aside);
    return out;
}

bool DraftAndFolderCloudServiceTaskManager::retrySetAside(qint64 id)
{
    const int userId = CommonParams::instance()->getUserId();
    DraftCloudServiceRecordDao* dao = CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao();
    const QList<DraftAndFolderModifyRecord*> aside = dao->getSetAsideRecords(userId);
    bool found = false;
    for (const DraftAndFolderModifyRecord* record : aside) {
        const qint64 after = qint64(editsObject(record->getParam5()).value(QStringLiteral("after")).toDouble());
        if (record->getId() == id || after == id) {
            dao->setParam5(record->getId(), QString());
            found = found || record->getId() == id;
        }
    }
    qDeleteAll(aside);
    forgetSetAside();
    if (!found)
        return false;
    m_rereadRows.store(true);
    emit setAsideEditsChanged();
    executeTask();
    return true;
}

bool DraftAndFolderCloudServiceTaskManager::discardSetAside(qint64 id)
{
    DraftCloudServiceRecordDao* dao = CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao();
    std::unique_ptr<DraftAndFolderModifyRecord> record(dao->getModifyRecord(id));
    if (!record || record->getUserId() != CommonParams::instance()->getUserId()
        || editsObject(record->getParam5()).isEmpty())
        return false;
    qInfo().noquote() << kEditsTag << "discarded:" << editsDescription(record.get());
    undoEdit(record.get());
    deleteServiceTaskRecord(id);
    // What waited behind it goes on its own now.
    const QList<DraftAndFolderModifyRecord*> aside = dao->getSetAsideRecords(record->getUserId());
    bool released = false;
    for (const DraftAndFolderModifyRecord* other : aside) {
        if (qint64(editsObject(other->getParam5()).value(QStringLiteral("after")).toDouble()) == id) {
            dao->setParam5(other->getId(), QString());
            released = true;
        }
    }
    qDeleteAll(aside);
    forgetSetAside();
    emit setAsideEditsChanged();
    if (released) {
        m_rereadRows.store(true);
        executeTask();
    }
    return true;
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
    m_queue.takeFirstIf(entry);
    deleteServiceTaskRecord(id);
    emit pendingEditsChanged();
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
    QMutexLocker lock(&m_asideMutex);
    m_aside.removeIf([id](const AsideEdit& e) { return e.id == id; });
}

void DraftAndFolderCloudServiceTaskManager::stopTasks() { m_stopFlag.store(true); }

void DraftAndFolderCloudServiceTaskManager::restartTasks()
{
    m_stopFlag.store(false);
    m_waitingForSession.store(false);
    executeTask();
}

void DraftAndFolderCloudServiceTaskManager::clearTasks()
{
    stopTasks();
    ++m_retryGeneration;
    m_waitingForServer.store(false);
    forgetSetAside();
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
        return failed(Outcome::Refused, 0, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未知的修改")));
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
    if (call.sessionRefused)
        return Outcome::SessionRefused;
    if (call.noAnswer)
        return failed(Outcome::NoAnswer, call.status, editsNoAnswerText(call));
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
        return failed(Outcome::Refused, call.status, call.msg);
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
        const QString id = o.value(QStringLiteral("draftId")).toString();
        localDraftIds.append(id);
        // As for folders: the stored record may know the server id by now.
        std::unique_ptr<CloudDraft> stored(daos->getCloudDraftDao()->getCloudDraft(userId, id));
        const qint64 remote = stored && stored->getRemoteDraftId() != 0 ? stored->getRemoteDraftId()
                                                                          : editsInt(o, QStringLiteral("remoteDraftId"));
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
    qint64 serverTarget = 0;
    if (!editsIsTopLevel(targetId)) {
        std::unique_ptr<CloudDraftFolder> target(daos->getCloudDraftFolderDao()->getCloudDraftFolder(userId, targetId));
        serverTarget = target ? target->getRemoteId() : 0;
        if (serverTarget == 0) {
            // Sending 0 would move the items to the top level on the server;
            // not sending leaves them where they were there, so here too.
            qWarning().noquote() << kEditsTag << "TYPE_MOVE_DRAFT_AND_FOLDERS: the target" << targetId
                                 << "is not on the server";
            return failed(Outcome::Refused, 0, kEditsTargetNotInCloud);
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
    if (call.sessionRefused)
        return Outcome::SessionRefused;
    if (call.noAnswer)
        return failed(Outcome::NoAnswer, call.status, editsNoAnswerText(call));
    if (call.status == kStatusConflict)
        return failed(Outcome::Conflict, call.status, call.msg);
    if (!result->isSuccess()) {
        qWarning().noquote() << kEditsTag << "TYPE_MOVE_DRAFT_AND_FOLDERS refused:" << call.status << call.msg;
        return failed(Outcome::Refused, call.status, call.msg);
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
    if (call.sessionRefused)
        return Outcome::SessionRefused;
    if (call.noAnswer)
        return failed(Outcome::NoAnswer, call.status, editsNoAnswerText(call));
    if (call.status == kStatusConflict)
        return failed(Outcome::Conflict, call.status, call.msg);
    if (!result->isSuccess()) {
        qWarning().noquote() << kEditsTag << "TYPE_RENAME_FOLDER refused:" << call.status << call.msg;
        return failed(Outcome::Refused, call.status, call.msg);
    }
    editsOnMain([&] {
        std::unique_ptr<CloudDraftFolder> folder(folderDao->getCloudDraftFolder(userId, id));
        if (folder) {
            folder->setName(newName);
            folderDao->insertOrUpdateDraftFolders({folder.get()});
            if (CloudDraftImplManager* manager = editsManager())
                manager->folderNameChange(id, newName);
        }
    });
    return Outcome::Done;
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
    // A record that cannot be read says neither: the edit waits, as for a
    // server that does not answer, rather than going unsent.
    QList<qint64> serverIds;
    QStringList localIds;
    bool unread = false;
    editsOnMain([&] {
        for (const QString& id : taskDraftIds) {
            bool failed = false;
            std::unique_ptr<CloudDraft> stored(draftDao->getDeletedCloudDraft(userId, id, &failed));
            unread = unread || failed;
            if (stored && stored->getIsDelete() && stored->getRemoteDraftId() != 0) {
                serverIds.append(stored->getRemoteDraftId());
                localIds.append(id);
            }
        }
    });
    if (unread)
        return failed(Outcome::NoAnswer, 0, kEditsRecordsUnread);
    if (serverIds.isEmpty())
        return Outcome::Done;
    const int draftListVersion = CommonParams::instance()->getDraftListVersion();
    const CloudDraftReply reply = cloudDraftRequestAndWait([&](NetworkCallable* callable) {
        CloudDraftController::instance()->delDraftV2(userId, draftListVersion, serverIds, callable);
    });
    const auto result =
        cloudDraftResult<ResultMoveDraftAndFolder>(reply, &ModelConvert::jsonStringToResultMoveDraftAndFolder);
    const EditsCall call = editsCall(reply, result);
    if (call.sessionRefused)
        return Outcome::SessionRefused;
    if (call.noAnswer)
        return failed(Outcome::NoAnswer, call.status, editsNoAnswerText(call));
    if (call.status == kStatusConflict)
        return failed(Outcome::Conflict, call.status, call.msg);
    if (!result->isSuccess()) {
        qWarning().noquote() << kEditsTag << "TYPE_DELETE_DRAFTS refused:" << call.status << call.msg;
        return failed(Outcome::Refused, call.status, call.msg);
    }
    const RemoteVersionInfo* versions = result->data();
    editsOnMain([&] {
        CloudDraftImplManager* manager = editsManager();
        QList<CloudDraft*> drafts;
        for (const QString& id : localIds) {
            if (CloudDraft* draft = draftDao->getDeletedCloudDraft(userId, id))
                drafts.append(draft);
        }
        if (manager) {
            manager->deleteLocalCloudDrafts(drafts);
            manager->deleteCloudDrafts(localIds, true);
            if (versions)
                manager->saveNewDraftCloudVersion(versions->folderVersion(), versions->draftListVersion());
            manager->refreshLocalCloudDraftAndFolders(serverIds, {});
        }
        qDeleteAll(drafts);
        editsReloadAndRefresh();
    });
    return Outcome::Done;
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
        // As for drafts: an unread record holds the edit back.
        bool unread = false;
        std::unique_ptr<CloudDraftFolder> stored(folderDao->getDeletedCloudDraftFolder(userId, id, &unread));
        if (unread)
            return failed(Outcome::NoAnswer, 0, kEditsRecordsUnread);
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
    if (call.sessionRefused)
        return Outcome::SessionRefused;
    if (call.noAnswer)
        return failed(Outcome::NoAnswer, call.status, editsNoAnswerText(call));
    if (call.status == kStatusConflict)
        return failed(Outcome::Conflict, call.status, call.msg);
    if (!result->isSuccess()) {
        qWarning().noquote() << kEditsTag << "TYPE_DELETE_FOLDERS refused:" << call.status << call.msg;
        return failed(Outcome::Refused, call.status, call.msg);
    }
    const RemoteVersionInfo* versions = result->data();
    editsOnMain([&] {
        folderDao->deleteCloudDraftFoldersByIds(ids);
        if (CloudDraftImplManager* manager = editsManager()) {
            if (versions)
                manager->saveNewDraftCloudVersion(versions->folderVersion(), versions->draftListVersion());
            manager->refreshLocalCloudDraftAndFolders({}, serverIds);
        }
        editsReloadAndRefresh();
    });
    return Outcome::Done;
}

DraftAndFolderCloudServiceTaskManager::PendingFolderEdits
DraftAndFolderCloudServiceTaskManager::pendingFolderEdits(int userId)
{
    PendingFolderEdits pending;
    DraftCloudServiceRecordDao* dao = CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao();
    QList<DraftAndFolderModifyRecord*> rows = dao->getModifyRecords(userId, 0);
    rows += dao->getSetAsideRecords(userId);
    std::sort(rows.begin(), rows.end(),
              [](const DraftAndFolderModifyRecord* a, const DraftAndFolderModifyRecord* b) { return a->getId() < b->getId(); });
    for (const DraftAndFolderModifyRecord* row : std::as_const(rows)) {
        switch (row->getType()) {
        case DraftAndFolderModifyRecord::TYPE_RENAME_FOLDER:
            pending.names.insert(editsObject(row->getParam1()).value(QStringLiteral("id")).toString(), row->getParam2());
            break;
        case DraftAndFolderModifyRecord::TYPE_MOVE_DRAFT_AND_FOLDERS:
            for (const QJsonValue& value : editsArray(row->getParam2()))
                pending.parents.insert(value.toObject().value(QStringLiteral("id")).toString(), row->getParam3());
            break;
        case DraftAndFolderModifyRecord::TYPE_DELETE_FOLDERS:
            for (const QJsonValue& value : editsArray(row->getParam1()))
                pending.deleted.insert(value.toObject().value(QStringLiteral("id")).toString());
            break;
        default:
            break;
        }
    }
    qDeleteAll(rows);
    return pending;
}

// ---- Undoing a discarded edit: the server never took it ----

void DraftAndFolderCloudServiceTaskManager::undoEdit(const DraftAndFolderModifyRecord* record)
{
    switch (record->getType()) {
    case DraftAndFolderModifyRecord::TYPE_MOVE_DRAFT_AND_FOLDERS:
        undoMove(record);
        break;
    case DraftAndFolderModifyRecord::TYPE_RENAME_FOLDER:
        undoRename(record);
        break;
    case DraftAndFolderModifyRecord::TYPE_DELETE_DRAFTS:
        undoDeleteDrafts(record);
        break;
    case DraftAndFolderModifyRecord::TYPE_DELETE_FOLDERS:
        undoDeleteFolders(record);
        break;
    default:
        // Folders never made on the server stay this computer's.
        break;
    }
}

void DraftAndFolderCloudServiceTaskManager::undoMove(const DraftAndFolderModifyRecord* record)
{
    // The old places come back, unless the items were moved again since.
    const int userId = record->getUserId();
    const QString targetId = record->getParam3();
    CloudDraftDaoManager* daos = CloudDraftDaoManager::instance();
    const QJsonObject previous = editsObject(record->getParam4());
    const QJsonObject oldDraftParents = previous.value(QStringLiteral("drafts")).toObject();
    const QJsonObject oldFolderParents = previous.value(QStringLiteral("folders")).toObject();
    editsOnMain([&] {
        QList<CloudDraft*> drafts;
        for (const QJsonValue& value : editsArray(record->getParam1())) {
            const QString id = value.toObject().value(QStringLiteral("draftId")).toString();
            CloudDraft* draft = daos->getCloudDraftDao()->getCloudDraft(userId, id);
            if (draft && draft->getParentId() == targetId && oldDraftParents.contains(id)) {
                draft->setParentId(oldDraftParents.value(id).toString());
                drafts.append(draft);
            } else {
                delete draft;
            }
        }
        QList<CloudDraftFolder*> folders;
        for (const QJsonValue& value : editsArray(record->getParam2())) {
            const QString id = value.toObject().value(QStringLiteral("id")).toString();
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
}

void DraftAndFolderCloudServiceTaskManager::undoRename(const DraftAndFolderModifyRecord* record)
{
    // The old name comes back, unless the folder was renamed again since.
    const QString oldName = record->getParam3();
    if (oldName.isEmpty())
        return;
    const int userId = record->getUserId();
    const QString id = editsObject(record->getParam1()).value(QStringLiteral("id")).toString();
    const QString newName = record->getParam2();
    CloudDraftFolderDao* folderDao = CloudDraftDaoManager::instance()->getCloudDraftFolderDao();
    editsOnMain([&] {
        std::unique_ptr<CloudDraftFolder> folder(folderDao->getCloudDraftFolder(userId, id));
        if (folder && folder->getName() == newName) {
            folder->setName(oldName);
            folderDao->insertOrUpdateDraftFolders({folder.get()});
            if (CloudDraftImplManager* manager = editsManager())
                manager->folderNameChange(id, oldName);
        }
    });
}

void DraftAndFolderCloudServiceTaskManager::undoDeleteDrafts(const DraftAndFolderModifyRecord* record)
{
    // The drafts are still on the server: shown again.
    const int userId = record->getUserId();
    CloudDraftDao* draftDao = CloudDraftDaoManager::instance()->getCloudDraftDao();
    QStringList ids;
    for (const QJsonValue& value : editsArray(record->getParam1()))
        ids.append(value.toObject().value(QStringLiteral("draftId")).toString());
    editsOnMain([&] {
        QList<CloudDraft*> drafts;
        for (const QString& id : std::as_const(ids)) {
            if (CloudDraft* draft = draftDao->getDeletedCloudDraft(userId, id)) {
                draft->setIsDelete(false);
                drafts.append(draft);
            }
        }
        if (!drafts.isEmpty())
            draftDao->insertOrUpdateCloudDrafts(drafts);
        qDeleteAll(drafts);
        if (CloudDraftImplManager* manager = editsManager())
            manager->deleteCloudDrafts(ids, false);
        editsReloadAndRefresh();
    });
}

void DraftAndFolderCloudServiceTaskManager::undoDeleteFolders(const DraftAndFolderModifyRecord* record)
{
    // The folders are still on the server: shown again.
    const int userId = record->getUserId();
    CloudDraftFolderDao* folderDao = CloudDraftDaoManager::instance()->getCloudDraftFolderDao();
    QStringList ids;
    for (const QJsonValue& value : editsArray(record->getParam1()))
        ids.append(value.toObject().value(QStringLiteral("id")).toString());
    editsOnMain([&] {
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
        editsReloadAndRefresh();
    });
}

} // namespace orv::app
