// The recorders of layer-tree structure edits: what each files, and the
// layer-info trees of deleted groups.
#include "manager_test_support.h"

#include "ActionKind.h"
#include "ActionRecorders.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>

#include <functional>
#include <memory>

namespace {

using orv::test::numbers;
using Items = ActionRecorders::Items;

using orv::test::rectText;
using orv::test::Unpacked;
using orv::test::recordOf;
using orv::test::unpack;

ClipMaskAction_ClipMaskLayerInfo clip(const char* id, int oldGroup, int oldType, int newGroup, int newType)
{
    ClipMaskAction_ClipMaskLayerInfo c;
    c.set_layerid(id);
    c.set_oldgroupid(oldGroup);
    c.set_oldtype(LayerInfo::ClipMaskType(oldType));
    c.set_newgroupid(newGroup);
    c.set_newtype(LayerInfo::ClipMaskType(newType));
    return c;
}

// Key 0 (children bottom first): L1, G1 { L2, S1 { L3 }, L4 }, L5.
class TreeRecorders : public orv::test::UndoHarness {
protected:
    void SetUp() override
    {
        UndoHarness::SetUp();
        rec = std::make_unique<ActionRecorders>(*manager, [] { return 0; });
        manager->ensureCanvasKey(2);
        l1 = h.layer("L1");
        g1 = h.group("G1");
        l2 = h.layer("L2", g1);
        s1 = h.group("S1", g1);
        l3 = h.layer("L3", s1);
        l4 = h.layer("L4", g1);
        l5 = h.layer("L5");
        changes = {clip("L4", 0, 0, 3, 1), clip("L2", 2, 2, 0, 0)};
    }
    void TearDown() override
    {
        rec.reset();
        UndoHarness::TearDown();
    }

public:
    std::unique_ptr<ActionRecorders> rec;
    LayerOrGroupItem* l1 = nullptr;
    LayerOrGroupItem* g1 = nullptr;
    LayerOrGroupItem* l2 = nullptr;
    LayerOrGroupItem* s1 = nullptr;
    LayerOrGroupItem* l3 = nullptr;
    LayerOrGroupItem* l4 = nullptr;
    LayerOrGroupItem* l5 = nullptr;
    ClipMaskInfos changes;
};

const char* kClipText = "clipMasklayerInfos { layerId: \"L4\" newGroupId: 3 newType: MASK_TOP } "
                        "clipMasklayerInfos { layerId: \"L2\" oldGroupId: 2 oldType: MASK_MIDDLE }";

struct Row {
    const char* name;
    std::function<ActionFragment*(TreeRecorders&)> call;
    const char* type;
    const char* text; // null: checked elsewhere
    bool undoable;
    bool countTransfer;
    const char* rect;
};

TEST_F(TreeRecorders, EachRecorderFilesItsRecordAsTheTableSays)
{
    const std::string clipText = kClipText;
    const std::vector<Row> rows = {
        {"addLayer", [](TreeRecorders& t) { return t.rec->addAddLayerAction(t.l5, "G1", "L4", 2, 7, 9, true, false, 1, true); },
         "AddLayerAction", "layerId: \"L5\" srcLayerId: \"L4\" parentId: \"G1\" ver: 1", true, true, "none"},
        {"addGroup", [](TreeRecorders& t) {
             LayerInfo g;
             g.set_id("G9");
             g.set_name("n");
             return t.rec->addAddGroupAction(g, "", "L1", t.changes, 2, 7, 9, true, 1); },
         "AddGroupAction", nullptr, true, true, "none"},
        {"copyLayer", [](TreeRecorders& t) { return t.rec->addCopyLayerAction(2, 7, 9, t.l5, "L1", t.changes, 49, true); },
         "CopyLayerAction", nullptr, true, true, "none"},
        {"copyGroup", [](TreeRecorders& t) {
             CopyLayerAction sub;
             sub.set_layerid("c2");
             sub.set_srclayerid("L2");
             return t.rec->addCopyGroupAction(2, 7, 9, "cg", "G1", {sub}, {}, true, 1); },
         "CopyGroupAction",
         "groupId: \"cg\" srcGroupId: \"G1\" subItemCopyAction { layerId: \"c2\" srcLayerId: \"L2\" } ver: 1", true, true,
         "none"},
        {"deleteLayer", [](TreeRecorders& t) { return t.rec->addDeleteLayerAction(2, 7, 9, t.l4, "G1", "S1", {}, true, 1); },
         "DeleteLayerAction", nullptr, true, true, "0 0 16 16"},
        {"deleteGroup", [](TreeRecorders& t) { return t.rec->addDeleteLayerActionOfGroup(2, 7, 9, t.s1, "G1", "L2", {}, true, 1); },
         "DeleteLayerAction", nullptr, true, true, "none"},
        {"deleteItems", [](TreeRecorders& t) {
             return t.rec->addDeleteItemsAction(2, 7, 9, {"G1", "L5"}, {{"", {"G1", "L5"}}}, {t.g1, t.l5}, {}, true, 1); },
         "DeleteItemsAction", nullptr, true, true, "none"},
        {"mergeDown", [](TreeRecorders& t) { return t.rec->addMergeLayerDownAction(2, 7, 9, t.l5, t.l1, 3, true, 1, 2); },
         "MergeLayerDownAction", nullptr, true, true, "none"},
        {"mergeItems", [](TreeRecorders& t) {
             return t.rec->addMergeItemsAction(2, 7, 9, {"L1", "L5"}, {{"", {"L1"}}}, {t.l5}, "L1", "L5", {}, true); },
         "MergeItemsAction", nullptr, true, true, "none"},
        {"mergeItemsV2", [](TreeRecorders& t) {
             return t.rec->addMergeItemsActionV2(2, 7, 9, {"L1", "L5"}, {{"", {"L1"}}}, {t.l5}, "L1", "L5", {}, true, 1); },
         "MergeItemsActionV2", nullptr, true, true, "none"},
        {"mergeAll", [](TreeRecorders& t) { return t.rec->addMergeAllToNewLayerAction(t.l5, "L1", 2, 7, 9, true, 1); },
         "MergeAllToNewLayerAction", "layerId: \"L5\" srcLayerId: \"L1\" ver: 1", true, true, "none"},
        {"move", [](TreeRecorders& t) {
             return t.rec->addMoveItemsAction(2, 7, 9, {t.l5}, "G1", 3, {nullptr, t.g1}, {{"L1", "G1", "L5"}, {"L2", "S1", "L4"}},
                                              {{"L1", "G1"}, {"L2", "S1", "L4", "L5"}}, {}, true, 1); },
         "MoveItemsAction",
         "changedParent { oldSubIds: \"L1\" oldSubIds: \"G1\" oldSubIds: \"L5\" newSubIds: \"L1\" newSubIds: \"G1\" } "
         "changedParent { parentId: \"G1\" oldSubIds: \"L2\" oldSubIds: \"S1\" oldSubIds: \"L4\" newSubIds: \"L2\" "
         "newSubIds: \"S1\" newSubIds: \"L4\" newSubIds: \"L5\" } movedIds: \"L5\" targetParentId: \"G1\" targetIndex: 3 "
         "ver: 1", true, true, "none"},
        {"reorder", [](TreeRecorders& t) { return t.rec->addReorderLayerAction(2, 7, 9, 4, 1, t.changes, true, 1); },
         "ReorderLayerAction", nullptr, true, true, "none"},
        {"clipMask", [](TreeRecorders& t) { return t.rec->addClipMaskAction(2, 7, 9, t.changes, true, 1); },
         "ClipMaskAction", nullptr, true, true, "none"},
        {"release", [](TreeRecorders& t) {
             MoveDescription move;
             move.group = t.s1;
             move.groupIndex = 1;
             move.movedItems = {t.l3};
             move.changedParents = {t.g1};
             move.oldSubIds = {{"L2", "S1", "L4"}};
             move.newSubIds = {{"L2", "L3", "L4"}};
             return t.rec->addReleaseGroupAction(2, 7, 9, move, true, 1, OrvRect(1, 2, 3, 4)); },
         "ReleaseGroupAction", nullptr, true, true, "1 2 3 4"},
    };

    int32_t lastNumber = manager->actionNumber.load();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        manager->setDelayGroupOpen(true);
        DelayGroup* group = manager->topDelayGroup();
        ActionFragment* f = row.call(*this);
        manager->setDelayGroupOpen(false);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(group->size(), 1u);
        const DelayedAction entry = group->front();
        delete group;
        EXPECT_EQ(entry.fragment, f);
        EXPECT_EQ(entry.key, 2);
        EXPECT_EQ(entry.undoable, row.undoable);
        EXPECT_EQ(entry.countTransfer, row.countTransfer);
        EXPECT_EQ(f->number, lastNumber + 1);
        lastNumber = f->number;
        EXPECT_EQ(rectText(f->rect), row.rect);

        ASSERT_TRUE(f->action);
        const Unpacked u = unpack(*f->action);
        EXPECT_TRUE(u.wrapped);
        EXPECT_EQ(u.envelope.userid(), 7);
        EXPECT_EQ(u.envelope.key(), 2);
        EXPECT_EQ(u.envelope.frameid(), 9);
        EXPECT_EQ(u.type, row.type);
        if (row.text)
            EXPECT_EQ(u.text, row.text);
    }
}

