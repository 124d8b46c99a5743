// Layer and group edits made through the view's slots, saved and replayed
// at the fastest pace: each leaves the same tree (with every item's state)
// and the same pixels.
#include "replay_fixture.h"

#include <cmath>

namespace {

using namespace replay_test;

class ReplayLayersTest : public ReplayRowTest {
protected:
    // Every item bottom first, depth first, with what the layer list shows
    // (but its tag colour, which is not recorded).
    QStringList layersTree()
    {
        QStringList out;
        for (IOrvLayerOrGroup* item : items()) {
            out << QStringLiteral("%1 %2 %3 parent=%4 visible=%5 lock=%6 lockAlpha=%7 alpha=%8 blend=%9 clip=%10 "
                                  "mask=%11/%12")
                       .arg(item->getId(), item->getName(), item->isGroup() ? "group" : "layer", item->getParentId())
                       .arg(item->isVisible())
                       .arg(item->isLock())
                       .arg(item->isLockAlpha())
                       .arg(std::lround(item->getAlpha() * 100))
                       .arg(item->getBlendType())
                       .arg(item->getClipMask())
                       .arg(item->getHasMask())
                       .arg(item->getIsMaskOpened());
        }
        return out;
    }

    // A new layer over the active one with a stroke across it.
    IOrvLayerOrGroup* strokedLayer(uint32_t colour, float y)
    {
        paint->createLayer();
        if (!settleJobs())
            return nullptr;
        IOrvLayerOrGroup* made = activeItem();
        PaintEngine::getInstance()->foreColor = colour;
        brush.set_width(16);
        stroke(14, 82, y, 10);
        return made;
    }

    // A layer mask on item with a black stroke across it.
    void paintedMask(IOrvLayerOrGroup* item, float y)
    {
        paint->addLayerMask(item);
        ASSERT_TRUE(settleJobs());
        PaintEngine::getInstance()->foreColor = 0xFF000000u;
        brush.set_width(20);
        stroke(10, 80, y, 8);
    }

