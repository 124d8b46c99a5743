#pragma once

#include "paint/OrvRenderNodeHost.h"
#include "paint/StylusMouseFilter.h"

#include <QColor>
#include <QQuickItem>

#include <memory>

class OrvEvent;
class OrvNavigatorRender;

namespace orv::app {

// Hands one input record to the navigator node on the render thread, never
// once the node is gone.
class NavigatorEvent : public GuardedRenderJob {
public:
    NavigatorEvent(std::shared_ptr<RenderNodeToken> token, OrvNavigatorRender* node, std::shared_ptr<OrvEvent> record);
};

// The navigator panel's overview of the whole canvas, drawn by the engine's
// navigator node; pressing and dragging moves the main view. GUI thread,
// except updatePaintNode.
class OrvNavigatorView : public QQuickItem {
    Q_OBJECT

public:
    explicit OrvNavigatorView(QQuickItem* parent = nullptr);
    ~OrvNavigatorView() override;

public slots:
    void setBgColor(const QColor& color);
    void setOperationFrameColor(const QColor& color);
    void setScale(float scale);
    void setRotate(int angle);
    void viewUpdate();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    OrvNavigatorRender* liveNode() const;
    void post(std::shared_ptr<OrvEvent> record);
    void postMouse(QMouseEvent* event, int action);

    // Written on the render thread while the GUI thread waits for the scene
    // graph's synchronisation.
    OrvNavigatorRender* m_node = nullptr;
    std::shared_ptr<RenderNodeToken> m_token;
    QColor m_bgColor = QColor::fromRgba(0xff303030u);
    QColor m_frameColor = QColor::fromRgba(0xff0078ffu);
    StylusMouseFilter m_filter;
};

} // namespace orv::app
