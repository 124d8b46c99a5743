#pragma once

#include "OrvEngineGlobal.h"
#include "OrvEvent.h"
#include "PaintContextLinks.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class IOrvLayerOrGroup;
class IOrvFrame;
class IOrvBrush;
class OrvPaint;
class Brush;
class QCursor;
class QImage;
class QPointF;
struct OrvAnimFrame;

// One change of the legacy frame list as the main program receives it;
// field order and widths are part of the interface.
struct OrvLegacyFrameChange {
    int32_t type = 0;     // 0 added, 1 removed, 2 moved, 3 thumbnail changed
    int32_t frameId = -1; // -1 with type 3: every frame
    int32_t fromIndex = -1;
    int32_t toIndex = -1;
    int64_t thumbRevision = 0;   // added and thumbnail entries
    IOrvFrame* frame = nullptr;  // added entries
};

// The changes between two revisions of the legacy frame model.
struct OrvLegacyFrameChangeSet {
    int32_t version = 2;
    uint64_t baseRevision = 0;
    uint64_t revision = 0;
    int32_t selectedFrameId = 0;
    int32_t coverFrameIndex = -1;
    bool snapshot = false; // changes lists every frame and replaces the receiver's list
    QList<OrvLegacyFrameChange> changes; // in the order they happened
};

// The main program's frame event callbacks: the version-2 record and the
// older one with a list-changed and a thumbnail-changed function.
struct OrvLegacyFrameEventCallbackV2 {
    int32_t version = 2;
    std::function<void(OrvPaint* view, const OrvLegacyFrameChangeSet& changes)> onChangeSet;
};
// The main program binds this by name and compares snapshots when it is
// missing: registers the listener on paint when paint is the current view
// (as OrvPaintView::setLegacyFrameEventCallbackV2), else answers false.
// Declared through its type, which every caller that binds it by name calls
// it through: a pointer of another type would be undefined behaviour.
using OrvSetLegacyFrameEventCallbackV2Fn = bool(OrvPaint* paint, OrvLegacyFrameEventCallbackV2* callback);
extern "C" ORV_ENGINE_EXPORT OrvSetLegacyFrameEventCallbackV2Fn orvSetLegacyFrameEventCallbackV2;

struct OrvLegacyFrameEventCallback {
    std::function<void(bool)> onFrameDataSetChanged;
    std::function<void(int frameId)> onOneFrameDataChanged;
    std::function<void(float seconds)> onPlay;
    std::function<void()> onEndPlay;
    std::function<void()> onRestartPlay;
    std::function<void()> onPreviewTimesUsedUp;
    std::function<void(float seconds)> onIndicatorTimeChanged;
    std::function<void()> onStartDecodeAllAudioSlice;
    std::function<void()> onFinishDecodeAllAudioSlice;
    std::function<void(bool canUndo, bool canRedo)> onRefreshUndoRedo;
    std::function<void()> onAudioDataSetChanged;
};

// How opening a draft ended: 0 opened, 2 cancelled, 3 and 4 failed with
// restorable auto-save data, 5 failed, 6 failed but the draft's recorded
// process can rebuild it (a repair makes it a new draft); the message is the
// load-error text. A repair of a draft that did not open ends with 0.
struct InitDraftResult {
    int code = 0;
    QString message;
};

// The host's callback object for one canvas view: the main program's canvas
// item implements it and hands it to the view, which only borrows it. The
// engine calls it from its own threads; the host runs posted functions
// (PaintHostLink::postEvent) on its user-interface thread.
class OrvPaintCallback : public PaintHostLink {
public:
    // False with a message ends the start-up of the view; true reports a
    // successful start-up, with a warning text for slow drivers.
    virtual void showRenderError(bool ok, const QString& text) = 0;
    virtual void showInfo(const QString& text) = 0;
    virtual void showAlert(const QString& text) = 0;
    // An empty text hides the waiting indicator.
    virtual void showWaiting(const QString& text) = 0;

    // Settings read once by the view's constructor.
    virtual bool canUndoRedoWhenReopen() = 0;
    virtual bool canDiscardWhenExit() = 0;
    // Asked on the paint context's IO thread when a GIF becomes a new draft,
    // with its length in seconds: true opens it as a track-timeline
    // animation, false as a legacy frame list.
    virtual bool openGifByNewAnim(double lengthSec) { return false; }

