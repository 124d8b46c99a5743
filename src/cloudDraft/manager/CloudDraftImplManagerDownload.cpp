#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "helper/SettingsHelper.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/common/ModelConvert.h"
#include "cloudDraft/common/SimpleDraftEventListener.h"
#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/manager/DraftCloudFileTaskManager.h"
#include "cloudDraft/manager/DraftDownloadSwap.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFileTask.h"
#include "cloudDraft/model/ResultBase.h"
#include "controller/CloudDraftController.h"
#include "manager/DraftStoreManager.h"

#include <OrvEngine.h>

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QMetaProperty>
#include <QThreadPool>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>

namespace orv::app {

namespace {

const QString kDlConflictFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "处理冲突失败"));
const QString kDlLocalNotCreated = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "本地草稿创建失败"));
const QString kDlUpdateLocalFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "下载文件成功后更新本地草稿文件失败"));
const QString kDlNoCloudDraft = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云端草稿不存在"));
const QString kDlDownloadNotStarted = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云端草稿下载未能开始"));
const QString kDlDraftBeingEdited = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿正在编辑，未替换"));

QString dlStagingOf(const QString& draftId)
{
    return CommonParams::instance()->getDownloadDraftPath() + QLatin1Char('/') + draftId;
}

// The engine names a draft's folder after its id, so the place of a draft
// follows from the id alone; a model that may be gone is never asked.
QString dlTargetOf(const QString& draftId)
{
    return OrvEngine::getDraftsDirPath() + QLatin1Char('/') + draftId;
}

// Object keys end with the MD5 in either case.
bool dlKeyHoldsMd5(const QString& key, const QString& md5)
{
    return !md5.isEmpty() && key.endsWith(md5, Qt::CaseInsensitive);
}

QStringList dlListFiles(const QString& folder)
{
    QStringList out;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << root.relativeFilePath(it.next());
    out.sort();
    return out;
}

