#include "cloudDraft/manager/DraftCloudFileTaskManager.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/common/OssCallback.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFileDao.h"
#include "cloudDraft/dao/DraftCloudFileTaskDao.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFileTask.h"
#include "cloudDraft/model/ListPairs.h"
#include "cloudDraft/model/OssTaskModel.h"
#include "cloudDraft/model/RemoteDraftCloudStoreInfo.h"
#include "component/DraftModel.h"
#include "manager/OssManager.h"
#include "manager/oss/OssClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace orv::app {

namespace {

constexpr int kDcftmBucket = 3;
constexpr int kDcftmScene = 23;
constexpr int kDcftmTagType = 57;
constexpr int kDcftmUploadWorkers = 4;
// Download retries wait for the store on threads of their own.
constexpr int kDcftmMaxRetryThreads = 4;

CloudDraftImplManager* dcftmSync()
{
    return CloudDraftImplManager::instance();
}

qint64 dcftmMtime(const QFileInfo& info)
{
    return info.lastModified().toMSecsSinceEpoch();
}

} // namespace

DraftCloudFileTaskManager::DraftCloudFileTaskManager(QObject* parent)
    : QObject(parent)
    , m_logTag(QStringLiteral("DraftCloudFileTaskManager"))
{
    m_uploadStatePool.setMaxThreadCount(1);
    m_downloadStatePool.setMaxThreadCount(1);
    m_downloadRetryPool.setMaxThreadCount(kDcftmMaxRetryThreads);
    m_taskDao = CloudDraftDaoManager::instance()->getDraftCloudFileTaskDao();
    m_fileDao = CloudDraftDaoManager::instance()->getCloudDraftFileDao();
}

DraftCloudFileTaskManager* DraftCloudFileTaskManager::instance()
{
    static std::atomic<DraftCloudFileTaskManager*> ready{nullptr};
    static QMutex creating;
    if (DraftCloudFileTaskManager* manager = ready.load(std::memory_order_acquire))
        return manager;
    QMutexLocker lock(&creating);
    if (DraftCloudFileTaskManager* manager = ready.load(std::memory_order_acquire))
        return manager;
    auto* manager = new DraftCloudFileTaskManager();
    // Transfer callbacks are delivered on the GUI thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        manager->moveToThread(app->thread());
    ready.store(manager, std::memory_order_release);
    return manager;
}

bool DraftCloudFileTaskManager::waitForStateJobs(int deadlineMs)
{
    QDeadlineTimer deadline(deadlineMs);
    // A job of one direction may post to the other (a retry's result).
    for (int round = 0; round < 3; ++round) {
        if (!m_uploadStatePool.waitForDone(int(deadline.remainingTime()))
            || !m_downloadStatePool.waitForDone(int(deadline.remainingTime()))
            || !m_downloadRetryPool.waitForDone(int(deadline.remainingTime())))
            return false;
    }
    return true;
}

// ---- clients -------------------------------------------------------------

void DraftCloudFileTaskManager::trackClient(OssManager* client, const QString& draftId)
{
    QMutexLocker lock(&m_clientsMutex);
    m_activeClients.insert(client, draftId);
}

void DraftCloudFileTaskManager::untrackClient(OssManager* client)
{
    QMutexLocker lock(&m_clientsMutex);
    m_activeClients.remove(client);
}

void DraftCloudFileTaskManager::cancelClients(const QString& draftId, bool all)
{
    QMutexLocker lock(&m_clientsMutex);
    for (auto it = m_activeClients.cbegin(); it != m_activeClients.cend(); ++it) {
        if (all || it.value() == draftId)
            it.key()->cancel();
    }
}

QSharedPointer<OssManager> DraftCloudFileTaskManager::currentOss()
{
    QMutexLocker lock(&m_currentOssMutex);
    return m_currentOss;
}

OssManager* DraftCloudFileTaskManager::makeRetryClient()
{
    auto* client = new OssManager();
    if (!client->initOss(false, kDcftmScene)) {
        qWarning().noquote() << m_logTag << "retryCloudFileTask: initOss failed, cannot retry";
        delete client;
        return nullptr;
    }
    return client;
}

// ---- retired objects and callbacks -----------------------------------------

void DraftCloudFileTaskManager::retire(const QList<QObject*>& objects)
{
    if (objects.isEmpty())
        return;
    QMutexLocker lock(&m_registryMutex);
    for (QObject* object : objects) {
        if (object && !m_retired.contains(object))
            m_retired.append(object);
    }
    if (m_flushPosted)
        return;
    m_flushPosted = true;
    QMetaObject::invokeMethod(this, [this] { flushRetired(); }, Qt::QueuedConnection);
}

void DraftCloudFileTaskManager::flushRetired()
{
    QList<QObject*> doomed;
    {
        QMutexLocker lock(&m_registryMutex);
        if (m_taskUsers.loadAcquire() > 0) {
            // A transfer or state job may still read them; look again soon.
            QTimer::singleShot(20, this, [this] { flushRetired(); });
            return;
        }
        m_flushPosted = false;
        doomed.swap(m_retired);
    }
    qDeleteAll(doomed);
}

OssCallback* DraftCloudFileTaskManager::newCallback()
{
    return new OssCallback();
}

void DraftCloudFileTaskManager::releaseCallback(OssCallback* callback)
{
    // Queued behind the callback's own queued signals, so they are delivered
    // before it goes.
    QMetaObject::invokeMethod(this, [callback] { delete callback; }, Qt::QueuedConnection);
}

