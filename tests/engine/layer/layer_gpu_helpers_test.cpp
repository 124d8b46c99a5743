#include "GLTexture.h"
#include "Layer.h"
#include "LayerCompositor.h"
#include "LayerGroup.h"
#include "OrvCanvas.h"
#include "ViewTransform.h"
#include "layer_test_support.h"
#include "shader_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using orv::test::LayerTreeHarness;

class LayerGpuHelpersTest : public orv::test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        view = std::make_unique<ViewTransform>(h.context.get());
        view->init(16, 16, 16, 16, 0, 0);
        h.context->viewTransform = view.get();
    }
    void TearDown() override
    {
        gl()->glDisable(GL_BLEND);
        gl()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        h.context->viewTransform = nullptr;
    }

    std::unique_ptr<OrvCanvas> makeCanvas(int w, int height)
    {
        auto canvas = std::make_unique<OrvCanvas>(h.context.get());
        EXPECT_TRUE(canvas->resize(w, height, 0));
        return canvas;
    }

    static GLint minFilter(const OrvCanvas* canvas)
    {
        GLint value = 0;
        gl()->glBindTexture(GL_TEXTURE_2D, canvas->texture->name());
        gl()->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        gl()->glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }

    LayerTreeHarness h;
    std::unique_ptr<ViewTransform> view;
};

