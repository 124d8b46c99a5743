#pragma once

#include "OrvGeometry.h"
#include "OrvPaint.h"
#include "PaintContextLinks.h"
#include "StrokeRenderState.h"

#include <QImage>
#include <QList>
#include <QHash>
#include <QMap>
#include <QMutex>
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
#include <vector>

class AnimController;
class AnimData;
class DraftEntity;
class DraftOpenTimes;
struct DecodedLayerFile;
class ExportDraftInfo;
class OrvAudioTrackSlice;
class Layer;
class LayerFilePrefetch;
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
class LayerInfo;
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
class OrvGLView : public OrvPaint, public QOpenGLExtraFunctions, public PaintViewLink {
public:
    explicit OrvGLView(OrvPaintCallback* callback);
    ~OrvGLView() override;
    OrvGLView(const OrvGLView&) = delete;
    OrvGLView& operator=(const OrvGLView&) = delete;

    // --- Render node (OrvGLView_init.cpp, OrvGLView_render.cpp) ---
    StateFlags changedStates() const override;
    void render(const RenderState* state) override;
    QRectF rect() const override;
    void setQuickItem(QQuickItem* item) override;
    void resizeGL(int width, int height) override;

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
    // The test queueEvent applies before it takes a job.
    bool canQueueEvents() const;
    // Texts for the host. While a replay plays, and on a draft opened for
    // replay, a non-empty text is dropped; an empty one (hiding the waiting
    // indicator) always passes. The replay's own texts (its alert and the
    // replay window's answers) pass always.
    void showToast(const QString& text);
    void showAlert(const QString& text);
    void showReplayAlert(const QString& text);
    void showWaiting(const QString& text);
    void showReplayToast(const QString& text);
    void showReplayWaiting(const QString& text, std::function<void()> then = {});
    // A replay plays, or the open draft was opened for replay.
    bool holdsHostMessages() const;
    bool isReady() const;
    bool isReadyAndInited() const;
    bool isCurrentAndNotClosing() const;
    bool isContextUsable() const;
    QStringList testGLThread(std::function<void()> ioProbe, std::function<void()> glProbe) override;
    // The close path of the view: no job, posted or delayed function of this
    // view runs any more, and the jobs still waiting are destroyed unrun.
    void markClosing();

    // --- Frame requests (OrvGLView_render.cpp) ---
    void updateView();
    void forceUpdateView();
    // Composes the layer tree into target, or into the main layer and onto
    // the window; itemTable restricts the composition to its items by key.
    // Only the screen pass (screenPass) may show a flat-out replay's last
    // composition again: a merge or a capture reads the main layer after.
    void renderFrame(Layer* target, const QMap<int, QList<LayerOrGroupItem*>>* itemTable, bool screenPass = false);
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
    // canvas; with record set the change is filed in the undo history.
    // Render thread.
    void setTouguangtaiState(int canvasKey, bool on, bool record);
    // No redraw when the opacity is the stored one.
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
    // Render thread: makes the work canvas (or layer) when missing and sizes
    // it; its texture's storage is made when an edit first uses it, so an
    // opened draft holds no work texture it has not needed. False when the
    // size cannot be had.
    bool sizeWorkCanvas(OrvCanvas*& canvas, int width, int height, int format);
    bool sizeWorkLayer(Layer*& layer, int width, int height, int format);

    // --- Colour space of the open draft (OrvGLView_colorSpace.cpp) ---
    // Stores the name into the draft ("Display P3(兼容)" is "Display P3")
    // and switches to it; queues itself off the render thread.
    void setColorSpaceReal(const QString& name);
    // Switches the manager (an empty name: sRGB, or Display P3 on a wide
    // gamut display) and keeps the steps from that space to the display
    // (PaintParams::colorTransforms) with the revision they were made at.
    void applyColorSpace(const QString& name, int64_t revision);
    // Render pass: re-applies the draft's colour space once the manager's
    // revision moved; true when it did.
    bool refreshColorSpaceForFrame();
    QString colorSpaceName; // render thread

    // --- Content bounds, clamping, deferred runs (OrvGLView_state.cpp) ---
    // Bounds of the non-empty pixels of the canvas inside area, in the same
    // canvas coordinates as area (rows counted from the top); the GL rows read
    // back are turned round inside. Empty when nothing was found.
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
    void handleAllocatedEvent(class OrvEvent* event) override;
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
    // The share of the view the host's scroll bars leave round the canvas.
    static constexpr float kScrollMargin = 0.1f;
    void notifyScrollValueChanged(bool post, int wrap);
    void refreshLastTouchEndPos();
    void updateUIModuleEnable();
    void notifyUIModuleEnableChanged(bool brushEnable, bool brushSizeEnable, bool brushOpacityEnable,
                                     bool brushFlowEnable, bool layerEnable, bool animEnable);
    // A single-pointer stroke given up for a two-finger gesture.
    void abandonStrokeForGesture();
    // The host's mouse cursor for the tool, the shortcut tool and the
    // settings, sent only when the choice changes (force: always). reset
    // gives the host its default cursor and drops the lock. Any thread.
    void resetMouseCursor(bool reset, bool force = false);
    void setMouseAsMove();
    void setMouseAsRot();
    void setMouseAsScale();
    void setMouseAsPickColor();
    // Job of getPress: the stroke's first point takes the speed factor of
    // the first move. Render thread.
    void fixFirstPointPressure(float previousMain, float previousSecondary, float factor, float value);
    // The paint engine's current colour into the current brush of key.
    void applyPaintColorToBrush(int key);
    // A normal stroke that neither smears nor mixes, for the tool as it is.
    bool isPlainNormalStroke(const class Brush* brush);
    // The pointer's canvas point of a plain stroke, shown with its pressure.
    void updateCursorPoint(bool press, bool plainNormal, float x, float y, float pressure,
                           const class RenderAssist& assist);
    // Input job steps and host reports.
    void runPendingInputJob(bool hover);
    void releaseEventsToHost(const QList<OrvEvent*>& events);
    // At close: hands back the merged moves no job took and every record
    // still on its way in a job or post.
    void releasePendingInput();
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

    // Draws the path's pending points into the stroke buffers: the dual
    // brush into the second buffer first when one takes part, each pass
    // after its running taper, or the closing one at the release.
    void drawStrokeSegment(RenderAssist& assist, bool closing);
    void applyStrokeTaper(const class Brush& brush, bool closing);
    // Draws the whole salix leaf again (fill into stroke texture 0, outline
    // into layer snapshot 0); the event rect covers this and the last leaf.
    void redrawLeafStroke(RenderAssist& assist);
    // Smudge and mixing strokes read and rewrite a copy of their target:
    // copies it into layer snapshot 0 and stroke texture 0.
    void takeSmudgeStart(LayerOrGroupItem* active, RenderAssist& assist);
    // The pointer's tool type and the tool's brush at a press.
    void chooseBrushAtPress(int key, int toolType);
    // dispatchTouchToTool without the brush restore at the stroke's end.
    void dispatchTouchEvent(QList<OrvEvent*>& events, int index);
    // The pen's eraser end draws with the host's eraser brush (or the
    // built-in one) unless the brush already erases; restoreToolBrush puts
    // the tool's own brush back.
    void switchToEraserEnd(int key);
    void restoreToolBrush(int key);
    // The host's current brush of a tool by brush type (1 pen, 2 eraser,
    // 3 smudge, 4 leaf), or null when the lookups are missing or fail.
    class BrushWraper* toolBrush(int brushType);
    struct ToolBrushLookup {
        std::function<QString(int brushType)> currentId; // the host's brush id of that tool
        std::function<class BrushWraper*(const QString& id, int brushType)> byId; // the brush library's
    };
    ToolBrushLookup toolBrushLookup; // installed by the host side; empty: the key's brush is kept
    bool eraserSwitched = false;     // the press switched to an eraser for the pen's eraser end
    // The host's end-of-stroke call for the drawing tools.
    void reportStrokeEnd(const class Brush& used);
    // The brush kind the host is told for the current tool: 1 brush, 2
    // eraser, 3 smudge, 4 or 5 leaf; 0 for a tool that draws no stroke.
    int strokeToolKind() const;
    bool strokeSmear = false; // the running stroke reads the canvas under it
    bool smudgeSourceTaken = false; // the stroke buffers hold a copy of its target
    OrvRect leafRect;         // canvas pixels of the leaf drawn by the last move

    // Recomputes the filter preview over what a brushed-filter stroke drew.
    void refreshFilterPenArea(const OrvRect& area);
    // Writes the stroke buffers into a canvas as a brushed-filter stroke:
    // no dual brush, no selection clip. False when no scratch canvas fits.
    bool mergeFilterStroke(const class Brush& brush, bool smear, OrvCanvas* target, const OrvRect& rect);
    // The view placement recorded once after a view change, ahead of the
    // next stroke's step; a brushed-filter stroke only drops the change.
    void recordViewChangeBeforeStroke(int assistMode);
    // Taper lengths, liquefy start state and the brush and draft hooks of
    // strokes; made on first use.
    class StrokeSession& strokeSessionState();
    std::shared_ptr<class StrokeSession> strokeSession;
    // Takes the stroke buffers' copies of the liquefy layer once per liquefy mode.
    void takeLiquefyBackups(RenderAssist& assist);
    // A recorded step whose pre-edit pixels could not be saved is withdrawn:
    // no undo step may lack its data.
    void dropUnsavedStep(int key, class ActionFragment* fragment);
    // An edit whose undo data could not be written is refused: its step is
    // withdrawn and the user told. The caller leaves the pixels as they were.
    void refuseUnrecordedEdit(int key, class ActionFragment* fragment);
    // The same for a step of a tool's own history (liquefy, filter pen).
    void refuseUnrecordedToolStep(std::vector<class ActionFragment*>& undoStack, class ActionFragment* fragment,
                                  const std::function<void()>& stackChanged);
    // Writes the stroke buffers of one stroke copy into a canvas (a layer's
    // when layer is given: its alpha lock applies).
    void mergeStrokeInto(const class Brush& brush, OrvCanvas& canvas, class Layer* layer, OrvCanvas* stroke,
                         OrvCanvas* snapshot, const OrvRect& rect, int lineType, bool smear);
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
    // Rebuilds the audio slice list from the snapshot taken before the edit
    // (useOld) or after it. No slice object is deleted.
    void restoreAudioSlices(const class AudioDataPC& data, bool useOld);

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
    // transparent 266x88 image; for the leaf tool's types 4 and 5 the
    // brush's filled leaf.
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
    // The item's layers cropped to their content, or over the whole canvas
    // (a frame's picture, where the drawing's place on the canvas counts).
    QImage genItemBitmap(LayerOrGroupItem* item, bool wholeCanvas = false);
    // Legacy frame index of the draft's frame list composed at canvas size
    // without the background; null outside the list. Render thread.
    QImage genGifFrameThumbBitmap(int index);
    // Frame min(index, last) composed as a frame bitmap, null without frames.
    // With saveCover, the cover frame's picture becomes the draft's cover for
    // kinds 1 and 2. The last two ints are not used. Render thread.
    QImage genGifFrameBitmap(int index, bool saveCover, bool watermark, int kind, int, int);
    // Frame frameIndex of the track timeline, without onion frames, scaled
    // to width x height (aspect ignored) when both are positive and differ;
    // the cover (the active frame) is saved as JPEG 95 when asked for kinds
    // 1 and 2. Null without a timeline. Render thread.
    QImage genAnimFrameBitmap(int frameIndex, bool saveCover, bool watermark, int kind, int width, int height);
    // The end of an animation export: the player may advance again and the
    // canvas shows its own frame. Render thread.
    void endAnimExport();
    // Set while an animation export renders frames; the frame-list player
    // holds still meanwhile.
    std::atomic<bool> animExporting{false};
    // The open draft holds animation data and the view has its timeline.
    bool isAnimationDraft();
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
    // The legacy frame model of the open draft as the frame edits use it;
    // the animation side implements it and guards its own data. Frames
    // travel as copies, with id, visible-layer map and background flag.
    class LegacyFrameModel {
    public:
        struct Added {
            int frameId = -1;
            int srcFrameId = -1;
            int index = -1;        // -1: nothing inserted (the id existed)
            uint64_t revision = 0; // the model's revision after the insert
            uint64_t thumbRevision = 0;
            class IOrvFrame* frame = nullptr;
        };
        struct Deleted {
            std::shared_ptr<class GifFrameData> removed; // null when nothing was removed
            int index = -1;
            uint64_t revision = 0;
            int selectedFrameId = 0; // the frame that became selected, 0 for none
            // The frame before the removed one (0: it was first), where an
            // undo puts it back; -1 when the model does not say.
            int precedingFrameId = -1;
        };
        struct ThumbMarks {
            uint64_t before = 0;
            uint64_t after = 0;
            QList<QPair<int, uint64_t>> thumbs; // frame id, its new thumbnail revision
        };
        virtual ~LegacyFrameModel() = default;
        // srcFrameId -1: after the selected frame; entry id -1: a new id.
        virtual Added addNewFrame(int srcFrameId, const class GifFrameData& entry) = 0;
        virtual QList<Added> addNewFramesAfter(int srcFrameId, const QList<class GifFrameData>& entries) = 0;
        virtual Deleted deleteFrame(int frameId) = 0;
        struct DeletedMany {
            QList<QPair<int, int>> removed; // frame id, its former index
            int selectedFrameId = 0;        // the frame to show afterwards, 0 for none
        };
        // Several frames in one change; a frame that is missing is left out.
        virtual DeletedMany deleteFrames(const QList<int>& frameIds) = 0;
        virtual void moveFrame(int fromIndex, int toIndex) = 0;
        virtual ThumbMarks markFrameThumbsChanged(const QList<int>& frameIds) = 0;
        // The new revision; unchanged without frames.
        virtual uint64_t bumpAllThumbs() = 0;
        virtual uint64_t revision() = 0;
        virtual int frameCount() = 0;
        virtual bool frameAt(int index, class GifFrameData& out) = 0;
        virtual bool frameById(int frameId, class GifFrameData& out) = 0;
        // Replace the map of the frame with the entry's; true when it changed.
        virtual bool setFrameVisibleLayers(int frameId, const class GifFrameData& entry) = 0;
        virtual bool setSelectedFrameBackground(bool visible) = 0;
        virtual int selFrameId() = 0;
        virtual void setSelFrameId(int frameId) = 0;
        virtual int coverPos() = 0;
        virtual int frameRate() = 0;
        virtual void setPlaying(bool playing) = 0;
        virtual void selectedFrameChanged(int frameId) { (void)frameId; }
        // What the host's frame slots read and set. The frame objects stay
        // valid until the view closes.
        virtual bool isPlaying() { return false; }
        virtual void setFrameRate(int rate) { (void)rate; }
        virtual void setCoverPos(int index) { (void)index; }
        virtual QList<class IOrvFrame*> frameObjects() { return {}; }
        // The live frame object of the list (a retired one is not).
        virtual bool containsFrame(class IOrvFrame* frame) { (void)frame; return false; }
        virtual uint64_t thumbRevisionOf(int frameId) { (void)frameId; return 0; }
    };
    // The frame at a position of the frame list composed at canvas size as
    // an export frame is, without cover or watermark; null outside the list
    // or when reading back fails. Render thread.
    QImage renderFrameImage(int position);
    // The frame list model the view makes with its paint context and deletes
    // as it closes; both on the render thread.
    void createLegacyFrameModel();
    void releaseLegacyFrameModel();
    // A copy of the frame list's records taken under the model's lock; false
    // without a model. Any thread.
    bool copyLegacyFrames(class GifAllFrameData* out);
    // The opened draft's stored frame list (null: none), then with reset no
    // frames but the stored rate and cover (a repair rebuilds the frames).
    // Render thread.
    void restoreLegacyFrames(const class GifAllFrameData* stored, bool reset);
    // Makes the model the view's and routes collectVisibleLayerInfo to it;
    // null removes it. Render thread.
    void installLegacyFrameModel(std::shared_ptr<LegacyFrameModel> model);

