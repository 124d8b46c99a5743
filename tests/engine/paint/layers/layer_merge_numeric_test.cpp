// Merges keep the picture: the composite of the tree after a merge equals the
// composite before it, within rounding.
#include "layer_merge_fixture.h"

#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintEngine.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

constexpr int kTolerance = 2;

struct DownCase {
    const char* name;
    int mode;        // the source's blend mode
    float srcOpacity;
    float dstOpacity;
    int dstMask;     // 0 none, 1 switched on, 2 switched off
    bool srcMask;
    bool clipped;    // the target is the base of the source's clipping stack
    int createVer;
};

class MergeDownNumeric : public MergeViewTest, public ::testing::WithParamInterface<DownCase> {};

TEST_P(MergeDownNumeric, ShowsWhatTheTreeShowedBefore)
{
    const DownCase& c = GetParam();
    LayerOrGroupItem* t = nullptr;
    LayerOrGroupItem* s = nullptr;
    onRender([&] {
        view->draftSettings->createVer = c.createVer;
        showFixtureItems(false);
        LayerOrGroupItem* root = view->context->layerManager->getRootItem(0);
        t = addFilledLayer(QStringLiteral("t"), root, 3, 0xc0d08020u, OrvRect(4, 4, 24, 20));
        s = addFilledLayer(QStringLiteral("s"), root, 4, 0xa02060e0u, OrvRect(12, 8, 32, 24));
        ASSERT_TRUE(t && s);
        t->setOpacity(c.dstOpacity);
        s->setOpacity(c.srcOpacity);
        setBlend(s, c.mode);
        if (c.dstMask) {
            paintMask(t, OrvRect(8, 8, 16, 16), 0x40);
            t->layer->setMaskStopped(c.dstMask == 2);
        }
        if (c.srcMask)
            paintMask(s, OrvRect(16, 12, 28, 20), 0x00);
        if (c.clipped) {
            t->setClipMaskType(LayerInfo::MASK_BOTTOM);
            t->setClipMaskGroupId(1);
            s->setClipMaskType(LayerInfo::MASK_TOP);
            s->setClipMaskGroupId(1);
        }
        view->context->layerManager->setActiveItem(0, s);
    });
    const QByteArray before = composite();
    ASSERT_NE(before.count('\0'), before.size()) << "nothing to compare";
    bool merged = false;
    onRender([&] {
        merged = view->mergeLayerDown(0, 0, 0, nullptr, false, s->layer, nullptr, 49, false, true, false, true, 1);
    });
    ASSERT_TRUE(merged);
    const QByteArray after = composite();
    EXPECT_LE(maxChannelDifference(before, after), kTolerance);
    onRender([&] {
        EXPECT_EQ(item(QStringLiteral("s")), nullptr);
        EXPECT_FALSE(t->layer->hasMask());
        EXPECT_EQ(view->context->layerManager->getActiveItem(0), t);
        // A clipping base keeps its opacity; an ordinary target has it in its pixels.
        EXPECT_FLOAT_EQ(t->getAlpha(), c.clipped ? c.dstOpacity : 1.0f);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MergeDownNumeric,
    ::testing::Values(DownCase{"normal", 0, 0.6f, 1.0f, 0, false, false, 0},
                      DownCase{"normalHalfTarget", 0, 0.5f, 0.5f, 0, false, false, 0},
                      DownCase{"multiply", 1, 0.8f, 0.5f, 0, false, false, 0},
                      DownCase{"screen", 2, 1.0f, 0.7f, 0, false, false, 0},
                      DownCase{"overlay", 7, 0.5f, 1.0f, 0, false, false, 0},
                      DownCase{"difference", 23, 0.9f, 0.6f, 0, false, false, 0},
                      DownCase{"multiplyFirstGeneration", 1, 0.7f, 0.8f, 0, false, false, 5},
                      DownCase{"targetMaskOn", 1, 0.8f, 1.0f, 1, false, false, 0},
                      DownCase{"targetMaskOff", 0, 0.8f, 0.9f, 2, false, false, 0},
                      DownCase{"sourceMask", 2, 0.9f, 1.0f, 0, true, false, 0},
                      DownCase{"clippedOntoBase", 1, 0.8f, 0.5f, 0, false, true, 0},
                      DownCase{"clippedNormal", 0, 0.6f, 0.7f, 0, false, true, 0}),
    [](const ::testing::TestParamInfo<DownCase>& info) { return std::string(info.param.name); });

// Merges of selected items, by record version (1: the first-version
// composition, 3: the tree render).
struct ItemsCase {
    const char* name;
    int version;
    bool wholeGroup;   // g1 alone, else l2 and l3
    int groupMode;
    float groupOpacity;
    bool clipped = false; // l3 clipped onto l2
};

class MergeItemsNumeric : public MergeViewTest, public ::testing::WithParamInterface<ItemsCase> {};

TEST_P(MergeItemsNumeric, ShowsWhatTheTreeShowedBefore)
{
    const ItemsCase& c = GetParam();
    onRender([&] {
        LayerOrGroupItem* g1 = item(QStringLiteral("g1"));
        g1->setBlendMode(c.groupMode);
        g1->setOpacity(c.groupOpacity);
        setBlend(item(QStringLiteral("l3")), 1);
        if (c.clipped) {
            item(QStringLiteral("l2"))->setClipMaskType(LayerInfo::MASK_BOTTOM);
            item(QStringLiteral("l2"))->setClipMaskGroupId(1);
            item(QStringLiteral("l2"))->setOpacity(0.7f);
            item(QStringLiteral("l3"))->setClipMaskType(LayerInfo::MASK_TOP);
            item(QStringLiteral("l3"))->setClipMaskGroupId(1);
        }
        view->context->layerManager->setActiveItem(0, c.wholeGroup ? g1 : item(QStringLiteral("l3")));
    });
    const QByteArray before = composite();
    bool merged = false;
    onRender([&] {
        QList<LayerOrGroupItem*> items;
        if (c.wholeGroup)
            items = {item(QStringLiteral("g1"))};
        else
            items = {item(QStringLiteral("l2")), item(QStringLiteral("l3"))};
        merged = view->mergeItemsV2(0, 0, 0, items, true, false, true, c.version);
    });
    ASSERT_TRUE(merged);
    const QByteArray after = composite();
    EXPECT_LE(maxChannelDifference(before, after), kTolerance);
    onRender([&] {
        LayerOrGroupItem* base = item(QStringLiteral("l2"));
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(item(QStringLiteral("l3")), nullptr);
        EXPECT_EQ(view->context->layerManager->getActiveItem(0), base);
        if (c.wholeGroup) {
            EXPECT_EQ(item(QStringLiteral("g1")), nullptr);
            EXPECT_EQ(base->getBlendType(), c.groupMode == 29 ? 0 : c.groupMode);
        } else {
            EXPECT_EQ(base->getParentId(), QStringLiteral("g1"));
            EXPECT_EQ(base->getBlendType(), 0);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Versions, MergeItemsNumeric,
    ::testing::Values(ItemsCase{"twoLayersRendered", 3, false, 29, 1.0f},
                      ItemsCase{"twoLayersInTranslucentGroupRendered", 3, false, 29, 0.5f},
                      ItemsCase{"twoLayersFirstVersion", 1, false, 29, 0.5f},
                      ItemsCase{"multiplyGroupRendered", 3, true, 1, 0.5f},
                      ItemsCase{"multiplyGroupFirstVersion", 1, true, 1, 0.5f},
                      ItemsCase{"plainGroupRendered", 3, true, 29, 0.6f},
                      ItemsCase{"clippedPairRendered", 3, false, 29, 1.0f, true},
                      ItemsCase{"clippedPairFirstVersion", 1, false, 29, 1.0f, true},
                      ItemsCase{"clippedInsideMultiplyGroupFirstVersion", 1, true, 1, 0.8f, true}),
    [](const ::testing::TestParamInfo<ItemsCase>& info) { return std::string(info.param.name); });

TEST_F(MergeViewTest, FirstVersionMergeKeepsThePictureOfTheSelection)
{
    onRender([&] {
        item(QStringLiteral("l3"))->setOpacity(0.7f);
        view->context->layerManager->setActiveItem(0, item(QStringLiteral("g1")));
    });
    const QByteArray before = composite();
    bool merged = false;
    onRender([&] {
        merged = view->mergeItems(0, 0, 0, {item(QStringLiteral("g1"))}, true, false, true, 0);
    });
    ASSERT_TRUE(merged);
    EXPECT_LE(maxChannelDifference(before, composite()), kTolerance);
    onRender([&] {
        LayerOrGroupItem* base = item(QStringLiteral("l2"));
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(item(QStringLiteral("g1")), nullptr);
        EXPECT_EQ(base->getParentId(), QString());
        EXPECT_FLOAT_EQ(base->getAlpha(), 1.0f);
    });
}

TEST_F(MergeViewTest, FirstVersionMergeLeavesAHiddenLayerOut)
{
    onRender([&] {
        item(QStringLiteral("l3"))->setVisible(false);
        view->context->layerManager->setActiveItem(0, item(QStringLiteral("l4")));
    });
    const QByteArray before = composite();
    bool merged = false;
    onRender([&] {
        merged = view->mergeItems(0, 0, 0, {item(QStringLiteral("l2")), item(QStringLiteral("l3")),
                                            item(QStringLiteral("l4"))},
                                  true, false, true, 0);
    });
    ASSERT_TRUE(merged);
    onRender([&] {
        LayerOrGroupItem* base = item(QStringLiteral("l2"));
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(item(QStringLiteral("l3")), nullptr);
        EXPECT_EQ(item(QStringLiteral("l4")), nullptr);
        // Above the active item's old place, at the root.
        EXPECT_EQ(base->getParentId(), QString());
    });
    EXPECT_LE(maxChannelDifference(before, composite()), kTolerance);
}

} // namespace
} // namespace orv::test

namespace orv::test {
namespace {

// A merge renders into its own target; without a current brush the frame
// into the window stops, but the merge must still keep the picture.
TEST_F(MergeViewTest, RenderedMergeKeepsThePictureWithoutACurrentBrush)
{
    const QByteArray before = composite();
    onRender([&] {
        compositionBrushes.firstOfType[1] = nullptr;
        PaintEngine::getInstance()->brushByKey.clear();
        view->context->layerManager->setActiveItem(0, item(QStringLiteral("l3")));
    });
    bool merged = false;
    onRender([&] {
        merged = view->mergeItemsV2(0, 0, 0, {item(QStringLiteral("l2")), item(QStringLiteral("l3"))}, true, false,
                                    true, 3);
    });
    ASSERT_TRUE(merged);
    EXPECT_LE(maxChannelDifference(before, composite()), kTolerance);
    onRender([&] { EXPECT_FALSE(item(QStringLiteral("l2"))->layer->getCanvasContentRect(false).isEmpty()); });
}

} // namespace
} // namespace orv::test
