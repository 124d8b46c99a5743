#include "cloudDraft/manager/CloudDraftImplManager.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/common/ModelConvert.h"
#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/manager/DraftCloudFileTaskManager.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFileTask.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/CloudDraftFolderContent.h"
#include "cloudDraft/model/Draft.h"
#include "cloudDraft/model/RemoteCloudDraft.h"
#include "cloudDraft/model/RemoteCloudDraftFolder.h"
#include "cloudDraft/model/RemoteDraftCloudStoreInfo.h"
#include "cloudDraft/model/ResultBase.h"
#include "component/DraftFolderModel.h"
#include "component/DraftModel.h"
#include "controller/CloudDraftController.h"
#include "manager/DraftStoreManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>

namespace orv::app {

namespace {

const QString kSyncUpRetryNothingToFetch = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云端草稿记录不存在，无法重试"));

// The records the DAOs and converters hand out live on the GUI thread, and
// a worker's may still ride on a queued signal (saveSuccess): those are
// freed there, after what was queued before.
void syncUpDispose(QObject* object)
{
    if (!object)
        return;
    if (!object->parent() && object->thread() == QThread::currentThread())
        delete object;
    else
        object->deleteLater();
}
struct SyncUpLater {
    void operator()(QObject* object) const { syncUpDispose(object); }
};
template <class T>
using SyncUpRecord = std::unique_ptr<T, SyncUpLater>;

template <class T>
void syncUpDisposeAll(const QList<T*>& list)
{
    for (T* item : list)
        syncUpDispose(item);
}

int syncUpUserId()
{
    return CommonParams::instance()->getUserId();
}

bool syncUpIsRoot(const QString& folderId)
{
    return folderId.isEmpty() || folderId == QStringLiteral("__root__");
}

SyncUpRecord<CloudDraft> syncUpStoredDraft(const QString& draftId)
{
    if (draftId.isEmpty())
        return {};
    SyncUpRecord<CloudDraft> row(CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraft(syncUpUserId(), draftId));
    if (row && row->getIsDelete())
        row.reset();
    return row;
}

SyncUpRecord<CloudDraftFolder> syncUpStoredFolder(const QString& folderId)
{
    if (folderId.isEmpty())
        return {};
    SyncUpRecord<CloudDraftFolder> row(
        CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->getCloudDraftFolder(syncUpUserId(), folderId));
    if (row && row->getIsDelete())
        row.reset();
    return row;
}

// Object keys end with the MD5 in upper case, files hash to lower case.
bool syncUpKeyHasMd5(const QString& key, const QString& md5)
{
    return !md5.isEmpty() && !key.isEmpty() && key.endsWith(md5, Qt::CaseInsensitive);
}

bool syncUpPathExists(QString path)
{
    if (path.startsWith(QStringLiteral("file://")))
        path.remove(0, 7);
    return !path.isEmpty() && QFileInfo::exists(path);
}

// Writes the user's storage record with the changed counters.
void syncUpSaveStoreInfo(int folderVersion, int draftListVersion, qint64 freeSize)
{
    CommonParams* params = CommonParams::instance();
    RemoteDraftCloudStoreInfo* info = params->getDraftCloudStoreInfo();
    if (!info)
        return;
    params->saveDraftCloudStoreInfo(syncUpUserId(), folderVersion >= 0 ? folderVersion : info->folderVersion(),
                                    draftListVersion >= 0 ? draftListVersion : info->draftListVersion(),
                                    info->allFileSize(), info->allFileCount(), info->createTime(), info->maxSize(),
                                    freeSize >= 0 ? freeSize : info->freeSize(), info->syncTime());
}

// The relative path -> (size, MD5) of every file of a draft folder, but the
// "info" record, which the store writes afresh for a copy.
QMap<QString, QPair<qint64, QString>> syncUpFolderDigest(const QString& folder)
{
    QMap<QString, QPair<qint64, QString>> out;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (relative == QStringLiteral("info"))
            continue;
        out.insert(relative, {QFileInfo(path).size(), CommonParams::getFileMd5(path)});
    }
    return out;
}

// A copy is complete when it holds every file of the original with the same
// size and content, and every one of them was readable.
bool syncUpCopyIsComplete(const QString& originalFolder, const QString& copyFolder)
{
    if (originalFolder.isEmpty() || copyFolder.isEmpty() || !QFileInfo(copyFolder).isDir())
        return false;
    const auto original = syncUpFolderDigest(originalFolder);
    const auto copy = syncUpFolderDigest(copyFolder);
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        if (it.value().second.isEmpty() && it.value().first > 0)
            return false;
        const auto found = copy.constFind(it.key());
        if (found == copy.cend() || found.value() != it.value())
            return false;
    }
    return true;
}

// Whether the server's draft already holds exactly these part files: then
// the registration whose answer was lost went through, and the draft did not
// change on both sides.
bool syncUpServerHoldsTasks(const RemoteCloudDraftWithFile* server, const QString& folder,
                            const QList<CloudDraftFileTask*>& tasks)
{
    if (!server || tasks.isEmpty())
        return false;
    QMap<QString, QString> onServer;
    for (const RemoteCloudDraftFile* file : server->files()) {
        if (file)
            onServer.insert(file->localPath(), file->cloudPath().toLower());
    }
    QMap<QString, QString> sending;
    const QDir root(folder);
    for (const CloudDraftFileTask* task : tasks) {
        if (!task)
            continue;
        const QString path = task->getLocalPath();
        sending.insert(QFileInfo(path).isAbsolute() ? root.relativeFilePath(path) : path, task->getCloudPath().toLower());
    }
    return onServer == sending;
}

