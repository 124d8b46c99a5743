#include "paint/OrvPaintVideoView.h"

#include "helper/AppInfo.h"
#include "manager/CommonSettingManager.h"
#include "manager/PaintCommonManager.h"
#include "paint/OrvPaintCallbackProxy.h"
#include "paint/OrvPaintView.h"

#include "OrvPaint.h"

#include <QMutex>
#include <QMutexLocker>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace orv::app {

namespace {

const QString kVideoGuiThreadRenderError =
    QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "您的系统环境不支持创建画布,请升级显卡驱动或联系Orvina官方解决!"));
const QString kVideoExportFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "视频导出失败"));
// The replay item's exports are always videos of this kind.
const QString kVideoFormat = QStringLiteral("MP4");

// Every listener record an item handed to the engine, kept reachable for the
// process: the engine keeps pointers to them, and may call one after its
// item is gone.
struct RetiredVideoListeners {
    QMutex mutex;
    QList<void*> all;
};

RetiredVideoListeners& retiredVideoListeners()
{
    static auto* retired = new RetiredVideoListeners;
    return *retired;
}

double videoProgressShare(int percent)
{
    return std::min(percent, 100) / 100.0;
}

} // namespace

struct OrvPaintVideoView::Relay {
    QMutex mutex;
    OrvPaintVideoView* item = nullptr; // under mutex; null once the item went

    // Queues fn to the item's thread while the item lives; dropped with it.
    void post(std::function<void(OrvPaintVideoView*)> fn)
    {
        QMutexLocker lock(&mutex);
        if (!item)
            return;
        OrvPaintVideoView* target = item;
        QMetaObject::invokeMethod(target, [target, fn = std::move(fn)] { fn(target); }, Qt::QueuedConnection);
    }
    void cut()
    {
        QMutexLocker lock(&mutex);
        item = nullptr;
    }
};

bool OrvPaintVideoView::fullLog()
{
    return AppInfo::instance()->isFullLog();
}

OrvPaintVideoView::OrvPaintVideoView(QQuickItem* parent)
    : QQuickItem(parent)
    , m_relay(std::make_shared<Relay>())
    , m_listeners(new Listeners)
{
    setFlag(ItemHasContents, true);
    m_guiThread = QThread::currentThread();
    m_relay->item = this;
    {
        RetiredVideoListeners& retired = retiredVideoListeners();
        QMutexLocker lock(&retired.mutex);
        retired.all.append(m_listeners);
    }
    fillReplayListener();

    // Automatic: a function posted from an engine thread is queued here.
    connect(this, &OrvPaintVideoView::enginePostEvent, this, &OrvPaintVideoView::onEnginePostEvent);
    connect(this, &QQuickItem::windowChanged, this, [this](QQuickWindow* w) {
        if (w)
            connect(w, &QQuickWindow::sceneGraphInvalidated, this, &OrvPaintVideoView::invalidateSceneGraph,
                    Qt::DirectConnection);
    });
    // Made on first use; that must be here, not on the render or engine
    // thread that first asks them: an object made there lives in a thread
    // that ends.
    AppInfo::instance();
    PaintCommonManager::instance();
    CommonSettingManager::instance();
}

OrvPaintVideoView::~OrvPaintVideoView()
{
    // The engine keeps the proxy and the listener records; from here on the
    // proxy answers the defaults and the records reach nothing. Taking the
    // locks waits for a call running on another thread.
    OrvPaintCallbackProxy::retire(m_proxy);
    m_relay->cut();
    disconnect(this, nullptr, nullptr, nullptr);
    if (m_paint)
        PaintCommonManager::instance()->viewDestroyed(m_paint);
    m_paint = nullptr;
    m_confirmCallback = nullptr;
}

// ---- Properties ----

void OrvPaintVideoView::setReplaying(bool value)
{
    if (m_replaying == value)
        return;
    m_replaying = value;
    emit replayingChanged();
}

void OrvPaintVideoView::setVideoStrong(bool value)
{
    if (m_videoStrong == value)
        return;
    m_videoStrong = value;
    emit videoStrongChanged();
}

