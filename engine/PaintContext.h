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
class SaveDraftLayersDataUtil;
class TaskQueueThread;
class TaskThread;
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
    std::atomic<int32_t> glWaitTimeoutMs{120000};
    // Runs fn on the IO thread and returns whether it ran. Refuses on the
    // render thread, which must never wait for the IO thread.
    bool runOnIOThreadAndWait(const std::function<void()>& fn);

    void beginProgress(int32_t kind, const QString& title);
    // Reports to the host on its GUI thread; never backwards, never after the
    // running kind was cancelled.
    void showProgress(int32_t percent);
    int32_t progressKind() const;
    int32_t progressPercent() const;
    QString progressTitle() const;

    std::recursive_mutex liveMutex;
    std::set<Track*> liveTracks;                       // guarded by liveMutex
    std::set<FrameDrawable*> liveFrameDrawables;       // guarded by liveMutex
    std::set<FrameContentList*> liveFrameContentLists; // guarded by liveMutex
    std::set<ActionFragment*> liveActionFragments;     // guarded by liveMutex
    std::recursive_mutex audioMutex;
    QList<OrvAudioTrackSlice*> audioSlices; // guarded by audioMutex; freed by releaseAudioSlices
    // The waves the slices and the view's wave cache borrow; guarded by
    // audioMutex and freed with the slices.
    std::set<IOrvAudioWave*> audioWaves;
    // The slices above were read from the draft's audio records; until then
    // a save keeps the stored records as they were loaded. Guarded by
    // audioMutex.
    bool audioSlicesFromDraft = false;
    QString audioDir;
    QMap<QString, LayersFrameContentList*> frameContentListsById;
    LayersFrameContentList* defaultFrameContentList = nullptr;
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

    struct Progress;

private:
    // Shared with the progress jobs queued on the host, which may run after
    // the context is gone.
    std::shared_ptr<Progress> m_progress;
};
