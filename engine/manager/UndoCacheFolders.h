#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class DraftEntity;

// The undo cache seen from drafts: each draft's folder below
// "cache2/undoredo", named by the draft id, and the trimming of the cache
// when a draft opens.
namespace orv::undo {

QString getDraftUndoRedoDirPath(DraftEntity* draft);
QString getOrCreateDraftUndoRedoDirPath(DraftEntity* draft);
// Also sets the undo cache byte count to 0.
void deleteDraftUndoRedoDir(DraftEntity* draft);

// A repair sets the draft's undo folder aside before it empties the view,
// so that a repair that does not end in a save of its result gives the
// draft its history back. Aside is a folder of its own under "cache2",
// outside the cache the trimming walks. Setting aside again while one is
// aside keeps the first (the draft's own) and drops the newer folder.
bool setDraftUndoFolderAside(const QString& draftId);
// The folder set aside back in place of the current one; true when one was
// aside and is back.
bool bringDraftUndoFolderBack(const QString& draftId);
// The repair's result was saved: the folder aside is not needed any more.
void dropDraftUndoFolderAside(const QString& draftId);
bool hasDraftUndoFolderAside(const QString& draftId);

// Deletes one undo data file and lowers the byte count by its size; the
// bytes removed, 0 when there was nothing to remove.
int64_t removeUndoDataFile(const QString& path);
// The non-empty sub-folders of folder; empty ones are deleted on the way.
QStringList listUndoCacheFolders(const QString& folder);
// Keeps the keepCount most recently modified draft folders of the cache.
void trimUndoRedoCache(int keepCount);

} // namespace orv::undo
