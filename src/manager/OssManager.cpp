#include "manager/OssManager.h"

#include "component/Network.h"
#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"
#include "manager/oss/OssClient.h"

#include "helper/SysInfo.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

constexpr auto kOssDefaultEndpoint = "https://oss-cn-qingdao.aliyuncs.com";
constexpr auto kOssAccelerateEndpoint = "https://oss-accelerate.aliyuncs.com";
constexpr auto kOssRegion = "cn-qingdao";

QMutex& ossInputsMutex()
{
    static QMutex mutex;
    return mutex;
}

OssManager::KeyInputs& ossKeyInputs()
{
    static OssManager::KeyInputs inputs;
    return inputs;
}

QString& ossEndpointOverride()
{
    static QString endpoint;
    return endpoint;
}

qint64 ossNowMs()
{
    QMutexLocker lock(&ossInputsMutex());
    if (ossKeyInputs().nowMs)
        return ossKeyInputs().nowMs();
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 ossUserId()
{
    {
        QMutexLocker lock(&ossInputsMutex());
        if (ossKeyInputs().userId)
            return ossKeyInputs().userId();
    }
    const UserHelper* session = UserHelper::instance();
    if (!session->isLogin())
        return 0;
    return static_cast<qint64>(session->user().value(QStringLiteral("id")).toDouble());
}

QString ossFolderPrefix(const QString& folderName)
{
    return QStringLiteral("v2/") + (folderName.isEmpty() ? QString() : folderName + QLatin1Char('/'));
}

QString ossUuid()
{
    return QUuid::createUuid().toString(QUuid::Id128).toLower();
}

// The report clock: UTC+08:00.
QDateTime ossReportTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone(8 * 3600));
}

} // namespace

namespace {

constexpr int kOssCredentialLifetimeSecs = 900;
constexpr int kOssStsTimeoutMs = 30000;
constexpr qint64 kOssLinkLifetimeSecs = 32400;
const char* const kOssNoClient = "no object store client (initOss failed or was not called)";
const char* const kOssRenewalFailed = "object store credentials expired and could not be renewed";

struct OssCachedCredentials {
    orv::oss::Credentials credentials;
    qint64 fetchedAtMs = 0; // monotonic
};

QMutex& ossCredentialsCacheMutex()
{
    static QMutex mutex;
    return mutex;
}

QMap<int, OssCachedCredentials>& ossCredentialsCache()
{
    static QMap<int, OssCachedCredentials> cache;
    return cache;
}

std::atomic<int> ossCredentialTimeoutMs{0};

std::function<qint64()>& ossCredentialClock()
{
    static std::function<qint64()> clock;
    return clock;
}

// Ages cached credentials; immune to wall-clock changes.
qint64 ossMonotonicMs()
{
    {
        QMutexLocker lock(&ossInputsMutex());
        if (ossCredentialClock())
            return ossCredentialClock()();
    }
    static QElapsedTimer timer;
    static std::once_flag once;
    std::call_once(once, [] { timer.start(); });
    return timer.elapsed();
}

QString ossSessionToken()
{
    const UserHelper* session = UserHelper::instance();
    return session->user().value(QStringLiteral("tokeninfo")).toObject().value(QStringLiteral("token")).toString();
}

// Error texts of the network stack may quote the request's address, whose
// query carries the session token: cut every query out.
QString ossWithoutQueries(QString text, const QUrl& url)
{
    const QString bare = url.toString(QUrl::RemoveQuery);
    for (const QString& form : {url.toString(), QString::fromUtf8(url.toEncoded()), url.toDisplayString()})
        text.replace(form, bare);
    static const QRegularExpression query(QStringLiteral("\\?\\S*"));
    return text.replace(query, QStringLiteral("?…"));
}

// A sink writing into an open file from its start.
class OssFileSink final : public orv::oss::GetObjectSink {
public:
    explicit OssFileSink(QFile& file) : m_file(file) {}
    bool write(const char* data, qint64 size) override { return m_file.write(data, size) == size; }
    bool restart() override { return m_file.resize(0) && m_file.seek(0); }

private:
    QFile& m_file;
};

void ossLogPutFailure(const orv::oss::Error& e)
{
    qDebug().noquote() << QStringLiteral("PutObject fail,code:%1,message:%2,requestId:%3")
                              .arg(e.code, e.message, e.requestId);
}

} // namespace

