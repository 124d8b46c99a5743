#include "EnginePaths.h"

#include "EngineLogging.h"
#include "common/FileHelper.h"
#include "platform/machine_facts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <mutex>

namespace orv::paths {
namespace {

constexpr qint64 kMinFreeBytes = 1073741824; // 1 GiB
const QString kReferScheme = QStringLiteral("orvrefer://");
const QString kPkg0 = QStringLiteral(":/orveng/brushpkgs/pkg0/");
const QString kShapeDir = QStringLiteral(":/orveng/tex/shape/");
const QString kTextureDir = QStringLiteral(":/orveng/tex/texture/");

std::mutex g_rootMutex;
QString g_workRoot;

bool startsWithCi(const QString& text, QLatin1String prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

QString withEnding(const QString& path, QLatin1String ending)
{
    return path.endsWith(ending, Qt::CaseInsensitive) ? path : path + ending;
}

// The text between the last '/' and the last '.', or all after the last
// '/' when no '.' follows it.
QString baseNameAfterSlash(const QString& path, int slash)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return path.mid(slash + 1, dot - slash - 1);
    return path.mid(slash + 1);
}

// Record files are named by plain paths, file or resource URLs and
// reference paths; a plain path keeps its "%" characters.
QString mapForRecordFile(const QString& path)
{
    const bool url = startsWithCi(path, QLatin1String("file:")) || startsWithCi(path, QLatin1String("qrc:"));
    return resolveReferPath(url ? urlToLocalPath(path) : path);
}

// The room comes from the machine's facts, which tests can replace; the
// volume's name from the file system.
bool queryVolume(const QString& path, QString* rootPath, qint64* available)
{
    orv::platform::DiskSpace space;
    if (!orv::platform::machineFacts().diskFreeSpace(path, &space))
        return false;
    const QStorageInfo volume(path);
    *rootPath = volume.isValid() ? volume.rootPath() : path;
    *available = qint64(std::min<quint64>(space.freeToCaller, quint64(std::numeric_limits<qint64>::max())));
    return true;
}

} // namespace

QString getWorkRootPath()
{
    QString root;
    {
        std::lock_guard<std::mutex> lock(g_rootMutex);
        if (g_workRoot.isEmpty())
            g_workRoot = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        root = g_workRoot;
    }
    QDir().mkpath(root);
    return root;
}

void setWorkRootPath(const QString& path)
{
    std::lock_guard<std::mutex> lock(g_rootMutex);
    g_workRoot = path;
}

QString underWorkRoot(const QString& relative)
{
    return QDir::cleanPath(QDir(getWorkRootPath()).absoluteFilePath(relative));
}

QString cacheDir()
{
    return underWorkRoot(QStringLiteral("cache2"));
}

QString undoCacheDir()
{
    return underWorkRoot(QStringLiteral("cache2/undoredo"));
}

QString draftsDir()
{
    return underWorkRoot(QStringLiteral("drafts"));
}

QString referencesDir()
{
    return underWorkRoot(QStringLiteral("references"));
}

QString tmpDir()
{
    return underWorkRoot(QStringLiteral("tmp"));
}

void createWorkFolders()
{
    static const char* const folders[] = {
        "drafts", "cache2", "cache2/undoredo", "db", "log", "tmp", "brushIcons", "textures",
        "cache2/GifCache/audio_tmp", "cache2/GifCache/audio_pcm",
    };
    for (const char* folder : folders)
        FileHelper::ensureFolder(underWorkRoot(QString::fromLatin1(folder)));
    FileHelper::setRecordPathResolver(&mapForRecordFile);
}

QString getGifCacheDirPath()
{
    return underWorkRoot(QStringLiteral("cache2/GifCache"));
}

QString getAudioTmpDirPath()
{
    return underWorkRoot(QStringLiteral("cache2/GifCache/audio_tmp"));
}

QString getAudioPcmDirPath()
{
    return underWorkRoot(QStringLiteral("cache2/GifCache/audio_pcm"));
}

QString getBrushThumbPath(const QString& fileName)
{
    const QString folder = underWorkRoot(QStringLiteral("brushThumbs3"));
    QDir().mkpath(folder);
    const QString path = pathInsideFolder(folder, fileName);
    if (path.isEmpty())
        qCWarning(lcOrvEngine) << "brush thumbnail name refused" << fileName;
    return path;
}

QString genNewTmpFilePath()
{
    const QDir tmp(tmpDir());
    for (;;) {
        const QString candidate = tmp.filePath(QUuid::createUuid().toString(QUuid::Id128));
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

QString urlToLocalPath(const QString& text)
{
    QString path = text;
    if (startsWithCi(path, QLatin1String("file:///"))) {
        // "file:///C:/x" names a drive path; every other file URL names an
        // absolute path whose "/" is the third slash.
        const QString rest = path.mid(8);
#ifdef Q_OS_WIN
        path = isDriveAbsolutePath(rest) ? rest : path.mid(7);
#else
        path = path.mid(7);
#endif
    }
    if (path.contains(QLatin1Char('%')))
        path = QUrl::fromPercentEncoding(path.toUtf8());
    if (startsWithCi(path, QLatin1String("qrc:/")))
        path = path.mid(3);
    return path;
}

QString resolveReferPath(const QString& path)
{
    if (!path.startsWith(kReferScheme))
        return path;
    const QString resolved = pathInsideFolder(referencesDir(), path.mid(kReferScheme.size()));
    if (resolved.isEmpty())
        qCWarning(lcOrvEngine) << "reference path refused: it leaves the references folder" << path;
    return resolved;
}

bool isBrushResourceKey(const QString& text)
{
    return startsWithCi(text, QLatin1String("icons/")) || startsWithCi(text, QLatin1String("textures"))
        || startsWithCi(text, QLatin1String("ps")) || startsWithCi(text, QLatin1String("pt"));
}

bool isResourcePathOrBrushKey(const QString& text)
{
    return startsWithCi(text, QLatin1String(":/")) || isBrushResourceKey(text);
}

bool isDriveAbsolutePath(const QString& text)
{
    return !text.isEmpty() && text.indexOf(QLatin1Char(':')) == 1;
}

QString brushKeyToResourcePath(const QString& key)
{
    if (startsWithCi(key, QLatin1String("icons/")) || startsWithCi(key, QLatin1String("textures/")))
        return withEnding(kPkg0 + key, QLatin1String(".png"));
    if (startsWithCi(key, QLatin1String("ps")))
        return withEnding(kShapeDir + key.mid(2), QLatin1String(".png"));
    if (startsWithCi(key, QLatin1String("pt")))
        return withEnding(kTextureDir + key.mid(2), QLatin1String(".jpg"));
    return key;
}

QString resourcePathToBrushKey(const QString& path)
{
    if (isBrushResourceKey(path))
        return path;
    for (const QLatin1String folder : {QLatin1String("icons/"), QLatin1String("textures/")}) {
        if (!path.startsWith(kPkg0 + folder, Qt::CaseInsensitive))
            continue;
        const int at = path.indexOf(folder);
        return at < 0 ? path : path.mid(at);
    }
    const bool shape = path.startsWith(kShapeDir, Qt::CaseInsensitive);
    if (!shape && !path.startsWith(kTextureDir, Qt::CaseInsensitive))
        return path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return path;
    return (shape ? QStringLiteral("ps") : QStringLiteral("pt")) + baseNameAfterSlash(path, slash);
}

bool brushResourceExists(const QString& path)
{
    // A Unix absolute path is this platform's form of a drive path.
    if (isDriveAbsolutePath(path) || path.startsWith(QLatin1Char('/')))
        return QFileInfo(path).isFile();
    if (isResourcePathOrBrushKey(path))
        return QFileInfo::exists(brushKeyToResourcePath(path));
    if (path.startsWith(kReferScheme)) {
        const QString local = resolveReferPath(path);
        return !local.isEmpty() && QFileInfo(local).isFile();
    }
    return false;
}

bool hasEnoughDiskSpace(QString* driveName)
{
    return hasEnoughDiskSpace(driveName, &queryVolume);
}

QString diskFullMessage()
{
    return diskFullMessage(&queryVolume);
}

QString diskFullMessage(const VolumeQuery& query)
{
    QString volumeRoot;
    qint64 available = 0;
    if (!query || !query(getWorkRootPath(), &volumeRoot, &available) || available >= kMinFreeBytes)
        return {};
    constexpr qint64 kMiB = qint64(1) << 20;
    const qint64 neededMiB = (kMinFreeBytes - available + kMiB - 1) / kMiB;
    return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "您当前磁盘(%1)空间不足，还需要约%2 MB可用空间，请清理磁盘后再试！")).arg(volumeRoot).arg(neededMiB);
}

QString diskFullMessageOr(const QString& text)
{
    const QString full = diskFullMessage();
    return full.isEmpty() ? text : full;
}

bool hasEnoughDiskSpace(QString* driveName, const VolumeQuery& query)
{
    const QString root = getWorkRootPath();
    QString volumeRoot;
    qint64 available = 0;
    const bool known = query && query(root, &volumeRoot, &available);
    if (driveName)
        *driveName = known ? volumeRoot : QString();
    if (!known)
        return true;
    return available >= kMinFreeBytes;
}

Qt::CaseSensitivity fileNameCaseSensitivity()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    QString base = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    const QString target = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return target.size() > base.size() && target.startsWith(base, fileNameCaseSensitivity());
}

QString pathInsideFolder(const QString& folder, const QString& name)
{
    if (name.isEmpty() || name.contains(QChar(0)) || QDir::isAbsolutePath(name))
        return {};
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    return isInsideFolder(path, folder) ? path : QString();
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace orv::paths