const QStringList& syncUpCoreNames()
{
    static const QStringList names{QStringLiteral("paint.dat"), QStringLiteral("brush.dat"),
                                   QStringLiteral("pdata.dat"), QStringLiteral("paint_as.dat"),
                                   QStringLiteral("brush_as.dat")};
    return names;
}

} // namespace

// ---- starting an upload ----

void CloudDraftImplManager::saveLocalDraftToCloud(DraftModel* drawInfo, CommonCallback* callback)
{
    // Nothing to send: no state is recorded for a draft that is not there.
    if (!drawInfo || drawInfo->getId().isEmpty()) {
        if (callback)
            emit callback->error(kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿不存在")));
        return;
    }
    const QString id = drawInfo->getId();
    {
        QMutexLocker lock(&m_syncLocalDraftsMutex);
        m_syncLocalDrafts.insert(id, QPointer<DraftModel>(drawInfo));
    }
    QPointer<DraftModel> draft(drawInfo);
    QPointer<CommonCallback> cb(callback);
    runForDraft(id, 'u', [this, draft, id, cb] { runUploadWorker(draft, id, cb); });
}

void CloudDraftImplManager::runUploadWorker(QPointer<DraftModel> drawInfo, const QString& id,
                                            QPointer<CommonCallback> callback)
{
    QElapsedTimer clock;
    clock.start();
    auto fail = [&](int code, const QString& msg) {
        if (callback)
            emit callback->error(code, msg);
    };
    try {
        setCloudDraftSyncState(id, kStateSyncing, QString(), 0, true);
        qDebug().noquote() << m_logTag << "saveLocalDraftToCloud 开始 draftId=" + id;

        // Stage 1: the pending-upload mark.
        CloudDraft* record = getCachedCloudDraft(id, false);
        const SyncUpRecord<CloudDraft> ownRecord(isMainThread() ? nullptr : record);
        if (!record) {
            qWarning().noquote() << m_logTag
                                 << "saveLocalDraftToCloud 失败[阶段1-setCloudDraftUploadInfo]: 草稿未开启云同步, draftId="
                                        + id;
            setCloudDraftSyncState(id, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿未开启云同步")), kErrorParams, true);
            emit saveError(id, kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未开启云同步")));
            fail(kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未开启云同步")));
            return;
        }
        if (record->getUploadVersion() == 0) {
            record->updateUploadVersion();
            saveCloudDraftsToLocal({record});
        }

        // Stage 2: the free cloud space.
        const int userId = syncUpUserId();
        const CloudDraftReply reply = cloudDraftRequestAndWait(
            [userId](NetworkCallable* callable) { CloudDraftController::instance()->getCloudDraftStorage(userId, callable); });
        std::unique_ptr<ResultDraftCloudFreeSize> space = cloudDraftResult<ResultDraftCloudFreeSize>(
            reply, &ModelConvert::jsonStringToResultDraftCloudFreeSize);
        if (space->isSuccess()) {
            m_freeSize.store(space->data());
            syncUpSaveStoreInfo(-1, -1, space->data());
        }
        qDebug().noquote() << m_logTag << "saveLocalDraftToCloud getCloudDraftStorage 完成" << "耗时:"
                           << clock.elapsed() << "ms" << "isSuccess:" << space->isSuccess()
                           << "status:" << space->status() << "msg:" << space->msg() << "draftId:" << id;
        if (!space->isSuccess()) {
            qWarning().noquote() << m_logTag << "saveLocalDraftToCloud 失败[阶段2-getCloudDraftStorage]: 查询云存储空间失败"
                                 << "resultStatus:" << space->status() << "resultMsg:" << space->msg()
                                 << "draftId:" << id;
            emit saveError(id, kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "创建上传任务失败")));
            setCloudDraftSyncState(id, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "创建上传任务失败")), 0, true);
            fail(3, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "创建上传任务失败")));
            qDebug().noquote() << m_logTag << "saveLocalDraftToCloud 结束 总耗时:" << clock.elapsed()
                               << "ms draftId:" << id;
            return;
        }

        // Stage 3: the hand-over to the file task manager; the server state the
        // conflict check needs is fetched meanwhile.
        // Only this attempt's fetch may answer its conflict check.
        {
            QMutexLocker lock(&m_prefetchMutex);
            delete m_prefetchedDraftFiles.take(id);
        }
        prefetchConflictCheck(id);
        if (callback)
            emit callback->taskCreated();
        QPair<bool, int> started{false, -3};
        if (drawInfo)
            started = DraftCloudFileTaskManager::instance()->uploadDraft(drawInfo.data(), false);
        qDebug().noquote() << m_logTag << "saveLocalDraftToCloud uploadDraft 返回" << "耗时:" << clock.elapsed()
                           << "ms" << "success:" << started.first << "code:" << started.second << "draftId:" << id;
        if (started.first) {
            qDebug().noquote() << m_logTag << "saveLocalDraftToCloud 成功 draftId=" + id;
            QPointer<CloudDraftImplManager> self(this);
            runOnMainThread([self] {
                if (self)
                    self->saveSuccess();
            });
            if (callback)
                emit callback->success(true);
        } else {
            qWarning().noquote() << m_logTag << "saveLocalDraftToCloud 失败[阶段3-uploadDraft]: 上传任务创建失败"
                                 << "uploadCode:" << started.second << "draftId:" << id;
            QString msg = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "创建上传任务失败"));
            int errCode = kErrorNetwork;
            if (started.second == -2) {
                msg = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云盘空间不够"));
                errCode = kErrorSpaceNotEnough;
                qDebug().noquote() << m_logTag << "saveLocalDraftToCloud uploadDraft 失败原因: 空间不足 (code=-2) draftId="
                                                      + id;
            }
            const SyncUpRecord<CloudDraft> row = syncUpStoredDraft(id);
            if (!row || row->getRemoteDraftId() == 0) {
                qDebug().noquote() << m_logTag << "saveLocalDraftToCloud 取消上传任务（从未成功同步过）draftId=" + id;
                cancelSaveLocalDraftToCloud(id);
            }
            setCloudDraftSyncState(id, kStateError, msg, errCode, true);
            fail(3, msg);
            emit saveError(id, errCode, msg);
        }
        qDebug().noquote() << m_logTag << "saveLocalDraftToCloud 结束 总耗时:" << clock.elapsed() << "ms draftId:" << id;
    } catch (const std::exception& e) {
        // A worker that threw must not leave the draft syncing for ever.
        qWarning().noquote() << m_logTag << "saveLocalDraftToCloud 异常:" << QString::fromUtf8(e.what()) << "draftId:"
                             << id;
        setCloudDraftSyncState(id, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传草稿异常")), kErrorNetwork, true);
        emit saveError(id, kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传草稿异常")));
        fail(3, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传草稿异常")));
    } catch (...) {
        qWarning().noquote() << m_logTag << "saveLocalDraftToCloud 异常 draftId:" << id;
        setCloudDraftSyncState(id, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传草稿异常")), kErrorNetwork, true);
        emit saveError(id, kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传草稿异常")));
        fail(3, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传草稿异常")));
    }
}

// ---- the file task manager's reports ----

void CloudDraftImplManager::announceTransferState(const QString& draftId, bool isUpload, int state,
                                                  const QString& msg)
{
    // The reports come from the file task manager's workers; the signal's
    // receivers (direct ones included) hear it on the manager's own thread,
    // in the order the reports came.
    if (QThread::currentThread() == thread()) {
        emit draftTransferStateChanged(draftId, isUpload, state, msg);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, draftId, isUpload, state, msg] { emit draftTransferStateChanged(draftId, isUpload, state, msg); },
        Qt::QueuedConnection);
}

void CloudDraftImplManager::draftUploadStateChange(const QString& draftId,
                                                   const QList<CloudDraftFileTask*>& cloudFileTasks, int state,
                                                   const QString& msg)
{
    announceTransferState(draftId, true, state, msg);
    try {
        handleUploadDraftStateChange(draftId, cloudFileTasks, state, msg);
    } catch (const std::exception& e) {
        qWarning().noquote() << m_logTag << "handleUploadDraftStateChange 异常:" << QString::fromUtf8(e.what())
                             << "draftId:" << draftId;
        setCloudDraftSyncState(draftId, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传草稿异常")), kErrorNetwork, true);
        emit saveError(draftId, kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传草稿异常")));
    } catch (...) {
        qWarning().noquote() << m_logTag << "handleUploadDraftStateChange 异常 draftId:" << draftId;
        setCloudDraftSyncState(draftId, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传草稿异常")), kErrorNetwork, true);
        emit saveError(draftId, kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传草稿异常")));
    }
}

void CloudDraftImplManager::handleUploadDraftStateChange(const QString& draftId,
                                                         const QList<CloudDraftFileTask*>& tasks, int state,
                                                         const QString& msg)
{
    QPointer<DraftModel> draft;
    bool registered = false;
    {
        QMutexLocker lock(&m_syncLocalDraftsMutex);
        registered = m_syncLocalDrafts.contains(draftId);
        draft = m_syncLocalDrafts.value(draftId);
    }
    const int userId = syncUpUserId();
    const int owner = tasks.isEmpty() || !tasks.first() ? -1 : tasks.first()->getUserId();
    if (owner != userId || userId < 0)
        return;
    if (!draft) {
        // A local draft that went away mid-upload must not stay syncing.
        if (registered && (state == 3 || state == 4)) {
            setCloudDraftSyncState(draftId, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "本地草稿不存在")), kErrorNetwork, true);
            emit saveError(draftId, kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "本地草稿不存在")));
        }
        return;
    }

    if (state == 3) {
        setCloudDraftSyncState(draftId, kStateError, msg, kErrorNetwork, true);
        emit saveError(draftId, kErrorNetwork, msg);
        return;
    }
    if (state != 4) {
        recordTransferProgress(draftId, true);
        return;
    }

    // Every file is in the store: register the draft.
    // Off the GUI thread the manager hands out a record of the caller's own.
    CloudDraft* record = getCachedCloudDraft(draftId, false);
    SyncUpRecord<CloudDraft> madeRecord(isMainThread() ? nullptr : record);
    if (!record) {
        madeRecord.reset(ModelConvert::draftModelToCloudDraft(draft.data()));
        record = madeRecord.get();
        if (!record) {
            setCloudDraftSyncState(draftId, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿未开启云同步")), kErrorParams, true);
            emit saveError(draftId, kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未开启云同步")));
            return;
        }
        saveCloudDraftsToLocal({record});
    }

    if (!checkOrCreateParentFolders(draft.data())) {
        setCloudDraftSyncState(draftId, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "创建云端文件夹冲突，请刷新后重试")), kErrorConflict,
                               true);
        emit saveError(draftId, kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "创建云端文件夹冲突")));
        reloadServerListsForUpload();
        return;
    }

    // The parent's server id.
    const QString parentId = record->getParentId();
    if (!syncUpIsRoot(parentId) && record->getRemoteParentId() == 0) {
        const SyncUpRecord<CloudDraftFolder> folder = syncUpStoredFolder(parentId);
        qDebug().noquote() << m_logTag << "[CloudDraftFolderSync] resolve draft parent" << "draftId=" + draftId
                           << "localParentId=" + parentId << "currentUserId=" + QString::number(userId)
                           << "folderFound=" << bool(folder);
        if (!folder || folder->getRemoteId() < 1) {
            const QString text = QCoreApplication::translate(
                "CloudDraftImplManager", "Unable to resolve the cloud folder. Refresh and try again.");
            setCloudDraftSyncState(draftId, kStateError, text, kErrorConflict, true);
            emit saveError(draftId, kErrorNetwork, text);
            return;
        }
        record->setRemoteParentId(folder->getRemoteId());
        saveCloudDraftsToLocal({record});
    }

    // Somebody else may have changed the draft in the cloud meanwhile.
    if (record->getRemoteDraftId() != 0) {
        ResultCloudDraft* prefetched = nullptr;
        {
            QMutexLocker lock(&m_prefetchMutex);
            prefetched = m_prefetchedDraftFiles.take(draftId);
        }
        std::unique_ptr<ResultCloudDraft> reply(prefetched);
        if (reply && reply->isSuccess() && !reply->data().isEmpty() && reply->data().first()
            && reply->data().first()->version() < record->getLocalVersion()) {
            // Server versions only grow: this reply predates what this
            // device registered last.
            reply.reset();
        }
        if (!reply) {
            const qint64 remoteId = record->getRemoteDraftId();
            const CloudDraftReply answer = cloudDraftRequestAndWait([userId, remoteId](NetworkCallable* callable) {
                CloudDraftController::instance()->getDraftFiles(userId, {remoteId}, callable);
            });
            reply = cloudDraftResult<ResultCloudDraft>(answer, &ModelConvert::jsonStringToResultCloudDraft);
        }
        if (!reply->isSuccess()) {
            setCloudDraftSyncState(draftId, kStateError, reply->msg(), reply->status(), true);
            emit saveError(draftId, kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "获取最新云端草稿信息失败")));
            return;
        }
        bool conflict = false;
        const SyncUpRecord<CloudDraft> server(reply->firstCloudDraft());
        const bool sameContent =
            !reply->data().isEmpty() && syncUpServerHoldsTasks(reply->data().first(), draft->getPath(), tasks);
        reply.reset();
        if (!server) {
            // The server no longer has the draft: it is sent as a new one.
            record->setRemoteDraftId(0);
            record->setVersion(0);
            record->setLocalVersion(0);
            record->clearDownloadVersion();
            DraftCloudFileTaskManager::instance()->clearDraftCloudFiles(draftId);
            saveCloudDraftsToLocal({record});
        } else if (server->getVersion() != record->getLocalVersion() && sameContent) {
            // This device's own registration, whose answer never came.
            record->setVersion(server->getVersion());
            record->setLocalVersion(server->getVersion());
            saveCloudDraftsToLocal({record});
        } else if (server->getVersion() != record->getLocalVersion()) {
            conflict = true;
            if (server->getRemoteDraftId() == record->getRemoteDraftId()) {
                record->setVersion(server->getVersion());
                record->setTitle(server->getTitle());
                record->setCover(server->getCover());
                record->setWidth(server->getWidth());
                record->setHeight(server->getHeight());
                record->setModifyTime(server->getModifyTime());
            }
            saveCloudDraftsToLocal({record});
            emit saveConflictChanged();
        }
        if (conflict) {
            if (draftId == getEditDraft()) {
                qWarning().noquote() << m_logTag << "草稿正在编辑，无法处理冲突";
                setCloudDraftSyncState(draftId, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿正在编辑，无法处理冲突")),
                                       kErrorConflict, true);
                emit saveError(draftId, kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿正在编辑，无法处理冲突")));
                return;
            }
            keepConflictingUploadAsCopy(draftId, draft.data(), record, tasks);
            return;
        }
    }

    // The content: the draft's record with its file list.
    std::unique_ptr<RemoteCloudDraftWithFile> body(buildRemoteCloudDraftWithFile(draft.data(), record, tasks));
    RemoteCloudDraftWithFile* sent = body.get();
    const CloudDraftReply answer = cloudDraftRequestAndWait(
        [userId, sent](NetworkCallable* callable) { CloudDraftController::instance()->syncDraftV2(userId, sent, callable); });
    body.reset();
    const std::unique_ptr<SaveDraftContentResult> result =
        cloudDraftResult<SaveDraftContentResult>(answer, &ModelConvert::jsonStringToSaveDraftContentResult);
    const RemoteCloudDraftWithFile* data = result->data();
    const qint64 newId = data ? data->id() : 0;
    const qint64 newVersion = data ? data->draftVersion() : 0;
    if (result->isSuccess() && data) {
        syncUpSaveStoreInfo(
            -1, followedListVersion(CommonParams::instance()->getDraftListVersion(), data->draftListVersion()), -1);
        record->setVersion(newVersion);
        record->setLocalVersion(newVersion);
        record->setRemoteDraftId(newId);
    }
    if (result->isSuccess())
        emit cloudDraftInfoChanged(draftId, record);

    QString cover;
    qint64 size = 0;
    for (CloudDraftFileTask* task : tasks) {
        if (!task)
            continue;
        if (cover.isEmpty() && task->getLocalPath().endsWith(QStringLiteral("cover")))
            cover = task->getCloudPath();
        size += task->getFileLength();
    }

    if (result->isSuccess()) {
        record->setRemoteDraftId(newId);
        record->setVersion(newVersion);
        record->setFileSize(size);
        if (!cover.isEmpty())
            record->setCover(cover);
        else if (data && !data->coverUrl().isEmpty())
            record->setCover(data->coverUrl());
        record->setUpdateTime(QDateTime::currentMSecsSinceEpoch());

        QList<CloudDraftFile*> files;
        for (CloudDraftFileTask* task : tasks) {
            if (!task)
                continue;
            auto* file = new CloudDraftFile();
            file->setId(0);
            file->setUserId(userId);
            file->setDraftId(draftId);
            file->setMd5(task->getMd5());
            file->setFileLength(task->getFileLength());
            file->setLocalPath(task->getLocalPath());
            file->setCloudPath(task->getCloudPath());
            file->setVersion(newVersion);
            files.append(file);
        }
        DraftCloudFileTaskManager* fileTasks = DraftCloudFileTaskManager::instance();
        fileTasks->saveDraftCloudFiles(draftId, files);
        qDeleteAll(files);
        if (!updateCloudDraftLocalVersion(record, true, record->getVersion())) {
            setCloudDraftSyncState(draftId, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "更新云端草稿信息失败")), kErrorNetwork, true);
            emit saveError(draftId, kErrorNetwork, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "更新云端草稿信息失败")));
            return;
        }
        // The tasks go once their results are written: a kill before this
        // point leaves finished tasks that a retry registers again.
        fileTasks->clearDraftTasks(draftId, true);
        initCloudDataCacheLiveData();
        runOnMainThread([self = QPointer<CloudDraftImplManager>(this)] {
            if (self)
                self->refreshDraftAndFolderList();
        });
        setCloudDraftSyncState(draftId, kStateSuccess, QString(), 0, true);
        emit saveSuccess(draftId, record, nullptr, record);
        return;
    }
    if (result->status() == kErrorFolderNotExist) {
        const QString text = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云端文件夹被其他设备删除，请刷新后重试"));
        setCloudDraftSyncState(draftId, kStateError, text, kErrorConflict, true);
        emit saveError(draftId, kErrorNetwork, text);
        reloadServerListsForUpload();
        return;
    }
    setCloudDraftSyncState(draftId, kStateError, result->msg(), result->status(), true);
    emit saveError(draftId, result->status(), result->msg());
}

