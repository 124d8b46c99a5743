// The canvas item's answers to the engine's callbacks. They arrive on any
// thread; whatever touches the item's state or emits its signals is carried
// to the GUI thread first, setting reads answer where they are asked.
#include "paint/OrvPaintView.h"

#include "manager/CommonSettingManager.h"

#include "BrushModel.pb.h"
#include "IOrvBrush.h"
#include "OrvPaint.h"

#include <QCursor>
#include <QImage>
#include <QTimer>

#include <cmath>
#include <memory>

namespace orv::app {

namespace {

CommonSettingManager* settings()
{
    return CommonSettingManager::instance();
}

QString brushIdFor(BrushType type)
{
    const auto& hook = OrvPaintView::laterHooks().lastBrushId;
    return hook ? hook(type) : QString();
}

// Emits a signal of AnimTrackManager by name, once that manager exists.
template <typename... Args>
void emitAnim(const char* signal, Args... args)
{
    const auto& hook = OrvPaintView::laterHooks().animTrackManager;
    if (QObject* manager = hook ? hook() : nullptr)
        QMetaObject::invokeMethod(manager, signal, Qt::DirectConnection, args...);
}

} // namespace

using Callbacks = OrvPaintView::Callbacks;

// ---- Functions to run on the GUI thread ----

void Callbacks::postEvent(const std::function<void()>& fn)
{
    if (!fn) {
        if (fullLog())
            qWarning().noquote() << "【OrvPaintView】postEvent called with empty function — ignoring";
        return;
    }
    if (!m_item->m_viewCreated) {
        if (fullLog())
            qWarning().noquote() << "【OrvPaintView】postEvent called before paint view is initialized — ignoring";
        return;
    }
    emit m_item->enginePostEvent(fn);
}

void Callbacks::postDelayed(int ms, const std::function<void()>& fn)
{
    if (!fn) {
        if (fullLog())
            qWarning().noquote() << "【OrvPaintView】postDelayed called with empty function — ignoring";
        return;
    }
    if (ms < 0)
        return;
    if (ms == 0) {
        if (!m_item->m_viewCreated) {
            if (fullLog())
                qWarning().noquote()
                    << "【OrvPaintView】postDelayed called before paint view is initialized — ignoring";
            return;
        }
        emit m_item->enginePostEvent(fn);
        return;
    }
    OrvPaintView* item = m_item;
    item->runOnGui([item, ms, fn] { QTimer::singleShot(ms, Qt::CoarseTimer, item, fn); });
}

// ---- Messages and questions ----

void Callbacks::onDraftProgress(const QString& text, int percent)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, text, percent] { emit item->draftProgress(percent, text); });
}

void Callbacks::showRenderError(bool ok, const QString& text)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, ok, text] {
        if (!ok) {
            item->m_initOk = false;
            item->m_initError = text;
            emit item->showRenderError(text, false);
            return;
        }
        // A warning that comes with success is not shown.
        item->m_initOk = true;
        item->m_initError.clear();
        if (item->m_pendingDraft)
            item->openPendingDraft();
    });
}

void Callbacks::showInfo(const QString& text)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, text] { emit item->showNewInfo(text); });
}

void Callbacks::showAlert(const QString& text)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, text] { emit item->showNewAlert(text); });
}

void Callbacks::showConfirm(const QString& text, const std::function<void(bool)>& onResult, const QString& okText,
                            const QString& cancelText)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, text, onResult, okText, cancelText] {
        item->m_confirmCallback = onResult;
        if (onResult)
            emit item->showNewConfirm(text, okText, cancelText);
    });
}

void Callbacks::showWaiting(const QString& text)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, text] {
        if (text.isEmpty())
            emit item->closeWaiting();
        else
            emit item->showNewWaiting(text);
    });
}

// ---- Settings read by the view ----