UploadProgressCallable::UploadProgressCallable(QObject* parent) : QObject(parent) {}

OssManager::OssManager(QObject* parent)
    : QObject(parent)
    , m_endpoint(configuredEndpoint())
    , m_accelerateEndpoint(QString::fromLatin1(kOssAccelerateEndpoint))
    , m_region(QString::fromLatin1(kOssRegion))
    , m_accelerateRegion(QString::fromLatin1(kOssRegion))
{
}

OssManager::~OssManager()
{
    m_pool.waitForDone();
}

QString OssManager::defaultEndpoint() { return QString::fromLatin1(kOssDefaultEndpoint); }

QString OssManager::configuredEndpoint()
{
    QMutexLocker lock(&ossInputsMutex());
    if (!ossEndpointOverride().isEmpty())
        return ossEndpointOverride();
    lock.unlock();
    const QString configured = SettingsHelper::instance()->getOssEndpoint();
    // Plain http only to this machine, as for the API address.
    if (!configured.isEmpty() && !AppInfo::acceptedApiBaseUrl(configured).isEmpty())
        return configured;
    return defaultEndpoint();
}

void OssManager::setEndpoint(const QString& endpoint)
{
    QMutexLocker lock(&ossInputsMutex());
    ossEndpointOverride() = endpoint;
}

void OssManager::setKeyInputsForTesting(KeyInputs inputs)
{
    QMutexLocker lock(&ossInputsMutex());
    ossKeyInputs() = std::move(inputs);
}

void OssManager::setCredentialClockForTesting(std::function<qint64()> monotonicMs)
{
    QMutexLocker lock(&ossInputsMutex());
    ossCredentialClock() = std::move(monotonicMs);
}

void OssManager::setCredentialTimeoutForTesting(int ms) { ossCredentialTimeoutMs = ms; }

void OssManager::clearCredentialsCache()
{
    {
        QMutexLocker lock(&ossCredentialsCacheMutex());
        ossCredentialsCache().clear();
    }
    qDebug().noquote() << "OssManager: credential cache cleared";
}

bool OssManager::hasFreshCredentials(int scene)
{
    QMutexLocker lock(&ossCredentialsCacheMutex());
    const auto it = ossCredentialsCache().constFind(scene);
    return it != ossCredentialsCache().constEnd() &&
           ossMonotonicMs() - it->fetchedAtMs < qint64(kOssCredentialLifetimeSecs) * 1000;
}

