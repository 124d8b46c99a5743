#include "paint/OrvPaintView.h"
#include "OrvTraceLog.h"

#include "component/DraftModel.h"
#include "helper/AppInfo.h"
#include "helper/QmlCallbackRegistry.h"
#include "manager/CommonSettingManager.h"
#include "manager/PaintCommonManager.h"
#include "paint/OrvPaintCallbackProxy.h"

#include "OrvPaint.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace orv::app {

namespace {

const QString kGuiThreadRenderError =
    QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "您的系统环境不支持创建画布,请升级显卡驱动或联系Orvina官方解决!"));
const QString kContextLostError = QStringLiteral(QT_TRANSLATE_NOOP(
    "OrvTexts", "画布渲染环境异常，当前画布可能无法继续正常显示。请保存作品并重启软件；若问题反复出现，请升级显卡驱动或联系Orvina官方解决。"));

QString pointerText(const void* p)
{
    return QStringLiteral("0x%1").arg(quintptr(p), 0, 16);
}

} // namespace

QString toolIdName(int toolId)
{
    switch (toolId) {
    case 1: return QStringLiteral("TOOL_ID_Rot");
    case 2: return QStringLiteral("TOOL_ID_Brush");
    case 3: return QStringLiteral("TOOL_ID_Eraser");
    case 4: return QStringLiteral("TOOL_ID_Tumo");
    case 5: return QStringLiteral("TOOL_ID_Pot");
    case 6: return QStringLiteral("TOOL_ID_Pick_Color");
    case 7: return QStringLiteral("TOOL_ID_Filter");
    case 8: return QStringLiteral("TOOL_ID_Mirror");
    case 9: return QStringLiteral("TOOL_ID_Select");
    case 10: return QStringLiteral("TOOL_ID_Shape");
    case 11: return QStringLiteral("TOOL_ID_Liquefy");
    case 12: return QStringLiteral("TOOL_ID_Persp");
    case 13: return QStringLiteral("TOOL_ID_Leaf");
    case 14: return QStringLiteral("TOOL_ID_GradientFill");
    case 15: return QStringLiteral("TOOL_ID_Deform_Layer");
    case 16: return QStringLiteral("TOOL_ID_Scale");
    case 17: return QStringLiteral("TOOL_ID_Change_Canvas");
    case 18: return QStringLiteral("TOOL_ID_Change_Image");
    case 20: return QStringLiteral("TOOL_ID_Text");
    default: return QStringLiteral("Unknown_TOOL_ID_%1").arg(toolId);
    }
}

OrvPaintView::LaterHooks& OrvPaintView::laterHooks()
{
    static LaterHooks hooks;
    return hooks;
}

bool OrvPaintView::fullLog()
{
    return AppInfo::instance()->isFullLog();
}

OrvPaintView::OrvPaintView(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptTouchEvents(true);
    setFlag(ItemHasContents, true);

    connect(this, &OrvPaintView::enginePostEvent, this, &OrvPaintView::onEnginePostEvent);

    auto dropHover = [this] {
        if (!isVisible() || !isEnabled() || !window())
            clearHover();
    };
    connect(this, &QQuickItem::visibleChanged, this, dropHover);
    connect(this, &QQuickItem::enabledChanged, this, dropHover);
    connect(this, &QQuickItem::windowChanged, this, dropHover);
    connect(this, &QQuickItem::windowChanged, this, [this](QQuickWindow* w) {
        if (w)
            connect(w, &QQuickWindow::sceneGraphInvalidated, this, &OrvPaintView::invalidateSceneGraph,
                    Qt::DirectConnection);
    });

    qreal highest = 60.0;
    for (QScreen* screen : QGuiApplication::screens())
        highest = std::max(highest, screen->refreshRate());
    m_refreshRate = int(std::round(highest));

    m_guiThread = QThread::currentThread();
    m_callbackRegistry = new QmlCallbackRegistry(this);
    // Both are made on first use; that must be here, not on the render
    // thread that first asks them.
    PaintCommonManager::instance();
    CommonSettingManager::instance();
}

OrvPaintView::~OrvPaintView()
{
    traceDrawClose("view.destroy", m_paint);
    noteEditDraft(QString());
    if (m_paint)
        PaintCommonManager::instance()->viewDestroyed(m_paint);
    m_paint = nullptr;
    // The engine keeps the proxy; from here on it answers the defaults.
    // Taking its lock waits for a callback running on another thread.
    OrvPaintCallbackProxy::retire(m_proxy);
    delete m_callbackRegistry;
    m_callbackRegistry = nullptr;
    disconnect(this, nullptr, nullptr, nullptr);
    m_confirmCallback = nullptr;
}

void OrvPaintView::setPainting(bool value)
{
    if (m_painting == value)
        return;
    m_painting = value;
    emit paintingChanged();
}

void OrvPaintView::setColorPacking(bool value)
{
    if (m_colorPacking == value)
        return;
    m_colorPacking = value;
    emit colorPackingChanged();
}

