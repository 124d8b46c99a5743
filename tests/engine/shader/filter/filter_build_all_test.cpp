#include "ShaderManager.h"
#include "shader_test_support.h"

namespace orv {
namespace {

class FilterBuildAllTest : public test::ShaderGLTest {};

void expectAllBuilt(const std::vector<Shader*>& programs)
{
    for (Shader* s : programs)
        EXPECT_TRUE(s->isBuilt()) << s->fragmentName().toStdString() << ": " << s->logText().toStdString();
}

// Every filter program compiles and links on this driver, with its lookup
// block found where it has one.
TEST_F(FilterBuildAllTest, EveryFilterProgramBuilds)
{
    ShaderManager& r = *ShaderManager::getInstance();
    const std::vector<Shader*> programs = {
        r.getBrightToTransShader(), r.getColorBalanceShader(), r.getColorElementsShader(), r.getCurveShader(),
        r.getDispersionShader(),    r.getEmbossShader(),       r.getFindEdgeShader(),      r.getGaussianShader(),
        r.getGlitchShader(),        r.getGradientShader(),     r.getGrainShader(),         r.getGridShader(),
        r.getHalftoneColorShader(), r.getLuminanceShader(),    r.getMosaicShader(),        r.getMotionBlurShader(),
        r.getNoiseShader(),         r.getOilShader(),          r.getOppositionShader(),    r.getRadialBlurShader(),
        r.getSharpenShader(),       r.getStrokeOutsideShader()};
    expectAllBuilt(programs);
    EXPECT_EQ(r.getCurveShader(), programs[3]); // one object per class
    EXPECT_NE(r.getCurveShader()->blockIndex(), GL_INVALID_INDEX);
    EXPECT_NE(r.getGradientShader()->blockIndex(), GL_INVALID_INDEX);
    EXPECT_NE(r.getCurveShader()->bufferName(), 0u);
}

TEST_F(FilterBuildAllTest, EveryCompositionAndOverlayProgramBuilds)
{
    ShaderManager& r = *ShaderManager::getInstance();
    expectAllBuilt({r.getBgShader(), r.getBgShader2(), r.getGridLineShader(), r.getPaperShader(),
                 r.getOnionColorShader(), r.getLiquidBlitCacheShader(), r.getPerspGridShader(),
                 r.getPerspLineShader(), r.getPerspCtrlShader(), r.getGradientFillShader(),
                 r.getGradientEditShader(), r.getMirrorShader(), r.getShapeCtrlCircleShader(),
                 r.getEyeDropperShader(), r.getBrushCircleShader(), r.getSelectAreaShader()});
    EXPECT_EQ(r.getBgShader(), r.getBgShader());
}

// Without framebuffer fetch the paper program samples a copy of the picture.
TEST_F(FilterBuildAllTest, PaperProgramBuildsWithoutFramebufferFetch)
{
    const test::DriverFlagsOverride none(false, false, false);
    PaperShader paper;
    EXPECT_TRUE(paper.isBuilt()) << paper.logText().toStdString();
    EXPECT_FALSE(paper.shaderBlend());
    EXPECT_GE(paper.location(9), 0); // "u_texture_pic" is read
}

} // namespace
} // namespace orv
