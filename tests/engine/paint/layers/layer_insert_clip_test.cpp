// Clipping masks switched on and off by the user, and recorded clipping
// changes applied for undo, redo and replay.
#include "undo_fixture.h"

#include "ActionKind.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace orv::test {
namespace {

const QString kRefusal = QStringLiteral("第一个图层不能设置剪贴蒙版");

// Key 0's root holds, bottom first: l1 a b c d (layers) and, when a case
// asks for it, the group g at the index it names.
class LayerClipTest : public UndoViewTest {
protected:
    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        onRender([this] {
            manager->ensureCanvasKey(0);
            for (const char* id : {"a", "b", "c", "d"}) {
                NewLayerParams p;
                p.id = QString::fromLatin1(id);
                ASSERT_NE(view->context->layerManager->createLayer(p), nullptr);
            }
        });
    }

    LayerOrGroupItem* find(const QString& id) { return view->context->layerManager->getItemById(0, id, false); }

    void addGroupAt(int index)
    {
        NewGroupParams p;
        p.id = QStringLiteral("g");
        p.parent = view->context->layerManager->getRootItem(0);
        p.index = index;
        ASSERT_NE(view->context->layerManager->createGroup(p), nullptr);
    }

    // "l1=3/1 a=1/1": type/group of each named item; others are unclipped.
    void setClips(const QString& spec)
    {
        for (const QString& part : spec.split(' ', Qt::SkipEmptyParts)) {
            const QStringList kv = part.split('=');
            const QStringList tg = kv[1].split('/');
            LayerOrGroupItem* item = find(kv[0]);
            ASSERT_NE(item, nullptr) << kv[0].toStdString();
            item->setClipMaskType(tg[0].toInt());
            item->setClipMaskGroupId(tg[1].toInt());
        }
    }

    // The clipped children of the root in the same form, bottom first.
    QString clips()
    {
        QStringList out;
        for (LayerOrGroupItem* child : view->context->layerManager->getRootItem(0)->children) {
            if (child->getClipMask() != 0 || child->getClipMaskGroupId() != 0)
                out << QStringLiteral("%1=%2/%3").arg(child->getId()).arg(child->getClipMask()).arg(
                           child->getClipMaskGroupId());
        }
        return out.join(' ');
    }
};

struct ClipEditCase {
    const char* name;
    int groupIndex; // 0: no group
    const char* before;
    const char* item;
    bool set;
    int version;
    bool accepted;
    const char* after;
    int records; // clipping records of the filed ClipMaskAction; -1: none filed
};

class ClipTable : public LayerClipTest, public ::testing::WithParamInterface<ClipEditCase> {};

