#pragma once

#include "OrvGeometry.h"
#include "PaintContextLinks.h"

#include <QList>
#include <QMap>
#include <QOpenGLExtraFunctions>
#include <QRecursiveMutex>
#include <QSGRenderNode>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class Layer;
class LayerOrGroupItem;
class OrvCanvas;
class OrvPaintCallback;
class PaintContext;
class QOpenGLContext;
class QQuickItem;
class QQuickWindow;
class RenderAssist;

// One job queued for the render thread.
struct ViewJob {
    int64_t inc = 0; // process-wide sequence number, the first job is 1
    QString id;      // the job's name; may be empty
    std::function<void()> func;
    int64_t createT = 0; // ms since the epoch
    int64_t beginT = 0;
    int64_t endT = 0;
    bool withLog = true;
};

// Free dimensions of the start-up device checks, injectable for tests.
struct DeviceFacts {
    uint64_t totalMemBytes = 0;
    uint64_t availMemBytes = 0; // 0: not measured
    QString drive;              // first two characters of the work root
    int64_t driveFreeBytes = -1; // below 0: unknown
};

// The canvas view: one render node per open canvas item, living on the Qt
// Quick render thread. It owns the paint context with its layer manager and
// carries every request onto the render thread through its job queue.
// Constructed and destroyed on the render thread with its GL context current.
class OrvGLView : public QSGRenderNode, public QOpenGLExtraFunctions, public PaintViewLink {
public:
    explicit OrvGLView(OrvPaintCallback* callback);
    ~OrvGLView() override;
    OrvGLView(const OrvGLView&) = delete;
    OrvGLView& operator=(const OrvGLView&) = delete;

    // --- Render node (OrvGLView_init.cpp, OrvGLView_render.cpp) ---
    StateFlags changedStates() const override;
    void render(const RenderState* state) override;
    QRectF rect() const override;
    void setQuickItem(QQuickItem* item);
    void resizeGL(int width, int height);

    // The tool the view leaves before a switch and the one it returns to.
    virtual void resetToolId(int toolId) = 0;
    virtual void backwardToolId(int toolId, int previousToolId) = 0;

    // --- The view a paint context reaches ---
    uint32_t renderThreadId() const override;
    void queueEvent(const std::function<void()>& func, const QString& id, bool withLog) override;
    LayerOrGroupItem* activeItem() override;
    void activateAncestor(LayerOrGroupItem* item) override;

    // --- Job queue and posted functions (OrvGLView_queueEvent.cpp) ---
    // False when a job of the same non-empty name is waiting.
    bool queueEventUnique(const std::function<void()>& func, const QString& id, bool withLog);
    void handleJobs(); // render thread only
    void startHeartBeatJob();
    int jobCount();
    // Runs func on the paint context's async-call thread after ms.
    void delay(int ms, const std::function<void()>& func);
    // Runs func on the host's user-interface thread, after ms.
    void postDelayed(int ms, const std::function<void()>& func);
    void postEvent(const std::function<void()>& func);
    void showToast(const QString& text);
    void showAlert(const QString& text);
    void showReplayAlert(const QString& text);
    void showWaiting(const QString& text);
    bool isReady() const;
    bool isReadyAndInited() const;
    bool isCurrentAndNotClosing() const;
    bool isContextUsable() const;
    QStringList testGLThread(std::function<void()> ioProbe, std::function<void()> glProbe);
    // The close path of the view: no job, posted or delayed function of this
    // view runs any more, and the jobs still waiting are destroyed unrun.
    void markClosing();

    // --- Frame requests (OrvGLView_render.cpp) ---
    void updateView();
    void forceUpdateView();
    // Composes the layer tree into target, or into the main layer and onto
    // the window; itemTable restricts the composition to its items by key.
    void renderFrame(Layer* target, const QMap<int, QList<LayerOrGroupItem*>>* itemTable);
    // The render state of a canvas key, created when missing.
    RenderAssist* getRenderAssist(int id);
    // Null rect: the whole canvas; id -1: every assist.
    void setRenderAssistRect(const OrvRect* rect, int id);

