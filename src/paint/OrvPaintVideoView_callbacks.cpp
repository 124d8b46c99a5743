// The replay canvas's answers to the engine's callbacks. They arrive on any
// thread; whatever touches the item's state or emits its signals is carried
// to the GUI thread first, setting reads answer where they are asked.
#include "paint/OrvPaintVideoView.h"

#include "manager/CommonSettingManager.h"
#include "paint/OrvPaintView.h"

#include "BrushModel.pb.h"
#include "OrvPaint.h"

#include <QCursor>
#include <QDateTime>
#include <QTimer>

#include <cmath>

namespace orv::app {

namespace {

CommonSettingManager* videoSettings()
{
    return CommonSettingManager::instance();
}

void logVideoWaiting()
{
    const QDateTime now = QDateTime::currentDateTime();
    qDebug().noquote() << QStringLiteral("【OrvPaintVideoView】showWaiting %1.%2")
                              .arg(now.toSecsSinceEpoch())
                              .arg(now.time().msec(), 3, 10, QLatin1Char('0'));
}

} // namespace

using VideoCallbacks = OrvPaintVideoView::Callbacks;

// ---- Functions to run on the GUI thread ----

void VideoCallbacks::postEvent(const std::function<void()>& fn)
{
    if (!fn) {
        if (fullLog())
            qWarning().noquote() << "【OrvPaintVideoView】postEvent called with empty function — ignoring";
        return;
    }
    emit m_item->enginePostEvent(fn);
}

void VideoCallbacks::postDelayed(int ms, const std::function<void()>& fn)
{
    if (!fn) {
        if (fullLog())
            qWarning().noquote() << "【OrvPaintVideoView】postDelayed called with empty function — ignoring";
        return;
    }
    if (ms < 0)
        return;
    if (ms == 0) {
        emit m_item->enginePostEvent(fn);
        return;
    }
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, ms, fn] { QTimer::singleShot(ms, Qt::CoarseTimer, item, fn); });
}

// ---- Messages and questions ----

void VideoCallbacks::showInfo(const QString& text)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, text] { emit item->showNewInfo(text); });
}

void VideoCallbacks::onExportDraftFromReplayResult(bool ok)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, ok] { emit item->exportDraftFromReplayResult(ok); });
}

void VideoCallbacks::showAlert(const QString& text)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, text] { emit item->showNewAlert(text); });
}

void VideoCallbacks::showConfirm(const QString& text, const std::function<void(bool)>& onResult, const QString& okText,
                            const QString& cancelText)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, text, onResult, okText, cancelText] {
        item->m_confirmCallback = onResult;
        if (onResult)
            emit item->showNewConfirm(text, okText, cancelText);
    });
}

void VideoCallbacks::showWaiting(const QString& text)
{
    logVideoWaiting();
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, text] {
        if (text.isEmpty())
            emit item->closeWaiting();
        else
            emit item->showNewWaiting(text);
    });
}

// ---- The view's life ----

void VideoCallbacks::showRenderError(bool ok, const QString& text)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, ok, text] {
        if (ok) {
            item->m_viewReady = true;
            item->m_renderError.clear();
            emit item->initPaintFinish();
            return;
        }
        item->m_viewReady = false;
        item->m_renderError = text;
        emit item->showRenderError(text, false);
    });
}

void VideoCallbacks::onInitDraft(const InitDraftResult& result)
{
    OrvPaintVideoView* item = m_item;
    const bool success = result.code < 2;
    const QString message = result.message;
    item->runOnGui([item, success, message] { emit item->loadDraftCompleted(success, message); });
}

void VideoCallbacks::onCloseOver(bool ok, const QString& message)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, ok, message] {
        if (ok) {
            emit item->closeOver();
            return;
        }
        // The engine kept the draft open: the canvas comes back and may be
        // closed again.
        item->m_closeRequested = false;
        item->setVisible(true);
        item->setEnabled(true);
        emit item->showNewInfo(message.isEmpty() ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "退出失败")) : message);
    });
}

// ---- Notifications passed on ----

void VideoCallbacks::onCurrentToolIdChanged(int toolId)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, toolId] {
        emit item->toolIdChanged(TOOL_ID(toolId));
        if (toolId == TOOL_ID_Select)
            emit item->didEnterSelectArea(true);
        else if (toolId == TOOL_ID_Deform_Layer)
            emit item->didEnterDeform(true);
    });
}

void VideoCallbacks::onUndoRedoStateChanged(bool canUndo, bool canRedo)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, canUndo, canRedo] { emit item->undoRedoStateChanged(canUndo, canRedo); });
}

void VideoCallbacks::onScrollChanged(float scale, float angle, float hratio, float x, float vratio, float y, float,
                                float)
{
    OrvPaintVideoView* item = m_item;
    const int rounded = int(std::lround(angle));
    item->runOnGui([=] { emit item->scrollChanged(scale, rounded, hratio, x, vratio, y); });
}