    // Frame list edits; render thread. Undo and replay pass record false.
    // The new frame's id, or -1 when nothing was inserted.
    int addNewFrame(int canvasKey, int srcFrameId, int frameId, const QMap<QString, class VisLayerInfo>& visible,
                    bool bgVisible, bool record);
    void addNewFrameFromCurrentLayers(int canvasKey, int srcFrameId, const QList<class AddFrameAction*>* actions,
                                      bool record, bool flag);
    void addFramesFromLayersV1(int canvasKey, int srcFrameId, const QList<AddFrameAction*>* actions, bool record);
    void deleteFrame(int canvasKey, int frameId, int arg, bool record);
    void moveFrame(int canvasKey, int fromIndex, int toIndex, bool alreadyMoved, bool record);
    // A copy of the frame made current, or null when there is no such frame.
    std::shared_ptr<GifFrameData> selectLegacyFrame(int frameId);
    void applyFrameVisibility(const GifFrameData& frame, bool notify);
    void setLayerVisibleInAllFrames(int canvasKey, const QString& layerId, bool visible, bool record);
    void rebuildLegacyFrames(int canvasKey, const QString& layerId, const QList<int>& frameIds, bool visible,
                             bool record);
    void refreshFrameBackground();
    bool differsFromSelectedFrame(int frameId);
    // New thumbnails for the frames that show the item, or the listed ones.
    void markLegacyFramesChanged(LayerOrGroupItem* item);
    void markLegacyFramesChanged(const QList<int>& frameIds);
    // After a regrouping every frame's thumbnail is outdated.
    void markAllLegacyFramesChanged();
    // The frames of every registered item of the key named by the records.
    void markLegacyFramesChanged(int key, const ClipMaskInfos& records);
    void notifyFrameListChanged(int frameId);
    void notifyLegacyFrameChanges(const QList<struct OrvLegacyFrameChange>& changes, uint64_t baseRevision,
                                  uint64_t revision);
    // Host installs of the frame event callbacks; a copy is kept, null
    // removes. Any thread.
    void setLegacyFrameEventCallbackV2(const struct OrvLegacyFrameEventCallbackV2* callback);
    void setLegacyFrameEventCallback(const struct OrvLegacyFrameEventCallback* callback);

    // Wiggly drafts: the frame cycle of the three line copies.
    void startPlayWigglyAnim();
    // One tick on the async-call thread: queues the advance, re-arms itself.
    void playWigglyAnimInTimer(int intervalMs, int frameId);
    // The queued advance; render thread.
    void advanceWigglyFrame();
    bool checkWigglyLayers();
    // The tick interval of a frame rate; a rate below 1 counts as 1.
    static int wigglyIntervalMs(int frameRate);

    // Filter mode; render thread. The parameters travel packed: one of
    // FilterAction's parameter records in an Any.
    // The begin job: null or an unregistered item filters the active item.
    void beginFilterMode(int key, LayerOrGroupItem* item);
    // The set job. Parameters the type cannot take leave the mode as it was.
    void setFilterParams(int key, bool preview, bool penMode, int type, const google::protobuf::Any& params);
    // The type's record unpacked from packed and packed again (defaults for
    // a value of another record type); null when the type takes none.
    static std::shared_ptr<google::protobuf::Any> makeFilterParams(int type, const google::protobuf::Any* packed);
    static bool isBoundsChangingFilter(int type);
    void clearFilterStrokeLayer();
    void runFilterPreview(LayerOrGroupItem* item, int type, std::shared_ptr<google::protobuf::Any> params);
    void refreshFilterPreview();
    bool renderFilterToAssist(LayerOrGroupItem* item, int type, const google::protobuf::Any& params,
                              const OrvRect* rect);
    // False when the type has no pass or its pass could not draw.
    bool runFilterPass(int key, OrvCanvas* target, int blendMode, OrvCanvas* source, bool wholeTarget, int type,
                       const google::protobuf::Any& params, int penKind, bool penTool, const OrvRect* rect);
    bool endFilterMode(int key, bool apply, bool record);
    bool endSettingFilter(const google::protobuf::Any* action, bool inLayerMask, bool penMode, int key, bool apply,
                          bool record);
    void prepareFilterReplay(LayerOrGroupItem* item, bool inLayerMask, int type, const google::protobuf::Any& params,
                             bool penMode);
    void applyFilterAction(int key, LayerOrGroupItem* item, bool inLayerMask, int type,
                           const google::protobuf::Any& params, int penKind, bool penTool, const OrvRect* rect);

    // Centre handle input of the dispersion and perspective-blur filters;
    // true when the event was used.
    bool handleFilterCentre(const class OrvTouchEvent* event, bool lastOfBatch);
    // Draws the handle onto the bound framebuffer in view pixels, with the
    // filter tool on; the render pass calls it after the tool overlays.
    void drawFilterCentre();
    // The handle's icon texture; 0 when it cannot be loaded.
    GLuint filterCentreTexture();
    void moveFilterCentre(float viewX, float viewY);

    // Steps of the filter end; render thread.
    int filterPenKind(int key);
    // Content bounds of the output; a mask's as the mask it becomes.
    bool measureFilterOutput(OrvCanvas* target, bool mask, OrvRect& out);
    // bound: the pixels saved for undo and written; content: the target's
    // content rect after. False when the output could not be measured.
    bool filterRects(OrvCanvas* canvas, bool penMode, bool mask, OrvRect& bound, OrvRect& content);
    bool recordFilterStep(const google::protobuf::Any* action, int key, LayerOrGroupItem* target, OrvCanvas* canvas,
                          bool penMode, bool inLayerMask, const OrvRect& bound);
    // Leaves the mode: state, assist layers and (when asked) the host.
    void finishFilterMode(int key, bool tellHost);
    // One pass over a scratch copy of target into the assist's output.
    bool filterFromCopy(int key, LayerOrGroupItem* item, OrvCanvas* target, int blendMode, bool wholeTarget,
                        int type, const google::protobuf::Any& params, int penKind, bool penTool,
                        const OrvRect* rect);

    // Legacy frame state. The model's id of the selected frame lives there.
    std::shared_ptr<LegacyFrameModel> legacyFrames; // render thread
    std::function<void(bool)> frameListHook;        // told after adds and deletes
    class OrvPaint* paintInterface = this;         // handed to the V2 callback: the view is the interface
    std::mutex frameEventMutex;                     // guards the four below
    std::shared_ptr<const OrvLegacyFrameEventCallbackV2> frameEventsV2;
    uint64_t frameEventsV2Generation = 0;
    std::shared_ptr<const OrvLegacyFrameEventCallback> frameEvents;
    uint64_t frameEventsToken = 0;

    // Wiggly playback.
    bool wigglyPlaying = false;
    int32_t wigglyFrameIndex = 0;
    std::atomic<bool> wigglyPaused{false}; // raised by the image export while it renders
    int64_t wigglyStampMs = 0;
    std::function<bool()> draftReplayState;  // the draft info's replay-state flag; null: off
    std::function<void()> onWigglyDrawCleared; // the draft side clears wigglyDraw

    // Filter mode.
    LayerOrGroupItem* filterItem = nullptr;
    int32_t filterType = 0;
    bool filterOpen = false; // pen mode
    std::shared_ptr<google::protobuf::Any> filterParams; // null: no parameters yet
    float filterPoint[2] = {0, 0};
    bool filterBrushed = false;
    int32_t filterSteps = 0;
    float filterDragOffset[2] = {0, 0};
    int32_t strokeState = 0;
    // Undo and redo of one brushed-filter stroke on the filter stroke layer,
    // on the current canvas key while a filter is open.
    void undoFilterDraw();
    void redoFilterDraw();
    std::atomic<int32_t> mFilterUndoRedoCount{0}; // filter-draw steps waiting for their data files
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

    // --- Frame layer helpers of the animation model (anim/OrvGLView_animLayers.cpp) ---
    // Render thread. A layers frame content builds its group between
    // (true, temporary) and (false, false); the flags pick the refusal toast.
    void setFrameGroupBuildState(bool building, bool temporary);
    // Recreates the record's layer or group, with everything nested below a
    // group, in the current key and loads their pixels from the draft's
    // layer files. Render thread.
    void restoreLayerFromInfo(LayerInfo* info);
    // Ensures frameCompositeLayer at the canvas size; a new layer after a
    // resize. Render thread.
    void prepareFrameCompositeLayer();
    // Renders only the items and their descendants into target; with tint,
    // items before beforeCount take the host's onion "before" colour and the
    // rest its "after" colour. An empty list clears target. Render thread.
    void compositeItemsIntoLayer(Layer* target, const QList<LayerOrGroupItem*>& items, bool tint, int beforeCount);
    // Whether the layer groups of lists fit under the layer limit of the
    // current key; when they do not, shows the refusal toast the frame-group
    // flags choose and answers false. Always true for replay drafts. The
    // copy and paste of frame contents and tracks ask it before they copy.
    bool checkFrameLayerBudget(const QList<class FrameContentList*>& lists);

    // --- Layer count and insertion (OrvGLView_layerInsert.cpp) ---
    static std::atomic<int32_t> maxLayerCount; // 15000 until a draft opens
    // The version new layers of a tree edit are recorded with.
    static constexpr int kTreeEditVersion = 1;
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
    // The animation side's onion-skin canvases counted as layers (2 on an
    // animation draft with its controller; asking also refreshes the onion
    // skin). Not installed until the animation side exists: counts 0.
    std::function<float()> onionLayerUnits;

    // --- Track timeline of an animation draft (frames/OrvGLView_timeline.cpp) ---
    // Takes the draft's timeline: the context's link to it, its audio slice
    // functions, the layer manager's frame mode and the onion allowance; then
    // activates its active track and frame. Render thread.
    void initAnimController();
    // While the timeline has no track: its first track with one picture
    // frame at frame 0, so that drawing can start at once; with group ids,
    // one frame for each of those frame groups instead. Not undoable.
    // Whether the timeline has a track with a frame.
    bool addDefaultTrack(const QStringList& frameGroupIds = {});
    // The frame groups the draft's records name and the layer manager
    // holds, in record order.
    QStringList frameGroupIdsInTree();
    // The controller's audio slice functions over the context's slices.
    void installTimelineAudio();
    // --- The draft's audio (engine/paint/frames/OrvGLView_audio.cpp) ---
    // The view's decoder and mixer over the engine's PCM caches, made at
    // first use (the folders too); any thread. Destroyed stopped and reset.
    class AudioMixer* mixer();
    struct AudioMixerDeleter {
        void operator()(class AudioMixer* mixer) const;
    };
    std::unique_ptr<class AudioMixer, AudioMixerDeleter> audioMixer;
    std::mutex audioMixerMutex; // guards the making of audioMixer
    // Render thread, at a draft's opening: the stored slices become the
    // view's (once per view), audio files no known slice names are cleaned
    // from the draft's audio folder with their PCM caches, and every slice
    // is decoded again.
    void prepareAudioTrackSlices();
    // The draft's "audios" folder, stored as the context's audio folder;
    // empty without a draft.
    QString draftAudioDir();
    // One decoded wave segment of slice: into the view's wave table and the
    // slice's waves; the slice's total length and peak follow it.
    void addDecodedSliceWave(class OrvAudioTrackSlice* slice, class IOrvAudioWave* wave, float peak,
                             double totalSeconds);
    // How a save stores one slice.
    void installAudioSaveLink();
    // Ends the timeline before the layer tree goes; the context's link first.
    void releaseAnimController();
    // Shared with the draft's records, which made it.
    std::shared_ptr<AnimController> animController;
    // The animation side drops its frame clipboard when it refers to the
    // item of this id (undo of an added layer or group). Not installed yet.
    std::function<void(const QString& itemId)> discardAnimPasteOf;

    // --- Timeline operations (frames/OrvGLView_animNotify.cpp, OrvGLView_animTracks.cpp,
    // OrvGLView_animFrames.cpp). Render thread. key: the current canvas key;
    // userId: the engine's user; ver: the record version the view interface holds. ---
    // The host hears of tracks, frames and the active frame only while no
    // replay plays, the draft is loaded, not being repaired, and animated.
    bool animNotifyAllowed() const;
    void animNotifyTrackChanged(const QString& trackId, bool onlyAttr);
    void animNotifyActiveFrameChanged();
    // Index -1: the active track's current content, plus the frame after it.
    void animNotifyFrameChanged(QString trackId, int frameIndex);
    void animRefreshAllFrames();
    // Render thread: every frame's picture dropped and every frame reported
    // changed, so that the host asks for each picture again.
    void animNotifyEveryFrameChanged();
    void animTouchActiveFrame();
    bool animSetActiveFrame(int frameIndex, QString trackId);
    void animRunFillInFrame(bool compose, int key, int userId, int composeType, int frameIndex,
                            const std::function<void()>& fill);
    void animSyncOnionSkinSettings();
    // The first track of a new animation draft's timeline, not undoable.
    void animCreateTimeline(int width, int height, int frameRate, float totalSeconds);
    // The animation side's hooks on the view and the draft saver.
    void installTimelineHooks();

