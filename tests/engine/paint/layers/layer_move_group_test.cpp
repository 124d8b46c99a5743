// Grouping into a new group, releasing a group and the index reorder, with
// the undo and redo of their records.
#include "layer_move_fixture.h"

#include "ActionKind.h"
#include "LayerAction.pb.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "OrvCanvas.h"

#include <QFile>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

class GroupTest : public MoveTest {
protected:
    bool group(const QStringList& ids)
    {
        bool made = false;
        onRender([&] {
            QList<LayerOrGroupItem*> items;
            for (const QString& id : ids)
                items.append(item(id));
            made = view->moveItemsToNewGroup(0, 0, 0, QString(), items, true, false, 1);
        });
        return made;
    }
    bool release(const QString& id, bool checkLimit = false)
    {
        bool done = false;
        onRender([&] { done = view->releaseGroup(0, 0, 0, item(id), true, false, true, 1, checkLimit); });
        return done;
    }
    template <class Record>
    Record lastRecord()
    {
        Record r;
        onRender([&] {
            ActionFragment* step = lastStep();
            ASSERT_NE(step, nullptr);
            PaintMsg envelope;
            ASSERT_TRUE(step->action->UnpackTo(&envelope));
            ASSERT_TRUE(envelope.msg().UnpackTo(&r));
        });
        return r;
    }
    // Every child of every node is a live, registered item whose parent is that node.
    void expectSoundTree()
    {
        onRender([&] {
            int seen = 0;
            std::function<void(LayerOrGroupItem*)> walk = [&](LayerOrGroupItem* node) {
                for (LayerOrGroupItem* child : node->children) {
                    ASSERT_NE(child, nullptr) << "null child under " << node->getId().toStdString();
                    ASSERT_TRUE(LayerItemRegistry::isLayerOrGroupValid(view->context, child));
                    EXPECT_EQ(child->parent, node);
                    ASSERT_LT(++seen, 100) << "the tree loops";
                    walk(child);
                }
            };
            walk(root());
        });
    }
};

TEST_F(GroupTest, ThreeAdjacentLayersGroupWhereTheyStood)
{
    onRender([&] {
        ASSERT_NE(addFilledLayer(QStringLiteral("l5"), root(), 3, 0xff00ff00u, OrvRect(0, 0, 2, 2)), nullptr);
        layers()->setActiveItem(0, item(QStringLiteral("l4")));
        item(QStringLiteral("g1"))->group->info.set_layerno(3);
        item(QStringLiteral("l1"))->layer->info.set_layerno(10);
    });
    ASSERT_TRUE(group({"l5", "g1", "l4"}));
    onRender([&] {
        ASSERT_EQ(root()->children.size(), 2);
        LayerOrGroupItem* made = root()->children.at(1);
        EXPECT_TRUE(made->isGroup());
        EXPECT_EQ(childIds(root()), QStringLiteral("l1 ") + made->getId());
        // Inside, the items keep the order of the given list, the first at the bottom.
        EXPECT_EQ(childIds(made), QStringLiteral("l5 g1 l4"));
        EXPECT_TRUE(made->getIsExpanded());
        // Group numbers run apart from layer numbers.
        EXPECT_EQ(made->getLayerInfo().layerno(), 4);
    });
}

TEST_F(GroupTest, RefusalsChangeNothing)
{
    onRender([&] { layers()->setActiveItem(0, item(QStringLiteral("l3"))); });
    const TreeSnapshot before = snapshot();
    const int savedMax = OrvGLView::maxLayerCount;
    EXPECT_FALSE(group({}));
    EXPECT_FALSE(group({"l2"})); // the active l3 is not listed
    OrvGLView::maxLayerCount = 4; // four layers, a group level and the new group exceed it
    EXPECT_FALSE(group({"l2", "l3"}));
    OrvGLView::maxLayerCount = savedMax;
    EXPECT_TRUE(waitForToast(QStringLiteral("添加图层组失败，可用图层数不足")));
    EXPECT_EQ(snapshot(), before);
    onRender([&] { EXPECT_EQ(undoSteps(), 0u); });
}

TEST_F(GroupTest, NoGroupMadeIsAFailureAndLeavesNothingBehind)
{
    const TreeSnapshot before = snapshot();
    bool made = true;
    LayerOrGroupItem* inner = reinterpret_cast<LayerOrGroupItem*>(1);
    onRender([&] {
        // An id already in the tree gives no group.
        made = view->moveItemsToNewGroup(0, 0, 0, QStringLiteral("g1"), {item(QStringLiteral("l4"))}, true, false, 1);
        // A group made inside the item it should take in stays empty and goes again.
        inner = view->newGroupWithItems(0, 0, 0, QStringLiteral("n1"), {item(QStringLiteral("g1"))},
                                        item(QStringLiteral("g1")), 0, true, false, 1, false);
    });
    EXPECT_FALSE(made);
    EXPECT_EQ(inner, nullptr);
    EXPECT_EQ(snapshot(), before) << snapshot().differenceFrom(before);
    onRender([&] { EXPECT_EQ(undoSteps(), 0u); });
}