void CloudDraftImplManager::reloadServerListsForUpload()
{
    runOnMainThread([self = QPointer<CloudDraftImplManager>(this)] {
        if (self)
            self->getDraftAndFolders(nullptr);
    });
}

void CloudDraftImplManager::keepConflictingUploadAsCopy(const QString& draftId, DraftModel* draft, CloudDraft* record,
                                                        const QList<CloudDraftFileTask*>& tasks)
{
    const QString failText = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "更新云端草稿信息失败"));
    DraftManager* store = DraftManager::instance();
    DraftFolderModel* target = store->getFolderById(draft->getParentFolderId());
    if (!target)
        target = store->getRootFolder();
    DraftModel* copy = target ? store->copyDraftWithResult(draft, target) : nullptr;
    // The local draft gives way only to a copy that holds all of it.
    if (!copy || !syncUpCopyIsComplete(draft->getPath(), copy->getPath())) {
        qWarning().noquote() << m_logTag << "conflict copy incomplete, local draft kept" << "draftId:" << draftId;
        if (copy)
            store->deleteFromDisk({copy}, {});
        setCloudDraftSyncState(draftId, kStateError, failText, kErrorNetwork, true);
        emit saveError(draftId, kErrorNetwork, failText);
        return;
    }
    if (!draft->getName().isEmpty())
        copy->setName(draft->getName() + QStringLiteral("-") + QStringLiteral("副本"));
    clearCloudDraftVersions(record, true, true, false);

    const QString localId = draft->getId();
    runOnMainThreadAndWait([this, localId] {
        if (m_mergedPair) {
            for (Draft* entry : m_mergedPair->getDraftList()) {
                if (entry && entry->getId() == localId) {
                    entry->setLocalDraft(nullptr);
                    break;
                }
            }
        }
        // A copy of the list: a listener may unregister while it hears this.
        const QList<SimpleDraftEventListener*> listeners = m_lists->listeners();
        for (SimpleDraftEventListener* listener : listeners) {
            if (listener)
                emit listener->deleteLocalDraft(localId);
        }
    });
    store->deleteFromDisk({draft}, {});

    if (CloudDraft* copyRecord = ModelConvert::draftModelToCloudDraft(copy)) {
        saveCloudDraftsToLocal({copyRecord});
        syncUpDispose(copyRecord);
    }
    const QString copyId = copy->getId();
    for (CloudDraftFileTask* task : tasks) {
        if (task)
            task->setDraftId(copyId);
    }
    DraftCloudFileTaskManager::instance()->renameDraftTasks(draftId, copyId);
    {
        CloudDraft* unlinked = getCachedCloudDraft(draftId, false);
        const SyncUpRecord<CloudDraft> ownUnlinked(isMainThread() ? nullptr : unlinked);
        if (unlinked)
            clearCloudDraft({unlinked});
    }
    deleteCloudDraftFileAndTasks(draftId);
    if (localId != draftId)
        deleteCloudDraftFileAndTasks(localId);
    saveLocalDraftToCloud(copy, nullptr);
    initCloudDataCacheLiveData();
    runOnMainThread([self = QPointer<CloudDraftImplManager>(this)] {
        if (self)
            self->refreshDraftAndFolderList();
    });
    setCloudDraftSyncState(draftId, kStateSuccess, QString(), 0, true);
}

