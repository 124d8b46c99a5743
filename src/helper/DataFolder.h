#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The data root's sub-folders and how they are measured, copied and removed
// when the root moves. No Qt object: the copy runs on a pool thread.
namespace orv::app {

// The folder the program keeps its data in, inside the folder a user picks.
inline constexpr char kDataFolderName[] = "OrvinaPro";

// The sub-folders of the data root that a move carries, in copy order.
const QStringList& dataFolderNames();

// The message of a data folder that cannot be made.
QString cannotCreateFolderMessage(const QString& folder);

// Bytes of the regular files (hidden ones too) in the listed sub-folders of
// root: what copyDataFolders will copy.
qint64 dataFoldersSize(const QString& root);

// The absolute, clean form of path with every existing part resolved through
// symbolic links; parts that do not exist yet are kept as written.
QString resolvedPath(const QString& path);

// True when inner is the folder outer or lies inside it, after resolution.
bool isSameOrInside(const QString& inner, const QString& outer);

// True when path, or the nearest existing folder above it, resolves to
// folder or into it (letter case ignored). folder is a canonical path.
bool isPathInFolder(const QString& path, const QString& folder);

// The folder above the default data root: where old builds kept their data.
QString legacyParentOf(const QString& defaultRoot);

// True when root holds the program's data: the database the engine keeps
// its drafts and brushes in, or the cloud drafts' database.
bool holdsProgramData(const QString& root);

// Copies the listed sub-folders of one root into another, with progress.
// Not thread-safe: one copy belongs to one task.
class DataFolderCopy {
public:
    // percent: 0..100; called on the copying thread whenever it changes.
    using ProgressFn = std::function<void(int percent)>;

    explicit DataFolderCopy(ProgressFn progress = {});

    // Each listed sub-folder of oldRoot that exists goes to newRoot; the
    // first failure stops the copy (lastError says why).
    bool copyDataFolders(const QString& oldRoot, const QString& newRoot);
    // Copies a folder tree: folders, files (hidden ones too) and symbolic
    // links as links. Each file is checked against its source's size.
    bool copyFolder(const QString& source, const QString& target, bool overwrite);

    qint64 totalBytes = 0;
    qint64 copiedBytes = 0;
    QString lastError;

private:
    void addCopied(qint64 bytes);

    ProgressFn m_progress;
    int m_lastPercent = -1;
};

// Removes the listed sub-folders of root, then root itself when it is left
// empty. Failures are ignored. With stop, the removal ends at the first
// entry after stop turned true; false then.
bool removeDataFolders(const QString& root, const std::atomic<bool>* stop = nullptr);

// The record in a new data root of the root its data came from, whose
// folders are removed at the next start, once no process uses them.
QString movedFromRecordPath(const QString& root);
bool writeMovedFromRecord(const QString& newRoot, const QString& oldRoot);

// The old roots named by root's record that may be removed: folders of the
// program's own name, neither root itself nor inside or around it.
QStringList removableMovedFromRoots(const QString& root);

// Removes the folders the last moves left behind, then the record, on a pool
// thread. Called once per start with the data root in use.
void removeFoldersLeftByMove(const QString& root);

// True while that removal has root (or a folder inside or around it) still
// to remove.
bool isRemovingLeftOver(const QString& root);
// Blocks until that removal has ended. Never on the GUI thread: the removal
// may take long.
void waitForLeftOverRemoval();
// Lets that removal end at its next entry and waits for it; what is left
// stays on record for the next start. Before this process hands the data to
// a new one.
void stopLeftOverRemoval();

} // namespace orv::app