void OrvPaintView::setUseQueuedProcessing(bool value)
{
    if (m_useQueuedProcessing == value)
        return;
    m_useQueuedProcessing = value;
    emit useQueuedProcessingChanged();
}

void OrvPaintView::setShakeFix(float value)
{
    if (m_shakeFix == value)
        return;
    m_shakeFix = value;
    emit shakeFixChanged();
}

void OrvPaintView::setCanvasScale(float value)
{
    if (m_canvasScale == value)
        return;
    m_canvasScale = value;
    emit canvasScaleChanged();
}

void OrvPaintView::componentComplete()
{
    QQuickItem::componentComplete();
    if (QQuickWindow* w = window()) {
        connect(w, &QWindow::activeChanged, this, [this, w] {
            if (w->isActive())
                return;
            clearHover();
            // A press whose release the inactive window will not see.
            handleMouseRelease();
        });
    }
}

void OrvPaintView::clearHover()
{
    m_hoverInside = false;
    unsetCursor();
}

void OrvPaintView::runOnGui(std::function<void()> fn)
{
    if (QThread::currentThread() == m_guiThread)
        fn();
    else
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

// ---- Scene graph ----

QSGNode* OrvPaintView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    if (m_releaseRequested) {
        // Once: later frames of the closing window find nothing to release.
        if (!m_nodeReleased) {
            m_nodeReleased = true;
            releaseNode(oldNode);
        }
        return nullptr;
    }
    if (m_paint && oldNode) {
        m_paint->setQuickItem(this);
        m_paint->resizeGL(int(width()), int(height()));
        m_paint->onNodeUpdated();
        m_paint->markDirty(QSGNode::DirtyMaterial);
        return m_paint;
    }
    // The scene graph dropped its node (or never had one): a new view.
    if (m_paint && !oldNode)
        m_paint = nullptr;
    return createView();
}

QSGNode* OrvPaintView::createView()
{
    if (QThread::currentThread() == m_guiThread) {
        // The engine needs a render thread of its own; report it once.
        if (!m_guiThreadErrorShown) {
            m_guiThreadErrorShown = true;
            emit showRenderError(kGuiThreadRenderError, false);
        }
        return nullptr;
    }
    if (!m_proxy)
        m_proxy = new OrvPaintCallbackProxy(this, &m_callbacks);

    CreatePaintErrorInfo errorInfo;
    OrvPaint* view = OrvPaint::create(m_proxy, &errorInfo);
    if (!view) {
        const QString text = errorInfo.message.isEmpty() ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未知错误")) : errorInfo.message;
        const bool driver = errorInfo.code == 4;
        QMetaObject::invokeMethod(this, [this, text, driver] { emit showRenderError(text, driver); },
                                  Qt::QueuedConnection);
        return nullptr;
    }
    m_paint = view;
    m_viewCreated = true;
    PaintCommonManager::instance()->viewCreated(view);
    view->setQuickItem(this);
    view->onNodeCreated();
    view->resizeGL(int(width()), int(height()));
    if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
        m_contextLost = connect(context, &QOpenGLContext::aboutToBeDestroyed, this,
                                [this] { emit showRenderError(kContextLostError, false); });
    }
    return view;
}

void OrvPaintView::releaseNode(QSGNode* oldNode)
{
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawClose] render node release begin";
    traceDrawClose("node.delete.begin", oldNode);
    if (oldNode) {
        if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
            QQuickWindow* w = window();
            const QString text = QStringLiteral("[DrawCloseTrace] gl.aboutToBeDestroyed view=%1 window=%2 context=%3")
                                     .arg(pointerText(this), pointerText(w), pointerText(context));
            connect(context, &QOpenGLContext::aboutToBeDestroyed, context,
                    [text] { qCInfo(lcOrvCloseTrace).noquote() << text; }, Qt::DirectConnection);
        }
    }
    // The view is gone: the context going with the window is no fault.
    disconnect(m_contextLost);
    OrvPaint* released = m_paint;
    m_paint = nullptr;
    if (released)
        PaintCommonManager::instance()->viewDestroyed(released);
    delete oldNode;
    traceDrawClose("node.delete.end", nullptr);
    QMetaObject::invokeMethod(this, [this] {
        m_releaseCompleted = true;
        qCInfo(lcOrvCloseTrace).noquote() << "[DrawClose] render node release completed";
        emit renderNodeReleasedForWindowClose();
    }, Qt::QueuedConnection);
}

void OrvPaintView::invalidateSceneGraph()
{
    disconnect(m_contextLost);
    if (m_paint)
        PaintCommonManager::instance()->viewDestroyed(m_paint);
    m_paint = nullptr;
}

