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
    // setRenderAssistRect, then a frame request; true when one was made now.
    bool renderCanvas(const OrvRect* rect, int id);
    bool renderCanvas();
    // Every assist redraws the whole canvas on the next frame.
    void refreshWholeCanvas();
    // Files the mirror copies of a stroke's bounds: one copy becomes the
    // key's update rect, a full set of 16 its copy rects; each copy is also
    // united into out when given.
    void prepareRenderAssist(int id, const QList<OrvRect>& copies, OrvRect* out);
    // Gives the canvas key its scratch canvases and layers at the canvas
    // size and binds the current key's to the view; name names the key's
    // content layer. Render thread only.
    void addRenderAssist(int canvasKey, const QString& name, int unused);
    // The canvas size of the view and the paint parameters, with the
    // canvas-size work framebuffers and the main layer made or resized.
    // False when a target could not be allocated. Render thread only.
    bool setCanvasTargetsSize(int width, int height);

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

    // The brush preload manager's half of the shader pre-build, installed
    // by it at start-up. prepare selects and reads the brushes used before
    // and returns how many it prepared; compile uploads their textures and
    // builds their brush programs on the render thread.
    struct ShaderPreload {
        std::function<int()> prepare;
        std::function<void(int lineVersion, bool pixelCanvas, int imageFormat)> compile;
    };
    static ShaderPreload shaderPreload;
    // Builds ahead the brush programs of the brushes used before; the first
    // call of the process decides, later calls do nothing. Needs an open
    // draft; the building runs as the job "preInitShader-gl".
    void preInitShader();

    // --- Input events, gestures and paint time (OrvGLView_Event*.cpp) ---
    // Host entry of every input record; takes ownership until the record goes
    // back through the host's releaseEvents. Any thread.
    void handleAllocatedEvent(class OrvEvent* event);
    // The events of one input job; render thread only.
    void handleEventInGLThread(QList<OrvEvent*>& events);
    // The current tool's handling of one single-pointer event of a list.
    virtual void handleOneTouchEventInGLThread(QList<OrvEvent*>& events, int index);
    // Pressure 0..100 of point index for the current brush, or -1.
    float getPress(class OrvTouchEvent& event, int index, float value, float* secondary);
    struct PressInput {
        const class Brush* brush = nullptr;
        const float* pressTable = nullptr; // 256 entries or null
        float zoom = 1;
        float speedLimit = 5120;  // twice the primary screen's width
    };
    struct PressResult {
        float main = -1;
        float secondary = -1;
        float baseMain = -1; // before the speed factor
        float baseSecondary = -1;
        bool speedApplies = false;
        float speedFactor = 100;
    };
    static PressResult computePress(const struct OrvTouchPoint& point, const PressInput& in);

    // Gestures; render thread. Pan, rotate and zoom drag act on the first
    // point of the event.
    void handlePan(const OrvTouchEvent& event);
    void handleRotate(const OrvTouchEvent& event);
    void handleZoomDrag(const OrvTouchEvent& event);
    void handleWheel(const class OrvWheelEvent& event);
    void handleTwoFingers(const OrvTouchEvent& event);
    // Zooms by factor about the canvas point nearest to the view point.
    void zoomAnchored(float viewX, float viewY, float factor);
    void handleScaleTimer(long long id, bool zoomIn);
    void notifyScrollValueChanged(bool post, int wrap);
    void refreshLastTouchEndPos();
    void updateUIModuleEnable();
    void notifyUIModuleEnableChanged(bool brushEnable, bool brushSizeEnable, bool brushOpacityEnable,
                                     bool brushFlowEnable, bool layerEnable, bool animEnable);
    // A single-pointer stroke given up for a two-finger gesture.
    void abandonStrokeForGesture();
    // Input job steps and host reports.
    void runPendingInputJob(bool hover);
    void releaseEventsToHost(const QList<OrvEvent*>& events);
    void hoverEnter(const class OrvHoverEvent& event);
    void hoverMove(const OrvHoverEvent& last);
    void postForbiddenCursor();
    void scaleTimerStep(long long id, bool zoomIn);

    // Adds the worked time to the open draft every 30 s while input is recent.
    void handleCheckPaintTime(long long lastCheck, long long since);

    // --- Strokes: begin, move, end, submission (OrvGLView_stroke*.cpp) ---
    // (stroke helper's declarations go here)

    // --- Undo and redo commands (OrvGLView_undo*.cpp) ---
    // (undo helper's declarations go here)

    // --- Thumbnails, frame bitmaps, brush cursor (OrvGLView_thumb*.cpp) ---
    // (thumbnail helper's declarations go here)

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
    std::atomic<int64_t> lastFrameMs{0};
    int64_t lastRenderNs = 0;
    std::function<void()> pendingPreFrame;
    bool fullOpacity = false;          // on while the paint-pot fill animates its result
    int32_t selectionTransformState = 0; // 3 layer or deform selection active, 2 none

    // Scratch canvases and layers of the current canvas key, bound by
    // addRenderAssist; the assists own all but the view canvases.
    OrvCanvas* strokeCanvas = nullptr;
    OrvCanvas* strokeMaskCanvas = nullptr;
    OrvCanvas* strokeCanvas2 = nullptr; // wiggly drafts only, like the third pair
    OrvCanvas* strokeMaskCanvas2 = nullptr;
    OrvCanvas* strokeCanvas3 = nullptr;
    OrvCanvas* strokeMaskCanvas3 = nullptr;
    OrvCanvas* viewCanvas = nullptr;    // owned
    OrvCanvas* viewCanvas2 = nullptr;   // owned, wiggly drafts only, like 3 to 5
    OrvCanvas* viewCanvas3 = nullptr;
    OrvCanvas* viewCanvas4 = nullptr;
    OrvCanvas* viewCanvas5 = nullptr;
    Layer* workLayerA = nullptr;
    Layer* workLayerB = nullptr;
    Layer* liquefyMeshLayer = nullptr;
    Layer* liquefyWorkLayerA = nullptr;
    Layer* liquefyWorkLayerB = nullptr;
    Layer* selectionLayer = nullptr;

    // Input, gesture and paint-time state.
    QRecursiveMutex viewMutex; // guards the pending input lists and the last stroke end
    // Moves and hover moves waiting for their job, with their arrival number;
    // a job takes only those that arrived before the oldest waiting other event.
    struct PendingInput {
        int64_t seq;
        OrvEvent* event;
    };
    QList<PendingInput> pendingMoves;
    QList<PendingInput> pendingHovers;
    QList<int64_t> waitingOtherSeqs;
    int64_t inputSeq = 0;
    // Hover filter, caller's thread.
    bool hoverFilterSet = false;
    int64_t hoverFilterMs = 0;
    float hoverFilterPos[2] = {0, 0};
    std::shared_ptr<class VelocityTracker> velocityTracker; // caller's thread
    std::atomic<int64_t> lastSystemInputMs{0};
    std::atomic<bool> previewBrushCursor{false};
    int32_t gestureState = 0; // 0 none, 1 one pointer, 2 two fingers, else the pointer count
    float cursorPos[2] = {-1, -1}; // view pixels; -1: outside the view
    float twoFingerPoints[4] = {0, 0, 0, 0}; // two points, view-centred
    bool noTarget = false;
    bool leafDrawingMode = false;
    float previousMainPress = -1;
    float previousSecondaryPress = -1;
    int32_t touchMode = 0;
    int32_t shortcutTool = 0;
    bool pointerDown = false;
    float pressPos[2] = {0, 0};
    float lastPos[2] = {0, 0};
    float dragPos[2] = {0, 0};
    float rotationVector[2] = {0, 0}; // view-centred
    bool zoomDragMoved = false;
    bool zoomClickIn = false; // the zoom tool's click direction
    std::atomic<long long> scaleTimerId{0};
    bool scaleZoomIn = false;
    bool transformChanged = false;
    std::atomic<bool> layersUsable{true};
    std::atomic<bool> liquefyClosing{false};
    std::atomic<bool> replayPlaying{false}; // the replay manager plays
    // Last stroke end, under viewMutex.
    float lastTouchEndView[2] = {0, 0};
    float lastTouchEndCanvas[2] = {0, 0};
    bool lastTouchEndSet = false;
    // Paint time of the open draft: add runs on the render thread, store on
    // the IO thread; without add there is no open draft record.
    struct DraftPaintTime {
        std::function<void(int64_t ms)> add;
        std::function<void()> store;
    };
    DraftPaintTime draftPaintTime;
    std::function<int64_t()> clockMs; // input and paint-time clock, ms since the epoch; null: the system's

    // Stroke state.
    // (stroke helper's fields go here)

    // Undo state.
    // (undo helper's fields go here)

    // Thumbnail and cursor state.
    // (thumbnail helper's fields go here)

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
    void fillFrameInputs(RenderAssist& assist, Layer* target);
    // False without a current brush, when the frame stops.
    bool chooseStrokeOpacity(RenderAssist& assist);

    OrvPaintCallback* m_callback = nullptr;
    QSize m_itemSize;
    uint64_t m_delayedSerial = 0; // guarded by delayedMutex
};

// The current paint view of the process, or null.
extern std::atomic<OrvGLView*> global_paint_view;

// True when context is the paint context of the current paint view.
bool isCurrentPaintContext(const PaintContext* context);
