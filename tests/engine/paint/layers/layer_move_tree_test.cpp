// Moving items in the layer tree: refusals, the clipping rules around the
// moved items, the move description and the layer limit.
#include "layer_move_fixture.h"

#include "ActionRecorders.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

class MoveItemsTest : public MoveTest {
protected:
    // Moves on key 0 with recording on, as the view interface asks.
    void moveRecorded(const QList<LayerOrGroupItem*>& items, LayerOrGroupItem* target, int index)
    {
        view->moveItems(0, 0, 0, items, target, index, true, false, true, true, nullptr, 1, false);
    }
};

TEST_F(MoveItemsTest, MoveIntoOwnSubtreeIsRefusedWithTreeUnchanged)
{
    onRender([&] { ASSERT_NE(addGroup(QStringLiteral("g2"), item(QStringLiteral("g1")), 2), nullptr); });
    const TreeSnapshot before = snapshot();
    size_t steps = 0;
    onRender([&] { steps = undoSteps(); });

    struct Case {
        const char* what;
        QStringList items;
        QString target;
    };
    const Case cases[] = {
        {"a group into itself", {"g1"}, "g1"},
        {"a group into its child group", {"g1"}, "g2"},
        {"a layer and a group into the group's child", {"l1", "g1"}, "g2"},
        {"onto a layer", {"l1"}, "l4"},
    };
    for (const Case& c : cases) {
        onRender([&] {
            QList<LayerOrGroupItem*> items;
            for (const QString& id : c.items)
                items.append(item(id));
            moveRecorded(items, item(c.target), 0);
        });
        const TreeSnapshot after = snapshot();
        EXPECT_EQ(after, before) << c.what << ": " << after.differenceFrom(before);
        onRender([&] { EXPECT_EQ(undoSteps(), steps) << c.what; });
    }
}

// One move inside a group "box" whose children are given as "id:TypeGroup"
// (N none, T top, M middle, B bottom); upper-case ids are groups.
struct MoveClipCase {
    const char* name;
    const char* children;
    QStringList moved;
    int index;
    int version;
    const char* expected;
    const char* changedIds; // the clipping changes the move reports, in order
};

class ClipRuleTest : public MoveTest, public ::testing::WithParamInterface<MoveClipCase> {};

TEST_P(ClipRuleTest, ClippingAfterTheMove)
{
    const MoveClipCase& c = GetParam();
    QString clips;
    QStringList changed;
    onRender([&] {
        LayerOrGroupItem* box = addGroup(QStringLiteral("box"), root(), 3);
        ASSERT_NE(box, nullptr);
        const QStringList tokens = QString::fromLatin1(c.children).split(' ');
        for (int i = 0; i < tokens.size(); ++i) {
            const QString id = tokens[i].section(':', 0, 0);
            const QString state = tokens[i].section(':', 1);
            LayerOrGroupItem* child = id[0].isUpper()
                ? addGroup(id, box, i)
                : addFilledLayer(id, box, i, 0xff808080u, OrvRect(0, 0, 4, 4));
            ASSERT_NE(child, nullptr) << id.toStdString();
            child->setClipMaskType(QStringLiteral("NTMB").indexOf(state[0]));
            child->setClipMaskGroupId(state.mid(1).toInt());
        }
        QList<LayerOrGroupItem*> items;
        for (const QString& id : c.moved)
            items.append(item(id));
        MoveDescription description;
        view->moveItems(0, 0, 0, items, box, c.index, false, false, false, true, &description, c.version, false);
        clips = clipText(box);
        for (const auto& change : description.clipChanges)
            changed.append(QString::fromStdString(change.layerid()));
    });
    EXPECT_EQ(clips.toStdString(), c.expected);
    EXPECT_EQ(changed.join(',').toStdString(), c.changedIds);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ClipRuleTest,
    ::testing::Values(
        MoveClipCase{"plain_above_base_joins", "a:B1 b:T1 x:N0", {"x"}, 1, 1, "a:B1 x:M1 b:T1", "x"},
        MoveClipCase{"plain_above_top_stays_plain", "x:N0 a:B1 b:T1", {"x"}, 3, 1, "a:B1 b:T1 x:N0", ""},
        MoveClipCase{"plain_above_middle_joins", "a:B1 m:M1 t:T1 x:N0", {"x"}, 2, 1, "a:B1 m:M1 x:M1 t:T1", "x"},
        MoveClipCase{"top_moved_away_leaves_new_top", "a:B1 m:M1 t:T1 x:N0", {"t"}, 0, 1,
                 "t:N0 a:B1 m:T1 x:N0", "m,t"},
        MoveClipCase{"only_member_moved_away_frees_base", "a:B1 t:T1 x:N0", {"t"}, 0, 1, "t:N0 a:N0 x:N0", "a,t"},
        MoveClipCase{"base_moved_above_its_middle", "a:B1 m:M1 n:M1 t:T1", {"a"}, 2, 1, "m:B1 a:T1 n:N0 t:N0",
                 "a,m,n,t"},
        MoveClipCase{"middle_moved_above_own_top", "a:B1 m:M1 t:T1 x:N0", {"m"}, 3, 1, "a:B1 t:M1 m:T1 x:N0", "m,t"},
        MoveClipCase{"top_onto_other_stack_is_released", "a:B1 b:T1 c:B2 d:T2", {"d"}, 2, 1,
                 "a:B1 b:T1 d:N0 c:N0", "c,d"},
        MoveClipCase{"whole_stack_keeps_its_clipping", "a:B1 b:T1 x:N0 y:N0", {"a", "b"}, 4, 1,
                 "x:N0 y:N0 a:B1 b:T1", ""},
        MoveClipCase{"group_v1_above_base_joins", "a:B1 b:T1 G:N0", {"G"}, 1, 1, "a:B1 G:M1 b:T1", "G"},
        MoveClipCase{"group_v0_above_base_cuts_stack", "a:B1 b:T1 G:N0", {"G"}, 1, 0, "a:N0 G:N0 b:N0", "a,b"},
        MoveClipCase{"plain_between_plain_changes_nothing", "x:N0 y:N0 z:N0", {"x"}, 2, 1, "y:N0 x:N0 z:N0", ""}),
    [](const ::testing::TestParamInfo<MoveClipCase>& info) { return std::string(info.param.name); });