TEST_F(GroupTest, RedoOfGroupingSkipsItemsThatAreGone)
{
    ASSERT_TRUE(group({"l1", "l4"}));
    QString groupId;
    onRender([&] { groupId = root()->children.last()->getId(); });
    ASSERT_TRUE(undo());
    drainIo();
    onRender([&] {
        // l1 leaves the tree behind the history's back.
        LayerOrGroupItem* l1 = item(QStringLiteral("l1"));
        root()->children.removeAll(l1);
        layers()->deleteItem(l1);
    });
    ASSERT_TRUE(redo());
    drainIo();
    expectSoundTree();
    onRender([&] {
        LayerOrGroupItem* made = layers()->getItemById(0, groupId, false);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(childIds(made), QStringLiteral("l4"));
    });
}

TEST_F(GroupTest, RedoRestoresStoredLockVisibilityAndName)
{
    ASSERT_TRUE(group({"l1", "l4"}));
    QString groupId;
    onRender([&] {
        LayerOrGroupItem* made = root()->children.last();
        groupId = made->getId();
        made->setLock(true);
        made->setVisible(false);
        made->setName(QStringLiteral("mine"));
    });
    const TreeSnapshot after = snapshot();
    ASSERT_TRUE(undo());
    drainIo();
    ASSERT_TRUE(redo());
    drainIo();
    EXPECT_EQ(snapshot(), after) << snapshot().differenceFrom(after);
}

TEST_F(GroupTest, ReleaseRecordsTheMaskOnlyWhenThereIsOne)
{
    ASSERT_TRUE(release(QStringLiteral("g1")));
    drainIo();
    onRender([&] {
        EXPECT_EQ(childIds(root()), QStringLiteral("l1 l2 l3 l4"));
        ASSERT_NE(lastStep(), nullptr);
        EXPECT_TRUE(lastStep()->rect.isEmpty());
    });
    ASSERT_TRUE(undo());
    drainIo();

    onRender([&] {
        LayerOrGroupItem* g = item(QStringLiteral("g1"));
        ASSERT_TRUE(g->group->createMask(view->context, kW, kH));
        const OrvRect hidden(4, 4, 20, 12);
        g->group->maskCanvas->clear(&hidden);
        g->group->maskCanvas->setContentRect(OrvRect(0, 0, kW, kH), false);
    });
    ASSERT_TRUE(release(QStringLiteral("g1")));
    drainIo();
    ActionFragment* step = nullptr;
    onRender([&] { step = lastStep(); });
    ASSERT_NE(step, nullptr);
    EXPECT_FALSE(step->rect.isEmpty());
    EXPECT_TRUE(QFile::exists(dataPath(step->getDataFileName())));
}

TEST_F(GroupTest, UndoOfReleaseWithoutItsMaskDataChangesNothing)
{
    onRender([&] {
        LayerOrGroupItem* g = item(QStringLiteral("g1"));
        ASSERT_TRUE(g->group->createMask(view->context, kW, kH));
        g->group->maskCanvas->setContentRect(OrvRect(0, 0, kW, kH), false);
    });
    ASSERT_TRUE(release(QStringLiteral("g1")));
    drainIo();
    ActionFragment* step = nullptr;
    onRender([&] { step = lastStep(); });
    ASSERT_NE(step, nullptr);
    ASSERT_TRUE(QFile::remove(dataPath(step->getDataFileName())));
    replaceSaver();
    const TreeSnapshot released = snapshot();
    EXPECT_FALSE(undo());
    drainIo();
    EXPECT_EQ(snapshot(), released) << snapshot().differenceFrom(released);
    expectSoundTree();
}

TEST_F(GroupTest, ReleasingAnEmptyGroupDeletesItAndRecordsNoMove)
{
    onRender([&] { ASSERT_NE(addGroup(QStringLiteral("e1"), root(), 3), nullptr); });
    ASSERT_TRUE(release(QStringLiteral("e1")));
    const auto r = lastRecord<ReleaseGroupAction>();
    EXPECT_EQ(r.groupinfo().id(), "e1");
    EXPECT_EQ(r.moveaction().movedids_size(), 0);
    onRender([&] { EXPECT_EQ(item(QStringLiteral("e1")), nullptr); });
}

TEST_F(GroupTest, ReleaseOfAStackBaseRecordsItsRealClipping)
{
    onRender([&] {
        item(QStringLiteral("g1"))->setClipMaskType(LayerInfo::MASK_BOTTOM);
        item(QStringLiteral("g1"))->setClipMaskGroupId(1);
        item(QStringLiteral("l4"))->setClipMaskType(LayerInfo::MASK_TOP);
        item(QStringLiteral("l4"))->setClipMaskGroupId(1);
    });
    ASSERT_TRUE(release(QStringLiteral("g1")));
    const auto r = lastRecord<ReleaseGroupAction>();
    EXPECT_EQ(r.groupinfo().clipmasktype(), LayerInfo::MASK_BOTTOM);
    EXPECT_EQ(r.groupinfo().clipmaskgroupid(), 1);
    // The move saw the group behind its marker: no change carries the
    // marker, and the clipped l4 left the stack its base is leaving.
    const auto& changes = r.moveaction().clipmasklayerinfos();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].layerid(), "l4");
    EXPECT_EQ(changes[0].oldtype(), LayerInfo::MASK_TOP);
    EXPECT_EQ(changes[0].oldgroupid(), 1);
    EXPECT_EQ(changes[0].newtype(), LayerInfo::Mask_NONE);
    EXPECT_EQ(changes[0].newgroupid(), 0);
}