void DraftCloudFileTaskManager::onTransferStarted(OssTaskModel* handle, const QString& key)
{
    if (!handle)
        return;
    QMutexLocker lock(&m_registryMutex);
    if (!m_keyTasks.contains(key)) {
        // Its draft was cleared before the start arrived.
        handle->setCanceled(true);
        retire({handle});
        return;
    }
    OssTaskModel* previous = m_runningTransfers.value(key, nullptr);
    if (previous && previous != handle)
        retire({previous});
    m_runningTransfers.insert(key, handle);
}

// ---- registry ----------------------------------------------------------

void DraftCloudFileTaskManager::registerTask(CloudDraftFileTask* task)
{
    QMutexLocker lock(&m_registryMutex);
    m_keyTasks[task->targetPath()].insert(task);
}

bool DraftCloudFileTaskManager::dropFromKey(CloudDraftFileTask* task)
{
    const QString key = task->targetPath();
    auto found = m_keyTasks.find(key);
    if (found == m_keyTasks.end())
        return false;
    found->remove(task);
    if (!found->isEmpty())
        return false;
    m_keyTasks.erase(found);
    // A later transfer of the key starts with all its retries.
    m_retryCounts.remove(key);
    return true;
}

QList<OssManager*> DraftCloudFileTaskManager::makeWorkerClients(int count, const QString& draftId,
                                                                 const char* operation)
{
    QList<OssManager*> workers;
    for (int i = 0; i < count; ++i) {
        auto* client = new OssManager();
        if (!client->initOss(false, kDcftmScene)) {
            qWarning().noquote() << m_logTag << QString::fromLatin1(operation) + QStringLiteral(": pool worker")
                                 << i << "initOss failed, skipping";
            delete client;
            continue;
        }
        trackClient(client, draftId);
        workers.append(client);
    }
    return workers;
}

void DraftCloudFileTaskManager::replaceDraftList(const QString& draftId, const QList<CloudDraftFileTask*>& list)
{
    QMutexLocker lock(&m_registryMutex);
    const QList<CloudDraftFileTask*> old = m_draftTasks.value(draftId);
    QList<QObject*> gone;
    for (CloudDraftFileTask* task : old) {
        if (!task || list.contains(task))
            continue;
        dropFromKey(task);
        gone.append(task);
    }
    retire(gone);
    m_draftTasks.insert(draftId, list);
}

void DraftCloudFileTaskManager::setDraftState(const QString& draftId, int state, const QString& message, int progress)
{
    QMutexLocker lock(&m_registryMutex);
    if (Triple* old = m_draftStates.take(draftId))
        retire({old});
    m_draftStates.insert(draftId, new Triple(state, message, progress));
}

int DraftCloudFileTaskManager::stateOf(const QList<CloudDraftFileTask*>& tasks)
{
    bool unfinished = false;
    for (const CloudDraftFileTask* task : tasks) {
        if (!task)
            continue;
        if (task->getStatus() == 3)
            return 3;
        if (task->getStatus() != 4)
            unfinished = true;
    }
    return unfinished ? 1 : 4;
}

QPair<int, QString> DraftCloudFileTaskManager::getDraftState(const QString& draftId)
{
    QMutexLocker lock(&m_registryMutex);
    const Triple* record = m_draftStates.value(draftId, nullptr);
    return record ? qMakePair(record->getState(), record->getMessage()) : qMakePair(0, QString());
}

int DraftCloudFileTaskManager::computeTaskProgress(const QList<CloudDraftFileTask*>& tasks)
{
    if (tasks.isEmpty())
        return 0;
    qint64 total = 0;
    qint64 done = 0;
    for (const CloudDraftFileTask* task : tasks) {
        if (!task)
            continue;
        total += task->getFileLength();
        if (task->getStatus() == 4)
            done += task->getFileLength();
    }
    if (total <= 0)
        return 99;
    return int(std::min<qint64>(std::min(done, total) * 100 / total, 99));
}

int DraftCloudFileTaskManager::getDraftSyncProgress(const QString& draftId)
{
    QMutexLocker lock(&m_registryMutex);
    const Triple* record = m_draftStates.value(draftId, nullptr);
    return record ? record->getProgress() : 0;
}

int DraftCloudFileTaskManager::getDraftSyncProgressV2(const QString& draftId)
{
    QMutexLocker lock(&m_registryMutex);
    qint64 done = 0;
    qint64 total = 0;
    for (const CloudDraftFileTask* task : m_draftTasks.value(draftId)) {
        if (!task)
            continue;
        total += task->getFileLength();
        if (task->getStatus() == 4)
            done += task->getFileLength();
    }
    return total > 0 ? int(done * 100 / total) : 0;
}

bool DraftCloudFileTaskManager::hasDraftTasks(const QString& draftId, bool isUpload)
{
    QMutexLocker lock(&m_registryMutex);
    const QList<CloudDraftFileTask*> list = m_draftTasks.value(draftId);
    return !list.isEmpty() && list.first() && list.first()->getIsUpload() == isUpload;
}

void DraftCloudFileTaskManager::writeCancelledRows(const QList<CloudDraftFileTask*>& tasks)
{
    QList<DraftCloudFileTaskDao::DraftFileTaskStateSnapshot> downloads;
    for (CloudDraftFileTask* task : tasks) {
        if (!task || task->getStatus() == 4 || task->getStatus() == 3)
            continue;
        task->setStatus(kStatusCancelled);
        if (task->getIsUpload()) {
            // Upload rows are written one per result, like the results.
            m_taskDao->insertDraftFileTask(task);
        } else if (task->getId() > 0) {
            downloads.append({task->getId(), kStatusCancelled, task->getCurrentLength()});
        }
    }
    if (!m_taskDao->updateDraftFileTaskStates(downloads))
        qWarning().noquote() << m_logTag << "clear: could not mark cancelled download tasks";
}

