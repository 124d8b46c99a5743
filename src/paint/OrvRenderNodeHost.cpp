#include "paint/OrvRenderNodeHost.h"

#include "api/OrvRender.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace orv::app {

bool RenderNodeToken::runIfAlive(const std::function<void()>& fn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_alive)
        return false;
    fn();
    return true;
}

void RenderNodeToken::kill()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_alive = false;
}

bool RenderNodeToken::alive() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_alive;
}

HostedNodeRoot::HostedNodeRoot(OrvRender* node, std::shared_ptr<RenderNodeToken> token)
    : m_render(node), m_token(std::move(token))
{
    m_render->setFlag(QSGNode::OwnedByParent, true);
    appendChildNode(m_render);
}

HostedNodeRoot::~HostedNodeRoot()
{
    // Before QSGNode's destructor deletes the engine node.
    m_token->kill();
}

void attachRenderNode(QQuickItem* item, OrvRender* node, bool created)
{
    QQuickWindow* window = item->window();
    if (!window || !node)
        return;
    const qreal dpr = window->effectiveDevicePixelRatio();
    const int windowHeight = window->height();
    const QRectF scene = item->mapRectToScene(item->boundingRect());
    const QRectF viewRect(scene.x() * dpr, scene.y() * dpr, scene.width() * dpr, scene.height() * dpr);
    const QRectF listRect;
    node->setQuickItem(item);
    node->setViewport(float(int(windowHeight * dpr)), listRect, viewRect);
    if (created)
        node->initializeGL();
    node->resize(int(item->width()), int(item->height()));
    node->markDirty(QSGNode::DirtyMaterial);
}

void GuardedRenderJob::run()
{
    if (m_work)
        m_token->runIfAlive(m_work);
}

} // namespace orv::app