    class Track* animAddTrack(int key, int userId, int ver);
    void animDeleteTrack(int key, int userId, const QString& trackId, int countTransfer, int ver);
    void animCutTrack(int key, int userId, const QString& trackId, int ver);
    void animCopyTrack(const QString& trackId);
    void animCopyAndPasteTrack(int key, int userId, const QString& trackId, int ver);
    void animMoveTrack(int key, int userId, int from, int to);
    void animRecordTrackMove(int key, int userId, int startIndex, class Track* track, const QString& startFrontId,
                             int ver);
    void animSetTrackName(int key, int userId, const QString& trackId, const QString& name, int ver);
    void animSetTrackEnable(int key, int userId, const QString& trackId, bool enable, int ver);
    void animSetTrackAlpha(int key, int userId, const QString& trackId, float startAlpha, float alpha, bool commit);
    void animDeleteTrackPos(int key, int userId, const QString& trackId, int frameIndex, int ver);

    // The registered track of trackId, else the active track; null when
    // neither is alive.
    class Track* animTrackOrActive(const QString& trackId);
    // The new list, or null when nothing was placed.
    class FrameContentList* animAddFrame(int key, int userId, int frameIndex, const QString& trackId,
                                         const QString& contentId, const QString& s1, const QString& s2, int ver,
                                         int span);
    void animCommitPendingFrame(int key, int userId);
    void animAddFramePos(int key, int userId, const QString& trackId, int frameIndex, int count, int ver);
    void animDeleteFramePos(int key, int userId, const QString& trackId, int frameIndex, int ver);
    void animDeleteFrames(int key, int userId, const QList<class FrameContentList*>& contents, int ver);
    void animCutFrames(int key, int userId, const QList<class FrameContentList*>& contents, int ver);
    void animCopyFrames(const QList<class FrameContentList*>& contents);
    void animCopyAndPasteFrames(int key, int userId, const QList<class FrameContentList*>& contents,
                                const QString& trackId, int frameIndex, int ver);
    void pasteAnimContentOrTrack(int key, int userId, const QString& trackId, int frameIndex, int ver);
    struct FrameContentListResizeResult animChangeFrame(int key, int userId, class Track* track,
                                                        class FrameContentList* content, int direction, int delta);
    void animRecordFrameChange(int key, int userId, class Track* track, class FrameContentList* content,
                               int direction, int total, const struct FrameContentListResizeResult& firstResult,
                               int ver);
    bool animMoveFrame(int key, int userId, class FrameContentList* content, const QString& targetTrackId,
                       int targetFrame, int ver);
    // markModified, the whole canvas of key as the render-assist rect, render.
    void animFinishEdit(int key);

    // --- Sound frames of the timeline (frames/OrvGLView_animSound.cpp). The
    // slice lists and the wave cache are the context's, under its audioMutex. ---
    // The wave cache: segments decoded from each audio file. Any thread.
    void animAddSliceWave(const QString& key, class IOrvAudioWave* wave);
    // A missing key is entered empty.
    QList<class IOrvAudioWave*> animGetSliceWaves(const QString& key);
    // The controller's functions for its sound frames: the slice of a uid
    // among the view's slices; taking a slice out of the lists (with record,
    // an undo step of a copy of it); a copy placed in the list with its undo
    // step.
    OrvAudioTrackSlice* animFindAudioSlice(const QString& uid);
    bool animDeleteAudioSlice(OrvAudioTrackSlice* slice, bool record);
    OrvAudioTrackSlice* animCopyAudioSlice(OrvAudioTrackSlice* source);
    // Largest index among the view's slices plus one (0 for none).
    int animNextSliceIndex();
    // A sound frame for slice on the track (else the active track) at
    // frameIndex, one undo step with the slice's audio record that the caller
    // filed just before. The new frame, or null.
    class FrameContentList* animAddSoundFrame(int key, int userId, int frameIndex, const QString& trackId,
                                              const QString& contentId, OrvAudioTrackSlice* slice, int ver);
    // Makes, records and places one sound frame; span 0 takes the slice's
    // length. Null when nothing was placed.
    class SoundFrameContentList* animCreateSoundFrameContent(int key, int userId, int frameIndex,
                                                             const QString& contentId, OrvAudioTrackSlice* slice,
                                                             int span, class Track* track, int ver);
    // Splits a sound frame and its slice at splitFrame; true when split.
    bool animSeparateSoundFrame(int key, int userId, class FrameContentList* content, int splitFrame);
    // Any thread: out of the pending slices when placed or remove; with
    // remove also out of the view's slices.
    void animRemoveAudioSlice(OrvAudioTrackSlice* slice, bool remove);
    // The sound output of playback, made on first use. Used on the async-call
    // thread only.
    class AudioPlayer* audioPlayer();
    struct AudioPlayerDeleter {
        void operator()(class AudioPlayer* player) const;
    };
    std::mutex audioPlayerMutex;
    std::unique_ptr<class AudioPlayer, AudioPlayerDeleter> pcmPlayer;
    // --- (insertion: further declarations) ---

    // --- Clipping masks (OrvGLView_layerClip.cpp) ---
    // Replay form with a clipping action, else the user form on item. False
    // only when the user form is refused.
    bool layerClipMask(int key, int userId, int frameId, const google::protobuf::Any* packed,
                       const class ClipMaskAction* clip, bool undo, LayerOrGroupItem* item, bool set, bool record,
                       bool countTransfer, int version);
    // The animation side's: the legacy frames holding these items changed,
    // and the timeline's frames changed (empty track, index -1). Not
    // installed until the animation side exists.
    std::function<void(const QStringList& itemIds)> legacyFramesOfItemsChanged;
    std::function<void()> timelineFramesChanged;
    // --- (clipping: further declarations) ---

    // --- Copying and deleting (OrvGLView_layerCopy.cpp, OrvGLView_layerDelete.cpp) ---
    LayerOrGroupItem* copyLayer(int key, int userId, int frameId, const QString& newId, LayerOrGroupItem* source,
                                bool select, bool record, int version, bool countTransfer);
    LayerOrGroupItem* copyGroup(int key, int userId, int frameId, QMap<QString, QString>& idMap,
                                LayerOrGroupItem* source, bool select, bool record, bool countTransfer,
                                bool deletePartialCopy, int version);
    // restore: the clipping records undo and redo hand in, may be null.
    ClipMaskInfos deleteLayer(int key, int userId, int frameId, const ClipMaskInfos* restore, bool adjustClip,
                              bool undoSide, LayerOrGroupItem* item, bool notify, bool checkRules,
                              bool countTransfer, bool checkLock, int version);
    bool deleteGroup(int key, int userId, int frameId, LayerOrGroupItem* group, const ClipMaskInfos* restore,
                     bool undoSide, bool notify, bool checkRules, bool countTransfer, bool checkLock, int version);
    bool deleteMultiItems(int key, int userId, int frameId, const QList<LayerOrGroupItem*>& items, bool record,
                          bool countTransfer, bool checkLock, int version);
    // The recursive group copy: source copied under parent at position with
    // clipGroupId for the copy; a partial copy comes back with success false.
    LayerOrGroupItem* copyGroup(int key, int userId, int frameId, QMap<QString, QString>& idMap,
                                LayerOrGroupItem* source, LayerOrGroupItem* parent, int clipGroupId, int position,
                                bool select, bool record, bool countTransfer, bool* success, int version);
    // Sets each listed item to the record's old clipping (undoSide) or new
    // one; records of missing items, and of groups unless groupsToo, are skipped.
    void applyClipRecords(int key, const ClipMaskInfos& records, bool undoSide, bool groupsToo);
    // The part of a plane's content rect its undo data covers: grown to whole
    // pixels and cut to the canvas; empty when there is nothing to keep.
    static OrvRect deletedPlaneArea(const OrvRect& content, const OrvCanvas& canvas);
    // Names one data file per plane of the items (a group's mask; a layer's
    // pixels, then its mask) and saves each plane's content, keeping the
    // content rects as the fragment's pre-edit rect list.
    bool saveDeletedPlanes(class ActionFragment* fragment, const QList<LayerOrGroupItem*>& items);
    // --- (copying and deleting: further declarations) ---

    // --- Moving, grouping, reordering (OrvGLView_layerMove.cpp, OrvGLView_layerGroup.cpp,
    // OrvGLView_layerReorder.cpp) ---
    // Changes nothing when the target is not a group or the root, lies inside
    // a moved item, or (with checkLimit) the layer budget is short.
    void moveItems(int key, int userId, int frameId, QList<LayerOrGroupItem*> items, LayerOrGroupItem* targetParent,
                   int targetIndex, bool record, bool countTransfer, bool notify, bool adjustClip,
                   struct MoveDescription* description, int version, bool checkLimit);
    // Wraps the items in a new group where the selection stood; false when
    // refused (no items, active item not listed, layer limit) or when no
    // group could be made.
    bool moveItemsToNewGroup(int key, int userId, int frameId, const QString& groupId,
                             const QList<LayerOrGroupItem*>& items, bool record, bool countTransfer, int version);
    // A new group at index of parent (null: the root) holding the items.
    LayerOrGroupItem* newGroupWithItems(int key, int userId, int frameId, const QString& groupId,
                                        const QList<LayerOrGroupItem*>& items, LayerOrGroupItem* parent, int index,
                                        bool record, bool countTransfer, int version, bool checkLimit);
    // Puts the group's children where the group stood and deletes it.
    bool releaseGroup(int key, int userId, int frameId, LayerOrGroupItem* group, bool record, bool countTransfer,
                      bool checkLock, int version, bool checkLimit);
    // Moves the root's child at from to to by neighbour swaps, then applies
    // the reorder record's clipping values (old ones when undo is set).
    void reorderLayer(int key, int userId, int frameId, const google::protobuf::Any* packed,
                      const class ReorderLayerAction* reorder, bool undo, int from, int to, bool recordedForm,
                      bool record, bool countTransfer, int version);
    // --- (moving and grouping: further declarations) ---

    // --- Merging, flipping, stamping (OrvGLView_layerMerge*.cpp) ---
    // Merges source into the layer below it (or into target when given).
    // With a recorded action (redo, replay) its clipping changes are applied:
    // old values when undo is set, else new ones.
    bool mergeLayerDown(int key, int userId, int frameId, const class MergeLayerDownAction* recorded, bool undo,
                        Layer* source, Layer* target, int mergeVersion, bool withoutEffect, bool record,
                        bool countTransfer, bool checkLock, int version);
    // Folds the items (layers and groups) into their first layer.
    bool mergeItemsV2(int key, int userId, int frameId, const QList<LayerOrGroupItem*>& items, bool record,
                      bool countTransfer, bool checkLock, int version);
    // One level of the first-version merge composition; returns the index of
    // the last item consumed. excludedClips holds (parent, clip group id) of
    // hidden clipping bases: clip group ids are unique only among siblings.
    int mergeComposeV1(int key, int start, bool inGroup, QList<LayerOrGroupItem*>& stack, int groupIndex,
                       Layer* target, OrvCanvas* targetCanvas, OrvCanvas* scratch,
                       const QList<LayerOrGroupItem*>& parents, const QList<LayerOrGroupItem*>& allItems,
                       QList<LayerOrGroupItem*>& excludedGroups,
                       QList<std::pair<LayerOrGroupItem*, int>>& excludedClips, int createVer, OrvRect& unionRect,
                       bool singleSubtree, Layer* mergeTarget);
    // flipType 0 mirrors left to right, else top to bottom; an empty layer
    // id flips the whole canvas.
    void flipCanvas(int key, int userId, int frameId, bool record, const QString& layerId, bool countTransfer,
                    int flipType, bool checkLock);
    // Stamps the composed picture into a new layer above the source item
    // (the active item when sourceId is empty); sourceId receives its id.
    void mergeAllToNewLayer(int key, int userId, int frameId, const QString& newId, QString& sourceId, bool record,
                            bool countTransfer, bool showToast, int version);
    // The first-version merge of selected items, kept for older records.
    bool mergeItems(int key, int userId, int frameId, const QList<LayerOrGroupItem*>& items, bool record,
                    bool countTransfer, bool checkLock, int version);
    // --- (merging: further declarations) ---

    // --- Layer masks (OrvGLView_layerMask*.cpp) ---
    // Render thread. The item is looked up by id in the key; a group's mask is
    // the group's, else the layer's. Every call ends by telling the host and
    // the legacy frames about the item; undo, redo and replay pass record
    // false. push is the transfer-count flag of the recorded step.
    void addLayerMask(int key, bool checkLimit, const QString& id, int userId, int frameId, int push, bool record,
                      bool activate);
    void clearLayerMask(int key, int userId, int frameId, const QString& id, int push, bool record);
    void reverseLayerMask(int key, int userId, int frameId, const QString& id, int push, bool record);
    void setLayerMaskOpened(int key, int userId, int frameId, const QString& id, bool stopped, int push,
                            bool record);
    void deleteLayerMask(int key, int userId, int frameId, const QString& id, int push, bool record);
    // Layers only: multiplies the pixels by the mask (also a switched-off
    // one) and removes the mask.
    void applyLayerMaskToLayer(int key, int userId, int frameId, const QString& id, int push, bool record);

