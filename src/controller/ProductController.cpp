#include "controller/ProductController.h"

#include "component/BrushModel.h"
#include "component/DraftModel.h"
#include "controller/ProductUploadSteps.h"
#include "controller/VideoFrameImage.h"
#include "helper/SettingsHelper.h"
#include "manager/BrushStoreManager.h"
#include "manager/DraftStoreManager.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonValue>
#include <QMediaPlayer>
#include <QMutexLocker>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

namespace orv::app {

namespace {

const QString kParamError = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传参数错误，请重试"));
const QString kCancelled = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上传已取消"));
const QString kOssError = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "OSS凭证获取失败"));
const QString kKindError = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不支持的上传类型，请联系开发者"));

} // namespace

ProductController::ProductController(QObject* parent)
    : BaseController(parent)
    , m_rootDir(SettingsHelper::instance()->rootDir())
    , m_brushFilePath(m_rootDir + QStringLiteral("/tmp/bru_data.bru"))
    , m_draftFilePath(m_rootDir + QStringLiteral("/tmp/draft_data.bru"))
    , m_imageFilePath(m_rootDir + QStringLiteral("/tmp/image_data.png"))
{
}

ProductController::~ProductController()
{
    m_cancelled = true;
    QList<QFuture<void>> jobs;
    {
        QMutexLocker lock(&m_futuresMutex);
        jobs = m_jobs;
    }
    for (QFuture<void>& job : jobs)
        job.waitForFinished();
    m_oss.reset();
}

// --- Server calls ---

void ProductController::search(const QString& keyword, int orderType, int pageNo, int tagId, NetworkCallable* callable)
{
    NetworkParams* params = Network::instance()->get(apiUrl(QStringLiteral("/api/product/search")));
    params->addQuery(QStringLiteral("keyword"), keyword)
        ->addQuery(QStringLiteral("orderType"), orderType)
        ->addQuery(QStringLiteral("pageNo"), pageNo)
        ->addQuery(QStringLiteral("tagId"), tagId);
    commonParams(params);
    params->go(callable);
}

void ProductController::foundList(NetworkCallable* callable)
{
    NetworkParams* params = Network::instance()->get(apiUrl(QStringLiteral("/api/discover/getList")));
    params->addQuery(QStringLiteral("productSize"), 32);
    commonParams(params);
    params->go(callable);
}

// --- Uploads ---

QString ProductController::localPathOf(const QVariant& item)
{
    const QUrl url = item.userType() == QMetaType::QUrl ? item.toUrl() : QUrl(item.toString());
    if (url.isLocalFile())
        return url.toLocalFile();
    // A plain path (no scheme, or a drive letter taken as one).
    return item.toString();
}

void ProductController::uploadBrush(const QJsonObject& json, const QVariantList& brushDatas)
{
    Batch batch;
    for (const QVariant& v : brushDatas) {
        auto* model = qobject_cast<BrushModel*>(v.value<QObject*>());
        if (!model)
            continue;
        batch.brushes << model;
        batch.brushNames << model->name();
        batch.brushIds << model->brushId();
    }
    handleUpload(json, Brush, std::move(batch));
}

void ProductController::uploadDraft(const QJsonObject& json, const QVariantList& draftDatas)
{
    Batch batch;
    for (const QVariant& v : draftDatas) {
        auto* model = qobject_cast<DraftModel*>(v.value<QObject*>());
        if (!model)
            continue;
        batch.drafts << model;
        batch.draftNames << model->getName();
        batch.draftIds << model->getId();
        batch.draftSizes << model->getSize();
    }
    handleUpload(json, Draft, std::move(batch));
}

void ProductController::uploadImage(const QJsonObject& json, const QVariantList& imageDatas)
{
    Batch batch;
    for (const QVariant& v : imageDatas)
        batch.files << localPathOf(v);
    handleUpload(json, Image, std::move(batch));
}

void ProductController::uploadVideo(const QJsonObject& json, const QVariantList& videoDatas)
{
    Batch batch;
    for (const QVariant& v : videoDatas)
        batch.files << localPathOf(v);
    handleUpload(json, Video, std::move(batch));
}

void ProductController::cancelUpload() { m_cancelled = true; }

void ProductController::setProgress(int value)
{
    // Set where it is read, so each notification comes with its own value.
    emitOnOwnThread([this, value] {
        if (m_progress.exchange(value) != value)
            emit progressValueChanged();
    });
}