TEST_F(TreeRecorders, ClippingChangesAreCopiedInOrderIntoEveryRecordThatCarriesThem)
{
    const auto clipOf = [](const auto& list) {
        std::string out;
        for (const auto& c : list)
            out += (out.empty() ? "" : " ") + std::string("clipMasklayerInfos { ") + c.ShortDebugString() + " }";
        return out;
    };
    EXPECT_EQ(recordOf<ClipMaskAction>(rec->addClipMaskAction(0, 1, 0, changes, false, 1)).ShortDebugString(),
              std::string(kClipText) + " ver: 1");
    EXPECT_EQ(clipOf(recordOf<AddGroupAction>(rec->addAddGroupAction(LayerInfo(), "", "", changes, 0, 1, 0, false, 1))
                         .clipmasklayerinfos()),
              kClipText);
    EXPECT_EQ(clipOf(recordOf<CopyLayerAction>(rec->addCopyLayerAction(0, 1, 0, l1, "L5", changes, 49, false))
                         .clipmasklayerinfos()),
              kClipText);
    EXPECT_EQ(clipOf(recordOf<DeleteLayerAction>(rec->addDeleteLayerAction(0, 1, 0, l1, "", "", changes, false, 1))
                         .clipmasklayerinfos()),
              kClipText);
    EXPECT_EQ(clipOf(recordOf<DeleteItemsAction>(rec->addDeleteItemsAction(0, 1, 0, {}, {}, {}, changes, false, 1))
                         .clipmasklayerinfo()),
              kClipText);
    EXPECT_EQ(clipOf(recordOf<ReorderLayerAction>(rec->addReorderLayerAction(0, 1, 0, 1, 2, changes, false, 1))
                         .clipmasklayerinfos()),
              kClipText);
    const auto merge = recordOf<MergeItemsActionV2>(
        rec->addMergeItemsActionV2(0, 1, 0, {}, {}, {}, "", "", changes, false, 4));
    EXPECT_EQ(clipOf(merge.clipmasklayerinfos()), kClipText);
    // The merge down leaves its clipping list empty.
    EXPECT_EQ(recordOf<MergeLayerDownAction>(rec->addMergeLayerDownAction(0, 1, 0, l5, l1, 1, false, 1, 0))
                  .clipmasklayerinfos_size(),
              0);
}