TEST_F(LayerGpuHelpersTest, CopyCanvasReplacesPixelsUnfilteredAndTakesTheContentRect)
{
    // An 8 x 8 checkerboard of opaque red and half-transparent green drawn
    // over 16 x 16: unfiltered sampling keeps every 2 x 2 block one colour.
    auto source = makeCanvas(8, 8);
    std::vector<uint8_t> pixels(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        const bool red = (i % 8 + i / 8) % 2 == 0;
        const uint8_t rgba[4] = {uint8_t(red ? 255 : 0), uint8_t(red ? 0 : 128), 0, uint8_t(red ? 255 : 128)};
        std::copy(rgba, rgba + 4, pixels.begin() + i * 4);
    }
    ASSERT_TRUE(source->setTextureData(pixels.data(), int64_t(pixels.size()), 0, 0, 8, 8));
    source->contentRect.set(2, 3, 10, 12);
    auto target = makeCanvas(16, 16);
    target->fillColor(0xFF0000FFu);
    target->setModified(false);

    h.manager->copyCanvas(source.get(), target.get());

    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint32_t expected = source->pixelAt(x / 2, y / 2, false);
            ASSERT_TRUE(expected == 0xFFFF0000u || expected == 0x80008000u) << expected;
            ASSERT_EQ(target->pixelAt(x, y, false), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(target->contentRect.left, 2);
    EXPECT_EQ(target->contentRect.bottom, 12);
    EXPECT_TRUE(target->isModified());
    EXPECT_EQ(minFilter(source.get()), GL_LINEAR);
}

TEST_F(LayerGpuHelpersTest, CopyWithoutSourceLeavesTheTargetUntouched)
{
    auto target = makeCanvas(16, 16);
    target->fillColor(0xFF0000FFu);
    target->contentRect.set(1, 1, 4, 4);
    target->setModified(false);
    h.manager->copyCanvas(nullptr, target.get());
    EXPECT_EQ(target->pixelAt(5, 5, false), 0xFF0000FFu);
    EXPECT_EQ(target->contentRect.right, 4);
    EXPECT_FALSE(target->isModified());
}

TEST_F(LayerGpuHelpersTest, CopyLayerContentCopiesPixelsOrMasks)
{
    NewLayerParams p;
    p.withMask = true;
    p.id = QStringLiteral("s");
    Layer* source = h.manager->createLayer(p)->layer;
    p.id = QStringLiteral("t");
    Layer* target = h.manager->createLayer(p)->layer;
    source->canvas->fillColor(0xFF00FF00u);
    source->maskCanvas->fillColor(0x00000000u);

    h.manager->copyLayerContent(source, target, true);
    EXPECT_EQ(target->maskCanvas->pixelAt(3, 3, false) >> 16 & 0xFF, 0u);
    EXPECT_EQ(target->canvas->pixelAt(3, 3, false), 0u);

    h.manager->copyLayerContent(source, target, false);
    EXPECT_EQ(target->canvas->pixelAt(3, 3, false), 0xFF00FF00u);
}

TEST_F(LayerGpuHelpersTest, CopyCanvasRectCopiesOnlyTheRectangle)
{
    auto source = makeCanvas(16, 16);
    auto target = makeCanvas(16, 16);
    source->fillColor(0xFFFFFFFFu);
    target->fillColor(0xFF000000u);
    // GL rectangle x 4..8, y 0..2: canvas columns 4..7 of the bottom two rows.
    h.manager->copyCanvasRect(target.get(), source.get(), 4, 0, 8, 2);
    EXPECT_EQ(target->pixelAt(4, 15, false), 0xFFFFFFFFu);
    EXPECT_EQ(target->pixelAt(7, 14, false), 0xFFFFFFFFu);
    EXPECT_EQ(target->pixelAt(3, 15, false), 0xFF000000u);
    EXPECT_EQ(target->pixelAt(4, 13, false), 0xFF000000u);
}

TEST_F(LayerGpuHelpersTest, NearestFilteringSwitchesAndRestoresEveryTexture)
{
    NewLayerParams lp;
    lp.id = QStringLiteral("l");
    lp.withMask = true;
    LayerOrGroupItem* layer = h.manager->createLayer(lp);
    NewGroupParams gp;
    gp.id = QStringLiteral("g");
    gp.withMask = true;
    LayerOrGroupItem* group = h.manager->createGroup(gp);
    ASSERT_NE(group->getGroupMaskCanvas(), nullptr);
    auto extra = makeCanvas(4, 4);
    const std::vector<OrvCanvas*> canvases = {layer->getLayerCanvas(false), layer->getLayerCanvas(true),
                                              group->getGroupMaskCanvas(), extra.get()};

    h.manager->compositor->setNearestFiltering({layer, group}, extra.get(), nullptr, true);
    for (OrvCanvas* canvas : canvases)
        EXPECT_EQ(minFilter(canvas), GL_NEAREST);
    h.manager->compositor->setNearestFiltering({layer, group}, extra.get(), nullptr, false);
    for (OrvCanvas* canvas : canvases)
        EXPECT_EQ(minFilter(canvas), GL_LINEAR);
}

TEST_F(LayerGpuHelpersTest, ResizeToCanvasSizeUsesTheDraftSize)
{
    h.state.width = 12;
    h.state.height = 7;
    auto canvas = makeCanvas(4, 4);
    ASSERT_TRUE(h.manager->compositor->resizeToCanvasSize(canvas.get()));
    EXPECT_EQ(canvas->width(), 12);
    EXPECT_EQ(canvas->height(), 7);
    EXPECT_EQ(canvas->format(), 0);
}

TEST_F(LayerGpuHelpersTest, ClipGroupCompletenessAndIsolation)
{
    LayerOrGroupItem* layer = h.layer("l");
    LayerOrGroupItem* plain = h.group("plain");
    plain->setBlendMode(0);
    LayerOrGroupItem* normal = h.group("normal"); // GROUP_NORMAL
    for (LayerOrGroupItem* node : {layer, plain}) {
        node->setClipMaskType(3);
        node->setClipMaskGroupId(7);
    }
    const MergeClipGroups empty;
    const MergeClipGroups whole{{7, QVector4D(1, 1, 0, 0)}};
    const MergeClipGroups noTop{{7, QVector4D(1, 0, 0, 0)}};
    const MergeClipGroups other{{8, QVector4D(1, 1, 0, 0)}};
    struct Case {
        LayerOrGroupItem* node;
        const MergeClipGroups* table;
        bool complete, clippedGroup, isolated;
    };
    const std::vector<Case> cases = {
        {layer, nullptr, true, false, false}, {layer, &empty, false, false, false},
        {plain, nullptr, true, true, true},   {plain, &whole, true, true, true},
        {plain, &noTop, false, false, false}, {plain, &other, false, false, false},
        {normal, &empty, false, false, true}, {nullptr, nullptr, false, false, false},
    };
    LayerCompositor& c = *h.manager->compositor;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        EXPECT_EQ(c.isClipGroupComplete(k.node, k.table), k.complete) << "case " << i;
        EXPECT_EQ(c.isCompleteClippedGroup(k.node, k.table), k.clippedGroup) << "case " << i;
        EXPECT_EQ(c.isIsolatedGroup(k.node, k.table), k.isolated) << "case " << i;
    }
}

} // namespace