    int layersRow(const char* name, const std::function<void(IOrvLayerOrGroup*)>& edit)
    {
        return replayRow("replay layers", name, edit, [this] { return layersTree(); }, MustChange::TreeOrPicture);
    }
};

TEST_F(ReplayLayersTest, EachLayerAndGroupEditReplaysToTheSameTreeAndPicture)
{
    struct Row {
        const char* name;
        std::function<void(IOrvLayerOrGroup*)> edit;
    };
    const Row rows[] = {
        {"a group with a layer moved into it",
         [&](IOrvLayerOrGroup*) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paint->createGroup();
             ASSERT_TRUE(settleJobs());
             IOrvLayerOrGroup* group = activeItem();
             ASSERT_TRUE(group && group->isGroup());
             paint->moveLayer({second}, group, 0);
         }},
        {"layers put into a new group, which is then let go",
         [&](IOrvLayerOrGroup* base) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paint->moveItemsToNewGroup({base, second});
             ASSERT_TRUE(settleJobs());
             IOrvLayerOrGroup* group = second->getParent();
             ASSERT_TRUE(group && group->isGroup());
             paint->setLayerAlpha(group, 0.5f, true);
             ASSERT_TRUE(settleJobs());
             paint->releaseLayerGroup(group);
         }},
        {"a copied layer drawn on",
         [&](IOrvLayerOrGroup* base) {
             paint->copyLayer(base);
             ASSERT_TRUE(settleJobs());
             IOrvLayerOrGroup* copy = activeItem();
             ASSERT_NE(copy, base);
             PaintEngine::getInstance()->foreColor = 0xFF8020F0u;
             stroke(30, 60, 52, 6);
         }},
        {"a copied group",
         [&](IOrvLayerOrGroup*) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paint->moveItemsToNewGroup({second});
             ASSERT_TRUE(settleJobs());
             IOrvLayerOrGroup* group = second->getParent();
             ASSERT_TRUE(group && group->isGroup());
             paint->copyLayer(group);
         }},
        {"removed layers",
         [&](IOrvLayerOrGroup*) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             IOrvLayerOrGroup* third = strokedLayer(0xFF8020F0u, 50);
             strokedLayer(0xFF101010u, 10);
             paint->removeLayers({second, third});
         }},
        {"a cleared layer drawn on again",
         [&](IOrvLayerOrGroup* base) {
             paint->clearLayerContent(base);
             ASSERT_TRUE(settleJobs());
             PaintEngine::getInstance()->foreColor = 0xFF30C040u;
             stroke(20, 70, 30, 8);
         }},
        {"a clipping layer",
         [&](IOrvLayerOrGroup*) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paint->setLayerClipMask(second);
         }},
        {"a layer's opacity, blend mode and visibility",
         [&](IOrvLayerOrGroup* base) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paint->setLayerAlpha(second, 0.4f, true);
             ASSERT_TRUE(settleJobs());
             paint->setLayerBlendMode(second, Layer_BlendMode(2), false, true);
             ASSERT_TRUE(settleJobs());
             IOrvLayerOrGroup* third = strokedLayer(0xFF8020F0u, 50);
             paint->setLayerVisible(third, false);
             ASSERT_TRUE(settleJobs());
             paint->setLayerVisible(base, false);
             ASSERT_TRUE(settleJobs());
             paint->setLayerVisible(base, true);
         }},
        {"a layer with its transparency locked, drawn over",
         [&](IOrvLayerOrGroup* base) {
             paint->lockLayerAlpha(base, true, false);
             ASSERT_TRUE(settleJobs());
             PaintEngine::getInstance()->foreColor = 0xFF30C040u;
             brush.set_width(30);
             stroke(4, 92, 30, 10);
         }},
        {"a locked and renamed layer",
         [&](IOrvLayerOrGroup*) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paint->setLayerName(second, QStringLiteral("天空 2"));
             ASSERT_TRUE(settleJobs());
             paint->setLayerLock(second, true);
         }},
        {"layers merged down and together",
         [&](IOrvLayerOrGroup* base) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paint->setLayerAlpha(second, 0.6f, true);
             ASSERT_TRUE(settleJobs());
             IOrvLayerOrGroup* third = strokedLayer(0xFF8020F0u, 50);
             paint->mergeLayerDown(third);
             ASSERT_TRUE(settleJobs());
             IOrvLayerOrGroup* fourth = strokedLayer(0xFF101010u, 10);
             paint->mergeLayers({base, fourth});
         }},
        {"everything merged into a new layer",
         [&](IOrvLayerOrGroup*) {
             strokedLayer(0xFF30C040u, 30);
             paint->mergeAllToNewLayer();
         }},
        // The second stamp follows the first closer than a flat-out replay
        // composes its screen: it still takes the stroke drawn between.
        {"the picture stamped twice, drawn on between",
         [&](IOrvLayerOrGroup*) {
             strokedLayer(0xFF30C040u, 30);
             paint->mergeAllToNewLayer();
             ASSERT_TRUE(settleJobs());
             strokedLayer(0xFF8020F0u, 50);
             paint->mergeAllToNewLayer();
         }},
        {"a layer flipped both ways",
         [&](IOrvLayerOrGroup* base) {
             paint->flipLayer(base, true);
             ASSERT_TRUE(settleJobs());
             strokedLayer(0xFF30C040u, 30);
             paint->flipLayer(activeItem(), false);
         }},
        {"a layer moved to the bottom",
         [&](IOrvLayerOrGroup*) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             strokedLayer(0xFF8020F0u, 50);
             paint->moveLayer({second}, nullptr, 0);
         }},
        {"a layer mask painted and inverted",
         [&](IOrvLayerOrGroup* base) {
             paintedMask(base, 30);
             ASSERT_FALSE(HasFatalFailure());
             paint->reverseLayerMask(base);
         }},
        {"a layer mask painted and applied",
         [&](IOrvLayerOrGroup* base) {
             paintedMask(base, 30);
             ASSERT_FALSE(HasFatalFailure());
             paint->applyLayerMaskToLayer(base);
         }},
        {"a layer mask switched off, cleared and deleted",
         [&](IOrvLayerOrGroup* base) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paintedMask(second, 30);
             ASSERT_FALSE(HasFatalFailure());
             paint->setLayerMaskOpened(second, false);
             ASSERT_TRUE(settleJobs());
             paintedMask(base, 44);
             ASSERT_FALSE(HasFatalFailure());
             paint->clearLayerMask(base);
             ASSERT_TRUE(settleJobs());
             paint->deleteLayerMask(base);
         }},
    };
    int most = 0;
    for (const Row& row : rows) {
        most = std::max(most, layersRow(row.name, row.edit));
        if (HasFatalFailure())
            return;
    }
    std::printf("[ replay layers ] largest channel difference of all rows: %d of 255\n", most);
}

} // namespace