// --- Adding a layer: the only layer cannot be undone ---

TEST_F(TreeRecorders, TheOnlyLayerIsFiledNotUndoableOutsideAComposedEdit)
{
    struct Case {
        bool singleLayer;
        bool allowUndo;
        bool composing;
        bool undoable;
    };
    const Case cases[] = {
        {true, true, false, false},  {false, true, false, true}, {false, false, false, false},
        {true, false, false, false}, {true, true, true, true},   {true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "single " << c.singleLayer << " allow " << c.allowUndo << " composing "
                                        << c.composing);
        manager->hideNewFragments = c.composing;
        manager->setDelayGroupOpen(true);
        DelayGroup* group = manager->topDelayGroup();
        ActionFragment* f = rec->addAddLayerAction(l1, "", "", 0, 1, 0, false, c.singleLayer, 1, c.allowUndo);
        manager->setDelayGroupOpen(false);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(group->size(), 1u);
        EXPECT_EQ(group->front().undoable, c.undoable);
        delete group;
        EXPECT_FALSE(recordOf<AddLayerAction>(f).has_cannotredoinfos());
    }
    manager->hideNewFragments = false;
}

TEST_F(TreeRecorders, AnUndoableFirstLayerWouldEmptyRedoButTheOnlyLayerKeepsIt)
{
    manager->ensureCanvasKey(0);
    ActionFragment* step = rec->addFlipAction(0, 1, 0, "L1", false, 1);
    ASSERT_NE(manager->popUndo(0), nullptr);
    ASSERT_EQ(numbers(manager->keys[0].redo), QString::number(step->number));

    rec->addAddLayerAction(l1, "", "", 0, 1, 0, false, true, 1, true);
    EXPECT_EQ(numbers(manager->keys[0].redo), QString::number(step->number));
    rec->addAddLayerAction(l5, "", "L1", 0, 1, 0, false, false, 1, true);
    EXPECT_EQ(numbers(manager->keys[0].redo), "");
}

