#include "cloudDraft/common/CommonParams.h"

#include "cloudDraft/model/RemoteDraftCloudStoreInfo.h"
#include "helper/MainThread.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"

#include <OrvEngine.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutexLocker>
#include <QSaveFile>
#include <QThread>

#include <cmath>
#include <limits>

namespace orv::app {

namespace {

QString cpRootDir() { return SettingsHelper::instance()->rootDir(); }

QString cpPathWithFolder(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

bool cpOnGuiThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A whole number within the range of T; anything else reads as 0.
template <typename T> T cpWhole(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d)
        return 0;
    if (d < double(std::numeric_limits<T>::min()) || d >= -double(std::numeric_limits<T>::min()))
        return 0;
    return T(d);
}

} // namespace

CommonParams* CommonParams::instance()
{
    static CommonParams* const params = new CommonParams();
    return params;
}

CommonParams::~CommonParams() { delete m_storeInfo; }

void CommonParams::setUserSession(UserHelper* session)
{
    {
        QMutexLocker lock(&m_userMutex);
        if (m_session)
            QObject::disconnect(m_session, nullptr, this, nullptr);
        m_session = session;
        m_sessionAttached = true;
    }
    if (session) {
        connect(session, &UserHelper::userChanged, this, &CommonParams::refreshUserSnapshot);
        connect(session, &UserHelper::isLoginChanged, this, &CommonParams::refreshUserSnapshot);
        connect(session, &QObject::destroyed, this, [this] {
            QMutexLocker lock(&m_userMutex);
            m_userId = -1;
        });
    }
    refreshUserSnapshot();
}

void CommonParams::refreshUserSnapshot()
{
    UserHelper* session = m_session;
    int id = -1;
    if (session && session->isLogin())
        id = int(session->user().value(QStringLiteral("id")).toDouble());
    QMutexLocker lock(&m_userMutex);
    m_userId = id;
}

int CommonParams::getUserId()
{
    bool attached;
    {
        QMutexLocker lock(&m_userMutex);
        attached = m_sessionAttached;
    }
    if (!attached) {
        if (cpOnGuiThread()) {
            setUserSession(UserHelper::instance());
        } else {
            // The session belongs to the GUI thread; until it is attached
            // there a worker reads "logged out".
            MainThread::post([this] {
                bool attachedNow;
                {
                    QMutexLocker lock(&m_userMutex);
                    attachedNow = m_sessionAttached;
                }
                if (!attachedNow)
                    setUserSession(UserHelper::instance());
            });
        }
    }
    QMutexLocker lock(&m_userMutex);
    return m_userId;
}

qint64 CommonParams::getCurrentTimeMillis() const { return QDateTime::currentMSecsSinceEpoch(); }

QString CommonParams::getDbPath() const { return cpPathWithFolder(cpRootDir() + QStringLiteral("/db/orvina.db")); }

QString CommonParams::getCloudDraftInfoPath() const
{
    return cpPathWithFolder(cpRootDir() + QStringLiteral("/common/cloud_draft_info"));
}

QString CommonParams::getDownloadDraftPath() const
{
    return OrvEngine::getTmpDirPath() + QStringLiteral("/download/draft");
}

QString CommonParams::getUploadDraftPath() const { return OrvEngine::getTmpDirPath() + QStringLiteral("/upload/draft"); }

void CommonParams::ensureRecordLocked()
{
    if (!m_storeInfo)
        m_storeInfo = new RemoteDraftCloudStoreInfo();
}

RemoteDraftCloudStoreInfo* CommonParams::getDraftCloudStoreInfo()
{
    const int currentUser = getUserId();
    QMutexLocker lock(&m_storeMutex);
    ensureRecordLocked();
    QFile file(getCloudDraftInfoPath());
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return m_storeInfo;
        const QByteArray bytes = file.readAll();
        file.close();
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) {
            const QJsonObject o = doc.object();
            m_storeInfo->setUserId(cpWhole<int>(o.value(QStringLiteral("userId"))));
            m_storeInfo->setFolderVersion(cpWhole<int>(o.value(QStringLiteral("folderVersion"))));
            m_storeInfo->setDraftListVersion(cpWhole<int>(o.value(QStringLiteral("draftListVersion"))));
            m_storeInfo->setAllFileSize(cpWhole<qint64>(o.value(QStringLiteral("allFileSize"))));
            m_storeInfo->setAllFileCount(cpWhole<int>(o.value(QStringLiteral("allFileCount"))));
            const QJsonValue created = o.value(QStringLiteral("createTime"));
            m_storeInfo->setCreateTime(created.isString() ? created.toString() : QString());
            m_storeInfo->setMaxSize(cpWhole<qint64>(o.value(QStringLiteral("maxSize"))));
            m_storeInfo->setFreeSize(cpWhole<qint64>(o.value(QStringLiteral("freeSize"))));
            m_storeInfo->setSyncTime(cpWhole<qint64>(o.value(QStringLiteral("syncTime"))));
        }
    }
    if (m_storeInfo->userId() == currentUser)
        return m_storeInfo;
    // Another account's quota, counts and times must not show for this one:
    // the record starts afresh for the current user.
    writeLocked(currentUser, 0, 0, 0, 0, QString(), 0, 0, 0);
    return m_storeInfo;
}

int CommonParams::getFolderVersion()
{
    QMutexLocker lock(&m_storeMutex);
    return m_storeInfo ? m_storeInfo->folderVersion() : 0;
}

