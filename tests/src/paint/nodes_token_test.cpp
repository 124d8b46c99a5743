// The life of a hosted render node as its queued jobs see it.
#include "paint/OrvRenderNodeHost.h"

#include "api/OrvRender.h"

#include <gtest/gtest.h>

#include <memory>

using orv::app::GuardedRenderJob;
using orv::app::HostedNodeRoot;
using orv::app::RenderNodeToken;

namespace {

class CountingNode : public OrvRender {
public:
    explicit CountingNode(bool* deleted) : m_deleted(deleted) {}
    ~CountingNode() override { *m_deleted = true; }
    void render(const RenderState*) override {}
    int touched = 0;

private:
    bool* m_deleted;
};

TEST(RenderNodeToken, JobsReachTheNodeOnlyWhileItsRootLives)
{
    bool deleted = false;
    auto* node = new CountingNode(&deleted);
    auto token = std::make_shared<RenderNodeToken>();
    auto* root = new HostedNodeRoot(node, token);
    EXPECT_EQ(root->render(), node);
    EXPECT_EQ(root->firstChild(), node);

    GuardedRenderJob before(token, [node] { ++node->touched; });
    before.run();
    EXPECT_EQ(node->touched, 1);

    // Queued while the node lives, run after the scene graph deleted it.
    GuardedRenderJob late(token, [node] { ++node->touched; });
    delete root;
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(token->alive());
    late.run(); // must not touch the freed node (ASan would see it)
}

TEST(RenderNodeToken, KilledByTheItemBeforeTheNodeGoes)
{
    bool deleted = false;
    auto* node = new CountingNode(&deleted);
    auto token = std::make_shared<RenderNodeToken>();
    auto root = std::make_unique<HostedNodeRoot>(node, token);
    token->kill();
    GuardedRenderJob job(token, [node] { ++node->touched; });
    job.run();
    EXPECT_EQ(node->touched, 0);
    EXPECT_FALSE(deleted);
    root.reset();
    EXPECT_TRUE(deleted);
}

} // namespace