void OrvPaintView::releaseRenderNodeForWindowClose()
{
    if (m_releaseCompleted) {
        QTimer::singleShot(0, this, [this] { emit renderNodeReleasedForWindowClose(); });
        return;
    }
    if (m_releaseRequested)
        return;
    m_releaseRequested = true;
    setEnabled(false);
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawClose] render node release requested";
    traceDrawClose("node.release.request", m_paint);
    if (QQuickWindow* w = window()) {
        const QString item = pointerText(this), win = pointerText(w);
        connect(w, &QQuickWindow::sceneGraphInvalidated, w, [item, win] {
            qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace] window.sceneGraphInvalidated view=" + item + " window=" + win;
        }, Qt::DirectConnection);
        connect(w, &QObject::destroyed, w, [item, win] {
            qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace] window.destroyed view=" + item + " window=" + win;
        }, Qt::DirectConnection);
        update();
        w->update();
        return;
    }
    m_releaseCompleted = true;
    QTimer::singleShot(0, this, [this] {
        qCInfo(lcOrvCloseTrace).noquote() << "[DrawClose] paint view already detached from window";
        emit renderNodeReleasedForWindowClose();
    });
}

void OrvPaintView::traceDrawClose(const char* step, QSGNode* node) const
{
    if (!lcOrvCloseTrace().isInfoEnabled())
        return;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    const QString line =
        QStringLiteral("[DrawCloseTrace] %1 view=%2 window=%3 node=%4 thread=%5 currentGL=%6 shareGroup=%7")
            .arg(QString::fromLatin1(step), pointerText(this), pointerText(window()), pointerText(node),
                 pointerText(QThread::currentThreadId()), pointerText(context),
                 pointerText(context ? context->shareGroup() : nullptr));
    qCInfo(lcOrvCloseTrace).noquote() << line;
}

// ---- GUI-thread hand-off ----

void OrvPaintView::onEnginePostEvent(std::function<void()> fn)
{
    if (!fn) {
        if (fullLog())
            qWarning().noquote() << "【OrvPaintView】onEnginePostEvent received empty function — ignoring";
        return;
    }
    // A later pass of the event loop, and dropped with the item.
    QTimer::singleShot(0, this, std::move(fn));
}

// ---- Invokables ----

void OrvPaintView::openDraft(DraftModel* draftModel)
{
    m_pendingDraft = draftModel;
    if (!m_initError.isEmpty()) {
        emit showRenderError(m_initError, false);
        return;
    }
    // From the request on, also while the view is still starting: a
    // download must not swap the files being opened. The model is only
    // read when someone listens.
    if (laterHooks().editDraftChanged)
        noteEditDraft(draftModel ? draftModel->getId() : QString());
    if (m_initOk && m_paint)
        openPendingDraft();
}

void OrvPaintView::noteEditDraft(const QString& draftId)
{
    if (draftId == m_editDraftId)
        return;
    const QString previous = m_editDraftId;
    m_editDraftId = draftId;
    const auto& hook = laterHooks().editDraftChanged;
    if (!hook)
        return;
    if (!previous.isEmpty())
        hook(previous, false);
    if (!draftId.isEmpty())
        hook(draftId, true);
}

void OrvPaintView::openPendingDraft()
{
    if (!m_pendingDraft || !m_paint)
        return;
    const auto& draftOf = laterHooks().draftOfModel;
    OrvDraft* draft = draftOf ? draftOf(m_pendingDraft) : nullptr;
    if (!draft) {
        if (fullLog())
            qWarning().noquote() << "[OrvPaintView] openDraft: no engine draft for the model";
        return;
    }
    m_paint->openDraft(draft);
}

void OrvPaintView::cancelCurrentProgress()
{
    if (m_paint)
        m_paint->cancelCurrentProgress();
}

void OrvPaintView::clickConfirmResult(bool ok)
{
    auto callback = std::move(m_confirmCallback);
    m_confirmCallback = nullptr;
    if (callback)
        callback(ok);
}

bool OrvPaintView::isPixelCanvas()
{
    return m_paint && m_paint->isPixelCanvas();
}

void OrvPaintView::transDeform(float ax, float ay)
{
    if (m_paint)
        m_paint->transDeform(ax, ay);
}

QPointF OrvPaintView::getLastTouchEndPos()
{
    return m_paint ? m_paint->getLastTouchEndPos() : QPointF(-1, -1);
}

void OrvPaintView::fillAtPosition(float x, float y, const QJSValue& callback)
{
    if (!m_paint)
        return;
    std::function<void()> done;
    if (callback.isCallable()) {
        std::shared_ptr<QmlCallbackRegistry::Request> request = m_callbackRegistry->add(callback);
        if (request)
            done = [request] { QmlCallbackRegistry::resolve(request, nullptr); };
    }
    m_paint->fillAtPosition(int(x), int(y), std::move(done));
}

bool OrvPaintView::isMakeVideoOpened()
{
    return m_paint && m_paint->isMakeVideoOpened();
}

void OrvPaintView::setMakeVideoOpened(bool open)
{
    if (m_paint && m_paint->isMakeVideoOpened() != open)
        m_paint->setMakeVideoOpened(open);
}

bool OrvPaintView::isAnimDraft()
{
    return m_paint && m_paint->isAnimDraft();
}

void OrvPaintView::setDragPlaying(bool val)
{
    if (m_paint)
        m_paint->animSetDragPlaying(val);
}

void OrvPaintView::selectLayerByPoint(const QPointF&) {}

void OrvPaintView::getAllLayerByPoint(const QPointF&) {}

} // namespace orv::app