void OrvPaintVideoView::setVideoAlign16(bool value)
{
    if (m_videoAlign16 == value)
        return;
    m_videoAlign16 = value;
    emit videoAlign16Changed();
}

void OrvPaintVideoView::setCurrentIndex(int value)
{
    if (m_currentIndex == value)
        return;
    m_currentIndex = value;
    emit currentIndexChanged();
}

void OrvPaintVideoView::setVideoImages(const QList<QImage>& value)
{
    if (m_videoImages == value)
        return;
    m_videoImages = value;
    emit videoImagesChanged();
}

void OrvPaintVideoView::setAuthorInfo(const QJsonArray& value)
{
    if (m_authorInfo == value)
        return;
    m_authorInfo = value;
    emit authorInfoChanged();
}

void OrvPaintVideoView::runOnGui(std::function<void()> fn)
{
    if (QThread::currentThread() == m_guiThread)
        fn();
    else
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

// ---- Listener records ----

// The engine calls these on its own threads; each hops to the GUI thread
// before it touches a property or emits, so QML reads settled values.
void OrvPaintVideoView::fillReplayListener()
{
    std::weak_ptr<Relay> weak = m_relay;
    auto post = [weak](std::function<void(OrvPaintVideoView*)> fn) {
        if (std::shared_ptr<Relay> relay = weak.lock())
            relay->post(std::move(fn));
    };
    VideoListener& l = *m_listeners->replay;
    l.onReplayComplete = [post](bool failed, QString message) {
        qDebug().noquote() << "【OrvPaintVideoView】onReplayComplete";
        post([failed, message](OrvPaintVideoView* item) {
            item->m_replaying = false;
            emit item->replayingChanged();
            if (failed)
                emit item->replayErrorEvent(message);
        });
    };
    l.onProgress = [post](int percent) {
        post([percent](OrvPaintVideoView* item) { emit item->videoProgresss(videoProgressShare(percent)); });
    };
    l.onReplayingChanged = [post](bool playing) {
        post([playing](OrvPaintVideoView* item) {
            item->m_replaying = playing;
            emit item->replayingChanged();
        });
    };
    l.onStart = [post] {
        qDebug().noquote() << "【OrvPaintVideoView】onStart";
        post([](OrvPaintVideoView* item) {
            item->m_replaying = true;
            emit item->replayingChanged();
            item->m_authorInfo = QJsonArray();
            emit item->authorInfoChanged();
            emit item->videoStart();
        });
    };
    l.onSuccess = [](QString) { qDebug().noquote() << "【OrvPaintVideoView】onSuccess"; };
    l.onFailure = [](QString) { qDebug().noquote() << "【OrvPaintVideoView】onFailure"; };
    l.onFinish = [](bool) { qDebug().noquote() << "【OrvPaintVideoView】onFinish"; };
}

VideoListener* OrvPaintVideoView::newExportListener(const QString& path)
{
    std::weak_ptr<Relay> weak = m_relay;
    auto post = [weak](std::function<void(OrvPaintVideoView*)> fn) {
        if (std::shared_ptr<Relay> relay = weak.lock())
            relay->post(std::move(fn));
    };
    m_listeners->exports.push_back(std::make_unique<VideoListener>());
    VideoListener& l = *m_listeners->exports.back();
    // The end of the run: a failed one (the replay stopped short, the video
    // is not whole) is told as a failure, never as a success.
    l.onReplayComplete = [post, path](bool failed, QString message) {
        post([failed, message, path](OrvPaintVideoView* item) {
            if (failed) {
                emit item->exportCompleted(false, message.isEmpty() ? kVideoExportFailed : message, kVideoFormat, path);
                return;
            }
            emit item->exportSuccess();
            emit item->exportCompleted(true, QString(), kVideoFormat, path);
        });
    };
    l.onProgress = [post](int percent) {
        post([percent](OrvPaintVideoView* item) { emit item->exportProgresss(videoProgressShare(percent)); });
    };
    l.onStart = [post, path] {
        post([path](OrvPaintVideoView* item) { emit item->exportStart(kVideoFormat, path); });
    };
    l.onSuccess = [](QString) {};
    l.onFailure = [](QString) {};
    // Cancelled, or ended by a pause of the replay: nothing was written.
    l.onFinish = [post](bool cancelled) {
        if (cancelled)
            post([](OrvPaintVideoView* item) { emit item->exportCancelled(); });
    };
    return &l;
}

// ---- Scene graph ----

void OrvPaintVideoView::setView(OrvPaint* view)
{
    if (m_paint == view)
        return;
    if (m_paint)
        PaintCommonManager::instance()->viewDestroyed(m_paint);
    m_paint = view;
    ++m_viewGeneration;
    if (view)
        PaintCommonManager::instance()->viewCreated(view);
}

QSGNode* OrvPaintVideoView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    if (m_teardownNode) {
        if (!m_paint)
            return nullptr;
        setView(nullptr);
        // The scene graph's node is the engine view; without one the scene
        // graph has already let it go.
        delete oldNode;
        QMetaObject::invokeMethod(this, [this] { emit closeOver(); }, Qt::QueuedConnection);
        return nullptr;
    }
    if (m_paint && !oldNode)
        setView(nullptr); // the scene graph dropped its node: a new view
    if (m_paint) {
        m_paint->setQuickItem(this);
    } else if (!createView()) {
        return nullptr;
    }
    m_paint->resizeGL(int(width()), int(height()));
    m_paint->markDirty(QSGNode::DirtyMaterial);
    return m_paint;
}

