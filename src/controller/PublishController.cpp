#include "controller/PublishController.h"

#include "component/DraftModel.h"
#include "helper/MainThread.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"
#include "manager/DraftPaintManager.h"
#include "manager/OssManager.h"
#include "manager/PaintCommonManager.h"

#include <IOrvAudioTrackSlice.h>
#include <IOrvFrame.h>
#include <OrvEngine.h>
#include <OrvPaint.h>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace orv::app {

namespace {

QMutex g_queryMutex;
PublishController::CloudUploadQuery g_cloudQuery;

PublishController::CloudUploadQuery cloudQuery()
{
    QMutexLocker lock(&g_queryMutex);
    return g_cloudQuery;
}

// An engine answer that may come on any thread, possibly after the waiter
// has given up.
struct EngineAnswer {
    QMutex mutex;
    bool done = false;
    bool ok = false;
    int count = 0;
    QEventLoop* loop = nullptr;

    void deliver(bool okValue, int countValue)
    {
        // The engine's answer settles for a frame before it is read.
        QThread::msleep(16);
        QMutexLocker lock(&mutex);
        done = true;
        ok = okValue;
        count = countValue;
        if (loop)
            QMetaObject::invokeMethod(loop, "quit", Qt::QueuedConnection);
    }
};

// Runs a local event loop until the answer came or timeoutMs passed.
void waitForAnswer(const std::shared_ptr<EngineAnswer>& answer, int timeoutMs)
{
    QEventLoop loop;
    {
        QMutexLocker lock(&answer->mutex);
        if (answer->done)
            return;
        answer->loop = &loop;
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    loop.exec();
    QMutexLocker lock(&answer->mutex);
    answer->loop = nullptr;
}

QJsonArray idArray(const QVariantList& ids)
{
    QJsonArray array;
    for (const QVariant& id : ids)
        array.append(QJsonValue::fromVariant(id));
    return array;
}

const QString kNetworkFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "网络请求失败，请检查网络设置"));

} // namespace

void PublishController::setCloudUploadQuery(CloudUploadQuery query)
{
    QMutexLocker lock(&g_queryMutex);
    g_cloudQuery = std::move(query);
}

PublishController::PublishController(QObject* parent)
    : BaseController(parent)
    , m_rootDir(SettingsHelper::instance()->rootDir())
    , m_videoPath(m_rootDir + QStringLiteral("/tmp/publish_video.mp4"))
    , m_sharedDataPath(m_rootDir + QStringLiteral("/tmp/shared_data.zip"))
    , m_callable(new NetworkCallable(this))
    , m_guiContext(new QObject(this))
{
    connect(m_callable, &NetworkCallable::success, this, &PublishController::publishReplied);
    connect(m_callable, &NetworkCallable::error, this,
            [this](int, const QString& errorString, const QString&) {
                emit publishError(errorString.isEmpty() ? kNetworkFailed : errorString);
            });
    for (const QString& leftover : {m_videoPath, m_sharedDataPath}) {
        if (QFile::exists(leftover) && QFile::remove(leftover))
            qDebug() << "文件删除成功:" << leftover;
    }
}

PublishController::~PublishController()
{
    m_closing = true;
    QList<QFuture<void>> jobs;
    {
        QMutexLocker lock(&m_futuresMutex);
        jobs = m_jobs;
    }
    for (QFuture<void>& job : jobs)
        job.waitForFinished();
}

// --- Look-ups ---

void PublishController::get(const QString& path, const QList<QPair<QString, QVariant>>& query,
                            NetworkCallable* callable)
{
    NetworkParams* params = Network::instance()->get(apiUrl(path));
    for (const auto& item : query)
        params->addQuery(item.first, item.second);
    commonParams(params);
    params->go(callable);
}

void PublishController::getFactions(NetworkCallable* callable)
{
    get(QStringLiteral("/api/publish/getFactions"), {}, callable);
}

void PublishController::serachFaction(const QString& keyword, int pageNo, NetworkCallable* callable)
{
    get(QStringLiteral("/api/faction/search"), {{QStringLiteral("pageNo"), pageNo}, {QStringLiteral("keyword"), keyword}},
        callable);
}

void PublishController::serachIdea(const QString& keyword, int pageNo, NetworkCallable* callable)
{
    get(QStringLiteral("/api/idea/getList"),
        {{QStringLiteral("orderType"), 3}, {QStringLiteral("pageNo"), pageNo}, {QStringLiteral("keyword"), keyword}},
        callable);
}

void PublishController::getIdeaList(int orderType, const QString& keyword, int pageNo, NetworkCallable* callable)
{
    get(QStringLiteral("/api/idea/getList"),
        {{QStringLiteral("orderType"), orderType},
         {QStringLiteral("pageNo"), pageNo},
         {QStringLiteral("keyword"), keyword}},
        callable);
}

