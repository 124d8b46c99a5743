#include "manager/CloudDeskManager.h"

#include "component/BrushModel.h"
#include "component/CloudFileInfo.h"
#include "component/CloudFileProduct.h"
#include "component/CloudFileProductUser.h"
#include "component/CloudFolderInfo.h"
#include "component/DraftModel.h"
#include "component/Network.h"
#include "controller/MaterialCloudController.h"
#include "helper/UserHelper.h"
#include "manager/BrushStoreManager.h"
#include "manager/DraftStoreManager.h"
#include "manager/OssManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QThread>

#include <cmath>

namespace orv::app {

namespace {

constexpr int kDeskScene = 5;
constexpr int kDeskBucketKind = 2;

const QString& deskFullText()
{
    static const QString text = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "储存空间已满，无法继续上传文件"));
    return text;
}

// The reply object; a reply that is no JSON object gives an empty one and
// parsed = false.
QJsonObject deskParse(const QString& text, bool* parsed)
{
    QJsonParseError problem{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &problem);
    *parsed = problem.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

int deskStatus(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("status")).toInt();
}

// The server's message, or a text that says what went wrong without one.
QString deskMessage(const QJsonObject& reply, const QString& fallback)
{
    const QString msg = reply.value(QStringLiteral("msg")).toString();
    return msg.isEmpty() ? fallback : msg;
}

bool deskIsRefusal(int status)
{
    return status == 71 || status == 403;
}

} // namespace

CloudDeskManager* CloudDeskManager::instance()
{
    // Never deleted; it lives on the GUI thread whoever asks first.
    static CloudDeskManager* const manager = [] {
        auto* m = new CloudDeskManager();
        if (QCoreApplication* app = QCoreApplication::instance(); app && m->thread() != app->thread())
            m->moveToThread(app->thread());
        return m;
    }();
    return manager;
}

CloudDeskManager::CloudDeskManager(QObject* parent) : QObject(parent)
{
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

CloudDeskManager::~CloudDeskManager()
{
    if (m_ossManager)
        m_ossManager->cancel();
    m_worker.waitForDone();
}

QString CloudDeskManager::busyText()
{
    return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "已有上传任务正在进行"));
}

QString CloudDeskManager::signedOutText()
{
    return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "请先登录"));
}

void CloudDeskManager::setExporters(CloudDeskExporters exporters)
{
    m_exporters = std::move(exporters);
}

void CloudDeskManager::fillDefaultExporter(int cate)
{
    // The program's stores are made here, on the GUI thread; the exports run
    // on the worker.
    if ((cate == CloudDeskCate::Brush || cate == CloudDeskCate::LeafBrush) && !m_exporters.brush) {
        BrushManager* brushes = BrushManager::instance();
        m_exporters.brush = [brushes](BrushModel* brush, const QString& file) {
            return brushes->exportBrushes({brush}, file);
        };
    }
    if (cate == CloudDeskCate::Draft && !m_exporters.draft) {
        DraftManager* drafts = DraftManager::instance();
        m_exporters.draft = [drafts](DraftModel* draft, const QString& file) {
            return drafts->exportDrafts({draft}, file);
        };
    }
}

template <typename Result, typename Work, typename Done>
void CloudDeskManager::runOffGui(Work work, Done done)
{
    const quint64 batch = m_batch;
    QPointer<CloudDeskManager> self(this);
    m_stepPending = true;
    m_worker.start([self, batch, work = std::move(work), done = std::move(done)]() mutable {
        Result result = work();
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, batch, result = std::move(result), done = std::move(done)]() mutable {
                if (!self || !self->current(batch))
                    return;
                self->m_stepPending = false;
                if (self->m_stopRequested) {
                    self->endBatch();
                    return;
                }
                done(result);
            },
            Qt::QueuedConnection);
    });
}

void CloudDeskManager::startUploadImgFiles(int curCate, int cuFolderId, const QStringList& filePaths)
{
    qInfo() << "开始上传图片";
    initData(curCate, cuFolderId, filePaths, {}, {});
}

void CloudDeskManager::startUploadBrushs(int curCate, int cuFolderId, const QList<BrushModel*>& curBrushList)
{
    qInfo() << "开始上传笔刷";
    initData(curCate, cuFolderId, {}, curBrushList, {});
}

void CloudDeskManager::startUploadDrafts(int curCate, int cuFolderId, const QList<DraftModel*>& curDrftList)
{
    qInfo() << "开始上传草稿 isUploading= " << m_isUploading;
    initData(curCate, cuFolderId, {}, {}, curDrftList);
}

