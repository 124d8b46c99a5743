#include "Layer.h"
#include "LayerIds.h"
#include "LayerItemRegistry.h"
#include "gl_fixture.h"
#include "layer_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using orv::test::LayerTreeHarness;
using orv::test::dumpTree;

class LayerTreeEditTest : public orv::test::GLTest {
protected:
    LayerTreeHarness h;
};

struct EditStep {
    const char* what;
    std::function<void(LayerTreeHarness&)> edit;
    const char* expected;
};

// Each step edits the tree and the whole tree is compared, so a step that
// also changes something it should not shows in the dump.
TEST_F(LayerTreeEditTest, ScriptOfEdits)
{
    const std::vector<EditStep> script = {
        {"two layers and a group holding one",
         [](LayerTreeHarness& t) {
             t.layer("a");
             t.layer("b");
             t.layer("c", t.group("g"));
         },
         "g \"图层组0\" 29 clip=0/0\n"
         "  c \"图层0\" 0 clip=0/0\n"
         "b \"图层0\" 0 clip=0/0\n"
         "a \"图层0\" 0 clip=0/0 *"},
        {"a layer above a clip base joins its stack",
         [](LayerTreeHarness& t) {
             t.find("a")->setClipMaskType(3);
             t.find("a")->setClipMaskGroupId(1);
             t.manager->setActiveItem(0, t.layer("d", nullptr, 1));
         },
         "g \"图层组0\" 29 clip=0/0\n"
         "  c \"图层0\" 0 clip=0/0\n"
         "b \"图层0\" 0 clip=0/0\n"
         "d \"图层0\" 0 clip=2/1 *\n"
         "a \"图层0\" 0 clip=3/1"},
        {"a plain group inserted over the base breaks the stack",
         [](LayerTreeHarness& t) {
             NewGroupParams p;
             p.id = QStringLiteral("h");
             p.index = 1;
             p.joinClip = true;
             p.groupNormal = false;
             ASSERT_NE(t.manager->createGroup(p), nullptr);
         },
         "g \"图层组0\" 29 clip=0/0\n"
         "  c \"图层0\" 0 clip=0/0\n"
         "b \"图层0\" 0 clip=0/0\n"
         "d \"图层0\" 0 clip=0/0 *\n"
         "h \"图层组0\" 0 clip=0/0\n"
         "a \"图层0\" 0 clip=0/0"},
        {"rename, hide, lock and blend",
         [](LayerTreeHarness& t) {
             t.find("b")->setName(QStringLiteral("Sky"));
             t.find("b")->setVisible(false);
             t.find("g")->setLock(true);
             t.find("c")->setBlendMode(1);
         },
         "g \"图层组0\" 29 clip=0/0 L\n"
         "  c \"图层0\" 1 clip=0/0\n"
         "b \"Sky\" 0 clip=0/0 V\n"
         "d \"图层0\" 0 clip=0/0 *\n"
         "h \"图层组0\" 0 clip=0/0\n"
         "a \"图层0\" 0 clip=0/0"},
        {"a group moves into another group",
         [](LayerTreeHarness& t) { EXPECT_TRUE(t.manager->moveItem(t.find("g"), t.find("h"), -1)); },
         "b \"Sky\" 0 clip=0/0 V\n"
         "d \"图层0\" 0 clip=0/0 *\n"
         "h \"图层组0\" 0 clip=0/0\n"
         "  g \"图层组0\" 29 clip=0/0 L\n"
         "    c \"图层0\" 1 clip=0/0\n"
         "a \"图层0\" 0 clip=0/0"},
        {"a group cannot move into itself or below itself",
         [](LayerTreeHarness& t) {
             EXPECT_FALSE(t.manager->moveItem(t.find("h"), t.find("g"), -1));
             EXPECT_FALSE(t.manager->moveItem(t.find("h"), t.find("c"), 0));
             EXPECT_FALSE(t.manager->moveItem(t.find("h"), t.find("h"), 0));
         },
         "b \"Sky\" 0 clip=0/0 V\n"
         "d \"图层0\" 0 clip=0/0 *\n"
         "h \"图层组0\" 0 clip=0/0\n"
         "  g \"图层组0\" 29 clip=0/0 L\n"
         "    c \"图层0\" 1 clip=0/0\n"
         "a \"图层0\" 0 clip=0/0"},
        {"deleting a group frees its subtree and re-picks the active layer",
         [](LayerTreeHarness& t) {
             t.manager->setActiveItem(0, t.find("c"));
             t.manager->deleteItem(t.find("h"));
             for (const char* id : {"h", "g", "c"})
                 EXPECT_EQ(LayerItemRegistry::findLiveItemById(t.context.get(), QString::fromUtf8(id)), nullptr);
             t.manager->getActiveItem(0);
         },
         "b \"Sky\" 0 clip=0/0 V*\n"
         "d \"图层0\" 0 clip=0/0\n"
         "a \"图层0\" 0 clip=0/0"},
        {"a second node with a used id is refused",
         [](LayerTreeHarness& t) {
             Layer* twin = Layer::createBare(t.context.get());
             twin->setId(QStringLiteral("a"));
             EXPECT_EQ(t.manager->addItem(0, nullptr, nullptr, twin, -1), nullptr);
             delete twin;
             EXPECT_EQ(t.layer("a"), t.find("a"));
         },
         "b \"Sky\" 0 clip=0/0 V*\n"
         "d \"图层0\" 0 clip=0/0\n"
         "a \"图层0\" 0 clip=0/0"},
    };
    for (const EditStep& step : script) {
        step.edit(h);
        EXPECT_EQ(dumpTree(*h.manager, 0).toStdString(), std::string(step.expected)) << "after: " << step.what;
    }
}