bool CloudDraftImplManager::checkOrCreateParentFolders(DraftModel* draft)
{
    if (!draft)
        return true;
    QString p = draft->getParentFolderId();
    if (syncUpIsRoot(p))
        return true;

    QList<DraftFolderModel*> folders;
    runOnMainThreadAndWait([&folders] { folders = DraftManager::instance()->getAllDraftFolderModels(); });

    // From the draft's folder up to the first one the cloud knows.
    QList<DraftFolderModel*> chain;
    QSet<QString> seen;
    QString id = p;
    while (!id.isEmpty()) {
        if (seen.contains(id))
            break;
        seen.insert(id);
        if (syncUpStoredFolder(id))
            break;
        DraftFolderModel* found = nullptr;
        for (DraftFolderModel* folder : std::as_const(folders)) {
            if (folder && folder->getId() == id) {
                found = folder;
                break;
            }
        }
        if (!found)
            break;
        chain.prepend(found);
        id = found->getParentId();
        if (syncUpIsRoot(id))
            break;
    }
    if (chain.isEmpty())
        return true;

    const int userId = syncUpUserId();
    QList<RequestBodyCreateFolder*> bodies;
    for (DraftFolderModel* folder : std::as_const(chain)) {
        auto* body = new RequestBodyCreateFolder();
        body->setName(folder->getName());
        body->setLocalFolderId(folder->getId());
        body->setLocalParentId(folder->getParentId());
        const SyncUpRecord<CloudDraftFolder> parent = syncUpStoredFolder(folder->getParentId());
        body->setParentId(parent ? parent->getRemoteId() : 0);
        bodies.append(body);
    }
    const qint64 firstParent = bodies.first()->parentId();
    qDebug().noquote() << m_logTag << "[CloudDraftFolderSync] create folders request" << "count=" << bodies.size()
                       << "firstRemoteParentId=" << firstParent << "currentUserId=" << userId;
    for (const RequestBodyCreateFolder* body : std::as_const(bodies)) {
        qDebug().noquote() << m_logTag << "[CloudDraftFolderSync] create folder item" << "localId=" + body->localFolderId()
                           << "localParentId=" + body->localParentId() << "remoteParentId=" << body->parentId();
    }
    const int folderVersion = CommonParams::instance()->getFolderVersion();
    const CloudDraftReply answer = cloudDraftRequestAndWait([&](NetworkCallable* callable) {
        CloudDraftController::instance()->addFolder(folderVersion, firstParent, bodies, callable);
    });
    qDeleteAll(bodies);
    bodies.clear();
    if (answer.ok)
        qDebug().noquote() << m_logTag << "checkOrCreateParentFolders->" << answer.body;
    const std::unique_ptr<ResultCloudDraftFolder> result =
        cloudDraftResult<ResultCloudDraftFolder>(answer, &ModelConvert::jsonStringToResultCloudDraftFolder);
    if (!result->isSuccess())
        return result->status() != kErrorConflict;

    const QList<CloudDraftFolder*> mapped = result->toCloudDraftFolders(chain, firstParent);
    qDebug().noquote() << m_logTag << "[CloudDraftFolderSync] create folders response mapped"
                       << "requestedCount=" << chain.size() << "mappedCount=" << mapped.size();
    if (!mapped.isEmpty())
        CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders(mapped);
    syncUpDisposeAll(mapped);
    const int replyVersion = result->data() ? result->data()->version : 0;
    syncUpSaveStoreInfo(replyVersion != 0 ? replyVersion : -1, -1, -1);
    initCloudDataCacheLiveData();
    runOnMainThread([self = QPointer<CloudDraftImplManager>(this)] {
        if (self)
            self->refreshDraftAndFolderList();
    });
    return true;
}

