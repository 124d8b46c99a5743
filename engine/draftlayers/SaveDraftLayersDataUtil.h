#pragma once

#include "DraftFiles.h"
#include "DraftRestorePoint.h"
#include "LayerFileWriter.h"
#include "OrvGeometry.h"
#include "SaveLayerDataResult.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class Layer;
class LayerInfo;
class LayerOrGroupItem;
class OrvCanvas;
class PaintContext;
class DraftEntity;
class GifAllFrameData;
class MirrorInfo;
struct SaveStorageData;

// The storage side of one canvas view, one per paint context: it saves the
// pixels of the open draft's canvases into the draft's layer pixel files,
// cleans files the draft no longer needs, lists its files, and keeps the
// restore point the view can go back to when it closes with discard.
//
// Threads: the saves run on the render thread and post their file work to
// the paint context's IO thread, one job after another; the cleaning and
// the restore point run on the IO thread. Compression of read-back pixels
// runs on a shared pool of workers in between.
class SaveDraftLayersDataUtil {
public:
    explicit SaveDraftLayersDataUtil(PaintContext* context);
    ~SaveDraftLayersDataUtil();
    SaveDraftLayersDataUtil(const SaveDraftLayersDataUtil&) = delete;
    SaveDraftLayersDataUtil& operator=(const SaveDraftLayersDataUtil&) = delete;

    // --- Saving layer pixel data (render thread) ---

    // Reads the canvas back in strips and posts the write of `path` to the
    // IO thread. contentRect is in canvas pixels, y down. 0: posted (also
    // when cancel was set on entry, nothing done); 1 cancelled while
    // reading; 2 a block or strip narrower or lower than a pixel; 3 a strip
    // read back nothing (also for a texture format the file cannot hold).
    int saveDraftLayer_run_on_gl_thread(const LayerInfo* record, OrvCanvas* canvas, const QString& path,
                                        const OrvRect& contentRect, int64_t byteBudget, bool computeRect,
                                        const std::atomic<int>* cancel);
    // Saves every modified canvas of the open draft, deletes the files of
    // canvases that became empty or lost their mask, and deletes layer
    // files that nothing uses any more. selectionRect is clipped in place to
    // the selection canvas. Incremental (auto-save): at most one canvas per
    // call, none started after one second.
    SaveLayerDataResult saveDraftLayers_run_on_gl_thread(Layer* selectionLayer, OrvRect& selectionRect, int width,
                                                         int height, const std::atomic<int>* cancel,
                                                         bool incremental);
    // IO thread: runs, in order, the file writes and deletions the saves
    // have queued so far and answers how many writes failed. A full save
    // calls it so that what it reports, and the restore point it takes
    // next, include its own layer files; what it ran is not run again.
    int flushFileJobs();
    // IO thread: runs fn (a save of layers) on the render thread as
    // PaintContext::runOnGLThreadAndWait does, and meanwhile runs the file
    // jobs it queues, so that layers are written while the next are read
    // back; *writeFailures counts the writes run meanwhile that failed.
    // Whether fn ran.
    bool runOnGLThreadWriting(const std::function<void()>& fn, const QString& name, int* writeFailures);
    // 4·W·H below 1,048,576 pixels, else 4·⌊W·H / 4⌋.
    static int64_t stripByteBudget(int width, int height);
    // Render thread: every canvas of the draft and the selection is due for
    // the next save, after the layer files were put back as they were
    // before a save that failed.
    void markEveryCanvasForSave(Layer* selectionLayer);
    // Render thread: the names of the layer files a save with every canvas
    // marked writes whatever their folder holds, the canvases with content.
    QSet<QString> layerFilesWrittenWhenMarked() const;

    // --- Preparing a save of the open draft (render thread) ---

    // What a snapshot takes from the canvas view, installed by it; the
    // view's library builds on this one. Unset, the view counts as not ready.
    struct PrepareLinks {
        std::function<bool()> isViewReady; // current paint context and ready view
        std::function<bool()> hasAudioSlices;
        std::function<void()> syncAudioDataToDraft;
        std::function<bool(MirrorInfo* out)> mirrorInfo;
        std::function<bool(GifAllFrameData* out)> gifFrames;
    };
    PrepareLinks prepareLinks;
    // Stamps the draft's exportInfo with this save's facts and copies the
    // records, the action fragments (every key, by action number) and, with
    // saveReopenHistory, the current key's undo history for reopening. A
    // cover size with a side of 0 or less keeps the stored one. Null unless
    // the view is current and ready.
    std::unique_ptr<SaveStorageData> prepareSaveStorageData(int coverWidth, int coverHeight, bool keepUncompressed,
                                                            bool compress, bool incremental, bool touchModifyTime,
                                                            bool saveReopenHistory);
    // The draft's stroke count; 0 without a draft.
    int countDrawLines() const;
    // Whether the draft's first recorded edit initialises the canvas.
    bool startsWithCanvasInit() const;

