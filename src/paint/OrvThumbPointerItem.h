#pragma once

#include "paint/OrvRenderNodeHost.h"
#include "paint/StylusMouseFilter.h"

#include "api/OrvInputEvents.h"

#include <QPointF>
#include <QQuickItem>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

class OrvCanvasThumbRender;
class QQuickWindow;

namespace orv::app {

class OrvPaintView;

// One input record for a thumbnail-like node, held by value.
using ThumbEventRecord = std::variant<OrvTouchEvent, OrvHoverEvent, OrvWheelEvent>;

// Hands one input record to a canvas-thumbnail-like node on the render
// thread; does nothing once the node's token died.
class CanvasThumbEvent : public GuardedRenderJob {
public:
    CanvasThumbEvent(std::shared_ptr<RenderNodeToken> token, OrvCanvasThumbRender* node, const ThumbEventRecord& record,
                     std::function<void(OrvCanvasThumbRender*)> after = {});
};
using ReferImagesViewEvent = CanvasThumbEvent;

// The pointer, touch, hover and wheel handling shared by the canvas
// thumbnail and the reference-image board: their own input goes to their
// engine node as render jobs; a colour-picking interaction goes to the
// canvas item instead. GUI thread, except updatePaintNode.
class OrvThumbPointerItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(bool hoverd READ hoverd WRITE setHoverd NOTIFY hoverdChanged)

public:
    explicit OrvThumbPointerItem(QQuickItem* parent = nullptr);
    ~OrvThumbPointerItem() override;

    bool hoverd() const { return m_hoverd; }
    void setHoverd(bool value);

    Q_INVOKABLE void setPickColorCursor(bool val);
    // A pen release seen elsewhere (QML): type is the Qt device type.
    Q_INVOKABLE void handleMouseRelease(int type, int button, float x, float y, float pressure);

    void finishMouseInteraction(QMouseEvent* event);
    void forceFinishMouseInteraction(const QString& reason);
    QQuickWindow* getWindow();
    // event at this item, as the canvas item sees it, acting with the
    // effective button.
    std::unique_ptr<QMouseEvent> remapMouseEvent(QMouseEvent* event, QQuickItem* canvas) const;

    bool interactionActive() const { return m_active; }
    Qt::MouseButton effectiveButton() const { return m_effectiveButton; }

signals:
    void hoverdChanged();
    void updateValue();

protected:
    // What differs between the canvas thumbnail and the board.
    virtual const char* logPrefix() const = 0;
    virtual const char* touchLogName() const = 0;
    virtual OrvCanvasThumbRender* createRender() = 0;
    // Where the colour pick of a move or release lands; the press always
    // lands in this item.
    virtual PickColor_Mask pressPickMask() const = 0;
    virtual void pickTarget(QMouseEvent* event, PickColor_Mask& mask, QPointF& pos);

    // The node while it lives (GUI thread).
    OrvCanvasThumbRender* liveNode() const;
    // Queues work for the node on the render thread; dropped without a
    // window or node, and never run once the node is gone.
    bool postToNode(std::function<void(OrvCanvasThumbRender*)> work);
    bool postRecord(const ThumbEventRecord& record);

    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    // The canvas thumbnail's node is driven on the render thread only: its
    // scale and rotation are copied after each job and frame, and a change
    // seen after a job is announced with updateValue.
    bool m_cacheNodeValues = false;
    // First thing in a destructor: no job reaches the node or the item after.
    void killToken();
    float cachedScale() const { return cachedHalf(0); }
    float cachedRotate() const { return cachedHalf(32); }

    StylusMouseFilter m_filter;

private:
    bool pickMode() const;
    OrvTouchEvent mouseRecord(QMouseEvent* event, int action) const;
    void postMouse(QMouseEvent* event, int action);
    void restorePickCursor();
    void finishWith(const QPointF& pos);
    void hoverRecord(QHoverEvent* event, int action, bool withButton);
    // A window that loses the focus ends the interaction.
    void watchWindow(QQuickWindow* win);
    // Render thread, under the node's token.
    void copyNodeValues(OrvCanvasThumbRender* node, bool announce);

    bool m_hoverd = false;
    // Written on the render thread while the GUI thread waits for the scene
    // graph's synchronisation.
    OrvCanvasThumbRender* m_node = nullptr;
    std::shared_ptr<RenderNodeToken> m_token;
    Qt::MouseButton m_effectiveButton = Qt::NoButton;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
    QPointF m_lastPos;
    bool m_active = false;
    QQuickWindow* m_window = nullptr;
    QMetaObject::Connection m_activeWatch;
    // The node's scale (low 32 bits) and rotation (high 32 bits) as one
    // value: a reader never pairs the scale after a job with the rotation
    // before it.
    std::atomic<uint64_t> m_nodeValues{0};
    float cachedHalf(int shift) const;
};

} // namespace orv::app
