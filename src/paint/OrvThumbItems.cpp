#include "paint/OrvThumbItems.h"

#include "OrvEngine.h"
#include "OrvPaint.h"
#include "api/OrvRender.h"

#include <QQuickWindow>

namespace orv::app {

void attachThumbNode(QQuickItem* item, OrvRender* node, bool created, const QRectF& listRect,
                     bool exactWindowHeight)
{
    QQuickWindow* window = item->window();
    if (!window || !node)
        return;
    const qreal dpr = window->effectiveDevicePixelRatio();
    const int windowHeight = window->height();
    const QRectF scene = item->mapRectToScene(item->boundingRect());
    const QRectF viewRect(scene.x() * dpr, scene.y() * dpr, scene.width() * dpr, scene.height() * dpr);
    const float height = exactWindowHeight ? float(windowHeight * dpr) : float(int(windowHeight * dpr));
    node->setQuickItem(item);
    node->setViewport(height, listRect, viewRect);
    if (created)
        node->initializeGL();
    node->resize(int(item->width()), int(item->height()));
    node->markDirty(QSGNode::DirtyMaterial);
}

namespace {

// Repaints the item whenever the window it has now changes size.
void followWindowSize(QQuickItem* item)
{
    QQuickWindow* window = item->window();
    if (!window)
        return;
    QObject::connect(window, &QWindow::widthChanged, item, &QQuickItem::update);
    QObject::connect(window, &QWindow::heightChanged, item, &QQuickItem::update);
}

} // namespace

OrvBrushPreview::OrvBrushPreview(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void OrvBrushPreview::componentComplete()
{
    QQuickItem::componentComplete();
    followWindowSize(this);
    update();
}

QSGNode* OrvBrushPreview::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<OrvRender*>(old);
    const bool created = !node;
    if (created)
        node = OrvPaint::createPenPreview();
    if (!node)
        return nullptr;
    // The preview's strip is laid out on the exact window height.
    attachThumbNode(this, node, created, QRectF(), true);
    return node;
}

OrvBrushThumbView::OrvBrushThumbView(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    connect(this, &OrvBrushThumbView::isDualBrushChanged, this, &QQuickItem::update);
}

void OrvBrushThumbView::setListView(QQuickItem* listView)
{
    if (listView == m_listView)
        return;
    m_listView = listView;
    emit listViewChanged();
}

void OrvBrushThumbView::setIsDualBrush(bool dual)
{
    if (dual == m_isDualBrush)
        return;
    m_isDualBrush = dual;
    emit isDualBrushChanged();
}

void OrvBrushThumbView::componentComplete()
{
    QQuickItem::componentComplete();
    followWindowSize(this);
}

OrvLayerThumbView::OrvLayerThumbView(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    connect(this, &OrvLayerThumbView::layerGroupChanged, this, &QQuickItem::update);
}

void OrvLayerThumbView::setListView(QQuickItem* listView)
{
    if (listView == m_listView)
        return;
    m_listView = listView;
    emit listViewChanged();
}

void OrvLayerThumbView::setLayerGroup(IOrvLayerOrGroup* layerGroup)
{
    if (layerGroup == m_layerGroup)
        return;
    m_layerGroup = layerGroup;
    emit layerGroupChanged();
}

void OrvLayerThumbView::componentComplete()
{
    QQuickItem::componentComplete();
    followWindowSize(this);
}

OrvFactoryNodeItem::OrvFactoryNodeItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

QSGNode* OrvFactoryNodeItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<OrvRender*>(old);
    const bool created = !node;
    if (created)
        node = createNode();
    m_node = node;
    if (!node)
        return nullptr;
    attachThumbNode(this, node, created);
    return node;
}

OrvRender* OrvOpenGLView::createNode()
{
    return OrvEngine::createRenderFroDeviceInfo();
}

OrvRender* OrvWinSnapshotView::createNode()
{
    return OrvPaint::createWinSnapshot();
}

} // namespace orv::app
