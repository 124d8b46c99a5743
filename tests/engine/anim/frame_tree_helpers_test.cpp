// The layer-tree helpers the frame groups use: which moves are void, and
// moving and detaching nodes without a layer manager.
#include "anim_model_support.h"

#include "Layer.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "LayerOrGroupItem.h"

namespace {

using orv::test::AnimModelTest;

// A small tree: g1 { l1, g2 { l2 } }, with a loose layer l3 and group g3.
class FrameTreeHelpersTest : public AnimModelTest {
protected:
    ~FrameTreeHelpersTest() override
    {
        for (LayerOrGroupItem* item : made) {
            if (LayerItemRegistry::isLayerOrGroupValid(&context, item))
                delete item;
        }
        LayerItemRegistry::clearLayerItemRegistry(&context);
    }
    LayerOrGroupItem* node(bool isGroup, LayerOrGroupItem* parent)
    {
        LayerOrGroupItem* item = isGroup ? LayerOrGroupItem::createForGroup(&context, new LayerGroup(&context, false))
                                         : LayerOrGroupItem::createForLayer(&context, Layer::createBare(&context));
        made.append(item);
        if (parent) {
            item->setParent(parent);
            parent->children.append(item);
        }
        return item;
    }

    QList<LayerOrGroupItem*> made;
    LayerOrGroupItem* g1 = node(true, nullptr);
    LayerOrGroupItem* l1 = node(false, g1);
    LayerOrGroupItem* g2 = node(true, g1);
    LayerOrGroupItem* l2 = node(false, g2);
    LayerOrGroupItem* l3 = node(false, nullptr);
    LayerOrGroupItem* g3 = node(true, nullptr);
};

TEST_F(FrameTreeHelpersTest, AMoveIsVoidIntoItselfItsAncestorsOrItsOwnSubtree)
{
    struct Case {
        const char* name;
        LayerOrGroupItem* item;
        LayerOrGroupItem* group;
        bool isVoid;
    };
    const Case cases[] = {
        {"no group", l1, nullptr, true},
        {"itself", g2, g2, true},
        {"its parent", l2, g2, true},
        {"a farther ancestor", l2, g1, true},
        {"a group inside its own subtree", g1, g2, true},
        {"a layer into another group", l1, g3, false},
        {"a group into an unrelated group", g2, g3, false},
        {"a loose layer into a group", l3, g2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(context.isVoidLayerMove(c.item, c.group), c.isVoid);
    }
    std::set<LayerOrGroupItem*> visited;
    EXPECT_TRUE(context.isInSubtree(l2, g1, visited));
    visited.clear();
    EXPECT_FALSE(context.isInSubtree(l3, g1, visited));
    visited.clear();
    EXPECT_FALSE(context.isInSubtree(l1, l2, visited)); // a layer holds nothing
}

TEST_F(FrameTreeHelpersTest, MovingANodeTakesItFromItsParentOnce)
{
    context.moveLayerItemToGroup(l2, g3);
    EXPECT_EQ(l2->parent, g3);
    EXPECT_EQ(g3->children, QList<LayerOrGroupItem*>{l2});
    EXPECT_TRUE(g2->children.isEmpty());
    // A second move to the same group changes nothing.
    context.moveLayerItemToGroup(l2, g3);
    EXPECT_EQ(g3->children.size(), 1);
    // A group cannot go into its own subtree.
    context.moveLayerItemToGroup(g1, g2);
    EXPECT_EQ(g1->parent, nullptr);
    EXPECT_FALSE(g2->children.contains(g1));

    context.detachLayerItem(g2);
    EXPECT_EQ(g2->parent, nullptr);
    EXPECT_EQ(g1->children, QList<LayerOrGroupItem*>{l1});
    // Gone nodes are left alone.
    ASSERT_TRUE(LayerItemRegistry::deleteLayerItem(&context, l1));
    context.moveLayerItemToGroup(l1, g3);
    EXPECT_EQ(g3->children.size(), 1);
}

TEST_F(FrameTreeHelpersTest, OnlyALayerTakesALayerNumber)
{
    context.setLayerNo(l1, 7);
    context.setLayerNo(g1, 7);
    EXPECT_EQ(l1->getLayerInfo().layerno(), 7);
    EXPECT_EQ(g1->getLayerInfo().layerno(), 0);
}

} // namespace