    // --- Attributes, renames, statistics (OrvGLView_layerAttr*.cpp) ---
    void updateLayerStatistics();
    // Render thread. Recording on for the user, off for undo, redo and replay.
    void changeLayerOpacity(int key, int userId, LayerOrGroupItem* item, float opacity, float opacityBefore,
                            bool record, int frameId, bool countTransfer, bool rebuildFrameLayers, bool force);
    void changeLayerBlendModel(int key, int userId, int frameId, LayerOrGroupItem* item, int mode, int oldMode,
                               bool record, bool countTransfer);
    // Showing an item also shows every hidden group above it.
    void layerOrGroupHideShow(int key, int userId, LayerOrGroupItem* item, bool hide, bool record, int frameId,
                              bool countTransfer, bool secondForm);
    // First form, kept for replays of old drafts: parents stay as they are.
    void layerHideShow(int key, int userId, Layer* layer, bool hide, bool record, int frameId, bool countTransfer);
    // Unlocking an item also unlocks every locked group above it.
    void lockLayerOrGroupItem(int key, int userId, int frameId, LayerOrGroupItem* item, bool lock, bool record);
    void lockLayerAlpha(int key, int userId, int frameId, Layer* layer, bool lock, bool record, bool countTransfer,
                        bool secondForm);
    void clearLayer(int key, int userId, int frameId, Layer* layer, bool record, bool countTransfer, bool checkLock);
    // Every layer of the key, as jitter drafts clear.
    void clearLayerContent(int key, int userId, int frameId, bool record, bool countTransfer);
    // Replay form: colour is the new ARGB colour.
    void changeBgColor(int key, int userId, int frameId, int color, bool record, bool countTransfer);
    // User form: a pick records once, from the colour before its first step.
    void changeBgColor(int key, int userId, int frameId, int colorBefore, int color, bool record, bool countTransfer);
    void changeBgVisible(int key, int userId, int frameId, bool hide, bool record, bool countTransfer,
                         bool secondForm);
    uint32_t backgroundColor() const;
    bool backgroundHidden() const;
    void renameLayer(int key, int userId, const QString& id, const QString& name, bool record, bool secondForm);
    // The tag colour of a registered item and of everything below it; with
    // record, kept in the process (no undo step).
    void changeLayerTagColor(int key, int userId, int frameId, LayerOrGroupItem* item, int color, bool record);
    void renameGroup(int key, int userId, LayerOrGroupItem* group, const QString& name, bool record,
                     bool secondForm);
    // Unknown ids are skipped. Nothing is recorded.
    void setItemsLock(int key, const QStringList& ids, bool locked);
    void setItemsVisible(int key, int frameId, const QStringList& ids, bool visible);
    // The end of an opacity drag: closes the drag's one record.
    void recordOpacityChange(int key, int userId, int frameId, LayerOrGroupItem* item, float startOpacity,
                             bool countTransfer);
    // The open draft's statistics records, kept alike; set by the draft side,
    // null while no draft is open.
    class DrawData* openDraftData = nullptr;
    class ExportDraftInfo* openDraftInfo = nullptr;
    // --- (attributes: further declarations) ---

    // --- Canvas resize (resize/OrvGLView_resize*.cpp) ---
    // Render thread. Checks the change-canvas frame against the size limits
    // and applies it for the current tool (17 crop, 18 scale); false, with a
    // toast, when refused.
    bool applyChangeCanvas();
    // One resize of every layer, layer mask and group mask of the key, all or
    // nothing: false with the tree untouched when the change is invalid or a
    // canvas cannot be made. record files one undo step holding the
    // pre-resize pixels.
    bool changeCanvasSize(int key, int userId, const struct CanvasSizeChangeRet& change, bool record, bool transfer,
                          bool replaying);
    // Undo (isUndo) or redo of a recorded resize from the step's data files;
    // rate types are DrawData::CanvasRateType values.
    bool redoUndoChangeCanvasSize(int key, class ActionFragment* fragment, const CanvasSizeChangeRet& change,
                                  bool isUndo, int redoRateType, int undoRateType, bool replaying);
    // Pointer handling of the mode, for the last event of a merged batch.
    void handleChangeCanvas(const class OrvTouchEvent* event);
    // Snaps a proposed frame in place and sets the guide flags.
    void snapChangeCanvasFrame(float& left, float& top, float& right, float& bottom);
    // What the resize needs of its neighbours; each part is skipped unset.
    struct ResizeLinks {
        // The mirror centre and vanishing points: x' = sx x + dx, y' = sy y + dy.
        std::function<void(float sx, float sy, float dx, float dy)> moveGuides;
        // The draft's info record: the new size and rate type; unset, the
        // open draft's own record takes them.
        std::function<void(int width, int height, int rateType)> storeCanvasSize;
        // Saves every layer at once after a recorded resize.
        std::function<void()> saveCanvasSizeChange;
        // The host's onChangeCanvas (frame width, height, keep-ratio, snap).
        std::function<void(int width, int height, bool keepRatio, bool snap)> onChangeCanvas;
        // dp to device pixels; unset, 1:1.
        std::function<float(float dp)> dp2px;
    };
    ResizeLinks resizeLinks;
    std::atomic<bool> resizeActive{false};
    // Frame left, top, right, bottom in canvas pixels, then the keep-ratio
    // and snap flags.
    float resizeRect[4] = {0, 0, 0, 0};
    bool resizeKeepRatio = false;
    bool resizeSnap = false;
    int32_t resizeAnchor = -1;
    // Press ratio, then the press frame.
    float resizeValues[5] = {0, 0, 0, 0, 0};
    int32_t resizeMask = 63;
    bool resizeDirty = false; // size changed by undo or redo, not saved yet
    int32_t canvasRateType = 7;
    // Render thread: the change-canvas mode drawn in place of the normal
    // frame: the content (stretched into the frame when scaling), the frame
    // with its thirds and handles, and the snap guides while dragging.
    void renderChangeCanvas();
    // The production links of the resize: the draft's info record, the
    // host's onChangeCanvas and the display's dp scale.
    void installResizeLinks();

    // --- Background paper and reference layer (view/OrvPaintView_*.cpp) ---
    // Makes `paper` the draft's paper when it differs from the current one
    // (null: none) and repaints; with record, files one paper change from
    // `before` when the two differ. Render thread.
    void changeBgPaper(int key, int userId, int frameId, const class BackgroundPaper* before,
                       const class BackgroundPaper* paper, bool record, bool counted);
    // The draft's current paper; null when it has none.
    const class BackgroundPaper* currentBgPaper() const;
    // Toggle: the current reference layer's id (or an empty one) clears the
    // reference, any other id becomes it. Answers whether one is set now.
    bool changeReferLayer(int key, int userId, int frameId, const QString& id, bool record, bool counted,
                          bool notify);
    // Makes `id` the reference layer (empty: none) without recording.
    void setReferLayerId(const QString& id, bool notify);

    // --- Opening a draft (engine/paint/draft/OrvGLView_open*.cpp) ---
    // IO thread: opens context->draft by its open kind; the outcome is the
    // paint context's load-error text and draftLoaded.
    void initDraft_called_by_iothread();
    // IO thread: reads the records of a stored draft, sizes the canvas and
    // restores its layers. mode 1 opens, -1 comes from a repair.
    void openStoredDraft_called_by_iothread(int mode);
    // IO thread: the blank canvas of a new draft; false when the opening
    // stopped before the canvas was tried (no draft log entry then).
    // A new draft from a PSD file: the import writes the draft's files, which
    // then open like a stored draft. False when the user stopped it after
    // the import succeeded (no draft-log entry then).
    bool openPsdDraft_called_by_iothread(const QString& psdPath);
    bool openBlankCanvas_called_by_iothread();
    // IO thread: prepares a stored draft for replay; the rebuild itself is
    // the replay's.
    void loadDraft_called_by_iothread(bool fromReplay);
    // IO thread: setDraftSize on the render thread; false when the job did
    // not run or a canvas could not be made (load-error text set). Its time
    // counts as runOpenStep's timedStep.
    bool setDraftSize_partial_called_by_ioThread(int width, int height, int rateType, int timedStep = -1);
    // Render thread. workStep 0 runs all seven steps, 1 to 7 one of them;
    // false when a canvas could not be allocated.
    bool setDraftSize(int width, int height, int rateType, bool unused, int workStep);
    // Render thread: the background of the current document record; with
    // record, one undoable step.
    void setCanvasBackground(int canvasKey, bool lightTable, float lightTableOpacity, bool hidden, uint32_t bgColor,
                             const class BackgroundPaper* paper, bool record);
    // The brush manager's runtime anti-aliasing brush is hidden on pixel
    // canvases; the brush manager installs aaBrushHider.
    void hideAaBrushForPixelCanvas();
    std::function<void()> aaBrushHider;
    // IO thread: rebuilds the layer trees of the open draft from its records
    // and layer pixel files, then ends the opening.
    void recoverDraft_called_by_iothread();
    // The compression argument of the layer pixel files: 0 uncompressed,
    // else by the draft's stored compression type.
    static int layerFileZipType(const ExportDraftInfo& info);
    // IO thread. 0 restored or nothing to restore; -1 damaged section, -2
    // empty section, -3 short mask section, -4 short pixel section, -5
    // cancelled or unreadable legacy data, -6 stored size differs from the
    // canvas, -7 file name refused, -8 a render-thread step did not run.
    int restoreLayerContent(LayerOrGroupItem* item, bool mask, const QString& layersFolder, const QString& id,
                            int zipType, bool contentRectFlag);
    // The file work of restoreLayerContent for one canvas; legacy whole-canvas
    // RGBA files are read only where legacyAllowed (layer pixels, selection).
    // With make, the canvas is the one make answers (null: none) in the
    // render step that fills it, and make runs even when the file cannot be
    // used. fileMissing, when given, is set to whether no file with bytes
    // stands at the file name's place.
    using CanvasMaker = std::function<OrvCanvas*()>;
    int restoreCanvasContent(OrvCanvas* canvas, bool mask, bool legacyAllowed, const QString& layersFolder,
                             const QString& fileName, const QString& name, bool flipX, bool flipY, int zipType,
                             bool contentRectFlag, const CanvasMaker& make = {}, bool* fileMissing = nullptr);
    // A canvas being filled from its file and what its record says of it.
    struct StoredCanvas {
        OrvCanvas* canvas;
        bool mask;
        QString name;
        bool flipX;
        bool flipY;
        bool contentRectFlag;
        std::function<OrvCanvas*()> make; // render thread; makes the canvas instead
        mutable bool made = false;
        mutable OrvCanvas* madeCanvas = nullptr; // what make made
    };
    // IO thread: the file at path, from the files read ahead or read now;
    // streamed when it tiles its canvas at that many bytes a pixel.
    std::unique_ptr<DecodedLayerFile> takeLayerFile(const QString& path, int wholeBytesPerPixel);
    // IO thread: the results of restoreLayerContent for a layer pixel file
    // and for a legacy whole-canvas file.
    int uploadLayerFile(const StoredCanvas& stored, DecodedLayerFile& file);
    // The same for a streamed file: its bands go up into the canvas's
    // storage as they are unpacked, in the one render-thread step. -9 when
    // the bands did not all go up: the canvas (made when it was to be) holds
    // part of the file, which the caller reads again in sections.
    int uploadStreamedFile(const StoredCanvas& stored, DecodedLayerFile& file);
    int restoreLegacyFile(const StoredCanvas& stored, const QString& path, int zipType);
    // IO thread: one render-thread step that makes the canvas when it is to
    // be made, runs upload on it, then flips it
    // as its record asks and marks it unmodified when something was uploaded
    // or the result is 0. False when the step did not run.
    bool finishStoredCanvas(const StoredCanvas& stored, int result, bool uploaded, bool storedFlipX,
                            bool storedFlipY, const std::function<void(OrvCanvas*)>& upload = {});
    // The layer pixel files the restore of the current records will ask
    // for, in the order it asks.
    std::vector<QString> storedLayerFiles(const QString& layersFolder) const;
    // IO thread: the flat layer list of older drafts moved to the current
    // canvas key's records.
    void mergeFlatLayerList();
    // IO thread: starts reading the layer files of the current records.
    std::unique_ptr<LayerFilePrefetch> startLayerPrefetch();
    // IO thread: the draft's timeline from its anim.dat record (read once
    // at the start of the restore), or a new one when the record was missing
    // or refused (logged with the file and the reason). False when its
    // render-thread step did not run.
    bool restoreTimeline_called_by_iothread(const AnimData* record);
    // IO thread: active item, restore point, undo history, group states;
    // sets draftLoaded when nothing failed.
    void finishOpening_called_by_iothread();
    // IO thread: the stored active item of the current canvas key; false
    // when its step did not run.
    bool restoreActiveItem_called_by_iothread();
    // IO thread, once the layers of an opening are in: lets the view show
    // them, waits (briefly) for the first frame's render pass, then makes
    // what that frame did not need. False when the opening has to stop.
    bool showOpenedLayers_called_by_iothread();
    // Render thread.
    void restoreGroupExpandStates();
    void calSelectionRect(int canvasKey, bool flag, const OrvRect& rect);
    // IO thread: a render-thread step of the opening; false, with the
    // load-error text set, when it did not run. Its time counts towards
    // timedStep of openTimes (a DraftOpenTimes::Step; below 0 the render jobs).
    bool runOpenStep(const std::function<void()>& fn, const QString& name, int timedStep = -1);
    // Render thread: the hooks through which the view reaches the open draft.
    void installDraftHooks();
    // The record path mapping installDraftHooks gives FileHelper: file and
    // resource URLs to local paths, "orvrefer://" names inside the open
    // draft's reference folder (empty for a name that would leave it).
    using RecordPathResolver = QString (*)(const QString&);
    static RecordPathResolver openDraftRecordPathResolver();
    // Reserves the blocks that a canvas of that size needs; false when the
    // pool could not. Tests replace reserveMemory to make it fail.
    static bool reserveCanvasMemory(int width, int height);
    static std::function<bool(int64_t size, int count)> reserveMemory;
    std::atomic<bool> dataCorrupted{false};
    std::atomic<bool> loadFlag{false};
    // Where the last opening spent its time; read by the log and benchmarks.
    std::shared_ptr<DraftOpenTimes> openTimes;
    // The layer files being decoded ahead of the restore; IO thread, set only
    // while the layers are restored.
    LayerFilePrefetch* layerPrefetch = nullptr;
    bool wigglyDraft = false;
    int32_t drawLineCount = 0;      // strokes of the open draft

    // --- Images and GIFs as new drafts (engine/paint/draft/OrvGLView_openImage.cpp) ---
    // IO thread, inside the opening of a new draft: sizes the draft from the
    // picture (or the GIF's first frame) and places it, each GIF frame in a
    // layer of its own; failures go to the load-error text.
    void initByImage(const QString& path);
    void initByGif(const QString& path);
    // The GIF's n frames, one per timeline frame on the first track.
    void initGifAsTimeline(const QString& path, int n, int w, int h, int rate, float storedLength);
    // Stores GIF frame index's copy and ends its placement in the open step
    // stepName; false when the opening stops.
    bool endGifFramePlacement(const QImage& frame, bool placing, int index, const QString& stepName);
    bool savePhotosAsJpeg = false; // the host's save-pictures-as-JPEG setting
    QImage placePhotoImage;        // render thread: the last placed picture