orv::oss::Credentials OssManager::getCredentials()
{
    const int scene = m_scene;
    {
        QMutexLocker lock(&ossCredentialsCacheMutex());
        const auto it = ossCredentialsCache().constFind(scene);
        if (it != ossCredentialsCache().constEnd()) {
            const qint64 ageMs = ossMonotonicMs() - it->fetchedAtMs;
            if (ageMs < qint64(kOssCredentialLifetimeSecs) * 1000) {
                qDebug() << "OssManager: using cached credentials for scene" << scene;
                return it->credentials;
            }
            qDebug() << "OssManager: cached credentials expired for scene" << scene;
        }
    }

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("userId"), QString::number(ossUserId()));
    query.addQueryItem(QStringLiteral("channel"), AppInfo::getChannel());
    query.addQueryItem(QStringLiteral("token"), ossSessionToken());
    query.addQueryItem(QStringLiteral("appVer"), QStringLiteral("3.4.6"));
    query.addQueryItem(QStringLiteral("deviceId"), QString::fromUtf8(QSysInfo::machineUniqueId()));
    query.addQueryItem(QStringLiteral("device"), QSysInfo::prettyProductName());
    query.addQueryItem(QStringLiteral("version_code"), QStringLiteral("462"));
    query.addQueryItem(QStringLiteral("version_name"), QStringLiteral("3.4.6"));
    query.addQueryItem(QStringLiteral("os_version"), QSysInfo::productVersion());
    query.addQueryItem(QStringLiteral("device_brand"), SysInfo::systemManufacturer());
    query.addQueryItem(QStringLiteral("device_model"), SysInfo::systemProductName());
    query.addQueryItem(QStringLiteral("_appId"), QStringLiteral("4"));
    query.addQueryItem(QStringLiteral("scene"), QString::number(scene));
    query.addQueryItem(QStringLiteral("platform"), QStringLiteral("Windows"));
    QUrl url(AppInfo::instance()->baseUrl() + QStringLiteral("/api/sts/getUserAccessId"));
    url.setQuery(query);

    // The request runs on the instance's own pool with its own event loop,
    // so the calling thread needs none.
    // A time-out of its own: a server that never answers must not hold the
    // caller (the screens call initOss on the GUI thread) for ever.
    const int timeoutMs = ossCredentialTimeoutMs.load() > 0 ? ossCredentialTimeoutMs.load() : kOssStsTimeoutMs;
    QFuture<QString> future = QtConcurrent::run(&m_pool, [url, timeoutMs]() -> QString {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setTransferTimeout(timeoutMs);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 401) {
            qDebug().noquote() << "Error: the session was refused (HTTP 401)";
            Network::instance()->reportSessionRejected(QUrlQuery(url).queryItemValue(QStringLiteral("token")));
            return QString();
        }
        if (reply->error() != QNetworkReply::NoError) {
            qDebug().noquote() << "Error:" << ossWithoutQueries(reply->errorString(), url);
            return QString();
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            qDebug().noquote() << "Error: HTTP status" << status;
            return QString();
        }
        return QString::fromUtf8(reply->readAll());
    });
    const QString text = future.result();

    orv::oss::Credentials credentials;
    if (text.isEmpty()) {
        qDebug().noquote() << "Error oss:" << text;
        return credentials;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << "Failed to parse JSON:" << error.errorString();
        return credentials;
    }
    const QJsonObject root = doc.object();
    bool accepted = false;
    if (root.contains(QStringLiteral("status")))
        accepted = root.value(QStringLiteral("status")).toVariant().toInt() == 1;
    else if (root.contains(QStringLiteral("StatusCode")))
        accepted = root.value(QStringLiteral("StatusCode")).toVariant().toInt() == 200;
    if (accepted) {
        credentials.accessKeyId = root.value(QStringLiteral("AccessKeyId")).toString().toUtf8();
        credentials.accessKeySecret = root.value(QStringLiteral("AccessKeySecret")).toString().toUtf8();
        credentials.securityToken = root.value(QStringLiteral("SecurityToken")).toString().toUtf8();
    }
    if (credentials.usable()) {
        QMutexLocker lock(&ossCredentialsCacheMutex());
        ossCredentialsCache().insert(scene, {credentials, ossMonotonicMs()});
    }
    return credentials;
}

std::shared_ptr<orv::oss::CancellationTokenSource> OssManager::takeCancelSource()
{
    QMutexLocker lock(&m_mutex);
    m_cancelSource = std::make_shared<orv::oss::CancellationTokenSource>();
    return m_cancelSource;
}

bool OssManager::initOss(bool accelerate, int scene)
{
    m_scene = scene;
    const orv::oss::Credentials credentials = getCredentials();
    if (!credentials.usable()) {
        qWarning().noquote() << "OssManager::initOss - empty credentials for scene" << scene
                             << ", OSS client will NOT be created";
        return false;
    }
    orv::oss::ClientConfiguration config;
    config.region = accelerate ? m_accelerateRegion : m_region;
    config.endpoint = accelerate ? m_accelerateEndpoint : m_endpoint;
    config.credentials = credentials;
    config.signatureVersion = QStringLiteral("v4");
    config.connectTimeoutMs = 5000;
    const SettingsHelper::TransferLimits limits = SettingsHelper::instance()->getTransferLimits();
    config.minBytesPerSecond = limits.minBytesPerSecond;
    config.speedWindowSecs = qMax(1, (limits.speedWindowMs + 999) / 1000);
    config.requestDeadlineMs = limits.transferDeadlineMs;
    // Certificates are always checked: the transfers carry the session's
    // credentials and the user's files.
    config.verifySsl = true;
    m_client = std::make_unique<orv::oss::Client>(config);
    m_accelerated = accelerate;
    return true;
}

bool OssManager::renewClient()
{
    {
        QMutexLocker lock(&ossCredentialsCacheMutex());
        ossCredentialsCache().remove(m_scene);
    }
    const orv::oss::Credentials credentials = getCredentials();
    if (!credentials.usable() || !m_client)
        return false;
    orv::oss::ClientConfiguration config = m_client->configuration();
    config.credentials = credentials;
    m_client = std::make_unique<orv::oss::Client>(config);
    return true;
}

