// Copying and deleting items of the layer tree: refusals, the active item
// after a delete, the clipping repair and what the steps record.
#include "layer_copy_delete_support.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "KeyActionLists.h"
#include "LayerAction.pb.h"
#include "PaintParams.h"

#include <QFile>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

class CopyDeleteTest : public TreeEditTest {
protected:
    LayerOrGroupItem* at(const char* id) { return findOnKey0(*view, QString::fromLatin1(id)); }
    ClipMaskInfos deleteOne(const char* id)
    {
        return view->deleteLayer(0, 0, 0, nullptr, false, false, at(id), true, true, false, true, 1);
    }
    // The newest step of key 0 unpacked as Record.
    template <class Record>
    Record lastRecord(ActionFragment** fragment = nullptr)
    {
        Record out;
        onRender([&] {
            const KeyActionLists* lists = manager->listsOf(0);
            ASSERT_TRUE(lists && !lists->undo.empty());
            ActionFragment* last = lists->undo.back();
            if (fragment)
                *fragment = last;
            ASSERT_TRUE(last->visitAction([&](const google::protobuf::Any& a) { return a.UnpackTo(&out); }));
        });
        return out;
    }
    std::pair<int, int> clipOf(const char* id)
    {
        std::pair<int, int> out{-1, -1};
        onRender([&] {
            if (LayerOrGroupItem* item = at(id))
                out = {item->getClipMask(), item->getClipMaskGroupId()};
        });
        return out;
    }
    QString activeId() { return snapshot().activeId; }
};

// A refused edit leaves the tree as it was and tells the user why.
struct Refusal {
    std::string name;
    std::function<void(CopyDeleteTest&, OrvGLView&)> setup;
    std::function<void(CopyDeleteTest&, OrvGLView&)> edit;
    const char* toast;
};

class CopyDeleteRefusal : public CopyDeleteTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CopyDeleteRefusal, LeavesTheTreeAndTellsTheUser)
{
    const Refusal& r = GetParam();
    if (r.setup)
        onRender([&] { r.setup(*this, *view); });
    const TreeSnapshot before = snapshot();
    onRender([&] { r.edit(*this, *view); });
    EXPECT_TRUE(waitForToast(QString::fromUtf8(r.toast)));
    const TreeSnapshot after = snapshot();
    EXPECT_EQ(after, before) << after.differenceFrom(before);
}

LayerOrGroupItem* on(OrvGLView& v, const char* id) { return findOnKey0(v, QString::fromLatin1(id)); }

void deleteL(OrvGLView& v, const char* id)
{
    v.deleteLayer(0, 0, 0, nullptr, false, false, on(v, id), true, true, false, true, 1);
}

void deleteG(OrvGLView& v, const char* id)
{
    v.deleteGroup(0, 0, 0, on(v, id), nullptr, false, true, true, false, true, 1);
}

const std::vector<Refusal> kRefusals = {
    {"LockedLayer", [](CopyDeleteTest&, OrvGLView& v) { on(v, "l4")->setLock(true); },
     [](CopyDeleteTest&, OrvGLView& v) { deleteL(v, "l4"); }, "当前图层已锁定"},
    {"LayerInLockedGroup", [](CopyDeleteTest&, OrvGLView& v) { on(v, "g1")->setLock(true); },
     [](CopyDeleteTest&, OrvGLView& v) { deleteL(v, "l2"); }, "当前图层已锁定"},
    {"LockedGroup", [](CopyDeleteTest&, OrvGLView& v) { on(v, "g1")->setLock(true); },
     [](CopyDeleteTest&, OrvGLView& v) { deleteG(v, "g1"); }, "当前图层组已锁定"},
    {"GroupHoldingLockedItem", [](CopyDeleteTest&, OrvGLView& v) { on(v, "l3")->setLock(true); },
     [](CopyDeleteTest&, OrvGLView& v) { deleteG(v, "g1"); }, "当前选择包含锁定项"},
    {"SelectionHoldingLockedItem",
     [](CopyDeleteTest&, OrvGLView& v) {
         on(v, "l3")->setLock(true);
         v.context->layerManager->setActiveItem(0, on(v, "l1"));
     },
     [](CopyDeleteTest&, OrvGLView& v) {
         v.deleteMultiItems(0, 0, 0, {on(v, "l1"), on(v, "g1")}, true, false, true, 1);
     },
     "当前选择包含锁定项"},
    {"JitterDraft", [](CopyDeleteTest&, OrvGLView& v) { v.context->params->wigglyDraft = true; },
     [](CopyDeleteTest&, OrvGLView& v) { deleteL(v, "l4"); }, "抖动画布不支持删除图层"},
    {"EveryLayerSelected", nullptr,
     [](CopyDeleteTest&, OrvGLView& v) {
         v.deleteMultiItems(0, 0, 0, {on(v, "l4"), on(v, "g1"), on(v, "l1")}, true, false, true, 1);
     },
     "不能删除最后图层"},
};