    // --- Saving the open draft (engine/paint/draft/OrvGLView_save*.cpp) ---
    // IO thread: the full save of records, cover and layer pixels.
    bool saveDraft_called_by_iothread(bool keepCompression, bool withCoverAndLayers, bool commit);
    // Render thread, after the canvas size changed.
    void saveCanvasSizeChange();
    // Any thread: the composed picture of the current canvas key.
    QImage captureBitmap(int sizeType, int width, int height, float scale, bool transparentOk, bool limitRatio);
    // Render thread, the open job: re-saves a stored draft of paint
    // version 50 as 49 through auto-save.
    void saveCompatibleDraftVersion();
    // Render thread: the synchronous full save; false when refused.
    bool saveAllDataSync(bool touchModifyTime);
    // True, logged under where, while the view holds what must never be
    // written over its draft (an unfinished repair or rebuild); a copy
    // being written is let through.
    bool refusesDraftWrite(const char* where) const;
    // IO thread: everything the view shows written as a new draft beside
    // the open one (name empty: the usual copy name), whose own files stay
    // as they are; the new draft, or none with errorMessage set and nothing
    // of it left. alsoWrite runs after the save while the draft still names
    // the copy; its false fails the copy. Files the view adds while this
    // runs go to the copy. With goOnAsCopy the open draft goes on as the new
    // draft (and is the answer), and the one it was stays behind unchanged.
    DraftEntity* saveViewAsNewDraft_called_by_iothread(const QString& name,
                                                       const std::function<bool()>& alsoWrite = {},
                                                       bool goOnAsCopy = false);
    // The layers the last opening found saved with pixels but without their
    // file (deleted by hand, lost): they opened blank. IO thread.
    QStringList missingLayerFiles;
    // A repair of a draft that did not open: its result becomes a new draft
    // beside the damaged one (set when the repair starts).
    bool repairIntoCopy = false;
    // The host hears that the draft the view failed to open is open now:
    // a repair rebuilt it. Installed by the host-facing view.
    std::function<void()> repairedDraftReport;
    // Set while saveViewAsNewDraft points the draft at its copy.
    std::atomic<bool> writingCopy{false};
    // New drafts asked for and not yet written (a cut replay's, a kept
    // copy's): a close meanwhile is refused, since it would cut the copy
    // short and the copy goes when it fails.
    std::atomic<int> copiesPending{0};
    // Counts one copy from the request to the end of its last job.
    std::shared_ptr<void> holdCopyPending()
    {
        ++copiesPending;
        return std::shared_ptr<void>(nullptr, [this](void*) { --copiesPending; });
    }
    // Render thread, once the view has its size: the 1 s auto-save tick.
    void startAutoSaveJob();
    // Render thread: one auto-save tick, a record pass then a layer pass.
    void autoSaveDraftImpl();
    // Render thread: layerGroupState of the auto-save record from the
    // expanded flag of every group of every canvas key.
    void recordLayerGroupExpandState();
    // Render thread: the audio slices of the view into the draft's audio record.
    void syncAudioDataToDraft();
    // Drops the undo data of the key's history beyond the undo cache limits.
    void trimUndoCache(int canvasKey);
    // Render thread: a layer file an auto-save pass posted could not be
    // written; the layer pass comes due again without a new edit, and the
    // first failure after working writes is shown.
    void autoSaveLayerWriteFailed(bool first);
    // Gates shared by the saves: a tool during which nothing is auto-saved
    // (withPotAndSelect false: the synchronous save's smaller set).
    bool isSaveGatedTool(bool withPotAndSelect) const;
    // The auto-save manager's hooks into this view and its draft storage.
    void installAutoSaveHooks();
    // The save clocks: ms since the epoch and the steady clock in ns.
    int64_t saveNowMs() const;
    int64_t saveSteadyNs() const;

    // Save state, ms since the epoch; written with exchange, read atomically.
    std::atomic<int64_t> lastModifiedAt{0};
    std::atomic<int64_t> lastProtoSaveAt{0};
    std::atomic<int64_t> lastLayerSaveAttemptAt{0};
    std::atomic<int64_t> lastLayerSavedAt{0};
    std::atomic<int64_t> openedAt{0}; // set by the open job
    int32_t shortSaveIntervalMs = 5000;
    int32_t longSaveIntervalMs = 10000;
    std::atomic<int32_t> layerSaveIntervalMs{5000};
    std::atomic<int32_t> lastSavedActionNumber{0};
    std::atomic<bool> mSaving{false}; // the save slot runs a full save
    bool copyAfterSave = false;       // set by clone and replay export; cleared by the save
    QString copyTitle;
    bool keepUndoHistoryOnReopen = false; // host answers, read at construction
    bool keepRestorePoint = false;
    bool autoSaveStarted = false;         // render thread
    // Injectable clocks of the saves; null: the system's.
    std::function<int64_t()> saveClockMs;
    std::function<int64_t()> saveSteadyClockNs;
    // Neighbours the saves ask; each is optional.
    struct SaveLinks {
        // The replay manager of the view; hasReplay unset or false: none.
        std::function<bool()> hasReplay;
        std::function<void(bool fast)> replaySetFastMode;
        std::function<int()> replayState; // 3: completed
        std::function<void()> replayResetPosition;
        // The shape tool module is editing a shape.
        std::function<bool()> shapeEditing;
        // The mirror tool's settings, active or not; false: none to store.
        std::function<bool(class MirrorInfo* out)> mirrorInfo;
        // One audio slice of the view as its stored model.
        std::function<void(const class OrvAudioTrackSlice* slice, class AudioTrackSliceModel* out)> audioSlice;
    };
    SaveLinks saveLinks;

    // --- Undo history bounds (engine/paint/undo/OrvGLView_undoBounds.cpp) ---
    void freeRedoUndoCache(int canvasKey);
    // Limits of one canvas key's undo history; tests lower them.
    struct UndoBounds {
        int maxVisibleSteps = 150;
        int64_t maxBytes = int64_t(10) * 1024 * 1024 * 1024; // undo data on disk
        int maxStepsPerPhase = 1000; // per phase and call, so one call never stalls the render thread long
    };
    UndoBounds undoBounds;
    // Appends the fragment's actions, sub-fragments first, to the draft's
    // permanent list; layer-structure records lose their undo-only parts.
    void commitActionToDraft(class ActionFragment* fragment, class DrawData* data);
    // The animation side's onion skin during a capture: composes the frame
    // without it and returns what composes it as the screen shows it again.
    // Null: there is no onion skin.
    std::function<std::function<void()>()> pauseOnionSkin;
    // Render thread. Takes off what only the screen shows (the onion skin,
    // the light table's dimming) for a capture of the picture itself; the
    // function returned puts it back and has the screen drawn again.
    std::function<void()> holdScreenOnlyContent();

    // --- Smoothing, cursors, colour picking, paint bucket (engine/paint/tools) ---
    // Stroke smoothing of the drawing tools, made on first use. Render thread.
    class TouchModule& touchModuleState();
    std::shared_ptr<class TouchModule> touchModule;
    // The host's line smoothing (0..1) for the strokes that follow. Render thread.
    void setLineSmoothInGLThread(float amount);
    // The colour-picker cursor; the engine's, alive until the process ends.
    QCursor* pickColorCursor() override;

    // One paint-bucket fill. Seed and region in canvas pixels, y down; the
    // seed relative to the region's top-left corner. newColor is packed as
    // the canvas pixels are (alpha high, red low).
    struct PaintPotFill {
        const google::protobuf::Any* any = nullptr; // recorded again unchanged when given
        int canvasKey = 0;
        int userId = 0;
        int frameId = 0;
        LayerOrGroupItem* item = nullptr;
        int x = 0, y = 0;
        int minX = 0, minY = 0, maxX = 0, maxY = 0; // used from ver 1 on; else the whole canvas
        int32_t newColor = 0;
        bool sampleForAll = false;
        QString referLayerId;
        bool record = true;
        int ver = 11;
        bool pushToUndo = true;
        bool isEraser = false;
        int expandPixelCount = 0;
        int tolerance = 0;
        bool antiAlias = false;
        bool isReplay = false;
        bool animate = false;
        bool forSelection = false;
        bool regionOnly = false;
        bool inLayerMask = false;
        // Laid down into this canvas (same size as the item's) instead of
        // the item's own, which it is still sampled from; nothing recorded.
        class OrvCanvas* into = nullptr;
    };
    // Fills the similar connected region around the seed and records the
    // edit with its pre-edit pixels; the filled rect (canvas pixels, y down),
    // empty when nothing was filled. Render thread.
    OrvRect paintPotFillColor(const PaintPotFill& fill);
    // The paint-pot tool's press and release: one fill at the release point
    // of the active layer. Render thread.
    void handlePaintPot(class OrvTouchEvent* event, bool fromFill);
    static uint32_t composePotPixel(uint32_t under, uint32_t fill, bool erase);
    static OrvCanvas* paintPotTarget(LayerOrGroupItem* item, bool inLayerMask);
    // The canvas a fill reads its colours from: the reference layer, the
    // composed canvas (made into composite) or own; sampledAll tells which.
    // Null when none can be read. Render thread.
    OrvCanvas* potSampleCanvas(const PaintPotFill& fill, OrvCanvas* own, std::unique_ptr<class Layer>& composite,
                               bool& sampledAll);
    bool recordPaintPot(const PaintPotFill& fill, OrvCanvas* target, const OrvRect& rect, bool sampleForAll);
    // The host's paint-pot options.
    struct PaintPotSettings {
        int referMode = 0;          // 1 the draft's reference layer, 2 all layers, else the active layer
        bool eraserEndOnly = true;  // off: the pot always erases; on: only the pen's eraser end does
        bool antiAlias = true;
        int expandPixelCount = 0;
        int tolerance = 0;
        std::function<QString()> draftReferenceLayer; // the open draft's reference layer id
    } paintPotSettings;

    // Colour picking (thumbs/OrvGLView_pickColor.cpp). The tool allows picking.
    bool isPickColorTool() const;
    // The picking tool, the right button or the picking shortcut still ask for it.
    bool pickStillWanted(int source) const;
    bool eventPicksColor(const class OrvTouchEvent& event) const;
    // Host UI thread, for every input event before it is queued.
    void handlePickColorOnUIThread(OrvTouchEvent* event);
    // Host UI thread: grabs the window once a frame without the brush
    // cursor and the loupe was drawn, or 100 ms after the press.
    void handlePickColorUntilRenderedWithoutBrushCursorOnUIThread(int64_t stamp, int source, int mask, float x,
                                                                  float y);
    // One sample at view point (x, y): canvas samples go to the render thread.
    void calcPickColor(const std::shared_ptr<QImage>& grab, int mask, float x, float y);
    // Render thread: the active layer's or the composed canvas's pixel.
    void samplePickColor(bool fromLayer, float cx, float cy);
    void setPickedColor(uint32_t color, uint32_t shown);
    // A premultiplied 0xAARRGGBB pixel as an opaque straight colour.
    static uint32_t unpremultipliedOpaque(uint32_t pixel);
    // Render thread: the loupe over the window picture.
    void renderPickColorSnapshot(int width, int height);
    void releasePickColor();
    // The host's side of picking; an empty function: not offered.
    struct PickColorHost {
        std::function<void()> showSnapshot;
        std::function<void()> hideSnapshot;
        std::function<void(uint32_t color)> colorChanged;
        std::function<bool()> fromCurrentLayer;
        std::function<bool()> resetBrushOpacity;
        // The canvas-thumbnail view's point into canvas pixels; false outside.
        std::function<bool(float& x, float& y)> mapThumbToCanvas;
    } pickColorHost;
    std::atomic<int64_t> mPickColorTime{0}; // ms stamp of the open pick, 0 none
    std::atomic<bool> mIsTouchDown{false};
    std::atomic<bool> mIsRightDown{false};
    std::shared_ptr<QImage> mPickColorImage;      // render thread
    std::shared_ptr<class GLTexture> mPickColorTex; // render thread
    std::atomic<bool> mPickHeld{false};           // both of the above exist
    std::atomic<uint32_t> mPickColor{0};          // 0xAARRGGBB, working colour space
    std::atomic<uint32_t> mPickColorShow{0};      // display colour space
    std::atomic<uint32_t> mPickColorOld{0};
    std::atomic<int32_t> mPickColorMask{0};
    std::atomic<bool> mPickSnapshotDrawn{false};
    std::atomic<bool> mPickGrabPending{false};
    std::atomic<float> pickTouchPos[2] = {{0.0f}, {0.0f}}; // view pixels
    int32_t potPressLineType = -1; // the key's line type before the pot's press; -1 none

    // --- Selections and free transform (engine/paint/transform) ---
    // The selection of a canvas key lives in its assist: the selection
    // layer's alpha holds the complement of the selection (255 outside,
    // 0 fully selected) and selectionBounds its bounding rectangle. Render
    // thread (OrvGLView_selection.cpp).
    void calSelectionRect(int key, bool recompute, const OrvRect* dirty);
    void clearSelectionArea(int key, int userId, bool doubleUndo, bool record, bool counted);
    // newRect: the rectangle after the inversion when known (undo, replay).
    void selectReverse(const OrvRect* newRect, int key, int userId, bool record, bool counted);
    bool layerToSelectArea(const QString& layerId, int key, int userId, int frameId, bool counted, bool record,
                           bool silent);
    void refreshSelection(class RenderAssist* assist);
    void antMove(int generation);
    void notifySelectContentChanged();
    // Leaves the layer-selection state of the current canvas key (each
    // shape was committed when it was drawn); nothing when it is not open.
    void endLayerSelectionState();
    void setSelectType(int type);
    // Selection shapes combined with the current selection; points in
    // canvas pixels (y down): two corners for a rectangle or an ellipse,
    // the outline of a lasso, the seed of the magic wand, which selects the
    // region of similar colour of the active layer. Recorded as a stroke on
    // the selection layer. False when nothing changed.
    enum SelectShape { SelectRect = 1, SelectEllipse = 2, SelectLasso = 3, SelectWand = 4 };
    enum SelectCombine { SelectReplace = 0, SelectAdd = 1, SelectSubtract = 2, SelectIntersect = 3 };
    bool applySelectionShape(int key, int userId, int frameId, int shape, int combine, const QList<QPointF>& points,
                             int tolerance, bool record, bool counted);
    // The selection tool's press, drag and release of a shape; true when the
    // event was taken.
    bool handleSelectionTouch(const class OrvTouchEvent& event);
    int32_t mSelectType = 0;      // the selection tool's type; handed to the outline drawing
    QMap<int, int32_t> selectDrawModes; // per canvas key: 5, 2, 3 or 0 by the select type
    int32_t selectShape = SelectRect;   // shape the selection tool drags
    int32_t selectCombine = SelectReplace;
    int32_t selectWandTolerance = 16;
    std::atomic<int32_t> mAntGeneration{0};
    int32_t mAntPhase = 0;
    int32_t mEditState = 0;       // 5 while a transform is open
    bool mSelectDragHidden = true;
    int32_t mSelectDragShape = 0; // 1 segment, 2 rectangle, 3 ellipse
    float mSelectDragStart[2] = {0, 0};
    float mSelectDragEnd[2] = {0, 0};
    QList<QPointF> selectLassoPoints;