TEST_F(GroupTest, LockedGroupIsRefusedOnlyWithLockAndLimitChecks)
{
    onRender([&] { item(QStringLiteral("g1"))->setLock(true); });
    const TreeSnapshot before = snapshot();
    EXPECT_FALSE(release(QStringLiteral("g1"), true));
    EXPECT_TRUE(waitForToast(QStringLiteral("当前图层组已锁定")));
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(release(QStringLiteral("l1")));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(GroupTest, UndoWithAVanishedParentKeepsEveryItemInTheTree)
{
    onRender([&] {
        view->moveItems(0, 0, 0, {item(QStringLiteral("l2"))}, nullptr, 3, true, false, true, true, nullptr, 1,
                        false);
        // g1 goes away behind the history's back, taking l3 with it.
        layers()->deleteItem(item(QStringLiteral("g1")));
    });
    ASSERT_TRUE(undo());
    drainIo();
    expectSoundTree();
    onRender([&] { EXPECT_EQ(childIds(root()), QStringLiteral("l1 l4 l2")); });
}

// Each tree edit shows its own notice on undo and on redo.
TEST_F(GroupTest, UndoAndRedoNotices)
{
    struct Case {
        std::function<void()> edit;
        const char* undoText;
        const char* redoText;
    };
    const Case cases[] = {
        {[&] { view->moveItems(0, 0, 0, {item(QStringLiteral("l4"))}, nullptr, 0, true, false, true, true, nullptr, 1,
                               false); },
         "撤销移动图层", "恢复移动图层"},
        {[&] { view->moveItemsToNewGroup(0, 0, 0, QString(), {item(QStringLiteral("l4"))}, true, false, 1); },
         "撤销合并入新图层组", "恢复合并入新图层组"},
        {[&] { view->releaseGroup(0, 0, 0, item(QStringLiteral("g1")), true, false, true, 1, false); },
         "撤销解散图层组", "恢复解散图层组"},
        {[&] {
             ReorderLayerAction r;
             r.set_srclayerindex(2);
             r.set_dstlayerindex(0);
             r.set_ver(1);
             const auto packed = orv::action::packActionToAny(r, true, {0, 0, 0});
             view->reorderLayer(0, 0, 0, packed.get(), &r, false, 2, 0, true, true, false, 1);
         },
         "撤销图层排序", "恢复图层排序"},
    };
    for (const Case& c : cases) {
        onRender(c.edit);
        ASSERT_TRUE(undo());
        EXPECT_TRUE(waitForToast(QString::fromUtf8(c.undoText))) << c.undoText;
        ASSERT_TRUE(redo());
        EXPECT_TRUE(waitForToast(QString::fromUtf8(c.redoText))) << c.redoText;
        drainIo();
    }
}

class ReorderTest : public MoveTest {
protected:
    void reorder(const ReorderLayerAction& r, bool undo, int from, int to)
    {
        onRender([&] { view->reorderLayer(0, 0, 0, nullptr, &r, undo, from, to, true, false, false, r.ver()); });
    }
};

TEST_F(ReorderTest, EqualOrOutOfRangeIndexesChangeNothing)
{
    ReorderLayerAction r;
    ClipMaskAction_ClipMaskLayerInfo* change = r.add_clipmasklayerinfos();
    change->set_layerid("l1");
    change->set_newtype(LayerInfo::MASK_TOP);
    change->set_newgroupid(4);
    r.set_ver(1);
    const TreeSnapshot before = snapshot();
    reorder(r, false, 1, 1);
    reorder(r, false, 0, 3);
    reorder(r, false, -1, 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReorderTest, UndoMovesBackAndRestoresOldClipValues)
{
    ReorderLayerAction r;
    r.set_srclayerindex(0);
    r.set_dstlayerindex(2);
    r.set_ver(0);
    for (const char* id : {"l1", "g1", "gone"}) {
        ClipMaskAction_ClipMaskLayerInfo* change = r.add_clipmasklayerinfos();
        change->set_layerid(id);
        change->set_oldtype(LayerInfo::MASK_MIDDLE);
        change->set_oldgroupid(7);
    }
    reorder(r, false, 0, 2);
    onRender([&] { EXPECT_EQ(childIds(root()), QStringLiteral("g1 l4 l1")); });
    reorder(r, true, 2, 0);
    onRender([&] {
        EXPECT_EQ(childIds(root()), QStringLiteral("l1 g1 l4"));
        EXPECT_EQ(clipText(root()), QStringLiteral("l1:M7 g1:N0 l4:N0")); // version 0 leaves groups alone
    });
}

} // namespace
} // namespace orv::test