TEST_P(ClipTable, ChangesFollowTheTypesOfTheItemAndTheOneBelow)
{
    const ClipEditCase& c = GetParam();
    bool accepted = false;
    QString after;
    ActionFragment* filed = nullptr;
    int32_t numberBefore = 0;
    onRender([&] {
        if (c.groupIndex > 0)
            addGroupAt(c.groupIndex);
        setClips(QString::fromLatin1(c.before));
        numberBefore = manager->actionNumber.load();
        accepted = view->layerClipMask(0, 7, 0, nullptr, nullptr, false, find(QString::fromLatin1(c.item)), c.set,
                                       true, false, c.version);
        after = clips();
        if (manager->actionNumber.load() != numberBefore)
            filed = manager->keys[0].all.back();
    });
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(after, QString::fromLatin1(c.after));
    if (c.records < 0) {
        EXPECT_EQ(filed, nullptr);
        EXPECT_TRUE(waitForToast(kRefusal));
        return;
    }
    ASSERT_NE(filed, nullptr);
    ClipMaskAction record;
    ASSERT_TRUE(filed->visitAction([&](const google::protobuf::Any& a) { return a.UnpackTo(&record); }));
    EXPECT_EQ(record.clipmasklayerinfos_size(), c.records);
    EXPECT_EQ(record.ver(), c.version);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipTable,
    ::testing::Values(
        // Set, by the type below (D) and the item's (A).
        ClipEditCase{"noneOnNoneStartsAStackWithANewGroupId", 0, "d=3/4", "b", true, 1, true, "a=3/5 b=1/5 d=3/4", 2},
        ClipEditCase{"noneOnBaseClipsTheWholeStack", 0, "a=3/2 b=1/2", "a", true, 1, true, "l1=3/2 a=2/2 b=1/2", 2},
        ClipEditCase{"noneAboveATopExtendsTheStack", 0, "l1=3/1 a=1/1", "b", true, 1, true, "l1=3/1 a=2/1 b=1/1", 2},
        ClipEditCase{"aBaseAboveATopMergesTheStacks", 0, "l1=3/1 a=1/1 b=3/2 c=2/2 d=1/2", "b", true, 1, true,
                 "l1=3/1 a=2/1 b=2/1 c=2/1 d=1/1", 4},
        ClipEditCase{"otherPairsChangeNothingButStillRecord", 0, "l1=3/1 a=1/1", "a", true, 1, true, "l1=3/1 a=1/1",
                 0},
        // Release.
        ClipEditCase{"releasingTheMemberAboveTheBaseEmptiesTheStack", 0, "l1=3/1 a=2/1 b=2/1 c=1/1", "a", false, 1,
                 true, "", 4},
        ClipEditCase{"releasingAMiddleMemberMakesTheOneBelowTheTop", 0, "l1=3/1 a=2/1 b=2/1 c=1/1", "b", false, 1,
                 true, "l1=3/1 a=1/1", 3},
        ClipEditCase{"releasingTheTopLeavesTheRest", 0, "l1=3/1 a=2/1 b=1/1", "b", false, 1, true,
                 "l1=3/1 a=1/1", 2},
        ClipEditCase{"releaseWalksStopAtAnotherStack", 0, "l1=3/1 a=1/1 b=3/2 c=1/2", "a", false, 1, true,
                 "b=3/2 c=1/2", 2},
        // The base.
        ClipEditCase{"theBottomItemHasNoBase", 0, "", "l1", true, 1, false, "", -1},
        ClipEditCase{"theBottomItemCannotBeReleasedEither", 0, "l1=3/1", "l1", false, 1, false, "l1=3/1", -1},
        ClipEditCase{"anOldEditCannotClipOntoAGroup", 1, "", "a", true, 0, false, "", -1},
        ClipEditCase{"aNewEditClipsOntoAGroup", 1, "", "a", true, 1, true, "g=3/1 a=1/1", 2},
        ClipEditCase{"anOldEditCountsNoGroupForTheNewId", 1, "g=3/7", "b", true, 0, true, "g=3/7 a=3/1 b=1/1", 2},
        ClipEditCase{"anOldReleaseStopsAtAGroup", 3, "a=3/1 b=2/1 g=2/1 c=1/1", "b", false, 0, true, "g=2/1 c=1/1", 2},
        ClipEditCase{"aNewReleaseWalksOverAGroup", 3, "a=3/1 b=2/1 g=2/1 c=1/1", "b", false, 1, true, "", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerClipTest, TheRecordNamesEachChangeWithItsValuesBeforeAndAfter)
{
    ActionFragment* filed = nullptr;
    bool modified = false;
    onRender([&] {
        setClips("l1=3/1 a=1/1");
        view->modified = false;
        ASSERT_TRUE(view->layerClipMask(0, 7, 3, nullptr, nullptr, false, find("b"), true, true, true, 1));
        modified = view->modified.load();
        filed = manager->keys[0].undo.back();
    });
    EXPECT_TRUE(modified);
    ASSERT_NE(filed, nullptr);
    ASSERT_TRUE(filed->action);
    PaintMsg envelope;
    ASSERT_TRUE(filed->action->UnpackTo(&envelope));
    EXPECT_EQ(envelope.userid(), 7);
    EXPECT_EQ(envelope.frameid(), 3);
    ClipMaskAction record;
    ASSERT_TRUE(envelope.msg().UnpackTo(&record));
    EXPECT_EQ(record.ShortDebugString(),
              "clipMasklayerInfos { layerId: \"a\" oldGroupId: 1 oldType: MASK_TOP newGroupId: 1 newType: MASK_MIDDLE } "
              "clipMasklayerInfos { layerId: \"b\" newGroupId: 1 newType: MASK_TOP } ver: 1");
}

TEST_F(LayerClipTest, WithoutRecordNothingIsFiledOrMarked)
{
    int32_t before = 0;
    int32_t after = -1;
    bool modified = true;
    onRender([&] {
        view->modified = false;
        before = manager->actionNumber.load();
        ASSERT_TRUE(view->layerClipMask(0, 7, 0, nullptr, nullptr, false, find("a"), true, false, false, 1));
        after = manager->actionNumber.load();
        modified = view->modified.load();
        EXPECT_EQ(clips(), "l1=3/1 a=1/1");
    });
    EXPECT_EQ(after, before);
    EXPECT_FALSE(modified);
}

TEST_F(LayerClipTest, TheReplayFormAppliesOldOrNewValuesAndSkipsMissingItems)
{
    ClipMaskAction record;
    auto* change = record.add_clipmasklayerinfos();
    change->set_layerid("a");
    change->set_oldgroupid(2);
    change->set_oldtype(LayerInfo::MASK_TOP);
    change->set_newgroupid(0);
    change->set_newtype(LayerInfo::Mask_NONE);
    change = record.add_clipmasklayerinfos();
    change->set_layerid("gone");
    change->set_oldgroupid(2);
    change->set_oldtype(LayerInfo::MASK_MIDDLE);
    change = record.add_clipmasklayerinfos();
    change->set_layerid("l1");
    change->set_oldgroupid(2);
    change->set_oldtype(LayerInfo::MASK_BOTTOM);
    record.set_ver(1);
    QStringList framesChanged;
    onRender([&] {
        view->legacyFramesOfItemsChanged = [&](const QStringList& ids) { framesChanged << ids; };
        EXPECT_TRUE(view->layerClipMask(0, 7, 0, nullptr, &record, true, nullptr, false, false, false, 1));
        EXPECT_EQ(clips(), "l1=3/2 a=1/2");
        EXPECT_TRUE(view->layerClipMask(0, 7, 0, nullptr, &record, false, nullptr, false, false, false, 1));
        EXPECT_EQ(clips(), "");
        view->legacyFramesOfItemsChanged = nullptr;
    });
    EXPECT_EQ(framesChanged, QStringList({"a", "l1", "a", "l1"}));
}

TEST_F(LayerClipTest, TheReplayFormFilesTheStoredActionAgainWhenAskedToRecord)
{
    ClipMaskAction record;
    auto* change = record.add_clipmasklayerinfos();
    change->set_layerid("a");
    change->set_newgroupid(9);
    change->set_newtype(LayerInfo::MASK_TOP);
    const std::unique_ptr<google::protobuf::Any> packed = orv::action::packActionToAny(record, true, {7, 0, 0});
    ActionFragment* filed = nullptr;
    int timeline = 0;
    onRender([&] {
        view->timelineFramesChanged = [&] { ++timeline; };
        const int32_t before = manager->actionNumber.load();
        EXPECT_TRUE(view->layerClipMask(0, 7, 0, packed.get(), &record, false, nullptr, false, true, false, 1));
        if (manager->actionNumber.load() != before)
            filed = manager->keys[0].all.back();
        view->timelineFramesChanged = nullptr;
    });
    ASSERT_NE(filed, nullptr);
    ASSERT_TRUE(filed->action);
    EXPECT_EQ(filed->action->SerializeAsString(), packed->SerializeAsString());
    EXPECT_EQ(timeline, 1);
}

TEST_F(LayerClipTest, UndoAndRedoOfAClipChangeRestoreEveryNamedItem)
{
    onRender([&] {
        setClips("l1=3/1 a=1/1 b=3/2 c=2/2 d=1/2");
        ASSERT_TRUE(view->layerClipMask(0, 7, 0, nullptr, nullptr, false, find("b"), true, true, false, 1));
    });
    QString state;
    ASSERT_TRUE(undo());
    onRender([&] { state = clips(); });
    EXPECT_EQ(state, "l1=3/1 a=1/1 b=3/2 c=2/2 d=1/2");
    EXPECT_TRUE(waitForToast(QStringLiteral("撤销设置剪贴蒙版")));
    ASSERT_TRUE(redo());
    onRender([&] { state = clips(); });
    EXPECT_EQ(state, "l1=3/1 a=2/1 b=2/1 c=2/1 d=1/1");
    EXPECT_TRUE(waitForToast(QStringLiteral("恢复设置剪贴蒙版")));
}

} // namespace
} // namespace orv::test