// --- Layer-info trees ---

TEST_F(TreeRecorders, AGroupTreeHoldsEachChildInOrderWithNestedGroupsBelowThem)
{
    l3->setName("three");
    LayerInfo tree;
    rec->collectLayerInfoTree(g1, &tree);
    EXPECT_EQ(tree.id(), "G1");
    EXPECT_TRUE(tree.isgroup());
    ASSERT_EQ(tree.children_size(), 3);
    EXPECT_EQ(tree.children(0).id(), "L2");
    EXPECT_EQ(tree.children(1).id(), "S1");
    EXPECT_EQ(tree.children(2).id(), "L4");
    EXPECT_EQ(tree.children(0).children_size(), 0);
    ASSERT_EQ(tree.children(1).children_size(), 1);
    EXPECT_EQ(tree.children(1).children(0).id(), "L3");
    EXPECT_EQ(tree.children(1).children(0).name(), "three");

    // Each level is the item's own record.
    LayerInfo own = s1->getLayerInfo();
    own.clear_children();
    LayerInfo stored = tree.children(1);
    stored.clear_children();
    EXPECT_EQ(stored.ShortDebugString(), own.ShortDebugString());
}

TEST_F(TreeRecorders, ALayerTreeIsItsRecordAndAGoneItemLeavesItsEntryEmpty)
{
    LayerInfo layer;
    rec->collectLayerInfoTree(l5, &layer);
    EXPECT_EQ(layer.ShortDebugString(), l5->getLayerInfo().ShortDebugString());

    h.manager->deleteItem(l3);
    LayerInfo tree;
    rec->collectLayerInfoTree(s1, &tree);
    EXPECT_EQ(tree.children_size(), 0);

    LayerInfo gone;
    rec->collectLayerInfoTree(l3, &gone);
    EXPECT_EQ(gone.ByteSizeLong(), 0u);
    rec->collectLayerInfoTree(nullptr, &gone);
    EXPECT_EQ(gone.ByteSizeLong(), 0u);
}

