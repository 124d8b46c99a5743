#pragma once

#include "paint/view/OrvPaintCallback.h"

#include <QRecursiveMutex>

class QObject;

namespace orv::app {

// What the engine holds in place of a canvas item: forwards every callback
// to the item while it lives and answers fixed defaults once it is gone, so
// the engine may keep calling from any thread. Never deleted: the engine
// keeps the pointer for as long as it likes. Never lent to a second item
// either: a job of the old view might then reach the new one.
class OrvPaintCallbackProxy final : public OrvPaintCallback {
public:
    // owner is the item, target its callback object; either may be null.
    OrvPaintCallbackProxy(QObject* owner, OrvPaintCallback* target);

    // Called by the item's destructor. Waits for a callback running on
    // another thread; afterwards every call answers the defaults.
    void detach();
    bool isAttached();

    // The item's destructor: detaches the proxy and keeps it in a list for
    // as long as the process runs, so the engine may still call it.
    static void retire(OrvPaintCallbackProxy* proxy);
    static bool isRetired(OrvPaintCallbackProxy* proxy);

    void postEvent(const std::function<void()>& fn) override;
    void onDraftProgress(const QString& text, int percent) override;
    void showRenderError(bool ok, const QString& text) override;
    void showInfo(const QString& text) override;
    void showAlert(const QString& text) override;
    void showWaiting(const QString& text) override;
    bool canUndoRedoWhenReopen() override;
    bool canDiscardWhenExit() override;
    bool openGifByNewAnim(double lengthSec) override;
    void releaseEvents(const QList<OrvEvent*>& events) override;
    void setCursor(QCursor* cursor) override;
    void onBrushThumbUpdated(IOrvBrush* brush) override;
    bool canvasCanRotate() override;
    const float* pressValues() override;
    void onScrollChanged(float scale, float angle, float hratio, float x, float vratio, float y, float scaleMin,
        float scaleMax) override;
    void onUpdateCanvasBg() override;
    void onUpdateLayerList(
        IOrvLayerOrGroup* root, IOrvLayerOrGroup* active, bool canDeleteActiveItem, bool scrollToActiveItem) override;
    void onUpdateLayerOrGroup(IOrvLayerOrGroup* item) override;
    int mouseCusorType() override;
    int brushCusorType() override;
    int eraserCusorType() override;
    bool cursorFollowsPressure() override;
    bool singleFingerPaint() override;
    void onDrawLineEnd(const Brush* brush, int kind, uint32_t color) override;
    void onLayoutEnableChanged(bool brushEnable, bool brushSizeEnable, bool brushOpacityEnable, bool brushFlowEnable,
        bool layerEnable, bool animEnable) override;
    void onUndoRedoStateChanged(bool canUndo, bool canRedo) override;
    bool isUndoRedoNoticeEnabled() override;
    void onFilterStateChanged(bool on) override;
    void onChangeCanvas(int width, int height, bool keepRatio, bool snap) override;
    void onReferLayerChanged(bool hasReferLayer) override;
    void onCurrentToolIdChanged(int toolId) override;
    void onSelectContentChanged(bool hasContent) override;
    void onPickColorChanged(uint32_t color) override;
    void showSnapshot() override;
    void hideSnapshot() override;
    bool pickColorAndResetBrushOpacity() override;
    bool pickColorFromCurrentLayer() override;
    void onInitDraft(const InitDraftResult& result) override;
    void onDraftSaveOver(bool ok, const QString& message) override;
    void onCloseOver(bool ok, const QString& message) override;
    void onSelectAreaBrush(IOrvBrush* brush) override;
    float alignSnapDistance() override;
    float alignLevelLimit() override;
    uint32_t alignGuideColor() override;
    bool magneticsEnable() override;
    bool snappingEnable() override;
    bool line2Shape() override;
    int line2ShapeDelayMs() override;
    bool line2ShapeSupportPress() override;
    void onMirrorLockChanged(bool locked) override;
    void onAssistLineLockChanged(bool locked) override;
    void onAssistLineChanged() override;
    void showResetAssistLineRotationView(float x, float y) override;
    void selectGradientFillCtrl(int id, unsigned int color, float alpha, float x, float y) override;
    void showRemoveGradientFillCtrlView(int id, float x, float y) override;
    bool systemCursorVisible() override;
    QString currentBrushIdForBrush() override;
    QString currentBrushIdForEraser() override;
    void postDelayed(int ms, const std::function<void()>& fn) override;
    void showConfirm(const QString& text, const std::function<void(bool)>& onResult, const QString& okText,
        const QString& cancelText) override;
    void onExportDraftFromReplayResult(bool ok) override;
    void onDoubleTap(const QPointF& pos) override;
    void onTripleTap(const QPointF& pos) override;
    void showActiveLayers(float x, float y, const QList<IOrvLayerOrGroup*>& layers) override;
    void onExportStart(const QString& format, const QString& path) override;
    void onExportCompleted(bool ok, const QString& error, const QString& format, const QString& path) override;
    void onReferImagesAdded(int a, int b, int c, int d) override;
    void spareSlot39(int a, int b, int c, const QString& d) override;
    void spareSlot40(void* a, void* b) override;
    void spareSlot41(void* a) override;
    void spareSlot44(void* a, void* b, int c) override;
    void spareSlot45(void* a) override;
    void spareSlot46(void* a) override;
    void spareSlot47(void* a) override;
    void animUpdateTracks(const QList<QString>& trackIds, bool onlyAttr) override;
    void animUpdateTrack(const QString& trackId, bool onlyAttr) override;
    void animUpdateFrame(const QString& trackId, int frame) override;
    void animUpdateFrameThumb(const QString& trackId, int frame, const QImage& thumb) override;
    void animActiveFrameChanged(const OrvAnimFrame& frame) override;
    void animStartPlay() override;
    void animPlay(float timeSec, int frame) override;
    void animStopPlay() override;
    void showAudioImporting(const QString& text) override;
    void onAudioImportResult(const QString& id, int ok, const QString& error) override;
    bool onionSkinEnable() override;
    int onionSkinBeforeCount() override;
    int onionSkinAfterCount() override;
    uint32_t onionSkinBeforeColor() override;
    uint32_t onionSkinAfterColor() override;
    float onionSkinAlphaStart() override;
    float onionSkinAlphaAdd() override;
    bool onionSkinLoop() override;
    int animLayerFrameCreateSize() override;
    int animAddFramePosCount() override;
    int animPlayCount() override;
    QString currentBrushIdForLeaf() override;
    QString currentBrushIdForTumo() override;
    bool upInterpolation() override;
    bool upShowGrid() override;
    bool strokeUndoFollowUp() override;
    bool longpressPickColor() override;
    int spareFlag84() override;
    int penDownType() override;
    int penUpType() override;
    bool pressureSensitive() override;
    int undoRedoCacheSize() override;
    float touguangtaiOpacity() override;
    QString frameDumpPath() override;
    int gifPreviewCount() override;

private:
    // Held for each whole forwarded call; recursive because a callback may
    // call into the engine, which may call back on the same thread.
    QRecursiveMutex m_mutex;
    QObject* m_owner = nullptr;
    OrvPaintCallback* m_target = nullptr;
};

} // namespace orv::app
