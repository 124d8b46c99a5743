// The canvas view the host gets, and the factories of the view interface.
#include "OrvPaintView.h"

#include "EngineInfo.h"
#include "EngineLogging.h"
#include "EngineServices.h"
#include "OrvBrushPreview.h"
#include "OrvCanvasThumb.h"
#include "OrvGLView_brushHooks.h"
#include "OrvNavigator.h"
#include "OrvReferImages.h"
#include "OrvWinSnapshot.h"
#include "OrvViewLog.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <utility>

OrvPaintView::OrvPaintView(OrvPaintCallback* callback) : OrvGLView(callback)
{
    // A change of the tree's shape by undo or redo refreshes the host's
    // layer list, scrolled to the active item.
    onLayerTreeChanged = [this] { notifyUpdateLayerList(false, true); };
    installResizeLinks();
    installToolModeLinks();
    installGradientLinks();
    installShapeLinks();
    installDraftLinks();
    installReplayLinks();
    becomeCurrentView();
    orv::view::installBrushViewHooks(this);
    orv::view::installBrushLibraryLinks(*this);
    qCInfo(lcOrvView).noquote() << "OrvPaintView构造================================================================================";
    qCInfo(lcOrvView).noquote() << "OrvPaintView::OrvPaintView";
}

OrvPaintView::~OrvPaintView()
{
    qCInfo(lcOrvView).noquote() << "OrvPaintView::~OrvPaintView";
    releaseCurrentView();
    orv::view::releaseBrushViewHooks(this);
    // Playback tasks see the view is no longer current and end on their own.
    playLock.waitIdle();
    qCInfo(lcOrvView).noquote() << "OrvPaintView析构================================================================================\n\n";
}

void OrvPaintView::releaseResources()
{
    qCInfo(lcOrvView).noquote() << "OrvPaintView::releaseResources";
    QSGRenderNode::releaseResources();
}

namespace {

OrvPaint* refuseView(CreatePaintErrorInfo* errorInfo, int code, int glMajor = 0, int glMinor = 0)
{
    const QString text = orv::info::createPaintErrorText(code, glMajor, glMinor);
    qCInfo(lcOrvEngine).noquote() << text;
    if (errorInfo) {
        errorInfo->code = code;
        errorInfo->message = text;
    }
    return nullptr;
}

} // namespace

OrvPaint* OrvPaint::create(OrvPaintCallback* callback, CreatePaintErrorInfo* errorInfo)
{
    if (!callback) {
        OrvPaint* current = global_paint_view.load();
        if (current && errorInfo)
            errorInfo->code = 0;
        return current;
    }
    qCInfo(lcOrvEngine).noquote() << "OrvPaint::create";

    const auto& initState = engineServices().brushManagerInitState;
    const int brushState = initState ? initState() : 0;
    if (brushState == 0)
        return refuseView(errorInfo, 1);
    if (brushState < 0)
        return refuseView(errorInfo, 2);

    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl)
        return refuseView(errorInfo, 3);
    const QSurfaceFormat format = gl->format();
    const int major = format.majorVersion();
    const int minor = format.minorVersion();
    if (minor + 10 * major <= 40)
        return refuseView(errorInfo, 4, major, minor);

    if (errorInfo)
        errorInfo->code = 0;
    return new OrvPaintView(callback);
}

OrvRender* OrvPaint::createPenPreview() { return new OrvBrushPreview(); }

OrvCanvasThumbRender* OrvPaint::createCanvasThumb() { return new OrvCanvasThumb(); }

// The navigator, the reference-image board and the window snapshot nodes
// are not built yet; until they are, the host gets no node.
OrvNavigatorRender* OrvPaint::createNavigator() { return new OrvNavigator(); }

OrvReferImagesRender* OrvPaint::createReferImages() { return new OrvReferImages(); }

OrvRender* OrvPaint::createWinSnapshot() { return new OrvWinSnapshot(); }

