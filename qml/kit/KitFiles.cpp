#include "KitFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

KitFiles::KitFiles(QObject* parent) : QObject(parent) {}

QUrl KitFiles::startFolder() const
{
    if (isFolder(m_lastFolder))
        return m_lastFolder;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return QUrl::fromLocalFile(pictures);
    return QUrl::fromLocalFile(QDir::homePath());
}

void KitFiles::rememberFolder(const QUrl& folder)
{
    if (isFolder(folder))
        m_lastFolder = folder;
}

QUrl KitFiles::homeFolder() const
{
    return QUrl::fromLocalFile(QDir::homePath());
}

bool KitFiles::exists(const QUrl& url) const
{
    return url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
}

bool KitFiles::isFolder(const QUrl& url) const
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
}

QUrl KitFiles::parentFolder(const QUrl& folder) const
{
    if (!folder.isLocalFile())
        return folder;
    QDir dir(folder.toLocalFile());
    if (!dir.cdUp())
        return folder;
    return QUrl::fromLocalFile(dir.absolutePath());
}

QUrl KitFiles::fileIn(const QUrl& folder, const QString& name) const
{
    if (!folder.isLocalFile() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name));
}

QString KitFiles::localPath(const QUrl& url) const
{
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
}

QUrl KitFiles::typedPath(const QString& text, const QUrl& folder) const
{
    QString path = QDir::fromNativeSeparators(text.trimmed());
    if (path.isEmpty())
        return {};
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (QDir::isRelativePath(path) && folder.isLocalFile())
        path = QDir(folder.toLocalFile()).filePath(path);
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

QString KitFiles::fileName(const QString& path) const
{
    return QFileInfo(QDir::fromNativeSeparators(path)).fileName();
}

QString KitFiles::folderOf(const QString& path) const
{
    return QDir::toNativeSeparators(QFileInfo(QDir::fromNativeSeparators(path)).absolutePath());
}

bool KitFiles::showInFolder(const QString& path) const
{
    const QString folder = QFileInfo(QDir::fromNativeSeparators(path)).absolutePath();
    return QFileInfo(folder).isDir() && QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
