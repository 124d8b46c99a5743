#include "FileHelper.h"

#include "CommonLogging.h"
#include "PooledBuffer.h"
#include "file_move.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryFile>

#include <google/protobuf/message_lite.h>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {
std::atomic<FileHelper::PathResolver> g_recordPathResolver{nullptr};

QString resolveRecordPath(const QString& path)
{
    const FileHelper::PathResolver resolver = g_recordPathResolver.load();
    return resolver ? resolver(path) : path;
}

bool leadingBytesAllZero(const char* data, int size)
{
    const int window = std::min(size, FileHelper::kZeroCheckWindow);
    return std::all_of(data, data + window, [](char c) { return c == 0; });
}

// Logs moves that took long, on every way out of rename().
class SlowRenameLog {
public:
    SlowRenameLog(const QString& source, const QString& target)
        : m_source(source), m_target(target)
    {
        m_timer.start();
    }
    ~SlowRenameLog()
    {
        const qint64 ms = m_timer.elapsed();
        if (ms > FileHelper::kSlowRenameMs)
            qCDebug(lcOrvCommon) << "FileHelper::rename" << m_source << m_target << "cost" << ms << "ms";
    }

private:
    QString m_source;
    QString m_target;
    QElapsedTimer m_timer;
};

// Copies source into a save file on target's volume, then drops the source.
bool moveAcrossVolumes(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const qint64 size = in.size();
    const bool copied = FileHelper::copyData(in, out);
    if (!copied || QFileInfo(source).size() != size || out.pos() != size) {
        out.cancelWriting();
        return false;
    }
    in.close();
    if (!FileHelper::commitWhole(out))
        return false;
    return QFile::remove(source);
}
} // namespace

void FileHelper::setRecordPathResolver(PathResolver resolver)
{
    g_recordPathResolver = resolver;
}

FileHelper::PathResolver FileHelper::recordPathResolver()
{
    return g_recordPathResolver.load();
}

bool FileHelper::writeToFile(const QString& path, const google::protobuf::MessageLite* record)
{
    if (!record)
        return false;
    const QString local = resolveRecordPath(path);
    QSaveFile file(local);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    const size_t longSize = record->ByteSizeLong();
    if (longSize > static_cast<size_t>(std::numeric_limits<int>::max())) {
        qCInfo(lcOrvCommon) << "FileHelper::writeToFile record too large" << local;
        return false;
    }
    const int size = static_cast<int>(longSize);
    if (size <= 0)
        return commitWhole(file);

    PooledBuffer buffer(size);
    if (!buffer) {
        qCInfo(lcOrvCommon) << "FileHelper::writeToFile getBuffer fail" << local;
        return false;
    }
    if (!record->SerializeToArray(buffer.data(), size)) {
        qCInfo(lcOrvCommon) << "FileHelper::writeToFile SerializeToArray fail" << local;
        return false;
    }
    if (leadingBytesAllZero(buffer.data(), size)) {
        qCInfo(lcOrvCommon) << "FileHelper::writeToFile allByteIs0" << local;
        return false;
    }
    if (file.write(buffer.data(), size) != size)
        return false;
    return commitWhole(file);
}

bool FileHelper::commitWhole(QSaveFile& file)
{
    if (!file.flush() || !orv::platform::FlushFileBuffers(file.handle())) {
        qCInfo(lcOrvCommon) << "FileHelper::commitWhole write fail" << file.fileName() << qt_error_string();
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool FileHelper::saveImage(const QString& path, const QImage& image, const char* format, int quality)
{
    QTemporaryFile tmp(path + QStringLiteral(".tmp.XXXXXX"));
    if (!tmp.open() || !image.save(&tmp, format, quality))
        return false; // the temporary file removes itself
    // Only bytes known to be on disk may replace the old image.
    if (!tmp.flush() || !orv::platform::FlushFileBuffers(tmp.handle())) {
        qCInfo(lcOrvCommon) << "FileHelper::saveImage sync fail" << path << qt_error_string();
        return false;
    }
    const QString tmpName = tmp.fileName();
    tmp.setAutoRemove(false);
    tmp.close();
    if (!rename(tmpName, path)) {
        QFile::remove(tmpName);
        return false;
    }
    return true;
}

bool FileHelper::rename(const QString& source, const QString& target)
{
    const SlowRenameLog slowLog(source, target);
    const QFileInfo from(source);
    if (!from.exists())
        return false;
    const QFileInfo to(target);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return true;
    if (!QDir().mkpath(to.absolutePath()))
        return false;

    if (from.isDir())
        return !to.exists() && QDir().rename(source, target);
    if (!from.isFile() || to.isDir() || from.isSymLink() || to.isSymLink())
        return false;

    using namespace orv::platform;
    const MoveFileResult moved = MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (moved.ok)
        return true;
    if (moved.error == ERROR_NOT_SAME_DEVICE)
        return moveAcrossVolumes(source, target);
    qCInfo(lcOrvCommon) << "FileHelper::rename failed" << source << target << moved.error;
    return false;
}