TEST_F(TreeRecorders, DeletingAGroupStoresTheWholeSubtreeAndAGoneGroupRecordsNothing)
{
    const DeleteLayerAction r =
        recordOf<DeleteLayerAction>(rec->addDeleteLayerActionOfGroup(0, 1, 0, g1, "", "L1", {}, false, 1));
    EXPECT_EQ(r.layerid(), "G1");
    EXPECT_EQ(r.srclayerid(), "L1");
    ASSERT_EQ(r.layerinfo().children_size(), 3);
    ASSERT_EQ(r.layerinfo().children(1).children_size(), 1);
    EXPECT_EQ(r.layerinfo().children(1).children(0).id(), "L3");

    h.manager->deleteItem(s1);
    const int32_t before = manager->actionNumber.load();
    const QString all = numbers(manager->keys[0].all);
    EXPECT_EQ(rec->addDeleteLayerActionOfGroup(0, 1, 0, s1, "G1", "L2", {}, false, 1), nullptr);
    EXPECT_EQ(manager->actionNumber.load(), before);
    EXPECT_EQ(numbers(manager->keys[0].all), all);
}

TEST_F(TreeRecorders, DeletingALayerStoresItsRecordAndTheWholeLayerAsRect)
{
    l4->setOpacity(0.5f);
    ActionFragment* f = rec->addDeleteLayerAction(0, 1, 0, l4, "G1", "S1", {}, false, 1);
    const DeleteLayerAction r = recordOf<DeleteLayerAction>(f);
    EXPECT_EQ(r.layerid(), "L4");
    EXPECT_EQ(r.parentid(), "G1");
    EXPECT_EQ(r.layerinfo().ShortDebugString(), l4->getLayerInfo().ShortDebugString());
    EXPECT_FLOAT_EQ(r.layerinfo().opacity(), 0.5f);
    EXPECT_EQ(rectText(f->rect), "0 0 16 16");
}

TEST_F(TreeRecorders, DeletedItemsKeepOwnRecordsAndTheParentLinksLiveInGroupAndSubs)
{
    const DeleteItemsAction r = recordOf<DeleteItemsAction>(
        rec->addDeleteItemsAction(0, 1, 0, {"G1", "L2"}, {{"", {"G1"}}, {"G1", {"L2", "S1"}}}, {g1, l2}, {}, false, 3));
    ASSERT_EQ(r.deleteditems_size(), 2);
    EXPECT_EQ(r.deleteditems(0).id(), "G1");
    EXPECT_TRUE(r.deleteditems(0).isgroup());
    EXPECT_EQ(r.deleteditems(0).children_size(), 0);
    EXPECT_EQ(r.deleteditems(1).id(), "L2");
    ASSERT_EQ(r.groupandsubs_size(), 2);
    EXPECT_EQ(r.groupandsubs(0).ShortDebugString(), "subId: \"G1\"");
    EXPECT_EQ(r.groupandsubs(1).ShortDebugString(), "groupId: \"G1\" subId: \"L2\" subId: \"S1\"");
    EXPECT_EQ(r.selectedids(0), "G1");
    EXPECT_EQ(r.selectedids(1), "L2");
    EXPECT_EQ(r.ver(), 3);
}

// --- Merges ---

TEST_F(TreeRecorders, MergeDownKeepsTheTargetOpacityOfTheMomentOfRecording)
{
    l1->setOpacity(0.25f);
    l5->setName("src");
    const MergeLayerDownAction r =
        recordOf<MergeLayerDownAction>(rec->addMergeLayerDownAction(0, 1, 0, l5, l1, 2, false, 1, 2));
    l1->setOpacity(0.75f);
    EXPECT_FLOAT_EQ(r.dstlayeralpha(), 0.25f);
    EXPECT_EQ(r.srclayerid(), "L5");
    EXPECT_EQ(r.dstlayerid(), "L1");
    EXPECT_EQ(r.layerinfo().name(), "src");
    EXPECT_EQ(r.version(), 2);
    EXPECT_EQ(r.ver(), 1);
    EXPECT_EQ(r.dstlayermaskstate(), 2);
}

