#include "ShaderManager.h"
#include "shader_test_support.h"

namespace orv {
namespace {

class ShaderBuildAllTest : public test::ShaderGLTest {};

void expectBuilt(const Shader* shader, const QString& what)
{
    EXPECT_TRUE(shader->isBuilt()) << what.toStdString() << ": " << shader->logText().toStdString();
}

// Every program the registry can hand out, in every variant.
TEST_F(ShaderBuildAllTest, EveryRegistryProgramAndVariantBuilds)
{
    ShaderManager& registry = *ShaderManager::getInstance();
    expectBuilt(registry.getControllerShader(), "controller");
    expectBuilt(registry.getBlendShader2(), "blend2");
    expectBuilt(registry.getBlendSIShader(), "blendSI");
    expectBuilt(registry.getSelectionShader(), "selection");
    expectBuilt(registry.getLayerToSelAreaShader(), "layerToSelArea");
    expectBuilt(registry.getStencilShader(), "stencil");
    expectBuilt(registry.getColorDiffShader(), "colorDiff");
    expectBuilt(registry.getBlitAlpShader(), "blitAlp");
    expectBuilt(registry.getBlitWithoutMaskShader(), "blitWithoutMask");
    expectBuilt(registry.getFilterTexShader(), "filterTex");
    expectBuilt(registry.getColorShader(), "color");
    expectBuilt(registry.getDotLineShader(), "dotLine");
    expectBuilt(registry.getPerspColorShader(), "perspColor");
    expectBuilt(registry.getPerspMainLineShader(), "perspMainLine");
    EXPECT_EQ(registry.allPrograms().size(), 14u);

    for (int mode = -1; mode <= 30; ++mode)
        expectBuilt(registry.getBlendShader(mode), QStringLiteral("blend %1").arg(mode));
    for (int mode = 0; mode <= 28; ++mode)
        for (bool through : {false, true})
            for (bool plain : {false, true})
                expectBuilt(registry.getBlendV2Layer(mode, through, plain),
                            QStringLiteral("layer %1 %2 %3").arg(mode).arg(through).arg(plain));
    EXPECT_EQ(registry.blendLayerVariantCount(), 116u);

    for (int bits = 0; bits < 256; ++bits) {
        ShaderManager::BlitSwitches s;
        s.colorSpaceTransform = bits & 1;
        s.antiAliasing = bits & 2;
        s.highQuality = bits & 4;
        s.selectionMask = bits & 8;
        s.renderRadius = bits & 16;
        s.greyColor = bits & 32;
        s.sampleType = bits & 64 ? 0 : 2;
        s.nearest = bits & 128;
        expectBuilt(registry.getBlitShader(s), QStringLiteral("blit %1").arg(bits));
    }
    ShaderManager::BlitSwitches plain;
    plain.plain = true;
    expectBuilt(registry.getBlitShader(plain), QStringLiteral("blit plain"));
    EXPECT_EQ(registry.blitVariantCount(), 257u);
}

// The programs that read the destination themselves, on drivers without
// framebuffer fetch: they sample the destination instead.
TEST_F(ShaderBuildAllTest, DestinationReadingProgramsBuildForOtherDrivers)
{
    const test::DriverFlagsOverride none(false, false, false);
    expectBuilt(std::make_unique<BlendShader2>().get(), "blend2 sampled");
    expectBuilt(std::make_unique<BlendSIShader>().get(), "blendSI sampled");
    expectBuilt(std::make_unique<StencilShader>().get(), "stencil sampled");
    expectBuilt(std::make_unique<ColorDiffShader>().get(), "colorDiff sampled");
    for (int mode = 0; mode <= 10; ++mode)
        expectBuilt(std::make_unique<BlendShader>(mode).get(), QStringLiteral("blend %1 sampled").arg(mode));
}

} // namespace
} // namespace orv