TEST_F(LayerTreeEditTest, IndexIsClampedIntoTheChildList)
{
    struct Case {
        int index;
        int expectedPosition;
    };
    for (const Case c : {Case{-1, 3}, Case{99, 3}, Case{-5, 0}, Case{1, 1}, Case{0, 0}}) {
        LayerTreeHarness t;
        t.layer("x");
        t.layer("y");
        t.layer("z");
        LayerOrGroupItem* added = t.layer("n", nullptr, c.index);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(t.manager->indexInParent(added), c.expectedPosition) << "index " << c.index;
    }
}

TEST_F(LayerTreeEditTest, NewLayerJoinsOnlyABaseOrMiddleBelowIt)
{
    struct Case {
        int belowType;
        int expectedType;
        int expectedGroup;
    };
    for (const Case c : {Case{3, 2, 4}, Case{2, 2, 4}, Case{1, 0, 0}, Case{0, 0, 0}}) {
        LayerTreeHarness t;
        LayerOrGroupItem* below = t.layer("below");
        below->setClipMaskType(c.belowType);
        below->setClipMaskGroupId(c.belowType ? 4 : 0);
        LayerOrGroupItem* added = t.layer("added");
        EXPECT_EQ(added->getClipMask(), c.expectedType) << "below type " << c.belowType;
        EXPECT_EQ(added->getClipMaskGroupId(), c.expectedGroup) << "below type " << c.belowType;
    }
}

TEST_F(LayerTreeEditTest, NormalGroupJoinsAStackAsAMiddleMember)
{
    LayerOrGroupItem* middle = h.layer("m");
    middle->setClipMaskType(2);
    middle->setClipMaskGroupId(5);
    NewGroupParams p;
    p.id = QStringLiteral("g");
    p.joinClip = true;
    LayerOrGroupItem* g = h.manager->createGroup(p);
    EXPECT_EQ(g->getClipMask(), 2);
    EXPECT_EQ(g->getClipMaskGroupId(), 5);
    EXPECT_EQ(middle->getClipMask(), 2);
}

TEST_F(LayerTreeEditTest, DeleteFromAnotherThreadIsDeferredAndSkipsNodesAlreadyGone)
{
    LayerOrGroupItem* a = h.layer("a");
    LayerOrGroupItem* b = h.layer("b");
    std::thread other([&] {
        h.manager->deleteItem(a);
        h.manager->deleteItem(LayerManager::ItemList{b, nullptr});
    });
    other.join();
    EXPECT_TRUE(LayerItemRegistry::isLayerOrGroupValid(h.context.get(), a));
    EXPECT_EQ(h.view.jobNames, (QStringList{"LayerManager::deleteItem", "LayerManager::deleteItem"}));

    h.manager->deleteItem(b); // gone before its job runs
    EXPECT_EQ(h.view.runJobs(), 2);
    EXPECT_FALSE(LayerItemRegistry::isLayerOrGroupValid(h.context.get(), a));
    EXPECT_EQ(dumpTree(*h.manager, 0).toStdString(), "");
}

