#pragma once

#include "paint/view/OrvPaintCallback.h"
#include "manager/BrushWraper.h" // BrushType
#include "api/OrvInputEvents.h"

#include "OrvReplayListener.h"

#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QQuickItem>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class OrvPaint;
class QSGNode;
class QThread;

namespace orv::app {

class DraftModel;
class OrvPaintCallbackProxy;

// The record of listener functions the engine calls during a replay or a
// replay's video export. The engine keeps a pointer to it.
using VideoListener = OrvReplayListener;

// The replay window's canvas: hosts an engine view of its own, opened on a
// draft's recorded history, and plays it back as a time-lapse or exports it
// as a video. It takes no input. Like the drawing canvas, the engine holds
// only its callback proxy, never the item.
class OrvPaintVideoView : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(bool replaying READ replaying WRITE setReplaying NOTIFY replayingChanged)
    Q_PROPERTY(bool videoStrong READ videoStrong WRITE setVideoStrong NOTIFY videoStrongChanged)
    Q_PROPERTY(bool videoAlign16 READ videoAlign16 WRITE setVideoAlign16 NOTIFY videoAlign16Changed)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QList<QImage> videoImages READ videoImages WRITE setVideoImages NOTIFY videoImagesChanged)
    Q_PROPERTY(QJsonArray authorInfo READ authorInfo WRITE setAuthorInfo NOTIFY authorInfoChanged)