bool Callbacks::canUndoRedoWhenReopen() { return settings()->canUndoRedoWhenReopen(); }
bool Callbacks::canDiscardWhenExit() { return settings()->canDiscardWhenExit(); }
bool Callbacks::openGifByNewAnim(double) { return settings()->openGifByNewAnim(); }
bool Callbacks::canvasCanRotate() { return settings()->canvasCanRotate(); }
const float* Callbacks::pressValues() { return settings()->pressValues(); }
int Callbacks::mouseCusorType() { return settings()->engineMouseCusorType(); }
int Callbacks::brushCusorType() { return settings()->engineBrushCusorType(); }
int Callbacks::eraserCusorType() { return settings()->engineEraserCusorType(); }
bool Callbacks::singleFingerPaint() { return settings()->singleFingerPaint(); }
bool Callbacks::pickColorAndResetBrushOpacity() { return settings()->pickColorAndResetBrushOpacity(); }
bool Callbacks::pickColorFromCurrentLayer() { return settings()->pickColorFromCurrentLayer(); }
float Callbacks::alignSnapDistance() { return 15.0f; }
float Callbacks::alignLevelLimit() { return 15.0f; }
uint32_t Callbacks::alignGuideColor() { return 0xFF0078FFu; }
bool Callbacks::magneticsEnable() { return settings()->magneticsEnable(); }
bool Callbacks::snappingEnable() { return settings()->snappingEnable(); }
bool Callbacks::line2Shape() { return settings()->line2Shape(); }
int Callbacks::line2ShapeDelayMs() { return settings()->line2ShapeDelayMs(); }
bool Callbacks::line2ShapeSupportPress() { return settings()->line2ShapeSupportPress(); }
bool Callbacks::systemCursorVisible() { return settings()->systemCursorVisible(); }
bool Callbacks::onionSkinEnable() { return settings()->onionSkinEnable(); }
int Callbacks::onionSkinBeforeCount() { return settings()->onionSkinBeforeCount(); }
int Callbacks::onionSkinAfterCount() { return settings()->onionSkinAfterCount(); }
uint32_t Callbacks::onionSkinBeforeColor() { return settings()->engineOnionSkinBeforeColor(); }
uint32_t Callbacks::onionSkinAfterColor() { return settings()->engineOnionSkinAfterColor(); }
float Callbacks::onionSkinAlphaStart() { return settings()->onionSkinAlphaStart(); }
float Callbacks::onionSkinAlphaAdd() { return settings()->onionSkinAlphaAdd(); }
bool Callbacks::onionSkinLoop() { return settings()->onionSkinLoop(); }
int Callbacks::animLayerFrameCreateSize() { return settings()->animLayerFrameCreateSize(); }
int Callbacks::animAddFramePosCount() { return settings()->animAddFramePosCount(); }
int Callbacks::animPlayCount() { return settings()->animPlayCount(); }
bool Callbacks::upInterpolation() { return settings()->upInterpolation(); }
bool Callbacks::upShowGrid() { return settings()->upShowGrid(); }
bool Callbacks::longpressPickColor() { return settings()->longpressPickColor(); }
int Callbacks::penDownType() { return settings()->penDownType(); }
int Callbacks::penUpType() { return settings()->penUpType(); }
bool Callbacks::pressureSensitive() { return settings()->pressureSensitive(); }
int Callbacks::undoRedoCacheSize() { return settings()->undoRedoCacheSize(); }
float Callbacks::touguangtaiOpacity() { return settings()->touguangtaiOpacity(); }
int Callbacks::gifPreviewCount() { return settings()->gifPreviewCount(); }

QString Callbacks::currentBrushIdForBrush() { return brushIdFor(BRUSH_TYPE_PEN); }
QString Callbacks::currentBrushIdForEraser() { return brushIdFor(BRUSH_TYPE_ERASER); }
QString Callbacks::currentBrushIdForLeaf() { return brushIdFor(BRUSH_TYPE_LEAF); }
QString Callbacks::currentBrushIdForTumo() { return brushIdFor(BRUSH_TYPE_SMEAR); }

// ---- Input events and the cursor ----

