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

// Deletes one undo data file and lowers the byte count by its size; the
// bytes removed, 0 when there was nothing to remove.
int64_t removeUndoDataFile(const QString& path);
// The non-empty sub-folders of folder; empty ones are deleted on the way.
QStringList listUndoCacheFolders(const QString& folder);
// Keeps the keepCount most recently modified draft folders of the cache.
void trimUndoRedoCache(int keepCount);

} // namespace orv::undo
