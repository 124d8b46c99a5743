#include "GLCapabilities.h"
#include "GLTexture.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "ViewTransform.h"
#include "blend_reference.h"
#include "layer_test_support.h"
#include "shader_test_support.h"

#include <QOpenGLContext>
#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using orv::test::LayerTreeHarness;
using orv::test::Rgba;
using Bytes = std::array<int, 4>;

constexpr int kBlendSide = 16;

class LayerBlendTest : public orv::test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        probeGLCapabilities(QOpenGLContext::currentContext()->extraFunctions());
        view = std::make_unique<ViewTransform>(h.context.get());
        view->init(kBlendSide, kBlendSide, kBlendSide, kBlendSide, 0, 0);
        h.context->viewTransform = view.get();
    }
    void TearDown() override
    {
        gl()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        h.context->viewTransform = nullptr;
    }

    std::unique_ptr<OrvCanvas> canvas(uint32_t argb, int format = 0)
    {
        auto c = std::make_unique<OrvCanvas>(h.context.get());
        c->isMask = format == 2;
        EXPECT_TRUE(c->resize(kBlendSide, kBlendSide, format));
        c->fillColor(argb);
        return c;
    }

    static Bytes at(OrvCanvas& c, int x, int y)
    {
        const QImage rows = orv::test::readTextureRows(*c.texture);
        return orv::test::bytesAt(rows, x, kBlendSide - 1 - y);
    }

    static Rgba rgba(const Bytes& b) { return {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f}; }

    LayerTreeHarness h;
    std::unique_ptr<ViewTransform> view;
};

struct BlendOntoCase {
    const char* name;
    int layerMode;
    bool layerLock;
    int modeArgument;
    int wantMode;
    bool wantLock;
};

// The layer's own mode and lock alpha apply unless a positive mode is given.
TEST_F(LayerBlendTest, BlendOntoUsesTheLayersModeOpacityAndLock)
{
    const BlendOntoCase cases[] = {
        {"own multiply", 1, false, 0, 1, false},
        {"own screen, locked", 2, true, 0, 2, true},
        {"given overlay drops the lock", 2, true, 5, 5, false},
    };
    for (const BlendOntoCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layer* layer = h.layer(QStringLiteral("l%1").arg(c.layerMode * 10 + c.modeArgument))->layer;
        layer->canvas->fillColor(0xFF8040C0u);
        layer->info.set_opacity(0.6f);
        layer->info.set_blendmodel(LayerInfo::BlendMode(c.layerMode));
        layer->info.set_islockalpha(c.layerLock);
        auto target = canvas(0x80406020u);
        auto scratch = canvas(0);
        const Rgba src = rgba(at(*layer->canvas, 3, 3));
        const Rgba dst = rgba(at(*target, 3, 3));
        layer->blendOnto(target.get(), scratch.get(), 1.0f, c.modeArgument, 40, false, false);
        const Rgba scaled{src[0] * 0.6f, src[1] * 0.6f, src[2] * 0.6f, src[3] * 0.6f};
        const Rgba want = orv::test::compositeReference(c.wantMode, scaled, dst, c.wantLock, 3, 3);
        const Bytes got = at(*target, 3, 3);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i] / 255.0f, want[i], 1.0f / 255 + 1e-4f) << "channel " << i;
    }
}

TEST_F(LayerBlendTest, BlendOntoOfTheMaskIgnoresTheLayerOpacity)
{
    Layer* layer = h.layer(QStringLiteral("m"))->layer;
    ASSERT_TRUE(layer->createMask());
    layer->info.set_opacity(0.25f);
    auto target = canvas(0, 2);
    auto scratch = canvas(0, 2);
    layer->blendOnto(target.get(), scratch.get(), 1.0f, 0, 40, false, true);
    EXPECT_NEAR(at(*target, 5, 5)[0], 255, 1);
    // Missing pieces change nothing.
    layer->blendOnto(nullptr, scratch.get(), 1.0f, 0, 40, false, false);
    Layer* bare = Layer::createBare(h.context.get());
    bare->blendOnto(target.get(), scratch.get(), 1.0f, 0, 40, false, false);
    delete bare;
}

TEST_F(LayerBlendTest, FillInverseAlphaOfAnotherLayer)
{
    Layer* self = h.layer(QStringLiteral("self"))->layer;
    Layer* other = h.layer(QStringLiteral("other"))->layer;
    // Alpha rising across the other layer.
    std::vector<uint8_t> pixels(kBlendSide * kBlendSide * 4);
    for (int i = 0; i < kBlendSide * kBlendSide; ++i) {
        const uint8_t a = uint8_t((i % kBlendSide) * 17);
        pixels[size_t(i) * 4] = a / 2;
        pixels[size_t(i) * 4 + 3] = a;
    }
    ASSERT_TRUE(other->canvas->setTextureData(pixels.data(), int64_t(pixels.size()), 0, 0, kBlendSide, kBlendSide));
    self->canvas->fillColor(0xFF00FF00u);
    self->canvas->setModified(false);
    self->fillInverseAlphaOf(*other, true);
    EXPECT_EQ(at(*self->canvas, 4, 4), (Bytes{0, 255, 0, 255}));
    EXPECT_FALSE(self->canvas->isModified());
    self->fillInverseAlphaOf(*other, false);
    for (int x : {0, 5, 15})
        EXPECT_EQ(at(*self->canvas, x, 7), (Bytes{0, 0, 0, 255 - x * 17})) << x;
    EXPECT_TRUE(self->canvas->isModified());
}

} // namespace