TEST_F(LayerTreeEditTest, FixParentSubLeavesTheNodeOnlyUnderItsParent)
{
    LayerOrGroupItem* g1 = h.group("g1");
    LayerOrGroupItem* g2 = h.group("g2");
    LayerOrGroupItem* l = h.layer("l", g1);
    g2->children.append(l); // listed twice
    g1->children.removeAll(l);
    h.manager->fixParentSub(l);
    EXPECT_EQ(g1->children, LayerManager::ItemList{l});
    EXPECT_TRUE(g2->children.isEmpty());

    // Without a parent the first holder in pre-order adopts it.
    LayerOrGroupItem* orphan = h.layer("o", g2);
    orphan->setParent(nullptr);
    g1->children.append(orphan);
    h.manager->fixParentSub(orphan);
    EXPECT_EQ(orphan->parent, g1);
    EXPECT_TRUE(g2->children.isEmpty());
    EXPECT_TRUE(g1->children.contains(orphan));
}

TEST_F(LayerTreeEditTest, DetachedNodeIsStillFoundThroughTheLiveSet)
{
    LayerOrGroupItem* a = h.layer("a");
    h.layer("b");
    EXPECT_TRUE(h.manager->detachItem(0, a));
    EXPECT_FALSE(h.manager->idCache.contains(QStringLiteral("a")));
    EXPECT_EQ(dumpTree(*h.manager, 0).toStdString(), "b \"图层0\" 0 clip=0/0");
    EXPECT_EQ(h.find("a"), a);
    LayerItemRegistry::deleteLayerItem(h.context.get(), a);
}

