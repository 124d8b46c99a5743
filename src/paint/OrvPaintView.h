#pragma once

#include "paint/view/OrvPaintCallback.h"
#include "manager/BrushWraper.h" // BrushType
#include "api/OrvInputEvents.h"

#include <QJSValue>
#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QString>
// Input state of the item.
#include "paint/StylusMouseFilter.h"
#include <QHash>
#include <QMutex>
#include <QTimer>
#include <memory>

#include <atomic>
#include <functional>

class OrvDraft;
class OrvPaint;
class QmlCallbackRegistry;
class QSGNode;
class QThread;

namespace orv::app {

class DraftModel;
class OrvPaintCallbackProxy;

// The name of a tool id as the canvas logs it.
QString toolIdName(int toolId);

// The drawing screen's canvas: hosts the engine's canvas view as its
// scene-graph node, made on the render thread, and turns the view's
// callbacks into signals. The engine never holds the item itself, only its
// callback proxy, which outlives the item.
class OrvPaintView : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(bool painting READ painting WRITE setPainting NOTIFY paintingChanged)
    Q_PROPERTY(bool colorPacking READ colorPacking WRITE setColorPacking NOTIFY colorPackingChanged)
    Q_PROPERTY(bool useQueuedProcessing READ useQueuedProcessing WRITE setUseQueuedProcessing NOTIFY
                   useQueuedProcessingChanged)
    Q_PROPERTY(float shakeFix READ shakeFix WRITE setShakeFix NOTIFY shakeFixChanged)
    Q_PROPERTY(float canvasScale READ canvasScale WRITE setCanvasScale NOTIFY canvasScaleChanged)
    Q_PROPERTY(bool stylusEraser READ stylusEraser NOTIFY stylusEraserChanged)

public:
    explicit OrvPaintView(QQuickItem* parent = nullptr);
    ~OrvPaintView() override;

    bool painting() const { return m_painting; }
    void setPainting(bool value);
    bool colorPacking() const { return m_colorPacking; }
    void setColorPacking(bool value);
    bool useQueuedProcessing() const { return m_useQueuedProcessing; }
    void setUseQueuedProcessing(bool value);
    float shakeFix() const { return m_shakeFix; }
    void setShakeFix(float value);
    float canvasScale() const { return m_canvasScale; }
    void setCanvasScale(float value);
    bool stylusEraser() const { return m_stylusEraser; }

    Q_INVOKABLE void openDraft(orv::app::DraftModel* draftModel);
    Q_INVOKABLE void cancelCurrentProgress();
    Q_INVOKABLE void clickConfirmResult(bool ok);
    Q_INVOKABLE bool isPixelCanvas();
    Q_INVOKABLE void transDeform(float ax, float ay);
    Q_INVOKABLE OrvPaint* getRender() const { return m_paint; }
    Q_INVOKABLE QPointF getLastTouchEndPos();
    Q_INVOKABLE void fillAtPosition(float x, float y, const QJSValue& callback = QJSValue());
    Q_INVOKABLE bool isMakeVideoOpened();
    Q_INVOKABLE void setMakeVideoOpened(bool open);
    Q_INVOKABLE bool isAnimDraft();
    Q_INVOKABLE void setDragPlaying(bool val);
    Q_INVOKABLE void releaseRenderNodeForWindowClose();
    Q_INVOKABLE void selectLayerByPoint(const QPointF& point);
    Q_INVOKABLE void getAllLayerByPoint(const QPointF& point);

    // Calls into singletons and models that are not part of the program
    // yet; nothing installs them, and while one is empty its callback does
    // nothing (getters answer empty).
    struct LaterHooks {
        // DraftModel::getInternalDraft.
        std::function<OrvDraft*(DraftModel*)> draftOfModel;
        // BrushManager::lastBrushIdFor{Brush,Eraser,Leaf,Tumo} by BrushType.
        std::function<QString(BrushType)> lastBrushId;
        // BrushManager's signal updateBrushThumb(id).
        std::function<void(const QString&)> updateBrushThumb;
        // BrushManager: the current brush model's alpha set to 1.0 (when
        // there is one), then brushInfoChanged().
        std::function<void()> resetCurrentBrushAlpha;
        // DraftLayerManager::getLayerOrGroupModel, rebound to the item with
        // setLayerOrGroup; null when it has no live model. The signals carry
        // the model as a QObject until its class exists.
        std::function<QObject*(IOrvLayerOrGroup*)> layerModel;
        // AnimTrackManager::instance(); its signals are emitted by name.
        std::function<QObject*()> animTrackManager;
        // The cloud sync: the draft the item opens (open) or has closed;
        // syncs never replace the files of the open one.
        std::function<void(const QString& draftId, bool open)> editDraftChanged;
    };
    static LaterHooks& laterHooks();