RemoteCloudDraftWithFile* CloudDraftImplManager::buildRemoteCloudDraftWithFile(DraftModel* draft, CloudDraft* record,
                                                                               const QList<CloudDraftFileTask*>& tasks)
{
    auto* body = new RemoteCloudDraftWithFile();
    if (record) {
        body->setId(record->getRemoteDraftId());
        body->setDraftId(record->getRemoteDraftId());
        body->setVersion(record->getVersion());
        body->setDraftType(record->getDraftType());
        body->setParentId(record->getRemoteParentId());
        body->setParentLocalId(record->getParentId());
        body->setDraftName(record->getTitle());
    }
    const QString draftId = draft ? draft->getId() : QString();
    if (draft) {
        body->setLocalDraftId(draftId);
        body->setLocalSaveTime(draft->getModifyTime() / 1000);
        body->setWidth(draft->getCanvasWidth());
        body->setHeight(draft->getCanvasHeight());
    }
    body->setUserId(syncUpUserId());

    int prefixEnd = -1;
    if (!draftId.isEmpty()) {
        for (CloudDraftFileTask* task : tasks) {
            const int at = task ? int(task->getLocalPath().indexOf(draftId)) : -1;
            if (at >= 0) {
                prefixEnd = at + int(draftId.size());
                break;
            }
        }
    }
    QList<RemoteCloudDraftFile*> files;
    for (CloudDraftFileTask* task : tasks) {
        if (!task)
            continue;
        auto* file = new RemoteCloudDraftFile();
        file->setCloudPath(task->getCloudPath());
        file->setFileSize(task->getFileLength());
        if (prefixEnd >= 0 && !task->getDraftId().isEmpty() && task->getLocalPath().contains(task->getDraftId()))
            task->setLocalPath(task->getLocalPath().mid(prefixEnd + 1));
        file->setLocalPath(task->getLocalPath());
        files.append(file);
    }
    body->setFiles(files);
    return body;
}

