#include "paint/OrvFrameThumbView.h"

#include "paint/OrvThumbItems.h"
#include "api/OrvRender.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QQuickWindow>

namespace orv::app {
namespace {

Q_LOGGING_CATEGORY(lcViewportView, "orv.legacyAnimation.viewport.view")
Q_LOGGING_CATEGORY(lcThumbnail, "orv.legacyAnimation.thumbnail")

std::atomic<quint64> g_createdNodes{0};

QMetaObject::Connection connectByName(QObject* sender, const char* signal, QObject* receiver, const char* slot)
{
    const QMetaObject* from = sender->metaObject();
    const int signalIndex = from->indexOfSignal(signal);
    const int slotIndex = receiver->metaObject()->indexOfSlot(slot);
    if (signalIndex < 0 || slotIndex < 0)
        return {};
    return QObject::connect(sender, from->method(signalIndex), receiver, receiver->metaObject()->method(slotIndex));
}

} // namespace

OrvFrameThumbView::ThumbFactory& OrvFrameThumbView::thumbFactory()
{
    static ThumbFactory factory;
    return factory;
}

quint64 OrvFrameThumbView::createdNodes()
{
    return g_createdNodes.load();
}

OrvFrameThumbView::OrvFrameThumbView(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    connect(this, &OrvFrameThumbView::frameModelChanged, this, &OrvFrameThumbView::rebindFrameModel);
}

void OrvFrameThumbView::setListView(QQuickItem* listView)
{
    if (listView == m_listView)
        return;
    m_listView = listView;
    emit listViewChanged();
}

void OrvFrameThumbView::setFrameModel(QObject* frameModel)
{
    if (frameModel == m_frameModel)
        return;
    m_frameModel = frameModel;
    emit frameModelChanged();
}

int OrvFrameThumbView::modelFrameId() const
{
    if (!m_frameModel)
        return -1;
    bool ok = false;
    const int id = m_frameModel->property("frameId").toInt(&ok);
    return ok ? id : -1;
}

void OrvFrameThumbView::rebindFrameModel()
{
    disconnect(m_frameChangedConnection);
    disconnect(m_revisionConnection);
    if (m_frameModel) {
        m_frameChangedConnection = connectByName(m_frameModel, "frameChanged()", this, "onFrameChanged()");
        m_revisionConnection =
            connectByName(m_frameModel, "thumbnailRevisionChanged()", this, "onThumbnailRevisionChanged()");
    }
    requestViewUpdate(QStringLiteral("frame-model-binding"), 0, -1);
}

void OrvFrameThumbView::onFrameChanged()
{
    requestViewUpdate(QStringLiteral("frame-model"), 0, -1);
}

void OrvFrameThumbView::onThumbnailRevisionChanged()
{
    requestViewUpdate(QStringLiteral("thumbnail-revision"), 0, -1);
}

void OrvFrameThumbView::viewUpdate()
{
    requestViewUpdate(QStringLiteral("legacy"), 0, -1);
}

void OrvFrameThumbView::viewUpdateWithReason(QString reason, qulonglong epoch, int delegateIndex)
{
    requestViewUpdate(reason, epoch, delegateIndex);
}

void OrvFrameThumbView::componentComplete()
{
    QQuickItem::componentComplete();
    QQuickWindow* w = window();
    if (!w)
        return;
    connect(w, &QWindow::widthChanged, this, [this] { requestViewUpdate(QStringLiteral("window-width"), 0, -1); });
    connect(w, &QWindow::heightChanged, this, [this] { requestViewUpdate(QStringLiteral("window-height"), 0, -1); });
}

void OrvFrameThumbView::requestViewUpdate(const QString& reason, quint64 epoch, int delegateIndex)
{
    if (lcViewportView().isDebugEnabled()) {
        m_lastRequestSerial = ++m_requestSerial;
        m_lastEpoch = epoch;
        m_lastDelegateIndex = delegateIndex;
        ++m_requestsSincePaint;
        m_lastReason = reason;
        qCDebug(lcViewportView) << "stage=REQUEST" << "request" << m_requestSerial << "reason" << reason << "item"
                                << static_cast<void*>(this) << "epoch" << epoch << "index" << delegateIndex
                                << "frameId" << modelFrameId() << "x" << x() << "visible" << int(isVisible())
                                << "window" << static_cast<void*>(window());
    }
    // Qt Quick merges any number of requests into one update.
    update();
}

void OrvFrameThumbView::traceDelegateEvent(QString event, qulonglong epoch, int delegateIndex)
{
    qCDebug(lcViewportView) << "stage=DELEGATE" << "event" << event << "item" << static_cast<void*>(this)
                            << "epoch" << epoch << "index" << delegateIndex << "frameId" << modelFrameId() << "x"
                            << x() << "visible" << int(isVisible()) << "window" << static_cast<void*>(window());
}

QSGNode* OrvFrameThumbView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    // Render thread; the GUI thread is blocked, so the item's state is read
    // without locks.
    const bool tracing = lcViewportView().isDebugEnabled();
    auto* old = static_cast<OrvRender*>(oldNode);
    const int before = m_renderedFrameId.load();
    const char* action = old ? "keep" : "create";

