// Refusals, records and pixels of merging, flipping and stamping.
#include "layer_merge_fixture.h"

#include "ActionFragment.h"
#include "ActionKind.h"
#include "ActionManager.h"
#include "KeyActionLists.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"

#include <QFile>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

ActionFragment* newestStep(ActionManager& manager)
{
    const KeyActionLists* lists = manager.listsOf(0);
    return lists && !lists->undo.empty() ? lists->undo.back() : nullptr;
}

// The edit record of the newest step of key 0.
template <class Record>
bool lastRecord(ActionManager& manager, Record* out)
{
    ActionFragment* last = newestStep(manager);
    if (!last || !last->action)
        return false;
    orv::action::UnwrappedEdit edit;
    return orv::action::unwrapEdit(*last->action, {}, &edit) && edit.edit.UnpackTo(out);
}

TEST_F(MergeViewTest, MergeDownRefusalsLeaveTheTreeAlone)
{
    const TreeSnapshot before = snapshot();
    onRender([&] {
        // The bottom child has nothing below it.
        EXPECT_FALSE(view->mergeLayerDown(0, 0, 0, nullptr, false, item(QStringLiteral("l1"))->layer, nullptr, 49,
                                          false, true, false, true, 1));
        // Below l4 lies a group.
        EXPECT_FALSE(view->mergeLayerDown(0, 0, 0, nullptr, false, item(QStringLiteral("l4"))->layer, nullptr, 49,
                                          false, true, false, true, 1));
        EXPECT_FALSE(view->mergeLayerDown(0, 0, 0, nullptr, false, nullptr, nullptr, 49, false, true, false, true, 1));
        item(QStringLiteral("l2"))->setLock(true);
        EXPECT_FALSE(view->mergeLayerDown(0, 0, 0, nullptr, false, item(QStringLiteral("l3"))->layer, nullptr, 49,
                                          false, true, false, true, 1));
        item(QStringLiteral("l2"))->setLock(false);
    });
    EXPECT_TRUE(waitForToast(QStringLiteral("当前图层为第一图层，无法向下合并")));
    EXPECT_TRUE(waitForToast(QStringLiteral("不支持图层组的合并操作")));
    EXPECT_TRUE(waitForToast(QStringLiteral("当前图层已锁定")));
    EXPECT_EQ(snapshot(), before) << snapshot().differenceFrom(before);
    EXPECT_EQ(newestStep(*manager), nullptr);
}

TEST_F(MergeViewTest, MergeDownRecordsTheTargetMaskStateAndItsPlanes)
{
    onRender([&] {
        paintMask(item(QStringLiteral("l2")), OrvRect(4, 4, 12, 12), 0x10);
        item(QStringLiteral("l2"))->layer->setMaskStopped(true);
        item(QStringLiteral("l3"))->setOpacity(0.5f);
        ASSERT_TRUE(view->mergeLayerDown(0, 7, 0, nullptr, false, item(QStringLiteral("l3"))->layer, nullptr, 49,
                                         false, true, false, true, 1));
    });
    MergeLayerDownAction record;
    ASSERT_TRUE(lastRecord(*manager, &record));
    EXPECT_EQ(record.srclayerid(), "l3");
    EXPECT_EQ(record.dstlayerid(), "l2");
    EXPECT_EQ(record.dstlayermaskstate(), 2);
    EXPECT_EQ(record.version(), 49);
    EXPECT_FLOAT_EQ(record.layerinfo().opacity(), 0.5f);
    ActionFragment* step = newestStep(*manager);
    // Target pixels and mask, then the source's pixels.
    ASSERT_EQ(step->preBoundRectList.size(), 3u);
    EXPECT_EQ(step->getPreDataFileNames().size(), 3);
}