void CloudDeskManager::initData(int cate, int folderId, const QStringList& paths, const QList<BrushModel*>& brushes,
                                const QList<DraftModel*>& drafts)
{
    // A refused start says so; the running batch goes on alone.
    if (m_isUploading) {
        qWarning() << "CloudDeskManager: a batch is running, new batch refused";
        emit refused(busyText());
        return;
    }
    if (!UserHelper::instance()->isLogin()) {
        qWarning() << "CloudDeskManager: signed out, batch refused";
        emit refused(signedOutText());
        return;
    }

    emit start(0);
    m_guiThreadId = QThread::currentThreadId();
    m_stopRequested = false;
    m_stopFlag = std::make_shared<std::atomic_bool>(false);
    m_lastProgress = 0;
    m_isUploading = true;
    m_successCount = 0;
    m_totalCount = 0;
    m_stepPending = false;
    ++m_batch;

    if (m_uploadData)
        m_uploadData->deleteLater();
    m_uploadData = new UploadData(this);
    m_uploadData->cate = cate;
    m_uploadData->index = -1;
    m_uploadData->folderId = folderId;
    m_uploadData->filePaths = paths;
    for (BrushModel* brush : brushes)
        m_uploadData->brushList << QPointer<BrushModel>(brush);
    for (DraftModel* draft : drafts)
        m_uploadData->draftList << QPointer<DraftModel>(draft);
    m_uploadData->bucketKind = kDeskBucketKind;

    qInfo() << "initData 开始初始化ossManager cate= " << cate << m_guiThreadId;
    if (m_ossManager)
        m_ossManager->deleteLater();
    m_ossManager = new OssManager(this);
    if (!m_materialCloudController)
        m_materialCloudController = new MaterialCloudController(this);

    m_totalCount = m_uploadData->count();
    if (m_totalCount == 0) {
        endBatch();
        return;
    }
    fillDefaultExporter(cate);

    // The credential request blocks; it runs on the worker, not here.
    OssManager* oss = m_ossManager;
    runOffGui<bool>(
        [oss] { return oss->initOss(false, kDeskScene); },
        [this](bool ok) {
            if (!ok)
                qWarning() << "CloudDeskManager: initOss failed, subsequent OSS operations will fail gracefully";
            qInfo() << "initData 初始化完成";
            uploadNext();
        });
}

void CloudDeskManager::asyncUploadNext()
{
    if (!m_isUploading)
        return;
    if (m_stepPending) {
        // The item in progress continues the batch itself when its step ends.
        qDebug() << "asyncUploadNext: a step of the batch is still running";
        return;
    }
    if (QThread::currentThreadId() != m_guiThreadId) {
        // Decisions are taken on the GUI thread only.
        QMetaObject::invokeMethod(this, &CloudDeskManager::asyncUploadNext, Qt::QueuedConnection);
        return;
    }
    uploadNext();
}

void CloudDeskManager::uploadNext()
{
    if (!m_isUploading)
        return;
    if (m_stopRequested) {
        endBatch();
        return;
    }
    UploadData* data = m_uploadData;
    data->clearItem();
    data->index += 1;
    if (data->index >= data->count()) {
        endBatch();
        return;
    }
    const CloudDeskSource source = sourceOfCurrent();
    qInfo() << "uploadNext index= " << data->index << "cate=" << data->cate;
    // Exports start at 0 and reach 2 once their folder is there; a picture
    // starts at 2. Both show as 2.
    setProgress(2);
    const CloudDeskExporters exporters = m_exporters;
    runOffGui<CloudDeskPrepared>([source, exporters] { return CloudDeskSteps::prepare(source, exporters); },
                                 [this](const CloudDeskPrepared& prepared) { onPrepared(prepared); });
}

CloudDeskSource CloudDeskManager::sourceOfCurrent() const
{
    const UploadData* data = m_uploadData;
    CloudDeskSource source;
    source.cate = data->cate;
    switch (data->cate) {
    case CloudDeskCate::Image:
        source.imagePath = data->filePaths.value(data->index);
        break;
    case CloudDeskCate::Brush:
    case CloudDeskCate::LeafBrush:
        source.brush = data->brushList.value(data->index);
        if (source.brush) {
            source.name = source.brush->name();
            source.coverPath = source.brush->iconPath();
        }
        break;
    default:
        source.cate = CloudDeskCate::Draft;
        source.draft = data->draftList.value(data->index);
        if (source.draft) {
            source.name = source.draft->getName();
            source.coverPath = source.draft->getCoverPath();
            source.coverWidth = source.draft->getCoverWidth();
            source.coverHeight = source.draft->getCoverHeight();
        }
        break;
    }
    return source;
}