// ---- cancel, retry and the small operations ----

void CloudDraftImplManager::cancelSaveLocalDraftToCloud(const QString& draftId)
{
    SyncUpRecord<CloudDraft> row = syncUpStoredDraft(draftId);
    if (!row)
        return;
    if (row->getRemoteDraftId() != 0) {
        row->clearUploadVersion();
        saveCloudDraftsToLocal({row.get()});
        DraftCloudFileTaskManager::instance()->clearDraftTasks(draftId, true);
        resetCloudDraftSyncState(draftId);
        return;
    }
    deleteLocalCloudDrafts({row.get()});
}

void CloudDraftImplManager::restartErrorTask(const QString& draftId)
{
    if (draftId.isEmpty())
        return;
    runForDraft(draftId, 'r', [this, draftId] { runRetryWorker(draftId); });
}

void CloudDraftImplManager::runRetryWorker(const QString& draftId)
{
    try {
        if (recordedSyncState(draftId) != kStateError) {
            if (m_serviceTaskManager)
                m_serviceTaskManager->restartTasks();
            return;
        }
        setCloudDraftSyncState(draftId, kStateSyncing, QString(), 0, true);
        // A server state fetched for an earlier attempt may predate what that
        // attempt sent: the retry asks anew.
        {
            QMutexLocker lock(&m_prefetchMutex);
            delete m_prefetchedDraftFiles.take(draftId);
        }
        DraftCloudFileTaskManager* fileTasks = DraftCloudFileTaskManager::instance();
        if (fileTasks->retryDraftTasks(draftId))
            return;
        if (fileTasks->hasDraftTasks(draftId, true)) {
            setCloudDraftSyncState(draftId, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "重试创建任务错误")), kErrorParams, true);
            return;
        }
        // The failed work was a download. The record is read from the
        // database: a copy of our own, whatever thread this is.
        const std::unique_ptr<CloudDraft> record(getCachedCloudDraft(draftId, true));
        if (!record || record->getRemoteDraftId() == 0) {
            // Nothing left to fetch (a cancelled first upload removes the
            // record): the retry ends with an error, not in "syncing".
            setCloudDraftSyncState(draftId, kStateError, kSyncUpRetryNothingToFetch, kErrorLoad, true);
            return;
        }
        // This runs on the manager's pool, as the load worker does: run the
        // load here instead of queueing it behind, or dropping it for,
        // another draft's load. It ends in a state of its own.
        QPointer<DraftModel> local = DraftManager::instance()->getDraftById(draftId);
        runLoadWorker(local, record.get(), false);
    } catch (const std::exception& e) {
        qWarning().noquote() << m_logTag << "restartErrorTask 异常:" << QString::fromUtf8(e.what()) << "draftId:"
                             << draftId;
        setCloudDraftSyncState(draftId, kStateError, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "重试创建任务错误")), kErrorParams, true);
    }
}

