#include "helper/DataFolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace orv::app {
namespace {

const QString kMovedFromRecord = QStringLiteral("/config/MovedFrom.data");

fs::path nativePath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// The entry's own type; a symbolic link is not followed.
fs::file_type entryType(const QString& path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(nativePath(path), ec);
    return ec ? fs::file_type::not_found : status.type();
}

// Every entry, hidden ones included: a move must not leave dot-files behind.
QFileInfoList allEntries(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Unsorted);
}

qint64 treeSize(const QString& folder)
{
    qint64 total = 0;
    for (const QFileInfo& entry : allEntries(folder)) {
        switch (entryType(entry.filePath())) {
        case fs::file_type::directory:
            total += treeSize(entry.filePath());
            break;
        case fs::file_type::regular:
            total += entry.size();
            break;
        default:
            break;
        }
    }
    return total;
}

bool existsAsEntry(const QString& path)
{
    const fs::file_type type = entryType(path);
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

// Removes whatever stands at path; a link goes, never what it points at.
// False when stop ended it early; other failures are left behind quietly.
bool removeEntry(const QString& path, const std::atomic<bool>* stop)
{
    if (stop && stop->load())
        return false;
    if (entryType(path) != fs::file_type::directory) {
        QFile::remove(path);
        return true;
    }
    for (const QFileInfo& entry : allEntries(path)) {
        if (!removeEntry(entry.filePath(), stop))
            return false;
    }
    QDir().rmdir(path);
    return true;
}

// Makes room for a file: a file or link of that name goes; a folder in the
// way stays, and the copy then fails.
void makeRoomForFile(const QString& path)
{
    if (existsAsEntry(path) && entryType(path) != fs::file_type::directory)
        QFile::remove(path);
}

QString copyFailure(const QString& from, const QString& to, const QString& error)
{
    return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "文件复制失败: %1 -> %2, 错误: %3"))
        .arg(from, to, error.isEmpty() ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未知错误")) : error);
}

} // namespace

QString cannotCreateFolderMessage(const QString& folder)
{
    return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "无法创建目录: %1（可能原因：权限不足 / 路径无效 / 磁盘只读）")).arg(folder);
}

const QStringList& dataFolderNames()
{
    static const QStringList names{
        QStringLiteral("config"),     QStringLiteral("common"),       QStringLiteral("storage"),
        QStringLiteral("download"),   QStringLiteral("cache2"),       QStringLiteral("dmp"),
        QStringLiteral("cms"),        QStringLiteral("brushIcons"),   QStringLiteral("textures"),
        QStringLiteral("references"), QStringLiteral("brushThumbs3"), QStringLiteral("brushThumbs"),
        QStringLiteral("db"),         QStringLiteral("log"),          QStringLiteral("tmp"),
        QStringLiteral("drafts"),
    };
    return names;
}

qint64 dataFoldersSize(const QString& root)
{
    qint64 total = 0;
    for (const QString& name : dataFolderNames()) {
        const QString folder = root + QLatin1Char('/') + name;
        if (entryType(folder) == fs::file_type::directory)
            total += treeSize(folder);
    }
    return total;
}

QString resolvedPath(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString existing = absolute;
    QStringList rest;
    for (;;) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(rest.isEmpty() ? canonical : canonical + QLatin1Char('/') + rest.join('/'));
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return absolute;
        rest.prepend(QFileInfo(existing).fileName());
        existing = parent;
    }
}

bool isSameOrInside(const QString& inner, const QString& outer)
{
    const QString a = resolvedPath(inner);
    QString b = resolvedPath(outer);
    if (a == b)
        return true;
    if (!b.endsWith(QLatin1Char('/')))
        b += QLatin1Char('/');
    return a.startsWith(b);
}

bool isPathInFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString inside = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (;;) {
        // Folders that do not exist yet resolve to nothing and are passed by.
        const QString resolved = QFileInfo(current).canonicalFilePath();
        if (!resolved.isEmpty()
            && (resolved.compare(folder, Qt::CaseInsensitive) == 0
                || resolved.startsWith(inside, Qt::CaseInsensitive)))
            return true;
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            return false;
        current = parent;
    }
}

bool holdsProgramData(const QString& root)
{
    if (root.isEmpty())
        return false;
    return QFileInfo::exists(root + QStringLiteral("/db/orvina_eng5.db"))
           || QFileInfo::exists(root + QStringLiteral("/db/orvina.db"));
}

QString legacyParentOf(const QString& defaultRoot)
{
    const QString ending = QLatin1Char('/') + QLatin1String(kDataFolderName);
    if (defaultRoot.endsWith(ending, Qt::CaseInsensitive))
        return defaultRoot.left(defaultRoot.size() - ending.size());
    return defaultRoot;
}

DataFolderCopy::DataFolderCopy(ProgressFn progress) : m_progress(std::move(progress)) {}

bool DataFolderCopy::copyDataFolders(const QString& oldRoot, const QString& newRoot)
{
    for (const QString& name : dataFolderNames()) {
        const QString source = oldRoot + QLatin1Char('/') + name;
        if (entryType(source) != fs::file_type::directory)
            continue;
        if (!copyFolder(source, newRoot + QLatin1Char('/') + name, true))
            return false;
    }
    return true;
}