void ProductController::handleUpload(const QJsonObject& json, int kind, Batch batch)
{
    emit uploadStart();
    m_progress = 0;
    emit progressValueChanged();
    m_cancelled = false;
    // The folder and the suffix become part of the object key.
    if (json.isEmpty() || !product::UploadConfig::fromJson(json).keyPartsSafe()) {
        emit uploadError(kParamError);
        return;
    }
    QMutexLocker lock(&m_futuresMutex);
    // Forget the jobs that have ended.
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [](const QFuture<void>& f) { return f.isFinished(); }),
                 m_jobs.end());
    m_jobs << QtConcurrent::run(QThreadPool::globalInstance(), [this, json, kind, batch = std::move(batch)] {
        // One job at a time; a later one waits here, not on the caller.
        QMutexLocker jobLock(&m_jobMutex);
        runJob(json, kind, batch);
    });
}

bool ProductController::exportBrushFile(const QList<BrushModel*>& brushes, const QString& path)
{
    return BrushManager::instance()->exportBrushes(brushes, path);
}

bool ProductController::exportDraftFile(const QList<DraftModel*>& drafts, const QString& path)
{
    return DraftManager::instance()->exportDrafts(drafts, path);
}

void ProductController::runJob(const QJsonObject& config, int kind, const Batch& batch)
{
    product::UploadConfig cfg = product::UploadConfig::fromJson(config);
    // Temporary files of this job; none outlives it.
    QStringList temporaries;
    auto finish = [&temporaries] {
        for (const QString& path : temporaries)
            QFile::remove(path);
    };
    auto fail = [&](const QString& message) {
        finish();
        emitOnOwnThread([this, message] { emit uploadError(message); });
    };
    auto cancelled = [this, &fail] {
        if (!m_cancelled.load())
            return false;
        fail(kCancelled);
        return true;
    };

    if (cancelled())
        return;
    if (kind < Brush || kind > Video) {
        fail(kKindError);
        return;
    }
    QDir().mkpath(m_rootDir + QStringLiteral("/tmp"));

    m_oss.reset(new OssManager());
    if (!m_oss->initOss(false, cfg.ossScene)) {
        qWarning() << "ProductController: initOss failed";
        m_oss.reset();
        fail(kOssError);
        return;
    }
    OssManager* oss = m_oss.get();

    // Uploads one file with its progress mapped into [low, high].
    auto transfer = [&](const QString& path, const QString& key, int low, int span, int high) {
        return oss->uploadFile2(path, cfg.ossType, cfg.ossBucket, key,
                                product::progressMapper([this](int v) { setProgress(v); }, low, span, high));
    };

    QJsonArray result;
    const qint64 limitMb = cfg.limitMb();
    const qint64 limitBytes = cfg.limitBytes();

    if (kind == Brush || kind == Draft) {
        const bool brush = kind == Brush;
        const QString path = brush ? m_brushFilePath : m_draftFilePath;
        temporaries << path;
        bool exported = false;
        if (brush) {
            QList<BrushModel*> models;
            for (const QPointer<BrushModel>& m : batch.brushes)
                if (m)
                    models << m.data();
            exported = exportBrushFile(models, path);
        } else {
            QList<DraftModel*> models;
            for (const QPointer<DraftModel>& m : batch.drafts)
                if (m)
                    models << m.data();
            exported = exportDraftFile(models, path);
        }
        if (!exported) {
            fail(brush ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "画笔文件导出失败，请检查画笔数据")) : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿文件导出失败，请检查草稿数据")));
            return;
        }
        const QFileInfo info(path);
        if (!info.exists() || info.size() > limitBytes) {
            qWarning() << "Brush file size exceeds limit:" << limitMb << "MB";
            fail((brush ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文件大小超过限制，最大支持 %1MB")) : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿文件大小超过限制，最大支持 %1MB")))
                     .arg(limitMb));
            return;
        }
        const QString key = oss->getFolderTargetPath(cfg.folderName, cfg.suffix, cfg.space);
        qDebug() << "ProductController: object key" << key;
        if (cancelled())
            return;
        const bool ok = transfer(path, key, 0, 100, 99);
        if (cancelled())
            return;
        if (!ok) {
            fail(brush ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "画笔文件上传失败，请检查网络连接")) : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿文件上传失败，请检查网络连接")));
            return;
        }
        QJsonObject entry;
        if (brush) {
            entry.insert(QStringLiteral("brushPath"), key);
            entry.insert(QStringLiteral("names"), QJsonArray::fromStringList(batch.brushNames));
            entry.insert(QStringLiteral("brushIds"), QJsonArray::fromStringList(batch.brushIds));
        } else {
            QJsonArray sizes;
            for (qint64 size : batch.draftSizes)
                sizes.append(QJsonValue(double(size)));
            entry.insert(QStringLiteral("draftPath"), key);
            entry.insert(QStringLiteral("names"), QJsonArray::fromStringList(batch.draftNames));
            entry.insert(QStringLiteral("templateIds"), QJsonArray::fromStringList(batch.draftIds));
            entry.insert(QStringLiteral("templateSize"), sizes);
        }
        result.append(entry);
    } else if (kind == Image) {
        temporaries << m_imageFilePath;
        for (const QString& file : batch.files) {
            if (cancelled())
                return;
            const QFileInfo info(file);
            if (!info.isFile()) {
                fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图片文件不存在，请重新选择")));
                return;
            }
            if (info.size() > limitBytes) {
                fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图片大小超过限制，最大支持 %1MB")).arg(limitMb));
                return;
            }
            const product::ImagePlan plan = product::planImage(file, cfg.suffix, m_imageFilePath);
            const QString key = oss->getFolderTargetPath(cfg.folderName, plan.suffix, cfg.space);
            qDebug() << "ProductController: object key" << key;
            if (cancelled())
                return;
            const bool ok = transfer(plan.uploadPath, key, 0, 100, 99);
            if (cancelled())
                return;
            if (!ok) {
                fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图片上传失败，请检查网络连接")));
                return;
            }
            QJsonObject entry;
            entry.insert(QStringLiteral("url"), key);
            entry.insert(QStringLiteral("imgWidth"), plan.size.width());
            entry.insert(QStringLiteral("imgHeight"), plan.size.height());
            result.append(entry);
        }
    } else if (kind == Video) {
        const QString suffix = cfg.suffix == QStringLiteral("*") ? QStringLiteral(".mp4") : cfg.suffix;
        for (const QString& file : batch.files) {
            if (cancelled())
                return;
            const QFileInfo info(file);
            if (!info.isFile()) {
                fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "视频文件不存在，请重新选择")));
                return;
            }
            if (info.size() > limitBytes) {
                fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "视频大小超过限制，最大支持 %1MB")).arg(limitMb));
                return;
            }
            const QString thumb = getVideoThumbnail(file);
            qDebug() << "ProductController: video thumbnail" << thumb;
            if (!thumb.isEmpty())
                temporaries << thumb;
            if (cancelled())
                return;
            const QString coverKey = oss->getFolderTargetPath(cfg.folderName, QStringLiteral(".png"), cfg.space);
            // Without a thumbnail there is nothing to send.
            const bool coverOk = !thumb.isEmpty() && transfer(thumb, coverKey, 0, 10, 10);
            if (cancelled())
                return;
            if (!coverOk) {
                fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "视频封面图上传失败，请检查网络连接")));
                return;
            }
            const QString videoKey = oss->getFolderTargetPath(cfg.folderName, suffix, cfg.space);
            const bool videoOk = transfer(file, videoKey, 10, 90, 99);
            if (cancelled())
                return;
            if (!videoOk) {
                fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "视频上传失败，请检查网络连接")));
                return;
            }
            QJsonObject entry;
            entry.insert(QStringLiteral("fileUrl"), videoKey);
            entry.insert(QStringLiteral("coverImageUrl"), coverKey);
            result.append(entry);
        }
    }

    if (cancelled())
        return;
    finish();
    setProgress(100);
    emitOnOwnThread([this, result, kind] { emit uploadSuccess(result, kind); });
}

