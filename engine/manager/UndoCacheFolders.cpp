#include "UndoCacheFolders.h"

#include "DraftEntity.h"
#include "DraftsLog.h"
#include "EnginePaths.h"
#include "UndoDataFiles.h"
#include "common/FileHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orv::undo {

QString getDraftUndoRedoDirPath(DraftEntity* draft)
{
    return draft ? getDraftUndoRedoDirPath(draft->getId()) : QString();
}

QString getOrCreateDraftUndoRedoDirPath(DraftEntity* draft)
{
    return draft ? getOrCreateDraftUndoRedoDirPath(draft->getId()) : QString();
}

void deleteDraftUndoRedoDir(DraftEntity* draft)
{
    if (draft)
        deleteDraftUndoRedoDir(draft->getId());
}

namespace {
QString asideFolderOf(const QString& draftId)
{
    const QString current = getDraftUndoRedoDirPath(draftId);
    if (current.isEmpty())
        return {};
    return QDir(orv::paths::cacheDir() + QStringLiteral("/undoredo-aside")).filePath(draftId);
}
} // namespace

bool hasDraftUndoFolderAside(const QString& draftId)
{
    const QString aside = asideFolderOf(draftId);
    return !aside.isEmpty() && QFileInfo(aside).isDir();
}

bool setDraftUndoFolderAside(const QString& draftId)
{
    const QString current = getDraftUndoRedoDirPath(draftId);
    const QString aside = asideFolderOf(draftId);
    if (current.isEmpty() || aside.isEmpty())
        return false;
    if (QFileInfo(aside).isDir()) {
        FileHelper::deletePath(current);
        return true;
    }
    if (!QFileInfo(current).isDir()) {
        // An empty folder aside: bringing it back leaves the draft without
        // undo data, as it was.
        FileHelper::ensureFolder(aside);
        return QFileInfo(aside).isDir();
    }
    FileHelper::ensureFolder(QFileInfo(aside).absolutePath());
    if (!QDir().rename(current, aside)) {
        qCWarning(lcOrvDrafts) << "the undo folder could not be set aside" << current;
        return false;
    }
    return true;
}

bool bringDraftUndoFolderBack(const QString& draftId)
{
    const QString current = getDraftUndoRedoDirPath(draftId);
    const QString aside = asideFolderOf(draftId);
    if (current.isEmpty() || aside.isEmpty() || !QFileInfo(aside).isDir())
        return false;
    FileHelper::deletePath(current);
    FileHelper::ensureFolder(QFileInfo(current).absolutePath());
    if (!QDir().rename(aside, current)) {
        qCWarning(lcOrvDrafts) << "the undo folder set aside could not be brought back" << aside;
        return false;
    }
    setUndoCacheBytes(0);
    return true;
}

void dropDraftUndoFolderAside(const QString& draftId)
{
    const QString aside = asideFolderOf(draftId);
    if (!aside.isEmpty())
        FileHelper::deletePath(aside);
}

int64_t removeUndoDataFile(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    if (!info.isFile())
        return 0;
    const int64_t size = info.size();
    if (!QFile::remove(path))
        return 0;
    addUndoCacheBytes(-size);
    return size;
}

QStringList listUndoCacheFolders(const QString& folder)
{
    QStringList result;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (!entry.isDir() || entry.isSymLink())
            continue;
        const QString path = entry.absoluteFilePath();
        if (QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            FileHelper::deletePath(path);
        else
            result << path;
    }
    return result;
}

void trimUndoRedoCache(int keepCount)
{
    const QString root = orv::paths::undoCacheDir();
    if (!QFileInfo(root).isDir())
        return;
    QStringList folders = listUndoCacheFolders(root);
    if (folders.size() <= keepCount)
        return;
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).lastModified() < QFileInfo(b).lastModified();
    });
    const int excess = int(folders.size()) - std::max(keepCount, 0);
    for (int i = 0; i < excess; ++i) {
        qCInfo(lcOrvDrafts) << "trimUndoRedoCache delete" << folders.at(i);
        FileHelper::deletePath(folders.at(i));
    }
}

} // namespace orv::undo