namespace {
// Records the engine has handed back, deleted once whether the delay ends or
// the item goes first.
class ReturnedEventBatch {
public:
    explicit ReturnedEventBatch(QList<OrvEvent*> events) : m_events(std::move(events)) {}
    ReturnedEventBatch(const ReturnedEventBatch&) = delete;
    ReturnedEventBatch& operator=(const ReturnedEventBatch&) = delete;
    ~ReturnedEventBatch() { deleteAll(); }
    void deleteAll()
    {
        QList<OrvEvent*> events;
        events.swap(m_events);
        qDeleteAll(events);
    }

private:
    QList<OrvEvent*> m_events;
};
} // namespace

void Callbacks::releaseEvents(const QList<OrvEvent*>& events)
{
    OrvPaintView* item = m_item;
    // The engine may still be finishing with them; they go a little later.
    // The batch deletes them when dropped unrun too: an item that goes first
    // takes its pending timers with it.
    auto batch = std::make_shared<ReturnedEventBatch>(events);
    item->runOnGui([item, batch] { QTimer::singleShot(150, item, [batch] { batch->deleteAll(); }); });
}

void Callbacks::setCursor(QCursor* cursor)
{
    // The cursor is lent for this call only.
    const bool has = cursor != nullptr;
    const QCursor copy = has ? *cursor : QCursor();
    OrvPaintView* item = m_item;
    item->runOnGui([item, has, copy] {
        if (item->m_hoverInside && has)
            item->QQuickItem::setCursor(copy);
        else
            item->unsetCursor();
    });
}

void Callbacks::onDoubleTap(const QPointF&)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item] { emit item->doubleTapClicked(); });
}

void Callbacks::onTripleTap(const QPointF&)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item] { emit item->tripleTapClicked(); });
}

// ---- Tools, brushes and colours ----

void Callbacks::onCurrentToolIdChanged(int toolId)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, toolId] {
        if (fullLog())
            qInfo().noquote() << "【OrvPaintView】" << toolIdName(item->m_currentToolId) << "工具切换到"
                              << toolIdName(toolId);
        item->m_currentToolId = toolId;
        emit item->toolIdChanged(TOOL_ID(toolId));
        if (toolId == TOOL_ID_Select)
            emit item->didEnterSelectArea(true);
        else if (toolId == TOOL_ID_Deform_Layer)
            emit item->didEnterDeform(true);
    });
}

void Callbacks::onBrushThumbUpdated(IOrvBrush* brush)
{
    if (!brush)
        return;
    bool ok = false;
    const QString id = brush->getString(QStringLiteral("id"), &ok);
    if (!ok)
        return;
    m_item->runOnGui([id] {
        if (const auto& hook = OrvPaintView::laterHooks().updateBrushThumb)
            hook(id);
    });
}

void Callbacks::onDrawLineEnd(const Brush* brush, int kind, uint32_t color)
{
    if (!brush)
        return;
    const QString id = QString::fromStdString(brush->id());
    OrvPaintView* item = m_item;
    item->runOnGui([item, id, kind, color] { emit item->drawLineEnd(id, BrushType(kind), color); });
}

void Callbacks::onPickColorChanged(uint32_t color)
{
    OrvPaintView* item = m_item;
    const bool resetOpacity = pickColorAndResetBrushOpacity();
    item->runOnGui([item, color, resetOpacity] {
        if (resetOpacity) {
            if (const auto& hook = OrvPaintView::laterHooks().resetCurrentBrushAlpha)
                hook();
        }
        emit item->pickColorChanged(color ? color : 0xFF000000u);
    });
}

void Callbacks::showSnapshot()
{
    m_item->m_snapshotShown.exchange(true);
    OrvPaintView* item = m_item;
    item->runOnGui([item] { emit item->showSnapshot(); });
}

void Callbacks::hideSnapshot()
{
    m_item->m_snapshotShown.exchange(false);
    OrvPaintView* item = m_item;
    item->runOnGui([item] { emit item->hideSnapshot(); });
}

// ---- View state ----