    // Free transform of the current key (OrvGLView_deform.cpp). Content
    // types: 0 and 1 a placed image, 2 the whole content of the selected
    // layers, 3 their selected content.
    struct DeformItemSource {
        class GLTexture* first = nullptr;  // a layer's pixels
        class GLTexture* second = nullptr; // a layer's or a group's mask
        LayerOrGroupItem* item = nullptr;
    };
    // True when a transform is open afterwards.
    bool beginDeformLayerContent();
    // Closes the open transform, committing it into the layers with its
    // undo record when commit is set.
    void endPlacePhoto(bool commit, const std::function<void(QString& fileName, QString& md5)>& storedImage);
    // Tears the transform down without touching the layers.
    void resetDeformState();
    QList<OrvRect> collectSnapRects(bool includeActive);
    // The canvases a target's transform changes, in the order its undo data
    // keeps them: a layer's pixels, then its mask; a group's mask.
    static std::vector<OrvCanvas*> targetPlanes(LayerOrGroupItem* item);
    std::shared_ptr<class DeformController> mDeformController;
    QMap<QString, DeformItemSource> mDeformItems;
    LayerOrGroupItem* mDeformActiveItem = nullptr;
    bool mDeformToNewLayer = false;
    int32_t mDeformContentType = 2;
    class GLTexture* mDeformSource = nullptr; // not owned for layer content
    std::shared_ptr<OrvCanvas> deformScratch;  // canvas size: the deformed plane before it goes back

    // Placing a picture (OrvGLView_placePhoto.cpp): content type 0 fits it
    // to the canvas, enlarged when smaller; 1 only shrinks it. The picture
    // is copied for the upload. The commit is endPlacePhoto's.
    void beginPlacePhoto(QImage* image, int type, bool jpeg, bool newLayer);
    // The draft's picture count up (or down) by one; the modification time.
    qint64 adjustPicCount(bool increase);
    // Stores the picture as a new file of the draft's photos folder; its
    // name and MD5, both empty when it could not be written. The name is a
    // new UUID: 32 hex digits, or with hyphens in the opener's form.
    bool storePlacedPicture(const QImage& image, bool jpeg, QString& fileName, QString& md5,
                            bool hyphenated = false) const;
    QString photosFolder() const;
    // endPlacePhoto's commit of a placement: the stored copy, the record with
    // the pre-edit pixels, the picture drawn in. changed and placed are
    // canvas pixels: what may change and where the picture lands.
    void commitPlacedPicture(int key, LayerOrGroupItem* active, const OrvRect& changed, const OrvRect& placed,
                             bool toMask, const std::function<void(QString& fileName, QString& md5)>& storedImage);
    std::unique_ptr<QImage> mPlaceImage; // the view interface's copy, freed by the teardown
    bool mPlaceJpeg = false;
    bool mDeformSourceOwned = false;     // the uploaded picture of a placement
    bool mImageOpened = false;           // the draft was opened from a picture
    // Posted to the host when a placement on a group is refused while the
    // transform tool is current: back to the previous tool.
    std::function<void()> placeRestoreTool;
    // Posted when a placement opens on a draft opened from a picture: the
    // transform tool becomes current.
    std::function<void()> placeSelectTransformTool;

    // --- Fields (the view's data) ---
    ViewJob currentJob;
    QList<ViewJob> jobs;
    std::recursive_mutex jobsMutex; // guards jobs and currentJob
    int64_t jobBatchCount = 0;
    std::atomic<int32_t> scheduledPasses{0};
    std::atomic<bool> jobsBackingOff{false};
    // The clock of a batch's time slice, ms; null: a monotonic one. Render thread.
    std::function<int64_t()> jobClockMs;
    std::shared_ptr<std::atomic<bool>> aliveToken;

    int32_t currentToolId = 2; // TOOL_ID_Brush
    bool geometryChanged = false;

    int64_t createdAtMs = 0;
    bool glInited = false;
    std::atomic<bool> draftLoaded{false};
    // The layers of the opening are in and may be shown before it ends.
    std::atomic<bool> layersShown{false};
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
    // The key of the canvas shown; 0 without a context or its parameters.
    int currentCanvasKey() const;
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
            // What the render pass shows of a paper; no paper (or the plain
            // background, index 0) shows none.
            static Paper of(const class BackgroundPaper* paper);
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
    // Records on their way back to the host in jobs and posts, by batch. A
    // post may be dropped after the view and its host are gone, so whatever
    // is still listed at close goes back then and later drops find nothing.
    struct InputOnItsWay {
        QMutex mutex;
        bool closed = false;
        uint64_t nextBatch = 0;
        QHash<uint64_t, QList<OrvEvent*>> batches;
    };
    const std::shared_ptr<InputOnItsWay> inputOnItsWay = std::make_shared<InputOnItsWay>();
    // Hover filter, caller's thread.
    bool hoverFilterSet = false;
    int64_t hoverFilterMs = 0;
    float hoverFilterPos[2] = {0, 0};
    std::shared_ptr<class PointerSpeedTracker> speedTracker; // caller's thread
    std::atomic<int64_t> lastSystemInputMs{0};
    std::atomic<bool> previewBrushCursor{false};
    int32_t gestureState = 0; // 0 none, 1 one pointer, 2 two fingers, else the pointer count
    float cursorPos[2] = {-1, -1}; // view pixels; -1: outside the view
    float twoFingerPoints[4] = {0, 0, 0, 0}; // two points, view-centred
    bool noTarget = false;
    // The host's mouse cursor: the kind last sent (-1 forces the next), the
    // input's own cursor lock and the pressed state of the hand cursor.
    std::atomic<int32_t> mCursorKind{0};
    std::atomic<bool> mCursorLocked{false};
    std::atomic<bool> mHandPressed{false};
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
    // The zoom tool's click direction: set by the host's thread, read by input.
    std::atomic<bool> zoomClickIn{false};
    std::atomic<long long> scaleTimerId{0};
    bool scaleZoomIn = false;
    bool transformChanged = false;
    std::atomic<bool> layersUsable{true};
    std::atomic<bool> liquefyClosing{false};
    std::atomic<bool> replayPlaying{false}; // the replay manager plays

    // --- Replay (OrvGLView_replay.cpp) ---
    // The view's time-lapse replay: made by createReplayManager on the
    // render thread, deleted by the teardown (or by the next one made). The
    // draft save reads it on the IO thread.
    std::atomic<class ReplayManager*> replayManager{nullptr};
    // The host's listener, kept as a pointer (the host owns it); managers
    // made later copy it, and a new one (or none) reaches a running replay.
    std::atomic<const struct OrvReplayListener*> replayListener{nullptr};
    // Replay pacing of the render pass: while a replay plays in mode 0,
    // renderCanvas renders only every replayRenderInterval-th request, or
    // once kReplayFrameMs passed since its last render; replaySkippedRenders
    // counts the requests since (0 right after a render was asked for).
    static constexpr int64_t kReplayFrameMs = 34;
    std::atomic<int32_t> replayRenderInterval{1};
    int32_t replaySkippedRenders = 0;
    int64_t replayLastRenderMs = 0;
    // Whether the request that makes skipped requests since the last render
    // should render (exporting: only the counter counts).
    static bool replayRenderDue(int skipped, int interval, int64_t sinceLastMs, bool exporting);
    // A replay plays in replay mode 0: renders are throttled.
    bool replayThrottlesRenders() const;
    // The last step of loading a draft opened for replay: makes the manager
    // and starts it. Answers the ready flag's previous value; a size below 1
    // or an open mode other than 3 and 4 starts nothing.
    bool beginReplayAfterLoad();
    // Makes the view's manager (replacing one it had) and configures it.
    // Render thread.
    class ReplayManager* createReplayManager(const OrvReplayListener* listener, float playbackFactor, float width,
                                             float height, bool resetBackground, bool prepareExport);
    void deleteReplayManager();
    // The draft save's questions to the replay (whether there is one, its
    // state, its speed preset); made with the view.
    void installReplaySaveLinks();
    // Queues the view matrix change (first row a, c, tx; second b, d, ty)
    // and a replay-paced render. Any thread.
    void setCanvasState(float a, float d, float tx, float ty, float c, float b);
    // A user's pointer position in the draft record; unknown users change
    // nothing.
    void setUserPosition(int userKey, float x, float y);
    // Renders the whole canvas now, whatever the replay pacing.
    void renderCanvasNow();
    // --- Replay video export (OrvGLView_replay.cpp) ---
    // While set, the replay's render requests render into the export layer
    // instead of the screen, and the replay manager pushes every
    // (replayExportFrameInterval + 1)-th of those renders to its encoder.
    // Turning it off frees the layer and asks for a screen render. Render
    // thread.
    void setReplayExporting(bool on);
    // The canvas composed into the export layer. now: the counter starts
    // again and the picture is pushed at once (at the end of the replay,
    // force pushes it even before the replay's second action). Render thread.
    void renderReplayExportFrame(bool now, bool force);
    // A render request while exporting: counted, and every interval-th one
    // (each one in replay mode 1) queues an export render.
    bool requestReplayExportFrame();
    std::atomic<bool> replayExporting{false};
    std::shared_ptr<class Layer> replayExportLayer;
    int replayExportRenders = 0; // export renders since the last pushed one
    const int replayExportFrameInterval = 1;
    // Export renders queued so far: a flat-out batch of steps stops at one.
    int64_t replayExportFramesAsked = 0;
    // A flat-out replay composes the screen at most this often; the frames
    // between show the last composition.
    static constexpr int64_t kFlatOutFrameMs = 100;
    int64_t replayLastComposeMs = 0;
    // The replay plays flat out and draws no frames of its own
    // (ReplayManager::drawsStrokesWhole). Render thread.
    bool replayHoldsFrames() const;
    // The pass about to compose the screen leaves it as last composed: a
    // flat-out replay or a video export composed it less than
    // kFlatOutFrameMs ago. Render thread.
    bool replayHoldsComposition();
    // Clears the stroke canvases of every render assist and the view canvases.
    void clearAllCanvases();
    // Job "recoverDraft_called_by_iothread-7": rebuilds an auto-saved or
    // repaired draft by replaying its recorded actions; the outcome comes
    // back in onRecoverReplayComplete.
    void recoverDraftByReplay();
    // A new timeline for a replay of an animation draft, its first frame
    // under the recorded ids; the old one must be released first.
    void remakeReplayTimeline(QSize size);
    // The frame an animation draft showed when it was saved, read with its
    // timeline for a replay; a replay ends on it (showReplayEndFrame).
    struct ReplayEndFrame {
        QString trackId;
        int frameIndex = -1;
    };
    ReplayEndFrame replayEndFrame;
    void showReplayEndFrame();
    void onRecoverReplayComplete(bool failed, const QString& message);
    // The repair's own checks and reset (OrvGLView_replay.cpp). Render thread.
    // True when the draft has a recorded process that starts at the blank
    // canvas, so a replay can draw all of it.
    bool canFixDraft();
    // Empties the view before a repair reloads the draft.
    void resetForDraftReload(int openKind);
    // IO thread, a repair that replayed the whole process (OrvGLView_replayRepair.cpp):
    // the rebuilt canvases held against the draft's layer files that read
    // whole, the stored pixels put back where they differ; false when a
    // stored layer is missing from the rebuild.
    bool keepReadableStoredLayers_called_by_iothread();
    // IO thread: the check above, then the result written over the draft
    // and the history set aside dropped; or, when either fails, the view's
    // result kept from the draft (repairUnsaved).
    void finishWholeRepair_called_by_iothread();
    // IO thread: the whole repair of a draft that did not open written as a
    // new draft, which the view goes on as.
    void finishRepairIntoCopy_called_by_iothread();
    // IO thread: the view, which holds a repair's result and now names the
    // new draft it was written as, goes on as that draft: editable and
    // saved in place, with no history of the draft left behind (leftId),
    // which gets its own history back.
    void goOnAsNewDraft_called_by_iothread(DraftEntity* kept, const QString& leftId);
    // Set from the moment a repair empties the view until a whole repair
    // writes its result, and when a repair or rebuild ended short of the
    // whole process: what the view shows is no longer the draft's, and no
    // save writes it over the draft's files (refusesDraftWrite); it can
    // only be kept as a new draft.
    std::atomic<bool> repairUnsaved{false};
    // Set while an auto-saved draft is rebuilt by its replay: the opening
    // leaves the host's notice to the rebuild's end.
    std::atomic<bool> replayRebuilding{false};
    // The host's notice that the opening ended, given by the rebuild's end;
    // installed by the host-facing view.
    std::function<void()> recoveredDraftReport;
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
    OrvPoint cursorPoint;          // canvas position and pressure of the pointer in a stroke
    bool cursorPointShown = false;
    bool strokeAcceptsPaint = false; // the stroke's target takes paint; told to the renderers

