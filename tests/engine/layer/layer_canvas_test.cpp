#include "GLTexture.h"
#include "Layer.h"
#include "LayerBlendInfo.h"
#include "LayerGroup.h"
#include "OrvCanvas.h"
#include "gl_fixture.h"
#include "layer_test_support.h"

#include <gtest/gtest.h>

namespace {

using orv::test::LayerTreeHarness;

class LayerCanvasTest : public orv::test::GLTest {
protected:
    LayerTreeHarness h;
};

TEST_F(LayerCanvasTest, MaskIsCreatedOnceAtThePixelSizeRevealingEverything)
{
    LayerOrGroupItem* item = h.layer("l");
    Layer* layer = item->layer;
    EXPECT_EQ(layer->getMaskTextureId(), -1);
    ASSERT_TRUE(layer->createMask());
    EXPECT_FALSE(layer->createMask());
    EXPECT_EQ(layer->maskCanvas->texture->width(), 16);
    EXPECT_EQ(layer->maskCanvas->pixelAt(3, 3, false) >> 16 & 0xFF, 0xFFu);
    EXPECT_TRUE(item->getHasMask());
    EXPECT_TRUE(item->getIsMaskOpened());
    layer->setMaskStopped(true);
    EXPECT_FALSE(item->getIsMaskOpened());
    EXPECT_TRUE(layer->deleteMask());
    EXPECT_FALSE(layer->info.maskcreated());
    EXPECT_TRUE(item->getIsMaskOpened());
}

TEST_F(LayerCanvasTest, ResizeToANewSizeRefillsTheMask)
{
    NewLayerParams p;
    p.id = QStringLiteral("l");
    p.withMask = true;
    Layer* layer = h.manager->createLayer(p)->layer;
    layer->maskCanvas->fillColor(0);
    EXPECT_EQ(layer->maskCanvas->pixelAt(1, 1, false) >> 16 & 0xFF, 0u);
    ASSERT_TRUE(layer->resize(16, 16, 0)); // same size keeps the mask
    EXPECT_EQ(layer->maskCanvas->pixelAt(1, 1, false) >> 16 & 0xFF, 0u);
    ASSERT_TRUE(layer->resize(24, 20, 0));
    EXPECT_EQ(layer->getWidth(), 24);
    EXPECT_EQ(layer->maskCanvas->texture->height(), 20);
    EXPECT_EQ(layer->maskCanvas->pixelAt(1, 1, false) >> 16 & 0xFF, 0xFFu);
}

TEST_F(LayerCanvasTest, FailedCanvasAllocationGivesNoLayer)
{
    h.state.width = 1 << 20; // beyond any texture limit
    EXPECT_EQ(h.layer("huge"), nullptr);
    EXPECT_EQ(h.find("huge"), nullptr);
}

TEST_F(LayerCanvasTest, PixelIsMaskedWhileTheMaskIsOn)
{
    Layer* layer = h.layer("l")->layer;
    layer->canvas->fillColor(0xFF00FF00u);
    EXPECT_EQ(layer->pixelAt(2, 2), 0xFF00FF00u);
    ASSERT_TRUE(layer->createMask()); // reveals everything
    EXPECT_EQ(layer->pixelAt(2, 2), 0xFF00FF00u);
    layer->maskCanvas->fillColor(0);
    EXPECT_EQ(layer->pixelAt(2, 2), 0u);
    layer->setMaskStopped(true);
    EXPECT_EQ(layer->pixelAt(2, 2), 0xFF00FF00u);
}

TEST_F(LayerCanvasTest, FlipAllTogglesOneAxisOfEveryNode)
{
    LayerOrGroupItem* g = h.group("g");
    LayerOrGroupItem* l = h.layer("l", g);
    l->layer->canvas->fillColor(0xFF0000FFu);
    OrvCanvas scratch(h.context.get());
    scratch.resize(16, 16, 0);
    h.manager->flipAll(0, scratch, false);
    for (LayerOrGroupItem* item : {g, l}) {
        EXPECT_TRUE(item->getLayerInfo().flipx());
        EXPECT_FALSE(item->getLayerInfo().flipy());
    }
    EXPECT_EQ(l->layer->pixelAt(0, 0), 0xFF0000FFu);
}

TEST_F(LayerCanvasTest, BlendInfoOfAGroupUsesTheGroupMask)
{
    NewGroupParams p;
    p.id = QStringLiteral("g");
    p.withMask = true;
    LayerOrGroupItem* g = h.manager->createGroup(p);
    Layer* target = h.layer("t")->layer;
    const LayerBlendInfo info = LayerBlendInfo::fromItem(*g, *target);
    EXPECT_EQ(info.blendMode, LayerInfo::GROUP_NORMAL);
    EXPECT_EQ(info.textureId, target->getTextureId());
    EXPECT_TRUE(info.maskEnabled);
    EXPECT_TRUE(info.maskEditing);
    EXPECT_GT(info.maskTextureId, 0);
    EXPECT_EQ(info.width, 16);
}

TEST_F(LayerCanvasTest, ResetSizeResizesTheCanvasBeingEdited)
{
    NewLayerParams p;
    p.id = QStringLiteral("masked");
    p.withMask = true;
    Layer* masked = h.manager->createLayer(p)->layer;
    Layer* plain = h.layer("plain")->layer;
    masked->setMaskEditing(true);
    h.manager->resetSize(20, 24);
    EXPECT_EQ(plain->getWidth(), 20);
    EXPECT_EQ(plain->getHeight(), 24);
    EXPECT_EQ(masked->getWidth(), 16);
    EXPECT_EQ(masked->maskCanvas->texture->height(), 24);
}

TEST_F(LayerCanvasTest, SaveMarksTouchMasksOnly)
{
    NewLayerParams lp;
    lp.id = QStringLiteral("l");
    lp.withMask = true;
    Layer* layer = h.manager->createLayer(lp)->layer;
    NewGroupParams gp;
    gp.id = QStringLiteral("g");
    gp.withMask = true;
    LayerOrGroupItem* group = h.manager->createGroup(gp);
    for (OrvCanvas* canvas : {layer->canvas, layer->maskCanvas, group->getGroupMaskCanvas()})
        canvas->setModified(false);
    h.manager->setAllLayerNeedSave();
    EXPECT_TRUE(layer->isCanvasModified(true));
    EXPECT_FALSE(layer->isCanvasModified(false));
    EXPECT_TRUE(group->getGroupMaskCanvas()->isModified());
}

} // namespace