INSTANTIATE_TEST_SUITE_P(Refusals, CopyDeleteRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(CopyDeleteTest, TheLastLayerOfTheCanvasStays)
{
    onRender([&] {
        deleteOne("l1");
        deleteOne("l4");
    });
    ASSERT_EQ(snapshot().items.size(), 3u); // g1, l2, l3
    onRender([&] { deleteG(*view, "g1"); });
    EXPECT_TRUE(waitForToast(QStringLiteral("不能删除最后图层")));
    onRender([&] { deleteOne("l2"); });
    const TreeSnapshot one = snapshot();
    ASSERT_EQ(one.items.size(), 2u);
    onRender([&] { deleteOne("l3"); });
    EXPECT_EQ(snapshot(), one);
    // An empty group can go while layers remain elsewhere.
    onRender([&] {
        NewGroupParams g;
        g.parent = view->context->layerManager->getRootItem(0);
        g.index = 0;
        g.id = QStringLiteral("empty");
        ASSERT_NE(view->context->layerManager->createGroup(g), nullptr);
        EXPECT_TRUE(view->deleteGroup(0, 0, 0, at("empty"), nullptr, false, true, true, false, true, 1));
    });
}

TEST_F(CopyDeleteTest, UndoOnAJitterDraftStillDeletes)
{
    onRender([&] { view->context->params->wigglyDraft = true; });
    ClipMaskInfos none;
    onRender([&] { view->deleteLayer(0, 0, 0, &none, false, false, at("l4"), true, false, false, false, 1); });
    EXPECT_EQ(snapshot().items.size(), 4u);
}

TEST_F(CopyDeleteTest, DeletingTheActiveItemActivatesItsNeighbour)
{
    onRender([&] { view->context->layerManager->setActiveItem(0, at("l1")); });
    onRender([&] { deleteOne("l1"); });
    EXPECT_EQ(activeId(), QStringLiteral("g1")) << "the new bottom sibling";
    onRender([&] { view->context->layerManager->setActiveItem(0, at("l3")); });
    onRender([&] { deleteOne("l3"); });
    EXPECT_EQ(activeId(), QStringLiteral("l2")) << "the sibling below";
    onRender([&] { view->context->layerManager->setActiveItem(0, at("l2")); });
    onRender([&] { deleteOne("l2"); });
    EXPECT_EQ(activeId(), QStringLiteral("g1")) << "the emptied group itself";
}

TEST_F(CopyDeleteTest, DeletingInAClippingStackRepairsIt)
{
    // g1: l2 base, l3 middle, l5 top.
    onRender([&] {
        NewLayerParams p;
        p.parent = at("g1");
        p.index = 2;
        p.id = QStringLiteral("l5");
        ASSERT_NE(view->context->layerManager->createLayer(p), nullptr);
        clipPair(*view, "l2", "l5", 3);
        at("l3")->setClipMaskType(LayerInfo::MASK_MIDDLE);
        at("l3")->setClipMaskGroupId(3);
    });
    ClipMaskInfos changes;
    onRender([&] { changes = deleteOne("l5"); });
    EXPECT_EQ(clipOf("l3"), std::make_pair(int(LayerInfo::MASK_TOP), 3));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].layerid(), "l3");
    EXPECT_EQ(changes[0].oldtype(), LayerInfo::MASK_MIDDLE);
    EXPECT_EQ(changes[0].newtype(), LayerInfo::MASK_TOP);

    onRender([&] { deleteOne("l3"); });
    EXPECT_EQ(clipOf("l2"), std::make_pair(int(LayerInfo::Mask_NONE), 0)) << "a base alone is no stack";

    onRender([&] { clipPair(*view, "l1", "l4", 4); });
    onRender([&] {
        // l1 and l4 are not neighbours: g1 lies between; only members of the group are released.
        at("g1")->setClipMaskType(LayerInfo::MASK_MIDDLE);
        at("g1")->setClipMaskGroupId(4);
        changes = deleteOne("l1");
    });
    EXPECT_EQ(clipOf("g1"), std::make_pair(int(LayerInfo::Mask_NONE), 0));
    EXPECT_EQ(clipOf("l4"), std::make_pair(int(LayerInfo::Mask_NONE), 0));
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(CopyDeleteTest, CopiesFollowTheClippingRulesOfTheirVersion)
{
    onRender([&] { clipPair(*view, "l2", "l3", 1); });
    LayerOrGroupItem* copy = nullptr;
    onRender([&] { copy = view->copyLayer(0, 0, 0, QStringLiteral("c2"), at("l2"), true, true, 49, false); });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(clipOf("c2"), std::make_pair(int(LayerInfo::MASK_MIDDLE), 1)) << "clipped onto the source";
    EXPECT_EQ(activeId(), QStringLiteral("c2"));

    // A version 0 copy of a middle member tops the stack and frees what was above.
    onRender([&] { copy = view->copyLayer(0, 0, 0, QStringLiteral("c3"), at("c2"), false, false, 0, false); });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(clipOf("c3"), std::make_pair(int(LayerInfo::MASK_TOP), 1));
    EXPECT_EQ(clipOf("l3"), std::make_pair(int(LayerInfo::Mask_NONE), 0));
    EXPECT_EQ(clipOf("l2"), std::make_pair(int(LayerInfo::MASK_BOTTOM), 1));
}