// --- The play lock ---

void OrvPaintView::PlayLock::enter()
{
    QMutexLocker lock(&mutex);
    ++mPlayTaskCount;
}

void OrvPaintView::PlayLock::leave()
{
    QMutexLocker lock(&mutex);
    Q_ASSERT(mPlayTaskCount > 0);
    if (mPlayTaskCount > 0)
        --mPlayTaskCount;
    idle.wakeAll();
}

void OrvPaintView::PlayLock::waitIdle()
{
    QMutexLocker lock(&mutex);
    ++mWaiters;
    while (mPlayTaskCount > 0)
        idle.wait(&mutex);
    --mWaiters;
}

int OrvPaintView::PlayLock::count() const
{
    QMutexLocker lock(&mutex);
    return mPlayTaskCount;
}

int OrvPaintView::PlayLock::waiters() const
{
    QMutexLocker lock(&mutex);
    return mWaiters;
}

OrvPaintView::PlayTaskCount::PlayTaskCount(PlayLock& lock) : m_lock(&lock) { m_lock->enter(); }

OrvPaintView::PlayTaskCount::~PlayTaskCount() { release(); }

void OrvPaintView::PlayTaskCount::release()
{
    if (PlayLock* lock = std::exchange(m_lock, nullptr))
        lock->leave();
}

// --- The frame every slot shares ---

bool OrvPaintView::layerOperationEnabled()
{
    if (layersUsable.load())
        return true;
    showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前状态不支持操作图层！")));
    return false;
}

bool OrvPaintView::readyFor(const char* slot)
{
    if (isReady())
        return true;
    qCInfo(lcOrvView).noquote() << QStringLiteral("OrvPaintView::%1 refused: view not ready").arg(QLatin1String(slot));
    return false;
}

bool OrvPaintView::readyForLayerEdit(const char* slot) { return readyFor(slot) && layerOperationEnabled(); }

OrvPaintView::Envelope OrvPaintView::envelope()
{
    Envelope e;
    e.key = context && context->params ? context->params->canvasKey : 0;
    e.userId = PaintEngine::getInstance()->uid;
    e.frameId = legacyFrames ? legacyFrames->selFrameId() : 0;
    return e;
}

LayerOrGroupItem* OrvPaintView::liveItem(IOrvLayerOrGroup* handle)
{
    if (!handle || !context)
        return nullptr;
    LayerItemRegistry::Lock guard = LayerItemRegistry::lock(context);
    for (LayerOrGroupItem* item : context->liveItems) {
        if (static_cast<IOrvLayerOrGroup*>(item) == handle)
            return item;
    }
    return nullptr;
}

QList<LayerOrGroupItem*> OrvPaintView::liveItems(const QList<IOrvLayerOrGroup*>& handles)
{
    QList<LayerOrGroupItem*> out;
    for (IOrvLayerOrGroup* handle : handles) {
        if (LayerOrGroupItem* item = liveItem(handle))
            out.append(item);
    }
    return out;
}

void OrvPaintView::postItemJob(const QString& name, IOrvLayerOrGroup* handle,
                               std::function<void(LayerOrGroupItem*, const Envelope&)> fn)
{
    queueEvent([this, handle, name, fn = std::move(fn)] {
        if (LayerOrGroupItem* item = liveItem(handle))
            fn(item, envelope());
        else
            qCInfo(lcOrvView).noquote() << QStringLiteral("%1 refused: item not registered").arg(name);
    }, name, true);
}

void OrvPaintView::postMaskJob(const QString& name, IOrvLayerOrGroup* handle,
                               std::function<void(const QString& id, const Envelope&)> fn)
{
    if (!readyForLayerEdit(qPrintable(name)))
        return;
    postItemJob(name, handle, [fn = std::move(fn)](LayerOrGroupItem* item, const Envelope& e) {
        fn(item->getId(), e);
    });
}
