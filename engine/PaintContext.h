#pragma once

#include "CorePaintContext.h"
#include "PaintContextLinks.h"

#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

class ActionFragment;
class ActionManager;
class AnimFrameContentListData;
class AnimDataManager;
class AutoSaveManager;
class Brush;
class DraftEntity;
class FrameContentList;
class FrameDrawable;
class GifMakeData;
class IOrvAudioWave;
class LayerManager;
class LayersFrameContentList;
class NewAnimAudioActionsManager;
class OrvAudioTrackSlice;
class QSemaphore;
class SaveDraftLayersDataUtil;
class SoundFrameContentList;
class TaskQueueThread;
class TaskThread;
class TimelineLink;
class Track;

// The hub of one canvas view: every engine object of the open canvas reaches
// the others and the view through it. Created by the canvas view on the
// render thread and deleted by it at the end of its own teardown. It owns the
// view's IO thread and async-call thread and dispatches work between them
// and the render thread.
class PaintContext : public CorePaintContext {
public:
    static constexpr int kProgressLoad = 0;
    static constexpr int kProgressExport = 1;

    PaintContext();
    ~PaintContext() override;

    bool isGLThread() const override;
    LayerOrGroupItem* getActiveItem() override;
    void activateAncestor(LayerOrGroupItem* item) override;

    // Runs fn on the render thread and returns whether it ran: inline on
    // the render thread, queued on the view and awaited from the IO thread,
    // not at all from any other thread. False also when the view drops the
    // job, or when it has not started within glWaitTimeoutMs (no frames are
    // drawn while the window is hidden); it then never runs.
    bool runOnGLThreadAndWait(const std::function<void()>& fn, const QString& name, bool logJob);
    // Work the IO thread does while it waits there: `run` each time `wake`
    // is released, so that what the job hands over as it goes (the writes of
    // the layers it has read back) is done beside it instead of after it.
    struct WaitWork {
        std::shared_ptr<QSemaphore> wake;
        std::function<void()> run;
    };
    bool runOnGLThreadAndWait(const std::function<void()>& fn, const QString& name, bool logJob,
                              const WaitWork& meanwhile);
    std::atomic<int32_t> glWaitTimeoutMs{120000};
    // Runs fn on the IO thread and returns whether it ran. Refuses on the
    // render thread, which must never wait for the IO thread.
    bool runOnIOThreadAndWait(const std::function<void()>& fn);

    void beginProgress(int32_t kind, const QString& title);
    // Reports to the host on its GUI thread; never backwards, never after the
    // running kind was cancelled.
    void showProgress(int32_t percent);
    // Until released, counts are kept, not told: the highest goes to the host
    // at the release. A wait told through the async-call thread releases its
    // progress once it has reached the host, or the first counts could show
    // on a card that has no text yet. A new progress starts unheld.
    void holdProgress();
    void releaseProgress();
    int32_t progressKind() const;
    int32_t progressPercent() const;
    QString progressTitle() const;

    std::recursive_mutex liveMutex;
    std::set<Track*> liveTracks;                       // guarded by liveMutex
    std::set<FrameDrawable*> liveFrameDrawables;       // guarded by liveMutex
    std::set<FrameContentList*> liveFrameContentLists; // guarded by liveMutex
    std::set<ActionFragment*> liveActionFragments;     // guarded by liveMutex
    std::recursive_mutex audioMutex;
    // Every slice object of the context; they are freed together by
    // releaseAudioSlices, never one by one, since undo steps may still name
    // a slice that left the lists below. Guarded by audioMutex.
    QList<OrvAudioTrackSlice*> audioSliceRegistry;
    // The canvas view's slices of the draft's timeline, in order (the ones
    // saved with the draft), and those made by an import, a recording or a
    // copy that are not placed yet. The view, its host interface, the action
    // manager and the audio actions manager share them; guarded by
    // audioMutex.
    QList<OrvAudioTrackSlice*> audioSlices;
    QList<OrvAudioTrackSlice*> pendingAudioSlices;
    // Wave segments decoded from each audio file, by file name; borrowed
    // from audioWaves. Guarded by audioMutex.
    QMap<QString, QList<IOrvAudioWave*>> sliceWaves;
    // The waves the slices and the view's wave cache borrow; guarded by
    // audioMutex and freed with the slices.
    std::set<IOrvAudioWave*> audioWaves;
    // The slices above were read from the draft's audio records; until then
    // a save keeps the stored records as they were loaded. Guarded by
    // audioMutex.
    bool audioSlicesFromDraft = false;
    QString audioDir;
    // The layers lists by the id of their group (the frame-content roots).
    QMap<QString, LayersFrameContentList*> layersRoots;
    // The drawing list of an empty frame position; owned, at most one.
    LayersFrameContentList* temporaryFrameContentList = nullptr;
    TimelineLink* timeline = nullptr; // the animation controller; null without one
    PaintViewLink* view = nullptr;      // the owning canvas view
    PaintHostLink* callback = nullptr;  // owned by the host
    DraftEntity* draft = nullptr;       // not owned
    ActionManager* actionManager = nullptr; // made and deleted by the canvas view
    NewAnimAudioActionsManager* animAudioActions = nullptr;
    AnimDataManager* animDataManager = nullptr;
    LayerManager* layerManager = nullptr;
    AutoSaveManager* autoSaveManager = nullptr; // made and deleted by the canvas view
    GifMakeData* gifMakeData = nullptr;
    SaveDraftLayersDataUtil* layersDataUtil = nullptr;
    QString errorMessage;
    std::atomic<bool> cancelLoad{false};
    std::atomic<bool> cancelExport{false};
    TaskQueueThread* ioThread = nullptr; // owned until stopped
    TaskThread* asyncThread = nullptr;   // owned until stopped
    QList<Brush*> ownedBrushes;          // deleted with the context

