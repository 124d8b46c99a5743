#include "helper/FileModes.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace orv::app {

void restrictNewFilesToOwner()
{
    ::umask(077);
}

bool makeOwnerOnly(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    const mode_t mode = info.isDir() ? 0700 : 0600;
    return ::chmod(QFile::encodeName(info.absoluteFilePath()).constData(), mode) == 0;
}

} // namespace orv::app