TEST_F(MergeViewTest, MergeDownOfAStackTopRecordsTheClippingChangesOfTheDeletion)
{
    onRender([&] {
        LayerOrGroupItem* l2 = item(QStringLiteral("l2"));
        LayerOrGroupItem* l3 = item(QStringLiteral("l3"));
        l2->setClipMaskType(LayerInfo::MASK_BOTTOM);
        l2->setClipMaskGroupId(1);
        l3->setClipMaskType(LayerInfo::MASK_TOP);
        l3->setClipMaskGroupId(1);
        ASSERT_TRUE(view->mergeLayerDown(0, 0, 0, nullptr, false, l3->layer, nullptr, 49, false, true, false, true, 1));
        // The base lost its stack; it is an ordinary layer now.
        EXPECT_EQ(l2->getClipMask(), int(LayerInfo::Mask_NONE));
    });
    MergeLayerDownAction record;
    ASSERT_TRUE(lastRecord(*manager, &record));
    ASSERT_GE(record.clipmasklayerinfos_size(), 1);
    bool baseChange = false;
    for (const auto& c : record.clipmasklayerinfos())
        baseChange |= c.layerid() == "l2" && c.oldtype() == LayerInfo::MASK_BOTTOM;
    EXPECT_TRUE(baseChange);
}

TEST_F(MergeViewTest, UndoOfAMergeWithLostDataChangesNothing)
{
    ActionFragment* step = nullptr;
    onRender([&] {
        view->context->layerManager->setActiveItem(0, item(QStringLiteral("l3")));
        ASSERT_TRUE(view->mergeLayerDown(0, 0, 0, nullptr, false, item(QStringLiteral("l3"))->layer, nullptr, 49,
                                         false, true, false, true, 1));
        step = newestStep(*manager);
    });
    ASSERT_NE(step, nullptr);
    drainIo();
    const QStringList names = step->getPreDataFileNames();
    replaceSaver();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
        QFile::remove(dataPath(name));
    const TreeSnapshot merged = snapshot();
    EXPECT_FALSE(undo());
    drainIo();
    EXPECT_EQ(snapshot(), merged) << snapshot().differenceFrom(merged);
    EXPECT_EQ(newestStep(*manager), step);
}

TEST_F(MergeViewTest, MergeItemsRefusesACutClippingStackAndLockedItems)
{
    const TreeSnapshot before = snapshot();
    onRender([&] {
        LayerOrGroupItem* l2 = item(QStringLiteral("l2"));
        LayerOrGroupItem* l3 = item(QStringLiteral("l3"));
        l2->setClipMaskType(LayerInfo::MASK_BOTTOM);
        l2->setClipMaskGroupId(1);
        l3->setClipMaskType(LayerInfo::MASK_TOP);
        l3->setClipMaskGroupId(1);
        view->context->layerManager->setActiveItem(0, l3);
    });
    const TreeSnapshot clipped = snapshot();
    onRender([&] {
        // The clipped layer without its base.
        EXPECT_FALSE(view->mergeItemsV2(0, 0, 0, {item(QStringLiteral("l3")), item(QStringLiteral("l4"))}, true,
                                        false, true, 3));
        // The active item must be among the items.
        EXPECT_FALSE(view->mergeItemsV2(0, 0, 0, {item(QStringLiteral("l1")), item(QStringLiteral("l4"))}, true,
                                        false, true, 3));
        item(QStringLiteral("l4"))->setLock(true);
        view->context->layerManager->setActiveItem(0, item(QStringLiteral("l4")));
        EXPECT_FALSE(view->mergeItemsV2(0, 0, 0, {item(QStringLiteral("l1")), item(QStringLiteral("l4"))}, true,
                                        false, true, 3));
        item(QStringLiteral("l4"))->setLock(false);
        view->context->layerManager->setActiveItem(0, item(QStringLiteral("l3")));
    });
    EXPECT_TRUE(waitForToast(QStringLiteral("请先取消剪切蒙版状态再合并!")));
    EXPECT_TRUE(waitForToast(QStringLiteral("当前选择包含锁定项")));
    EXPECT_EQ(snapshot(), clipped) << snapshot().differenceFrom(clipped);
    EXPECT_EQ(newestStep(*manager), nullptr);
    EXPECT_NE(before, clipped);
}