void DraftCloudFileTaskManager::clearDraftTasks(const QString& draftId, bool isUpload)
{
    {
        QMutexLocker lock(&m_stopMutex);
        m_stoppedUploads.insert(draftId);
        if (!isUpload)
            m_stoppedDownloads.insert(draftId);
    }
    if (!isUpload)
        dropQueuedDownloadStates(draftId);

    // The download ends here: what it staged goes, also when its tasks are
    // no longer held (a failed one whose card offered Retry).
    if (!isUpload)
        dropStagedDownload(draftId);
    QList<OssTaskModel*> handles;
    {
        QMutexLocker lock(&m_registryMutex);
        const QList<CloudDraftFileTask*> list = m_draftTasks.value(draftId);
        if (list.isEmpty() || !list.first() || list.first()->getIsUpload() != isUpload)
            return;
        m_taskDao->deleteDraftFileTasksByDraftId(draftId);
        QList<QObject*> gone;
        for (CloudDraftFileTask* task : list) {
            if (!task)
                continue;
            if (dropFromKey(task)) {
                if (OssTaskModel* handle = m_runningTransfers.take(task->targetPath()))
                    handles.append(handle);
            }
            if (isUpload)
                m_stagedStamps.remove(task->getLocalUploadTmpPath());
            else
                m_transferClocks.remove(task->getLocalPath());
            gone.append(task);
        }
        m_draftTasks.remove(draftId);
        if (Triple* record = m_draftStates.take(draftId))
            gone.append(record);
        if (!isUpload)
            m_draftCloudFiles.remove(draftId);
        for (OssTaskModel* handle : handles)
            gone.append(handle);
        retire(gone);
    }
    const QSharedPointer<OssManager> oss = currentOss();
    for (OssTaskModel* handle : handles) {
        if (oss)
            oss->cancelTask(kDcftmBucket, handle);
        else
            handle->setCanceled(true);
    }
    // Its transfers are no longer wanted; other drafts' go on.
    cancelClients(draftId, false);
    if (!isUpload)
        dropStagedDownload(draftId);
}

void DraftCloudFileTaskManager::dropStagedDownload(const QString& draftId)
{
    if (draftId.isEmpty() || draftId.contains(QLatin1Char('/')) || draftId == QStringLiteral(".")
        || draftId == QStringLiteral(".."))
        return;
    QDir staging(CommonParams::instance()->getDownloadDraftPath() + QLatin1Char('/') + draftId);
    if (staging.exists())
        staging.removeRecursively();
}

void DraftCloudFileTaskManager::clear()
{
    // Lock order: registry, then stop, then the state batch.
    QStringList downloading;
    {
        QMutexLocker registry(&m_registryMutex);
        for (auto it = m_draftTasks.cbegin(); it != m_draftTasks.cend(); ++it) {
            if (!it->isEmpty() && it->first() && !it->first()->getIsUpload())
                downloading.append(it.key());
        }
    }
    {
        QMutexLocker lock(&m_stopMutex);
        m_stoppedUploads.clear();
        for (const QString& id : std::as_const(downloading))
            m_stoppedDownloads.insert(id);
    }
    dropQueuedDownloadStates(QString());
    {
        QMutexLocker lock(&m_registryMutex);
        QList<QObject*> gone;
        for (auto it = m_draftTasks.cbegin(); it != m_draftTasks.cend(); ++it) {
            // The rows stay: what was still running says cancelled.
            writeCancelledRows(*it);
            for (CloudDraftFileTask* task : *it)
                gone.append(task);
        }
        for (Triple* record : std::as_const(m_draftStates))
            gone.append(record);
        for (OssTaskModel* handle : std::as_const(m_runningTransfers)) {
            handle->setCanceled(true);
            gone.append(handle);
        }
        m_draftStates.clear();
        m_draftTasks.clear();
        m_draftCloudFiles.clear();
        m_keyTasks.clear();
        m_runningTransfers.clear();
        m_retryCounts.clear();
        m_stagedStamps.clear();
        m_transferClocks.clear();
        retire(gone);
    }
    // Only now abort what the clients send or fetch: a result that comes
    // back finds no task to apply to or retry.
    cancelClients(QString(), true);
    // The downloads end with the session; a transfer still writing removes
    // what it wrote when it sees its draft stopped.
    for (const QString& id : std::as_const(downloading))
        dropStagedDownload(id);
}

void DraftCloudFileTaskManager::renameDraftTasks(const QString& oldDraftId, const QString& newDraftId)
{
    if (oldDraftId == newDraftId)
        return;
    QMutexLocker lock(&m_registryMutex);
    const QList<CloudDraftFileTask*> list = m_draftTasks.value(oldDraftId);
    if (list.isEmpty() || !list.first() || !list.first()->getIsUpload())
        return;
    Triple* record = m_draftStates.take(oldDraftId);
    if (!record)
        record = new Triple(1, QString(), 0);
    if (Triple* replaced = m_draftStates.take(newDraftId))
        retire({replaced});
    m_draftStates.insert(newDraftId, record);
    for (CloudDraftFileTask* task : list)
        task->setDraftId(newDraftId);
    const QList<qint64> ids = m_taskDao->insertDraftFileTasks(list);
    if (ids.size() == list.size() && std::all_of(ids.cbegin(), ids.cend(), [](qint64 id) { return id > 0; })) {
        for (int i = 0; i < list.size(); ++i)
            list[i]->setId(int(ids[i]));
    }
    if (QList<CloudDraftFileTask*> replaced = m_draftTasks.take(newDraftId); !replaced.isEmpty()) {
        QList<QObject*> gone;
        for (CloudDraftFileTask* task : replaced) {
            m_keyTasks[task->targetPath()].remove(task);
            gone.append(task);
        }
        retire(gone);
    }
    m_draftTasks.insert(newDraftId, list);
    m_draftTasks.remove(oldDraftId);
}

