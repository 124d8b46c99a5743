#include "FileHelper.h"

#include "CommonLogging.h"
#include "PooledBuffer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr QDir::Filters kListing = QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot;

QFileInfoList listEntries(const QString& path, QDir::Filters filters = kListing)
{
    return QDir(path).entryInfoList(filters, QDir::Unsorted);
}

// Copies source over target whole or not at all: a disk that fills up
// midway leaves the old target, never a short file passing for a copy.
bool replaceWithCopy(const QString& source, const QString& target)
{
    QFile in(source);
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        qCInfo(lcOrvCommon) << "replaceWithCopy open fail" << target << out.errorString();
        return false;
    }
    if (!FileHelper::copyData(in, out)) {
        out.cancelWriting();
        return false;
    }
    return FileHelper::commitWhole(out);
}
} // namespace

bool FileHelper::isFileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

bool FileHelper::isDirExists(const QString& path)
{
    return QFileInfo(path).isDir();
}

bool FileHelper::pathExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

int64_t FileHelper::pathBytes(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return info.size();
    if (!info.isDir())
        return 0;
    int64_t total = 0;
    for (const QFileInfo& entry : listEntries(path))
        total += pathBytes(entry.absoluteFilePath());
    return total;
}

QString FileHelper::fileMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    PooledBuffer buffer(kChunkSize);
    if (!buffer)
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    while (!file.atEnd()) {
        const qint64 n = file.read(buffer.data(), kChunkSize);
        if (n < 0)
            return {};
        hash.addData(QByteArrayView(buffer.data(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

QByteArray FileHelper::readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool FileHelper::readBytes(const QString& path, char* buffer, int64_t* length)
{
    if (!buffer) {
        if (length)
            *length = QFileInfo(path).size();
        return true;
    }
    if (!length)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const int64_t wanted = std::min<int64_t>(file.size(), *length);
    const qint64 n = file.read(buffer, wanted);
    *length = std::max<qint64>(n, 0);
    return n == wanted;
}

void FileHelper::collectPaths(const QString& path, QStringList* folders, QStringList* files)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        if (files)
            files->append(info.absoluteFilePath());
        return;
    }
    if (!info.isDir())
        return;
    if (folders)
        folders->append(info.absoluteFilePath());
    for (const QFileInfo& entry : listEntries(path))
        collectPaths(entry.absoluteFilePath(), folders, files);
}

void FileHelper::ensureFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        QFile::remove(path);
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
}

void FileHelper::emptyFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        for (const QFileInfo& entry : listEntries(path, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot))
            deletePath(entry.absoluteFilePath());
        return;
    }
    if (info.exists() || info.isSymLink())
        deletePath(path);
    QDir().mkpath(path);
}

void FileHelper::deletePath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    // A link to a folder must not take the folder's contents with it.
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively()
                                                           : QFile::remove(path);
    qCInfo(lcOrvCommon) << "FileHelper::deletePath deletePath" << path << removed;
}

bool FileHelper::copyFolder(const QString& source, const QString& target,
                            const std::function<bool(const QString& path)>& leaveOut)
{
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !targetInfo.isDir())
        QFile::remove(target);
    if (!QFileInfo(target).exists())
        QDir().mkpath(target);
    if (!QFileInfo(target).isDir())
        qCInfo(lcOrvCommon) << "copyFolder target folder create fail" << target;

    for (const QFileInfo& entry : listEntries(source)) {
        const QString name = entry.fileName();
        const QString dest = target + QLatin1Char('/') + name;
        if (leaveOut && leaveOut(entry.absoluteFilePath()))
            continue;
        if (entry.isDir()) {
            if (!copyFolder(entry.absoluteFilePath(), dest, leaveOut))
                return false;
            continue;
        }
        if (QFile::copy(entry.absoluteFilePath(), dest))
            continue;
        qCInfo(lcOrvCommon) << "copyFolder" << "copy file fail" << name;
        if (!replaceWithCopy(entry.absoluteFilePath(), dest)) {
            qCInfo(lcOrvCommon) << "copyFolder" << "copyData fail" << name;
            return false;
        }
    }
    return true;
}

bool FileHelper::copyData(QIODevice& in, QIODevice& out)
{
    if (!in.isOpen() && !in.open(QIODevice::ReadOnly)) {
        qCInfo(lcOrvCommon) << "copyData inFile open fail" << in.errorString();
        return false;
    }
    if (!out.isOpen() && !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCInfo(lcOrvCommon) << "copyData outFile open fail" << out.errorString();
        return false;
    }
    PooledBuffer buffer(kChunkSize);
    if (!buffer)
        return false;
    while (!in.atEnd()) {
        const qint64 n = in.read(buffer.data(), kChunkSize);
        if (n < 0 || out.write(buffer.data(), n) != n)
            return false;
    }
    return true;
}

bool FileHelper::invertFileBytes(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    PooledBuffer buffer(kChunkSize);
    if (!buffer)
        return false;

    bool ok = true;
    while (ok && !in.atEnd()) {
        const qint64 n = in.read(buffer.data(), kChunkSize);
        if (n < 0) {
            qCWarning(lcOrvCommon) << "Read error from input file:" << in.errorString();
            ok = false;
            break;
        }
        for (qint64 i = 0; i < n; ++i)
            buffer.data()[i] = static_cast<char>(~buffer.data()[i]);
        if (out.write(buffer.data(), n) != n) {
            qCWarning(lcOrvCommon) << "Write error to output file:" << out.errorString();
            ok = false;
        }
    }
    if (!out.flush() || !ok) {
        qCWarning(lcOrvCommon) << "Flush error or previous operation failed.";
        return false;
    }
    return true;
}

int64_t FileHelper::writeToFile(QFile& out, const QString& sourcePath)
{
    QFile in(sourcePath);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    PooledBuffer buffer(kChunkSize);
    if (!buffer)
        return 0;
    int64_t total = 0;
    while (!in.atEnd()) {
        const qint64 n = in.read(buffer.data(), kChunkSize);
        if (n < 0 || out.write(buffer.data(), n) != n)
            return 0;
        total += n;
    }
    return total;
}

bool FileHelper::writeToFile(const QString& targetPath, QFile& in, int length)
{
    if (length < 1)
        return true;
    QFile out(targetPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    PooledBuffer buffer(std::min<int64_t>(length, kChunkSize));
    if (!buffer)
        return false;
    int64_t left = length;
    while (left > 0) {
        const qint64 n = in.read(buffer.data(), std::min<int64_t>(left, kChunkSize));
        if (n < 1 || out.write(buffer.data(), n) != n)
            return false;
        left -= n;
    }
    return out.flush();
}

int64_t FileHelper::writeBytes(const QString& path, const char* data, int64_t length)
{
    // Through a save file: a full disk leaves the old file, not a short one.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    const qint64 written = file.write(data, length);
    if (written != length) {
        qCInfo(lcOrvCommon) << "FileHelper::writeBytes write fail" << path << file.errorString();
        file.cancelWriting();
        return 0;
    }
    return commitWhole(file) ? written : 0;
}