TEST_F(MergeViewTest, MergeItemsOfAGroupWithOneLayerGivesThatLayer)
{
    onRender([&] {
        LayerOrGroupItem* g1 = item(QStringLiteral("g1"));
        item(QStringLiteral("l3"))->setVisible(false);
        view->context->layerManager->setActiveItem(0, g1);
        ASSERT_TRUE(view->mergeItemsV2(0, 0, 0, {g1}, true, false, true, 3));
        LayerOrGroupItem* base = item(QStringLiteral("l2"));
        ASSERT_NE(base, nullptr);
        // The hidden layer's area still counts.
        const OrvRect r = base->layer->getContentRect();
        EXPECT_EQ(r.left, 2.0f);
        EXPECT_EQ(r.top, 2.0f);
        EXPECT_EQ(r.right, 28.0f);
        EXPECT_EQ(r.bottom, 20.0f);
        EXPECT_EQ(base->getName(), base->layer->getDisplayName());
        EXPECT_FALSE(base->getLayerInfo().name().empty());
    });
    MergeItemsActionV2 record;
    ASSERT_TRUE(lastRecord(*manager, &record));
    EXPECT_EQ(record.baselayerid(), "l2");
    EXPECT_EQ(record.activelayerid(), "g1");
    ASSERT_EQ(record.selectedids_size(), 1);
    EXPECT_EQ(record.deleteditems_size(), 3);
    EXPECT_EQ(record.ver(), 3);
}

TEST_F(MergeViewTest, FlipMirrorsOneLayerAndTwoFlipsRestoreTheCanvas)
{
    QByteArray original;
    onRender([&] {
        Layer* l4 = item(QStringLiteral("l4"))->layer;
        // l4 covers x 4..29: its right edge lands on x 2, where it had nothing.
        const uint32_t right = l4->pixelAt(29, 12);
        EXPECT_NE(right, 0u);
        EXPECT_EQ(l4->pixelAt(kW - 1 - 29, 12), 0u);
        view->flipCanvas(0, 0, 0, true, QStringLiteral("l4"), false, 0, true);
        EXPECT_EQ(l4->pixelAt(kW - 1 - 29, 12), right);
        EXPECT_EQ(l4->pixelAt(29, 12), 0u);
        EXPECT_TRUE(l4->info.flipx());
    });
    FlipAction record;
    ASSERT_TRUE(lastRecord(*manager, &record));
    EXPECT_EQ(record.layerid(), "l4");
    EXPECT_EQ(record.type(), 0);

    const TreeSnapshot before = snapshot();
    onRender([&] {
        view->flipCanvas(0, 0, 0, true, QString(), false, 1, true);
        EXPECT_TRUE(item(QStringLiteral("l2"))->layer->info.flipy());
    });
    EXPECT_NE(snapshot(), before);
    onRender([&] { view->flipCanvas(0, 0, 0, true, QString(), false, 1, true); });
    EXPECT_EQ(snapshot(), before) << snapshot().differenceFrom(before);
}

TEST_F(MergeViewTest, FlipOfALockedLayerIsRefusedUnlessLocksAreIgnored)
{
    const TreeSnapshot before = snapshot();
    onRender([&] {
        item(QStringLiteral("l4"))->setLock(true);
        view->flipCanvas(0, 0, 0, true, QStringLiteral("l4"), false, 0, true);
    });
    EXPECT_TRUE(waitForToast(QStringLiteral("当前图层已锁定")));
    EXPECT_EQ(newestStep(*manager), nullptr);
    onRender([&] {
        view->flipCanvas(0, 0, 0, false, QStringLiteral("l4"), false, 0, false);
        EXPECT_TRUE(item(QStringLiteral("l4"))->layer->info.flipx());
    });
    EXPECT_NE(snapshot(), before);
}

TEST_F(MergeViewTest, FlipOfAGroupByIdChangesNothingButIsRecorded)
{
    const TreeSnapshot before = snapshot();
    onRender([&] { view->flipCanvas(0, 0, 0, true, QStringLiteral("g1"), false, 0, true); });
    EXPECT_EQ(snapshot(), before) << snapshot().differenceFrom(before);
    FlipAction record;
    ASSERT_TRUE(lastRecord(*manager, &record));
    EXPECT_EQ(record.layerid(), "g1");
}

TEST_F(MergeViewTest, MergeOfItemsWithoutALayerIsRefused)
{
    onRender([&] {
        NewGroupParams p;
        p.parent = view->context->layerManager->getRootItem(0);
        p.index = 3;
        p.id = QStringLiteral("empty");
        LayerOrGroupItem* group = view->context->layerManager->createGroup(p);
        ASSERT_NE(group, nullptr);
        view->context->layerManager->setActiveItem(0, group);
    });
    const TreeSnapshot before = snapshot();
    onRender([&] { EXPECT_FALSE(view->mergeItemsV2(0, 0, 0, {item(QStringLiteral("empty"))}, true, false, true, 3)); });
    EXPECT_EQ(snapshot(), before) << snapshot().differenceFrom(before);
    EXPECT_EQ(newestStep(*manager), nullptr);
}