void PublishController::getCates(NetworkCallable* callable)
{
    get(QStringLiteral("/api/faction/getCates"), {}, callable);
}

void PublishController::getByCateId(int cateId, int pageNo, NetworkCallable* callable)
{
    get(QStringLiteral("/api/faction/getByCateId"),
        {{QStringLiteral("orderType"), 0}, {QStringLiteral("pageNo"), pageNo}, {QStringLiteral("cateId"), cateId}},
        callable);
}

void PublishController::getRecommendTypes(NetworkCallable* callable)
{
    get(QStringLiteral("/api/work/getRecommendTypes"), {}, callable);
}

void PublishController::getAlbumList(int pageNo, NetworkCallable* callable)
{
    const double userId = UserHelper::instance()->user().value(QStringLiteral("id")).toDouble();
    get(QStringLiteral("/api/album/getListV2"),
        {{QStringLiteral("userId"), userId},
         {QStringLiteral("parentId"), 0},
         {QStringLiteral("pageNo"), pageNo},
         {QStringLiteral("pageSize"), 20},
         {QStringLiteral("type"), 3}},
        callable);
}

// --- The engine's part ---

OrvPaint* PublishController::paintView() { return PaintCommonManager::instance()->getPaint(); }

bool PublishController::existsVideo() const { return QFileInfo(m_videoPath).isFile(); }

void PublishController::exportVideo()
{
    // A fresh data root has no "tmp" yet; the export would have nowhere to write.
    QDir().mkpath(QFileInfo(m_videoPath).absolutePath());
    DraftPaintManager::instance()->exportAs(m_videoPath, QStringLiteral("MP4"), 1.0f);
}

QString PublishController::compressImage(const QString&)
{
    // A kept cover whose file has gone is made again.
    if (!m_coverPath.isEmpty() && QFileInfo(m_coverPath).isFile())
        return m_coverPath;
    const QString folder = m_rootDir + QStringLiteral("/tmp");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/publish_pic.jpg");

    bool ok = false;
    if (OrvPaint* view = paintView()) {
        auto answer = std::make_shared<EngineAnswer>();
        view->exportPublishCoverImage(target, !existsVideo(),
                                      [answer](QString, bool saved) { answer->deliver(saved, 0); });
        waitForAnswer(answer, m_coverWaitMs);
        QMutexLocker lock(&answer->mutex);
        ok = answer->done && answer->ok && QFileInfo(target).isFile();
    }
    if (!ok) {
        qWarning() << "Failed to save compressed image:" << target;
        emit publishError(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "封面图导出失败")));
        return QString();
    }
    qDebug() << "Image compressed and saved to:" << target;
    m_coverPath = target;
    return m_coverPath;
}

QStringList PublishController::sharedFiles()
{
    OrvPaint* view = paintView();
    return view ? view->getFileListExceptPhotoForShare(false) : QStringList();
}

bool PublishController::writeSharedData(const QStringList& files)
{
    // A package of an earlier publish must never stand in for this one.
    QFile::remove(m_sharedDataPath);
    QStringList names;
    for (const QString& file : files)
        names << QFileInfo(file).fileName();
    QDir().mkpath(QFileInfo(m_sharedDataPath).absolutePath());
    // The engine's archive writer, as the engine manager's zip forwards it.
    return OrvEngine::zip(m_sharedDataPath, files, names, false) && QFileInfo(m_sharedDataPath).isFile();
}

bool PublishController::zipSharedData(DraftModel*)
{
    return writeSharedData(sharedFiles());
}

QSize PublishController::cropFor(int width, int height)
{
    const qint64 w = width;
    const qint64 h = height;
    if (w > 2 * h)
        return QSize(int(2 * h), int(h));
    if (h > 2 * w)
        return QSize(int(w), int(2 * w));
    return QSize();
}

// --- Publishing ---

void PublishController::publishWorkPost(DraftModel* draft, const QVariant&, const QVariant&, const QString& status,
                                        const QString& scheduleTime, const QString& noScreenshot,
                                        const QString& recommendType, const QString& recommendStyle,
                                        const QVariantList& albumIds, const QVariantList& factionIds,
                                        const QVariantList& ideaIds, const QString& title, bool noProcess)
{
    WorkArgs args;
    if (draft) {
        args.draftId = draft->getId();
        args.lineCount = draft->getLineCount();
    }
    args.status = status;
    args.scheduleTime = scheduleTime;
    args.noScreenshot = noScreenshot;
    args.recommendType = recommendType;
    args.recommendStyle = recommendStyle;
    args.title = title;
    args.albumIds = albumIds;
    args.factionIds = factionIds;
    args.ideaIds = ideaIds;
    args.noProcess = noProcess;

    QMutexLocker lock(&m_futuresMutex);
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [](const QFuture<void>& f) { return f.isFinished(); }),
                 m_jobs.end());
    m_jobs << QtConcurrent::run(QThreadPool::globalInstance(), [this, args] {
        // One job at a time; a later one waits here, not on the caller.
        QMutexLocker jobLock(&m_jobMutex);
        if (!m_closing)
            runJob(args);
    });
}

