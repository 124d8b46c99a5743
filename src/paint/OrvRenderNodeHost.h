#pragma once

#include <QRunnable>
#include <QSGNode>

#include <functional>
#include <memory>
#include <mutex>

class OrvRender;
class QQuickItem;

namespace orv::app {

// The life of one hosted render node as its queued render jobs see it. It
// dies with the node (the scene graph deletes it) or with the item, and a
// job runs only while it lives: the scene graph may delete the node while
// jobs made for it still wait in the render thread's queue.
class RenderNodeToken {
public:
    // Runs fn under the token's lock when it is still alive; false otherwise.
    bool runIfAlive(const std::function<void()>& fn);
    void kill();
    bool alive() const;

private:
    mutable std::mutex m_mutex;
    bool m_alive = true;
};

// What an item returns from updatePaintNode: the engine's node as its only
// child, which it deletes (the engine node is owned by its parent), after
// killing the token.
class HostedNodeRoot final : public QSGNode {
public:
    HostedNodeRoot(OrvRender* node, std::shared_ptr<RenderNodeToken> token);
    ~HostedNodeRoot() override;
    OrvRender* render() const { return m_render; }
    const std::shared_ptr<RenderNodeToken>& token() const { return m_token; }

private:
    OrvRender* m_render;
    std::shared_ptr<RenderNodeToken> m_token;
};

// Tells a node where its item sits (render thread, inside updatePaintNode):
// item, window height and the item's rectangle in device pixels, GL set-up
// for a node made in this same call, and the item's size.
void attachRenderNode(QQuickItem* item, OrvRender* node, bool created);

// A render job that runs only while its node's token lives.
class GuardedRenderJob : public QRunnable {
public:
    GuardedRenderJob(std::shared_ptr<RenderNodeToken> token, std::function<void()> work)
        : m_token(std::move(token)), m_work(std::move(work))
    {
    }
    void run() override;

private:
    std::shared_ptr<RenderNodeToken> m_token;
    std::function<void()> m_work;
};

} // namespace orv::app