void Callbacks::onScrollChanged(float scale, float angle, float hratio, float x, float vratio, float y,
                                float scaleMin, float scaleMax)
{
    OrvPaintView* item = m_item;
    item->runOnGui([=] {
        // A handler that scrolls again must not recurse.
        if (item->m_inScrollChanged)
            return;
        item->m_inScrollChanged = true;
        emit item->scrollChanged(scale, int(std::lround(angle)), hratio, x, vratio, y, scaleMin, scaleMax);
        item->m_inScrollChanged = false;
    });
}

void Callbacks::onUpdateCanvasBg()
{
    OrvPaintView* item = m_item;
    item->runOnGui([item] {
        if (OrvPaint* paint = item->m_paint)
            emit item->updateCanvasBg(int(paint->getBgColor()), paint->getBgVisible());
    });
}

void Callbacks::onUpdateLayerList(IOrvLayerOrGroup*, IOrvLayerOrGroup*, bool canDeleteActiveItem,
                                  bool scrollToActiveItem)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, canDeleteActiveItem, scrollToActiveItem] {
        emit item->updateLayerList(canDeleteActiveItem, scrollToActiveItem);
    });
}

void Callbacks::onUpdateLayerOrGroup(IOrvLayerOrGroup* layer)
{
    if (!layer)
        return;
    OrvPaintView* item = m_item;
    item->runOnGui([item, layer] {
        const auto& hook = OrvPaintView::laterHooks().layerModel;
        if (QObject* model = hook ? hook(layer) : nullptr)
            emit item->updateLayerOrGroup(model);
    });
}

void Callbacks::showActiveLayers(float x, float y, const QList<IOrvLayerOrGroup*>& layers)
{
    if (layers.isEmpty())
        return;
    OrvPaintView* item = m_item;
    item->runOnGui([item, x, y, layers] {
        const auto& hook = OrvPaintView::laterHooks().layerModel;
        if (!hook)
            return;
        QList<QObject*> models;
        for (IOrvLayerOrGroup* layer : layers) {
            if (QObject* model = layer ? hook(layer) : nullptr)
                models.append(model);
        }
        emit item->showActiveLayers(QPointF(x, y), models);
    });
}

void Callbacks::onLayoutEnableChanged(bool brushEnable, bool brushSizeEnable, bool brushOpacityEnable,
                                      bool brushFlowEnable, bool layerEnable, bool animEnable)
{
    OrvPaintView* item = m_item;
    item->runOnGui([=] {
        emit item->layoutEnableChanged(brushEnable, brushSizeEnable, brushOpacityEnable, brushFlowEnable,
                                       layerEnable, animEnable);
    });
}

void Callbacks::onUndoRedoStateChanged(bool canUndo, bool canRedo)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, canUndo, canRedo] { emit item->undoRedoStateChanged(canUndo, canRedo); });
}

void Callbacks::onFilterStateChanged(bool on)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, on] { emit item->filterStateChanged(on); });
}

void Callbacks::onChangeCanvas(int width, int height, bool keepRatio, bool snap)
{
    OrvPaintView* item = m_item;
    item->runOnGui([=] { emit item->changeCanvas(width, height, keepRatio, snap); });
}

void Callbacks::onSelectContentChanged(bool hasContent)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, hasContent] { emit item->selectContentChanged(hasContent); });
}

void Callbacks::onMirrorLockChanged(bool locked)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, locked] { emit item->mirrorLockChanged(locked); });
}

void Callbacks::onAssistLineLockChanged(bool locked)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, locked] { emit item->assistLineLockChanged(locked); });
}

void Callbacks::onAssistLineChanged()
{
    OrvPaintView* item = m_item;
    item->runOnGui([item] { emit item->assistLineDidChanged(); });
}

void Callbacks::showResetAssistLineRotationView(float x, float y)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, x, y] { emit item->showResetAssistLineRotationView(x, y); });
}

void Callbacks::selectGradientFillCtrl(int id, unsigned int color, float alpha, float x, float y)
{
    OrvPaintView* item = m_item;
    item->runOnGui([=] { emit item->selectGradientFillCtrl(id, color, alpha, x, y); });
}