bool DataFolderCopy::copyFolder(const QString& source, const QString& target, bool overwrite)
{
    if (entryType(source) != fs::file_type::directory) {
        lastError = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "源目录不存在: %1")).arg(source);
        return false;
    }
    // A copy into itself would never end.
    if (isSameOrInside(target, source)) {
        lastError = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "请选择当前目录之外的文件夹作为保存位置!"));
        return false;
    }
    if (!QFileInfo(target).isDir() && !QDir().mkpath(target)) {
        lastError = cannotCreateFolderMessage(target);
        return false;
    }
    for (const QFileInfo& entry : allEntries(source)) {
        const QString from = entry.filePath();
        const QString to = target + QLatin1Char('/') + entry.fileName();
        switch (entryType(from)) {
        case fs::file_type::directory:
            if (!copyFolder(from, to, overwrite))
                return false;
            break;
        case fs::file_type::symlink: {
            if (overwrite)
                makeRoomForFile(to);
            std::error_code ec;
            const fs::path link = fs::read_symlink(nativePath(from), ec);
            if (!ec)
                fs::create_symlink(link, nativePath(to), ec);
            if (ec) {
                lastError = copyFailure(from, to, QString::fromLocal8Bit(ec.message().c_str()));
                return false;
            }
            break;
        }
        case fs::file_type::regular: {
            const qint64 size = entry.size();
            if (overwrite)
                makeRoomForFile(to);
            QFile file(from);
            if (!file.copy(to)) {
                lastError = copyFailure(from, to, file.errorString());
                return false;
            }
            // A file may grow while it is copied (an open log); it must not
            // come out shorter than it was.
            if (QFileInfo(to).size() < size) {
                lastError = copyFailure(from, to, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "复制后文件不完整")));
                return false;
            }
            addCopied(size);
            break;
        }
        default:
            // Sockets and pipes hold no data and cannot be copied.
            qWarning() << "[DataFolder] not a file or folder, left out:" << from;
            break;
        }
    }
    return true;
}

void DataFolderCopy::addCopied(qint64 bytes)
{
    copiedBytes += bytes;
    if (totalBytes <= 0 || !m_progress)
        return;
    const int percent = int(std::min<qint64>(100, copiedBytes * 100 / totalBytes));
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    m_progress(percent);
}

bool removeDataFolders(const QString& root, const std::atomic<bool>* stop)
{
    for (const QString& name : dataFolderNames()) {
        const QString folder = root + QLatin1Char('/') + name;
        if (!existsAsEntry(folder))
            continue;
        if (!removeEntry(folder, stop))
            return false;
        if (existsAsEntry(folder))
            qWarning() << "[DataFolder] could not remove" << folder;
    }
    QDir().rmdir(root);
    return true;
}

QString movedFromRecordPath(const QString& root)
{
    return root + kMovedFromRecord;
}

namespace {

QStringList recordedRoots(const QString& root)
{
    QFile file(movedFromRecordPath(root));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList roots;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            roots.append(line.trimmed());
    }
    return roots;
}

// Only a folder the program made for itself, never the root in use.
bool mayRemove(const QString& old, const QString& root)
{
    if (QDir::isRelativePath(old) || QFileInfo(old).fileName() != QLatin1String(kDataFolderName))
        return false;
    return !isSameOrInside(old, root) && !isSameOrInside(root, old);
}

} // namespace

bool writeMovedFromRecord(const QString& newRoot, const QString& oldRoot)
{
    // The old root's own record came along with its config folder: a root
    // left by an earlier move in the same run is still listed.
    QStringList roots = recordedRoots(newRoot);
    if (!roots.contains(oldRoot))
        roots.append(oldRoot);
    const QString path = movedFromRecordPath(newRoot);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = roots.join(QLatin1Char('\n')).toUtf8();
    return file.write(text) == text.size() && file.flush();
}

QStringList removableMovedFromRoots(const QString& root)
{
    QStringList removable;
    for (const QString& old : recordedRoots(root)) {
        if (mayRemove(old, root))
            removable.append(old);
        else
            qWarning() << "[DataFolder] move record names a folder that may not be removed:" << old;
    }
    return removable;
}

namespace {

// The one removal of left-over folders of this process.
struct LeftOverRemoval {
    QMutex mutex;
    QWaitCondition ended;
    QStringList roots;
    int running = 0;
    std::atomic<bool> stop{false};
};

LeftOverRemoval& leftOverRemoval()
{
    static LeftOverRemoval removal;
    return removal;
}

} // namespace

void removeFoldersLeftByMove(const QString& root)
{
    const QString record = movedFromRecordPath(root);
    if (!QFileInfo::exists(record))
        return;
    const QStringList old = removableMovedFromRoots(root);
    LeftOverRemoval& removal = leftOverRemoval();
    {
        QMutexLocker lock(&removal.mutex);
        removal.roots += old;
        ++removal.running;
    }
    QThreadPool::globalInstance()->start([record, old, &removal] {
        bool complete = true;
        for (const QString& folder : old) {
            qInfo() << "[DataFolder] removing the folders left at" << folder;
            complete = removeDataFolders(folder, &removal.stop) && complete;
            if (!complete)
                break;
        }
        // Stopped half-way: the next start goes on from the record.
        if (complete)
            QFile::remove(record);
        QMutexLocker lock(&removal.mutex);
        for (const QString& folder : old)
            removal.roots.removeOne(folder);
        --removal.running;
        removal.ended.wakeAll();
    });
}

bool isRemovingLeftOver(const QString& root)
{
    LeftOverRemoval& removal = leftOverRemoval();
    QMutexLocker lock(&removal.mutex);
    for (const QString& folder : std::as_const(removal.roots)) {
        if (isSameOrInside(root, folder) || isSameOrInside(folder, root))
            return true;
    }
    return false;
}

void waitForLeftOverRemoval()
{
    LeftOverRemoval& removal = leftOverRemoval();
    QMutexLocker lock(&removal.mutex);
    while (removal.running > 0)
        removal.ended.wait(&removal.mutex);
}

void stopLeftOverRemoval()
{
    LeftOverRemoval& removal = leftOverRemoval();
    removal.stop.store(true);
    waitForLeftOverRemoval();
    removal.stop.store(false);
}

} // namespace orv::app
