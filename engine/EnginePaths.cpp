#include "EnginePaths.h"

#include "common/FileHelper.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace orv::paths {
namespace {

QMutex g_rootMutex;
QString g_workRoot;

} // namespace

QString workRoot()
{
    QString root;
    {
        QMutexLocker lock(&g_rootMutex);
        if (g_workRoot.isEmpty())
            g_workRoot = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        root = g_workRoot;
    }
    QDir().mkpath(root);
    return root;
}

void setWorkRoot(const QString& path)
{
    QMutexLocker lock(&g_rootMutex);
    g_workRoot = path;
}

QString underWorkRoot(const QString& relative)
{
    return QDir::cleanPath(QDir(workRoot()).absoluteFilePath(relative));
}

QString cacheDir()
{
    return underWorkRoot(QStringLiteral("cache2"));
}

QString undoCacheDir()
{
    return underWorkRoot(QStringLiteral("cache2/undoredo"));
}

void ensureWorkFolders()
{
    static const char* const folders[] = {
        "drafts", "cache2", "cache2/undoredo", "db", "log", "tmp", "brushIcons", "textures",
        "cache2/GifCache/audio_tmp", "cache2/GifCache/audio_pcm",
    };
    for (const char* folder : folders)
        FileHelper::ensureFolder(underWorkRoot(QString::fromLatin1(folder)));
}

} // namespace orv::paths
