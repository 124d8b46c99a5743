// The layer count and its limit, the numbering of new items, where new
// layers and groups go and what their insertion records.
#include "undo_fixture.h"

#include "ActionKind.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

const QString kLimit = QStringLiteral("不能再添加图层了");
const QString kFrameLimit = QStringLiteral("添加帧失败，可用图层数不足");

template <class Record>
bool recordOf(const ActionFragment* f, Record* out)
{
    return f && f->action && f->visitAction([out](const google::protobuf::Any& a) { return a.UnpackTo(out); });
}

// Key 0 holds l1 (the fixture's layer); layers and groups are added on the
// render thread.
class LayerInsertTest : public UndoViewTest {
protected:
    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (!HasFatalFailure())
            onRender([this] { manager->ensureCanvasKey(0); });
    }
    void TearDown() override
    {
        OrvGLView::maxLayerCount = 15000;
        UndoViewTest::TearDown();
    }

    LayerManager* layers() { return view->context->layerManager; }
    LayerOrGroupItem* plain(const QString& id, LayerOrGroupItem* parent = nullptr, bool withMask = false)
    {
        NewLayerParams p;
        p.id = id;
        p.parent = parent;
        p.withMask = withMask;
        return layers()->createLayer(p);
    }
    LayerOrGroupItem* group(const QString& id, LayerOrGroupItem* parent = nullptr, bool normalBlend = false,
                            bool withMask = false)
    {
        NewGroupParams p;
        p.id = id;
        p.parent = parent;
        p.index = -1;
        p.groupNormal = !normalBlend;
        p.withMask = withMask;
        return layers()->createGroup(p);
    }
    // Ids of a parent's children, bottom first (the root when null).
    QString childIds(LayerOrGroupItem* parent = nullptr)
    {
        QStringList ids;
        onRender([&] {
            LayerOrGroupItem* p = parent ? parent : layers()->getRootItem(0);
            for (LayerOrGroupItem* child : p->children)
                ids << child->getId();
        });
        return ids.join(' ');
    }
    // Shows a marker toast and waits for it: every toast shown before it has
    // arrived too.
    QStringList toastsSoFar()
    {
        static int serial = 0;
        const QString marker = QStringLiteral("marker %1").arg(++serial);
        onRender([&] { view->showToast(marker); });
        EXPECT_TRUE(waitForToast(marker));
        QStringList out = callback.toasts();
        out.removeIf([](const QString& t) { return t.startsWith("marker "); });
        return out;
    }
    ActionFragment* newestOf(const std::vector<ActionFragment*>& list)
    {
        return list.empty() ? nullptr : list.back();
    }
};

// --- The count ---

TEST_F(LayerInsertTest, LayersCountOneAndMasksAQuarterWhateverTheyHang)
{
    onRender([&] {
        EXPECT_FLOAT_EQ(view->getLayerCount(0, false), 1.f);
        plain("m", nullptr, true);
        EXPECT_FLOAT_EQ(view->getLayerCount(0, false), 2.25f);
        group("gm", nullptr, true, true);
        EXPECT_FLOAT_EQ(view->getLayerCount(0, false), 2.5f);
        // A NORMAL group adds no composition depth.
        EXPECT_FLOAT_EQ(view->getLayerCount(0, true), 2.5f);
    });
}

TEST_F(LayerInsertTest, NestedBlendingGroupsAddTheirDepthAndTheOnionSkinTwo)
{
    onRender([&] {
        LayerOrGroupItem* outer = group("outer");
        LayerOrGroupItem* inner = group("inner", outer);
        plain("x", inner);
        EXPECT_FLOAT_EQ(view->getLayerCount(0, false), 2.f);
        EXPECT_FLOAT_EQ(view->getLayerCount(0, true), 4.f);
        view->onionLayerUnits = [] { return 2.f; };
        EXPECT_FLOAT_EQ(view->getLayerCount(0, false), 4.f);
        EXPECT_FLOAT_EQ(view->getLayerCount(0, true), 6.f);
        view->onionLayerUnits = nullptr;
    });
}

// --- The limit ---

TEST_F(LayerInsertTest, AddingMayNotReachTheMaximumButInsertingAtAPositionMay)
{
    OrvGLView::maxLayerCount = 20;
    onRender([&] {
        for (int i = 2; i <= 19; ++i)
            ASSERT_NE(plain(QStringLiteral("p%1").arg(i)), nullptr);
        ASSERT_FLOAT_EQ(view->getLayerCount(0, true), 19.f);
        EXPECT_EQ(view->addLayer(0, 1, 0, "", false, 1, false, true), nullptr);
        EXPECT_FLOAT_EQ(view->getLayerCount(0, true), 19.f);
        LayerOrGroupItem* root = layers()->getRootItem(0);
        EXPECT_NE(view->insertLayerAt(0, 1, 0, "at", root, 0, false, false, false, 1, false, true), nullptr);
        EXPECT_FLOAT_EQ(view->getLayerCount(0, true), 20.f);
        EXPECT_EQ(view->insertLayerAt(0, 1, 0, "over", root, 0, false, false, false, 1, false, true), nullptr);
        // Without the check the position insert is not limited.
        EXPECT_NE(view->insertLayerAt(0, 1, 0, "free", root, 0, false, false, false, 1, false, false), nullptr);
    });
    EXPECT_EQ(toastsSoFar(), QStringList({kLimit, kLimit}));
}