    // What the stroke renderers report back while they draw: the last dab
    // size and end angle, and the dirty region of each batch, which
    // copyStrokeRegion copies between the working canvases. The first set
    // copies only while copyStrokeRegionEnabled is raised.
    StrokeCallbacks strokeCallbacks;
    StrokeCallbacks directStrokeCallbacks;
    bool copyStrokeRegionEnabled = false;
    float lastDabSize = 0;
    float lastStrokeEndAngle = 0;
    void installStrokeCallbacks();
    // Copies a stroke's dirty region and its mirror images between the
    // working canvases and files it as a pending restore (commit false or
    // toCopy) or refresh area. fixedPressure is carried only for the caller.
    void copyStrokeRegion(const OrvRect* rect, const class Brush* brush, bool fixedPressure, bool commit, bool toCopy,
                          OrvCanvas* strokeOverride, OrvCanvas* viewOverride);
    // Before a new segment: the pending restore areas of a stroke copy go
    // back from its source into its target, with the dual brush the refresh
    // areas too; both are emptied.
    void flushStrokeRegions(OrvCanvas* source, OrvCanvas* target, int copy, bool refresh);
    bool strokeFilterSet = false; // stroke input filter: last accepted point
    float strokeFilterPos[2] = {0, 0};
    int64_t strokeFilterMs = 0;
    float lastTouchPos[2] = {0, 0};
    float strokeInputPrev[3] = {0, 0, 0}; // previous input point (canvas x, y, pressure) of the feed
    bool strokeInputHasPrev = false;
    bool rightButtonDown = false;
    int64_t pressTimeMs = 0;
    // When the input happened: its own time on the host's input clock, else
    // when the view accepted it, else now. Input that waited in a busy host
    // and came in one burst keeps the pace it was made at.
    int64_t inputTimeOf(const class OrvEvent& event) const;
    // The view's clock: clockMs when set, else the system's.
    int64_t viewNowMs() const;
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
    // Render thread: the edit under way is a recorded one being replayed;
    // the refusals the painter met when making it are not asked again.
    bool replayedEdit = false;
    std::function<void()> onLayerTreeChanged;      // the host's layer-change callback
    // Job "checkTmpToNormalAnimFrame": the timeline side turns the key's
    // temporary animation frame into a normal one; null: nothing to do.
    std::function<void(int key)> tmpAnimFrameCheck;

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
    // The line version new strokes are drawn and recorded with.
    static constexpr int kLineVersion = 38;
    // A pixel-art canvas is at most this many pixels on a side.
    static constexpr int kPixelCanvasMaxSide = 1024;
    int32_t lineVersion = 38;
    int32_t liquidVer = 5;
    int32_t minCanvasSize = 16;
    int32_t maxCanvasSize = 6000;

    // Selection transforms (OrvGLView_deformSelection.cpp): the selected
    // content of the selected layers lifted into a free transform, copied
    // or cut out of its layers. True when a transform is open afterwards.
    bool beginDeformSelection(bool copy);
    // endPlacePhoto's commit of a selection transform. changed: every pixel
    // the commit may change; placed: where the moved content lands.
    void commitSelectionTransform(int key, const QList<LayerOrGroupItem*>& targets, LayerOrGroupItem* active,
                                  const OrvRect& changed, const OrvRect& placed);
    bool mDeformCopy = false;
    // Canvas size, RGBA: the selected content of one plane, the source the
    // controller deforms. Render thread.
    std::shared_ptr<OrvCanvas> selectionLift;
    // The marching ants around the selection and the outline of a shape
    // being dragged, drawn over the presented canvas by the render pass
    // (OrvGLView_selectionDraw.cpp). canvasSpace: into a canvas-sized
    // target bound by the caller instead.
    void drawSelectionOutline(bool canvasSpace);
    void drawSelectionDragPreview();
    // The open transform as the composition sees it (OrvGLView_deformPreview.cpp):
    // syncTransformLink hands the paint parameters the transform's items,
    // bounds and rendering whenever a transform opens or ends;
    // transformPreviewOf draws a held layer as the transform shows it.
    void syncTransformLink();
    // The open transform's handles and outline over the presented canvas.
    void drawTransformControls();
    OrvCanvas* transformPreviewOf(LayerOrGroupItem* item, OrvCanvas* pixels);
    struct TransformPreview {
        std::shared_ptr<OrvCanvas> shown;  // what is drawn in the layer's place
        std::shared_ptr<OrvCanvas> lifted; // selected content of the layer
        std::shared_ptr<OrvCanvas> rest;   // the layer without it, when cut
    };
    QMap<QString, TransformPreview> transformPreviews;

    // Transform replay (OrvGLView_transformReplay.cpp): a recorded transform
    // applied again to the layers of the key, drawn as the commit drew it;
    // with record the packed action is filed anew with its undo data. False,
    // with a log line, when nothing was applied; a failed call changes nothing.
    bool imgDeformation(google::protobuf::Any* packed, int key, int userId, int frameId,
                        const class DeformationAction* action, LayerOrGroupItem* target, QString imagePath,
                        int version, bool untransformed, bool record, bool counted, int ver);
    bool layerDeformation(int key, int userId, int frameId, google::protobuf::Any* packed,
                          QList<const class DeformationAction*> actions, bool record, bool counted);
    bool layerSelectionDeformation(int key, int userId, int frameId, google::protobuf::Any* packed,
                                   QList<const class DeformationAction*> actions, bool copy, bool record,
                                   bool counted, int ver);
    // The stored picture of a placement as the replay draws it: a plain name
    // inside the draft's photos folder (anything else is refused); an empty
    // name gives a transparent 10 x 10 picture. Null, with error set, when
    // it cannot be read.
    QImage loadPlacedPicture(const QString& name, int version, bool fitCanvas, QString* error) const;
    // The single parametric colour step of the open placement (null: the
    // picture is used as is), taken from the colour-space manager's
    // conversion of the picture into the canvas colour space.
    std::shared_ptr<struct ColorSpaceTransform> mPlaceColorTransform;
    std::shared_ptr<struct ColorSpaceTransform> buildColorSteps(const QImage& image) const;
    // The step applied to the picture's pixels, before its upload.
    static QImage applyColorStep(const QImage& image, const struct ColorSpaceTransform& step);

    // --- Liquefy tool (OrvGLView_liquefy*.cpp), render thread ---
    // Opens the key's liquefy edit over the items; with none, over the key's
    // selected items and their descendants (all items on wiggly drafts).
    void liquefyBegin(const QList<LayerOrGroupItem*>& items, int canvasKey, int version, bool replaying,
                      float sharping);
    // Closes the key's liquefy edit: with submit the displacement is baked
    // into every liquefied plane (and recorded with record), without it the
    // planes keep their pixels. The liquefy history is emptied either way.
    void liquefyEnd(google::protobuf::Any* storedAction, int canvasKey, int userId, bool, bool record, bool submit);
    void liquefyRebuildPreview(float factor);
    void liquefyRebuild(bool apply, float percent, int canvasKey, int userId, int, bool record);
    void liquefyResetPreview(float factor);
    void liquefyReset(int canvasKey, int userId, bool replaying, bool record);
    // Any thread: one tick of the hold timer of the press made at pressTime.
    void liquefyTimerOnUIThread(qint64 pressTime);
    // Makes the in-place moves a press held for heldMs is due and has not
    // had yet: the first after a short delay, then one at each repeat.
    void liquefyHoldUntil(int64_t heldMs);
    // The in-place hold on the input's own clock: the press's time, the
    // latest input's time and when the view handled that input (view
    // clock), and the held moves made so far.
    int64_t liquefyHoldStartMs = 0;
    int64_t liquefyHoldInputMs = 0;
    int64_t liquefyHoldSeenMs = 0;
    int liquefyHeldMoves = 0;
    // Draws target through the grid into the scratch framebuffer and copies
    // the rect back.
    void applyLiquefyToCanvas(OrvCanvas* target, const OrvRect& rect, OrvCanvas* selectionMask, bool useSelection,
                              int version, float sharping, OrvCanvas* grid, bool);
    // The liquefy tool's pointer input; false when another tool is current.
    bool handleLiquefyTouch(QList<class OrvEvent*>& events, int index);
    // Draws the stroke path's new points into the grid copy strokes go to.
    void drawLiquefySegments(RenderAssist& assist);
    // A finished liquefy stroke: recorded on the liquefy history and written
    // into the grid.
    void submitLiquefyLine(RenderAssist& assist);
    // Job of setLiquidParams.
    void applyLiquidParams(int type, float size, float strength, bool sharping, bool previewCursor);
    int32_t mLiquidType = 2;          // DrawLine.BrushType, 2 to 7
    float mLiquidSize = 0.3f;         // of the smaller canvas side
    float mLiquidStrength = 0.5f;
    float mLiquefyScale = 1.0f;       // preview share of the displacement
    bool mLiquefyResetPreview = false;
    bool mLiquefyActive = false;
    QList<LayerOrGroupItem*> mLiquefyItems; // the open edit's items, in order
    std::shared_ptr<class Brush> mLiquefyBrush; // used while the library has no liquefy brush
    // The id the brush library gives its liquefy brush.
    static constexpr const char* kLiquefyBrushId = "_runtime_inner_liquefy_brush";
    // The brush liquefy strokes are drawn and recorded with.
    class Brush* liquefyBrush();
    // The key's selection mask when a selection limits the edit, else null.
    OrvCanvas* liquefySelectionMask(RenderAssist& assist);

    // The brush library's selection brush, made the key's brush at a press
    // in selection mode; while the library has none (hook empty or null) the
    // key's brush draws the selection stroke unchanged.
    std::function<class BrushWraper*()> selectionBrushSource;
    // Tells the brush library whether its selection brush adds to the
    // selection; empty while the view has no library.
    std::function<void(bool additive)> selectionAdditiveSink;
    bool selectionEraseMode = false; // the selection brush takes pixels out of the selection
    // Render thread: the press's brush in selection mode.
    void chooseSelectionBrush(int key, int toolType);
    // Submission of a stroke drawn in selection mode into the selection mask.
    void submitSelectionLine(class RenderAssist& assist, const class Brush& brush, int lineType);

    // The paint bucket's composite: the fill over its rect (top-down,
    // premultiplied, soft edge and selection applied) and the target's
    // pixels under it before the fill (GL rows).
    struct PotComposite {
        OrvRect rect;                // canvas pixels, y down
        std::vector<uint32_t> fill;
        std::vector<uint8_t> before;
        bool r8 = false;             // the target is a mask
        bool erase = false;
        float seedX = 0, seedY = 0;  // canvas pixels, y down
    };
    // The reveal animation of a fill: steps of 15 ms grow it from the seed.
    struct PotReveal {
        static constexpr int kSteps = 20;
        static constexpr int kStepMs = 15;
        PotComposite comp;
        OrvCanvas* target = nullptr;
        LayerOrGroupItem* item = nullptr;
        int canvasKey = 0;
        bool inLayerMask = false;
        int steps = 0;
        int64_t startMs = 0;
        int64_t undoStamp = 0; // the last undo or redo when the fill was made
    };
    std::shared_ptr<PotReveal> potReveal; // while a reveal runs; taps wait for its end
    // Writes a running reveal's whole fill at once: an undo or redo must find
    // the fill as it was recorded. Render thread.
    void finishPotReveal();
    // Render thread: the canvas's rect as packed pixels, rows top-down; a
    // mask's value as an opaque grey.
    bool readPotPixels(OrvCanvas& canvas, std::vector<uint32_t>& out, int x, int glY, int w, int h);
    static void softenPotEdge(std::vector<uint32_t>& result, int w, int h);
    static bool cutPotFill(PotComposite& comp, const std::vector<uint32_t>& result, int minX, int minY,
                           int regionW);
    bool clipPotFillToSelection(PotComposite& comp, OrvCanvas& selection);
    bool readPotTarget(PotComposite& comp, OrvCanvas& target);
    // progress 1 lays the whole fill down; less reveals the disc around the seed.
    void writePotComposite(OrvCanvas& target, const PotComposite& comp, float progress);
    void startPotReveal(const PaintPotFill& f, OrvCanvas* target, PotComposite comp);
    void runPotRevealStep(const std::shared_ptr<PotReveal>& state);

    // The preview of a smoothed stroke's unsettled tail: drawn into the
    // stroke buffers after each drawn move, taken out again (the saved
    // pixels put back) before anything else is drawn.
    struct TailPreview {
        OrvRect rect; // canvas pixels, y down
        std::vector<std::pair<OrvCanvas*, std::vector<uint8_t>>> saved;
    };
    TailPreview tailPreview;
    OrvRect tailShownRect;       // put back by a discarded preview, not yet composed again
    OrvPoint tailPending;        // the pen, in canvas pixels, as the tail's target
    float tailPreviewMargin = 0; // grows when a preview reached past its saved area
    bool smoothingPreview = true;
    // Render thread: the pending point for the touch module, or null when
    // this stroke shows no tail.
    OrvPoint* tailPreviewTarget(class TouchModule& touch, float viewX, float viewY, float pressure,
                                float pressureScale, float secondary);
    void drawTailPreview(class RenderAssist& assist, const std::function<void()>& tail);
    void discardTailPreview(class RenderAssist& assist);

    // Render thread: the pick's window grab over the whole viewport, under the loupe.
    void drawFrozenPicture(float w, float h);

    // Render thread: an open free transform takes the pointer (press, moves,
    // release) before any tool; false when no transform is open.
    bool handleDeformTouch(QList<OrvEvent*>& events, int index);
    // Render thread: selection mode of a key. Entering gives the key the
    // selection brush unless keepBrush; leaving gives the engine's current
    // brush back. endLayerSelection may also drop the mode's own steps and
    // clear the selection.
    void beginLayerSelection(int key, bool keepBrush);
    void endLayerSelectionState(int key);
    void endLayerSelection(int key, int userId, bool redraw, bool clearModeHistory, bool recordClear,
                           bool clearSelection, bool counted);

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
    // then runs once the message has reached the host (or at once when it
    // is not told).
    void postMessage(const QString& text, void (OrvPaintCallback::*slot)(const QString&), bool replayTested,
                     std::function<void()> then = {});
    bool runDeviceChecks();
    DeviceFacts measureDeviceFacts() const;
    void reportRenderError(const QString& message);
    // The action manager and auto-save manager of the paint context, with
    // the hooks they need from the view; created with the context.
    void createUndoMachinery();
    // Teardown: no further IO job is accepted and those queued have ended.
    void stopUndoMachinery(const class QElapsedTimer& timer);
    // canvasQuad: the canvas drawn into these view-pixel vertices (six, xyz)
    // instead of its place in the view; shown: the composite to draw instead
    // of the main layer's.
    void presentCanvas(const float* canvasQuad = nullptr, OrvCanvas* shown = nullptr);
    // Render thread: for the first frame of an opening whose canvas shows at
    // a fraction of its size, openingPreview sized as it shows; the frame
    // composes into it, which costs that fraction of the whole canvas, and
    // the next frame composes the canvas at its own size. Null otherwise.
    Layer* openingPreviewTarget();
    std::unique_ptr<Layer> openingPreview;
    // Render thread, after that frame: limits the key's update rectangle to
    // the next band of the canvas and answers what of it is left for later.
    OrvRect limitToOpeningBand(RenderAssist& assist);
    int openingBandTop = 0; // the first canvas row not yet composed at full size
    void fillFrameInputs(RenderAssist& assist, Layer* target);
    // False without a current brush, when the frame stops; a frame into an
    // explicit target goes on without one.
    bool chooseStrokeOpacity(RenderAssist& assist, bool explicitTarget);

