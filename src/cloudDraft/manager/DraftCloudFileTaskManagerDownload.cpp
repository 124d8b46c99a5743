#include "cloudDraft/manager/DraftCloudFileTaskManager.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/common/OssCallback.h"
#include "cloudDraft/dao/DraftCloudFileTaskDao.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFileTask.h"
#include "cloudDraft/model/ListPairs.h"
#include "cloudDraft/model/OssTaskModel.h"
#include "component/DraftModel.h"
#include "helper/SettingsHelper.h"
#include "manager/OssManager.h"
#include "manager/oss/OssClient.h"

#include <OrvEngine.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace orv::app {

namespace {

constexpr int kDcftmdBucket = 3;
constexpr int kDcftmdScene = 23;
constexpr int kDcftmdMaxThreads = 4;

const QString& dcftmdNoClient()
{
    static const QString text = QStringLiteral("object store client could not be started");
    return text;
}

// A draft id is one folder name: "." would name the drafts folder itself.
bool dcftmdSafeDraftId(const QString& id)
{
    return DraftCloudFileTaskManager::isSafeRelativePath(id) && !id.contains(QLatin1Char('/'))
           && id != QStringLiteral(".");
}

// The part of a cloud file's path below its staging folder.
QString dcftmdStagingRelative(const CloudDraftFile* file)
{
    QString rel = file->getLocalPath();
    const QString id = file->getDraftId();
    const int at = id.isEmpty() ? -1 : rel.indexOf(id);
    if (at >= 0)
        rel = rel.mid(at + id.size() + 1);
    return rel;
}

bool dcftmdIsMd5(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return hex.match(text).hasMatch();
}

// No part file of a draft comes near this.
constexpr qint64 kDcftmdMaxFileBytes = 16LL * 1024 * 1024 * 1024;

// A recorded size the transfer can be bounded by: not negative, not beyond
// any draft file, and 0 only for a file whose checksum is the empty one's
// (0 is what a record without a size reads as).
bool dcftmdSizeFits(const CloudDraftFile* file)
{
    const qint64 size = file->getFileLength();
    if (size < 0 || size > kDcftmdMaxFileBytes)
        return false;
    return size > 0 || file->getMd5().compare(QLatin1String("d41d8cd98f00b204e9800998ecf8427e"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool DraftCloudFileTaskManager::isSafeRelativePath(const QString& path)
{
    if (path.isEmpty() || path.contains(QLatin1Char('\\')) || path.contains(QLatin1Char(':'))
        || path.contains(QChar(0)) || path.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(path))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    return std::none_of(parts.cbegin(), parts.cend(), [](const QString& part) { return part == QStringLiteral(".."); });
}

QString DraftCloudFileTaskManager::getDownloadTmpPath(CloudDraftFile* file)
{
    if (!file)
        return {};
    const QString root = CommonParams::instance()->getDownloadDraftPath();
    if (root.isEmpty())
        return {};
    const QString rel = dcftmdStagingRelative(file);
    // Paths come from the server: none may leave the staging folder.
    if (!dcftmdSafeDraftId(file->getDraftId()) || !isSafeRelativePath(rel))
        return {};
    const QString dir = root + QLatin1Char('/') + file->getDraftId();
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + rel;
}

QString DraftCloudFileTaskManager::getLocalFilePath(CloudDraftFile* file, DraftModel* draft)
{
    if (!file || !isSafeRelativePath(file->getLocalPath()))
        return {};
    if (draft)
        return draft->getPath() + QLatin1Char('/') + file->getLocalPath();
    if (!dcftmdSafeDraftId(file->getDraftId()))
        return {};
    return OrvEngine::getDraftsDirPath() + QLatin1Char('/') + file->getDraftId() + QLatin1Char('/')
           + file->getLocalPath();
}

QString DraftCloudFileTaskManager::getDownloadUrl(const QString& key)
{
    OssManager client;
    if (!client.initOss(false, kDcftmdScene)) {
        qWarning().noquote() << m_logTag << "getDownloadUrl: initOss failed, returning empty URL";
        return {};
    }
    if (key.isEmpty())
        return {};
    const int query = key.indexOf(QLatin1Char('?'));
    return client.getDownloadLink(kDcftmdBucket, query >= 0 ? key.left(query) : key);
}

bool DraftCloudFileTaskManager::downloadDraft(DraftModel* draft, CloudDraft* cloudDraft,
                                              const QList<CloudDraftFile*>& files, bool resume, int parallel)
{
    qDebug().noquote() << m_logTag << "downloadDraft 开始下载" << files.size() << resume;
    if (!cloudDraft)
        return false;
    TaskUse use(this);
    const QString draftId = cloudDraft->getDraftId();
    {
        QMutexLocker lock(&m_stopMutex);
        m_stoppedDownloads.remove(draftId);
    }
    if (files.isEmpty()) {
        reportProcessFail(draftId, 43, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云端草稿文件列表为空")));
        return false;
    }
    // The server names the paths; one that would leave the draft refuses
    // the whole draft before anything is written.
    bool safe = dcftmdSafeDraftId(draftId);
    for (const CloudDraftFile* file : files) {
        if (!safe)
            break;
        safe = file && dcftmdSafeDraftId(file->getDraftId()) && isSafeRelativePath(file->getLocalPath())
               && isSafeRelativePath(dcftmdStagingRelative(file));
    }
    if (!safe) {
        qWarning().noquote() << m_logTag << "downloadDraft: a cloud file path leaves the draft folder";
        reportProcessFail(draftId, 43, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云端草稿文件路径无效")));
        return false;
    }
    // Each transfer is bounded by its file's recorded size: a record whose
    // size is missing or absurd refuses the whole draft.
    for (const CloudDraftFile* file : files) {
        if (!dcftmdSizeFits(file)) {
            qWarning().noquote() << m_logTag << "downloadDraft: a cloud file's recorded size is missing or absurd:"
                                 << file->getLocalPath() << file->getFileLength();
            reportProcessFail(draftId, 43, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云端草稿文件大小无效")));
            return false;
        }
    }

    bool fromRegistry = false;
    const QList<CloudDraftFileTask*> existing = loadDraftDownloadTasks(draftId, &fromRegistry);
    if (!existing.isEmpty() && existing.first()->getVersion() == cloudDraft->getDownloadVersion()
        && existing.size() == files.size()) {
        // The earlier download goes on with its stored tasks.
        return startDraftDownload(cloudDraft, existing, files, parallel);
    }
    clearDraftTasks(draftId, false);
    {
        QMutexLocker lock(&m_stopMutex);
        m_stoppedDownloads.remove(draftId);
    }
    const QList<CloudDraftFileTask*> tasks = generateDraftDownloadTaskList(draft, cloudDraft, files);
    saveDraftDownloadTasks(existing, tasks);
    // Tasks of the registry were retired by the clear; read ones are ours.
    if (!fromRegistry)
        qDeleteAll(existing);
    return startDraftDownload(cloudDraft, tasks, files, parallel);
}

void DraftCloudFileTaskManager::reportProcessFail(const QString& draftId, int code, const QString& msg)
{
    CloudDraftImplManager::instance()->handleProcessFail(draftId, code, msg);
}

QList<CloudDraftFileTask*> DraftCloudFileTaskManager::loadDraftDownloadTasks(const QString& draftId,
                                                                             bool* fromRegistry)
{
    QList<CloudDraftFileTask*> list;
    {
        QMutexLocker lock(&m_registryMutex);
        list = m_draftTasks.value(draftId);
        // An upload list says nothing about a download.
        if (!list.isEmpty() && list.first() && !list.first()->getIsUpload())
            *fromRegistry = true;
        else
            list.clear();
    }
    if (list.isEmpty())
        list = m_taskDao->getDownloadDraftFileTasks(CommonParams::instance()->getUserId(), draftId);
    QMutexLocker lock(&m_registryMutex);
    for (CloudDraftFileTask* task : list) {
        const QString path = task->getLocalPath();
        if (QFileInfo::exists(path))
            continue;
        task->setStatus(1);
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    return list;
}

QList<CloudDraftFileTask*> DraftCloudFileTaskManager::generateDraftDownloadTaskList(
    DraftModel* draft, CloudDraft* cloudDraft, const QList<CloudDraftFile*>& files)
{
    QList<CloudDraftFileTask*> tasks;
    QSet<QString> met;
    for (CloudDraftFile* file : files) {
        auto* task = new CloudDraftFileTask();
        task->setId(0);
        task->setUserId(file->getUserId());
        task->setDraftId(file->getDraftId());
        task->setMd5(file->getMd5());
        task->setFileLength(file->getFileLength());
        task->setCloudPath(file->getCloudPath());
        task->setVersion(cloudDraft->getDownloadVersion());
        task->setLocalPath(getDownloadTmpPath(file));
        task->setLocalUploadTmpPath(QString());
        task->setStatus(0);
        task->setCurrentLength(0);
        task->setIsUpload(false);
        const QString target = task->getLocalPath();
        if (!met.contains(target)) {
            met.insert(target);
            QDir().mkpath(QFileInfo(target).absolutePath());
            const QString base = draft ? draft->getPath()
                                       : OrvEngine::getDraftsDirPath() + QLatin1Char('/') + file->getDraftId();
            const QString source = base + QLatin1Char('/') + file->getLocalPath();
            const QFileInfo sourceInfo(source);
            if (sourceInfo.isFile()) {
                // An unchanged local file is copied instead of fetched.
                const QString md5 = CommonParams::getFileMd5(source);
                if (!md5.isEmpty() && file->getCloudPath().endsWith(md5, Qt::CaseInsensitive)
                    && sourceInfo.size() == file->getFileLength() && CommonParams::copyFile(source, target)) {
                    task->setStatus(4);
                    task->setCurrentLength(file->getFileLength());
                }
            }
        }
        tasks.append(task);
    }
    return tasks;
}

void DraftCloudFileTaskManager::saveDraftDownloadTasks(const QList<CloudDraftFileTask*>& old,
                                                       const QList<CloudDraftFileTask*>& tasks)
{
    if (!old.isEmpty())
        m_taskDao->deleteDraftFileTasks(old);
    if (tasks.isEmpty())
        return;
    const QList<qint64> ids = m_taskDao->insertDraftFileTasks(tasks);
    if (ids.size() == tasks.size() && std::all_of(ids.cbegin(), ids.cend(), [](qint64 id) { return id > 0; })) {
        for (int i = 0; i < tasks.size(); ++i)
            tasks[i]->setId(int(ids[i]));
    }
}

bool DraftCloudFileTaskManager::startDraftDownload(CloudDraft* cloudDraft, const QList<CloudDraftFileTask*>& tasks,
                                                   const QList<CloudDraftFile*>& files, int parallel)
{
    const QString draftId = cloudDraft->getDraftId();
    {
        QMutexLocker lock(&m_registryMutex);
        replaceDraftList(draftId, tasks);
        setDraftState(draftId, 1, QString(), computeTaskProgress(tasks));
        m_draftCloudFiles.insert(draftId, files);
    }
    return startDownloadDraftFiles(tasks, parallel);
}

bool DraftCloudFileTaskManager::startDownloadDraftFiles(const QList<CloudDraftFileTask*>& tasks, int parallel)
{
    QSharedPointer<OssManager> own(new OssManager());
    const bool ready = own->initOss(false, kDcftmdScene);
    {
        QMutexLocker lock(&m_currentOssMutex);
        m_currentOss.reset();
        if (ready) {
            m_currentOss = own;
        } else {
            qWarning().noquote() << m_logTag << "startDownloadDraftFiles: initOss failed";
            own.reset();
        }
    }
    QString draftId;
    QMap<QString, QList<CloudDraftFileTask*>> groups;
    QList<CloudDraftFileTask*> heads;
    QList<CloudDraftFileTask*> downloads;
    CloudDraftFileTask* doneHead = nullptr;
    {
        QMutexLocker lock(&m_registryMutex);
        if (!tasks.isEmpty())
            draftId = tasks.first()->getDraftId();
        for (CloudDraftFileTask* task : tasks) {
            registerTask(task);
            if (task->getStatus() != 4 && task->getFileLength() == 0) {
                // An empty file needs no transfer.
                const QString path = task->getLocalPath();
                if (QFile::exists(path))
                    QFile::remove(path);
                bool created = false;
                if (!path.isEmpty() && !QFile::exists(path)) {
                    QFile empty(path);
                    created = empty.open(QIODevice::WriteOnly);
                    empty.close();
                }
                task->setStatus(created ? 4 : 3);
                queueDownloadTaskStateUpdate(task);
            }
            groups[task->getCloudPath()].append(task);
        }
        for (const QList<CloudDraftFileTask*>& group : std::as_const(groups)) {
            CloudDraftFileTask* head = group.first();
            heads.append(head);
            if (head->getStatus() == 4)
                doneHead = head;
            else
                downloads.append(head);
        }
    }

    // Files already here are reported before any transfer starts: the state
    // jobs run in order, so this report can never come after the draft was
    // found complete and put in place.
    if (doneHead) {
        QString path;
        {
            QMutexLocker lock(&m_registryMutex);
            path = doneHead->getLocalPath();
        }
        postDraftDownloadState(path, true, QString());
    }
    if (!downloads.isEmpty()) {
        const int threads = std::clamp(parallel, 1, kDcftmdMaxThreads);
        const QList<OssManager*> workers = makeWorkerClients(threads, draftId, "startDownloadDraftFiles");
        QThreadPool pool;
        pool.setMaxThreadCount(threads);
        const int n = int(downloads.size());
        const int chunk = (n + threads - 1) / threads;
        for (int j = 0; j < threads && j * chunk < n; ++j) {
            const QList<CloudDraftFileTask*> part = downloads.mid(j * chunk, std::min((j + 1) * chunk, n) - j * chunk);
            QStringList paths;
            {
                QMutexLocker lock(&m_registryMutex);
                for (CloudDraftFileTask* task : part) {
                    task->setStatus(1);
                    paths.append(task->getLocalPath());
                }
            }
            if (j < workers.size()) {
                OssManager* client = workers[j];
                pool.start([this, part, client] { runDownloadChunk(part, client); });
                continue;
            }
            // Nothing to fetch them with: they fail rather than wait forever.
            for (const QString& path : std::as_const(paths))
                postDraftDownloadState(path, false, dcftmdNoClient());
        }
        pool.waitForDone();
        for (OssManager* client : workers) {
            untrackClient(client);
            delete client;
        }
    }

    // Files sharing one object: copied from the first, fetched on their own
    // when that is not there.
    for (const QList<CloudDraftFileTask*>& group : std::as_const(groups)) {
        if (group.size() < 2)
            continue;
        QString headPath;
        qint64 headLength = 0;
        {
            QMutexLocker lock(&m_registryMutex);
            if (!m_draftTasks.contains(draftId))
                break;
            headPath = group.first()->getLocalPath();
            headLength = group.first()->getFileLength();
        }
        for (int i = 1; i < group.size(); ++i) {
            CloudDraftFileTask* task = group[i];
            QString path;
            QString key;
            qint64 length = 0;
            {
                QMutexLocker lock(&m_registryMutex);
                if (task->getStatus() == 4)
                    continue;
                path = task->getLocalPath();
                key = task->getCloudPath();
                length = task->getFileLength();
            }
            const QFileInfo head(headPath);
            if (head.isFile() && head.size() > 0) {
                QDir().mkpath(QFileInfo(path).absolutePath());
                if (QFile::exists(path))
                    QFile::remove(path);
                if (QFile::copy(headPath, path)) {
                    {
                        QMutexLocker lock(&m_registryMutex);
                        task->setStatus(4);
                        task->setCurrentLength(headLength);
                    }
                    postDraftDownloadState(path, true, QString());
                    continue;
                }
            }
            {
                QMutexLocker lock(&m_registryMutex);
                task->setStatus(own ? 1 : 3);
            }
            if (own) {
                trackClient(own.data(), draftId);
                downloadOne(own.data(), key, path, length);
                untrackClient(own.data());
            } else {
                // Never started without a client: it fails.
                postDraftDownloadState(path, false, dcftmdNoClient());
            }
        }
    }

    bool stopped = false;
    {
        QMutexLocker lock(&m_stopMutex);
        stopped = m_stoppedDownloads.contains(draftId);
    }
    if (stopped && !draftId.isEmpty()) {
        // Cleared while a transfer was writing: what it wrote goes too.
        QDir staging(CommonParams::instance()->getDownloadDraftPath() + QLatin1Char('/') + draftId);
        if (staging.exists())
            staging.removeRecursively();
    }
    return true;
}

void DraftCloudFileTaskManager::runDownloadChunk(const QList<CloudDraftFileTask*>& chunk, OssManager* client)
{
    QString draftId;
    {
        QMutexLocker lock(&m_registryMutex);
        if (!chunk.isEmpty())
            draftId = chunk.first()->getDraftId();
    }
    for (CloudDraftFileTask* task : chunk) {
        QString key;
        QString path;
        qint64 length = 0;
        {
            QMutexLocker lock(&m_registryMutex);
            if (!draftId.isEmpty() && !m_draftTasks.contains(draftId))
                return;
            key = task->getCloudPath();
            path = task->getLocalPath();
            length = task->getFileLength();
        }
        downloadOne(client, key, path, length);
    }
}

void DraftCloudFileTaskManager::downloadOne(OssManager* client, const QString& key, const QString& localPath,
                                            qint64 recordedSize)
{
    OssCallback* callback = newCallback();
    connect(callback, &OssCallback::onStart, this,
            [this](OssTaskModel* handle) { onTransferStarted(handle, handle ? handle->getLocalPath() : QString()); });
    connect(callback, &OssCallback::onSuccess, this,
            [this](const QString& path, qint64) { postDraftDownloadState(path, true, QString()); });
    connect(callback, &OssCallback::onFailure, this,
            [this](const QString& path, const QString& error) { postDraftDownloadState(path, false, error); });
    client->downloadFileResumable(kDcftmdBucket, key, localPath, callback, recordedSize, transferClock(localPath));
    releaseCallback(callback);
}

std::shared_ptr<orv::oss::TransferClock> DraftCloudFileTaskManager::transferClock(const QString& path)
{
    QMutexLocker lock(&m_registryMutex);
    std::shared_ptr<orv::oss::TransferClock>& clock = m_transferClocks[path];
    if (!clock)
        clock = std::make_shared<orv::oss::TransferClock>(
            SettingsHelper::instance()->getTransferLimits().noAnswerDeadlineMs);
    return clock;
}

const QString& DraftCloudFileTaskManager::noAnswerMessage()
{
    static const QString text =
        QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云端停止了响应，下载已停止。请稍后重试。"));
    return text;
}

bool DraftCloudFileTaskManager::isDownloadNotAnswering(const QString& draftId)
{
    QMutexLocker lock(&m_registryMutex);
    const QList<CloudDraftFileTask*> list = m_draftTasks.value(draftId);
    if (list.isEmpty() || !list.first() || list.first()->getIsUpload())
        return false;
    for (const CloudDraftFileTask* task : list) {
        if (task->getStatus() != 1)
            continue;
        const std::shared_ptr<orv::oss::TransferClock> clock = m_transferClocks.value(task->getLocalPath());
        if (clock && clock->quietForMs() >= qMin<qint64>(10000, clock->deadlineMs() / 3))
            return true;
    }
    return false;
}

void DraftCloudFileTaskManager::startDownloadRetry(CloudDraftFileTask* task, const QString& path, OssManager* client)
{
    // The task stays in use until the job has looked at it.
    m_taskUsers.ref();
    m_downloadRetryPool.start([this, task, path, client] {
        TaskUse use(this);
        m_taskUsers.deref();
        bool registered = false;
        {
            QMutexLocker lock(&m_registryMutex);
            registered = m_keyTasks.value(path).contains(task);
        }
        if (registered)
            resendTask(task, client);
        else
            delete client;
    });
}

void DraftCloudFileTaskManager::postDraftDownloadState(const QString& path, bool success, const QString& errorMsg)
{
    m_downloadStatePool.start(
        [this, path, success, errorMsg] { processDraftDownloadState(path, success, errorMsg); });
}

QString DraftCloudFileTaskManager::verifyDownloadedFile(const QString& path, const QString& md5, const QString& key,
                                                        qint64 length)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("downloaded file is missing");
    if (info.size() != length)
        return QStringLiteral("downloaded file has %1 bytes, expected %2").arg(info.size()).arg(length);
    QString expected = md5;
    if (!dcftmdIsMd5(expected))
        expected = key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
    if (!dcftmdIsMd5(expected))
        return {}; // nothing names the content
    if (CommonParams::getFileMd5(path).compare(expected, Qt::CaseInsensitive) != 0)
        return QStringLiteral("downloaded file does not match its checksum");
    return {};
}

void DraftCloudFileTaskManager::processDraftDownloadState(const QString& path, bool success, const QString& errorMsg)
{
    TaskUse use(this);
    QString md5;
    QString key;
    qint64 length = 0;
    {
        QMutexLocker lock(&m_registryMutex);
        if (OssTaskModel* handle = m_runningTransfers.take(path)) {
            const bool canceled = handle->isCanceled();
            retire({handle});
            if (canceled)
                return;
        }
        const QSet<CloudDraftFileTask*> waiting = m_keyTasks.value(path);
        if (waiting.isEmpty())
            return;
        const CloudDraftFileTask* first = *waiting.cbegin();
        md5 = first->getMd5();
        key = first->getCloudPath();
        length = first->getFileLength();
    }
    bool ok = success;
    QString message = errorMsg;
    if (ok) {
        // Only bytes that match their checksum count as downloaded.
        const QString why = verifyDownloadedFile(path, md5, key, length);
        if (!why.isEmpty()) {
            qWarning().noquote() << m_logTag << why << path;
            QFile::remove(path);
            ok = false;
            message = why;
        }
    }
    // The file's tries ran out of their deadline, whichever was running:
    // none follows.
    bool noAnswer = false;
    if (!ok) {
        QMutexLocker lock(&m_registryMutex);
        const std::shared_ptr<orv::oss::TransferClock> clock = m_transferClocks.value(path);
        noAnswer = message.startsWith(QLatin1String("NoAnswer-")) || (clock && clock->passed());
    }
    if (noAnswer) {
        qWarning().noquote() << m_logTag << "download got no answer before its deadline:" << path << message;
        message = noAnswerMessage();
    }
    // An answer that cannot change is not asked for again: the store refused
    // the object, or it is larger than its record.
    const bool lasting = noAnswer || message.startsWith(QLatin1String("AccessDenied-"))
                         || message.startsWith(QLatin1String("ObjectTooLarge-"));
    const bool allowed = !ok && !lasting && retryAllowed(path);
    OssManager* retryClient = allowed ? makeRetryClient() : nullptr;
    const bool retrying = retryClient != nullptr;

    CloudDraftFileTask* t0 = nullptr;
    QString draftId;
    QList<CloudDraftFileTask*> list;
    QList<CloudDraftFile*> files;
    int state = 0;
    bool queued = true;
    {
        QMutexLocker lock(&m_registryMutex);
        const QSet<CloudDraftFileTask*> waiting = m_keyTasks.value(path);
        if (waiting.isEmpty()) {
            delete retryClient;
            return;
        }
        t0 = *waiting.cbegin();
        if (!retrying)
            m_transferClocks.remove(path);
        for (CloudDraftFileTask* task : waiting) {
            task->setStatus(retrying ? 1 : (ok ? 4 : 3));
            queued = queueDownloadTaskStateUpdate(task) && queued;
        }
        qDebug().noquote() << m_logTag << "【调试】文件下载结果:" << (ok ? "成功" : "失败") << "本地路径:" << path
                           << "云端路径:" << t0->getCloudPath() << "文件大小:" << t0->getFileLength()
                           << "当前状态:" << (ok ? "STATUS_SUCCESS" : "STATUS_ERROR");
        draftId = t0->getDraftId();
        Triple* record = m_draftStates.value(draftId, nullptr);
        if (record && record->getState() == 3 && !retrying) {
            lock.unlock();
            delete retryClient;
            // The draft has ended already; later results still reach its rows.
            if (!flushDownloadTaskStates(draftId))
                qWarning().noquote() << m_logTag << "Failed to flush cloud draft download state batch";
            return;
        }
        list = m_draftTasks.value(draftId);
        state = stateOf(list);
        const int progress = list.isEmpty() ? 99 : computeTaskProgress(list);
        if (record) {
            record->setState(state);
            record->setMessage(ok ? QString() : message);
            record->setProgress(progress);
        } else {
            m_draftStates.insert(draftId, new Triple(state, ok ? QString() : message, progress));
        }
        files = m_draftCloudFiles.value(draftId);
    }
    const QString reported = ok ? QString() : message;
    if (state == 3 || state == 4) {
        const bool written = queued && flushDownloadTaskStates(draftId);
        if (!written) {
            // The draft still ends: as a failure the sync manager hears of.
            const QString failure = QStringLiteral("Failed to persist cloud draft download state");
            reportProcessFail(draftId, 43, failure);
            {
                QMutexLocker lock(&m_registryMutex);
                if (Triple* record = m_draftStates.value(draftId, nullptr)) {
                    record->setState(3);
                    record->setMessage(failure);
                }
            }
            if (!list.isEmpty() && !files.isEmpty())
                CloudDraftImplManager::instance()->draftDownloadStateChange(draftId, files, list, 3, failure);
            delete retryClient;
            return;
        }
    }
    if (state == 3)
        CloudDraftImplManager::instance()->handleNetworkExceptionError(draftId, reported);
    if (!list.isEmpty() && !files.isEmpty())
        CloudDraftImplManager::instance()->draftDownloadStateChange(draftId, files, list, state, reported);
    if (retryClient)
        startDownloadRetry(t0, path, retryClient);
}

bool DraftCloudFileTaskManager::queueDownloadTaskStateUpdate(CloudDraftFileTask* task)
{
    PendingDownloadState entry;
    {
        QMutexLocker lock(&m_registryMutex);
        if (!task || task->getId() <= 0) {
            qWarning().noquote() << m_logTag << "queueDownloadTaskStateUpdate invalid task";
            return false;
        }
        entry.draftId = task->getDraftId();
        entry.id = task->getId();
        entry.status = task->getStatus();
        entry.currentLength = task->getCurrentLength();
    }
    qsizetype count = 0;
    {
        QMutexLocker stop(&m_stopMutex);
        if (m_stoppedDownloads.contains(entry.draftId))
            return true;
        QMutexLocker batch(&m_stateBatchMutex);
        m_pendingDownloadStates.insert(entry.id, entry);
        count = m_pendingDownloadStates.size();
    }
    if (count >= kDownloadStateBatchSize && !flushDownloadTaskStates(QString()))
        qWarning().noquote() << m_logTag << "Failed to flush cloud draft download state batch";
    return true;
}

bool DraftCloudFileTaskManager::flushDownloadTaskStates(const QString& draftId)
{
    QList<PendingDownloadState> taken;
    {
        QMutexLocker batch(&m_stateBatchMutex);
        for (auto it = m_pendingDownloadStates.begin(); it != m_pendingDownloadStates.end();) {
            if (draftId.isEmpty() || it->draftId == draftId) {
                taken.append(*it);
                it = m_pendingDownloadStates.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (taken.isEmpty())
        return true;
    QList<DraftCloudFileTaskDao::DraftFileTaskStateSnapshot> snapshots;
    for (const PendingDownloadState& entry : std::as_const(taken))
        snapshots.append({entry.id, entry.status, entry.currentLength});
    if (m_taskDao->updateDraftFileTaskStates(snapshots)) {
        qDebug().noquote() << m_logTag << "flushDownloadTaskStates wrote" << snapshots.size() << "states";
        return true;
    }
    QMutexLocker stop(&m_stopMutex);
    QMutexLocker batch(&m_stateBatchMutex);
    for (const PendingDownloadState& entry : std::as_const(taken)) {
        if (!m_stoppedDownloads.contains(entry.draftId) && !m_pendingDownloadStates.contains(entry.id))
            m_pendingDownloadStates.insert(entry.id, entry);
    }
    return false;
}

void DraftCloudFileTaskManager::dropQueuedDownloadStates(const QString& draftId)
{
    QMutexLocker batch(&m_stateBatchMutex);
    if (draftId.isEmpty()) {
        m_pendingDownloadStates.clear();
        return;
    }
    for (auto it = m_pendingDownloadStates.begin(); it != m_pendingDownloadStates.end();) {
        if (it->draftId == draftId)
            it = m_pendingDownloadStates.erase(it);
        else
            ++it;
    }
}

} // namespace orv::app
