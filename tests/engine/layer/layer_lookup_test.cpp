#include "Layer.h"
#include "LayerIds.h"
#include "LayerItemRegistry.h"
#include "gl_fixture.h"
#include "layer_test_support.h"

#include <gtest/gtest.h>

namespace {

using orv::test::LayerTreeHarness;

class LayerLookupTest : public orv::test::GLTest {
protected:
    QStringList ids(const LayerManager::ItemList& items)
    {
        QStringList out;
        for (LayerOrGroupItem* item : items)
            out.append(item->isRoot() ? QStringLiteral("root") : item->getId());
        return out;
    }

    LayerTreeHarness h;
};

TEST_F(LayerLookupTest, ActiveLayerIsRepickedFromTheTopAfterADelete)
{
    LayerOrGroupItem* a = h.layer("a");
    LayerOrGroupItem* g = h.group("g");
    h.layer("c1", g);
    h.layer("c2", g);
    h.manager->setActiveItem(0, a);
    h.manager->deleteItem(a);
    EXPECT_EQ(h.manager->getActiveItem(0), h.find("c2"));
    EXPECT_EQ(h.manager->getActiveLayer(0), h.find("c2")->layer);
}

TEST_F(LayerLookupTest, ChangingTheActiveNodeEndsMaskEditingOfTheOldOne)
{
    int changes = 0;
    h.manager->activeChangedCallback = [&] { ++changes; };
    LayerOrGroupItem* a = h.layer("a");
    LayerOrGroupItem* b = h.layer("b");
    h.manager->setActiveItem(0, a);
    a->setMaskActive(true);
    EXPECT_TRUE(a->layer->maskEditing);
    const int before = changes;

    h.manager->setActiveItem(0, b);
    EXPECT_FALSE(a->layer->maskEditing);
    EXPECT_EQ(h.manager->previousActiveLayer, a->layer);
    EXPECT_EQ(changes, before + 1);
    h.manager->setActiveItem(0, b); // unchanged: no callback
    EXPECT_EQ(changes, before + 1);
    h.manager->setActiveItemById(0, QStringLiteral("a"));
    EXPECT_EQ(h.manager->getActiveItem(0), a);
}

TEST_F(LayerLookupTest, TraversalOverAllKeysRunsInKeyOrderAndStopsAtOnce)
{
    for (int key : {2, 1}) {
        NewLayerParams p;
        p.key = key;
        for (const char* id : {"x", "y"}) {
            p.id = QStringLiteral("%1%2").arg(QString::fromUtf8(id)).arg(key);
            h.manager->createLayer(p);
        }
    }
    QStringList seen;
    h.manager->preorderTraversal(-1, [&](int, LayerOrGroupItem* item) {
        seen.append(item->getId());
        return item->getId() != QStringLiteral("x2");
    }, false);
    EXPECT_EQ(seen, (QStringList{"x1", "y1", "x2"}));

    seen.clear();
    h.manager->postorderTraversal(1, [&](int, LayerOrGroupItem* item) {
        seen.append(item->isRoot() ? QStringLiteral("root") : item->getId());
        return true;
    }, true);
    EXPECT_EQ(seen, (QStringList{"y1", "x1", "root"}));
}

TEST_F(LayerLookupTest, ItemsFromItemStartWithTheItem)
{
    LayerOrGroupItem* g = h.group("g");
    LayerOrGroupItem* l = h.layer("l", g);
    h.layer("m");
    EXPECT_EQ(ids(h.manager->getItemsFromItem(l)), QStringList{"l"});
    EXPECT_EQ(ids(h.manager->getItemsFromItem(h.manager->getRootItem(0))), (QStringList{"root", "g", "l", "m"}));
    EXPECT_EQ(ids(h.manager->getItems(0, false)), (QStringList{"l", "m"}));
    EXPECT_EQ(ids(h.manager->getItems(0, true)), (QStringList{"g", "l", "m"}));
}

TEST_F(LayerLookupTest, AllItemsBelongToKey)
{
    LayerOrGroupItem* a = h.layer("a");
    LayerOrGroupItem* b = h.layer("b");
    EXPECT_TRUE(h.manager->allItemsBelongToKey(0, {}));
    EXPECT_TRUE(h.manager->allItemsBelongToKey(0, {a, b}));
    EXPECT_FALSE(h.manager->allItemsBelongToKey(0, {a, a}));
    EXPECT_FALSE(h.manager->allItemsBelongToKey(1, {a}));
}

TEST_F(LayerLookupTest, FlattenLeavesOutADraggedNodeWithItsSubtree)
{
    LayerOrGroupItem* g = h.group("g");
    LayerOrGroupItem* inner = h.group("i", g);
    h.layer("i1", inner);
    h.layer("l", g);
    EXPECT_EQ(ids(h.manager->flattenSubItems(g, true)), (QStringList{"i", "i1", "l"}));
    EXPECT_EQ(ids(h.manager->flattenSubItems(g, false)), (QStringList{"i1", "i", "l"}));
    inner->setIsDragging(true);
    EXPECT_EQ(ids(h.manager->flattenSubItems(g, true)), QStringList{"l"});
}

TEST_F(LayerLookupTest, LayerUnitsCountMasksAsAQuarter)
{
    LayerOrGroupItem* g = h.group("g");
    for (const char* id : {"m1", "m2"}) {
        NewLayerParams p;
        p.parent = g;
        p.id = QString::fromUtf8(id);
        p.withMask = true;
        ASSERT_TRUE(h.manager->createLayer(p)->hasMask());
    }
    EXPECT_FLOAT_EQ(h.manager->countLayerUnits(g), 2.5f);
    EXPECT_FLOAT_EQ(h.manager->countLayerUnitsOfKey(0), 2.5f);
}

TEST_F(LayerLookupTest, NodeOfAHiddenFrameIsFoundThroughItsContainer)
{
    const QString frameId = orv::layers::FrameRootPrefix + QStringLiteral("f1");
    NewGroupParams gp;
    gp.id = frameId;
    LayerOrGroupItem* frameRoot = h.manager->createGroup(gp);
    ASSERT_NE(frameRoot, nullptr);
    EXPECT_TRUE(frameRoot->isRoot());
    EXPECT_EQ(frameRoot->getName(), orv::layers::FrameRootPrefix);
    EXPECT_TRUE(h.manager->getRootItem(0)->children.isEmpty()); // a container is not in the key's tree

    LayerOrGroupItem* hidden = h.layer("hidden", frameRoot);
    h.manager->mergeContainerMap({{QStringLiteral("hidden"), frameId}});
    h.manager->idCache.remove(QStringLiteral("hidden"));
    LayerItemRegistry::retireAllLayerItems(h.context.get()); // out of the live set's reach
    EXPECT_EQ(h.find("hidden"), hidden);
    EXPECT_EQ(h.find("missing"), nullptr);
    // Frame containers are not in the key's tree: the frame lists would own them.
    LayerItemRegistry::deleteLayerItem(h.context.get(), hidden);
    LayerItemRegistry::deleteLayerItem(h.context.get(), frameRoot);
}

TEST_F(LayerLookupTest, AfterARestoreANewNodeFindsItsParentThroughItsContainer)
{
    const QString frameId = orv::layers::FrameRootPrefix + QStringLiteral("f");
    NewGroupParams gp;
    gp.id = frameId;
    LayerOrGroupItem* frameRoot = h.manager->createGroup(gp);
    h.layer("before");
    h.manager->finishRestoreLayerOrGroupItems();
    EXPECT_TRUE(h.manager->restoreFinished);

    h.manager->mergeContainerMap({{QStringLiteral("late"), frameId}});
    LayerOrGroupItem* late = h.layer("late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->parent, frameRoot);
    EXPECT_EQ(frameRoot->children, LayerManager::ItemList{late});
    // Without a known container a new node goes to the key's root.
    EXPECT_EQ(h.layer("other")->parent, h.manager->getRootItem(0));
    LayerItemRegistry::deleteLayerItem(h.context.get(), late);
    LayerItemRegistry::deleteLayerItem(h.context.get(), frameRoot);
}

TEST_F(LayerLookupTest, FollowingDescendantsAreCountedUpToTheEnd)
{
    LayerOrGroupItem* g = h.group("g");
    h.layer("g1", g);
    h.layer("g2", g);
    const LayerManager::ItemList withTail = h.manager->getItems(0, true) + LayerManager::ItemList{h.layer("top")};
    EXPECT_EQ(h.manager->countFollowingDescendants(g, 0, withTail), 2);
    const LayerManager::ItemList endsInGroup = h.manager->getItemsFromItem(g);
    EXPECT_EQ(h.manager->countFollowingDescendants(g, 0, endsInGroup), 2);
    EXPECT_EQ(h.manager->countFollowingDescendants(g, 1, endsInGroup), 1);
}

TEST_F(LayerLookupTest, SelectedDrawableItemsFollowSelectionAndVisibility)
{
    LayerOrGroupItem* a = h.layer("a");
    LayerOrGroupItem* g = h.group("g");
    h.layer("g1", g);
    LayerOrGroupItem* g2 = h.layer("g2", g);
    g2->setVisible(false);
    h.manager->setActiveItem(0, a);
    EXPECT_EQ(ids(h.manager->getSelectedDrawableItems(0, false)), QStringList{"a"});
    g->setIsSelected(true);
    EXPECT_EQ(ids(h.manager->getSelectedDrawableItems(0, false)), (QStringList{"a", "g1"}));
    EXPECT_EQ(ids(h.manager->getSelectedDrawableItems(0, true)), (QStringList{"a", "g1", "g2"}));
}

TEST_F(LayerLookupTest, FrameRootSaveAndRestore)
{
    NewGroupParams gp;
    gp.id = orv::layers::FrameRootPrefix + QStringLiteral("a");
    LayerOrGroupItem* frameA = h.manager->createGroup(gp);
    gp.id = orv::layers::FrameRootPrefix + QStringLiteral("b");
    LayerOrGroupItem* frameB = h.manager->createGroup(gp);
    LayerOrGroupItem* a1 = h.layer("a1", frameA);
    h.layer("a2", frameA);
    LayerOrGroupItem* b1 = h.layer("b1", frameB);

    LayerManager::ItemList roots{frameA, frameB};
    h.manager->setFrameMode(nullptr, 0, true, &roots);
    h.manager->setFrameRoot(0, frameA, true);
    EXPECT_EQ(h.manager->rootItems.value(0), frameA);
    h.manager->setActiveItem(0, a1);
    h.manager->saveAnimFrameRoot(0);

    h.manager->setFrameRoot(0, frameB, false);
    EXPECT_EQ(h.manager->getActiveItem(0), b1);
    h.manager->restoreAnimFrameRoot(0);
    EXPECT_EQ(h.manager->rootItems.value(0), frameA);
    EXPECT_EQ(h.manager->getActiveItem(0), a1);
    EXPECT_EQ(ids(h.manager->getFrameItems(0)), (QStringList{"root", "a1", "a2", "root", "b1"}));

    h.manager->setFrameMode(nullptr, 0, false, nullptr);
    h.manager->clear(true);
    for (LayerOrGroupItem* item : {frameA, frameB})
        h.manager->deleteItem(item);
}

} // namespace