    // The engine's callbacks for this item (any thread, entered through the
    // proxy). A member rather than a base: several callbacks share name and
    // arguments with the item's signals.
    class Callbacks final : public OrvPaintCallback {
    public:
        explicit Callbacks(OrvPaintView* item) : m_item(item) {}
        void postEvent(const std::function<void()>& fn) override;
        void postDelayed(int ms, const std::function<void()>& fn) override;
        void onDraftProgress(const QString& text, int percent) override;
        void showRenderError(bool ok, const QString& text) override; // the view's initialisation result
        void showInfo(const QString& text) override;
        void showAlert(const QString& text) override;
        void showConfirm(const QString& text, const std::function<void(bool)>& onResult, const QString& okText,
                         const QString& cancelText) override;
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
        void onUpdateLayerList(IOrvLayerOrGroup* root, IOrvLayerOrGroup* active, bool canDeleteActiveItem,
                               bool scrollToActiveItem) override;
        void onUpdateLayerOrGroup(IOrvLayerOrGroup* item) override;
        int mouseCusorType() override;
        int brushCusorType() override;
        int eraserCusorType() override;
        bool singleFingerPaint() override;
        void onDrawLineEnd(const Brush* brush, int kind, uint32_t color) override;
        void onLayoutEnableChanged(bool brushEnable, bool brushSizeEnable, bool brushOpacityEnable,
                                   bool brushFlowEnable, bool layerEnable, bool animEnable) override;
        void onUndoRedoStateChanged(bool canUndo, bool canRedo) override;
        // The undo and redo buttons already show each step; a toast for
        // every one would only cover the canvas.
        bool isUndoRedoNoticeEnabled() override { return false; }
        void onFilterStateChanged(bool on) override;
        void onChangeCanvas(int width, int height, bool keepRatio, bool snap) override;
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
        void onDoubleTap(const QPointF& pos) override;
        void onTripleTap(const QPointF& pos) override;
        void showActiveLayers(float x, float y, const QList<IOrvLayerOrGroup*>& layers) override;
        void onExportStart(const QString& format, const QString& path) override;
        void onExportCompleted(bool ok, const QString& error, const QString& format, const QString& path) override;
        void animUpdateTracks(const QList<QString>& trackIds, bool onlyAttr) override;
        void animUpdateTrack(const QString& trackId, bool onlyAttr) override;
        void animUpdateFrame(const QString& trackId, int frame) override;
        void animUpdateFrameThumb(const QString& trackId, int frame, const QImage& thumb) override;
        void animActiveFrameChanged(const OrvAnimFrame& frame) override;
        void animStartPlay() override;
        void animPlay(float timeSec, int frame) override;
        void animStopPlay() override;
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
        bool longpressPickColor() override;
        int penDownType() override;
        int penUpType() override;
        bool pressureSensitive() override;
        int undoRedoCacheSize() override;
        float touguangtaiOpacity() override;
        int gifPreviewCount() override;

    private:
        OrvPaintView* const m_item;
    };
    OrvPaintCallback* callbacks() { return &m_callbacks; }

    // The proxy the engine holds; null until the first view was made.
    OrvPaintCallbackProxy* callbackProxy() const { return m_proxy; }