    // Input records come back to their allocator, which deletes them.
    virtual void releaseEvents(const QList<OrvEvent*>& events) { qDeleteAll(events); }
    // Null unsets the cursor.
    virtual void setCursor(QCursor* cursor) { (void)cursor; }
    // The brush's thumbnails were dropped; the host asks for them again.
    // Called on the engine's global IO thread while the view is ready.
    virtual void onBrushThumbUpdated(IOrvBrush* brush) { (void)brush; }
    virtual bool canvasCanRotate() { return false; }
    // 256 pressure values 0..1, or null.
    virtual const float* pressValues() { return nullptr; }
    // Angle in degrees within +-180.
    virtual void onScrollChanged(float scale, float angle, float hratio, float x, float vratio, float y,
                                 float scaleMin, float scaleMax)
    {
        (void)scale, (void)angle, (void)hratio, (void)x, (void)vratio, (void)y, (void)scaleMin, (void)scaleMax;
    }
    // Layer panel: the background, the tree (active item, selection) or one
    // item changed; the host rereads the items through IOrvLayerOrGroup.
    virtual void onUpdateCanvasBg() {}
    virtual void onUpdateLayerList(IOrvLayerOrGroup* root, IOrvLayerOrGroup* active, bool canDeleteActiveItem,
                                   bool scrollToActiveItem)
    {
        (void)root, (void)active, (void)canDeleteActiveItem, (void)scrollToActiveItem;
    }
    virtual void onUpdateLayerOrGroup(IOrvLayerOrGroup* item) { (void)item; }
    // Brush cursor settings: mouse style 0 (the brush decides) or 1..3;
    // brush and eraser types 1 pressed, 2 hovering, 3 both, else never.
    virtual int mouseCusorType() { return 0; }
    virtual int brushCusorType() { return 3; }
    virtual int eraserCusorType() { return 3; }
    virtual bool cursorFollowsPressure() { return false; }
    // False: a finger on the canvas does not paint.
    virtual bool singleFingerPaint() { return true; }
    // A stroke of a drawing tool ended: the library brush (null when none),
    // the kind (1 brush, 2 eraser, 3 smudge, 4 leaf, 5 leaf eraser) and the
    // current colour. Posted to the user-interface thread.
    virtual void onDrawLineEnd(const Brush* brush, int kind, uint32_t color) { (void)brush, (void)kind, (void)color; }
    virtual void onLayoutEnableChanged(bool brushEnable, bool brushSizeEnable, bool brushOpacityEnable,
                                       bool brushFlowEnable, bool layerEnable, bool animEnable)
    {
        (void)brushEnable, (void)brushSizeEnable, (void)brushOpacityEnable, (void)brushFlowEnable,
            (void)layerEnable, (void)animEnable;
    }
    // Whether undo and redo are possible now; called on the host's thread.
    virtual void onUndoRedoStateChanged(bool canUndo, bool canRedo) { (void)canUndo, (void)canRedo; }
    // The user's switch for the notices of undone and redone steps.
    virtual bool isUndoRedoNoticeEnabled() { return true; }
    // The filter mode began (true) or ended (false).
    virtual void onFilterStateChanged(bool on) { (void)on; }
    // The change-canvas frame's size in canvas pixels and its two flags.
    virtual void onChangeCanvas(int width, int height, bool keepRatio, bool snap)
    {
        (void)width, (void)height, (void)keepRatio, (void)snap;
    }
    // Whether the draft has a reference layer after a change of it.
    virtual void onReferLayerChanged(bool hasReferLayer) { (void)hasReferLayer; }
    // The tool that is current after a tool request (TOOL_ID); also when the
    // request was dropped. Called on the paint context's async-call thread.
    virtual void onCurrentToolIdChanged(int toolId) { (void)toolId; }
    // Whether a selection with content exists that can be transformed.
    virtual void onSelectContentChanged(bool hasContent) { (void)hasContent; }
    // The colour picker: the picked colour (0xAARRGGBB) when the pointer
    // is released; showing and hiding the host's window-snapshot item, whose
    // node draws the loupe through the current view; and the user's
    // picking settings (reset the brush's opacity, pick from the active
    // layer instead of the composed canvas).
    virtual void onPickColorChanged(uint32_t color) { (void)color; }
    virtual void showSnapshot() {}
    virtual void hideSnapshot() {}
    virtual bool pickColorAndResetBrushOpacity() { return false; }
    virtual bool pickColorFromCurrentLayer() { return false; }
    // The ends of opening, of a manual save and of closing the draft.
    virtual void onInitDraft(const InitDraftResult& result) { (void)result; }
    virtual void onDraftSaveOver(bool ok, const QString& message) { (void)ok, (void)message; }
    virtual void onCloseOver(bool ok, const QString& message) { (void)ok, (void)message; }
    // Selection mode started with the selection-area brush as the key's
    // brush. Posted to the main program's thread; it needs to do nothing.
    virtual void onSelectAreaBrush(IOrvBrush* brush) { (void)brush; }
    // Snapping while a transform is dragged: the distance in view pixels,
    // the highest level at which guides act, the guide colour (0xAARRGGBB)
    // and the switches of angle and of line snapping, off unless the host
    // turns them on. Asked on the render thread.
    virtual float alignSnapDistance() { return 10.0f; }
    virtual float alignLevelLimit() { return 10.0f; }
    virtual uint32_t alignGuideColor() { return 0xFF0078FFu; }
    virtual bool magneticsEnable() { return false; }
    virtual bool snappingEnable() { return false; }
    // Stroke to shape: the user's setting, the rest time before a resting
    // pen turns the stroke into a shape, and whether the shape keeps the
    // stroke's pressures and taper (else every pressure is 100).
    virtual bool line2Shape() { return false; }
    virtual int line2ShapeDelayMs() { return 500; }
    virtual bool line2ShapeSupportPress() { return true; }
    // The mirror guide applies to strokes (on, kept and not hidden) or no
    // longer does. Posted to the user-interface thread.
    virtual void onMirrorLockChanged(bool locked) { (void)locked; }
    // The perspective guides: whether they are shown and not hidden; the
    // selected vanishing point may have changed; offer a reset of the grid
    // rotation at that view position.
    virtual void onAssistLineLockChanged(bool locked) { (void)locked; }
    virtual void onAssistLineChanged() {}
    virtual void showResetAssistLineRotationView(float x, float y) { (void)x, (void)y; }
    // The gradient tool: a ctrl point was tapped (its colour 0xAARRGGBB, its
    // opacity and its view position), and the offer to remove an inner one.
    virtual void selectGradientFillCtrl(int id, unsigned int color, float alpha, float x, float y)
    {
        (void)id, (void)color, (void)alpha, (void)x, (void)y;
    }
    virtual void showRemoveGradientFillCtrlView(int id, float x, float y) { (void)id, (void)x, (void)y; }
    // The user's setting: the system cursor stays visible over the canvas
    // with the brush and eraser outlines.
    virtual bool systemCursorVisible() { return false; }
    // The ids of the host's current brush and eraser in the brush library;
    // empty when it has none. Asked on the render thread by a tool switch.
    virtual QString currentBrushIdForBrush() { return {}; }
    virtual QString currentBrushIdForEraser() { return {}; }

