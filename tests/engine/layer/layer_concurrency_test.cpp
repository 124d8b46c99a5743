#include "Layer.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "gl_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The host walks the published tree and reads every node it lists while the
// render thread renames, rebuilds and deletes nodes. Run under
// ThreadSanitizer this shows that no read meets a node being deleted.
class LayerConcurrencyTest : public orv::test::GLTest {};

TEST_F(LayerConcurrencyTest, HostReadsWhileTheRenderThreadDeletes)
{
    PaintContext context;
    auto* root = new LayerOrGroupItem(&context, nullptr, nullptr, true);
    root->markAsRoot();

    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread host([&] {
        while (!done.load()) {
            for (IOrvLayerOrGroup* node : root->getSubLayerOrGroup()) {
                const QString name = node->getName();
                const bool shown = node->isVisibleInTree() && node->getAlpha() >= 0.0f;
                for (IOrvLayerOrGroup* child : node->getSubLayerOrGroup())
                    (void)child->getParentId();
                (void)node->getIsSelected();
                if (!name.isNull() || shown)
                    reads.fetch_add(1);
            }
        }
    });

    for (int round = 0; round < 300; ++round) {
        auto* group = LayerOrGroupItem::createForGroup(&context, new LayerGroup(&context, false));
        group->setParent(root);
        root->children.append(group);
        for (int i = 0; i < 4; ++i) {
            auto* child = LayerOrGroupItem::createForLayer(&context, Layer::createBare(&context));
            child->setParent(group);
            group->children.append(child);
            child->setName(QStringLiteral("layer %1").arg(i));
        }
        root->syncChildrenSnapshot();
        const auto children = group->children;
        LayerItemRegistry::deleteLayerItem(&context, group);
        for (LayerOrGroupItem* child : children)
            LayerItemRegistry::deleteLayerItem(&context, child);
        root->syncChildrenSnapshot();
    }
    EXPECT_TRUE(root->children.isEmpty());
    // One node stays listed until the host has surely read something.
    reads.store(0);
    auto* last = LayerOrGroupItem::createForLayer(&context, Layer::createBare(&context));
    last->setParent(root);
    root->children.append(last);
    root->syncChildrenSnapshot();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reads.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    done.store(true);
    host.join();
    EXPECT_GT(reads.load(), 0);
    delete last;
    LayerItemRegistry::clearLayerItemRegistry(&context);
    delete root;
}

} // namespace