    // Clear the first stroke texture and stroke mask texture (all three of
    // each on a wiggly draft). Render thread.
    void clearStrokeTextures();
    void clearStrokeMaskTextures();
public:
    // The transform tool holds the input phase at 5 while a transform is
    // open, back to 0 when either ends (OrvGLView_deformTouch.cpp).
    void holdTransformPhase();
    bool deformPressed = false; // the open transform's own press is down
    // The host's snapping switches, guide colour and undo report, handed to
    // the open transform's controller at its press.
    struct DeformHostLinks transformHostLinks();
    // The mask of a held item as the open layer-content transform leaves it
    // (OrvGLView_deformPreview.cpp); null: the item's own mask is shown.
    OrvCanvas* transformMaskPreviewOf(LayerOrGroupItem* item, OrvCanvas* mask);
    QMap<QString, std::shared_ptr<OrvCanvas>> transformMaskPreviews;
    // Old records whose transform is one projective matrix, in canvas pixels
    // (OrvGLView_transformReplayMatrix.cpp), render thread. A placed picture
    // drawn into target (its mask while the mask is edited) or into the new
    // layer of v3; a layer's content moved by the matrix; the selected
    // content of a layer moved (moveType 1: cut out of its place, else
    // copied), then selection mode ends. False, with a log line, when
    // nothing was applied; a failed call changes nothing.
    bool replayMatrixPhoto(int key, int userId, int frameId, const class PlacePhotoActionV3* v3OrNull,
                           LayerOrGroupItem* target, const QString& imagePath, const class SkMatrix& matrix,
                           int version, int insertFlagA, int insertFlagB);
    bool replayMatrixLayer(int key, int userId, int frameId, const class PlacePhotoActionV3* v3OrNull,
                           LayerOrGroupItem* item, const class SkMatrix& matrix, int insertFlagA, int insertFlagB);
    bool replaySelectionMove(LayerOrGroupItem* item, const class SkMatrix& matrix, int moveType);
    bool replaySelectionMoveV3(int key, int userId, int frameId, const class PlacePhotoActionV3* v3OrNull,
                               LayerOrGroupItem* item, const class SkMatrix& matrix, int moveType, int insertFlagA,
                               int insertFlagB);

    // Reduction of the liquefy grid for a canvas: 1 up to 2000 pixels on the
    // smaller side, then one grid cell per that many canvas pixels.
    static int liquefyGridDivisor(int width, int height);
    // Makes the key's half-float liquefy grid and its two copies for the
    // canvas, reduced by divisor, with a margin of 2 cells; false (nothing
    // kept) when the device cannot hold such a grid.
    bool buildLiquefyGrids(RenderAssist* assist, int width, int height, int divisor);
    // --- Shape tool (engine/paint/tools/OrvGLView_shape.cpp), render thread ---
    void initShapeModule();
    void releaseShapeModule();
    class ShapeModule* shapeModuleState() const { return shapeModule.get(); }
    // The input handling's entry: the shape tool's events, and under other
    // tools the touches of an open shape made from a stroke; true when taken.
    bool dispatchShapeTouch(class OrvTouchEvent* event, bool last);
    bool handleShapeTouch(class OrvTouchEvent* event);
    void onNewShape(float x, float y);
    void onShapeChanged(bool fromTouch);
    void onSubmitShape(ShapeType type, QList<OrvPoint>& points, bool closed, bool fromOneLineShape);
    // Draws the module's path into the stroke buffers; the area drawn.
    OrvRect drawShapePreview();
    void suspendMixColor(class Brush* brush);
    class RenderAssist* enterShapeState(int canvasKey);
    void leaveShapeState(int canvasKey, bool submit);
    void submitOpenShape(int canvasKey);
    void shapeToolChanged(int oldTool, int newTool);
    // Undo while a shape is open only drops the shape.
    bool undoShapeEdit();
    // The render pass: the morph's frame, then the handles.
    void drawShapeOverlay();
    // DrawLine.LineType of a submitted ShapeType.
    static int shapeLineType(int shapeType);
    // The module's path copies follow the open draft's wiggly drawing.
    void syncShapeWiggly();
    std::shared_ptr<class ShapeModule> shapeModule; // shared_ptr: teardown needs no complete type
    OrvRect mStrokeDrawRect; // drawn by the latest preview, with what it replaced
    OrvRect mShapeLastRect;  // drawn by the previous preview
    OrvRect mDualStrokeRect; // drawn by the latest dual-brush pass
    bool shapeTouchCaptured = false; // an open shape from a stroke holds this touch

    // --- Stroke to shape (engine/paint/tools/OrvGLView_line2shape.cpp) ---
    // Made by the constructor: the recogniser that the brush tool's strokes
    // feed, bound to onLine2Shape.
    void bindShapeRecognizer();
    class ShapeRecognizer& shapeRecognizerState();
    // The recogniser's pause callback, render thread: a resting stroke that
    // is recognised opens in the shape tool and the rest of it is dropped.
    void onLine2Shape();
    // Each pointer event of a drawing tool, before the stroke code: feeds
    // the recogniser. True when the event belongs to a stroke that became a
    // shape and goes no further.
    bool feedShapeRecognizer(int action, float x, float y, float pressure, float secondary, int64_t timeMs);
    // The conditions under which the host may ask for a recognition at once.
    bool canRecognizeShapeNow();
    std::shared_ptr<class ShapeRecognizer> shapeRecognizer; // shared_ptr: teardown needs no complete type
    bool mStrokeConverted = false;     // the running stroke became a shape
    bool mStrokeConvertPending = false;
    bool lineToShapeLatched = false;   // the host's setting at the stroke's press

    // --- Mirror guide (engine/paint/tools/OrvGLView_mirror.cpp) ---
    // Made by the constructor; wires the module to the view, the draft save
    // and the canvas resize.
    void createMirrorModule();
    class MirrorModule* mirrorModuleState() const { return mirrorModule.get(); }
    // TOOL_ID_Mirror's pointer events; false passes the event on.
    bool handleMirrorTouch(const class OrvTouchEvent* event);
    void drawMirrorGuide();
    // At a stroke's press: the stroke carries the mirror settings in force.
    void stampStrokeMirror(class DrawLine& line);
    // The running stroke's mirror settings for the renderer, or null.
    const class MirrorInfo* strokeMirror() const;
    // Grows a dirty area of the running stroke by its mirrored copies.
    void uniteMirrorCopies(OrvRect& area);
    // A tool switch (or a shortcut tool; picking: the colour picker is in use).
    void mirrorToolChanged(int oldTool, int newTool, bool picking);
    // IO thread: the draft's stored settings go to the module on the render thread.
    void restoreMirrorFromDraft(const class DrawData& record);
    // The mirror slots' render-thread work.
    void beginMirrorInGLThread();
    void setMirrorParamsInGLThread(int type, int count);
    void resetMirrorInGLThread();
    void endMirrorInGLThread(bool keep);
    std::shared_ptr<class MirrorModule> mirrorModule; // shared_ptr: teardown needs no complete type

    // The perspective guides (engine/paint/tools/OrvGLView_assistLine.cpp).
    // Creates the module with its stroke-restart and millimetre hooks.
    void initAssistLineModule();
    // Render thread: the perspective tool's pointer input; false passes it on.
    bool handleAssistLineTouch(int action, float x, float y);
    bool assistLineRightPress(float x, float y);
    // Render thread, on every tool switch (also the shortcut tool's).
    void assistLineToolChanged(int oldTool, int newTool);
    void drawAssistLines();
    // The stroke steps' calls; true when the guides took the point.
    bool assistStrokeBegin(float x, float y, float pressure, float secondary);
    bool assistStrokeMove(float x, float y, float pressure, float pressureScale, float secondary);
    bool assistStrokeEnd(float x, float y, float pressure, float pressureScale, float secondary);
    // At commit: the stroke record takes the points laid on the guide.
    void applyAssistLineToStroke(class DrawLine& line);
    // Render thread: the guides stored with the open draft.
    void restoreAssistLines();
    // Drops what the running stroke drew so far; the guide relaid it.
    void restartAssistedStroke();
    std::shared_ptr<class AssistLineModule> assistLineModule; // shared_ptr: teardown needs no complete type
    bool assistStrokeActive = false; // the running stroke follows the guides
    // The gradient fill tool (tools/OrvGLView_gradient.cpp). Render thread.
    // Creates the module with its callbacks; the view keeps it for its life.
    void initGradientModule();
    class GradientModule& gradientState();
    // The tool's press, move and release; secondary for the right button.
    void handleGradientTouch(const class OrvTouchEvent& event, bool secondary);
    // The layer picker's press: tells the host the layers under the view point.
    void handleSelectLayerFromMouse(float x, float y);
    // The open gradient's preview over the canvas, then its overlay.
    void drawGradientTool();
    // Undo drops an open gradient and nothing else: true when one was open.
    bool cancelGradientEdit();
    // Commits an open gradient: leaving the tool, frame change, export.
    void submitOpenGradient();
    // Replays a recorded gradient into its layer; with fileAgain set the
    // fill is filed in the undo history again.
    bool replayGradientFill(const class GradientFill& record, int key, bool fileAgain);
    // False while a replay lays a gradient down without filing it.
    bool gradientFilesFill = true;
    // The bucket region seeded as the fill says, as coverage in mask (R8,
    // canvas size); the region's rect, empty when nothing was filled.
    OrvRect gradientRegion(const PaintPotFill& fill, OrvCanvas& mask);
    // Render assist state 6 while a gradient is open.
    void syncGradientAssistMode();
    // Teardown, with the paint context still there.
    void releaseGradientModule();
    std::shared_ptr<class GradientModule> gradientModule;
    // The bucket fill that bounds the open gradient, as it is recorded.
    std::shared_ptr<class PaintPotAction> gradientPotAction;
private:
    OrvPaintCallback* m_callback = nullptr;
    std::shared_ptr<class ActionRecorders> m_recorders; // shared_ptr: teardown needs no complete type
    class ActionManager* m_recordersOf = nullptr;
    QSize m_itemSize;
    uint64_t m_delayedSerial = 0; // guarded by delayedMutex
public:
    // The selection tool's square mode: a dragged rectangle stays square and
    // an ellipse round. Render thread.
    bool selectSquare = false;
    // Where the pointer is in a selection drag (canvas pixels); the drawn
    // end follows it, squared in square mode.
    float mSelectDragPoint[2] = {0, 0};
    void followSelectDrag(float x, float y);
    // Draws an open rectangle or ellipse drag again after the square mode
    // changed; false when none is open.
    bool reshapeSelectDrag();
public:
    // A placement opened with content type 2 over a selection: the picture
    // replaces the selected content, kept inside the selection.
    bool placingIntoSelection() const { return mDeformContentType == 3 && mDeformSourceOwned; }
    // The legacy frame the records of a transform carry; 0 without frames.
    int transformFrameId();
    // The commit of a placement into the selection (OrvGLView_deformSelection.cpp).
    void commitPlacementInSelection(int key, LayerOrGroupItem* active);
    // A placed picture composited into a layer's pixels (or mask), the
    // layer's opacity taken into the pixels it keeps; the layer's opacity is
    // 1 afterwards when its pixels took the picture.
    void compositePlacedPicture(Layer* layer, OrvCanvas* picture, bool toMask);
    // The items a transform of the key works on: the selected ones, or on a
    // wiggly draft every item of the key in tree order.
    QList<LayerOrGroupItem*> transformItems(int key);
    // The preview of a placement into the selection: the layer without its
    // selected content, the picture over it inside the selection.
    bool placementInSelectionPreview(TransformPreview& preview, OrvCanvas* pixels);
public:
    // Voids a pending stroke-to-shape check: the stroke is being committed.
    void cancelShapeRecognition();
    // Before a redo of the current key: an open gradient and an open shape
    // are dropped, as undo drops them, so the step lands on what it recorded.
    void closeToolEditsForRedo(int canvasKey);
private:
    // The open shape discarded unrecorded, its preview cleared; false when
    // no shape is open.
    bool dropOpenShape();
public:
    // contiguous false: every pixel of similar colour over the whole
    // canvas goes into the key's pot mask canvas (a GPU pass) and nothing
    // is composited; the magic wand reads the mask. The rect is the mask's
    // content bounds, zero when they cannot be read. Render thread.
    OrvRect paintPotFillColor(const PaintPotFill& fill, bool contiguous);
    // The key's pot mask canvas at the canvas size; null when it cannot be made.
    OrvCanvas* potMaskCanvas(int key);
    // The magic wand's contiguous option (the host's pickContinue).
    std::atomic<bool> selectWandContiguous{true};
    // The wand's other settings: pixels the region grows by, where it samples
    // (0 the layer, 1 the draft's reference layer, 2 all layers) and its soft edge.
    std::atomic<int> selectWandExpand{0};
    std::atomic<int> selectWandSampleSource{0};
    std::atomic<bool> selectWandAntiAlias{true};
private:
    OrvRect paintPotFillSimilar(const PaintPotFill& fill, OrvCanvas* sample);
    // The wand's coverage (whole canvas, rows top-down) from the similar-colour pass.
    bool wandSimilarCoverage(int key, LayerOrGroupItem* item, int x, int y, int tolerance, bool sampleForAll,
                             const QString& referLayerId, std::vector<uint8_t>& coverage, OrvRect& bounds);
};

// The current paint view of the process, or null.
extern std::atomic<OrvGLView*> global_paint_view;

// The current paint view while it is ready and initialised, else null.
inline OrvGLView* readyPaintView()
{
    OrvGLView* view = global_paint_view.load();
    return view && view->isReadyAndInited() ? view : nullptr;
}

// True when context is the paint context of the current paint view.
bool isCurrentPaintContext(const PaintContext* context);