int CommonParams::getDraftListVersion()
{
    QMutexLocker lock(&m_storeMutex);
    return m_storeInfo ? m_storeInfo->draftListVersion() : 0;
}

void CommonParams::saveDraftCloudStoreInfo(int userId, int folderVersion, int draftListVersion, qint64 allFileSize,
                                           int allFileCount, const QString& createTime, qint64 maxSize,
                                           qint64 freeSize, qint64 syncTime)
{
    QMutexLocker lock(&m_storeMutex);
    writeLocked(userId, folderVersion, draftListVersion, allFileSize, allFileCount, createTime, maxSize, freeSize,
                syncTime);
}

void CommonParams::writeLocked(int userId, int folderVersion, int draftListVersion, qint64 allFileSize,
                               int allFileCount, const QString& createTime, qint64 maxSize, qint64 freeSize,
                               qint64 syncTime)
{
    ensureRecordLocked();
    QJsonObject o;
    o.insert(QStringLiteral("userId"), userId);
    o.insert(QStringLiteral("folderVersion"), folderVersion);
    o.insert(QStringLiteral("draftListVersion"), draftListVersion);
    o.insert(QStringLiteral("allFileSize"), allFileSize);
    o.insert(QStringLiteral("allFileCount"), allFileCount);
    o.insert(QStringLiteral("createTime"), createTime);
    o.insert(QStringLiteral("maxSize"), maxSize);
    o.insert(QStringLiteral("freeSize"), freeSize);
    o.insert(QStringLiteral("syncTime"), syncTime);

    m_storeInfo->setUserId(userId);
    m_storeInfo->setFolderVersion(folderVersion);
    m_storeInfo->setDraftListVersion(draftListVersion);
    m_storeInfo->setAllFileSize(allFileSize);
    m_storeInfo->setAllFileCount(allFileCount);
    m_storeInfo->setCreateTime(createTime);
    m_storeInfo->setMaxSize(maxSize);
    m_storeInfo->setFreeSize(freeSize);
    m_storeInfo->setSyncTime(syncTime);

    // Written beside and renamed over, so a crash mid-write leaves the
    // previous record whole.
    QSaveFile file(getCloudDraftInfoPath());
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "cloud store record: cannot write" << file.fileName() << file.errorString();
        return;
    }
    file.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
    if (!file.commit())
        qWarning() << "cloud store record: cannot write" << file.fileName() << file.errorString();
}

void CommonParams::saveDraftCloudStoreInfo(RemoteDraftCloudStoreInfo* info)
{
    if (!info)
        return;
    QMutexLocker lock(&m_storeMutex);
    writeLocked(info->userId(), info->folderVersion(), info->draftListVersion(), info->allFileSize(),
                info->allFileCount(), info->createTime(), info->maxSize(), info->freeSize(), info->syncTime());
}

void CommonParams::saveDraftCloudStoreInfo()
{
    QMutexLocker lock(&m_storeMutex);
    if (m_storeInfo)
        saveDraftCloudStoreInfo(m_storeInfo);
}

void CommonParams::resetDraftCloudStoreInfo()
{
    const int user = getUserId();
    QMutexLocker lock(&m_storeMutex);
    writeLocked(user, 0, 0, 0, 0, QString(), 0, 0, 0);
}

QString CommonParams::getFileMd5(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

QString CommonParams::formatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral("B");
    if (bytes < 1048576)
        return QString::number(bytes / 1024.0, 'f', 2) + QStringLiteral("KB");
    if (bytes < 1073741824)
        return QString::number(bytes / 1048576.0, 'f', 2) + QStringLiteral("MB");
    return QString::number(bytes / 1073741824.0, 'f', 2) + QStringLiteral("GB");
}

bool CommonParams::copyFile(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.exists() || !in.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open source file:" << source;
        return false;
    }
    const QString folder = QFileInfo(destination).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        qWarning() << "Failed to create destination directory:" << folder;
        return false;
    }
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Failed to open destination file:" << destination;
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(4096);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size()) {
            qWarning() << "Failed to write destination file:" << destination;
            return false;
        }
    }
    out.close();
    in.close();
    return out.error() == QFileDevice::NoError;
}

bool CommonParams::copyDirectory(const QString& source, const QString& destination, const QStringList& excluded)
{
    const QDir src(source);
    if (!src.exists()) {
        qWarning() << "源目录不存在:" << source;
        return false;
    }
    if (!QDir().mkpath(destination)) {
        qWarning() << "无法创建目标目录:" << destination;
        return false;
    }
    const QFileInfoList entries = src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (excluded.contains(entry.fileName())) {
            qDebug() << "copyDirectory 跳过排除项:" << entry.fileName();
            continue;
        }
        const QString target = destination + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // A linked folder may point above itself; it is not followed.
            if (entry.isSymLink()) {
                qDebug() << "copyDirectory skips linked folder:" << entry.filePath();
                continue;
            }
            if (!copyDirectory(entry.filePath(), target, excluded))
                return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            qWarning() << "无法复制文件:" << entry.filePath() << "->" << target;
            return false;
        }
    }
    return true;
}

QList<QFileInfo> CommonParams::listAllFiles(const QString& folder)
{
    QList<QFileInfo> result;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        result.append(entry);
        // A linked folder is listed but not entered: it may loop.
        if (entry.isDir() && !entry.isSymLink())
            result.append(listAllFiles(entry.filePath()));
    }
    return result;
}

} // namespace orv::app