    // Runs fn on the host's GUI thread after ms milliseconds; 0 behaves as
    // postEvent, a negative delay drops fn.
    virtual void postDelayed(int ms, const std::function<void()>& fn) { (void)ms, (void)fn; }
    // A question for the user; onResult gets the answer.
    virtual void showConfirm(const QString& text, const std::function<void(bool)>& onResult, const QString& okText,
                             const QString& cancelText)
    {
        (void)text, (void)onResult, (void)okText, (void)cancelText;
    }
    virtual void onExportDraftFromReplayResult(bool ok) { (void)ok; }
    virtual void onDoubleTap(const QPointF& pos) { (void)pos; }
    virtual void onTripleTap(const QPointF& pos) { (void)pos; }
    // The layers under the pointer at the view position (x, y).
    virtual void showActiveLayers(float x, float y, const QList<IOrvLayerOrGroup*>& layers)
    {
        (void)x, (void)y, (void)layers;
    }
    virtual void onExportStart(const QString& format, const QString& path) { (void)format, (void)path; }
    virtual void onExportCompleted(bool ok, const QString& error, const QString& format, const QString& path)
    {
        (void)ok, (void)error, (void)format, (void)path;
    }
    virtual void onReferImagesAdded(int a, int b, int c, int d) { (void)a, (void)b, (void)c, (void)d; }
    // Reserved; never called.
    virtual void spareSlot39(int a, int b, int c, const QString& d) { (void)a, (void)b, (void)c, (void)d; }
    virtual void spareSlot40(void* a, void* b) { (void)a, (void)b; }
    virtual void spareSlot41(void* a) { (void)a; }
    virtual void spareSlot44(void* a, void* b, int c) { (void)a, (void)b, (void)c; }
    virtual void spareSlot45(void* a) { (void)a; }
    virtual void spareSlot46(void* a) { (void)a; }
    virtual void spareSlot47(void* a) { (void)a; }