TEST_F(LayerInsertTest, AMaskCountsAgainstTheLimitOfANewLayer)
{
    OrvGLView::maxLayerCount = 3;
    onRender([&] {
        plain("p2");
        LayerOrGroupItem* root = layers()->getRootItem(0);
        // 2 + 1.25 > 3, while 2 + 1 = 3 is allowed.
        EXPECT_EQ(view->insertLayerAt(0, 1, 0, "m", root, 0, false, false, false, 1, true, true), nullptr);
        EXPECT_NE(view->insertLayerAt(0, 1, 0, "n", root, 0, false, false, false, 1, false, true), nullptr);
    });
}

struct ToastCase {
    const char* name;
    bool frameEdit;
    bool quiet;
    const char* toast; // null: none
};

class LayerLimitToast : public LayerInsertTest, public ::testing::WithParamInterface<ToastCase> {};

TEST_P(LayerLimitToast, TheFrameEditFlagsChooseTheRefusalText)
{
    const ToastCase& c = GetParam();
    OrvGLView::maxLayerCount = 2;
    bool refused = false;
    onRender([&] {
        view->frameEditInProgress = c.frameEdit;
        view->quietFrameEdit = c.quiet;
        refused = view->addLayer(0, 1, 0, "", false, 1, false, true) == nullptr;
        view->frameEditInProgress = false;
        view->quietFrameEdit = false;
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(toastsSoFar(), c.toast ? QStringList{QString::fromUtf8(c.toast)} : QStringList{});
    EXPECT_EQ(childIds(), "l1");
}

INSTANTIATE_TEST_SUITE_P(Flags, LayerLimitToast,
                         ::testing::Values(ToastCase{"plain", false, false, "不能再添加图层了"},
                                           ToastCase{"plainQuietIgnored", false, true, "不能再添加图层了"},
                                           ToastCase{"frameEdit", true, false, "添加帧失败，可用图层数不足"},
                                           ToastCase{"quietFrameEdit", true, true, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerInsertTest, ADraftOpenedForReplayIsNeverRefused)
{
    OrvGLView::maxLayerCount = 1;
    for (int kind : {3, 4}) {
        SCOPED_TRACE(kind);
        onRender([&] {
            view->draftKind = kind;
            EXPECT_NE(view->addLayer(0, 1, 0, "", false, 1, false, true), nullptr);
            EXPECT_NE(view->insertLayerAt(0, 1, 0, "", nullptr, 0, false, false, false, 1, true, true), nullptr);
        });
    }
    onRender([&] {
        view->draftKind = 0;
        EXPECT_EQ(view->addLayer(0, 1, 0, "", false, 1, false, true), nullptr);
    });
}

// --- Numbers ---

TEST_F(LayerInsertTest, NewLayersAndGroupsAreNumberedOnAboveTheirOwnKind)
{
    onRender([&] {
        layer->layer->info.set_layerno(7);
        LayerOrGroupItem* g = group("g");
        g->group->info.set_layerno(3);
        LayerOrGroupItem* newLayer = view->insertLayer(0, 1, 0, "n", nullptr, layer, false, false, false, 1, false, true);
        ASSERT_NE(newLayer, nullptr);
        EXPECT_EQ(newLayer->getLayerInfo().layerno(), 8);
        LayerOrGroupItem* newGroup = view->insertGroup(0, 1, 0, "h", nullptr, g, false, false, false, 1, false);
        ASSERT_NE(newGroup, nullptr);
        EXPECT_EQ(newGroup->getLayerInfo().layerno(), 4);
        EXPECT_EQ(newGroup->layer->info.layerno(), 4);
        // The first group of a key is number 1.
        LayerOrGroupItem* other = view->insertGroup(1, 1, 0, "k1", nullptr, nullptr, false, false, false, 1, false);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->getLayerInfo().layerno(), 1);
    });
}

// --- Positions ---

TEST_F(LayerInsertTest, ANewLayerGoesAboveTheActiveLayerOrIntoTheActiveExpandedGroup)
{
    LayerOrGroupItem* empty = nullptr;
    LayerOrGroupItem* closed = nullptr;
    onRender([&] {
        empty = group("empty");
        closed = group("closed");
        plain("inside", closed);
        closed->setIsExpanded(false);
        layers()->setActiveItem(0, layer);
        ASSERT_NE(view->addLayer(0, 1, 0, "a", false, 1, false, true), nullptr);
        layers()->setActiveItem(0, empty);
        ASSERT_NE(view->addLayer(0, 1, 0, "b", false, 1, false, true), nullptr);
        layers()->setActiveItem(0, closed);
        ASSERT_NE(view->addLayer(0, 1, 0, "c", false, 1, false, true), nullptr);
        EXPECT_EQ(layers()->getActiveItem(0)->getId(), "c");
    });
    EXPECT_EQ(childIds(), "l1 a empty closed c");
    EXPECT_EQ(childIds(empty), "b");
    EXPECT_EQ(childIds(closed), "inside");
    onRender([&] {
        // An expanded group with children: above its topmost child.
        closed->setIsExpanded(true);
        layers()->setActiveItem(0, closed);
        ASSERT_NE(view->addLayer(0, 1, 0, "d", false, 1, false, true), nullptr);
    });
    EXPECT_EQ(childIds(closed), "inside d");
}

TEST_F(LayerInsertTest, ANewGroupGoesAboveTheActiveItemInItsParent)
{
    LayerOrGroupItem* g = nullptr;
    onRender([&] {
        g = group("g");
        plain("x", g);
        layers()->setActiveItemById(0, "x");
        ASSERT_NE(view->addGroup(0, 1, 0, "h", false, false, false), nullptr);
        EXPECT_EQ(layers()->getActiveItem(0)->getId(), "h");
    });
    EXPECT_EQ(childIds(), "l1 g");
    EXPECT_EQ(childIds(g), "x h");
}

TEST_F(LayerInsertTest, AnIdAlreadyInTheTreeGivesBackTheExistingLayer)
{
    onRender([&] {
        LayerOrGroupItem* again =
            view->insertLayerByIds(0, 1, 0, "l1", "", "", false, false, false, 1, false);
        EXPECT_EQ(again, layer);
    });
    EXPECT_EQ(childIds(), "l1");
}

TEST_F(LayerInsertTest, ByIdsAMissingParentMeansTheRootAndAnAnchorGivesItsParent)
{
    LayerOrGroupItem* g = nullptr;
    onRender([&] {
        g = group("g");
        plain("x", g);
        ASSERT_NE(view->insertLayerByIds(0, 1, 0, "a", "", "x", false, false, false, 1, false), nullptr);
        ASSERT_NE(view->insertLayerByIds(0, 1, 0, "b", "gone", "", false, false, false, 1, false), nullptr);
        ASSERT_NE(view->insertLayerNextTo(0, 1, 0, "c", nullptr, "l1", false, false, false, 1, false), nullptr);
        ASSERT_NE(view->insertGroupAt(0, 1, 0, "h", g, 1, false, false, false, false), nullptr);
        ASSERT_NE(view->insertGroupAt(0, 1, 0, "top", nullptr, 99, false, false, false, false), nullptr);
    });
    EXPECT_EQ(childIds(), "top b l1 c g");
    EXPECT_EQ(childIds(g), "x h a");
}

// --- Clipping around new items ---

TEST_F(LayerInsertTest, ALayerAboveAClippedMemberJoinsItsStack)
{
    onRender([&] {
        LayerOrGroupItem* top = plain("t");
        layer->setClipMaskType(LayerInfo::MASK_BOTTOM);
        layer->setClipMaskGroupId(4);
        top->setClipMaskType(LayerInfo::MASK_TOP);
        top->setClipMaskGroupId(4);
        LayerOrGroupItem* made = view->insertLayer(0, 1, 0, "n", nullptr, layer, false, false, false, 1, false, true);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getClipMask(), LayerInfo::MASK_MIDDLE);
        EXPECT_EQ(made->getClipMaskGroupId(), 4);
    });
}

TEST_F(LayerInsertTest, AnOldGroupCutsTheStackWhileANewOneJoinsIt)
{
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        ActionFragment* step = nullptr;
        QString clips;
        onRender([&] {
            LayerOrGroupItem* mid = plain(QStringLiteral("mid%1").arg(version));
            LayerOrGroupItem* top = plain(QStringLiteral("top%1").arg(version));
            LayerOrGroupItem* base = plain(QStringLiteral("base%1").arg(version));
            layers()->moveItem(base, layers()->getRootItem(0), layers()->indexInParent(mid));
            base->setClipMaskType(LayerInfo::MASK_BOTTOM);
            mid->setClipMaskType(LayerInfo::MASK_MIDDLE);
            top->setClipMaskType(LayerInfo::MASK_TOP);
            for (LayerOrGroupItem* i : {base, mid, top})
                i->setClipMaskGroupId(5 + version);
            LayerOrGroupItem* made = view->insertGroup(0, 1, 0, QStringLiteral("g%1").arg(version), nullptr, mid,
                                                       false, true, false, version, false);
            ASSERT_NE(made, nullptr);
            for (LayerOrGroupItem* i : {base, mid, made, top})
                clips += QStringLiteral("%1 %2/%3; ").arg(i->getId()).arg(i->getClipMask()).arg(i->getClipMaskGroupId());
            step = newestOf(manager->keys[0].undo);
        });
        AddGroupAction record;
        ASSERT_TRUE(recordOf(step, &record));
        if (version == 0) {
            EXPECT_EQ(clips, "base0 3/5; mid0 1/5; g0 0/0; top0 0/0; ");
            EXPECT_EQ(record.clipmasklayerinfos_size(), 3);
            EXPECT_EQ(record.clipmasklayerinfos(1).ShortDebugString(),
                      "layerId: \"mid0\" oldGroupId: 5 oldType: MASK_MIDDLE newGroupId: 5 newType: MASK_TOP");
            EXPECT_EQ(record.clipmasklayerinfos(2).ShortDebugString(),
                      "layerId: \"top0\" oldGroupId: 5 oldType: MASK_TOP");
        } else {
            EXPECT_EQ(clips, "base1 3/6; mid1 2/6; g1 2/6; top1 1/6; ");
            EXPECT_EQ(record.ver(), 1);
            EXPECT_EQ(record.srcid(), "mid1");
        }
    }
}

// --- What the insertion records ---

TEST_F(LayerInsertTest, AddingALayerRecordsItsPlaceAndMarksTheDraftModified)
{
    LayerOrGroupItem* g = nullptr;
    ActionFragment* step = nullptr;
    onRender([&] {
        g = group("g");
        plain("x", g);
        layers()->setActiveItemById(0, "x");
        view->modified = false;
        ASSERT_NE(view->addLayer(0, 7, 0, "n", true, 1, false, true), nullptr);
        step = newestOf(manager->keys[0].undo);
    });
    AddLayerAction record;
    ASSERT_TRUE(recordOf(step, &record));
    EXPECT_EQ(record.ShortDebugString(), "layerId: \"n\" srcLayerId: \"x\" parentId: \"g\" ver: 1");
    EXPECT_TRUE(view->modified.load());
}

TEST_F(LayerInsertTest, TheFirstLayerOfANewCanvasIsRecordedButCannotBeUndone)
{
    onRender([&] {
        layers()->deleteItem(layer);
        layer = nullptr;
        view->modified = false;
        ASSERT_NE(view->addLayer(0, 1, 0, "first", false, 1, false, true), nullptr);
    });
    EXPECT_FALSE(view->modified.load());
    onRender([&] {
        EXPECT_TRUE(manager->keys[0].undo.empty());
        AddLayerAction record;
        ASSERT_TRUE(recordOf(newestOf(manager->keys[0].notUndoable), &record));
        EXPECT_EQ(record.layerid(), "first");
        ASSERT_NE(view->addLayer(0, 1, 0, "second", false, 1, false, true), nullptr);
        ASSERT_TRUE(recordOf(newestOf(manager->keys[0].undo), &record));
        EXPECT_EQ(record.layerid(), "second");
    });
    EXPECT_TRUE(view->modified.load());
}

TEST_F(LayerInsertTest, WithoutRecordNothingIsFiled)
{
    int32_t before = 0;
    int32_t after = -1;
    onRender([&] {
        before = manager->actionNumber.load();
        view->insertLayer(0, 1, 0, "a", nullptr, layer, true, false, false, 1, false, true);
        view->insertGroup(0, 1, 0, "b", nullptr, layer, true, false, false, 1, false);
        after = manager->actionNumber.load();
    });
    EXPECT_EQ(after, before);
}

TEST_F(LayerInsertTest, AddingAGroupWithoutAnActiveItemIsRefusedUnlessAllowed)
{
    bool hasActive = true;
    onRender([&] {
        layers()->deleteItem(layer);
        layer = nullptr;
        layers()->setActiveItem(0, nullptr);
        hasActive = layers()->getActiveItem(0) != nullptr;
    });
    if (hasActive)
        GTEST_SKIP() << "the layer manager always finds an active item";
    LayerOrGroupItem* refused = nullptr;
    LayerOrGroupItem* allowed = nullptr;
    onRender([&] {
        refused = view->addGroup(0, 1, 0, "g", false, false, false);
        allowed = view->addGroup(0, 1, 0, "g", false, false, true);
    });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(allowed, nullptr);
    EXPECT_EQ(childIds(), "g");
}

} // namespace
} // namespace orv::test