bool CloudDraftImplManager::isSaveLocalDraftToCloud(const QString& draftId)
{
    if (draftId.isEmpty())
        return false;
    return DraftCloudFileTaskManager::instance()->hasDraftTasks(draftId, true);
}

int CloudDraftImplManager::getCloudDraftSyncProgress(const QString& draftId)
{
    if (draftId.isEmpty())
        return 0;
    return DraftCloudFileTaskManager::instance()->getDraftSyncProgress(draftId);
}

int CloudDraftImplManager::getCloudDraftSyncProgressV2(const QString& draftId)
{
    return DraftCloudFileTaskManager::instance()->getDraftSyncProgressV2(draftId);
}

bool CloudDraftImplManager::updateCloudDraftLocalVersion(CloudDraft* oldCloudDraft, bool isUpload, qint64 newVersion)
{
    if (!oldCloudDraft)
        return false;
    oldCloudDraft->updateLocalVersion(isUpload, newVersion);
    // The write itself answers; the caches follow what the database holds.
    const bool written = CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts({oldCloudDraft});
    if (written)
        initCloudDataCacheLiveData();
    return written;
}

void CloudDraftImplManager::clearCloudDraftVersions(CloudDraft* record, bool local, bool upload, bool download)
{
    if (!record)
        return;
    if (local)
        record->clearLocalVersion();
    if (upload)
        record->clearUploadVersion();
    if (download)
        record->clearDownloadVersion();
    saveCloudDraftsToLocal({record});
}