    // --- Content bounds, clamping, deferred runs (OrvGLView_state.cpp) ---
    // Bounds of the non-empty pixels of the canvas inside area, GL order.
    static bool getContentBoundRect(OrvCanvas* canvas, const OrvRect& area, OrvRect& out);
    OrvRect& clampToCanvas(OrvRect& rect) const;
    bool intersectsCanvas(const OrvRect& rect) const;
    // Runs fn now, or 300 ms later on the host's thread when delay is set;
    // true when deferred. Drops what an earlier call left pending.
    bool executeDelayRenderRun(const std::function<void()>& fn, bool delay, float x, float y, bool flag);
    void finishDelayedRender();
    static LayerOrGroupItem* findChildOnPath(LayerOrGroupItem* ancestor, LayerOrGroupItem* item);
    static bool collectAncestorsUntil(QList<LayerOrGroupItem*>& list, LayerOrGroupItem* item);

    // True when this is the current paint view.
    bool isCurrentView() const;

    // Answers of the start-up checks; measured when not set.
    std::function<DeviceFacts()> deviceFactsProvider;

    // --- Input events, gestures and paint time (OrvGLView_Event*.cpp) ---
    // (input helper's declarations go here)

    // --- Fields (the view's data) ---
    ViewJob currentJob;
    QList<ViewJob> jobs;
    QRecursiveMutex jobsMutex; // guards jobs and currentJob
    int64_t jobBatchCount = 0;
    std::atomic<int32_t> scheduledPasses{0};
    std::atomic<bool> jobsBackingOff{false};
    std::shared_ptr<std::atomic<bool>> aliveToken;

    int32_t currentToolId = 2; // TOOL_ID_Brush
    bool geometryChanged = false;

    int64_t createdAtMs = 0;
    bool glInited = false;
    std::atomic<bool> draftLoaded{false};
    std::atomic<bool> draftReady{false};
    std::atomic<bool> closing{false};
    std::atomic<int32_t> renderRequests{0};
    std::atomic<bool> forceUpdate{false};
    QOpenGLContext* createdGL = nullptr;
    uint32_t glThread = 0;
    std::atomic<uint32_t> asyncThread{0};
    QQuickItem* quickItem = nullptr;
    std::atomic<QQuickWindow*> window{nullptr}; // set on the render thread, read anywhere
    int32_t viewportX = 0;
    int32_t viewportY = 0;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    int32_t glWidth = 0;
    int32_t glHeight = 0;
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    PaintContext* context = nullptr;
    OrvCanvas* compositeCanvas = nullptr; // owned; composition and read-back canvas of exports and merges

    std::mutex delayedMutex; // guards the deferred-run state below
    std::function<void()> delayedRender;
    std::function<void()> delayedRender2;
    std::atomic<bool> delayedRenderPending{false};
    float delayedRenderPos[2] = {0.0f, 0.0f};
    bool delayedRenderFlag = false;

    // Render pass state.
    QOpenGLContext* lastGLContext = nullptr;
    std::atomic<bool> rendering{false};
    std::atomic<bool> afterUndoRedo{false};
    std::atomic<int64_t> lastTouchDrawMs{0};
    std::atomic<int64_t> lastEventMs{0};
    int64_t lastFrameMs = 0;
    int64_t lastRenderNs = 0;
    std::function<void()> pendingPreFrame;

    // Input, gesture and paint-time state.
    // (input helper's fields go here)

    bool canUndoRedoWhenReopen = false;
    bool canDiscardWhenExit = false;
    int32_t lineVersion = 38;
    int32_t liquidVer = 5;
    int32_t minCanvasSize = 16;
    int32_t maxCanvasSize = 6000;

protected:
    // The subclass's constructor makes the view current and its destructor
    // gives that up again, before this class's teardown runs.
    void becomeCurrentView();
    void releaseCurrentView();

private:
    void scheduleJobRun();
    bool acceptsJobs() const;
    void dropWaitingJobs();
    bool postToAsync(int ms, const std::function<void()>& func);
    void postMessage(const QString& text, void (OrvPaintCallback::*slot)(const QString&));
    bool runDeviceChecks();
    DeviceFacts measureDeviceFacts() const;
    void reportRenderError(const QString& message);
    void presentCanvas();

    OrvPaintCallback* m_callback = nullptr;
    QSize m_itemSize;
    uint64_t m_delayedSerial = 0; // guarded by delayedMutex
};

// The current paint view of the process, or null.
extern std::atomic<OrvGLView*> global_paint_view;

// True when context is the paint context of the current paint view.
bool isCurrentPaintContext(const PaintContext* context);
