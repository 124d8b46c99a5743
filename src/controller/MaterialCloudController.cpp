#include "controller/MaterialCloudController.h"

#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

namespace {

NetworkParams* cloudGet(const char* path)
{
    return Network::instance()->get(BaseController::apiUrl(QString::fromLatin1(path)));
}

// A call that changes the desk is sent once: a try that failed late may
// already have made the change, and a second folder or entry would follow.
NetworkParams* cloudChange(const char* path)
{
    return cloudGet(path)->setRetry(1);
}

void cloudSend(NetworkParams* params, NetworkCallable* callable)
{
    BaseController::commonParams(params);
    params->go(callable);
}

// True when path names an existing folder strictly inside root (or root
// itself when allowRoot), after links and ".." are resolved.
bool cloudFolderInside(const QString& path, const QString& root, bool allowRoot)
{
    const QString folder = QFileInfo(path).canonicalFilePath();
    const QString base = QFileInfo(root).canonicalFilePath();
    if (folder.isEmpty() || base.isEmpty())
        return false;
    if (folder == base)
        return allowRoot;
    return folder.startsWith(base + QLatin1Char('/'));
}

// Same scheme, host and port as the API base: only the API service gets the
// user's token and device details.
bool cloudIsApiAddress(const QString& address)
{
    const QUrl target(address);
    const QUrl api(AppInfo::instance()->baseUrl());
    return target.isValid() && api.isValid() && !api.host().isEmpty() &&
           target.scheme().compare(api.scheme(), Qt::CaseInsensitive) == 0 &&
           target.host().compare(api.host(), Qt::CaseInsensitive) == 0 && target.port() == api.port();
}

} // namespace

MaterialCloudController::MaterialCloudController(QObject* parent) : BaseController(parent) {}

qint64 MaterialCloudController::signedInUserId()
{
    const QJsonObject user = UserHelper::instance()->user();
    return qint64(user.value(QStringLiteral("id")).toDouble());
}

void MaterialCloudController::getFolders(int cate, int onlyFolder, int pageNo, int pageSize, int rootPageSize,
                                         NetworkCallable* callable)
{
    cloudSend(cloudGet("/api/cloud/getFolderList")
             ->addQuery(QStringLiteral("cate"), cate)
             ->addQuery(QStringLiteral("pageNo"), pageNo)
             ->addQuery(QStringLiteral("pageSize"), pageSize)
             ->addQuery(QStringLiteral("rootPageSize"), rootPageSize)
             ->addQuery(QStringLiteral("onlyFolder"), onlyFolder),
         callable);
}

void MaterialCloudController::getFiles(int cate, int folderId, int pageNo, int pageSize, NetworkCallable* callable)
{
    cloudSend(cloudGet("/api/cloud/getFiles")
             ->addQuery(QStringLiteral("cate"), cate)
             ->addQuery(QStringLiteral("folderId"), folderId)
             ->addQuery(QStringLiteral("pageNo"), pageNo)
             ->addQuery(QStringLiteral("pageSize"), pageSize),
         callable);
}

void MaterialCloudController::createFolder(int cate, const QString& name, NetworkCallable* callable)
{
    cloudSend(cloudChange("/api/cloud/createFolder")
             ->addQuery(QStringLiteral("cate"), cate)
             ->addQuery(QStringLiteral("name"), name),
         callable);
}

void MaterialCloudController::rename(int type, int cate, int id, const QString& name, NetworkCallable* callable)
{
    cloudSend(cloudChange("/api/cloud/rename")
             ->addQuery(QStringLiteral("type"), type)
             ->addQuery(QStringLiteral("cate"), cate)
             ->addQuery(QStringLiteral("id"), id)
             ->addQuery(QStringLiteral("name"), name),
         callable);
}

void MaterialCloudController::delFolderOrFile(int type, int cate, const QList<int>& ids, NetworkCallable* callable)
{
    NetworkParams* params =
        cloudChange("/api/cloud/del")->addQuery(QStringLiteral("type"), type)->addQuery(QStringLiteral("cate"), cate);
    QList<QVariant> values;
    for (int id : ids)
        values << id;
    // An empty list adds nothing.
    params->addQueryList(QStringLiteral("ids"), values);
    cloudSend(params, callable);
}

void MaterialCloudController::searchFiles(int cate, int source, int pageNo, int pageSize, const QString& keyword,
                                          NetworkCallable* callable)
{
    cloudSend(cloudGet("/api/cloud/search")
             ->addQuery(QStringLiteral("cate"), cate)
             ->addQuery(QStringLiteral("source"), source)
             ->addQuery(QStringLiteral("pageNo"), pageNo)
             ->addQuery(QStringLiteral("pageSize"), pageSize)
             ->addQuery(QStringLiteral("keyword"), keyword),
         callable);
}

void MaterialCloudController::getCloudInfo(int returnType, NetworkCallable* callable)
{
    cloudSend(cloudGet("/api/cloud/info")->addQuery(QStringLiteral("returnType"), returnType), callable);
}

void MaterialCloudController::moveFile(int cate, int folderId, int id, int prevId, int nextId,
                                       NetworkCallable* callable)
{
    cloudSend(cloudChange("/api/cloud/move")
             ->addQuery(QStringLiteral("cate"), cate)
             ->addQuery(QStringLiteral("folderId"), folderId)
             ->addQuery(QStringLiteral("id"), id)
             ->addQuery(QStringLiteral("prevId"), prevId)
             ->addQuery(QStringLiteral("nextId"), nextId),
         callable);
}