public:
    explicit OrvPaintVideoView(QQuickItem* parent = nullptr);
    ~OrvPaintVideoView() override;

    bool replaying() const { return m_replaying; }
    void setReplaying(bool value);
    bool videoStrong() const { return m_videoStrong; }
    void setVideoStrong(bool value);
    bool videoAlign16() const { return m_videoAlign16; }
    void setVideoAlign16(bool value);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int value);
    QList<QImage> videoImages() const { return m_videoImages; }
    void setVideoImages(const QList<QImage>& value);
    QJsonArray authorInfo() const { return m_authorInfo; }
    void setAuthorInfo(const QJsonArray& value);

    Q_INVOKABLE void openDraftForReplay(orv::app::DraftModel* draftModel, const QString& workId, bool local,
                                        bool multi);
    Q_INVOKABLE void openDraft(orv::app::DraftModel* draftModel);
    Q_INVOKABLE void startVideo();
    Q_INVOKABLE void pauseVideo();
    Q_INVOKABLE void setReplayMode(bool strong);
    Q_INVOKABLE void setReplaySpeed(int speed);
    // Runs the replay to the share (0..1) of its steps: forwards from where
    // it is, backwards from the nearest state the replay kept; then it plays
    // on (resume) or pauses there.
    Q_INVOKABLE void seekVideo(double share, bool resume);
    Q_INVOKABLE void exportReplay(const QUrl& path, bool isGaoQing, float compressDuration, bool showWaterMark);
    Q_INVOKABLE void cancelExportReplay();
    Q_INVOKABLE void clickConfirmResult(bool ok);
    Q_INVOKABLE void close();
    Q_INVOKABLE OrvPaint* getRender() const { return m_paint; }
    Q_INVOKABLE void videoDeleteLastNAction(int deleteCount);
    Q_INVOKABLE void videoDeleteAllActionsAfterCurrentPlay();
    Q_INVOKABLE void videoExportDraftFromReplay();

    // The engine's callbacks for this item (any thread, entered through the
    // proxy). A member rather than a base, as for the drawing canvas: several
    // callbacks share name and arguments with the item's signals.
    class Callbacks final : public OrvPaintCallback {
    public:
        explicit Callbacks(OrvPaintVideoView* item) : m_item(item) {}
        void postEvent(const std::function<void()>& fn) override;
        void postDelayed(int ms, const std::function<void()>& fn) override;
        // A replay reports its progress through the replay listener.
        void onDraftProgress(const QString&, int) override {}
        void showInfo(const QString& text) override;
        void showAlert(const QString& text) override;
        void showConfirm(const QString& text, const std::function<void(bool)>& onResult, const QString& okText,
                         const QString& cancelText) override;
        void showWaiting(const QString& text) override;
        void showRenderError(bool ok, const QString& text) override; // the view's initialisation result
        void onInitDraft(const InitDraftResult& result) override;
        void onCloseOver(bool ok, const QString& message) override;
        void onCurrentToolIdChanged(int toolId) override;
        void onUndoRedoStateChanged(bool canUndo, bool canRedo) override;
        void onScrollChanged(float scale, float angle, float hratio, float x, float vratio, float y, float scaleMin,
                             float scaleMax) override;
        void onDrawLineEnd(const Brush* brush, int kind, uint32_t color) override;
        void onMirrorLockChanged(bool locked) override;
        void onAssistLineLockChanged(bool locked) override;
        void onAssistLineChanged() override;
        void onSelectContentChanged(bool hasContent) override;
        void onPickColorChanged(uint32_t color) override;
        void selectGradientFillCtrl(int id, unsigned int color, float alpha, float x, float y) override;
        void showRemoveGradientFillCtrlView(int id, float x, float y) override;
        void onUpdateCanvasBg() override;
        void onChangeCanvas(int width, int height, bool keepRatio, bool snap) override;
        void setCursor(QCursor* cursor) override;
        void onExportStart(const QString& format, const QString& path) override;
        void onExportCompleted(bool ok, const QString& error, const QString& format, const QString& path) override;
        void onUpdateLayerList(IOrvLayerOrGroup* root, IOrvLayerOrGroup* active, bool canDeleteActiveItem,
                               bool scrollToActiveItem) override;
        void onUpdateLayerOrGroup(IOrvLayerOrGroup* item) override;
        void releaseEvents(const QList<OrvEvent*>& events) override;
        void onExportDraftFromReplayResult(bool ok) override;

        // Fixed answers: a replay draws with what was recorded, not with the
        // user's current settings.
        bool onionSkinEnable() override { return false; }
        int onionSkinBeforeCount() override { return 0; }
        int onionSkinAfterCount() override { return 0; }
        uint32_t onionSkinBeforeColor() override { return 0; }
        uint32_t onionSkinAfterColor() override { return 0; }
        float onionSkinAlphaStart() override { return 0.0f; }
        float onionSkinAlphaAdd() override { return 0.1f; }
        bool onionSkinLoop() override { return false; }
        int animLayerFrameCreateSize() override { return 1; }
        int animAddFramePosCount() override { return 0; }
        int animPlayCount() override { return 0; }
        QString currentBrushIdForBrush() override { return {}; }
        QString currentBrushIdForEraser() override { return {}; }
        QString currentBrushIdForLeaf() override { return {}; }
        QString currentBrushIdForTumo() override { return {}; }
        bool strokeUndoFollowUp() override { return false; }
        bool singleFingerPaint() override { return false; }
        bool systemCursorVisible() override { return false; }
        bool pickColorFromCurrentLayer() override { return false; }
        bool pressureSensitive() override { return true; }
        bool line2Shape() override { return true; }
        bool openGifByNewAnim(double) override { return true; }
        float alignSnapDistance() override { return 10.0f; }
        float alignLevelLimit() override { return 10.0f; }
        uint32_t alignGuideColor() override { return 0xFFFF0000u; }
        bool magneticsEnable() override { return true; }
        bool snappingEnable() override { return true; }
        bool canUndoRedoWhenReopen() override { return false; }
        bool isUndoRedoNoticeEnabled() override { return false; }
        bool canDiscardWhenExit() override { return false; }
        int undoRedoCacheSize() override { return 2; }
        int line2ShapeDelayMs() override { return 800; }
        bool line2ShapeSupportPress() override { return true; }

        // The user's common settings, as the drawing canvas reads them.
        bool canvasCanRotate() override;
        bool upInterpolation() override;
        bool upShowGrid() override;
        int brushCusorType() override;
        int eraserCusorType() override;
        int mouseCusorType() override;
        bool longpressPickColor() override;
        bool pickColorAndResetBrushOpacity() override;
        int penDownType() override;
        int penUpType() override;
        const float* pressValues() override;
        float touguangtaiOpacity() override;
        int gifPreviewCount() override;

    private:
        OrvPaintVideoView* const m_item;
    };
    OrvPaintCallback* callbacks() { return &m_callbacks; }

    // The proxy the engine holds; null until the first view was made.
    OrvPaintCallbackProxy* callbackProxy() const { return m_proxy; }
    // The records handed to the engine: the replay's, filled at once and
    // handed over when the view is made, and the export's, with each export.
    const VideoListener& replayListener() const { return *m_listeners->replay; }
    // The latest export's record; null before the first export.
    const VideoListener* exportListener() const
    {
        return m_listeners->exports.empty() ? nullptr : m_listeners->exports.back().get();
    }

