#pragma once

#include "IOrvBrush.h"
#include "IOrvLayerOrGroup.h"

#include <QQuickItem>
#include <QRectF>

#include <atomic>

class OrvRender;

namespace orv::app {

// Tells an engine node where its item sits (render thread, inside
// updatePaintNode): the item, the window height and the item's rectangle in
// device pixels, GL set-up for a node made in this same call, and the item's
// size in logical pixels. listRect: the visible part of a scrolling list
// (device pixels), empty for a free-standing item. exactWindowHeight passes
// the window height in device pixels without truncating it.
void attachThumbNode(QQuickItem* item, OrvRender* node, bool created, const QRectF& listRect = QRectF(),
                     bool exactWindowHeight = false);

// The pen preview of the brush settings: the engine's node draws a sample
// stroke with the current brush.
class OrvBrushPreview : public QQuickItem {
    Q_OBJECT

public:
    explicit OrvBrushPreview(QQuickItem* parent = nullptr);
    Q_INVOKABLE void viewUpdate() { update(); }

protected:
    void componentComplete() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
};

// Keeps its properties and calls for the screens and draws nothing: brush
// thumbnails are shown as images.
class OrvBrushThumbView : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QQuickItem* listView READ listView WRITE setListView NOTIFY listViewChanged)
    Q_PROPERTY(bool isDualBrush READ isDualBrush WRITE setIsDualBrush NOTIFY isDualBrushChanged)

public:
    explicit OrvBrushThumbView(QQuickItem* parent = nullptr);
    QQuickItem* listView() const { return m_listView; }
    void setListView(QQuickItem* listView);
    bool isDualBrush() const { return m_isDualBrush; }
    void setIsDualBrush(bool dual);
    IOrvBrush* brush() const { return m_brush; }
    int renderAs() const { return m_renderAs; }
    uint bgColor() const { return m_bgColor; }
    Q_INVOKABLE void viewUpdate() { update(); }

public slots:
    void setBrush(IOrvBrush* brush) { m_brush = brush; }
    void setRenderAs(int brushType) { m_renderAs = brushType; }
    void setBgColor(uint color) { m_bgColor = color; }

signals:
    void listViewChanged();
    void isDualBrushChanged();

protected:
    void componentComplete() override;

private:
    QQuickItem* m_listView = nullptr;
    bool m_isDualBrush = false;
    IOrvBrush* m_brush = nullptr;
    int m_renderAs = 1;
    uint m_bgColor = 0xff474747u;
};

// Keeps its properties for the screens and draws nothing: layer thumbnails
// are shown as images.
class OrvLayerThumbView : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QQuickItem* listView READ listView WRITE setListView NOTIFY listViewChanged)
    Q_PROPERTY(IOrvLayerOrGroup* layerGroup READ layerGroup WRITE setLayerGroup NOTIFY layerGroupChanged)

public:
    explicit OrvLayerThumbView(QQuickItem* parent = nullptr);
    QQuickItem* listView() const { return m_listView; }
    void setListView(QQuickItem* listView);
    IOrvLayerOrGroup* layerGroup() const { return m_layerGroup; }
    void setLayerGroup(IOrvLayerOrGroup* layerGroup);
    Q_INVOKABLE void viewUpdate() { update(); }

signals:
    void listViewChanged();
    void layerGroupChanged();

protected:
    void componentComplete() override;

private:
    QQuickItem* m_listView = nullptr;
    IOrvLayerOrGroup* m_layerGroup = nullptr;
};

// The same for a layer's mask.
class OrvLayerMaskThumbView : public OrvLayerThumbView {
    Q_OBJECT

public:
    explicit OrvLayerMaskThumbView(QQuickItem* parent = nullptr) : OrvLayerThumbView(parent) {}
};

// An item that shows one engine node made by a factory; without a node it
// asks the factory again at its next update.
class OrvFactoryNodeItem : public QQuickItem {
    Q_OBJECT

public:
    Q_INVOKABLE void viewUpdate() { update(); }
    // Render thread; the node the scene graph holds, null before the first
    // successful update.
    OrvRender* node() const { return m_node.load(); }

protected:
    explicit OrvFactoryNodeItem(QQuickItem* parent);
    virtual OrvRender* createNode() = 0;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    std::atomic<OrvRender*> m_node{nullptr};
};

// The probe that records the OpenGL device report on the scene graph's
// context; the screens place it hidden or at 1x1.
class OrvOpenGLView : public OrvFactoryNodeItem {
    Q_OBJECT

public:
    explicit OrvOpenGLView(QQuickItem* parent = nullptr) : OrvFactoryNodeItem(parent) {}

protected:
    OrvRender* createNode() override;
};

// The still image of the canvas that the drawing window shows between the
// engine's show-snapshot and hide-snapshot calls.
class OrvWinSnapshotView : public OrvFactoryNodeItem {
    Q_OBJECT

public:
    explicit OrvWinSnapshotView(QQuickItem* parent = nullptr) : OrvFactoryNodeItem(parent) {}

protected:
    OrvRender* createNode() override;
};

} // namespace orv::app