TEST_F(CopyDeleteTest, AGroupCopyGetsFreshStackIdsAndDefaultLayerNames)
{
    onRender([&] {
        clipPair(*view, "l2", "l3", 1);
        LayerInfo named = at("l2")->getLayerInfo();
        named.set_name("ink");
        at("l2")->setLayerInfo(named);
        at("g1")->setName(QStringLiteral("figure"));
    });
    QMap<QString, QString> ids;
    LayerOrGroupItem* copy = nullptr;
    onRender([&] { copy = view->copyGroup(0, 0, 0, ids, at("g1"), true, true, false, true, 1); });
    ASSERT_NE(copy, nullptr);
    onRender([&] {
        ASSERT_EQ(copy->children.size(), 2);
        LayerOrGroupItem* base = copy->children[0];
        LayerOrGroupItem* top = copy->children[1];
        EXPECT_EQ(base->getClipMask(), LayerInfo::MASK_BOTTOM);
        EXPECT_EQ(top->getClipMask(), LayerInfo::MASK_TOP);
        EXPECT_EQ(base->getClipMaskGroupId(), 2) << "one above the highest id in use";
        EXPECT_EQ(top->getClipMaskGroupId(), 2);
        EXPECT_EQ(base->getLayerInfo().name(), "");
        EXPECT_FLOAT_EQ(base->getLayerInfo().opacity(), at("l2")->getLayerInfo().opacity());
        EXPECT_EQ(copy->getLayerInfo().name(), "figure");
        EXPECT_EQ(view->context->layerManager->indexInParent(copy), 2) << "directly above the source";
    });
    ActionFragment* fragment = nullptr;
    const CopyGroupAction record = lastRecord<CopyGroupAction>(&fragment);
    EXPECT_EQ(record.srcgroupid(), "g1");
    ASSERT_EQ(record.subitemcopyaction_size(), 3);
    EXPECT_EQ(record.subitemcopyaction(1).srclayerid(), "l2");
    EXPECT_EQ(record.subitemcopyaction(2).srclayerid(), "l3");
    EXPECT_EQ(record.ver(), 1);
}

TEST_F(CopyDeleteTest, CopyLimitRefusesWithoutChangingTheTree)
{
    const int32_t kept = OrvGLView::maxLayerCount;
    float count = 0;
    onRender([&] { count = view->getLayerCount(0, true); });
    OrvGLView::maxLayerCount = int32_t(count) + 1;
    LayerOrGroupItem* copy = nullptr;
    onRender([&] { copy = view->copyLayer(0, 0, 0, QString(), at("l4"), true, true, 49, false); });
    EXPECT_NE(copy, nullptr) << "a copy may reach the maximum";
    const TreeSnapshot full = snapshot();
    onRender([&] { copy = view->copyLayer(0, 0, 0, QString(), at("l1"), true, true, 49, false); });
    EXPECT_EQ(copy, nullptr);
    EXPECT_TRUE(waitForToast(QStringLiteral("不能再添加图层了")));
    QMap<QString, QString> ids;
    onRender([&] { copy = view->copyGroup(0, 0, 0, ids, at("g1"), true, true, false, true, 1); });
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(snapshot(), full);
    OrvGLView::maxLayerCount = kept;
}

TEST_F(CopyDeleteTest, ACopyNeverTakesTheIdOfAnExistingItem)
{
    const TreeSnapshot before = snapshot();
    LayerOrGroupItem* copy = nullptr;
    onRender([&] { copy = view->copyLayer(0, 0, 0, QStringLiteral("l1"), at("l4"), true, true, 49, false); });
    EXPECT_EQ(copy, nullptr);
    // A child's id taken: the partial copy is taken out again.
    QMap<QString, QString> ids;
    ids.insert(QStringLiteral("l3"), QStringLiteral("l4"));
    onRender([&] { copy = view->copyGroup(0, 0, 0, ids, at("g1"), true, true, false, true, 1); });
    EXPECT_EQ(copy, nullptr);
    const TreeSnapshot after = snapshot();
    EXPECT_EQ(after.items, before.items) << after.differenceFrom(before);
}