// ---- cloud file rows ---------------------------------------------------------

void DraftCloudFileTaskManager::saveDraftCloudFiles(const QString& draftId, const QList<CloudDraftFile*>& files)
{
    const int userId = CommonParams::instance()->getUserId();
    QList<CloudDraftFile*> rows = m_fileDao->getCloudDraftFiles(userId, draftId);
    if (!rows.isEmpty())
        m_fileDao->deleteCloudDraftFiles(rows);
    qDeleteAll(rows);
    if (files.isEmpty())
        return;
    const QList<qint64> ids = m_fileDao->insertOrUpdateCloudDraftFiles(files);
    if (ids.size() == files.size() && std::all_of(ids.cbegin(), ids.cend(), [](qint64 id) { return id > 0; })) {
        for (int i = 0; i < files.size(); ++i) {
            if (files[i])
                files[i]->setId(int(ids[i]));
        }
    }
}

void DraftCloudFileTaskManager::clearDraftCloudFiles(const QString& draftId)
{
    saveDraftCloudFiles(draftId, {});
}

QList<CloudDraftFile*> DraftCloudFileTaskManager::getDraftCloudFiles(const QString& draftId)
{
    return m_fileDao->getCloudDraftFiles(CommonParams::instance()->getUserId(), draftId);
}

// ---- upload ------------------------------------------------------------------

QString DraftCloudFileTaskManager::getUploadTmpPath(const QString& draftId, const QString& path)
{
    const QString root = CommonParams::instance()->getUploadDraftPath();
    if (root.isEmpty())
        return {};
    const int at = draftId.isEmpty() ? -1 : path.indexOf(draftId);
    return QDir::cleanPath(root + QLatin1Char('/') + (at >= 0 ? path.mid(at) : path));
}

QPair<bool, int> DraftCloudFileTaskManager::uploadDraft(DraftModel* draft, bool resume)
{
    // Every caller passes false; the merge with stored tasks is what a
    // resume would reuse.
    Q_UNUSED(resume);
    TaskUse use(this);
    {
        // Made outside the lock: getting credentials may take a while.
        auto client = QSharedPointer<OssManager>(new OssManager());
        const bool ready = client->initOss(false, kDcftmScene);
        QMutexLocker lock(&m_currentOssMutex);
        m_currentOss.reset();
        if (!ready) {
            qWarning().noquote() << m_logTag << "uploadDraft: initOss failed";
            return {false, -3};
        }
        m_currentOss = client;
    }
    const QString draftId = draft ? draft->getId() : QString();

    clearDraftTasks(draftId, true);
    {
        QMutexLocker lock(&m_stopMutex);
        m_stoppedUploads.remove(draftId);
    }

    const QList<CloudDraftFileTask*> old = loadDraftUploadTasks(draft);
    const qint64 version = old.isEmpty() ? 0 : old.first()->getVersion();
    bool unreadable = false;
    QList<CloudDraftFileTask*> tasks = generateDraftUploadTaskList(draft, version, &unreadable);
    mergeDraftUploadTasks(tasks, old);
    qDeleteAll(old);

    if (tasks.isEmpty()) {
        // A file that cannot be read has no content key; sending the others
        // would store an incomplete draft.
        dcftmSync()->handleProcessFail(draftId, 43,
                                       unreadable ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿文件无法读取")) : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "任务文件列表创建失败")));
        return {false, 0};
    }

    const int code = prepareUploadFiles(draftId, tasks);
    if (code == 0) {
        startOssUploadTasks(draftId, tasks);
        return {true, 0};
    }
    // Nothing of these tasks was registered; they are ours alone.
    if (!dcftmSync()->checkHadSyncToCloudSuccess(draftId))
        m_taskDao->deleteDraftFileTasksByDraftId(draftId);
    qDeleteAll(tasks);
    if (code == -1)
        dcftmSync()->handleProcessFail(draftId, -3, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "复制变更文件失败")));
    else
        dcftmSync()->handleProcessFail(draftId, 71, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云盘空间不够")));
    return {false, code};
}

QList<CloudDraftFileTask*> DraftCloudFileTaskManager::loadDraftUploadTasks(DraftModel* draft)
{
    const QString draftId = draft ? draft->getId() : QString();
    {
        QMutexLocker lock(&m_registryMutex);
        if (m_draftTasks.value(draftId).isEmpty())
            return {};
    }
    return m_taskDao->getUploadDraftFileTasks(CommonParams::instance()->getUserId(), draftId);
}