    if (!m_listView || !m_frameModel) {
        if (tracing) {
            qCDebug(lcViewportView) << "stage=PAINT" << "result=data-missing" << "request" << m_lastRequestSerial
                                    << "reason" << m_lastReason << "requestsSincePaint" << m_requestsSincePaint
                                    << "item" << static_cast<void*>(this) << "nodeBefore" << static_cast<void*>(old)
                                    << "listView" << static_cast<void*>(m_listView) << "frameModel"
                                    << static_cast<void*>(m_frameModel.data()) << "renderedFrameId" << before;
            m_requestsSincePaint = 0;
        }
        // A node this item drops is not deleted by the scene graph.
        delete old;
        m_node = nullptr;
        m_renderedFrameId = -1;
        return nullptr;
    }

    const int id = modelFrameId();
    OrvRender* node = nullptr;
    if (old && before != id) {
        delete old;
        old = nullptr;
        m_node = nullptr;
        action = "replace";
    } else if (old) {
        node = old;
    }

    auto missing = [&](const char* result) -> QSGNode* {
        if (tracing) {
            qCDebug(lcViewportView) << "stage=PAINT" << result << "request" << m_lastRequestSerial << "reason"
                                    << m_lastReason << "requestsSincePaint" << m_requestsSincePaint << "item"
                                    << static_cast<void*>(this) << "nodeBefore" << static_cast<void*>(oldNode)
                                    << "epoch" << m_lastEpoch << "index" << m_lastDelegateIndex << "frameId" << id
                                    << "renderedFrameId" << before;
            m_requestsSincePaint = 0;
        }
        return nullptr;
    };

    if (!node) {
        bool frameFound = false;
        const ThumbFactory& factory = thumbFactory();
        OrvRender* made = factory ? factory(m_frameModel, &frameFound) : nullptr;
        if (!frameFound) {
            delete made;
            return missing("result=frame-missing");
        }
        if (!made)
            return missing("result=thumb-missing");
        node = made;
        node->setQuickItem(this);
        node->initializeGL();
        const quint64 total = ++g_createdNodes;
        qCDebug(lcThumbnail) << "initializeGL" << "frameId" << id << "total" << total;
    }

    m_renderedFrameId = id;
    m_node = node;
    QRectF listRect;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    {
        const QRectF scene = m_listView->mapRectToScene(m_listView->boundingRect());
        listRect = QRectF(scene.x() * dpr, scene.y() * dpr, scene.width() * dpr, scene.height() * dpr);
    }
    attachThumbNode(this, node, false, listRect);
    if (tracing) {
        const QRectF scene = mapRectToScene(boundingRect());
        const QRectF viewRect(scene.x() * dpr, scene.y() * dpr, scene.width() * dpr, scene.height() * dpr);
        qCDebug(lcViewportView) << "stage=PAINT" << "result=ready" << "request" << m_lastRequestSerial << "reason"
                                << m_lastReason << "requestsSincePaint" << m_requestsSincePaint << "item"
                                << static_cast<void*>(this) << "nodeBefore" << static_cast<void*>(oldNode) << "node"
                                << static_cast<void*>(node) << "nodeAction" << action << "epoch" << m_lastEpoch
                                << "index" << m_lastDelegateIndex << "frameId" << id << "renderedFrameIdBefore"
                                << before << "viewRect" << viewRect << "previousViewRect" << m_lastViewRect
                                << "listRect" << listRect << "intersectionWidth" << (listRect & viewRect).width()
                                << "contentX" << m_listView->property("contentX").toReal() << "dpr" << dpr
                                << "visible" << int(isVisible());
        m_requestsSincePaint = 0;
        m_lastViewRect = viewRect;
    }
    return node;
}

} // namespace orv::app