orv::oss::Error OssManager::withRenewal(const std::function<orv::oss::Error()>& operation)
{
    orv::oss::Error e = operation();
    if (!e.credentialsExpired())
        return e;
    qDebug() << "OssManager: credentials expired, renewing them for scene" << m_scene;
    if (!renewClient())
        return orv::oss::Error::local(QStringLiteral("SecurityTokenExpired"), QString::fromLatin1(kOssRenewalFailed));
    e = operation();
    if (e.credentialsExpired())
        return orv::oss::Error::local(QStringLiteral("SecurityTokenExpired"), QString::fromLatin1(kOssRenewalFailed));
    return e;
}

QString OssManager::pictureSuffix(const QString& localPath)
{
    QImageReader reader(localPath);
    if (!reader.canRead())
        return QStringLiteral(".jpg");
    const QString format = QString::fromLatin1(reader.format()).toLower();
    if (format.contains(QLatin1String("jpg")) || format.contains(QLatin1String("jpeg")))
        return QStringLiteral(".jpg");
    if (format.contains(QLatin1String("png")))
        return QStringLiteral(".png");
    if (format.contains(QLatin1String("bmp")))
        return QStringLiteral(".bmp");
    if (format.contains(QLatin1String("gif")))
        return QStringLiteral(".gif");
    if (format.contains(QLatin1String("webp")))
        return QStringLiteral(".webp");
    return QStringLiteral(".jpg");
}

QString OssManager::bucketName(int bucketKind)
{
    switch (bucketKind) {
    case 1:
        return QStringLiteral("orvina-feedback");
    case 2:
        return QStringLiteral("orvina-clouddesk");
    case 3:
        return QStringLiteral("clouddraft");
    default:
        return QStringLiteral("orvina-default");
    }
}

QString OssManager::getFolderTargetPath(const QString& folderName, const QString& suffix, int space)
{
    const qint64 now = ossNowMs();
    const QString date = QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("yyyy/MM/dd"));
    switch (space) {
    case 1:
        return ossFolderPrefix(folderName) + QStringLiteral("user/") + QString::number(ossUserId()) +
               QLatin1Char('/') + QString::number(now) + suffix;
    case 2:
        return ossFolderPrefix(folderName) + QStringLiteral("public/") + QString::number(now) + suffix;
    case 3:
        return QStringLiteral("commodity/") + date + QLatin1Char('/') + ossUuid() + suffix;
    case 4:
        return QStringLiteral("draft/") + date + QLatin1Char('/') + ossUuid() + suffix;
    default:
        return ossFolderPrefix(folderName);
    }
}

QString OssManager::getTargetPath(const QString& localPath, int type)
{
    const QString uid = QString::number(ossUserId());
    const qint64 now = ossNowMs();
    const QString ms = QString::number(now);
    const QDateTime china = ossReportTime(now);
    const auto userFolder = [&](const QString& kind) { return QStringLiteral("v2/") + kind + uid + QLatin1Char('/') + ms; };
    QString key;
    switch (type) {
    case 2:
        key = userFolder(QStringLiteral("c_brush/user/")) +
              (QFileInfo(localPath).suffix() == QLatin1String("lbru") ? QStringLiteral(".lbru") : QStringLiteral(".bru"));
        break;
    case 6:
        key = userFolder(QStringLiteral("c_draft/user/")) + QStringLiteral(".orv");
        break;
    case 202:
        key = userFolder(QStringLiteral("work/user/")) + QStringLiteral(".zip");
        break;
    case 204:
        key = userFolder(QStringLiteral("video/user/")) + QStringLiteral(".mp4");
        break;
    case 26:
        return QStringLiteral("debug/") + china.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char('/') +
               china.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")) + QLatin1Char('_') + uid + QStringLiteral(".zip");
    case 27:
        return QStringLiteral("debug/action/") + china.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")) +
               QLatin1Char('_') + uid + QStringLiteral(".zip");
    case 1:
        key = userFolder(QStringLiteral("c_brush_cover/user/")) + pictureSuffix(localPath);
        break;
    case 3:
        key = userFolder(QStringLiteral("c_pic_cover/user/")) + pictureSuffix(localPath);
        break;
    case 4:
        key = userFolder(QStringLiteral("c_pic/user/")) + pictureSuffix(localPath);
        break;
    case 5:
        key = userFolder(QStringLiteral("c_draft_cover/user/")) + pictureSuffix(localPath);
        break;
    case 201:
        key = userFolder(QStringLiteral("work_cover/user/")) + pictureSuffix(localPath);
        break;
    default:
        key = userFolder(QStringLiteral("user/")) + pictureSuffix(localPath);
        break;
    }
    qDebug().noquote() << "getTargetPath:" << key;
    return key;
}