QSGNode* OrvPaintVideoView::createView()
{
    if (QThread::currentThread() == m_guiThread) {
        // The engine needs a render thread of its own; report it once.
        if (!m_guiThreadErrorShown) {
            m_guiThreadErrorShown = true;
            m_renderError = kVideoGuiThreadRenderError;
            emit showRenderError(kVideoGuiThreadRenderError, false);
        }
        return nullptr;
    }
    if (!m_proxy)
        m_proxy = new OrvPaintCallbackProxy(this, &m_callbacks);
    CreatePaintErrorInfo errorInfo;
    OrvPaint* view = OrvPaint::create(m_proxy, &errorInfo);
    if (!view) {
        if (errorInfo.code == 1) {
            // The brush library is still loading: a later update tries again.
            QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
            return nullptr;
        }
        // No context, or one too old: no later update does better.
        if (m_renderError.isEmpty()) {
            m_renderError = errorInfo.message.isEmpty() ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未知错误")) : errorInfo.message;
            const QString text = m_renderError;
            const bool driver = errorInfo.code == 4;
            QMetaObject::invokeMethod(this, [this, text, driver] { emit showRenderError(text, driver); },
                                      Qt::QueuedConnection);
        }
        return nullptr;
    }
    setView(view);
    qDebug().noquote() << "【OrvPaintVideoView】----------------------initVideoListener";
    view->setReplayListener(m_listeners->replay.get());
    view->setQuickItem(this);
    return view;
}

void OrvPaintVideoView::invalidateSceneGraph()
{
    // The window's scene graph went, and the engine view with it.
    setView(nullptr);
}

// ---- GUI-thread hand-off ----

void OrvPaintVideoView::onEnginePostEvent(std::function<void()> fn)
{
    if (!fn) {
        if (fullLog())
            qWarning().noquote() << "【OrvPaintVideoView】onEnginePostEvent received empty function — ignoring";
        return;
    }
    // A later pass of the event loop, and dropped with the item.
    QTimer::singleShot(0, this, std::move(fn));
}

// ---- Invokables ----

void OrvPaintVideoView::openDraftForReplay(DraftModel* draftModel, const QString& workId, bool local, bool multi)
{
    qDebug().noquote() << "【OrvPaintVideoView】----------------------openDraftForReplay";
    m_draftModel = draftModel;
    if (!m_renderError.isEmpty()) {
        emit showRenderError(m_renderError, false);
        return;
    }
    if (!m_viewReady || !m_paint)
        return;
    const auto& draftOf = OrvPaintView::laterHooks().draftOfModel;
    OrvDraft* draft = draftOf && draftModel ? draftOf(draftModel) : nullptr;
    if (!draft) {
        qWarning().noquote() << "【OrvPaintVideoView】openDraftForReplay: no engine draft for the model";
        emit loadDraftCompleted(false, QString());
        return;
    }
    m_draftOpened = m_paint->openDraftForReplay(draft, false, workId, local, multi);
    if (!m_draftOpened)
        emit loadDraftCompleted(false, QString());
}