    // One mouse move waiting in the move queue (useQueuedProcessing).
    struct QueuedTouchPoint {
        double x = 0;
        double y = 0;
        float pressure = 1.0f;
        float tilt = 0;
        float azimuth = 0;
        float rotation = 0;
        int toolType = 3;
        qint64 time = 0; // input time, ns
    };
    // Where a colour pick lands: the reference-image board (2), the canvas
    // thumbnail (4) or nowhere (0), with the position inside that item.
    struct PickTarget {
        PickColor_Mask mask = 0;
        QPointF pos;
    };
    // Other items forward mouse events here while the user picks colours in
    // them; the event's position is in this item.
    void handleMousePressEvent(QMouseEvent* event, PickColor_Mask mask, const QPointF& pickPos);
    void handleMouseMoveEvent(QMouseEvent* event, PickColor_Mask mask, const QPointF& pickPos);
    void handleMouseReleaseEvent(QMouseEvent* event, PickColor_Mask mask, const QPointF& pickPos);
    Q_INVOKABLE void handleMousePressEvent(QMouseEvent* event) { handleMousePressEvent(event, 0, QPointF()); }
    Q_INVOKABLE void handleMouseMoveEvent(QMouseEvent* event) { handleMouseMoveEvent(event, 0, QPointF()); }
    Q_INVOKABLE void handleMouseReleaseEvent(QMouseEvent* event) { handleMouseReleaseEvent(event, 0, QPointF()); }
    Q_INVOKABLE void handleHoverEnterEvent(QHoverEvent* event);
    Q_INVOKABLE void handleHoverMoveEvent(QHoverEvent* event);
    Q_INVOKABLE void handleHoverLeaveEvent(QHoverEvent* event);
    // Sends one queued move; processQueuedMouseMoves flushes the queue.
    Q_INVOKABLE void handleMouseMoveEvent(orv::app::OrvPaintView::QueuedTouchPoint point);
    Q_INVOKABLE void processQueuedMouseMoves();
    // A release another item saw (the pen's barrel button), with a Qt input
    // device type, the button, the position in this item and the pressure.
    Q_INVOKABLE void handleMouseRelease(int type, int button, float x, float y, float pressure);
    // Ends a press that lost its release (window deactivated, button gone).
    Q_INVOKABLE void handleMouseRelease();
    // The reference-image board or canvas thumbnail under a scene position,
    // shown in the same window as item.
    static PickTarget resolvePickColorTarget(QQuickItem* item, const QPointF& scenePos);
    // The items resolvePickColorTarget looks at; the reference-image board
    // and the canvas thumbnail install these when they are made.
    static std::function<QQuickItem*()>& currentReferImagesItem();
    static std::function<QQuickItem*()>& currentCanvasThumbItem();

signals:
    void paintingChanged();
    void colorPackingChanged();
    void useQueuedProcessingChanged();
    void shakeFixChanged();
    void canvasScaleChanged();
    void enginePostEvent(std::function<void()> fn);
    void exportStart(QString format, QString path);
    void exportCompleted(bool ok, QString error, QString format, QString path);
    void layoutEnableChanged(bool brushEnable, bool brushSizeEnable, bool brushOpacityEnable, bool brushFlowEnable,
                             bool layerEnable, bool animEnable);
    void showNewInfo(QString msg);
    void showNewAlert(QString msg);
    void showNewConfirm(QString msg, QString ok, QString cancel);
    void showNewWaiting(QString msg);
    void showRenderError(QString msg, bool showDriverUpgrade);
    void closeWaiting();
    void showSnapshot();
    void hideSnapshot();
    void loadDraftCompleted(bool success, QString error, bool canRescue = false, bool hasUnsavedData = false,
                            bool canRebuild = false);
    void scrollChanged(float scale, int angle, float hratio, float x, float vratio, float y, float scaleMin,
                       float scaleMax);
    void undoRedoStateChanged(bool canUndo, bool canRedo);
    void drawLineEnd(QString brushId, BrushType type, uint color);
    void didEnterSelectArea(bool success);
    void didEnterDeform(bool success);
    void assistLineDidChanged();
    void showResetAssistLineRotationView(float x, float y);
    void selectGradientFillCtrl(int id, uint color, float alpha, float x, float y);
    void showRemoveGradientFillCtrlView(int id, float x, float y);
    void updateLayerList(bool canDeleteActiveItem, bool scrollToActiveItem);
    void updateLayerOrGroup(QObject* model);
    void updateCanvasBg(int bgColor, bool visible);
    void changeCanvas(int w, int h, bool keepRatio, bool align);
    void showPickColorView(bool show);
    void pickColorChanged(uint color);
    void toolIdChanged(TOOL_ID toolId);
    void selectContentChanged(bool hasContent);
    void mirrorLockChanged(bool lockMirror);
    void assistLineLockChanged(bool lockAssist);
    void filterStateChanged(bool open);
    void closeOver();
    void renderNodeReleasedForWindowClose();
    void signleTapClicked(QPointF pos);
    void doubleTapClicked();
    void tripleTapClicked();
    void draftSaveOver(bool saveSuccess, QString errorMsg);
    void draftProgress(int percent, QString msg);
    void showActiveLayers(QPointF pos, QList<QObject*> layers);
    void stylusPressureUnavailable();
    void stylusEraserChanged();

public slots:
    void onEnginePostEvent(std::function<void()> fn);

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void componentComplete() override;

private:
    void invalidateSceneGraph();
    void releaseNode(QSGNode* oldNode);
    QSGNode* createView();
    void traceDrawClose(const char* step, QSGNode* node) const;
    void clearHover();
    void openPendingDraft();
    // Tells the editDraftChanged hook when the draft in the item changes.
    void noteEditDraft(const QString& draftId);
    // Runs fn at once on the GUI thread, else queued to it (dropped with
    // the item).
    void runOnGui(std::function<void()> fn);
    static bool fullLog();