QList<CloudDraftFileTask*> DraftCloudFileTaskManager::generateDraftUploadTaskList(DraftModel* draft, qint64 version,
                                                                                  bool* unreadable)
{
    if (version == 0)
        version = QDateTime::currentMSecsSinceEpoch();
    const QString draftId = draft ? draft->getId() : QString();
    const QString folder = draft ? draft->getPath() : QString();
    const int userId = CommonParams::instance()->getUserId();
    QList<CloudDraftFileTask*> tasks;
    if (folder.isEmpty())
        return tasks;

    QHash<QString, CloudDraftFile*> recorded;
    const QList<CloudDraftFile*> rows = m_fileDao->getCloudDraftFiles(userId, draftId);
    for (CloudDraftFile* row : rows) {
        recorded.insert(row->getMd5() + QLatin1Char('|') + row->getCloudPath() + QLatin1Char('|')
                            + QString::number(row->getFileLength()),
                        row);
    }

    for (const QFileInfo& entry : CommonParams::listAllFiles(folder)) {
        if (!entry.isFile())
            continue;
        const QString name = entry.fileName();
        if (name.startsWith(QStringLiteral("tmp_")) || name.contains(QStringLiteral("Tmp")))
            continue;
        const QString path = entry.absoluteFilePath();
        const QString md5 = CommonParams::getFileMd5(path);
        if (md5.isEmpty()) {
            qWarning().noquote() << m_logTag << "generateDraftUploadTaskList: cannot read" << path;
            if (unreadable)
                *unreadable = true;
            qDeleteAll(tasks);
            qDeleteAll(rows);
            return {};
        }
        auto* task = new CloudDraftFileTask();
        task->setId(0);
        task->setUserId(userId);
        task->setDraftId(draftId);
        task->setVersion(version);
        task->setMd5(md5);
        task->setFileLength(entry.size());
        task->setLocalPath(path);
        task->setLocalUploadTmpPath(getUploadTmpPath(draftId, path));
        task->setCloudPath(QStringLiteral("draft/") + QString::number(userId) + QLatin1Char('/') + md5.toUpper());
        task->setStatus(0);
        task->setCurrentLength(0);
        task->setIsUpload(true);
        if (entry.size() == 0) {
            task->setStatus(4);
        } else if (const CloudDraftFile* row = recorded.value(md5 + QLatin1Char('|') + task->getCloudPath()
                                                                   + QLatin1Char('|') + QString::number(entry.size()),
                                                               nullptr)) {
            task->setCloudPath(row->getCloudPath());
            task->setStatus(4);
            task->setCurrentLength(row->getFileLength());
        }
        tasks.append(task);
    }
    qDeleteAll(rows);

    qDebug().noquote() << QStringLiteral("【云端草稿】扫描上传文件 草稿ID:%1 | 文件夹:%2 | 文件数:%3")
                              .arg(draftId, folder)
                              .arg(tasks.size());
    for (const CloudDraftFileTask* task : tasks) {
        qDebug().noquote() << QStringLiteral("【云端草稿】扫描文件 · 路径:%1 | 大小:%2 | MD5:%3 | 状态:%4")
                                  .arg(task->getLocalPath())
                                  .arg(task->getFileLength())
                                  .arg(task->getMd5())
                                  .arg(task->getStatus());
    }
    return tasks;
}

void DraftCloudFileTaskManager::mergeDraftUploadTasks(const QList<CloudDraftFileTask*>& fresh,
                                                      const QList<CloudDraftFileTask*>& old)
{
    QList<CloudDraftFileTask*> removed;
    for (CloudDraftFileTask* stored : old) {
        auto match = std::find_if(fresh.cbegin(), fresh.cend(), [stored](const CloudDraftFileTask* task) {
            return task->getLocalPath() == stored->getLocalPath();
        });
        if (match == fresh.cend()) {
            removed.append(stored);
            continue;
        }
        (*match)->setId(stored->getId());
        (*match)->setStatus((*match)->getMd5() == stored->getMd5() ? stored->getStatus() : 0);
    }
    if (!removed.isEmpty())
        m_taskDao->deleteDraftFileTasks(removed);
    if (fresh.isEmpty())
        return;
    const QList<qint64> ids = m_taskDao->insertDraftFileTasks(fresh);
    if (ids.size() == fresh.size() && std::all_of(ids.cbegin(), ids.cend(), [](qint64 id) { return id > 0; })) {
        for (int i = 0; i < fresh.size(); ++i)
            fresh[i]->setId(int(ids[i]));
    }
}

int DraftCloudFileTaskManager::prepareUploadFiles(const QString& draftId, const QList<CloudDraftFileTask*>& tasks)
{
    Q_UNUSED(draftId);
    qint64 space = dcftmSync()->getFreeSize();
    // Other drafts' transfers are not stopped here: each draft's tasks are
    // its own, and a stopped draft would never hear how it ended.
    QSet<QString> folders;
    const int userId = CommonParams::instance()->getUserId();
    for (CloudDraftFileTask* task : tasks) {
        if (task->getStatus() == 4)
            continue;
        const QString staged = task->getLocalUploadTmpPath();
        const QString folder = QFileInfo(staged).absolutePath();
        if (!folders.contains(folder)) {
            if (!QDir().mkpath(folder))
                return -1;
            folders.insert(folder);
        }
        if (QFileInfo(task->getLocalPath()).isFile()) {
            if (QFile::exists(staged))
                QFile::remove(staged);
            if (!CommonParams::copyFile(task->getLocalPath(), staged))
                return -1;
            // The key names the bytes that are sent: those of the copy, which
            // may differ from what the scan read.
            const QString md5 = CommonParams::getFileMd5(staged);
            const QFileInfo copy(staged);
            if (md5.isEmpty())
                return -1;
            if (md5 != task->getMd5() || copy.size() != task->getFileLength()) {
                task->setMd5(md5);
                task->setFileLength(copy.size());
                task->setCloudPath(QStringLiteral("draft/") + QString::number(userId) + QLatin1Char('/')
                                   + md5.toUpper());
            }
            QMutexLocker lock(&m_registryMutex);
            m_stagedStamps.insert(staged, {copy.size(), dcftmMtime(copy)});
        }
        const QFileInfo copy(staged);
        space -= copy.exists() ? copy.size() : 0;
    }
    dcftmSync()->setFreeSize(space);
    return space < 0 ? -2 : 0;
}

