#include "paint/OrvNavigatorView.h"

#include "api/OrvNavigatorRender.h"
#include "api/OrvInputEvents.h"

#include <QQuickWindow>

#include "OrvPaint.h"

namespace orv::app {

NavigatorEvent::NavigatorEvent(std::shared_ptr<RenderNodeToken> token, OrvNavigatorRender* node,
                               std::shared_ptr<OrvEvent> record)
    : GuardedRenderJob(std::move(token), [node, record] { node->handleEvent(record.get()); })
{
}

OrvNavigatorView::OrvNavigatorView(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    setFlag(ItemHasContents, true);
}

OrvNavigatorView::~OrvNavigatorView()
{
    if (m_token)
        m_token->kill();
}

OrvNavigatorRender* OrvNavigatorView::liveNode() const
{
    return m_token && m_token->alive() ? m_node : nullptr;
}

void OrvNavigatorView::setBgColor(const QColor& color)
{
    if (color == m_bgColor)
        return;
    m_bgColor = color;
    update();
}

void OrvNavigatorView::setOperationFrameColor(const QColor& color)
{
    if (color == m_frameColor)
        return;
    m_frameColor = color;
    update();
}

void OrvNavigatorView::setScale(float scale)
{
    if (OrvNavigatorRender* node = liveNode()) {
        node->setScale(scale);
        update();
    }
}

void OrvNavigatorView::setRotate(int angle)
{
    if (OrvNavigatorRender* node = liveNode()) {
        node->setRotate(angle);
        update();
    }
}

void OrvNavigatorView::viewUpdate() { update(); }

QSGNode* OrvNavigatorView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* root = static_cast<HostedNodeRoot*>(oldNode);
    if (root) {
        m_node = static_cast<OrvNavigatorRender*>(root->render());
        m_token = root->token();
        attachRenderNode(this, m_node, false);
    } else {
        OrvNavigatorRender* node = OrvPaint::createNavigator();
        if (!node) {
            m_node = nullptr;
            return nullptr;
        }
        if (m_token)
            m_token->kill();
        m_token = std::make_shared<RenderNodeToken>();
        root = new HostedNodeRoot(node, m_token);
        m_node = node;
        attachRenderNode(this, node, true);
    }
    m_node->setBgColor(m_bgColor.rgba());
    m_node->setOperationFrameColor(m_frameColor.rgba());
    return root;
}

void OrvNavigatorView::post(std::shared_ptr<OrvEvent> record)
{
    OrvNavigatorRender* node = liveNode();
    QQuickWindow* win = window();
    if (!node || !win)
        return;
    win->scheduleRenderJob(new NavigatorEvent(m_token, node, std::move(record)), QQuickWindow::NoStage);
}

void OrvNavigatorView::postMouse(QMouseEvent* event, int action)
{
    auto record = std::make_shared<OrvTouchEvent>();
    record->action = action;
    record->fillSourceByQt(int(event->button()));
    record->pointCount = 1;
    const QPoint p = event->position().toPoint();
    record->points[0].x = float(p.x());
    record->points[0].y = float(p.y());
    record->points[0].pressure = 0.0f;
    record->points[0].toolType = 3;
    post(std::move(record));
}

namespace {
bool leftOrRight(Qt::MouseButton b) { return b == Qt::LeftButton || b == Qt::RightButton; }
} // namespace

void OrvNavigatorView::mousePressEvent(QMouseEvent* event)
{
    if (m_filter.shouldIgnore(event)) {
        event->accept();
        return;
    }
    if (leftOrRight(event->button()))
        postMouse(event, 0);
    event->accept();
}

void OrvNavigatorView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_filter.shouldIgnore(event)) {
        event->accept();
        return;
    }
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton))
        postMouse(event, 2);
    event->accept();
}

void OrvNavigatorView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_filter.shouldIgnore(event)) {
        event->accept();
        return;
    }
    if (leftOrRight(event->button()))
        postMouse(event, 1);
    event->accept();
}

void OrvNavigatorView::wheelEvent(QWheelEvent* event)
{
    auto record = std::make_shared<OrvWheelEvent>();
    record->action = 10;
    record->fillSourceByQt(int(event->buttons()));
    record->delta = float(event->angleDelta().y());
    post(std::move(record));
}

} // namespace orv::app
