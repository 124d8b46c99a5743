#pragma once

#include <QRectF>
#include <QSGRenderNode>
#include <QVariant>

class QQuickItem;

// Base of the engine's auxiliary render nodes (pen preview, canvas
// thumbnail). The host's item creates a node, then on its render thread
// calls setQuickItem, setViewport and initializeGL once, and on every later
// scene-graph update setQuickItem, setViewport and resize. The slot order is
// shared with the host and stays fixed.
class OrvRender : public QSGRenderNode {
public:
    ~OrvRender() override = default;

    virtual void setValue(const QVariant& value) { Q_UNUSED(value); }
    virtual void setQuickItem(QQuickItem* item) { Q_UNUSED(item); }
    // windowHeightPx: the window height in device pixels; itemRectPx: the
    // item's rectangle in window coordinates, in device pixels.
    virtual void setViewport(float windowHeightPx, const QRectF& itemRect, const QRectF& itemRectPx)
    {
        Q_UNUSED(windowHeightPx);
        Q_UNUSED(itemRect);
        Q_UNUSED(itemRectPx);
    }
    virtual void initializeGL() {}
    virtual void resize(int width, int height)
    {
        Q_UNUSED(width);
        Q_UNUSED(height);
    }
};