TEST_F(LayerTreeEditTest, RecordsWithUnknownIdFormsAreRefused)
{
    LayerInfo info;
    info.set_id("../../outside");
    EXPECT_EQ(h.manager->createLayerFromInfo(info, nullptr), nullptr);
    info.set_isgroup(true);
    EXPECT_EQ(h.manager->createGroupFromInfo(0, nullptr, -1, info, true), nullptr);
    EXPECT_TRUE(LayerItemRegistry::getLiveLayerItems(h.context.get()).isEmpty());

    info.set_isgroup(false);
    info.set_id("0123456789abcdef0123456789abcdef");
    info.set_name("restored");
    info.set_visible(true);
    info.set_blendmodel(LayerInfo::SCREEN);
    LayerOrGroupItem* item = h.manager->createLayerFromInfo(info, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(dumpTree(*h.manager, 0).toStdString(),
              "0123456789abcdef0123456789abcdef \"restored\" 2 clip=0/0");
}

TEST_F(LayerTreeEditTest, ClearInFrameModeFreesNoNode)
{
    LayerOrGroupItem* a = h.layer("a");
    LayerOrGroupItem* root = h.manager->getRootItem(0);
    LayerManager::ItemList frameRoots;
    h.manager->setFrameMode(nullptr, 0, true, &frameRoots);
    h.manager->clear(false);
    EXPECT_TRUE(LayerItemRegistry::isLayerOrGroupValid(h.context.get(), a));
    EXPECT_TRUE(LayerItemRegistry::isLayerOrGroupValid(h.context.get(), root));
    EXPECT_TRUE(h.manager->rootItems.isEmpty());
    EXPECT_TRUE(h.manager->idCache.isEmpty());
    h.manager->setFrameMode(nullptr, 0, false, nullptr);
    // The frame lists would own them; here the case does.
    LayerItemRegistry::deleteLayerItem(h.context.get(), a);
    LayerItemRegistry::deleteLayerItem(h.context.get(), root);
}

TEST_F(LayerTreeEditTest, ClearFreesTheTreesWithTheirRoots)
{
    LayerOrGroupItem* a = h.layer("a");
    LayerOrGroupItem* root = h.manager->getRootItem(0);
    h.manager->clear(false);
    EXPECT_FALSE(LayerItemRegistry::isLayerOrGroupValid(h.context.get(), a));
    EXPECT_FALSE(LayerItemRegistry::isLayerOrGroupValid(h.context.get(), root));
}

TEST_F(LayerTreeEditTest, FrameModeWithoutALiveFrameRootRefusesNewNodes)
{
    struct Adder {
        const char* what;
        std::function<LayerOrGroupItem*(LayerTreeHarness&)> add;
    };
    LayerInfo info;
    info.set_id("0123456789abcdef0123456789abcdef");
    const Adder adders[] = {
        {"layer", [](LayerTreeHarness& t) { return t.layer(QStringLiteral("l")); }},
        {"group", [](LayerTreeHarness& t) { return t.group(QStringLiteral("g")); }},
        {"layer record", [&](LayerTreeHarness& t) { return t.manager->createLayerFromInfo(info, nullptr); }},
        {"group record",
         [&](LayerTreeHarness& t) {
             LayerInfo group = info;
             group.set_isgroup(true);
             return t.manager->createGroupFromInfo(0, nullptr, -1, group, true);
         }},
    };
    const auto expectRefused = [&](const char* when) {
        const int live = int(LayerItemRegistry::getLiveLayerItems(h.context.get()).size());
        for (const Adder& a : adders) {
            EXPECT_EQ(a.add(h), nullptr) << a.what << " " << when;
            EXPECT_EQ(LayerItemRegistry::getLiveLayerItems(h.context.get()).size(), live) << a.what << " " << when;
        }
    };

    NewGroupParams frame;
    frame.id = orv::layers::FrameRootPrefix + QStringLiteral("f");
    LayerOrGroupItem* frameRoot = h.manager->createGroup(frame);
    ASSERT_NE(frameRoot, nullptr);
    LayerManager::ItemList frameRoots{frameRoot};
    h.manager->setFrameMode(nullptr, 0, true, &frameRoots);
    ASSERT_EQ(h.manager->getRootItem(0), nullptr);
    expectRefused("before any frame root is set");

    h.manager->setFrameRoot(0, frameRoot, true);
    LayerItemRegistry::deleteLayerItem(h.context.get(), frameRoot);
    expectRefused("after the frame root was deleted");
    h.manager->setFrameMode(nullptr, 0, false, nullptr);
}

TEST_F(LayerTreeEditTest, WithoutAViewDeletesAtOnceAndLeavesNothingRegistered)
{
    LayerOrGroupItem* g = h.group("g");
    h.layer("inner", g);
    LayerOrGroupItem* a = h.layer("a");
    LayerOrGroupItem* b = h.layer("b");
    LayerOrGroupItem* root = h.manager->getRootItem(0);
    h.context->view = nullptr; // no render thread that could ever run a deferred delete

    h.manager->deleteItem(a);
    h.manager->deleteItem(LayerManager::ItemList{b, nullptr});
    EXPECT_FALSE(LayerItemRegistry::isLayerOrGroupValid(h.context.get(), a));
    EXPECT_FALSE(LayerItemRegistry::isLayerOrGroupValid(h.context.get(), b));
    EXPECT_EQ(dumpTree(*h.manager, 0).toStdString(), "g \"图层组0\" 29 clip=0/0\n  inner \"图层0\" 0 clip=0/0 *");

    h.manager->clear(false);
    EXPECT_TRUE(LayerItemRegistry::getLiveLayerItems(h.context.get()).isEmpty());
    EXPECT_FALSE(LayerItemRegistry::isLayerOrGroupValid(h.context.get(), root));
    EXPECT_TRUE(h.view.jobNames.isEmpty());
}

TEST_F(LayerTreeEditTest, CollapsingTheGroupOfTheActiveLayerActivatesTheGroup)
{
    LayerOrGroupItem* g = h.group("g");
    LayerOrGroupItem* inner = h.group("i", g);
    LayerOrGroupItem* l = h.layer("l", inner);
    h.manager->setActiveItem(0, l);
    EXPECT_TRUE(l->getIsActive());
    g->setIsExpanded(false);
    EXPECT_FALSE(g->getIsExpanded());
    EXPECT_EQ(h.manager->getActiveItem(0), g);
    EXPECT_EQ(h.view.layerListNotices, 1);
    EXPECT_TRUE(g->getIsSelected());

    h.layer("top");
    h.manager->setActiveItem(0, h.find("top"));
    inner->setIsExpanded(false); // active node lies elsewhere
    EXPECT_EQ(h.manager->getActiveItem(0), h.find("top"));
    EXPECT_EQ(h.view.layerListNotices, 1);
}

} // namespace
