#include "paint/OrvPaintCallbackProxy.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPointF>
#include <QtAlgorithms>

#include "OrvEvent.h"
#include "OrvPaint.h"

namespace orv::app {

OrvPaintCallbackProxy::OrvPaintCallbackProxy(QObject* owner, OrvPaintCallback* target)
    : m_owner(owner)
    , m_target(owner ? target : nullptr)
{
}

void OrvPaintCallbackProxy::detach()
{
    QMutexLocker lock(&m_mutex);
    m_owner = nullptr;
    m_target = nullptr;
}

bool OrvPaintCallbackProxy::isAttached()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target;
}

namespace {
// Every retired proxy, kept reachable for the process: the engine's IO and
// async-call threads may still call one after its item is gone.
struct RetiredCallbackProxies {
    QMutex mutex;
    QList<OrvPaintCallbackProxy*> all;
};

RetiredCallbackProxies& retiredCallbackProxies()
{
    // Outlives every static: engine threads may call a proxy during exit.
    static auto* retired = new RetiredCallbackProxies;
    return *retired;
}
} // namespace

void OrvPaintCallbackProxy::retire(OrvPaintCallbackProxy* proxy)
{
    if (!proxy)
        return;
    proxy->detach();
    RetiredCallbackProxies& retired = retiredCallbackProxies();
    QMutexLocker lock(&retired.mutex);
    retired.all.append(proxy);
}

bool OrvPaintCallbackProxy::isRetired(OrvPaintCallbackProxy* proxy)
{
    RetiredCallbackProxies& retired = retiredCallbackProxies();
    QMutexLocker lock(&retired.mutex);
    return retired.all.contains(proxy);
}

// Each operation: the item's answer while attached; otherwise the fixed
// default, and value arguments are dropped unused. Events handed back once
// the item is gone are deleted here: nobody else would.

void OrvPaintCallbackProxy::postEvent(const std::function<void()>& fn)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->postEvent(fn);
}

void OrvPaintCallbackProxy::onDraftProgress(const QString& text, int percent)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onDraftProgress(text, percent);
}

void OrvPaintCallbackProxy::showRenderError(bool ok, const QString& text)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->showRenderError(ok, text);
}

void OrvPaintCallbackProxy::showInfo(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->showInfo(text);
}

void OrvPaintCallbackProxy::showAlert(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->showAlert(text);
}

void OrvPaintCallbackProxy::showWaiting(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->showWaiting(text);
}

bool OrvPaintCallbackProxy::canUndoRedoWhenReopen()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->canUndoRedoWhenReopen() : false;
}

bool OrvPaintCallbackProxy::canDiscardWhenExit()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->canDiscardWhenExit() : false;
}

bool OrvPaintCallbackProxy::openGifByNewAnim(double lengthSec)
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->openGifByNewAnim(lengthSec) : true;
}

void OrvPaintCallbackProxy::releaseEvents(const QList<OrvEvent*>& events)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target) {
        m_target->releaseEvents(events);
        return;
    }
    qDeleteAll(events);
}

void OrvPaintCallbackProxy::setCursor(QCursor* cursor)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->setCursor(cursor);
}

void OrvPaintCallbackProxy::onBrushThumbUpdated(IOrvBrush* brush)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onBrushThumbUpdated(brush);
}

bool OrvPaintCallbackProxy::canvasCanRotate()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->canvasCanRotate() : false;
}

const float* OrvPaintCallbackProxy::pressValues()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->pressValues() : nullptr;
}

void OrvPaintCallbackProxy::onScrollChanged(
    float scale, float angle, float hratio, float x, float vratio, float y, float scaleMin, float scaleMax)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onScrollChanged(scale, angle, hratio, x, vratio, y, scaleMin, scaleMax);
}

void OrvPaintCallbackProxy::onUpdateCanvasBg()
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onUpdateCanvasBg();
}

void OrvPaintCallbackProxy::onUpdateLayerList(
    IOrvLayerOrGroup* root, IOrvLayerOrGroup* active, bool canDeleteActiveItem, bool scrollToActiveItem)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onUpdateLayerList(root, active, canDeleteActiveItem, scrollToActiveItem);
}