    bool m_painting = false;
    bool m_colorPacking = false;
    bool m_useQueuedProcessing = false;
    float m_shakeFix = 0.0f;
    float m_canvasScale = 1.0f;
    bool m_stylusEraser = false;

    // Written on the render thread while the GUI thread waits in the
    // scene graph's synchronisation; read on the GUI thread.
    OrvPaint* m_paint = nullptr;
    OrvPaintCallbackProxy* m_proxy = nullptr;
    std::atomic<bool> m_viewCreated{false};
    QMetaObject::Connection m_contextLost; // the view's GL context going away

    bool m_initOk = false;
    QString m_initError;
    DraftModel* m_pendingDraft = nullptr;
    QString m_editDraftId;
    std::function<void(bool)> m_confirmCallback;
    bool m_hoverInside = false;
    int m_currentToolId = 0;
    std::atomic<bool> m_snapshotShown{false};
    bool m_inScrollChanged = false;
    QThread* m_guiThread = nullptr;
    int m_refreshRate = 60; // highest screen refresh rate, Hz
    bool m_releaseRequested = false;
    bool m_releaseCompleted = false;
    bool m_nodeReleased = false; // render thread
    // Latched: a scene graph on the GUI thread reports once, not every frame.
    bool m_guiThreadErrorShown = false;
    QmlCallbackRegistry* m_callbackRegistry = nullptr;
    Callbacks m_callbacks{this};

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    friend struct OrvPaintViewInputAccess; // tests: the clock and a stand-in view
    qint64 inputNowNs() const;
    // When the input happened, by the event's own time: a burst that waited
    // in a busy window keeps its pace. The clock when the event has none.
    qint64 inputTimeNs(const QInputEvent* event) const;
    int moveRefreshRate();
    int toolTypeOf(const QPointerEvent* event) const;
    void fillPenAngles(const QPointerEvent* event, OrvTouchPoint& point) const;
    void sendToView(OrvEvent* event);
    void setStylusEraserFrom(int toolType);
    PickTarget movePickTarget(QMouseEvent* event) const;
    void fillPick(OrvTouchEvent* event, const PickTarget& target) const;
    void startPressureCheck(QMouseEvent* event);
    void samplePressure(QMouseEvent* event);
    void finishStylusPressureCheck(QMouseEvent* event);
    void resetPressureCheck();
    bool releaseEndsPress(QMouseEvent* event) const;
    bool pressedButtonLost(QMouseEvent* event) const;
    void sendReleaseEvent(const QPointF& pos, int toolType, float pressure, const OrvTouchPoint* angles,
                          const char* log, qint64 inputTimeMs = 0);
    void queueMove(QMouseEvent* event);
    void sendHoverEnter(QHoverEvent* event);
    void detectTaps(const QList<QEventPoint>& points, qint64 nowMs);
    QPointF touchPos(const QEventPoint& point) const;

    int m_pressedButton = -1; // Qt::MouseButton of the current press
    int m_pressToolType = 0;
    QPointF m_lastPos;
    qint64 m_lastMoveTimeNs = 0;
    PickTarget m_pick;
    qint64 m_lastHoverMoveTimeNs = 0;
    int m_touchPointCount = 0;
    bool m_touchOnePointLock = false;
    int m_gesturePointMax = 0;
    qint64 m_gestureBeginTimeMs = 0;
    QHash<int, QPointF> m_gestureStartPos;
    qint64 m_lastTapTimeMs = 0;
    QPointF m_lastTapPos;
    bool m_pressureCheckActive = false;
    bool m_pressureSeen = false;
    bool m_pressureSeenEver = false;
    bool m_pressureUnavailableReported = false;
    int m_pressureSamples = 0;
    double m_pressureDistance = 0;
    QPointF m_pressureLastPos;
    int m_pressureMissStrokes = 0;
    QMutex m_moveQueueMutex;
    QList<QueuedTouchPoint> m_moveQueue;
    std::unique_ptr<QTimer> m_moveFlushTimer;
    bool m_firstMoveAfterPress = false;
    QueuedTouchPoint m_lastSentQueued;
    StylusMouseFilter m_stylusFilter;
    std::function<qint64()> m_inputClockNs; // tests; empty: the steady clock
};

} // namespace orv::app