    // The track timeline: tracks, frames, thumbnails, the active frame and
    // playback.
    virtual void animUpdateTracks(const QList<QString>& trackIds, bool onlyAttr) { (void)trackIds, (void)onlyAttr; }
    virtual void animUpdateTrack(const QString& trackId, bool onlyAttr) { (void)trackId, (void)onlyAttr; }
    virtual void animUpdateFrame(const QString& trackId, int frame) { (void)trackId, (void)frame; }
    virtual void animUpdateFrameThumb(const QString& trackId, int frame, const QImage& thumb)
    {
        (void)trackId, (void)frame, (void)thumb;
    }
    virtual void animActiveFrameChanged(const OrvAnimFrame& frame) { (void)frame; }
    virtual void animStartPlay() {}
    virtual void animPlay(float timeSec, int frame) { (void)timeSec, (void)frame; }
    virtual void animStopPlay() {}
    virtual void showAudioImporting(const QString& text) { (void)text; }
    virtual void onAudioImportResult(const QString& id, int ok, const QString& error)
    {
        (void)id, (void)ok, (void)error;
    }

    // The user's onion-skin and timeline settings; colours are 0xAARRGGBB.
    virtual bool onionSkinEnable() { return false; }
    virtual int onionSkinBeforeCount() { return 0; }
    virtual int onionSkinAfterCount() { return 0; }
    virtual uint32_t onionSkinBeforeColor() { return 0xFF000000u; }
    virtual uint32_t onionSkinAfterColor() { return 0xFF000000u; }
    virtual float onionSkinAlphaStart() { return 0.0f; }
    virtual float onionSkinAlphaAdd() { return 0.1f; }
    virtual bool onionSkinLoop() { return false; }
    virtual int animLayerFrameCreateSize() { return 1; }
    virtual int animAddFramePosCount() { return 0; }
    virtual int animPlayCount() { return 0; }

    // The host's current leaf and smudge brushes; empty when it has none.
    virtual QString currentBrushIdForLeaf() { return {}; }
    virtual QString currentBrushIdForTumo() { return {}; }
    // Smooth sampling and the pixel grid when zoomed in.
    virtual bool upInterpolation() { return false; }
    virtual bool upShowGrid() { return false; }
    // Asked after a stroke is undone or redone: queue a follow-up view job.
    virtual bool strokeUndoFollowUp() { return false; }
    virtual bool longpressPickColor() { return false; }
    virtual int spareFlag84() { return 1; }
    virtual int penDownType() { return 0; }
    virtual int penUpType() { return 0; }
    virtual bool pressureSensitive() { return true; }
    // Undo cache size; the engine clamps it to 0..5.
    virtual int undoRedoCacheSize() { return 2; }
    // Light-table opacity 0..1.
    virtual float touguangtaiOpacity() { return 0.0f; }
    // Where the engine writes a copy of each generated frame; empty: nowhere.
    virtual QString frameDumpPath() { return {}; }
    virtual int gifPreviewCount() { return 1; }
    virtual QString spareName105() { return QStringLiteral("repImpPics"); }
};
