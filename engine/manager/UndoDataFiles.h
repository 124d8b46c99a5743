#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class ActionFragment;

// Where undo data files live and how they go away. One folder per draft,
// "cache2/undoredo/<draft id>" under the work root; the files are raw
// pixels named after the fragment number (ActionFragment).
namespace orv::undo {

// The draft's undo data folder; empty when the draft id is not a plain
// folder name, so that nothing outside the undo root is ever touched.
QString getDraftUndoRedoDirPath(const QString& draftId);
// As above, creating the folder when it is missing.
QString getOrCreateDraftUndoRedoDirPath(const QString& draftId);
// True for a folder directly inside the undo root: the only folders whose
// contents the undo code may wipe.
bool isDraftUndoDir(const QString& path);
// Deletes the draft's folder and sets the undo cache byte count to 0.
void deleteDraftUndoRedoDir(const QString& draftId);

// Every data file name a fragment may own, its sub-fragments' first.
QStringList dataFileNamesOf(const ActionFragment& fragment);
// Deletes the named files from the folder, skipping missing ones; lowers the
// undo cache byte count by what it removed and returns that.
int64_t deleteDataFiles(const QString& undoDir, const QStringList& names);
int64_t deleteFragmentDataFiles(const QString& undoDir, const ActionFragment& fragment);

// The process-wide count of undo data bytes on disk.
int64_t undoCacheBytes();
void addUndoCacheBytes(int64_t bytes);
void setUndoCacheBytes(int64_t bytes);

} // namespace orv::undo
