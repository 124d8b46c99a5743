#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class ActionFragment;
class ActionManager;
class TaskQueueThread;
struct SaveLayerDataResult;
struct SaveStorageData;

// The open draft's file work that must not hold up the render thread, all
// of it run on the paint context's IO thread: the record auto-save (only the
// newest snapshot is written), the incremental layer pass, jobs that undo
// and redo wait for, and the paint-data cache that keeps freshly read-back
// undo data in memory until (and after) its file is written.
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
    // The close slot's flag: every later request is refused, and a running
    // layer pass stops at its next check.
    void stop();
    bool isStopped() const;
    QString undoDataDir() const;
    // The canvas view creates the manager before any draft is open; the
    // draft opener names the draft's undo data folder here. Until then
    // nothing is written. Render thread.
    void setUndoDataDir(const QString& dir);

    // What the record auto-save and the layer pass take from the canvas view
    // and draft storage; the view installs them once, before its first
    // request. Unset, a record job leaves its snapshot pending and the layer
    // pass saves nothing.
    struct ViewHooks {
        // The manager's paint context belongs to the current view, which is
        // still current with a complete paint context. IO thread.
        std::function<bool()> isCurrentView;
        // DrawInfo::save of the open draft: 0, else one bit per failed file.
        std::function<int(SaveStorageData* snapshot)> saveRecords;
        std::function<void(const QString& message)> showAlert;
        // The draft manager's touchParentFolders of the open draft.
        std::function<void()> touchParentFolders;
        // The incremental layer pass of the view's layer saver
        // (saveDraftLayers_run_on_gl_thread with the selection layer of the
        // current canvas key, its render assist's selection rect and the
        // canvas size, incremental on), stopping when cancel turns non-zero.
        // The saver's library builds on this one, so the view wires it.
        std::function<SaveLayerDataResult(const std::atomic<int>* cancel)> layerPass;
    };
    void setViewHooks(const ViewHooks& hooks);

    // Takes ownership. The snapshot replaces (and releases unwritten) any
    // snapshot still pending, and a job on the IO thread writes whichever is
    // pending when it runs. Released at once when stopped. Render thread.
    void requestAutoSave(SaveStorageData* snapshot);
    bool hasPendingAutoSave() const;
    // The incremental layer pixel save, cancelled by the stop flag. Render
    // thread.
    SaveLayerDataResult saveLayerData();

    // Takes the bytes into the cache and posts their write to the IO thread.
    // The write job holds its own reference to the bytes, so readers of the
    // cache never share a buffer the writer still uses. Refused when stopped,
    // when the path (in lower case) is already cached or the bytes are empty.
    // The file is written only when none exists yet; on success its size is
    // added to the undo cache byte count and to the fragment's cacheSize.
    // An entry whose write failed stays cached (and is never evicted): it
    // holds the only copy of the bytes.
    bool saveData_writeAsync(ActionFragment* fragment, const QString& path, const QByteArray& bytes);

    struct PaintData {
        bool ok = false;
        QByteArray bytes;
        QString error;
    };
    // From the cache, else from the file; an error when there is neither.
    // A hit takes a written entry out of the cache; an entry still waiting
    // for (or having failed) its write stays, so the bytes cannot go
    // missing between the hit and the write. The reader shares the bytes
    // with the write job; neither can free them under the other.
    PaintData getPaintData(const QString& path) const;
    // The cache holds the path, or no regular file exists there yet.
    bool isPaintDataCachedOrMissing(const QString& path) const;
    bool isPaintDataCached(const QString& path) const;
    // Reads an existing file into the cache, written already; false when it
    // cannot. Never evicts.
    bool loadPaintDataFromFileAndCacheIt(const QString& path);

    // Forgets the paths' cached bytes, written or not: their steps are gone
    // for good (evicted or discarded), so nothing will ever read them, and an
    // entry whose write failed would otherwise stay forever. A write job
    // still queued for a path keeps its own bytes.
    void dropPaintData(const QStringList& paths);

    // Cache limits, tested after each background write: written entries
    // leave from the oldest end while either is exceeded; entries not on
    // disk always stay.
    static constexpr int maxCacheEntries = 20;
    static constexpr int64_t maxCacheBytes = int64_t(500) * 1024 * 1024;
    int64_t cachedBytes() const;
    int cachedEntries() const;

    struct Cache;
    struct Records;

private:
    TaskQueueThread* m_ioThread;
    ActionManager* m_actionManager;
    QString m_undoDataDir;
    // Shared with the IO jobs, which may outlive a stopped manager.
    std::shared_ptr<Cache> m_cache;
    std::shared_ptr<Records> m_records;
};