TEST_F(MergeViewTest, RenderedMergeWaitsForALoadedDraft)
{
    onRender([&] {
        view->draftLoaded = false;
        view->context->layerManager->setActiveItem(0, item(QStringLiteral("g1")));
    });
    const TreeSnapshot before = snapshot();
    onRender([&] { EXPECT_FALSE(view->mergeItemsV2(0, 0, 0, {item(QStringLiteral("g1"))}, true, false, true, 3)); });
    EXPECT_EQ(snapshot(), before) << snapshot().differenceFrom(before);
    EXPECT_EQ(newestStep(*manager), nullptr);
}

TEST_F(MergeViewTest, StampHoldsTheCompositeAboveTheActiveItem)
{
    onRender([&] { item(QStringLiteral("l1"))->setVisible(false); });
    const QByteArray picture = composite();
    QString source;
    onRender([&] {
        view->mergeAllToNewLayer(0, 0, 0, QStringLiteral("stamp"), source, true, false, true, 2);
        LayerOrGroupItem* stamp = item(QStringLiteral("stamp"));
        ASSERT_NE(stamp, nullptr);
        LayerOrGroupItem* root = view->context->layerManager->getRootItem(0);
        EXPECT_EQ(root->children.indexOf(stamp), root->children.indexOf(item(QStringLiteral("l4"))) + 1);
        EXPECT_EQ(view->context->layerManager->getActiveItem(0), stamp);
        // The bounds of l2, l3 and l4.
        const OrvRect r = stamp->layer->getContentRect();
        EXPECT_EQ(r.left, 2.0f);
        EXPECT_EQ(r.top, 2.0f);
        EXPECT_EQ(r.right, 30.0f);
        EXPECT_EQ(r.bottom, 22.0f);
        QByteArray stamped(stamp->layer->canvas->getDataSize(nullptr), Qt::Uninitialized);
        ASSERT_TRUE(stamp->layer->canvas->getRectData(stamped.data(), stamped.size(), nullptr));
        EXPECT_LE(maxChannelDifference(stamped, picture), 1);
    });
    EXPECT_EQ(source, QStringLiteral("l4"));
    EXPECT_TRUE(waitForToast(QStringLiteral("已盖印画布到新图层")));
    MergeAllToNewLayerAction record;
    ASSERT_TRUE(lastRecord(*manager, &record));
    EXPECT_EQ(record.layerid(), "stamp");
    EXPECT_EQ(record.srclayerid(), "l4");
    EXPECT_EQ(record.ver(), 2);
}

TEST_F(MergeViewTest, StampOfAnEmptyPictureKeepsAnEmptyLayer)
{
    QString source;
    onRender([&] {
        showFixtureItems(false);
        view->mergeAllToNewLayer(0, 0, 0, QStringLiteral("stamp"), source, false, false, false, 2);
        LayerOrGroupItem* stamp = item(QStringLiteral("stamp"));
        ASSERT_NE(stamp, nullptr);
        EXPECT_TRUE(stamp->layer->getContentRect().isEmpty());
    });
}

TEST_F(MergeViewTest, StampAtTheLayerLimitIsRefused)
{
    const TreeSnapshot before = snapshot();
    const int32_t savedMax = OrvGLView::maxLayerCount.load();
    QString source;
    onRender([&] {
        OrvGLView::maxLayerCount = int32_t(view->getLayerCount(0, true));
        view->mergeAllToNewLayer(0, 0, 0, QStringLiteral("stamp"), source, true, false, true, 2);
    });
    OrvGLView::maxLayerCount = savedMax;
    EXPECT_TRUE(waitForToast(QStringLiteral("不能再添加图层了")));
    EXPECT_EQ(snapshot(), before) << snapshot().differenceFrom(before);
    EXPECT_EQ(newestStep(*manager), nullptr);
}

} // namespace
} // namespace orv::test