// True when every file of source (but its "info", which the copy rewrites
// with its own id and name) is in copy with the same size and content.
bool dlCopyComplete(const QString& source, const QString& copy)
{
    if (source.isEmpty() || copy.isEmpty() || !QFileInfo(copy).isDir())
        return false;
    for (const QString& rel : dlListFiles(source)) {
        const QFileInfo original(source + QLatin1Char('/') + rel);
        const QFileInfo copied(copy + QLatin1Char('/') + rel);
        if (!copied.isFile())
            return false;
        if (rel == QStringLiteral("info"))
            continue;
        if (copied.size() != original.size())
            return false;
        const QString md5 = CommonParams::getFileMd5(original.filePath());
        if (md5.isEmpty() || md5.compare(CommonParams::getFileMd5(copied.filePath()), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QVariantMap dlRecordValues(const CloudDraft* record)
{
    QVariantMap values;
    const QMetaObject* meta = record->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        values.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(record));
    return values;
}

void dlSetRecordValues(CloudDraft* record, const QVariantMap& values)
{
    const QMetaObject* meta = record->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const auto it = values.constFind(QString::fromLatin1(property.name()));
        if (it != values.cend())
            property.write(record, *it);
    }
}

std::unique_ptr<ResultCloudDraft> dlFetchDraftFiles(qint64 remoteDraftId)
{
    const int userId = CommonParams::instance()->getUserId();
    const CloudDraftReply reply = cloudDraftRequestAndWait([userId, remoteDraftId](NetworkCallable* callable) {
        CloudDraftController::instance()->getDraftFiles(userId, {remoteDraftId}, callable);
    });
    return cloudDraftResult<ResultCloudDraft>(
        reply, [](const QString& body) { return ModelConvert::jsonStringToResultCloudDraft(body); });
}

} // namespace

void CloudDraftImplManager::loadCloudDraftToLocal(DraftModel* drawInfo, CloudDraft* cloudDraft, bool force)
{
    if (!cloudDraft)
        return;
    const QString draftId = cloudDraft->getDraftId();
    // A second load of the same draft while one runs is not started.
    if (hasDraftJob('l', draftId))
        return;
    // The screens pass a cached record, which a reload of the caches may
    // delete while the worker runs: the worker gets a copy of its own.
    const QVariantMap values = dlRecordValues(cloudDraft);
    // As many transfers run side by side as the settings give workers.
    m_threadPool.setMaxThreadCount(SettingsHelper::instance()->getTransferLimits().transferWorkers);
    runForDraft(draftId, 'l', [this, local = QPointer<DraftModel>(drawInfo), values, force] {
        CloudDraft own;
        dlSetRecordValues(&own, values);
        runLoadWorker(local, &own, force);
    });
}

void CloudDraftImplManager::runLoadWorker(QPointer<DraftModel> drawInfo, CloudDraft* cloudDraft, bool force)
{
    if (!cloudDraft)
        return;
    const QString draftId = cloudDraft->getDraftId();
    try {
        {
            QMutexLocker lock(&m_syncLocalDraftsMutex);
            if (drawInfo)
                m_syncLocalDrafts.insert(draftId, drawInfo);
            else
                m_syncLocalDrafts.remove(draftId);
        }
        setCloudDraftSyncState(draftId, kStateSyncing, QString(), 0, true);
        const std::unique_ptr<ResultCloudDraft> result = dlFetchDraftFiles(cloudDraft->getRemoteDraftId());
        if (!result->isSuccess()) {
            setCloudDraftSyncState(draftId, kStateError, result->msg(), kErrorLoad, true);
            emit onLoadError(draftId, kErrorNetwork, result->msg());
            return;
        }
        const std::unique_ptr<CloudDraft> newCloud(result->firstCloudDraft());
        if (!newCloud) {
            // A reply without the draft must still end the syncing state.
            setCloudDraftSyncState(draftId, kStateError, kDlNoCloudDraft, kErrorLoad, true);
            emit onLoadError(draftId, kErrorNetwork, kDlNoCloudDraft);
            return;
        }
        {
            QMutexLocker lock(&m_sharedMutex);
            m_downloadTargetVersions.insert(newCloud->getDraftId(), newCloud->getVersion());
        }
        QList<CloudDraftFile*> newFiles = result->firstDraftFiles();
        auto freeFiles = qScopeGuard([&newFiles] { qDeleteAll(newFiles); });
        const qint64 localVersion = cloudDraft->getLocalVersion();
        bool download = force;
        bool conflictUnhandled = false;
        if (!force && drawInfo && localVersion == 0) {
            if (checkLocalUnChange(drawInfo, newFiles))
                updateCloudDraftLocalVersion(newCloud.get(), false, newCloud->getVersion());
            else
                conflictUnhandled = !handleCloudDraftConflict(newCloud.get());
        } else if (!force && drawInfo && localVersion == newCloud->getVersion()) {
            // Already current: nothing to fetch.
        } else if (!force) {
            if (checkConflictBeforeLoad(drawInfo, cloudDraft))
                conflictUnhandled = !handleCloudDraftConflict(newCloud.get());
            else
                download = true;
        }
        if (conflictUnhandled) {
            // The local draft is kept as it is; saying "loaded" would hide that.
            setCloudDraftSyncState(draftId, kStateError, kDlConflictFailed, kErrorConflict, true);
            emit onLoadError(draftId, kErrorNetwork, kDlConflictFailed);
            return;
        }
        if (!download) {
            setCloudDraftSyncState(draftId, kStateSuccess, QString(), 0, true);
            runOnMainThread([this, draftId] { emit loadSuccess(draftId); });
            return;
        }
        // The store's first listing empties the temporary folder: it must
        // not come after the files are in the staging folder.
        DraftManager::instance()->getRootFolder();
        setCloudDraftDownloadInfo(cloudDraft, newFiles);
        freeFiles.dismiss();
        {
            // The task manager hands these back until the download ends.
            QMutexLocker lock(&m_downloadFilesMutex);
            QList<QList<CloudDraftFile*>>& kept = m_downloadFileLists[draftId];
            kept.append(newFiles);
            while (kept.size() > 2)
                qDeleteAll(kept.takeFirst());
        }
        if (!DraftCloudFileTaskManager::instance()->downloadDraft(drawInfo, cloudDraft, newFiles, false, 1)) {
            setCloudDraftSyncState(draftId, kStateError, kDlDownloadNotStarted, kErrorNetwork, true);
            emit onLoadError(draftId, kErrorNetwork, kDlDownloadNotStarted);
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << m_logTag << "loadCloudDraftToLocal 异常:" << e.what() << draftId;
        setCloudDraftSyncState(draftId, kStateError, QString::fromLocal8Bit(e.what()), kErrorLoad, true);
        emit onLoadError(draftId, kErrorNetwork, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        qWarning().noquote() << m_logTag << "loadCloudDraftToLocal 未知异常" << draftId;
        setCloudDraftSyncState(draftId, kStateError, kDlNoCloudDraft, kErrorLoad, true);
        emit onLoadError(draftId, kErrorNetwork, kDlNoCloudDraft);
    }
}

void CloudDraftImplManager::prefetchConflictCheck(const QString& draftId)
{
    QThreadPool::globalInstance()->start([this, draftId] {
        // Off the GUI thread the record is a copy of our own.
        const std::unique_ptr<CloudDraft> record(getCachedCloudDraft(draftId, false));
        const qint64 remoteDraftId = record ? record->getRemoteDraftId() : 0;
        if (remoteDraftId == 0)
            return;
        std::unique_ptr<ResultCloudDraft> result = dlFetchDraftFiles(remoteDraftId);
        ResultCloudDraft* replaced = nullptr;
        {
            QMutexLocker lock(&m_prefetchMutex);
            replaced = m_prefetchedDraftFiles.take(draftId);
            m_prefetchedDraftFiles.insert(draftId, result.release());
        }
        delete replaced;
    });
}

void CloudDraftImplManager::draftDownloadStateChange(const QString& draftId, const QList<CloudDraftFile*>& cloudFiles,
                                                     const QList<CloudDraftFileTask*>& cloudFileTasks, int state,
                                                     const QString& msg)
{
    announceTransferState(draftId, false, state, msg);
    bool guarded = false;
    try {
        DraftModel* drawInfo = nullptr;
        {
            QMutexLocker lock(&m_syncLocalDraftsMutex);
            drawInfo = m_syncLocalDrafts.value(draftId).data();
        }
        // A stored copy of our own: a conflict reloads the caches, which
        // deletes the cached records.
        const std::unique_ptr<CloudDraft> ownedRecord(getCachedCloudDraft(draftId, true));
        CloudDraft* cloudDraft = ownedRecord.get();
        if (!cloudDraft) {
            qInfo().noquote() << m_logTag << "draftDownloadStateChange 退出: oldCloudDraft 为空" << draftId;
            return;
        }
        if (cloudFileTasks.isEmpty() || !cloudFileTasks.first()) {
            qInfo().noquote() << m_logTag << "draftDownloadStateChange 退出: cloudFileTasks 为空" << draftId;
            return;
        }
        const int userId = CommonParams::instance()->getUserId();
        if (cloudFileTasks.first()->getUserId() != userId) {
            qInfo().noquote() << m_logTag << "draftDownloadStateChange 退出: userId 不匹配" << userId
                              << cloudFileTasks.first()->getUserId();
            return;
        }
        if (state == 3) {
            qInfo().noquote() << m_logTag << "draftDownloadStateChange STATUS_ERROR" << draftId << msg;
            setCloudDraftSyncState(draftId, kStateError, msg, kErrorNetwork, true);
            emit onLoadError(draftId, kErrorNetwork, msg);
            return;
        }
        if (state != 4) {
            recordTransferProgress(draftId, false);
            return;
        }
        {
            QMutexLocker lock(&m_finishingDownloadsMutex);
            if (m_finishingDownloadIds.contains(draftId)) {
                qInfo().noquote() << m_logTag << "draftDownloadStateChange 跳过重复" << draftId;
                return;
            }
            m_finishingDownloadIds.insert(draftId);
            guarded = true;
        }
        if (!DraftCloudFileTaskManager::instance()->hasDraftTasks(draftId, false)) {
            // A late repeat of a download already put in place.
            qInfo().noquote() << m_logTag << "draftDownloadStateChange 跳过重复: 下载已完成" << draftId;
        } else {
            finishDownload(draftId, drawInfo, cloudDraft, cloudFiles, cloudFileTasks);
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << m_logTag << "draftDownloadStateChange 异常:" << e.what() << draftId;
        setCloudDraftSyncState(draftId, kStateError, kDlLocalNotCreated, kErrorLocalDraftNotCreated, true);
        emit onLoadError(draftId, kErrorNetwork, kDlUpdateLocalFailed);
    } catch (...) {
        qWarning().noquote() << m_logTag << "draftDownloadStateChange 未知异常" << draftId;
        setCloudDraftSyncState(draftId, kStateError, kDlLocalNotCreated, kErrorLocalDraftNotCreated, true);
        emit onLoadError(draftId, kErrorNetwork, kDlUpdateLocalFailed);
    }
    if (guarded) {
        QMutexLocker lock(&m_finishingDownloadsMutex);
        m_finishingDownloadIds.remove(draftId);
    }
}

void CloudDraftImplManager::finishDownload(const QString& draftId, DraftModel* drawInfo, CloudDraft* cloudDraft,
                                           const QList<CloudDraftFile*>& cloudFiles,
                                           const QList<CloudDraftFileTask*>& cloudFileTasks)
{
    const int ownerId = drawInfo ? drawInfo->getOwnerId() : CommonParams::instance()->getUserId();
    DraftModel* listed = drawInfo ? drawInfo : DraftManager::instance()->getDraftById(draftId);
    const QString parentFolderId = listed ? listed->getParentFolderId() : cloudDraft->getParentId();
    bool conflicted = false;
    if (!checkLocalDraftLostNonCoreFile(drawInfo, cloudDraft) && checkConflictBeforeLoad(drawInfo, cloudDraft)) {
        if (!handleCloudDraftConflict(cloudDraft)) {
            qWarning().noquote() << m_logTag << "draftDownloadStateChange 处理冲突失败" << draftId;
            setCloudDraftSyncState(draftId, kStateError, kDlConflictFailed, kErrorConflict, true);
            emit onLoadError(draftId, kErrorNetwork, kDlConflictFailed);
            return;
        }
        conflicted = true;
    }
    const QString target = dlTargetOf(draftId);
    if (!conflicted && draftId == getEditDraft() && QFileInfo::exists(target)) {
        // The canvas holds these files open: they are not swapped under it.
        qWarning().noquote() << m_logTag << "draftDownloadStateChange 跳过: 草稿正在编辑" << draftId;
        setCloudDraftSyncState(draftId, kStateError, kDlDraftBeingEdited, kErrorConflict, true);
        emit onLoadError(draftId, kErrorNetwork, kDlDraftBeingEdited);
        return;
    }
    const QString staging = dlStagingOf(draftId);
    const bool downloadExists = QFileInfo::exists(staging);
    const bool oldExists = QFileInfo::exists(target);
    qDebug().noquote() << m_logTag << "【调试】下载文件夹文件列表:" << dlListFiles(staging);
    qDebug().noquote() << m_logTag << "【调试】目标文件夹文件列表:" << dlListFiles(target);

    auto fail = [&] {
        qWarning().noquote() << m_logTag << "draftDownloadStateChange 进入失败分支" << "downloadFolderExist="
                             << downloadExists << "oldFolderExist=" << oldExists << "oldFileFolderPath=" << target;
        setCloudDraftSyncState(draftId, kStateError, kDlLocalNotCreated, kErrorLocalDraftNotCreated, true);
        qWarning().noquote() << m_logTag << "draftDownloadStateChange 设置错误状态: 本地草稿创建失败";
        emit onLoadError(draftId, kErrorNetwork, kDlUpdateLocalFailed);
    };
    if (!downloadExists || !deleteUnVersionedFiles(staging, cloudFileTasks)) {
        qWarning().noquote() << m_logTag << "draftDownloadStateChange 失败: deleteUnVersionedFiles"
                             << "downloadFolderExist=" << downloadExists << staging;
        fail();
        return;
    }
    DraftDownloadSwap swap(draftId, target, staging, parentFolderId);
    // The record and file rows are rewritten below, before the commit: a
    // kill in between puts them back with the old folder.
    swap.keepRecordOf(CommonParams::instance()->getUserId());
    if (!swap.place()) {
        if (!swap.stopped())
            fail();
        return;
    }
    DraftModel* model = importDraft(target, ownerId, cloudDraft);
    if (!model) {
        qWarning().noquote() << m_logTag << "draftDownloadStateChange 失败: importDraft 返回 null" << target
                             << ownerId;
        qWarning().noquote() << m_logTag << "【调试】importDraft 失败，文件夹内容:" << dlListFiles(target);
        swap.rollback();
        fail();
        return;
    }
    const qint64 version = cloudDraft->getVersion();
    if (!updateCloudDraftLocalVersion(cloudDraft, false, version))
        qWarning().noquote() << m_logTag << "draftDownloadStateChange: local version not recorded" << draftId;
    QPointer<CloudDraftImplManager> self(this);
    runOnMainThread([self, draftId, version] {
        if (!self)
            return;
        CloudDraft* cached = nullptr;
        {
            QMutexLocker lock(&self->m_lists->mutex());
            const QList<CloudDraft*> drafts = self->m_lists->cloudDrafts();
            for (CloudDraft* record : drafts) {
                if (record && record->getDraftId() == draftId) {
                    cached = record;
                    break;
                }
            }
            if (cached) {
                cached->setVersion(version);
                CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts({cached});
            }
        }
        if (cached)
            emit self->cloudDraftInfoChanged(draftId, cached);
    });
    initCloudDataCacheLiveData();
    runOnMainThread([self] {
        if (self)
            self->refreshDraftAndFolderList();
    });
    DraftCloudFileTaskManager* fileTasks = DraftCloudFileTaskManager::instance();
    fileTasks->saveDraftCloudFiles(draftId, cloudFiles);
    // The new files are recorded: only now may the old ones go.
    if (!swap.commit()) {
        qWarning().noquote() << m_logTag << "draftDownloadStateChange: swap not committed" << draftId;
        // Stopped as by a kill: the next start settles it.
        if (swap.stopped())
            return;
    }
    fileTasks->clearDraftTasks(draftId, false);
    setCloudDraftSyncState(draftId, kStateSuccess, QString(), 0, true);
    runOnMainThread([self, draftId] {
        if (self)
            emit self->loadSuccess(draftId);
    });
}

bool CloudDraftImplManager::checkConflictBeforeLoad(DraftModel* drawInfo, CloudDraft* oldCloudDraft)
{
    if (!drawInfo || !oldCloudDraft || oldCloudDraft->getVersion() == 0)
        return false;
    DraftCloudFileTaskManager* fileTasks = DraftCloudFileTaskManager::instance();
    const QList<CloudDraftFile*> files = fileTasks->getDraftCloudFiles(oldCloudDraft->getDraftId());
    auto freeFiles = qScopeGuard([&files] { qDeleteAll(files); });
    for (CloudDraftFile* file : files) {
        if (!file)
            continue;
        const QString localFile = fileTasks->getLocalFilePath(file, drawInfo);
        const bool exists = !localFile.isEmpty() && QFileInfo(localFile).isFile();
        const QString localMd5 = exists ? CommonParams::getFileMd5(localFile).toLower() : QString();
        const QString key = file->getCloudPath().toLower();
        if (file->getLocalPath() != QStringLiteral("info") && (!exists || !dlKeyHoldsMd5(key, localMd5))) {
            qDebug().noquote() << m_logTag << "--------1------->" << localFile << file->getLocalPath() << key
                               << localMd5;
            return true;
        }
        qDebug().noquote() << m_logTag << "--------2------->" << localFile << file->getLocalPath() << key << localMd5;
    }
    return false;
}

bool CloudDraftImplManager::handleCloudDraftConflict(CloudDraft* newCloudDraft)
{
    if (!newCloudDraft)
        return false;
    const QString draftId = newCloudDraft->getDraftId();
    if (draftId.isEmpty() || draftId == getEditDraft())
        return false;
    DraftManager* store = DraftManager::instance();
    DraftModel* local = store->getDraftById(draftId);
    if (!local)
        return true;
    const QString name = local->getName();
    const QString copyName = name.isEmpty() ? QStringLiteral("副本") : name + QStringLiteral("-副本");
    DraftFolderModel* folder = nullptr;
    if (!local->getParentFolderId().isEmpty())
        folder = store->getFolderById(local->getParentFolderId());
    if (!folder)
        folder = store->getRootFolder();
    DraftModel* copy = store->copyDraftWithResult(local, folder);
    if (!copy)
        return false;
    if (!dlCopyComplete(local->getPath(), copy->getPath())) {
        // The local draft is the only whole version: it stays.
        qWarning().noquote() << m_logTag << "handleCloudDraftConflict: copy incomplete, local draft kept" << draftId;
        store->deleteFromDisk({copy}, {});
        return false;
    }
    copy->setName(copyName);
    newCloudDraft->clearLocalVersion();
    newCloudDraft->clearDownloadVersion();
    saveCloudDraftsToLocal({newCloudDraft});
    QPointer<CloudDraftImplManager> self(this);
    runOnMainThread([self, draftId] {
        if (!self)
            return;
        if (CustomPair* pair = self->m_mergedPair.data()) {
            const QList<Draft*> entries = pair->getDraftList();
            for (Draft* entry : entries) {
                if (entry && entry->getId() == draftId) {
                    entry->setLocalDraft(nullptr);
                    entry->setCloudDraft(nullptr);
                    break;
                }
            }
        }
        const QList<SimpleDraftEventListener*> listeners = self->m_lists->listeners();
        for (SimpleDraftEventListener* listener : listeners)
            emit listener->deleteLocalDraft(draftId);
    });
    if (!store->deleteFromDisk({local}, {}))
        qWarning().noquote() << m_logTag << "handleCloudDraftConflict: local draft not deleted" << draftId;
    deleteCloudDraftFileAndTasks(draftId);
    initCloudDataCacheLiveData();
    runOnMainThread([self] {
        if (self)
            self->refreshDraftAndFolderList();
    });
    emit removeLocalDraft({draftId});
    // The record handed on is one the GUI thread keeps: the caller's may be
    // a worker's own copy that goes when it returns.
    runOnMainThread([self, draftId] {
        if (!self)
            return;
        CloudDraft* record = self->getCachedCloudDraft(draftId, false);
        if (!record)
            return;
        emit self->cloudDraftConflict({record});
    });
    return true;
}

void CloudDraftImplManager::cancelLoadCloudDraftToLocal(const QString& draftId)
{
    CloudDraftDao* dao = CloudDraftDaoManager::instance()->getCloudDraftDao();
    std::unique_ptr<CloudDraft> record(dao->getCloudDraft(CommonParams::instance()->getUserId(), draftId));
    if (record) {
        record->clearDownloadVersion();
        saveCloudDraftsToLocal({record.get()});
    }
    DraftCloudFileTaskManager::instance()->clearDraftTasks(draftId, false);
    resetCloudDraftSyncState(draftId);
}

void CloudDraftImplManager::setCloudDraftDownloadInfo(CloudDraft* cloudDraft, const QList<CloudDraftFile*>& list)
{
    if (!cloudDraft)
        return;
    cloudDraft->setDownloadVersion(cloudDraft->getVersion());
    cloudDraft->setDownloadCloudFileList(ModelConvert::cloudDraftFileListToJsonString(list));
    saveCloudDraftsToLocal({cloudDraft});
}

bool CloudDraftImplManager::isLoadingDraftFromCloud(CloudDraft* cloudDraft)
{
    return cloudDraft && DraftCloudFileTaskManager::instance()->hasDraftTasks(cloudDraft->getDraftId(), false);
}

int CloudDraftImplManager::recoverInterruptedDownloads()
{
    const int settled = DraftDownloadSwap::recoverAll();
    // The store empties the temporary folder when it first lists its
    // drafts; done now, that never takes a download's staging folder.
    DraftManager::instance()->getRootFolder();
    return settled;
}

DraftModel* CloudDraftImplManager::importDraft(const QString& folderPath, int ownerId, CloudDraft* cloudDraft)
{
    qInfo().noquote() << m_logTag << "importDraft" << folderPath << ownerId
                      << (cloudDraft ? cloudDraft->getDraftId() : QString());
    DraftManager* store = DraftManager::instance();
    DraftFolderModel* parent = nullptr;
    // A draft of a folder made on another computer goes into a folder of
    // the same place here, made now if this computer lacks it.
    if (cloudDraft && !cloudDraft->getParentId().isEmpty()) {
        const QString parentId = cloudDraft->getParentId();
        runOnMainThreadAndWait([this, &parent, parentId] { parent = localFolderForCloudFolder(parentId); });
    }
    if (!parent)
        parent = store->getRootFolder();
    qDebug().noquote() << m_logTag << "【调试】importDraft 即将导入文件夹:" << folderPath
                       << "文件:" << QDir(folderPath).entryList(QDir::Files | QDir::Hidden)
                       << "子目录:" << QDir(folderPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return store->createDraftFromLocal(folderPath, parent);
}

bool CloudDraftImplManager::deleteUnVersionedFiles(const QString& folderPath, const QList<CloudDraftFileTask*>& tasks)
{
    const QFileInfoList entries =
        QDir(folderPath).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        bool named = false;
        for (const CloudDraftFileTask* task : tasks) {
            if (task && !task->getLocalPath().isEmpty() && path.endsWith(task->getLocalPath())) {
                named = true;
                break;
            }
        }
        if (!named && QFileInfo::exists(path) && !QFile::remove(path))
            return false;
    }
    return true;
}

} // namespace orv::app