void OrvPaintCallbackProxy::onUpdateLayerOrGroup(IOrvLayerOrGroup* item)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onUpdateLayerOrGroup(item);
}

int OrvPaintCallbackProxy::mouseCusorType()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->mouseCusorType() : 1;
}

int OrvPaintCallbackProxy::brushCusorType()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->brushCusorType() : 0;
}

int OrvPaintCallbackProxy::eraserCusorType()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->eraserCusorType() : 0;
}

bool OrvPaintCallbackProxy::cursorFollowsPressure()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->cursorFollowsPressure() : false;
}

bool OrvPaintCallbackProxy::singleFingerPaint()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->singleFingerPaint() : false;
}

void OrvPaintCallbackProxy::onDrawLineEnd(const Brush* brush, int kind, uint32_t color)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onDrawLineEnd(brush, kind, color);
}

void OrvPaintCallbackProxy::onLayoutEnableChanged(bool brushEnable, bool brushSizeEnable, bool brushOpacityEnable,
    bool brushFlowEnable, bool layerEnable, bool animEnable)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onLayoutEnableChanged(
            brushEnable, brushSizeEnable, brushOpacityEnable, brushFlowEnable, layerEnable, animEnable);
}

void OrvPaintCallbackProxy::onUndoRedoStateChanged(bool canUndo, bool canRedo)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onUndoRedoStateChanged(canUndo, canRedo);
}

bool OrvPaintCallbackProxy::isUndoRedoNoticeEnabled()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->isUndoRedoNoticeEnabled() : true;
}

void OrvPaintCallbackProxy::onFilterStateChanged(bool on)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onFilterStateChanged(on);
}

void OrvPaintCallbackProxy::onChangeCanvas(int width, int height, bool keepRatio, bool snap)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onChangeCanvas(width, height, keepRatio, snap);
}

void OrvPaintCallbackProxy::onReferLayerChanged(bool hasReferLayer)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onReferLayerChanged(hasReferLayer);
}

void OrvPaintCallbackProxy::onCurrentToolIdChanged(int toolId)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onCurrentToolIdChanged(toolId);
}

void OrvPaintCallbackProxy::onSelectContentChanged(bool hasContent)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onSelectContentChanged(hasContent);
}

void OrvPaintCallbackProxy::onPickColorChanged(uint32_t color)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onPickColorChanged(color);
}

void OrvPaintCallbackProxy::showSnapshot()
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->showSnapshot();
}

void OrvPaintCallbackProxy::hideSnapshot()
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->hideSnapshot();
}

bool OrvPaintCallbackProxy::pickColorAndResetBrushOpacity()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->pickColorAndResetBrushOpacity() : false;
}

bool OrvPaintCallbackProxy::pickColorFromCurrentLayer()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->pickColorFromCurrentLayer() : false;
}

void OrvPaintCallbackProxy::onInitDraft(const InitDraftResult& result)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onInitDraft(result);
}

void OrvPaintCallbackProxy::onDraftSaveOver(bool ok, const QString& message)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onDraftSaveOver(ok, message);
}

void OrvPaintCallbackProxy::onCloseOver(bool ok, const QString& message)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onCloseOver(ok, message);
}

void OrvPaintCallbackProxy::onSelectAreaBrush(IOrvBrush* brush)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onSelectAreaBrush(brush);
}

float OrvPaintCallbackProxy::alignSnapDistance()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->alignSnapDistance() : 10.0f;
}

float OrvPaintCallbackProxy::alignLevelLimit()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->alignLevelLimit() : 10.0f;
}

uint32_t OrvPaintCallbackProxy::alignGuideColor()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->alignGuideColor() : 0xFFFF0000u;
}

bool OrvPaintCallbackProxy::magneticsEnable()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->magneticsEnable() : true;
}

bool OrvPaintCallbackProxy::snappingEnable()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->snappingEnable() : true;
}