void Callbacks::showRemoveGradientFillCtrlView(int id, float x, float y)
{
    OrvPaintView* item = m_item;
    item->runOnGui([=] { emit item->showRemoveGradientFillCtrlView(id, x, y); });
}

// ---- Draft lifecycle and export ----

void Callbacks::onInitDraft(const InitDraftResult& result)
{
    const int code = result.code;
    const QString message = result.message;
    OrvPaintView* item = m_item;
    item->runOnGui([item, code, message] {
        emit item->closeWaiting();
        qInfo().noquote() << "【onInitDraft】" << code << message;
        // 3 and 4: the draft did not open, and what it auto-saved can
        // restore it; with 4 its recorded process rebuilds it.
        emit item->loadDraftCompleted(code == 0 || code == 1, message, code == 3 || code == 4, code == 1, code == 4);
    });
}

void Callbacks::onDraftSaveOver(bool ok, const QString& message)
{
    const QString text = message.isEmpty() ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "保存失败")) : message;
    OrvPaintView* item = m_item;
    item->runOnGui([item, ok, text] { emit item->draftSaveOver(ok, text); });
}

void Callbacks::onCloseOver(bool ok, const QString& message)
{
    const QString text = message.isEmpty() ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "退出失败")) : message;
    OrvPaintView* item = m_item;
    item->runOnGui([item, ok, text] {
        if (ok) {
            item->noteEditDraft(QString());
            emit item->closeOver();
        } else {
            emit item->showNewInfo(text);
        }
    });
}

void Callbacks::onExportStart(const QString& format, const QString& path)
{
    OrvPaintView* item = m_item;
    item->runOnGui([item, format, path] { emit item->exportStart(format, path); });
}

void Callbacks::onExportCompleted(bool ok, const QString& error, const QString& format, const QString& path)
{
    OrvPaintView* item = m_item;
    item->runOnGui([=] { emit item->exportCompleted(ok, error, format, path); });
}

// ---- Track timeline: AnimTrackManager's signals ----

void Callbacks::animUpdateTracks(const QList<QString>&, bool onlyAttr)
{
    m_item->runOnGui([onlyAttr] { emitAnim("animUpdateTracks", Q_ARG(bool, onlyAttr)); });
}

void Callbacks::animUpdateTrack(const QString& trackId, bool onlyAttr)
{
    m_item->runOnGui([trackId, onlyAttr] {
        emitAnim("animUpdateTrack", Q_ARG(QString, trackId), Q_ARG(bool, onlyAttr));
    });
}

void Callbacks::animUpdateFrame(const QString& trackId, int frame)
{
    m_item->runOnGui([trackId, frame] { emitAnim("animUpdateFrame", Q_ARG(QString, trackId), Q_ARG(int, frame)); });
}

void Callbacks::animUpdateFrameThumb(const QString& trackId, int frame, const QImage& thumb)
{
    m_item->runOnGui([trackId, frame, thumb] {
        emitAnim("animUpdateFrameThumb", Q_ARG(QString, trackId), Q_ARG(int, frame), Q_ARG(QImage, thumb));
    });
}

void Callbacks::animActiveFrameChanged(const OrvAnimFrame& frame)
{
    const QString trackId = frame.trackId;
    const int start = frame.startFrame;
    m_item->runOnGui([trackId, start] {
        emitAnim("animActiveFrameChanged", Q_ARG(QString, trackId), Q_ARG(int, start));
    });
}

void Callbacks::animStartPlay()
{
    m_item->runOnGui([] { emitAnim("animStartPlay"); });
}

void Callbacks::animPlay(float timeSec, int frame)
{
    m_item->runOnGui([timeSec, frame] { emitAnim("animPlay", Q_ARG(float, timeSec), Q_ARG(int, frame)); });
}

void Callbacks::animStopPlay()
{
    m_item->runOnGui([] { emitAnim("animStopPlay"); });
}

} // namespace orv::app