signals:
    void replayingChanged();
    void videoStrongChanged();
    void videoAlign16Changed();
    void currentIndexChanged();
    void videoImagesChanged();
    void authorInfoChanged();

    void enginePostEvent(std::function<void()> fn);
    void initPaintFinish();
    void showRenderError(QString message, bool showDriverUpgrade);
    void videoProgresss(double val);
    void videoStart();
    void exportProgresss(double val);
    void exportSuccess();
    // The export's result; a failed one carries the engine's text. A
    // cancelled export, or one the replay's pause ended, reports
    // exportCancelled instead.
    void exportStart(QString format, QString path);
    void exportCompleted(bool ok, QString error, QString format, QString path);
    void exportCancelled();
    void showNewInfo(QString msg);
    void showNewAlert(QString msg);
    void showNewConfirm(QString msg, QString ok, QString cancel);
    void showNewWaiting(QString msg);
    void closeWaiting();
    void loadDraftCompleted(bool success, QString error);
    void scrollChanged(float scale, int angle, float hratio, float x, float vratio, float y);
    void undoRedoStateChanged(bool canUndo, bool canRedo);
    void drawLineEnd(QString brushId, BrushType type, uint color);
    void didEnterSelectArea(bool success);
    void didEnterDeform(bool success);
    void assistLineDidChanged();
    void selectGradientFillCtrl(int id, uint color, float alpha, float x, float y);
    void showRemoveGradientFillCtrlView(int id, float x, float y);
    void updateLayerList(bool canDeleteActiveItem);
    void updateLayerOrGroup(QObject* model);
    void updateCanvasBg(int bgColor, bool visible);
    void changeCanvas(int w, int h, bool keepRatio, bool align);
    void showPickColorView(bool show);
    void pickColorChanged(uint color);
    void toolIdChanged(TOOL_ID toolId);
    void selectContentChanged(bool hasContent);
    void mirrorLockChanged(bool lockMirror);
    void assistLineLockChanged(bool lockAssist);
    void replayErrorEvent(QString error);
    // The cut process was saved as a new draft (ok), or could not be.
    void exportDraftFromReplayResult(bool ok);
    void closeOver();

public slots:
    void onEnginePostEvent(std::function<void()> fn);

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    // Listener functions reach the item through this; the item's destructor
    // cuts it, so a listener the engine calls late does nothing.
    struct Relay;
    // The two records, which the engine may keep after the item is gone:
    // they outlive it and then only reach the cut relay.
    struct Listeners {
        std::unique_ptr<VideoListener> replay = std::make_unique<VideoListener>();
        // One record per export: a late call of an earlier export's
        // functions never races with the filling of the next.
        std::vector<std::unique_ptr<VideoListener>> exports;
    };
    void fillReplayListener();
    VideoListener* newExportListener(const QString& path);
    void setView(OrvPaint* view);
    QSGNode* createView();
    void invalidateSceneGraph();
    // Runs fn at once on the GUI thread, else queued to it (dropped with
    // the item).
    void runOnGui(std::function<void()> fn);
    static bool fullLog();

    bool m_replaying = true;
    bool m_videoStrong = false;
    bool m_videoAlign16 = false;
    int m_currentIndex = 0;
    QList<QImage> m_videoImages;
    QJsonArray m_authorInfo;

    // Written on the render thread while the GUI thread waits in the
    // scene graph's synchronisation; read on the GUI thread.
    OrvPaint* m_paint = nullptr;
    DraftModel* m_draftModel = nullptr;
    std::shared_ptr<Relay> m_relay;
    Listeners* m_listeners = nullptr; // retired, never freed
    std::function<void(bool)> m_confirmCallback;
    bool m_closeRequested = false;
    // The view took a draft to open; one without has nothing to close.
    bool m_draftOpened = false;
    bool m_viewReady = false;
    QString m_renderError;
    bool m_teardownNode = false;
    OrvPaintCallbackProxy* m_proxy = nullptr;
    QThread* m_guiThread = nullptr;
    // Counts the engine views this item has had: a delayed export goes only
    // to the view it was asked of.
    quint64 m_viewGeneration = 0;
    // Latched: a scene graph on the GUI thread reports once, not every frame.
    bool m_guiThreadErrorShown = false;
    Callbacks m_callbacks{this};

    friend struct OrvPaintVideoViewTestAccess; // tests: a stand-in view
};

} // namespace orv::app