bool DraftCloudFileTaskManager::stagedCopyUnchanged(const QString& stagedPath, qint64 fileLength)
{
    const QFileInfo info(stagedPath);
    if (!info.isFile() || info.size() != fileLength)
        return false;
    QMutexLocker lock(&m_registryMutex);
    const auto stamp = m_stagedStamps.constFind(stagedPath);
    if (stamp == m_stagedStamps.cend())
        return true;
    return stamp->size == info.size() && stamp->mtimeMs == dcftmMtime(info);
}

bool DraftCloudFileTaskManager::startOssUploadTasks(const QString& draftId, const QList<CloudDraftFileTask*>& tasks)
{
    QList<CloudDraftFileTask*> unique;
    QSet<QString> seen;
    QList<QObject*> dropped;
    for (CloudDraftFileTask* task : tasks) {
        if (seen.contains(task->getLocalPath())) {
            dropped.append(task);
            continue;
        }
        seen.insert(task->getLocalPath());
        unique.append(task);
    }
    retire(dropped);
    std::sort(unique.begin(), unique.end(), [](const CloudDraftFileTask* a, const CloudDraftFileTask* b) {
        return a->getLocalPath() < b->getLocalPath();
    });

    QList<CloudDraftFileTask*> pending;
    CloudDraftFileTask* done0 = nullptr;
    {
        QMutexLocker lock(&m_registryMutex);
        replaceDraftList(draftId, unique);
        setDraftState(draftId, 1, QString(), computeTaskProgress(unique));
        for (CloudDraftFileTask* task : unique) {
            registerTask(task);
            if (task->getStatus() != 4)
                pending.append(task);
            else
                done0 = task;
        }
    }

    if (!pending.isEmpty()) {
        const QList<OssManager*> workers = makeWorkerClients(kDcftmUploadWorkers, draftId, "startOssUploadTasks");
        QThreadPool pool;
        pool.setMaxThreadCount(kDcftmUploadWorkers);
        const int n = int(pending.size());
        const int chunk = (n + kDcftmUploadWorkers - 1) / kDcftmUploadWorkers;
        for (int j = 0; j < kDcftmUploadWorkers && j * chunk < n; ++j) {
            const QList<CloudDraftFileTask*> part = pending.mid(j * chunk, std::min((j + 1) * chunk, n) - j * chunk);
            if (j < workers.size()) {
                OssManager* client = workers[j];
                pool.start([this, draftId, part, client] { runUploadChunk(draftId, part, client); });
                continue;
            }
            // No client for these: they fail instead of waiting forever.
            for (CloudDraftFileTask* task : part) {
                QString key;
                {
                    QMutexLocker lock(&m_registryMutex);
                    key = task->getCloudPath();
                }
                updateDraftUploadState(draftId, key, false, QStringLiteral("object store client could not be started"),
                                       false);
            }
        }
        pool.waitForDone();
        for (OssManager* client : workers) {
            untrackClient(client);
            delete client;
        }
    }

    QString chosenDraft;
    QString chosenKey;
    {
        QMutexLocker lock(&m_registryMutex);
        // A draft cleared meanwhile has no list any more.
        if (!m_draftTasks.contains(draftId))
            return true;
        const bool allDone = !unique.isEmpty() && std::all_of(unique.cbegin(), unique.cend(), [](const CloudDraftFileTask* t) {
            return t->getStatus() == 4;
        });
        if (allDone) {
            const CloudDraftFileTask* chosen = done0 ? done0 : unique.first();
            chosenDraft = chosen->getDraftId();
            chosenKey = chosen->getCloudPath();
        }
    }
    if (!chosenKey.isEmpty())
        updateDraftUploadState(chosenDraft, chosenKey, true, QString(), false);
    return true;
}

void DraftCloudFileTaskManager::runUploadChunk(const QString& draftId, const QList<CloudDraftFileTask*>& chunk,
                                               OssManager* client)
{
    for (CloudDraftFileTask* task : chunk) {
        QString key;
        QString staged;
        QString localPath;
        QString md5;
        qint64 length = 0;
        qint64 version = 0;
        {
            QMutexLocker lock(&m_registryMutex);
            if (!m_draftTasks.contains(draftId))
                return;
            key = task->getCloudPath();
            staged = task->getLocalUploadTmpPath();
            localPath = task->getLocalPath();
            md5 = task->getMd5();
            length = task->getFileLength();
            version = task->getVersion();
        }
        if (client->checkObjectExist(kDcftmBucket, key)) {
            {
                QMutexLocker lock(&m_registryMutex);
                if (!m_draftTasks.contains(draftId))
                    return;
                task->setStatus(4);
                task->setCurrentLength(length);
                m_taskDao->insertDraftFileTask(task);
            }
            dcftmSync()->setDraftUploadProgressChanged(draftId);
            continue;
        }
        if (!stagedCopyUnchanged(staged, length)) {
            updateDraftUploadState(draftId, key, false, QStringLiteral("the staged copy changed before it was sent"),
                                   false);
            continue;
        }
        {
            QMutexLocker lock(&m_registryMutex);
            if (!m_draftTasks.contains(draftId))
                return;
            task->setStatus(1);
        }
        OssCallback* callback = newCallback();
        connect(callback, &OssCallback::onStart, this, [this, key](OssTaskModel* handle) { onTransferStarted(handle, key); });
        connect(callback, &OssCallback::onSuccess, this,
                [this, draftId, localPath, md5, version](const QString& cloud, qint64 size) {
            qInfo().noquote() << QStringLiteral("【云端草稿】上传成功· draftId:%1 | cloud:%2 | local:%3 | size:%4 | md5:%5 | version:%6")
                                     .arg(draftId, cloud, localPath)
                                     .arg(size)
                                     .arg(md5)
                                     .arg(version);
            updateDraftUploadState(draftId, cloud, true, QString(), true);
            dcftmSync()->setDraftUploadProgressChanged(draftId);
        });
        connect(callback, &OssCallback::onFailure, this,
                [this, draftId, localPath](const QString& cloud, const QString& error) {
                    qWarning().noquote() << QStringLiteral("【云端草稿】上传失败· draftId:%1 | cloud:%2 | local:%3 | error:%4")
                                                .arg(draftId, cloud, localPath, error);
                    updateDraftUploadState(draftId, cloud, false, error, false);
                });
        client->putObjectFromFile(kDcftmBucket, kDcftmTagType, key, staged, callback);
        releaseCallback(callback);
    }
}