    // --- Cleaning and listing draft files ---

    // Deletes layer files, photos, brush textures and audio files that no
    // record of the draft names any more; IO thread, after the records
    // were written.
    void clearNoUseFiles(const OrvRect& selectionRect);
    // Full paths in "photos" of the images the actions use, by photo type.
    // Reads the action manager's undo list on the render thread.
    void collectReferencedFiles(int canvasKey, QStringList& photoType0, QStringList& photoType1);
    // Copies of the draft's record files in a new temporary folder, the
    // document record marked as a shared copy.
    QStringList getFileListExceptPhotoForShare(bool autoSaveOnly);
    // The actions of the undo list of a canvas key: on the render thread
    // directly, borrowed from it by the IO thread; empty elsewhere.
    std::vector<google::protobuf::Any> undoListActions(int canvasKey);

    // --- Restore point (IO thread) ---

    bool createRestorePoint() { return restorePoint.create(draft()); }
    bool isRestorePointIntact() const { return restorePoint.isIntact(); }
    bool restoreFromRestorePoint() { return restorePoint.restore(draft(), faultSeams.folderSwap); }
    bool removeRestorePoint(bool forget) { return restorePoint.remove(forget); }
    void resetRestorePoint() { restorePoint.reset(); }

    // Layer file names the draft used after the last complete save.
    QStringList knownLayerFiles;

    // Installed by the animation side: whether the frame clipboard still
    // holds a layer whose file has that name. Unset: none does.
    std::function<bool(const QString& fileName)> frameClipboardHoldsLayerFile;
    // Installed by the canvas view; render thread, after the canvas of a
    // layer file that an auto-save pass could not write was marked for
    // saving again. first: the writes of the auto-save had worked until
    // this one.
    std::function<void(bool first)> autoSaveWriteFailed;

    // Test seams; a set function stands in for a step failing the way the
    // real step can.
    struct FaultSeams {
        // Asked before each read-back of a canvas; false: nothing came back.
        std::function<bool(const OrvCanvas& canvas)> readBack;
        // Asked for each section of a file write (LayerSectionFault).
        LayerSectionFault section;
        // Asked before each step of the restore point's folder swap.
        FolderSwapProbe folderSwap;
    };
    FaultSeams faultSeams;

    DraftRestorePoint restorePoint;

private:
    // A save stops when the caller's flag is set.
    static bool cancelRequested(const std::atomic<int>* cancel);
    struct SaveAllPass;
    void handleModifiedCanvas(SaveAllPass& pass, LayerOrGroupItem* item, OrvCanvas* canvas, const QString& fileName,
                              OrvRect rect, bool computeRect, const char* reason, const char* verifyMessage,
                              const char* recalcMessage);
    void pruneUnusedLayerFiles(SaveAllPass& pass, Layer* selectionLayer);
    // Posts the deletion of path to the IO thread; a reason is logged with it.
    void postDeletion(const QString& path, const char* reason);
    bool readBack(OrvCanvas& canvas, void* buffer, int64_t size, int x, int y, int w, int h,
                  const std::atomic<int>* cancel);
    // Render thread: the canvas of the item named in a failed write is
    // marked modified again, so that the next save writes it anew.
    static void remarkAfterFailedWrite(PaintContext* context, const QString& layerId, bool mask, bool autoSave,
                                       bool firstAutoSaveFailure);
    DraftEntity* draft() const;
    QString layersFolder() const;
    void postToIoThread(const std::function<void()>& job);
    // Queues file work of a save (true: done) and posts its run to the IO
    // thread; see flushFileJobs.
    void postFileJob(const std::function<bool()>& job);
    // Queues the write of a layer pixel file whose strips may still be on
    // their way.
    void postLayerWrite(const LayerFileJob& job);
    struct FileJobs;
    const std::shared_ptr<FileJobs> m_fileJobs;
    // Set while an incremental (auto-save) pass posts its writes.
    bool m_autoSavePass = false;
    // The last auto-save layer write failed; IO thread.
    const std::shared_ptr<std::atomic<bool>> m_autoSaveWritesFailing;

    PaintContext* const m_context;
    const std::shared_ptr<SaveBufferCache> m_buffers;
};
