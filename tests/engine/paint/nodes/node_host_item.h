#pragma once

#include "OrvRender.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>
#include <functional>

namespace orv::test {

// The canvas the node tests show, and the node showing it.
constexpr int kNodeCanvasW = 160;
constexpr int kNodeCanvasH = 80;
constexpr int kNodeW = 100;
constexpr int kNodeH = 60;

// The host's item for an auxiliary render node: creates the node on the
// render thread and hands it the item, viewport and size as the main program
// does, once at creation and again at every update.
class NodeHostItem : public QQuickItem {
public:
    explicit NodeHostItem(std::function<OrvRender*()> make) : m_make(std::move(make))
    {
        setFlag(ItemHasContents, true);
    }
    OrvRender* node() const { return m_node.load(); }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override
    {
        auto* node = static_cast<OrvRender*>(old);
        const qreal r = window()->effectiveDevicePixelRatio();
        const QRectF rect = mapRectToScene(boundingRect());
        const QRectF px(rect.x() * r, rect.y() * r, rect.width() * r, rect.height() * r);
        const float windowHeight = float(window()->height() * r);
        if (!node) {
            node = m_make();
            m_node = node;
            node->setQuickItem(this);
            node->setViewport(windowHeight, rect, px);
            node->initializeGL();
        }
        node->setQuickItem(this);
        node->setViewport(windowHeight, rect, px);
        node->resize(int(width()), int(height()));
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override
    {
        QQuickItem::geometryChange(newGeometry, oldGeometry);
        update();
    }

private:
    std::function<OrvRender*()> m_make;
    std::atomic<OrvRender*> m_node{nullptr};
};

} // namespace orv::test