TEST_F(MoveItemsTest, DescriptionListsChangedParentsAndChildLists)
{
    onRender([&] {
        LayerOrGroupItem* g1 = item(QStringLiteral("g1"));
        MoveDescription d;
        view->moveItems(0, 0, 0, {item(QStringLiteral("l4")), item(QStringLiteral("l2"))}, g1, 0, false, false,
                        false, true, &d, 1, false);
        // The target first, then the old parents in list order; the root is null.
        ASSERT_EQ(d.changedParents.size(), 2u);
        EXPECT_EQ(d.changedParents[0], g1);
        EXPECT_EQ(d.changedParents[1], nullptr);
        ASSERT_EQ(d.oldSubIds.size(), 2u);
        ASSERT_EQ(d.newSubIds.size(), 2u);
        EXPECT_EQ(d.oldSubIds[0].join(' '), QStringLiteral("l2 l3"));
        EXPECT_EQ(d.newSubIds[0].join(' '), QStringLiteral("l4 l2 l3"));
        EXPECT_EQ(d.oldSubIds[1].join(' '), QStringLiteral("l1 g1 l4"));
        EXPECT_EQ(d.newSubIds[1].join(' '), QStringLiteral("l1 g1"));
        ASSERT_EQ(d.movedItems.size(), 2u);
        EXPECT_EQ(d.movedItems[0], item(QStringLiteral("l4")));
        EXPECT_TRUE(d.clipChanges.isEmpty());
        EXPECT_EQ(item(QStringLiteral("l4"))->getParentId(), QStringLiteral("g1"));
    });
}

TEST_F(MoveItemsTest, ItemFromBelowInSameParentLandsOneLower)
{
    onRender([&] {
        LayerOrGroupItem* g1 = item(QStringLiteral("g1"));
        ASSERT_NE(addFilledLayer(QStringLiteral("l5"), g1, 2, 0xff00ff00u, OrvRect(0, 0, 2, 2)), nullptr);
        ASSERT_NE(addFilledLayer(QStringLiteral("l6"), g1, 3, 0xff00ff00u, OrvRect(0, 0, 2, 2)), nullptr);
        moveRecorded({item(QStringLiteral("l3"))}, g1, 3);
        EXPECT_EQ(childIds(g1), QStringLiteral("l2 l5 l3 l6"));
    });
}