void VideoCallbacks::onDrawLineEnd(const Brush* brush, int kind, uint32_t color)
{
    if (!brush)
        return;
    const QString id = QString::fromStdString(brush->id());
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, id, kind, color] { emit item->drawLineEnd(id, BrushType(kind), color); });
}

void VideoCallbacks::onMirrorLockChanged(bool locked)
{
    qDebug().noquote() << "显示 关闭对称" << locked;
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, locked] { emit item->mirrorLockChanged(locked); });
}

void VideoCallbacks::onAssistLineLockChanged(bool locked)
{
    qDebug().noquote() << "显示 关闭辅助线" << locked;
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, locked] { emit item->assistLineLockChanged(locked); });
}

void VideoCallbacks::onAssistLineChanged()
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item] { emit item->assistLineDidChanged(); });
}

void VideoCallbacks::onSelectContentChanged(bool hasContent)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, hasContent] { emit item->selectContentChanged(hasContent); });
}

void VideoCallbacks::onPickColorChanged(uint32_t color)
{
    OrvPaintVideoView* item = m_item;
    const bool resetOpacity = pickColorAndResetBrushOpacity();
    item->runOnGui([item, color, resetOpacity] {
        if (resetOpacity) {
            if (const auto& hook = OrvPaintView::laterHooks().resetCurrentBrushAlpha)
                hook();
        }
        emit item->pickColorChanged(color);
    });
}

void VideoCallbacks::selectGradientFillCtrl(int id, unsigned int color, float alpha, float x, float y)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([=] { emit item->selectGradientFillCtrl(id, color, alpha, x, y); });
}

void VideoCallbacks::showRemoveGradientFillCtrlView(int id, float x, float y)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([=] { emit item->showRemoveGradientFillCtrlView(id, x, y); });
}

void VideoCallbacks::onUpdateCanvasBg()
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item] {
        if (OrvPaint* paint = item->m_paint)
            emit item->updateCanvasBg(int(paint->getBgColor()), paint->getBgVisible());
    });
}

void VideoCallbacks::onChangeCanvas(int width, int height, bool keepRatio, bool snap)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([=] { emit item->changeCanvas(width, height, keepRatio, snap); });
}

void VideoCallbacks::setCursor(QCursor* cursor)
{
    // The cursor is lent for this call only.
    const bool has = cursor != nullptr;
    const QCursor copy = has ? *cursor : QCursor();
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, has, copy] {
        if (has)
            item->QQuickItem::setCursor(copy);
        else
            item->unsetCursor();
    });
}

void VideoCallbacks::onExportStart(const QString& format, const QString& path)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([=] { emit item->exportStart(format, path); });
}

void VideoCallbacks::onExportCompleted(bool ok, const QString& error, const QString& format, const QString& path)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([=] { emit item->exportCompleted(ok, error, format, path); });
}

void VideoCallbacks::onUpdateLayerList(IOrvLayerOrGroup*, IOrvLayerOrGroup*, bool canDeleteActiveItem, bool)
{
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, canDeleteActiveItem] { emit item->updateLayerList(canDeleteActiveItem); });
}

void VideoCallbacks::onUpdateLayerOrGroup(IOrvLayerOrGroup* layer)
{
    if (!layer)
        return;
    OrvPaintVideoView* item = m_item;
    item->runOnGui([item, layer] {
        const auto& hook = OrvPaintView::laterHooks().layerModel;
        if (QObject* model = hook ? hook(layer) : nullptr)
            emit item->updateLayerOrGroup(model);
    });
}

void VideoCallbacks::releaseEvents(const QList<OrvEvent*>& events)
{
    // The replay takes no input: these are the engine's own records.
    qDeleteAll(events);
}

// ---- The user's common settings ----

bool VideoCallbacks::canvasCanRotate() { return videoSettings()->canvasCanRotate(); }
bool VideoCallbacks::upInterpolation() { return videoSettings()->upInterpolation(); }
bool VideoCallbacks::upShowGrid() { return videoSettings()->upShowGrid(); }
int VideoCallbacks::brushCusorType() { return videoSettings()->engineBrushCusorType(); }
int VideoCallbacks::eraserCusorType() { return videoSettings()->engineEraserCusorType(); }
int VideoCallbacks::mouseCusorType() { return videoSettings()->engineMouseCusorType(); }
bool VideoCallbacks::longpressPickColor() { return videoSettings()->longpressPickColor(); }
bool VideoCallbacks::pickColorAndResetBrushOpacity() { return videoSettings()->pickColorAndResetBrushOpacity(); }
int VideoCallbacks::penDownType() { return videoSettings()->penDownType(); }
int VideoCallbacks::penUpType() { return videoSettings()->penUpType(); }
const float* VideoCallbacks::pressValues() { return videoSettings()->pressValues(); }
float VideoCallbacks::touguangtaiOpacity() { return videoSettings()->touguangtaiOpacity(); }
int VideoCallbacks::gifPreviewCount() { return videoSettings()->gifPreviewCount(); }

} // namespace orv::app