bool OrvPaintCallbackProxy::line2Shape()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->line2Shape() : false;
}

int OrvPaintCallbackProxy::line2ShapeDelayMs()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->line2ShapeDelayMs() : 800;
}

bool OrvPaintCallbackProxy::line2ShapeSupportPress()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->line2ShapeSupportPress() : true;
}

void OrvPaintCallbackProxy::onMirrorLockChanged(bool locked)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onMirrorLockChanged(locked);
}

void OrvPaintCallbackProxy::onAssistLineLockChanged(bool locked)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onAssistLineLockChanged(locked);
}

void OrvPaintCallbackProxy::onAssistLineChanged()
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onAssistLineChanged();
}

void OrvPaintCallbackProxy::showResetAssistLineRotationView(float x, float y)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->showResetAssistLineRotationView(x, y);
}

void OrvPaintCallbackProxy::selectGradientFillCtrl(int id, unsigned int color, float alpha, float x, float y)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->selectGradientFillCtrl(id, color, alpha, x, y);
}

void OrvPaintCallbackProxy::showRemoveGradientFillCtrlView(int id, float x, float y)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->showRemoveGradientFillCtrlView(id, x, y);
}

bool OrvPaintCallbackProxy::systemCursorVisible()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->systemCursorVisible() : false;
}

QString OrvPaintCallbackProxy::currentBrushIdForBrush()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->currentBrushIdForBrush() : QString();
}

QString OrvPaintCallbackProxy::currentBrushIdForEraser()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->currentBrushIdForEraser() : QString();
}

void OrvPaintCallbackProxy::postDelayed(int ms, const std::function<void()>& fn)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->postDelayed(ms, fn);
}

void OrvPaintCallbackProxy::showConfirm(
    const QString& text, const std::function<void(bool)>& onResult, const QString& okText, const QString& cancelText)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->showConfirm(text, onResult, okText, cancelText);
}

void OrvPaintCallbackProxy::onExportDraftFromReplayResult(bool ok)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onExportDraftFromReplayResult(ok);
}

void OrvPaintCallbackProxy::onDoubleTap(const QPointF& pos)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onDoubleTap(pos);
}

void OrvPaintCallbackProxy::onTripleTap(const QPointF& pos)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onTripleTap(pos);
}

void OrvPaintCallbackProxy::showActiveLayers(float x, float y, const QList<IOrvLayerOrGroup*>& layers)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->showActiveLayers(x, y, layers);
}

void OrvPaintCallbackProxy::onExportStart(const QString& format, const QString& path)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onExportStart(format, path);
}

void OrvPaintCallbackProxy::onExportCompleted(bool ok, const QString& error, const QString& format, const QString& path)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onExportCompleted(ok, error, format, path);
}

void OrvPaintCallbackProxy::onReferImagesAdded(int a, int b, int c, int d)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onReferImagesAdded(a, b, c, d);
}

void OrvPaintCallbackProxy::spareSlot39(int a, int b, int c, const QString& d)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->spareSlot39(a, b, c, d);
}

void OrvPaintCallbackProxy::spareSlot40(void* a, void* b)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->spareSlot40(a, b);
}

void OrvPaintCallbackProxy::spareSlot41(void* a)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->spareSlot41(a);
}

void OrvPaintCallbackProxy::spareSlot44(void* a, void* b, int c)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->spareSlot44(a, b, c);
}

void OrvPaintCallbackProxy::spareSlot45(void* a)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->spareSlot45(a);
}

void OrvPaintCallbackProxy::spareSlot46(void* a)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->spareSlot46(a);
}

void OrvPaintCallbackProxy::spareSlot47(void* a)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->spareSlot47(a);
}

void OrvPaintCallbackProxy::animUpdateTracks(const QList<QString>& trackIds, bool onlyAttr)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->animUpdateTracks(trackIds, onlyAttr);
}

void OrvPaintCallbackProxy::animUpdateTrack(const QString& trackId, bool onlyAttr)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->animUpdateTrack(trackId, onlyAttr);
}

