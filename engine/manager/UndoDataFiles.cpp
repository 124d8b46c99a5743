#include "UndoDataFiles.h"

#include "ActionFragment.h"
#include "EnginePaths.h"
#include "ManagerLog.h"
#include "common/FileHelper.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace orv::undo {
namespace {

std::atomic<int64_t> g_undoCacheBytes{0};

bool isPlainFolderName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

void collectNames(const ActionFragment& fragment, QStringList& names)
{
    for (const ActionFragment* sub : fragment.subActionFragments) {
        if (sub)
            collectNames(*sub, names);
    }
    // n.0.dat is both the one-plane after-edit file and plane 0 before the
    // edit; name it once.
    names << fragment.getDataFileName();
    names << QStringLiteral("%1.0.dat").arg(fragment.dataNumber());
    for (const QString& name : fragment.getPreDataFileNames()) {
        if (!names.contains(name))
            names << name;
    }
    names << fragment.getAfterDataFileNames();
}

} // namespace

QString getDraftUndoRedoDirPath(const QString& draftId)
{
    if (!isPlainFolderName(draftId)) {
        qCWarning(lcOrvUndo) << "undo data folder refused for draft id" << draftId;
        return {};
    }
    return QDir(orv::paths::undoCacheDir()).filePath(draftId);
}

QString getOrCreateDraftUndoRedoDirPath(const QString& draftId)
{
    const QString dir = getDraftUndoRedoDirPath(draftId);
    if (!dir.isEmpty())
        FileHelper::ensureFolder(dir);
    return dir;
}

bool isDraftUndoDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(QDir::cleanPath(path));
    return info.isAbsolute() && isPlainFolderName(info.fileName())
        && info.absolutePath() == QDir::cleanPath(orv::paths::undoCacheDir());
}

void deleteDraftUndoRedoDir(const QString& draftId)
{
    const QString dir = getDraftUndoRedoDirPath(draftId);
    if (dir.isEmpty())
        return;
    FileHelper::deletePath(dir);
    setUndoCacheBytes(0);
}

QStringList dataFileNamesOf(const ActionFragment& fragment)
{
    QStringList names;
    collectNames(fragment, names);
    return names;
}

int64_t deleteDataFiles(const QString& undoDir, const QStringList& names)
{
    if (undoDir.isEmpty())
        return 0;
    const QDir dir(undoDir);
    int64_t removed = 0;
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        const int64_t size = info.size();
        if (QFile::remove(path))
            removed += size;
    }
    addUndoCacheBytes(-removed);
    return removed;
}

int64_t deleteFragmentDataFiles(const QString& undoDir, const ActionFragment& fragment)
{
    return deleteDataFiles(undoDir, dataFileNamesOf(fragment));
}

int64_t undoCacheBytes()
{
    return g_undoCacheBytes.load();
}

void addUndoCacheBytes(int64_t bytes)
{
    g_undoCacheBytes.fetch_add(bytes);
}

void setUndoCacheBytes(int64_t bytes)
{
    g_undoCacheBytes.store(bytes);
}

} // namespace orv::undo