void CloudDraftImplManager::saveLocalFoldersToCloud(const QList<DraftFolderModel*>& folders)
{
    if (folders.isEmpty() || !m_serviceTaskManager)
        return;
    m_serviceTaskManager->saveFolders(folders);
}

// ---- checks of a draft's local files ----

bool CloudDraftImplManager::checkLocalDraftError(DraftModel* drawInfo)
{
    if (!drawInfo)
        return false;
    const QString folder = drawInfo->getPath();
    if (syncUpPathExists(folder + QStringLiteral("/paint.dat")) && syncUpPathExists(folder + QStringLiteral("/brush.dat")))
        return false;
    if (syncUpPathExists(folder + QStringLiteral("/paint_as.dat"))
        && syncUpPathExists(folder + QStringLiteral("/brush_as.dat")))
        return false;
    return true;
}

bool CloudDraftImplManager::checkLocalUnChange(DraftModel* drawInfo, const QList<CloudDraftFile*>& cloudDraftFiles)
{
    if (!drawInfo)
        return false;
    const QString folder = QDir::cleanPath(drawInfo->getPath());
    for (const QString& name : syncUpCoreNames()) {
        const QString local = folder + QLatin1Char('/') + name;
        const bool exists = QFile::exists(local);
        const CloudDraftFile* cloud = nullptr;
        for (const CloudDraftFile* file : cloudDraftFiles) {
            if (file && file->getLocalPath() == name) {
                cloud = file;
                break;
            }
        }
        if (exists && cloud) {
            if (!syncUpKeyHasMd5(cloud->getCloudPath(), CommonParams::getFileMd5(local)))
                return false;
        } else if (exists || cloud) {
            return false;
        }
    }
    return true;
}

bool CloudDraftImplManager::checkLocalDraftLostNonCoreFile(DraftModel* drawInfo, CloudDraft* cloudDraft)
{
    if (!drawInfo || !cloudDraft || cloudDraft->hasNewVersion())
        return false;
    const QString folder = drawInfo->getPath();
    QString first;
    QString second;
    if (syncUpPathExists(folder + QStringLiteral("/paint.dat")) && syncUpPathExists(folder + QStringLiteral("/brush.dat"))) {
        first = QStringLiteral("paint.dat");
        second = QStringLiteral("brush.dat");
    } else if (syncUpPathExists(folder + QStringLiteral("/paint_as.dat"))
               && syncUpPathExists(folder + QStringLiteral("/brush_as.dat"))) {
        first = QStringLiteral("paint_as.dat");
        second = QStringLiteral("brush_as.dat");
    } else {
        return false;
    }
    DraftCloudFileTaskManager* fileTasks = DraftCloudFileTaskManager::instance();
    const QList<CloudDraftFile*> files = fileTasks->getDraftCloudFiles(cloudDraft->getDraftId());
    const QString firstMd5 = CommonParams::getFileMd5(folder + QLatin1Char('/') + first);
    const QString secondMd5 = CommonParams::getFileMd5(folder + QLatin1Char('/') + second);
    bool paintOk = false;
    bool brushOk = false;
    for (const CloudDraftFile* file : files) {
        if (!file)
            continue;
        if (file->getLocalPath() == first)
            paintOk = paintOk || syncUpKeyHasMd5(file->getCloudPath(), firstMd5);
        else if (file->getLocalPath() == second)
            brushOk = brushOk || syncUpKeyHasMd5(file->getCloudPath(), secondMd5);
    }
    bool lost = false;
    if (paintOk && brushOk) {
        for (CloudDraftFile* file : files) {
            if (!file)
                continue;
            // A recorded path that would leave the draft folder names no file of it.
            const QString path = fileTasks->getLocalFilePath(file, drawInfo);
            if (path.isEmpty())
                continue;
            if (!syncUpPathExists(path)) {
                lost = true;
                break;
            }
        }
    }
    syncUpDisposeAll(files);
    return lost;
}

} // namespace orv::app