void OrvPaintVideoView::openDraft(DraftModel* draftModel)
{
    m_draftModel = draftModel;
    if (!m_renderError.isEmpty()) {
        emit showRenderError(m_renderError, false);
        return;
    }
    if (!m_viewReady || !m_paint)
        return;
    const auto& draftOf = OrvPaintView::laterHooks().draftOfModel;
    if (OrvDraft* draft = draftOf && draftModel ? draftOf(draftModel) : nullptr)
        m_draftOpened = m_paint->openDraft(draft);
}

void OrvPaintVideoView::startVideo()
{
    if (!m_paint)
        return;
    m_paint->startReplay();
    m_replaying = true;
    emit replayingChanged();
}

void OrvPaintVideoView::pauseVideo()
{
    if (!m_paint)
        return;
    m_paint->pauseReplay();
    m_replaying = false;
    emit replayingChanged();
}

void OrvPaintVideoView::setReplayMode(bool strong)
{
    if (m_paint)
        m_paint->setReplayMode(strong);
}

void OrvPaintVideoView::setReplaySpeed(int speed)
{
    if (m_paint)
        m_paint->setReplaySpeed(speed);
}

void OrvPaintVideoView::seekVideo(double share, bool resume)
{
    if (!m_paint)
        return;
    m_paint->seekReplay(share, resume);
    // A seek that pauses at its target shows "play" while it runs there.
    m_replaying = resume;
    emit replayingChanged();
}

void OrvPaintVideoView::exportReplay(const QUrl& path, bool isGaoQing, float compressDuration, bool showWaterMark)
{
    if (!m_paint)
        return;
    const QString file = path.isLocalFile() ? path.toLocalFile() : path.toString();
    VideoListener* listener = newExportListener(file);
    const quint64 generation = m_viewGeneration;
    QTimer::singleShot(200, this, [=] {
        // Only the view it was asked of: a view that went, or one made
        // since, is not handed an export it never heard of.
        if (!m_paint || m_viewGeneration != generation)
            return;
        m_paint->exportReplay(file, isGaoQing, compressDuration, showWaterMark, m_videoAlign16, listener);
    });
}

void OrvPaintVideoView::cancelExportReplay()
{
    if (m_paint)
        m_paint->cancelExportReplay();
}

void OrvPaintVideoView::clickConfirmResult(bool ok)
{
    auto callback = std::move(m_confirmCallback);
    m_confirmCallback = nullptr;
    if (callback)
        callback(ok);
}

void OrvPaintVideoView::close()
{
    if (m_closeRequested)
        return;
    m_closeRequested = true;
    if (!m_paint || (m_renderError.isEmpty() && m_draftOpened)) {
        setVisible(false);
        setEnabled(false);
        if (m_paint)
            m_paint->close(); // its end arrives as onCloseOver
        else
            emit closeOver();
        return;
    }
    // The view never started, or holds no draft, which the engine's close
    // would not answer: the next update drops the node.
    m_teardownNode = true;
    setEnabled(false);
    update();
    if (QQuickWindow* w = window())
        w->update();
}

// Cutting the process: the engine cuts and plays the cut process again from
// the start; once it has played to the end it can be saved as a new draft.
void OrvPaintVideoView::videoDeleteLastNAction(int deleteCount)
{
    if (!m_paint || deleteCount < 1)
        return;
    m_paint->deleteLastNAction(deleteCount);
    setReplaying(true);
}

void OrvPaintVideoView::videoDeleteAllActionsAfterCurrentPlay()
{
    if (!m_paint)
        return;
    m_paint->deleteAllActionsAfterCurrentPlay();
    setReplaying(true);
}

void OrvPaintVideoView::videoExportDraftFromReplay()
{
    if (m_paint)
        m_paint->exportDraftFromReplay();
}

} // namespace orv::app