bool PublishController::onGui(const std::function<void()>& fn)
{
    if (QThread::currentThread() == m_guiContext->thread()) {
        fn();
        return true;
    }
    auto done = std::make_shared<QSemaphore>(0);
    // Dropped unrun when the controller goes first; then nothing waits.
    QMetaObject::invokeMethod(
        m_guiContext,
        [fn, done] {
            fn();
            done->release();
        },
        Qt::QueuedConnection);
    while (!done->tryAcquire(1, 20)) {
        if (m_closing)
            return false;
    }
    return true;
}

bool PublishController::waitForCloudUpload(const QString& draftId)
{
    const CloudUploadQuery query = cloudQuery();
    if (!query || !query(draftId))
        return true;
    qDebug() << "Publish: cloud sync in progress, waiting..." << draftId;
    // Sleeps in short steps so that closing the panel is not held up.
    auto sleep = [this](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && !m_closing)
            QThread::msleep(10);
        return !m_closing;
    };
    for (int waited = kCloudPollMs;; waited += kCloudPollMs) {
        if (!sleep(kCloudPollMs))
            return false;
        if (!query(draftId)) {
            qDebug() << "Publish: cloud sync completed after" << waited << "ms";
            return true;
        }
        if (waited >= kCloudWaitMs - kCloudPollMs) {
            sleep(kCloudPollMs);
            qDebug() << "Publish: cloud sync timeout after" << kCloudWaitMs << "ms" << draftId;
            return false;
        }
    }
}