// --- Video thumbnail ---

QString ProductController::thumbnailPath(const QString& videoPath) const
{
    return m_rootDir + QStringLiteral("/tmp/video_thumb_") + QFileInfo(localPathOf(videoPath)).baseName() +
           QStringLiteral(".jpg");
}

QString ProductController::getVideoThumbnail(const QString& videoPath)
{
    const QString local = localPathOf(videoPath);
    const QString target = thumbnailPath(videoPath);
    if (!QFileInfo(local).isFile())
        return QString();

    QImage frame;
    {
        QEventLoop loop;
        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame& f) {
            if (!frame.isNull() || !f.isValid())
                return;
            // Converted here: Qt's own conversion wants the GUI thread.
            QImage image = videoFrameToImage(f);
            if (image.isNull())
                return;
            frame = image;
            loop.quit();
        });
        // A file the player cannot open ends the wait at once.
        QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(kThumbnailWaitMs);
        player.setSource(QUrl::fromLocalFile(local));
        player.play();
        if (frame.isNull() && player.error() == QMediaPlayer::NoError)
            loop.exec();
        QObject::disconnect(&sink, nullptr, &loop, nullptr);
        player.stop();
    }
    if (frame.isNull())
        return QString();

    QDir().mkpath(QFileInfo(target).absolutePath());
    const QImage fitted = frame.scaled(640, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A thumbnail that could not be written is no thumbnail.
    if (!fitted.save(target, "JPG", 80)) {
        QFile::remove(target);
        return QString();
    }
    return target;
}

} // namespace orv::app