void CloudDeskManager::onPrepared(const CloudDeskPrepared& prepared)
{
    UploadData* data = m_uploadData;
    if (!prepared.ok) {
        itemFailed(prepared.error);
        return;
    }
    data->fileName = prepared.fileName;
    data->localFilePath = prepared.localFilePath;
    data->localCoverPath = prepared.localCoverPath;
    data->coverWidth = prepared.coverWidth;
    data->coverHeight = prepared.coverHeight;
    data->md5 = prepared.md5;
    data->fileSize = prepared.fileSize;
    setProgress(6);
    checkHasSame();
}

void CloudDeskManager::checkHasSame()
{
    UploadData* data = m_uploadData;
    qDebug().noquote() << "checkHasSame " << data->localFilePath;
    auto* callable = new NetworkCallable(data);
    const quint64 batch = m_batch;
    connect(callable, &NetworkCallable::success, this, [this, batch](const QString& text) {
        if (!current(batch))
            return;
        m_stepPending = false;
        if (m_stopRequested) {
            endBatch();
            return;
        }
        onHasSame(text);
    });
    connect(callable, &NetworkCallable::error, this, [this, batch](int, const QString& text, const QString&) {
        if (!current(batch))
            return;
        m_stepPending = false;
        qWarning().noquote() << "error:" << text;
        if (m_stopRequested) {
            endBatch();
            return;
        }
        itemFailed(text);
    });
    connect(callable, &NetworkCallable::finish, callable, &QObject::deleteLater);
    m_stepPending = true;
    m_materialCloudController->hasSame(data->md5, data->fileSize, callable);
}

void CloudDeskManager::onHasSame(const QString& text)
{
    qDebug().noquote() << "success:" << text;
    bool parsed = false;
    const QJsonObject reply = deskParse(text, &parsed);
    if (!parsed) {
        itemFailed(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "服务器应答无法解析")));
        return;
    }
    const int status = deskStatus(reply);
    if (deskIsRefusal(status)) {
        storeFull(deskMessage(reply, deskFullText()));
        return;
    }
    if (status != 1) {
        itemFailed(deskMessage(reply, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "服务器拒绝了文件检查"))));
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (!(data.value(QStringLiteral("freeSize")).toDouble() > 0)) {
        storeFull(deskFullText());
        return;
    }
    const QJsonObject file = data.value(QStringLiteral("file")).toObject();
    if (file.value(QStringLiteral("id")).toDouble() > 0) {
        // Stored already: reported with the server's own addresses, nothing
        // goes to the object store.
        UploadData* item = m_uploadData;
        uploadItem(item->fileName, data.value(QStringLiteral("fileUrl")).toString(),
                   data.value(QStringLiteral("coverUrl")).toString(), item->md5, item->fileSize,
                   data.value(QStringLiteral("coverWidth")).toInt(), data.value(QStringLiteral("coverHeight")).toInt(),
                   data.value(QStringLiteral("extParam")).toString());
        return;
    }
    uploadToStore();
}

void CloudDeskManager::uploadToStore()
{
    UploadData* data = m_uploadData;
    OssManager* oss = m_ossManager;
    const int cate = data->cate;
    const int bucketKind = data->bucketKind;
    const QString file = data->localFilePath;
    const QString cover = data->localCoverPath;
    const quint64 batch = m_batch;
    const std::shared_ptr<std::atomic_bool> stopFlag = m_stopFlag;
    QPointer<CloudDeskManager> self(this);
    // Steps reported by the worker reach the GUI thread in order.
    const CloudDeskSteps::StepProgress progress = [self, batch](double step) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, batch, step] {
                if (self && self->current(batch))
                    self->setProgress(step);
            },
            Qt::QueuedConnection);
    };
    runOffGui<CloudDeskStored>(
        [oss, cate, bucketKind, file, cover, progress, stopFlag] {
            return CloudDeskSteps::store(oss, cate, bucketKind, file, cover, progress,
                                         [stopFlag] { return stopFlag->load(); });
        },
        [this](const CloudDeskStored& stored) { onStored(stored); });
}