void DraftCloudFileTaskManager::updateDraftUploadState(const QString& draftId, const QString& key, bool success,
                                                       const QString& errorMsg, bool verifyExists)
{
    m_uploadStatePool.start([this, draftId, key, success, errorMsg, verifyExists] {
        processDraftUploadState(draftId, key, success, errorMsg, verifyExists);
    });
}

bool DraftCloudFileTaskManager::retryAllowed(const QString& key)
{
    QMutexLocker lock(&m_registryMutex);
    const int n = m_retryCounts.value(key, 0);
    if (n >= m_maxRetryCount)
        return false;
    m_retryCounts.insert(key, n + 1);
    return true;
}

void DraftCloudFileTaskManager::processDraftUploadState(const QString& draftId, const QString& key, bool success,
                                                        const QString& errorMsg, bool verifyExists)
{
    TaskUse use(this);
    {
        QMutexLocker lock(&m_stopMutex);
        if (m_stoppedUploads.contains(draftId))
            return;
    }
    {
        QMutexLocker lock(&m_registryMutex);
        if (!m_draftTasks.contains(draftId))
            return;
        if (OssTaskModel* handle = m_runningTransfers.take(key)) {
            const bool canceled = handle->isCanceled();
            retire({handle});
            if (canceled)
                return;
        }
    }
    bool ok = success;
    if (verifyExists && success) {
        // A client of the check's own: the operation's client may be moving
        // a file on another thread, and a later operation may replace it.
        OssManager verifier;
        if (!verifier.initOss(false, kDcftmScene)) {
            qWarning().noquote() << m_logTag << "updateDraftUploadState: ossManager is null, skipping checkObjectExist";
            ok = false;
        } else {
            ok = verifier.checkObjectExist(kDcftmBucket, key);
        }
    }
    CloudDraftFileTask* first = nullptr;
    {
        QMutexLocker lock(&m_registryMutex);
        const QSet<CloudDraftFileTask*> waiting = m_keyTasks.value(key);
        if (waiting.isEmpty())
            return;
        first = *waiting.cbegin();
    }
    bool stopped = false;
    {
        QMutexLocker lock(&m_stopMutex);
        stopped = m_stoppedUploads.contains(draftId);
    }
    const bool allowed = !stopped && !ok && retryAllowed(key);
    // The retry's client is made before the statuses are set: without one
    // the tasks fail now instead of waiting for a send that never comes.
    OssManager* retryClient = allowed ? makeRetryClient() : nullptr;
    const bool retrying = retryClient != nullptr;
    const QString message = ok ? QString() : errorMsg;

    struct Report {
        QString draftId;
        QList<CloudDraftFileTask*> list;
        int state;
    };
    QList<Report> reports;
    {
        QMutexLocker lock(&m_registryMutex);
        const QSet<CloudDraftFileTask*> waiting = m_keyTasks.value(key);
        QSet<QString> drafts;
        for (CloudDraftFileTask* task : waiting) {
            task->setStatus(retrying ? 1 : (ok ? 4 : 3));
            if (ok && !retrying)
                task->setCurrentLength(task->getFileLength());
            m_taskDao->insertDraftFileTask(task);
            const QString owner = task->getDraftId();
            if (drafts.contains(owner))
                continue;
            drafts.insert(owner);
            const Triple* record = m_draftStates.value(owner, nullptr);
            if (record && record->getState() == 3 && !retrying)
                continue;
            const QList<CloudDraftFileTask*> list = m_draftTasks.value(owner);
            const int state = stateOf(list);
            // A run is reported complete once: a later report of one of its
            // files (the run's own closing report among them, when the
            // transfers' reports came first) would register the draft again.
            // A new run or a retry starts the state over.
            if (state == 4 && record && record->getState() == 4)
                continue;
            setDraftState(owner, state, message, computeTaskProgress(list));
            reports.append({owner, list, state});
        }
        if (!waiting.contains(first))
            first = waiting.isEmpty() ? nullptr : *waiting.cbegin();
    }
    for (const Report& report : reports) {
        if (report.state == 3)
            dcftmSync()->handleNetworkExceptionError(report.draftId, message);
        if (!report.list.isEmpty())
            dcftmSync()->draftUploadStateChange(report.draftId, report.list, report.state, message);
    }
    if (retryClient) {
        bool stopped = false;
        {
            QMutexLocker lock(&m_stopMutex);
            stopped = m_stoppedUploads.contains(draftId);
        }
        if (stopped || !first) {
            delete retryClient;
            return;
        }
        resendTask(first, retryClient);
    }
}

