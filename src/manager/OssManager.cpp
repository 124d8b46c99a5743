#include "manager/OssManager.h"

#include "helper/UserHelper.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonObject>
#include <QMutex>
#include <QTimeZone>
#include <QUuid>

namespace {

// Every transfer of the default backend: the store's client is not part of
// the program yet, so each operation fails and says why.
class OssRefusingBackend final : public OssBackend {
public:
    bool initOss(bool, int scene) override
    {
        refuse("initOss", scene);
        return false;
    }
    bool checkObjectExist(int bucketKind, const QString&) override
    {
        refuse("checkObjectExist", bucketKind);
        return false;
    }
    bool uploadFile(const QString&, int bucketKind, const QString&, const QString&, const Progress&) override
    {
        refuse("uploadFile", bucketKind);
        return false;
    }
    QString getDownloadLink(int bucketKind, const QString&) override
    {
        refuse("getDownloadLink", bucketKind);
        return QString();
    }

private:
    static void refuse(const char* operation, int value)
    {
        qWarning().noquote() << "OssManager:" << operation << value << "- object store client not available";
    }
};

QMutex& ossBackendMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<OssBackend>& ossInstalledBackend()
{
    static std::shared_ptr<OssBackend> backend;
    return backend;
}

OssManager::KeyInputs& ossKeyInputs()
{
    static OssManager::KeyInputs inputs;
    return inputs;
}

qint64 ossNowMs()
{
    QMutexLocker lock(&ossBackendMutex());
    if (ossKeyInputs().nowMs)
        return ossKeyInputs().nowMs();
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 ossUserId()
{
    {
        QMutexLocker lock(&ossBackendMutex());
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
    return folderName.isEmpty() ? QString() : folderName + QLatin1Char('/');
}

QString ossUuid()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString ossPictureSuffix(const QString& localPath)
{
    const QByteArray format = QImageReader::imageFormat(localPath).toLower();
    if (format == "png")
        return QStringLiteral(".png");
    if (format == "bmp")
        return QStringLiteral(".bmp");
    if (format == "gif")
        return QStringLiteral(".gif");
    if (format == "webp")
        return QStringLiteral(".webp");
    return QStringLiteral(".jpg");
}

} // namespace

UploadProgressCallable::UploadProgressCallable(QObject* parent) : QObject(parent) {}

OssManager::OssManager(QObject* parent) : QObject(parent), m_backend(backend()) {}

OssManager::~OssManager() = default;

void OssManager::setBackend(std::shared_ptr<OssBackend> backend)
{
    QMutexLocker lock(&ossBackendMutex());
    ossInstalledBackend() = std::move(backend);
}

std::shared_ptr<OssBackend> OssManager::backend()
{
    QMutexLocker lock(&ossBackendMutex());
    if (!ossInstalledBackend())
        return std::make_shared<OssRefusingBackend>();
    return ossInstalledBackend();
}

void OssManager::setKeyInputsForTesting(KeyInputs inputs)
{
    QMutexLocker lock(&ossBackendMutex());
    ossKeyInputs() = std::move(inputs);
}

bool OssManager::initOss(bool accelerated, int scene)
{
    m_scene = scene;
    if (!m_backend->initOss(accelerated, scene)) {
        qWarning().noquote() << "OssManager::initOss - empty credentials for scene" << scene;
        return false;
    }
    return true;
}

QString OssManager::getSpaceTargetPath(const QString& folderName, const QString& suffix, int space)
{
    const QString date = QDateTime::fromMSecsSinceEpoch(ossNowMs()).toString(QStringLiteral("yyyy/MM/dd"));
    switch (space) {
    case 1:
        return QStringLiteral("v2/") + ossFolderPrefix(folderName) + QStringLiteral("user/") +
               QString::number(ossUserId()) + QLatin1Char('/') + QString::number(ossNowMs()) + suffix;
    case 2:
        return QStringLiteral("v2/") + ossFolderPrefix(folderName) + QStringLiteral("public/") +
               QString::number(ossNowMs()) + suffix;
    case 3:
        return QStringLiteral("commodity/") + date + QLatin1Char('/') + ossUuid() + suffix;
    case 4:
        return QStringLiteral("draft/") + date + QLatin1Char('/') + ossUuid() + suffix;
    default:
        return QStringLiteral("v2/") + ossFolderPrefix(folderName);
    }
}

QString OssManager::getTargetPath(const QString& localPath, int kind)
{
    const QString uid = QString::number(ossUserId());
    const QString ms = QString::number(ossNowMs());
    QString key;
    switch (kind) {
    case 27: {
        const QDateTime china = QDateTime::fromMSecsSinceEpoch(ossNowMs(), QTimeZone(8 * 3600));
        key = QStringLiteral("debug/action/") + china.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")) +
              QLatin1Char('_') + uid + QStringLiteral(".zip");
        break;
    }
    case 201:
        key = QStringLiteral("v2/work_cover/user/") + uid + QLatin1Char('/') + ms + ossPictureSuffix(localPath);
        break;
    case 202:
        key = QStringLiteral("v2/work/user/") + uid + QLatin1Char('/') + ms + QStringLiteral(".zip");
        break;
    case 204:
        key = QStringLiteral("v2/video/user/") + uid + QLatin1Char('/') + ms + QStringLiteral(".mp4");
        break;
    default:
        qWarning().noquote() << "OssManager::getTargetPath - no key layout for kind" << kind;
        return QString();
    }
    qDebug().noquote() << "getTargetPath:" << key;
    return key;
}

bool OssManager::checkObjectExist(int bucketKind, const QString& key)
{
    return m_backend->checkObjectExist(bucketKind, key);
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

bool OssManager::uploadFile2(const QString& localPath, int tagType, int bucketKind, const QString& key,
                             const Progress& progress)
{
    const bool ok = m_backend->uploadFile(localPath, bucketKind, key, taggingFor(localPath, tagType, ossUserId()),
                                          progress);
    if (!ok)
        qWarning().noquote() << "PutObject fail - bucket kind" << bucketKind << "key" << key;
    return ok;
}

bool OssManager::uploadFile(const QString& localPath, int tagType, int bucketKind, const QString& key,
                            UploadProgressCallable* callable)
{
    QPointer<UploadProgressCallable> receiver(callable);
    Progress progress;
    if (receiver) {
        progress = [receiver](quint64 increment, qint64 transferred, qint64 total, void* userData) {
            if (receiver)
                emit receiver->progress(increment, transferred, total, userData);
        };
    }
    return uploadFile2(localPath, tagType, bucketKind, key, progress);
}

QString OssManager::getDownloadLink(int bucketKind, const QString& key)
{
    return m_backend->getDownloadLink(bucketKind, key);
}
