#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class ActionFragment;
class ActionManager;
class TaskQueueThread;

// The open draft's auto-save manager, as far as the undo history needs it:
// jobs on the paint context's IO thread that undo and redo wait for, and the
// paint-data cache that keeps freshly read-back undo data in memory until
// (and after) its file is written. Draft storage grows the rest of it.
class AutoSaveManager {
public:
    // The IO thread and the action manager belong to the same paint context
    // and outlive this object; undoDataDir is the draft's undo data folder.
    AutoSaveManager(TaskQueueThread* ioThread, ActionManager* actionManager, const QString& undoDataDir);
    ~AutoSaveManager();
    AutoSaveManager(const AutoSaveManager&) = delete;
    AutoSaveManager& operator=(const AutoSaveManager&) = delete;

    // Posts fn to the IO thread, counted in the action manager's
    // unSavedActionCount until the job ran or was dropped unrun. Once
    // stopped, drops fn and returns false.
    bool executeRunnable(const std::function<void()>& fn);
    void stop();
    bool isStopped() const;
    QString undoDataDir() const;
    // The canvas view creates the manager before any draft is open; the
    // draft opener names the draft's undo data folder here. Until then
    // nothing is written. Render thread.
    void setUndoDataDir(const QString& dir);

    // Takes the bytes into the cache and posts their write to the IO thread.
    // The write job holds its own reference to the bytes, so readers of the
    // cache never share a buffer the writer still uses. Refused when stopped,
    // when the path (in lower case) is already cached or the bytes are empty.
    // The file is written only when none exists yet; on success its size is
    // added to the undo cache byte count and to the fragment's cacheSize.
    bool saveData_writeAsync(ActionFragment* fragment, const QString& path, const QByteArray& bytes);

    struct PaintData {
        bool ok = false;
        QByteArray bytes;
        QString error;
    };
    // From the cache, else from the file; an error when there is neither.
    PaintData getPaintData(const QString& path) const;
    // The cache holds the path, or no regular file exists there yet.
    bool isPaintDataCachedOrMissing(const QString& path) const;
    bool isPaintDataCached(const QString& path) const;
    // Reads an existing file into the cache; false when it cannot.
    bool loadPaintDataFromFileAndCacheIt(const QString& path);

    // Cache limits: written entries leave from the oldest end while either
    // is exceeded; entries still waiting for their write always stay.
    static constexpr int kMaxCachedEntries = 64;
    static constexpr int64_t kMaxCachedBytes = int64_t(512) * 1024 * 1024;

    struct Cache;

private:
    TaskQueueThread* m_ioThread;
    ActionManager* m_actionManager;
    QString m_undoDataDir;
    // Shared with the IO jobs, which may outlive a stopped manager.
    std::shared_ptr<Cache> m_cache;
};