TEST_F(MoveItemsTest, GroupListedWithItsChildMovesAlone)
{
    onRender([&] {
        MoveDescription d;
        view->moveItems(0, 0, 0, {item(QStringLiteral("g1")), item(QStringLiteral("l2"))}, nullptr, 0, true, false,
                        true, true, &d, 1, false);
        EXPECT_EQ(childIds(root()), QStringLiteral("g1 l1 l4"));
        EXPECT_EQ(childIds(item(QStringLiteral("g1"))), QStringLiteral("l2 l3"));
        ASSERT_EQ(d.movedItems.size(), 1u);
        EXPECT_EQ(d.movedItems[0], item(QStringLiteral("g1")));
    });
}

TEST_F(MoveItemsTest, RecordedMoveKeepsTargetAndSortedClipChanges)
{
    onRender([&] {
        item(QStringLiteral("l2"))->setClipMaskType(LayerInfo::MASK_BOTTOM);
        item(QStringLiteral("l2"))->setClipMaskGroupId(1);
        item(QStringLiteral("l3"))->setClipMaskType(LayerInfo::MASK_TOP);
        item(QStringLiteral("l3"))->setClipMaskGroupId(1);
        moveRecorded({item(QStringLiteral("l3"))}, nullptr, 0);
    });
    MoveItemsAction r;
    onRender([&] {
        ActionFragment* step = lastStep();
        ASSERT_NE(step, nullptr);
        PaintMsg envelope;
        ASSERT_TRUE(step->action->UnpackTo(&envelope));
        ASSERT_TRUE(envelope.msg().UnpackTo(&r));
    });
    EXPECT_EQ(r.targetparentid(), "");
    EXPECT_EQ(r.targetindex(), 0);
    ASSERT_EQ(r.movedids_size(), 1);
    EXPECT_EQ(r.movedids(0), "l3");
    ASSERT_EQ(r.changedparent_size(), 2);
    EXPECT_EQ(r.changedparent(0).parentid(), "");
    EXPECT_EQ(r.changedparent(1).parentid(), "g1");
    ASSERT_EQ(r.clipmasklayerinfos_size(), 2);
    EXPECT_EQ(r.clipmasklayerinfos(0).layerid(), "l2");
    EXPECT_EQ(r.clipmasklayerinfos(0).oldtype(), LayerInfo::MASK_BOTTOM);
    EXPECT_EQ(r.clipmasklayerinfos(0).newtype(), LayerInfo::Mask_NONE);
    EXPECT_EQ(r.clipmasklayerinfos(1).layerid(), "l3");
    EXPECT_EQ(r.clipmasklayerinfos(1).oldgroupid(), 1);
    EXPECT_EQ(r.clipmasklayerinfos(1).newgroupid(), 0);
}

// A group of two nested MULTIPLY groups moved into t2 (t1 > t2 under the
// root) needs the key's layers + 2 + 3 places.
TEST_F(MoveItemsTest, LimitCountsGroupDepthAndTargetLevels)
{
    const int savedMax = OrvGLView::maxLayerCount;
    onRender([&] {
        LayerOrGroupItem* m1 = addGroup(QStringLiteral("m1"), root(), 3);
        LayerOrGroupItem* m2 = addGroup(QStringLiteral("m2"), m1, 0);
        ASSERT_NE(addFilledLayer(QStringLiteral("lm"), m2, 0, 0xff000000u, OrvRect(0, 0, 2, 2)), nullptr);
        m1->setBlendMode(LayerInfo::MULTIPLY);
        m2->setBlendMode(LayerInfo::MULTIPLY);
        LayerOrGroupItem* t1 = addGroup(QStringLiteral("t1"), root(), 4);
        ASSERT_NE(addGroup(QStringLiteral("t2"), t1, 0), nullptr);
    });
    int count = 0;
    onRender([&] { count = int(view->getLayerCount(0, false)); });
    ASSERT_EQ(count, 5);

    OrvGLView::maxLayerCount = count + 2 + 3 - 1;
    const TreeSnapshot before = snapshot();
    onRender([&] {
        view->moveItems(0, 0, 0, {item(QStringLiteral("m1"))}, item(QStringLiteral("t2")), 0, true, false, true, true,
                        nullptr, 1, true);
    });
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(waitForToast(QStringLiteral("移动失败，可用图层数不足")));

    OrvGLView::maxLayerCount = count + 2 + 3;
    onRender([&] {
        view->moveItems(0, 0, 0, {item(QStringLiteral("m1"))}, item(QStringLiteral("t2")), 0, true, false, true, true,
                        nullptr, 1, true);
        EXPECT_EQ(childIds(item(QStringLiteral("t2"))), QStringLiteral("m1"));
    });
    OrvGLView::maxLayerCount = savedMax;
}

} // namespace
} // namespace orv::test