QString OssManager::getCrashDumpTargetPath()
{
    const QDateTime china = ossReportTime(ossNowMs());
    return QStringLiteral("pc_debug/") + china.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char('/') +
           china.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")) + QLatin1Char('_') +
           QString::number(static_cast<int>(ossUserId())) + QStringLiteral(".zip");
}

QString OssManager::taggingFor(const QString& localPath, int tagType, qint64 userId)
{
    const QFileInfo info(localPath);
    const bool small = !info.exists() || info.size() <= 65536;
    return QStringLiteral("type=%1&userId=%2&sizeType=%3")
        .arg(tagType)
        .arg(userId)
        .arg(small ? QStringLiteral("2") : QStringLiteral("1"));
}

bool OssManager::checkObjectExist(int bucketKind, const QString& key)
{
    if (!m_client) {
        qDebug().noquote() << "OSS isObjectExist fail, code:" << "NoClient";
        return false;
    }
    const QString bucket = bucketName(bucketKind);
    const orv::oss::CancellationToken token = takeCancelSource()->token();
    bool exists = false;
    const orv::oss::Error e =
        withRenewal([&] { return m_client->isObjectExist(bucket, key, &exists, token); });
    if (!e.ok()) {
        qDebug().noquote() << "OSS isObjectExist fail, code:" << e.code;
        return false;
    }
    return exists;
}

orv::oss::Error OssManager::putFile(const QString& localPath, int typeTag, int bucketKind, const QString& key,
                                    const std::function<void(quint64, qint64, qint64)>& progress)
{
    if (!m_client)
        return orv::oss::Error::local(QStringLiteral("NoClient"), QString::fromLatin1(kOssNoClient));
    orv::oss::PutObjectFromFileRequest request;
    request.bucket = bucketName(bucketKind);
    request.key = key;
    request.localPath = localPath;
    request.tagging = taggingFor(localPath, typeTag, ossUserId());
    request.progress = progress;
    request.cancel = takeCancelSource()->token();
    return withRenewal([&] { return m_client->putObjectFromFile(request); });
}

bool OssManager::uploadFile2(const QString& localPath, int typeTag, int bucketKind, const QString& key,
                             const Progress& progress)
{
    std::function<void(quint64, qint64, qint64)> relay;
    if (progress)
        relay = [progress](quint64 increment, qint64 transferred, qint64 total) {
            progress(increment, transferred, total, nullptr);
        };
    const orv::oss::Error e = putFile(localPath, typeTag, bucketKind, key, relay);
    if (!e.ok()) {
        ossLogPutFailure(e);
        return false;
    }
    return true;
}

bool OssManager::uploadFile(const QString& localPath, int typeTag, int bucketKind, const QString& key,
                            UploadProgressCallable* callable)
{
    qDebug().noquote() << "uploadFile  bucketName= " + bucketName(bucketKind) + "  targetPath= " + key;
    QPointer<UploadProgressCallable> receiver(callable);
    std::function<void(quint64, qint64, qint64)> relay;
    if (receiver) {
        relay = [receiver](quint64 increment, qint64 transferred, qint64 total) {
            if (receiver)
                emit receiver->progress(increment, transferred, total, nullptr);
        };
    }
    const orv::oss::Error e = putFile(localPath, typeTag, bucketKind, key, relay);
    if (!e.ok()) {
        ossLogPutFailure(e);
        return false;
    }
    qDebug().noquote() << "oss - uploadFile  上传成功";
    return true;
}

