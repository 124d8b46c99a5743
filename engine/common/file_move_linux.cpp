#include "file_move.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orv::platform {
namespace {
void syncPath(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

MoveFileResult MoveFileExW(const QString& source, const QString& target, uint32_t flags)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && QFileInfo::exists(target))
        return {false, EEXIST};
    if (::rename(from.constData(), to.constData()) != 0)
        return {false, errno == EXDEV ? ERROR_NOT_SAME_DEVICE : static_cast<uint32_t>(errno)};
    if (flags & MOVEFILE_WRITE_THROUGH) {
        // The data and both folder entries must be on disk before we return.
        syncPath(to, O_RDONLY);
        syncPath(QFile::encodeName(QFileInfo(target).absolutePath()), O_RDONLY | O_DIRECTORY);
        syncPath(QFile::encodeName(QFileInfo(source).absolutePath()), O_RDONLY | O_DIRECTORY);
    }
    return {true, ERROR_SUCCESS};
}

} // namespace orv::platform