void DraftCloudFileTaskManager::resendTask(CloudDraftFileTask* task, OssManager* client)
{
    QString draftId;
    QString key;
    QString staged;
    QString localPath;
    qint64 length = 0;
    bool upload = true;
    {
        QMutexLocker lock(&m_registryMutex);
        draftId = task->getDraftId();
        key = task->getCloudPath();
        staged = task->getLocalUploadTmpPath();
        localPath = task->getLocalPath();
        length = task->getFileLength();
        upload = task->getIsUpload();
    }
    trackClient(client, draftId);
    OssCallback* callback = newCallback();
    if (upload) {
        connect(callback, &OssCallback::onStart, this, [this, key](OssTaskModel* handle) { onTransferStarted(handle, key); });
        connect(callback, &OssCallback::onSuccess, this, [this, draftId](const QString& cloud, qint64) {
            updateDraftUploadState(draftId, cloud, true, QString(), true);
        });
        connect(callback, &OssCallback::onFailure, this, [this, draftId](const QString& cloud, const QString& error) {
            updateDraftUploadState(draftId, cloud, false, error, false);
        });
        if (stagedCopyUnchanged(staged, length)) {
            client->putObjectFromFile(kDcftmBucket, kDcftmTagType, key, staged, callback);
        } else {
            updateDraftUploadState(draftId, key, false, QStringLiteral("the staged copy changed before it was sent"),
                                   false);
        }
    } else {
        connect(callback, &OssCallback::onStart, this,
                [this](OssTaskModel* handle) { onTransferStarted(handle, handle ? handle->getLocalPath() : QString()); });
        connect(callback, &OssCallback::onSuccess, this,
                [this](const QString& path, qint64) { postDraftDownloadState(path, true, QString()); });
        connect(callback, &OssCallback::onFailure, this,
                [this](const QString& path, const QString& error) { postDraftDownloadState(path, false, error); });
        client->downloadFileResumable(kDcftmBucket, key, localPath, callback, length, transferClock(localPath));
    }
    releaseCallback(callback);
    untrackClient(client);
    delete client;
}

int DraftCloudFileTaskManager::checkUploadTasksBeforeRetry(const QString& draftId,
                                                           const QList<CloudDraftFileTask*>& tasks)
{
    Q_UNUSED(draftId);
    if (tasks.isEmpty())
        return 0;
    qint64 space = CommonParams::instance()->getDraftCloudStoreInfo()->freeSize();
    for (CloudDraftFileTask* task : tasks) {
        QString staged;
        qint64 length = 0;
        {
            QMutexLocker lock(&m_registryMutex);
            if (task->getStatus() == 4)
                continue;
            staged = task->getLocalUploadTmpPath();
            length = task->getFileLength();
        }
        if (!stagedCopyUnchanged(staged, length))
            return -1;
        space -= length;
    }
    if (space < 0) {
        emit dcftmSync()->cloudMemoryNotEnough();
        return -2;
    }
    return 0;
}

bool DraftCloudFileTaskManager::retryDraftTasks(const QString& draftId)
{
    TaskUse use(this);
    QList<CloudDraftFileTask*> list;
    bool upload = true;
    int files = 0;
    {
        QMutexLocker lock(&m_registryMutex);
        list = m_draftTasks.value(draftId);
        if (list.isEmpty() || !list.first())
            return false;
        upload = list.first()->getIsUpload();
        files = int(m_draftCloudFiles.value(draftId).size());
    }
    if (upload) {
        const int code = checkUploadTasksBeforeRetry(draftId, list);
        if (code == -1) {
            dcftmSync()->handleProcessFail(draftId, -3, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "本地上传文件发生变更")));
            return false;
        }
        if (code == -2) {
            dcftmSync()->handleProcessFail(draftId, 71, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云盘空间不够")));
            return false;
        }
    } else if (list.size() != files) {
        return false;
    }

    QList<CloudDraftFileTask*> again;
    {
        QMutexLocker lock(&m_registryMutex);
        if (Triple* record = m_draftStates.value(draftId, nullptr)) {
            record->setState(1);
            record->setMessage(QString());
        } else {
            m_draftStates.insert(draftId, new Triple(1, QString(), 0));
        }
        for (CloudDraftFileTask* task : list) {
            m_retryCounts.remove(task->targetPath());
            if (task->getStatus() == 3 || task->getStatus() == 0) {
                task->setStatus(1);
                again.append(task);
            }
        }
    }
    for (CloudDraftFileTask* task : again) {
        if (OssManager* client = makeRetryClient()) {
            resendTask(task, client);
            continue;
        }
        QString key;
        {
            QMutexLocker lock(&m_registryMutex);
            key = task->targetPath();
        }
        const QString error = QStringLiteral("object store client could not be started");
        if (upload)
            updateDraftUploadState(draftId, key, false, error, false);
        else
            postDraftDownloadState(key, false, error);
    }

    QMutexLocker lock(&m_registryMutex);
    if (!m_draftTasks.contains(draftId))
        return false;
    const bool allDone =
        std::all_of(list.cbegin(), list.cend(), [](const CloudDraftFileTask* t) { return t->getStatus() == 4; });
    if (allDone) {
        if (upload)
            updateDraftUploadState(list.first()->getDraftId(), list.first()->getCloudPath(), true, QString(), false);
        else
            postDraftDownloadState(list.first()->getLocalPath(), true, QString());
    }
    const bool failed =
        std::any_of(list.cbegin(), list.cend(), [](const CloudDraftFileTask* t) { return t->getStatus() == 3; });
    if (failed) {
        if (Triple* record = m_draftStates.value(draftId, nullptr)) {
            record->setState(3);
            record->setMessage(QString());
        }
        return false;
    }
    return true;
}

} // namespace orv::app