void MaterialCloudController::moveFolder(int cate, int folderId, int prevFolderId, int nextFolderId,
                                         NetworkCallable* callable)
{
    cloudSend(cloudChange("/api/cloud/moveFolder")
             ->addQuery(QStringLiteral("cate"), cate)
             ->addQuery(QStringLiteral("folderId"), folderId)
             ->addQuery(QStringLiteral("prevId"), prevFolderId)
             ->addQuery(QStringLiteral("nextId"), nextFolderId),
         callable);
}

void MaterialCloudController::hasSame(const QString& md5, qint64 fileSize, NetworkCallable* callable)
{
    cloudSend(cloudGet("/api/cloud/hasSame")
             ->addQuery(QStringLiteral("userId"), signedInUserId())
             ->addQuery(QStringLiteral("md5"), md5)
             ->addQuery(QStringLiteral("fileSize"), fileSize),
         callable);
}

void MaterialCloudController::uploadFile(int cate, int folderId, const QString& fileName, const QString& fileUrl,
                                         const QString& coverUrl, const QString& md5, qint64 fileSize,
                                         int coverWidth, int coverHeight, const QString& extParam,
                                         NetworkCallable* callable)
{
    QString name = fileName;
    if (name.isEmpty()) {
        if (cate == 1)
            name = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "笔刷文件"));
        else if (cate == 2)
            name = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图片文件"));
        else
            name = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿文件"));
    }
    cloudSend(cloudChange("/api/cloud/uploadFile")
             ->addQuery(QStringLiteral("userId"), signedInUserId())
             ->addQuery(QStringLiteral("cate"), cate)
             ->addQuery(QStringLiteral("folderId"), folderId)
             ->addQuery(QStringLiteral("md5"), md5)
             ->addQuery(QStringLiteral("fileName"), name)
             ->addQuery(QStringLiteral("fileSize"), fileSize)
             ->addQuery(QStringLiteral("fileUrl"), fileUrl)
             ->addQuery(QStringLiteral("coverUrl"), coverUrl)
             ->addQuery(QStringLiteral("coverWidth"), coverWidth)
             ->addQuery(QStringLiteral("coverHeight"), coverHeight)
             ->addQuery(QStringLiteral("extParam"), extParam),
         callable);
}

void MaterialCloudController::downloadFile(const QString& sorcePath, const QString& destPath,
                                           NetworkCallable* callable)
{
    NetworkParams* params = Network::instance()->get(sorcePath)->toDownload(destPath, false);
    // File addresses usually point at a storage or CDN host: the token and
    // the device details stay with the API service.
    if (cloudIsApiAddress(sorcePath))
        BaseController::commonParams(params);
    params->go(callable);
}

QString MaterialCloudController::getDownloadPath()
{
    const QString saved = SettingsHelper::instance()->getCloudImageDownloadPath();
    const QString folder = !saved.isEmpty()
                               ? saved
                               : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
                                     QStringLiteral("/OrvinaPro");
    qDebug() << "【云盘】getDownloadPath savedPath:" << saved << " fileDirPath:" << folder;
    const bool exists = QFileInfo(folder).isDir();
    qDebug() << "【云盘】getDownloadPath 目录是否存在:" << exists;
    if (!exists) {
        const bool made = QDir().mkpath(folder);
        qDebug() << "【云盘】getDownloadPath mkpath结果:" << made;
        if (!made)
            return {};
    }
    return folder;
}

void MaterialCloudController::setDownloadPath(const QString& path)
{
    SettingsHelper::instance()->saveCloudImageDownloadPath(path);
}

QString MaterialCloudController::getTempPath(int cate)
{
    Q_UNUSED(cate)
    const QString folder = SettingsHelper::instance()->rootDir() + QStringLiteral("/tmp");
    QDir().mkpath(folder);
    return folder;
}

QString MaterialCloudController::copyImagePath(const QString& imagePath)
{
    QString source = imagePath;
    source.remove(QStringLiteral("file:///"));
    // "file:///home/x" loses its leading slash with the prefix.
    if (!source.isEmpty() && !QFileInfo::exists(source) && QFileInfo::exists(QLatin1Char('/') + source))
        source.prepend(QLatin1Char('/'));
    if (!QFileInfo(source).isFile())
        return {};
    const QString folder = getDownloadPath();
    if (folder.isEmpty())
        return {};
    const QString target = folder + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch()) +
                           QLatin1Char('.') + QFileInfo(source).suffix();
    QFile file(source);
    if (!file.copy(target)) {
        qWarning() << "复制失败" << file.errorString();
        return {};
    }
    // "file:///" before the path; an absolute POSIX path brings its own slash.
    return (target.startsWith(QLatin1Char('/')) ? QStringLiteral("file://") : QStringLiteral("file:///")) + target;
}

void MaterialCloudController::delDirPath(const QString& dirPath)
{
    if (!QFileInfo(dirPath).isDir())
        return;
    const QString temp = SettingsHelper::instance()->rootDir() + QStringLiteral("/tmp");
    const QString download = SettingsHelper::instance()->getCloudImageDownloadPath().isEmpty()
                                 ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
                                       QStringLiteral("/OrvinaPro")
                                 : SettingsHelper::instance()->getCloudImageDownloadPath();
    if (!cloudFolderInside(dirPath, temp, true) && !cloudFolderInside(dirPath, download, false)) {
        qWarning() << "【云盘】delDirPath refused, outside the desk folders:" << dirPath;
        return;
    }
    QDir(dirPath).removeRecursively();
}