TEST_F(TreeRecorders, TheTwoMergesOfItemsDifferOnlyInVer)
{
    const MergeItemsAction first = recordOf<MergeItemsAction>(
        rec->addMergeItemsAction(0, 1, 0, {"L1", "G1"}, {{"", {"G1"}}}, {g1}, "L1", "G1", changes, false));
    const MergeItemsActionV2 second = recordOf<MergeItemsActionV2>(
        rec->addMergeItemsActionV2(0, 1, 0, {"L1", "G1"}, {{"", {"G1"}}}, {g1}, "L1", "G1", changes, false, 5));
    MergeItemsActionV2 asSecond;
    ASSERT_TRUE(asSecond.ParseFromString(first.SerializeAsString()));
    asSecond.set_ver(5);
    EXPECT_EQ(asSecond.ShortDebugString(), second.ShortDebugString());
    EXPECT_EQ(second.deleteditems(0).children_size(), 0);
    EXPECT_EQ(second.baselayerid(), "L1");
    EXPECT_EQ(second.activelayerid(), "G1");
}

// --- Grouping and ungrouping ---

TEST_F(TreeRecorders, GroupingRecordsTheMoveWithoutTargetAndTheGroupWithoutChildren)
{
    MoveDescription move;
    move.group = g1;
    move.groupIndex = 2;
    move.movedItems = {l5, l1};
    move.changedParents = {nullptr, g1};
    move.oldSubIds = {{"L1", "G1", "L5"}, {"L2", "S1", "L4"}};
    move.newSubIds = {{"G1"}, {"L1", "L2", "S1", "L4", "L5"}};
    move.clipChanges = changes;
    const MoveItemsToNewGroupAction r =
        recordOf<MoveItemsToNewGroupAction>(rec->addMoveItemsToNewGroupAction(0, 1, 0, move, false, 6));
    EXPECT_EQ(r.ver(), 6);
    EXPECT_EQ(r.moveaction().ver(), 6);
    EXPECT_EQ(r.groupindex(), 2);
    EXPECT_EQ(r.groupinfo().id(), "G1");
    EXPECT_EQ(r.groupinfo().children_size(), 0);
    EXPECT_FALSE(r.has_cannotredoinfos());
    EXPECT_EQ(r.moveaction().targetparentid(), "");
    EXPECT_EQ(r.moveaction().targetindex(), 0);
    ASSERT_EQ(r.moveaction().movedids_size(), 2);
    EXPECT_EQ(r.moveaction().movedids(0), "L5");
    ASSERT_EQ(r.moveaction().changedparent_size(), 2);
    EXPECT_EQ(r.moveaction().changedparent(0).parentid(), "");
    EXPECT_EQ(r.moveaction().changedparent(0).newsubids_size(), 1);
    EXPECT_EQ(r.moveaction().changedparent(1).parentid(), "G1");
    EXPECT_EQ(r.moveaction().changedparent(1).newsubids(4), "L5");
    EXPECT_EQ(r.moveaction().clipmasklayerinfos_size(), 2);
}

TEST_F(TreeRecorders, UngroupingALayerItemStoresAnEmptyGroupRecord)
{
    MoveDescription move;
    move.group = l5;
    const ReleaseGroupAction r =
        recordOf<ReleaseGroupAction>(rec->addReleaseGroupAction(0, 1, 0, move, false, 1, OrvRect(0, 0, 4, 4)));
    EXPECT_TRUE(r.has_groupinfo());
    EXPECT_EQ(r.groupinfo().ByteSizeLong(), 0u);
    EXPECT_EQ(r.moveaction().changedparent_size(), 0);
    EXPECT_EQ(r.moveaction().ver(), 1);
}

} // namespace
