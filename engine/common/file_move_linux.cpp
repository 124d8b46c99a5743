#include "file_move.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orv::platform {
namespace {
// The errno of a failed open or fsync, 0 when the path reached the disk.
uint32_t syncPath(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return static_cast<uint32_t>(errno);
    const uint32_t error = ::fsync(fd) == 0 ? ERROR_SUCCESS : static_cast<uint32_t>(errno);
    ::close(fd);
    return error;
}
} // namespace

MoveFileResult MoveFileExW(const QString& source, const QString& target, uint32_t flags)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && QFileInfo::exists(target))
        return {false, EEXIST};
    const bool writeThrough = flags & MOVEFILE_WRITE_THROUGH;
    // The data first: a target replaced by bytes that never reached the disk
    // could be lost together with the old file.
    if (writeThrough) {
        if (const uint32_t error = syncPath(from, O_RDONLY))
            return {false, error};
    }
    if (::rename(from.constData(), to.constData()) != 0)
        return {false, errno == EXDEV ? ERROR_NOT_SAME_DEVICE : static_cast<uint32_t>(errno)};
    if (!writeThrough)
        return {true, ERROR_SUCCESS};
    // Both folder entries must be on disk before we return.
    for (const QString& folder : {QFileInfo(target).absolutePath(), QFileInfo(source).absolutePath()}) {
        if (const uint32_t error = syncPath(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY))
            return {false, error};
    }
    return {true, ERROR_SUCCESS};
}

bool FlushFileBuffers(int handle)
{
    return handle >= 0 && ::fsync(handle) == 0;
}

bool CreateHardLinkW(const QString& newLink, const QString& existing)
{
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(newLink).constData()) == 0;
}

} // namespace orv::platform
