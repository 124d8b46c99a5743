// Layer and group edits made through the view's slots, saved and replayed
// at the fastest pace: each leaves the same tree (with every item's state)
// and the same pixels.
#include "replay_fixture.h"

#include <cmath>

namespace {

using namespace replay_test;

class ReplayLayersTest : public ReplayFidelityTest {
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

    bool settled() { return settleJobs(); }

    // A draft with two strokes on its first layer, edited by edit (given
    // that layer), saved and replayed. Answers the largest difference.
    int layersRow(const char* name, const std::function<void(IOrvLayerOrGroup*)>& edit)
    {
        SCOPED_TRACE(name);
        int rowMost = 256;
        [&] {
            startView();
            DraftEntity* draft = newDraft(QString::fromLatin1(name));
            ASSERT_NE(draft, nullptr);
            ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
            PaintEngine* engine = PaintEngine::getInstance();
            brush.set_width(14);
            brush.set_alpha(1.0f);
            engine->foreColor = 0xFFE03020u;
            stroke(8, 88, 18);
            brush.set_width(22);
            engine->foreColor = 0xFF2060F0u;
            stroke(12, 84, 44, 16);
            IOrvLayerOrGroup* base = activeItem();
            ASSERT_NE(base, nullptr);
            const QStringList before = layersTree();
            const ReplayPicture unedited = picture();

            edit(base);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(settleJobs());
            const ReplayPicture live = picture();
            const QStringList liveTree = layersTree();
            EXPECT_TRUE(liveTree != before || live.composite != unedited.composite) << "the edit changed nothing";
            ASSERT_TRUE(save());
            ASSERT_TRUE(closeAndDrop());

            startView();
            ASSERT_TRUE(replay(draft)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
            const ReplayPicture replayed = picture();
            EXPECT_EQ(layersTree().join(QLatin1Char('\n')).toStdString(), liveTree.join(QLatin1Char('\n')).toStdString());
            rowMost = compareLayers(live.layers, replayed.layers);
            const int composed = largestChannelDifference(live.composite, replayed.composite);
            EXPECT_LE(composed, 1) << "composite";
            rowMost = std::max(rowMost, composed);
            std::printf("[ replay layers ] %s: largest channel difference %d of 255\n", name, rowMost);
            ASSERT_TRUE(closeAndDrop());
            PaintEngine::getInstance()->brushByKey.clear();
        }();
        return rowMost;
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
             ASSERT_TRUE(settled());
             IOrvLayerOrGroup* group = activeItem();
             ASSERT_TRUE(group && group->isGroup());
             paint->moveLayer({second}, group, 0);
         }},
        {"layers put into a new group, which is then let go",
         [&](IOrvLayerOrGroup* base) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paint->moveItemsToNewGroup({base, second});
             ASSERT_TRUE(settled());
             IOrvLayerOrGroup* group = second->getParent();
             ASSERT_TRUE(group && group->isGroup());
             paint->setLayerAlpha(group, 0.5f, true);
             ASSERT_TRUE(settled());
             paint->releaseLayerGroup(group);
         }},
        {"a copied layer drawn on",
         [&](IOrvLayerOrGroup* base) {
             paint->copyLayer(base);
             ASSERT_TRUE(settled());
             IOrvLayerOrGroup* copy = activeItem();
             ASSERT_NE(copy, base);
             PaintEngine::getInstance()->foreColor = 0xFF8020F0u;
             stroke(30, 60, 52, 6);
         }},
        {"a copied group",
         [&](IOrvLayerOrGroup*) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paint->moveItemsToNewGroup({second});
             ASSERT_TRUE(settled());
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
             ASSERT_TRUE(settled());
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
             ASSERT_TRUE(settled());
             paint->setLayerBlendMode(second, Layer_BlendMode(2), false, true);
             ASSERT_TRUE(settled());
             IOrvLayerOrGroup* third = strokedLayer(0xFF8020F0u, 50);
             paint->setLayerVisible(third, false);
             ASSERT_TRUE(settled());
             paint->setLayerVisible(base, false);
             ASSERT_TRUE(settled());
             paint->setLayerVisible(base, true);
         }},
        {"a layer with its transparency locked, drawn over",
         [&](IOrvLayerOrGroup* base) {
             paint->lockLayerAlpha(base, true, false);
             ASSERT_TRUE(settled());
             PaintEngine::getInstance()->foreColor = 0xFF30C040u;
             brush.set_width(30);
             stroke(4, 92, 30, 10);
         }},
        {"a locked and renamed layer",
         [&](IOrvLayerOrGroup*) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paint->setLayerName(second, QStringLiteral("天空 2"));
             ASSERT_TRUE(settled());
             paint->setLayerLock(second, true);
         }},
        {"layers merged down and together",
         [&](IOrvLayerOrGroup* base) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paint->setLayerAlpha(second, 0.6f, true);
             ASSERT_TRUE(settled());
             IOrvLayerOrGroup* third = strokedLayer(0xFF8020F0u, 50);
             paint->mergeLayerDown(third);
             ASSERT_TRUE(settled());
             IOrvLayerOrGroup* fourth = strokedLayer(0xFF101010u, 10);
             paint->mergeLayers({base, fourth});
         }},
        {"everything merged into a new layer",
         [&](IOrvLayerOrGroup*) {
             strokedLayer(0xFF30C040u, 30);
             paint->mergeAllToNewLayer();
         }},
        {"a layer flipped both ways",
         [&](IOrvLayerOrGroup* base) {
             paint->flipLayer(base, true);
             ASSERT_TRUE(settled());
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
             paint->addLayerMask(base);
             ASSERT_TRUE(settled());
             PaintEngine::getInstance()->foreColor = 0xFF000000u;
             brush.set_width(20);
             stroke(10, 80, 30, 8);
             paint->reverseLayerMask(base);
         }},
        {"a layer mask painted and applied",
         [&](IOrvLayerOrGroup* base) {
             paint->addLayerMask(base);
             ASSERT_TRUE(settled());
             PaintEngine::getInstance()->foreColor = 0xFF000000u;
             brush.set_width(20);
             stroke(10, 80, 30, 8);
             paint->applyLayerMaskToLayer(base);
         }},
        {"a layer mask switched off, cleared and deleted",
         [&](IOrvLayerOrGroup* base) {
             IOrvLayerOrGroup* second = strokedLayer(0xFF30C040u, 30);
             paint->addLayerMask(second);
             ASSERT_TRUE(settled());
             PaintEngine::getInstance()->foreColor = 0xFF000000u;
             stroke(10, 80, 30, 8);
             paint->setLayerMaskOpened(second, false);
             ASSERT_TRUE(settled());
             paint->addLayerMask(base);
             ASSERT_TRUE(settled());
             stroke(10, 80, 44, 8);
             paint->clearLayerMask(base);
             ASSERT_TRUE(settled());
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