void OrvPaintCallbackProxy::animUpdateFrame(const QString& trackId, int frame)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->animUpdateFrame(trackId, frame);
}

void OrvPaintCallbackProxy::animUpdateFrameThumb(const QString& trackId, int frame, const QImage& thumb)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->animUpdateFrameThumb(trackId, frame, thumb);
}

void OrvPaintCallbackProxy::animActiveFrameChanged(const OrvAnimFrame& frame)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->animActiveFrameChanged(frame);
}

void OrvPaintCallbackProxy::animStartPlay()
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->animStartPlay();
}

void OrvPaintCallbackProxy::animPlay(float timeSec, int frame)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->animPlay(timeSec, frame);
}

void OrvPaintCallbackProxy::animStopPlay()
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->animStopPlay();
}

void OrvPaintCallbackProxy::showAudioImporting(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->showAudioImporting(text);
}

void OrvPaintCallbackProxy::onAudioImportResult(const QString& id, int ok, const QString& error)
{
    QMutexLocker lock(&m_mutex);
    if (m_owner && m_target)
        m_target->onAudioImportResult(id, ok, error);
}

bool OrvPaintCallbackProxy::onionSkinEnable()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->onionSkinEnable() : false;
}

int OrvPaintCallbackProxy::onionSkinBeforeCount()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->onionSkinBeforeCount() : 0;
}

int OrvPaintCallbackProxy::onionSkinAfterCount()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->onionSkinAfterCount() : 0;
}

uint32_t OrvPaintCallbackProxy::onionSkinBeforeColor()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->onionSkinBeforeColor() : 0xFF000000u;
}

uint32_t OrvPaintCallbackProxy::onionSkinAfterColor()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->onionSkinAfterColor() : 0xFF000000u;
}

float OrvPaintCallbackProxy::onionSkinAlphaStart()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->onionSkinAlphaStart() : 0.0f;
}

float OrvPaintCallbackProxy::onionSkinAlphaAdd()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->onionSkinAlphaAdd() : 0.1f;
}

bool OrvPaintCallbackProxy::onionSkinLoop()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->onionSkinLoop() : false;
}

int OrvPaintCallbackProxy::animLayerFrameCreateSize()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->animLayerFrameCreateSize() : 1;
}

int OrvPaintCallbackProxy::animAddFramePosCount()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->animAddFramePosCount() : 0;
}

int OrvPaintCallbackProxy::animPlayCount()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->animPlayCount() : 0;
}

QString OrvPaintCallbackProxy::currentBrushIdForLeaf()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->currentBrushIdForLeaf() : QString();
}

QString OrvPaintCallbackProxy::currentBrushIdForTumo()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->currentBrushIdForTumo() : QString();
}

bool OrvPaintCallbackProxy::upInterpolation()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->upInterpolation() : false;
}

bool OrvPaintCallbackProxy::upShowGrid()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->upShowGrid() : false;
}

bool OrvPaintCallbackProxy::strokeUndoFollowUp()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->strokeUndoFollowUp() : false;
}

bool OrvPaintCallbackProxy::longpressPickColor()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->longpressPickColor() : false;
}

int OrvPaintCallbackProxy::spareFlag84()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->spareFlag84() : 0;
}

int OrvPaintCallbackProxy::penDownType()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->penDownType() : 0;
}

int OrvPaintCallbackProxy::penUpType()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->penUpType() : 0;
}

bool OrvPaintCallbackProxy::pressureSensitive()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->pressureSensitive() : false;
}

int OrvPaintCallbackProxy::undoRedoCacheSize()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->undoRedoCacheSize() : 2;
}

float OrvPaintCallbackProxy::touguangtaiOpacity()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->touguangtaiOpacity() : 0.0f;
}

QString OrvPaintCallbackProxy::frameDumpPath()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->frameDumpPath() : QString();
}

int OrvPaintCallbackProxy::gifPreviewCount()
{
    QMutexLocker lock(&m_mutex);
    return m_owner && m_target ? m_target->gifPreviewCount() : 1;
}

} // namespace orv::app