    // --- The animation model's objects (engine/anim/PaintContextAnim.cpp) ---
    // Liveness: whether the object is in its live set. Any thread; a null
    // pointer answers false.
    bool isFrameContentListAlive(const FrameContentList* list);
    bool isTrackAlive(const Track* track);
    bool isFrameDrawableAlive(const FrameDrawable* drawable);
    // Deletes the list when it is still alive; always nulls the pointer.
    void deleteFrameContentListSafely(FrameContentList*& list);
    template <class T>
    void deleteFrameContentListSafely(T*& list)
    {
        FrameContentList* base = list;
        list = nullptr;
        deleteFrameContentListSafely(base);
    }
    // size <= 0: the slice's duration in frames, at least 1.
    SoundFrameContentList* createSoundFrameContentList(OrvAudioTrackSlice* slice, const QString& audioSliceId,
                                                       int fps, int size);
    // Null while a draft repair replays (direct and temporary lists only).
    LayersFrameContentList* createLayersFrameContentList(QList<LayerOrGroupItem*>* adoptItems, int size,
                                                         const QString& rootGroupId, const QString& firstLayerId,
                                                         bool isDirect, bool isTemporary);
    FrameContentList* frameContentListFromData(const AnimFrameContentListData& record);
    // Without its slice; null when the record names none.
    SoundFrameContentList* soundFrameContentListFromData(const AnimFrameContentListData& record);
    bool hasTemporaryFrameContentList();
    LayersFrameContentList* getTemporaryFrameContentList();
    // Drops the captures still stacked in the ActionManager, then removes
    // the temporary list's group and deletes the list.
    void clearTemporaryFrameContentList();
    void registerLayersRoot(const QString& rootId, LayersFrameContentList* list);
    void unregisterLayersRoot(const QString& rootId);

    // Layer-tree helpers of the frame groups; invalid items are ignored.
    void detachLayerItem(LayerOrGroupItem* item);
    bool isVoidLayerMove(LayerOrGroupItem* item, LayerOrGroupItem* group);
    bool isInSubtree(LayerOrGroupItem* target, LayerOrGroupItem* root, std::set<LayerOrGroupItem*>& visited);
    void moveLayerItemToGroup(LayerOrGroupItem* item, LayerOrGroupItem* group);
    // A detached new group or canvas-size layer; direct ones are made by the
    // layer manager without recorded edits. Null when the view refuses.
    LayerOrGroupItem* createFrameLayerItem(bool isGroup, bool direct, const QString& id);
    void registerItemsUnderRoot(LayerOrGroupItem* root);
    void setLayerNo(LayerOrGroupItem* item, int number);
    // Makes the group the key's frame root for programmatic edits that
    // ignore locks; the caller restores the saved root.
    void enterFrameRoot(int key, const QString& groupId);
    bool isLayerOrGroupValid(const LayerOrGroupItem* item);
    // The canvas key the view edits; 0 before it has its parameters.
    int canvasKey() const;

    struct Progress;

private:
    // Shared with the progress jobs queued on the host, which may run after
    // the context is gone.
    std::shared_ptr<Progress> m_progress;
};