void OssManager::putObjectFromFile(int bucketKind, int typeTag, const QString& key, const QString& localPath,
                                   orv::app::OssCallback* callback)
{
    if (!m_client) {
        // Nothing starts without a client.
        if (callback)
            emit callback->onFailure(key, QString::fromLatin1(kOssNoClient));
        return;
    }
    if (callback) {
        auto* task = new orv::app::OssTaskModel();
        task->setObjectKey(key);
        task->setLocalPath(localPath);
        emit callback->onStart(task);
    }
    const QFileInfo info(localPath);
    const qint64 size = info.exists() ? info.size() : 0;
    const orv::oss::Error e = putFile(localPath, typeTag, bucketKind, key, {});
    if (e.ok()) {
        if (callback)
            emit callback->onSuccess(key, size);
        return;
    }
    if (callback)
        emit callback->onFailure(key, e.message);
    const QByteArray line = QStringLiteral("putObjectFromFile fail,code:%1,message:%2,requestId:%3\n")
                                .arg(e.code, e.message, e.requestId)
                                .toUtf8();
    fwrite(line.constData(), 1, size_t(line.size()), stdout);
    fflush(stdout);
}

void OssManager::downloadFileResumable(int bucketKind, const QString& key, const QString& localPath,
                                       orv::app::OssCallback* callback, qint64 recordedSize,
                                       std::shared_ptr<orv::oss::TransferClock> clock)
{
    if (!m_client) {
        if (callback)
            emit callback->onFailure(localPath, QString::fromLatin1(kOssNoClient));
        return;
    }
    const QString bucket = bucketName(bucketKind);
    // The body goes to a sibling first; only a complete, checked download
    // takes the final name.
    const QString partPath = localPath + QStringLiteral(".part");
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (callback)
            emit callback->onFailure(localPath, QStringLiteral("Failed to open local file for writing"));
        return;
    }
    if (callback) {
        auto* task = new orv::app::OssTaskModel();
        task->setObjectKey(key);
        task->setLocalPath(localPath);
        emit callback->onStart(task);
    }
    OssFileSink sink(part);
    orv::oss::GetObjectRequest request;
    request.bucket = bucket;
    request.key = key;
    request.sink = &sink;
    request.maxBytes = recordedSize;
    request.cancel = takeCancelSource()->token();
    request.clock = clock ? std::move(clock)
                          : std::make_shared<orv::oss::TransferClock>(
                                SettingsHelper::instance()->getTransferLimits().noAnswerDeadlineMs);
    orv::oss::Error e = withRenewal([&] {
        sink.restart();
        return m_client->getObject(request);
    });
    const bool flushed = part.flush();
    part.close();
    if (e.ok() && !flushed)
        e = orv::oss::Error::local(QStringLiteral("LocalFileError"), QStringLiteral("the download could not be written"));
    if (e.ok() && ::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(localPath).constData()) != 0)
        e = orv::oss::Error::local(QStringLiteral("LocalFileError"),
                                   QStringLiteral("the download could not be moved into place"));
    if (!e.ok()) {
        QFile::remove(partPath);
        if (callback)
            emit callback->onFailure(localPath, e.code + QStringLiteral("-") + e.message + QStringLiteral("--") +
                                                    e.requestId);
        return;
    }
    if (callback) {
        const QFileInfo info(localPath);
        emit callback->onSuccess(localPath, info.exists() ? info.size() : 0);
    }
}

QString OssManager::getDownloadLink(int bucketKind, const QString& key)
{
    if (!m_client) {
        qWarning() << "ossClient is null";
        return QString();
    }
    if (key.isEmpty())
        return QString();
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + kOssLinkLifetimeSecs;
    QString url;
    const orv::oss::Error e = m_client->presignGetObject(bucketName(bucketKind), key, expires, &url);
    if (!e.ok()) {
        qDebug().noquote() << QStringLiteral("getDownloadLink presign fail,code:%1,message:%2,requestId:%3")
                                  .arg(e.code, e.message, e.requestId);
        return QString();
    }
    return url;
}

void OssManager::cancel()
{
    QMutexLocker lock(&m_mutex);
    if (m_cancelSource) {
        m_cancelSource->cancel();
        m_cancelSource.reset();
    }
}

bool OssManager::cancelTask(int, orv::app::OssTaskModel* task)
{
    if (task)
        task->setCanceled(true);
    return true;
}

void OssManager::releaseClient() { m_client.reset(); }
