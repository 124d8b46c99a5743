#include "DraftSaveBackup.h"

#include "CommonLogging.h"
#include "EnginePaths.h"
#include "FileHelper.h"
#include "file_move.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The kept files, in the draft folder's own layout.
const QString kKeptFolder = QStringLiteral("draft");
// Written once every file is kept: only a whole backup is ever put back.
const QString kWholeMarker = QStringLiteral("whole");
const QStringList kKeptSubfolders{QString(), QStringLiteral("/layers")};

QStringList plainFilesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                                  QDir::Unsorted);
}

// A second name for the file, or a copy where the volume has no such names.
bool keepFileAs(const QString& source, const QString& kept)
{
    return orv::platform::CreateHardLinkW(kept, source) || QFile::copy(source, kept);
}
} // namespace

QString DraftSaveBackup::parentFolder()
{
    const QString path = orv::paths::underWorkRoot(QStringLiteral("cache2/savebackup"));
    QDir().mkpath(path);
    return path;
}

QString DraftSaveBackup::backupFolderOf(const QString& draftFolder)
{
    const QString name = QFileInfo(QDir::cleanPath(draftFolder)).fileName();
    if (draftFolder.isEmpty() || !orv::paths::isPlainFileName(name))
        return QString();
    return parentFolder() + QLatin1Char('/') + name;
}

bool DraftSaveBackup::take(const QString& draftFolder)
{
    m_draftFolder.clear();
    m_backupFolder.clear();
    const QString backup = backupFolderOf(draftFolder);
    if (backup.isEmpty() || !QDir().mkpath(draftFolder))
        return false;
    // What an earlier save of this draft left behind settles first.
    recoverInterrupted(draftFolder);
    FileHelper::deletePath(backup);
    bool kept = !FileHelper::pathExists(backup);
    for (const QString& sub : kKeptSubfolders) {
        const QString from = draftFolder + sub;
        const QString to = backup + QLatin1Char('/') + kKeptFolder + sub;
        kept = kept && QDir().mkpath(to);
        for (const QString& name : plainFilesOf(from)) {
            if (!kept)
                break;
            kept = keepFileAs(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
        }
    }
    if (kept) {
        QFile marker(backup + QLatin1Char('/') + kWholeMarker);
        kept = marker.open(QIODevice::WriteOnly) && marker.flush();
    }
    if (!kept) {
        qCWarning(lcOrvCommon) << "DraftSaveBackup cannot keep the files of" << draftFolder;
        FileHelper::deletePath(backup);
        return false;
    }
    m_draftFolder = draftFolder;
    m_backupFolder = backup;
    return true;
}

bool DraftSaveBackup::putBackFolder(const QString& backupFolder, const QString& draftFolder)
{
    bool back = true;
    for (const QString& sub : kKeptSubfolders) {
        const QString kept = backupFolder + QLatin1Char('/') + kKeptFolder + sub;
        const QString target = draftFolder + sub;
        const QStringList keptNames = plainFilesOf(kept);
        for (const QString& name : plainFilesOf(target)) {
            if (!keptNames.contains(name) && !QFile::remove(target + QLatin1Char('/') + name)) {
                qCWarning(lcOrvCommon) << "DraftSaveBackup cannot delete" << target + QLatin1Char('/') + name;
                back = false;
            }
        }
        for (const QString& name : keptNames) {
            if (!FileHelper::rename(kept + QLatin1Char('/') + name, target + QLatin1Char('/') + name)) {
                qCWarning(lcOrvCommon) << "DraftSaveBackup cannot put back" << target + QLatin1Char('/') + name;
                back = false;
            }
        }
    }
    return back;
}

bool DraftSaveBackup::putBack()
{
    if (m_backupFolder.isEmpty())
        return false;
    const bool back = putBackFolder(m_backupFolder, m_draftFolder);
    if (back) {
        FileHelper::deletePath(m_backupFolder);
        m_backupFolder.clear();
        m_draftFolder.clear();
    }
    return back;
}

void DraftSaveBackup::drop()
{
    if (m_backupFolder.isEmpty())
        return;
    // Without its marker a backup is never put back, even when deleting the
    // rest is cut short.
    QFile::remove(m_backupFolder + QLatin1Char('/') + kWholeMarker);
    FileHelper::deletePath(m_backupFolder);
    m_backupFolder.clear();
    m_draftFolder.clear();
}

bool DraftSaveBackup::recoverInterrupted(const QString& draftFolder)
{
    const QString backup = backupFolderOf(draftFolder);
    if (backup.isEmpty() || !FileHelper::pathExists(backup))
        return false;
    if (!QFileInfo(backup + QLatin1Char('/') + kWholeMarker).isFile() || !QFileInfo(draftFolder).isDir()) {
        FileHelper::deletePath(backup);
        return false;
    }
    qCWarning(lcOrvCommon) << "a save of the draft did not finish; its files are put back" << draftFolder;
    if (!putBackFolder(backup, draftFolder))
        return false;
    FileHelper::deletePath(backup);
    return true;
}
