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
#include <optional>

class Layer;
class LayerOrGroupItem;
class OrvCanvas;
class OrvPaintCallback;
class PaintContext;
class QOpenGLContext;
class QQuickItem;
class QQuickWindow;
class RenderAssist;
namespace google::protobuf {
class Any;
}
class ClipMaskAction_ClipMaskLayerInfo;
struct MoveDescription;
// Clipping changes of one edit, one per item whose clipping changed.
using ClipMaskInfos = QList<ClipMaskAction_ClipMaskLayerInfo>;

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
    // Light table of the open draft: store the value and redraw the whole
    // canvas. Recording is not wired yet; record is ignored. Render thread.
    void setTouguangtaiState(int canvasKey, bool on, bool record);
    // Nothing when the opacity is the stored one.
    void setTouguangtaiOpacity(int canvasKey, float opacity, bool record);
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
    // The current tool's handling of one single-pointer event of a list:
    // pointer bookkeeping, pen angles, shortcut tools, then the tool.
    void dispatchTouchToTool(QList<OrvEvent*>& events, int index);
    // The stroke steps of the drawing tools; positions in view pixels,
    // pressures 0..100 or negative when the device gave none.
    void touchBegin(int count, float x, float y, float unused1, float unused2, float pressure, float pressureScale,
                    bool unused3, float secondary);
    // True when a segment was drawn into the stroke textures.
    bool touchMove(float x, float y, float pressure, float pressureScale, bool render, bool addPoint,
                   float secondary);
    void touchEnd(int count, float x, float y, float pressure, float pressureScale, bool resetTouchMode,
                  bool cancel, float secondary);
    // Commits the stroke drawn into the stroke textures to its target, or
    // with commit false only repaints its area. lineType: DrawLine_LineType.
    void submitLine(int lineType, const class Brush* brush, bool commit);
    // Draw-counter test of the moves between two rendered frames.
    bool checkRenderInterval(int n);
    bool isFilterAssistMode(int key);
    // End of a touch sequence: touch mode, path and stroke buffers.
    void resetStrokeScratch(bool resetTouchMode);
    // Pen-angle filters; the state restarts at every press.
    void resetPenAngleFilters();
    float filterTilt(float tilt, float activeAngle);
    int filterAzimuth(float azimuth, float tilt);
    // Repaints the area together with what earlier stroke calls asked for
    // since the last frame.
    void repaintStrokeArea(const OrvRect& area);

    // --- (strokes: further declarations) ---

    // --- Undo and redo commands (OrvGLView_undo*.cpp) ---
    // Render thread. The commands of the host's undo and redo requests, the
    // replay and chained steps. False when IO jobs are pending, the popped
    // step is missing, its pixel data could not be applied (the step then
    // goes back to its list), or for redo while input is in progress; true
    // when nothing was there to do or the step continues after an IO load.
    bool undo(int key, bool countTransfer, bool replaying, bool quietWhenEmpty, bool force);
    bool redo(int key, bool countTransfer, bool replaying, bool quietWhenEmpty, bool force);
    // Steps of the liquefy tool's own history, on the current canvas key.
    void undoLiquefy();
    void redoLiquefy();
    // Applies one popped step by its edit type; the step's data files must be
    // in the paint-data cache. False when a pixel restore failed, with the
    // canvas as it was.
    bool realUndo(class ActionFragment* fragment, int key, bool countTransfer, bool replaying, bool quietWhenEmpty,
                  bool force);
    bool realRedo(class ActionFragment* fragment, int key, bool countTransfer, bool replaying, bool quietWhenEmpty,
                  bool force);
    // Tells the host whether undo and redo are possible now.
    void notifyUndoRedoChanged();
    void showUndoRedoNotice(int key, const QString& text, bool quiet);
    // The notice of a composed step by ComposeActionType; empty when it has none.
    static QString composedActionNotice(int type, bool isUndo);

    // --- Thumbnails, frame bitmaps, brush cursor (OrvGLView_thumb*.cpp) ---
    // One waiting brush-thumbnail request; the key names the thumbnail.
    struct BrushThumbRequest {
        QString key;
        int type = 1;
        std::shared_ptr<class Brush> brush; // owned copy
        QList<std::function<void(const class QImage&)>> callbacks;
    };
    // Queues a thumbnail of the wrapper's brush; requests of one key share
    // one drawing, and the latest repeated key goes first. Any thread.
    void asyncGenBrushThumb(class BrushWraper* wrapper, int type, const QString& key,
                            std::function<void(const QImage&)> callback);
    // Draws the first waiting request 50 ms from now (200 ms while the
    // pointer is down) unless one is in progress. Render thread.
    void handleBrushThumbJobs();
    void runBrushThumbJob();
    // Sample stroke of the brush (a copy with the sample settings) on a
    // transparent 266x88 image; brush types 1 to 3, null for leaves.
    // Render thread.
    class QImage getBrushThumbImage(const class Brush& brush, int brushType);
    // The sample settings: grey colours, width from maxWidth within 1..60.
    static void applyBrushThumbSettings(Brush& brush);
    // Thumbnail of a layer, a group or (with mask) its mask: the content
    // rect fitted, centred, into 280x280; null without a source. Render thread.
    class QImage getLayerThumbImage(LayerOrGroupItem* item, bool mask);
    // The item's kept thumbnail, redrawn when its canvas is marked outdated.
    QImage getLayerThumbnail(LayerOrGroupItem* item, bool mask);
    // Where a content rect of w x h lands in the 280x280 thumbnail (y down).
    static QRectF layerThumbRect(float w, float h);
    // GL rect of the canvas as an image, mirrored to top-down rows when asked;
    // null on a failed read. Render thread.
    QImage getTextureDataToImage(OrvCanvas* canvas, int x, int y, int width, int height, bool mirror);
    // The item's layers composed alone, cropped to their content. Render thread.
    QImage genItemBitmap(LayerOrGroupItem* item);
    // Legacy frame index of the draft's frame list composed at canvas size
    // without the background; null outside the list. Render thread.
    QImage genGifFrameThumbBitmap(int index);
    // Frame min(index, last) composed as a frame bitmap, null without frames.
    // The cover is not saved here yet; kind and the last two ints are not
    // used. Render thread.
    QImage genGifFrameBitmap(int index, bool saveCover, bool watermark, int kind, int, int);
    // The canvas letter-boxed, fitted and centred on a black width x height
    // image, with the watermark against the picture when asked. Render thread.
    QImage genVideoFrameBitmap(OrvCanvas* canvas, int width, int height, bool watermark);
    // Where a frame of fw x fh lands on a w x h video frame.
    static QRectF videoFrameRect(float fw, float fh, float w, float h);
    // Watermark rect for an image of width w with the picture at (px, py)
    // and width pictureWidth; wmW x wmH is the watermark's own size.
    static QRectF watermarkRect(float w, float px, float py, float pictureWidth, float wmW, float wmH);
    void drawWatermark(QImage& image, float px, float py, float pictureWidth, float outputWidth);

    // Brush cursor: drawn last onto the window's framebuffer. Render thread.
    void renderCursor();
    // The same into the given framebuffer.
    void drawCursor(GLuint framebuffer);
    // What the cursor reads of the view, the brush and the host settings.
    struct CursorInput {
        int toolId = 2;
        int mouseMode = 0;
        bool pressed = false;
        bool secondPointer = false;
        float pressPos[2] = {0, 0};
        float hoverPos[2] = {-1, -1}; // a component <= 0: no hover position
        float viewSize[2] = {0, 0};
        bool previewBrush = false;
        bool liquefySizePreview = false;
        bool liquefyEnding = false;
        bool replayPlaying = false;
        bool filterCursor = false;
        int selectionSubMode = 0;
        float lastStampWidth = 0;
        int mouseCursorType = 0;
        int brushCursorType = 3;
        int eraserCursorType = 3;
        bool followPressure = false;
    };
    // Style (1..3) and position in view pixels, or false for no cursor.
    static bool chooseCursor(const CursorInput& in, const class Brush& brush, int& style, float& x, float& y);
    // Radius in canvas pixels.
    static float cursorRadius(const CursorInput& in, const Brush& brush);
    // Centre (canvas pixels, snapped for pixel pens) and half-extents, with
    // each half-extent at least two screen pixels at viewScale.
    static void cursorExtents(const Brush& brush, bool liquefy, float radius, float viewScale, float& cx, float& cy,
                              float& halfW, float& halfH);

    // Layer notifications to the host; render thread. The host is told later
    // on its own thread; a suppressed notification is dropped.
    void notifyUpdateLayerList(bool clearSelection, bool scrollToActiveItem);
    void notifyUpdateLayer(LayerOrGroupItem* item, bool thumbnail, int delayMs);
    void notifyUpdateBg();
    bool layerNotifySuppressed() const;

    // --- Legacy frame list, wiggly animation, filter mode (OrvGLView_frames*.cpp, OrvGLView_wiggly*.cpp,
    // OrvGLView_filter*.cpp) ---
    // --- (frames, wiggly animation, filter mode: further declarations) ---

    // --- Layer operations: shared pieces (OrvGLView_layerShared.cpp) ---
    // The recorders of the open draft's action manager; null without one.
    class ActionRecorders* recorders();
    // The open draft has unsaved edits; tells the draft side.
    void markModified();
    // Rebuilds the visible-layer information of a legacy frame (0: none);
    // the animation side installs the work.
    void collectVisibleLayerInfo(int frameId);
    // Drafts opened for replay (kinds 3 and 4) are never refused a layer.
    bool isReplayDraft() const;
    // The refusal toast of the layer limit, chosen by the frame-edit flags.
    void showLayerLimitRefusal();

    // --- Layer count and insertion (OrvGLView_layerInsert.cpp) ---
    static std::atomic<int32_t> maxLayerCount; // 15000 until a draft opens
    float getLayerCount(int key, bool withDepth);
    void assignLayerNumber(int key, Layer* layer);
    void assignGroupNumber(int key, LayerOrGroupItem* group);
    LayerOrGroupItem* insertLayer(int key, int userId, int frameId, const QString& id, LayerOrGroupItem* parent,
                                  LayerOrGroupItem* below, bool select, bool record, bool countTransfer, int version,
                                  bool withMask, bool allowUndo);
    LayerOrGroupItem* insertGroup(int key, int userId, int frameId, const QString& id, LayerOrGroupItem* parent,
                                  LayerOrGroupItem* below, bool select, bool record, bool countTransfer, int version,
                                  bool withMask);
    LayerOrGroupItem* addLayer(int key, int userId, int frameId, const QString& id, bool countTransfer, int version,
                               bool withMask, bool allowUndo);
    LayerOrGroupItem* addGroup(int key, int userId, int frameId, const QString& id, bool countTransfer, bool unused,
                               bool allowWithoutActive);
    LayerOrGroupItem* insertLayerByIds(int key, int userId, int frameId, const QString& id, const QString& parentId,
                                       const QString& belowId, bool select, bool record, bool countTransfer,
                                       int version, bool withMask);
    LayerOrGroupItem* insertGroupByIds(int key, int userId, int frameId, const QString& id, LayerOrGroupItem* parent,
                                       const QString& belowId, bool select, bool record, bool countTransfer,
                                       int version, bool withMask);
    LayerOrGroupItem* insertLayerNextTo(int key, int userId, int frameId, const QString& id, LayerOrGroupItem* parent,
                                        const QString& belowId, bool select, bool record, bool countTransfer,
                                        int version, bool withMask);
    LayerOrGroupItem* insertLayerAt(int key, int userId, int frameId, const QString& id, LayerOrGroupItem* parent,
                                    int position, bool select, bool record, bool countTransfer, int version,
                                    bool withMask, bool checkLimit);
    LayerOrGroupItem* insertGroupAt(int key, int userId, int frameId, const QString& id, LayerOrGroupItem* parent,
                                    int position, bool select, bool record, bool countTransfer, bool withMask);
    // --- (insertion: further declarations) ---

    // --- Clipping masks (OrvGLView_layerClip.cpp) ---
    // Replay form with a clipping action, else the user form on item. False
    // only when the user form is refused.
    bool layerClipMask(int key, int userId, int frameId, const google::protobuf::Any* packed,
                       const class ClipMaskAction* clip, bool undo, LayerOrGroupItem* item, bool set, bool record,
                       bool countTransfer, int version);
    // --- (clipping: further declarations) ---

    // --- Copying and deleting (OrvGLView_layerCopy.cpp, OrvGLView_layerDelete.cpp) ---
    LayerOrGroupItem* copyLayer(int key, int userId, int frameId, const QString& newId, LayerOrGroupItem* source,
                                bool select, bool record, int version, bool countTransfer);
    LayerOrGroupItem* copyGroup(int key, int userId, int frameId, QMap<QString, QString>& idMap,
                                LayerOrGroupItem* source, bool select, bool record, bool countTransfer,
                                bool deletePartialCopy, int version);
    // restore: the restore records of the undo side, may be null.
    ClipMaskInfos deleteLayer(int key, int userId, int frameId, QList<class LayerInfo>* restore, bool adjustClip,
                              bool undoSide, LayerOrGroupItem* item, bool notify, bool checkRules,
                              bool countTransfer, bool checkLock, int version);
    bool deleteGroup(int key, int userId, int frameId, LayerOrGroupItem* group, QList<class LayerInfo>* restore,
                     bool undoSide, bool notify, bool checkRules, bool countTransfer, bool checkLock, int version);
    bool deleteMultiItems(int key, int userId, int frameId, const QList<LayerOrGroupItem*>& items, bool record,
                          bool countTransfer, bool checkLock, int version);
    // --- (copying and deleting: further declarations) ---

    // --- Moving, grouping, reordering (OrvGLView_layerMove*.cpp) ---
    void moveItems(int key, int userId, int frameId, QList<LayerOrGroupItem*> items, LayerOrGroupItem* targetParent,
                   int targetIndex, bool record, bool countTransfer, bool notify, bool adjustClip,
                   struct MoveDescription* description, int version, bool checkLimit);
    // --- (moving and grouping: further declarations) ---

    // --- Merging, flipping, stamping (OrvGLView_layerMerge*.cpp) ---
    // --- (merging: further declarations) ---

    // --- Attributes, renames, statistics (OrvGLView_layerAttr*.cpp) ---
    void updateLayerStatistics();
    // --- (attributes: further declarations) ---

    // --- Fields (the view's data) ---
    ViewJob currentJob;
    QList<ViewJob> jobs;
    std::recursive_mutex jobsMutex; // guards jobs and currentJob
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
    // The draft values the render pass copies into the paint parameters each
    // frame; filled by the draft opener. Empty: the parameters keep theirs.
    struct DraftSettings {
        bool touguangtaiOn = false;
        float touguangtaiOpacity = 0.0f; // 0 or less: not set
        bool pixelCanvas = false;
        int32_t createVer = 0;
        uint32_t bgColor = 0xffffffffu; // ARGB
        bool bgIsHide = false;
        struct Paper {
            float alpha = 0, light = 0, shadow = 0, deposition = 0;
            float scale = 0;
            bool depositionOn = false;
            int32_t type = 0;
            int32_t kind = 0;
            QString texturePath1; // the paper image
            QString texturePath2; // the deposition image
        } bgPaper;
    };
    std::optional<DraftSettings> draftSettings; // render thread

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
    // Made on the render thread at the first press; shared_ptr so the
    // view's teardown needs no complete types.
    std::shared_ptr<class DrawLine> currentLine;      // the stroke record being built
    std::shared_ptr<class Brush> strokeBrush;         // copy of the brush at the press
    std::shared_ptr<class Brush> secondaryStrokeBrush;
    std::shared_ptr<class StrokePathSet> strokePaths;
    int32_t strokeLineType = 0;  // DrawLine.LineType of the running stroke
    int32_t strokeBrushType = 0; // DrawLine.BrushType of the running stroke
    OrvRect strokeRect;          // canvas pixels drawn by the whole stroke
    OrvRect eventRect;           // canvas pixels drawn by the latest call
    int32_t strokeDrawCount = 0; // moves asking to render since the last frame
    int64_t strokeDrawFrameMs = 0; // the frame the counter belongs to
    float moveDistance = 0;
    bool moveDistanceAccumulating = false;
    bool strokeFilterSet = false; // stroke input filter: last accepted point
    float strokeFilterPos[2] = {0, 0};
    int64_t strokeFilterMs = 0;
    float lastTouchPos[2] = {0, 0};
    OrvRect strokeRepaintRect;     // stroke area asked for since the frame below
    int64_t strokeRepaintFrameMs = 0;
    float strokeInputPrev[3] = {0, 0, 0}; // previous input point (canvas x, y, pressure) of the feed
    bool strokeInputHasPrev = false;
    bool rightButtonDown = false;
    int64_t pressTimeMs = 0;
    int32_t pointerToolType = 0;
    float brushWidthCopy = 0;
    float tiltAngle = 0;     // filtered pen tilt
    float rotationAngle = 0; // stamp rotation from the pen
    struct PenAngleFilter {
        float tilts[30] = {};
        int tiltIndex = 0;
        int tiltCount = 0;
        float tiltOutput = 0;
        float weight = 0.1f;
        bool active = false;
        float azimuths[15] = {};
        int azimuthIndex = 0;
        int azimuthCount = 0;
        double sinSum = 0;
        double cosSum = 0;
        float meanAzimuth = 0;
    } penAngles;
    QString lastPenId;
    // Installed by the host side: told of the colour (0xAARRGGBB) and brush
    // of every committed normal stroke.
    std::function<void(uint32_t color)> colorUsedListener;
    std::function<void(int kind, const class Brush& brush)> brushUsedListener;

    // Undo state.
    std::atomic<int32_t> mNormalUndoRedoCount{0};  // steps waiting for their data files
    std::atomic<int32_t> mLiquefyUndoRedoCount{0};
    std::atomic<int64_t> mLastUndoRedoNano{0};     // steady clock
    bool inCompose = false;                        // members of a composed step run; notices stay silent
    bool composeRuleBypass = false;                // deletions of a composed step skip their checks
    std::function<void()> onLayerTreeChanged;      // the host's layer-change callback

    // Thumbnail and cursor state.
    std::shared_ptr<OrvCanvas> layerThumbCanvas; // 280x280, made on first use
    QList<BrushThumbRequest> brushThumbRequests; // render thread
    bool brushThumbBusy = false;
    std::shared_ptr<OrvCanvas> brushThumbCanvases[3]; // 266x88: stroke, dual stroke, picture
    std::shared_ptr<Layer> frameCompositeLayer;  // canvas size; target of frame and item bitmaps
    std::shared_ptr<QImage> watermarkImage;      // loaded once; null when it cannot be
    bool watermarkLoaded = false;
    // The legacy frame list of the open draft; null until the animation side sets it.
    std::function<const class GifAllFrameData*()> gifFramesProvider;
    bool draftRepairing = false;   // the open draft is rebuilt from its recorded actions
    int32_t mouseMode = 0;         // 0 normal
    bool secondPointer = false;
    bool liquefySizePreview = false;
    bool filterCursor = false;
    int32_t selectionSubMode = 0;
    float lastStampWidth = 0;      // reported by the stroke renderer
    float lastStampAngle = 0;      // radians
    bool brushCursorDrawn = false;

    // Layer operation state.
    int32_t draftKind = 0;           // the open draft's kind; 3 and 4 are replays
    bool frameEditInProgress = false; // the animation side copies a frame's content
    bool quietFrameEdit = false;
    std::atomic<bool> modified{false};
    std::function<void()> onModified;                  // the draft side's dirty mark
    std::function<void(int frameId)> visibleLayerInfoCollector; // the animation side's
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
    std::shared_ptr<class ActionRecorders> m_recorders; // shared_ptr: teardown needs no complete type
    class ActionManager* m_recordersOf = nullptr;
    QSize m_itemSize;
    uint64_t m_delayedSerial = 0; // guarded by delayedMutex
};

// The current paint view of the process, or null.
extern std::atomic<OrvGLView*> global_paint_view;

// True when context is the paint context of the current paint view.
bool isCurrentPaintContext(const PaintContext* context);