TEST_F(CopyDeleteTest, AGroupDeletionKeepsEveryPlaneInPreorder)
{
    onRender([&] { ASSERT_NE(addNestedMaskedGroup(*view), nullptr); });
    onRender([&] { EXPECT_TRUE(view->deleteGroup(0, 0, 0, at("g1"), nullptr, false, true, true, false, true, 1)); });
    drainIo();
    ActionFragment* fragment = nullptr;
    const DeleteLayerAction record = lastRecord<DeleteLayerAction>(&fragment);
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(record.layerid(), "g1");
    EXPECT_EQ(record.srclayerid(), "l1");
    ASSERT_EQ(record.layerinfo().children_size(), 3);
    EXPECT_EQ(record.layerinfo().children(2).children(0).id(), "l5");
    // l2, l3, g2's mask, l5: one file each, with its content rect.
    ASSERT_EQ(fragment->preDataCount, 4);
    const std::vector<OrvRect> expected = {OrvRect(2, 2, 20, 14), OrvRect(8, 6, 28, 20), OrvRect(6, 2, 18, 12),
                                           OrvRect(10, 8, 26, 20)};
    ASSERT_EQ(fragment->preBoundRectList.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fragment->preBoundRectList[i].left, expected[i].left) << i;
        EXPECT_EQ(fragment->preBoundRectList[i].bottom, expected[i].bottom) << i;
    }
    for (const QString& name : fragment->getPreDataFileNames())
        EXPECT_TRUE(QFile::exists(dataPath(name))) << name.toStdString();
}

TEST_F(CopyDeleteTest, ASelectionDeletesANestedItemOnlyWithItsGroup)
{
    onRender([&] {
        view->context->layerManager->setActiveItem(0, at("l3"));
        EXPECT_TRUE(view->deleteMultiItems(0, 0, 0, {at("l3"), at("g1")}, true, false, true, 1));
    });
    const TreeSnapshot after = snapshot();
    ASSERT_EQ(after.items.size(), 2u);
    const DeleteItemsAction record = lastRecord<DeleteItemsAction>();
    ASSERT_EQ(record.selectedids_size(), 1);
    EXPECT_EQ(record.selectedids(0), "g1");
    EXPECT_EQ(record.deleteditems_size(), 3);
}

TEST_F(CopyDeleteTest, UndoWithoutItsPlaneDataLeavesTheTreeAsItIs)
{
    onRender([&] { deleteOne("l4"); });
    drainIo();
    ActionFragment* fragment = nullptr;
    lastRecord<DeleteLayerAction>(&fragment);
    ASSERT_NE(fragment, nullptr);
    const QStringList files = fragment->getPreDataFileNames();
    ASSERT_EQ(files.size(), 1);
    ASSERT_TRUE(QFile::remove(dataPath(files[0])));
    replaceSaver();
    const TreeSnapshot deleted = snapshot();
    EXPECT_FALSE(undo());
    drainIo();
    EXPECT_EQ(snapshot(), deleted) << "no half-restored layer is left behind";
}

TEST_F(CopyDeleteTest, RedoOfACopyBringsBackWhatTheUserChangedOnIt)
{
    onRender([&] {
        ASSERT_NE(view->copyLayer(0, 0, 0, QStringLiteral("c4"), at("l4"), true, true, 49, false), nullptr);
    });
    onRender([&] {
        LayerInfo changed = at("c4")->getLayerInfo();
        changed.set_name("shadow");
        changed.set_visible(false);
        changed.set_islock(true);
        at("c4")->setLayerInfo(changed);
    });
    ASSERT_TRUE(undo());
    drainIo();
    EXPECT_EQ(at("c4"), nullptr);
    ASSERT_TRUE(redo());
    drainIo();
    onRender([&] {
        ASSERT_NE(at("c4"), nullptr);
        const LayerInfo back = at("c4")->getLayerInfo();
        EXPECT_EQ(back.name(), "shadow");
        EXPECT_FALSE(back.visible());
        EXPECT_TRUE(back.islock());
    });
}

TEST_F(CopyDeleteTest, ASelectionWithoutTheActiveItemIsRefused)
{
    const TreeSnapshot before = snapshot();
    bool deleted = true;
    onRender([&] { deleted = view->deleteMultiItems(0, 0, 0, {at("l1")}, true, false, true, 1); });
    EXPECT_FALSE(deleted);
    EXPECT_EQ(snapshot(), before);
}

} // namespace
} // namespace orv::test