void CloudDeskManager::onStored(const CloudDeskStored& stored)
{
    UploadData* data = m_uploadData;
    data->coverUrl = stored.coverUrl;
    data->ossFilePath = stored.ossFilePath;
    if (!stored.fileOk) {
        itemFailed(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传文件失败")));
        return;
    }
    uploadItem(data->fileName, data->ossFilePath, data->coverUrl, data->md5, data->fileSize, data->coverWidth,
               data->coverHeight, QString());
}

void CloudDeskManager::uploadItem(const QString& fileName, const QString& fileUrl, const QString& coverUrl,
                                  const QString& md5, qint64 fileSize, int coverWidth, int coverHeight,
                                  const QString& extParam)
{
    UploadData* data = m_uploadData;
    qDebug().noquote() << "接口上报数据  ossFilePath= " << fileUrl << " ossCoverUrl= " << coverUrl;
    auto* callable = new NetworkCallable(data);
    const quint64 batch = m_batch;
    connect(callable, &NetworkCallable::success, this, [this, batch](const QString& text) {
        if (!current(batch))
            return;
        m_stepPending = false;
        qDebug().noquote() << "接口上报 success:" << text;
        setProgress(100);
        onReported(text);
    });
    connect(callable, &NetworkCallable::error, this, [this, batch](int, const QString& text, const QString&) {
        if (!current(batch))
            return;
        m_stepPending = false;
        qWarning().noquote() << "error:" << text;
        setProgress(99);
        itemFailed(text);
    });
    connect(callable, &NetworkCallable::finish, callable, &QObject::deleteLater);
    m_stepPending = true;
    m_materialCloudController->uploadFile(data->cate, data->folderId, fileName, fileUrl, coverUrl, md5, fileSize,
                                          coverWidth, coverHeight, extParam, callable);
}

void CloudDeskManager::onReported(const QString& text)
{
    bool parsed = false;
    const QJsonObject reply = deskParse(text, &parsed);
    if (!parsed) {
        itemFailed(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "服务器应答无法解析")));
        return;
    }
    const int status = deskStatus(reply);
    if (status == 1) {
        m_successCount += 1;
        emit success(m_uploadData->index);
        uploadNext();
        return;
    }
    if (deskIsRefusal(status)) {
        storeFull(deskMessage(reply, deskFullText()));
        return;
    }
    itemFailed(deskMessage(reply, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "服务器拒绝了文件上报"))));
}

void CloudDeskManager::itemFailed(const QString& text)
{
    // A stop asked for meanwhile ends the batch without blaming the item.
    if (m_stopRequested) {
        endBatch();
        return;
    }
    emit error(m_uploadData->index, text);
    uploadNext();
}

void CloudDeskManager::storeFull(const QString& text)
{
    emit error(m_uploadData->index, text);
    emit spaceNotEnough(text);
    endBatch();
}

void CloudDeskManager::endBatch()
{
    if (!m_isUploading)
        return;
    m_isUploading = false;
    emit finish(m_successCount, m_totalCount);
    if (m_releaseWhenDone) {
        m_releaseWhenDone = false;
        release();
    }
}

void CloudDeskManager::setProgress(double step)
{
    if (m_stopRequested || !m_uploadData)
        return;
    const int count = m_uploadData->count() > 0 ? m_uploadData->count() : 1;
    const int share = count > 100 ? 0 : 100 / count;
    const double value = m_uploadData->index * share + share * step / 100.0;
    const int floored = int(std::floor(value));
    // Only rising values are told.
    if (floored > m_lastProgress) {
        m_lastProgress = floored;
        emit uploadProgress(m_lastProgress);
    }
}

int CloudDeskManager::getFolderId() const
{
    return m_uploadData ? m_uploadData->folderId : -1;
}

void CloudDeskManager::stop()
{
    if (!m_isUploading)
        return;
    m_stopRequested = true;
    if (m_stopFlag)
        m_stopFlag->store(true);
    if (m_ossManager)
        m_ossManager->cancel();
}

void CloudDeskManager::release()
{
    // The running batch still needs them.
    if (m_isUploading) {
        m_releaseWhenDone = true;
        return;
    }
    if (m_ossManager)
        m_ossManager->deleteLater();
    if (m_materialCloudController)
        m_materialCloudController->deleteLater();
    if (m_uploadData)
        m_uploadData->deleteLater();
    m_ossManager = nullptr;
    m_materialCloudController = nullptr;
    m_uploadData = nullptr;
}

void CloudDeskManager::clearCache()
{
    const QString folder = CloudDeskSteps::coverCacheFolder();
    QDir dir(folder);
    if (dir.exists()) {
        qInfo().noquote() << "清除目录 " << folder;
        dir.removeRecursively();
    }
}

CloudFileInfo* CloudDeskManager::createFile()
{
    return new CloudFileInfo(this);
}

CloudFolderInfo* CloudDeskManager::createFolder()
{
    return new CloudFolderInfo(this);
}

CloudFileProduct* CloudDeskManager::createFileProduct()
{
    return new CloudFileProduct(this);
}

CloudFileProductUser* CloudDeskManager::createUser()
{
    return new CloudFileProductUser(this);
}

} // namespace orv::app