void PublishController::runJob(const WorkArgs& args)
{
    // The job runs on a pool thread; its signals are sent from the controller's.
    auto fail = [this](const QString& message) { emitOnOwnThread([this, message] { emit publishError(message); }); };
    emitOnOwnThread([this] { emit publishStart(); });
    if (!waitForCloudUpload(args.draftId)) {
        if (!m_closing)
            fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云端同步未完成，请稍后再试")));
        return;
    }

    // The engine view belongs to the GUI thread; every call to it goes there.
    QString cover;
    if (!onGui([this, &cover] { cover = compressImage(); }))
        return;
    if (cover.isEmpty())
        return; // compressImage has told the panel
    if (!QFileInfo(cover).isFile()) {
        qWarning() << "File does not exist:" << cover;
        fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "封面图导出失败")));
        return;
    }
    const QImage picture(cover);
    if (picture.isNull()) {
        qWarning() << "Failed to load image:" << cover;
        fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "封面图读取失败")));
        return;
    }
    const int w = picture.width();
    const int h = picture.height();

    OssManager oss;
    if (!oss.initOss(false, 1)) {
        qWarning() << "PublishController: initOss failed";
        fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "OSS凭证获取失败")));
        return;
    }
    // Progress is not shown while publishing.
    const OssManager::Progress noProgress = [](quint64, qint64, qint64, void*) {};
    const QString coverKey = oss.getTargetPath(cover, 201);
    qDebug() << "------------------path>" << cover;
    if (!oss.uploadFile2(cover, 23, 0, coverKey, noProgress)) {
        qWarning() << "Failed to upload image:" << coverKey;
        fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "封面图上传失败")));
        return;
    }

    QJsonObject image;
    image.insert(QStringLiteral("imgPath"), coverKey);
    image.insert(QStringLiteral("width"), w);
    image.insert(QStringLiteral("height"), h);
    image.insert(QStringLiteral("coverWidth"), w);
    image.insert(QStringLiteral("coverHeight"), h);
    const QSize crop = cropFor(w, h);
    if (crop.isValid()) {
        image.insert(QStringLiteral("width"), crop.width());
        image.insert(QStringLiteral("height"), crop.height());
        QJsonObject cut;
        cut.insert(QStringLiteral("cutX"), 0);
        cut.insert(QStringLiteral("cutY"), 0);
        cut.insert(QStringLiteral("cutWidth"), crop.width());
        cut.insert(QStringLiteral("cutHeight"), crop.height());
        image.insert(QStringLiteral("crop"), cut);
    }
    image.insert(QStringLiteral("paintVer"), OrvEngine::getPaintVer());
    image.insert(QStringLiteral("cover"), true);

    QJsonObject belongs;
    belongs.insert(QStringLiteral("factionIds"), idArray(args.factionIds));
    belongs.insert(QStringLiteral("albumIds"), idArray(args.albumIds));
    belongs.insert(QStringLiteral("ideaIds"), idArray(args.ideaIds));
    QJsonObject work;
    work.insert(QStringLiteral("title"), args.title);
    work.insert(QStringLiteral("targetType"), 2);
    work.insert(QStringLiteral("belongs"), belongs);
    work.insert(QStringLiteral("noScreenshot"), args.noScreenshot);
    work.insert(QStringLiteral("status"), args.status);
    work.insert(QStringLiteral("scheduleTime"), args.scheduleTime);
    work.insert(QStringLiteral("recommendType"), args.recommendType);
    work.insert(QStringLiteral("recommendStyle"), args.recommendStyle);

    if (!args.noProcess) {
        image.insert(QStringLiteral("totalLineCount"), QJsonValue(double(args.lineCount)));
        QStringList files;
        if (!onGui([this, &files] { files = sharedFiles(); }))
            return;
        if (!writeSharedData(files)) {
            qWarning() << "Failed to write the data package:" << m_sharedDataPath;
            fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "数据包生成失败")));
            return;
        }
        image.insert(QStringLiteral("paintPkgSize"), QJsonValue(double(QFileInfo(m_sharedDataPath).size())));
        const QString key = oss.getTargetPath(m_sharedDataPath, 202);
        if (!oss.uploadFile2(m_sharedDataPath, 3, 0, key, noProgress)) {
            qWarning() << "Failed to upload file:" << key;
            fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "数据包上传失败")));
            return;
        }
        image.insert(QStringLiteral("filePath"), key);
    } else {
        image.insert(QStringLiteral("totalLineCount"), 0);
        image.insert(QStringLiteral("paintPkgSize"), 0);
        image.insert(QStringLiteral("filePath"), QString());
    }

    QJsonArray videos;
    if (existsVideo()) {
        const QString key = oss.getTargetPath(m_videoPath, 204);
        if (!oss.uploadFile2(m_videoPath, 3, 0, key, noProgress)) {
            qWarning() << "Failed to upload video:" << key;
            fail(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "视频文件上传失败")));
            return;
        }
        bool hasSound = false;
        int frames = 0;
        const bool asked = onGui([this, &hasSound, &frames] {
            OrvPaint* view = paintView();
            if (!view)
                return;
            hasSound = !view->getAudioTrackSlices().isEmpty();
            auto answer = std::make_shared<EngineAnswer>();
            view->getFrames([answer](const QList<IOrvFrame*>& list) { answer->deliver(true, int(list.size())); });
            waitForAnswer(answer, kFramesWaitMs);
            QMutexLocker lock(&answer->mutex);
            frames = answer->count;
        });
        if (!asked)
            return;
        if (frames == 0)
            qWarning() << "getFrames timeout or empty, animFrameCount=0";
        QJsonObject video;
        video.insert(QStringLiteral("videoPath"), key);
        video.insert(QStringLiteral("animFrameCount"), frames);
        video.insert(QStringLiteral("hasSound"), hasSound);
        videos.append(video);
    }

    qDebug() << "Publish cover:" << cover << w << h << QFileInfo(cover).size() << coverKey;
    QJsonObject body;
    body.insert(QStringLiteral("images"), QJsonArray{image});
    body.insert(QStringLiteral("videos"), videos);
    body.insert(QStringLiteral("work"), work);
    body.insert(QStringLiteral("paintRate"), QJsonObject());
    const QString text = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    qDebug().noquote() << "【发布】" << text;

    QPointer<PublishController> self(this);
    MainThread::post([self, text] {
        if (!self)
            return;
        NetworkParams* params = Network::instance()->postBody(apiUrl(QStringLiteral("/api/publish/publishWork")));
        params->setBody(text);
        // Publishing is not repeatable: a lost answer must not make two works.
        params->setRetry(1);
        commonParams(params);
        params->go(self->m_callable);
    });
}

void PublishController::publishReplied(const QString& result)
{
    // Success only when the server says so.
    const QJsonDocument doc = QJsonDocument::fromJson(result.toUtf8());
    const QJsonObject envelope = doc.object();
    if (doc.isObject() && envelope.value(QStringLiteral("status")).toInt() == 1) {
        emit publishSuccess();
        return;
    }
    const QString msg = envelope.value(QStringLiteral("msg")).toString();
    emit publishError(msg.isEmpty() ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "发布失败，请稍后再试")) : msg);
}

} // namespace orv::app
