#include "DrawModel.pb.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "layer_test_support.h"
#include "shader_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PaintParamsTest : public orv::test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        params = std::make_unique<PaintParams>(h.context.get());
        params->canvasWidth = 8;
        params->canvasHeight = 8;
        params->canvasKey = 3;
    }

    orv::test::LayerTreeHarness h;
    std::unique_ptr<PaintParams> params;
};

TEST_F(PaintParamsTest, GetAssistInsertsAnEmptyEntryForAnUnknownId)
{
    EXPECT_EQ(params->getAssist(7), nullptr);
    ASSERT_TRUE(params->assists.contains(7));
    EXPECT_EQ(params->assists.value(7), nullptr);

    auto* assist = new RenderAssist;
    params->assists.insert(2, assist);
    EXPECT_EQ(params->getAssist(2), assist);
    CorePaintParams& core = *params;
    EXPECT_EQ(core.getAssist(2), assist);
    delete assist;
}

TEST_F(PaintParamsTest, TempLayersWorkAsAStack)
{
    Layer* first = params->acquireTempLayer();
    Layer* second = params->acquireTempLayer();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->getWidth(), 8);
    EXPECT_EQ(first->getHeight(), 8);
    EXPECT_EQ(first->info.mpkey(), 3);
    EXPECT_EQ(params->peekTempLayer(), first);
    EXPECT_TRUE(params->isTempLayer(second));

    params->releaseTempLayer();
    params->releaseTempLayer();
    EXPECT_EQ(params->peekTempLayer(), nullptr);
    EXPECT_EQ(params->acquireTempLayer(), first);
    EXPECT_EQ(params->tempLayers.size(), 2);
}

TEST_F(PaintParamsTest, AcquiredLayerTakesTheCurrentCanvasSize)
{
    Layer* layer = params->acquireTempLayer();
    params->releaseTempLayer();
    params->canvasWidth = 12;
    params->canvasHeight = 5;
    EXPECT_EQ(params->acquireTempLayer(), layer);
    EXPECT_EQ(layer->getWidth(), 12);
    EXPECT_EQ(layer->getHeight(), 5);
}

TEST_F(PaintParamsTest, ReleasingBelowZeroKeepsTheIndexAtZero)
{
    params->releaseTempFramebuffer();
    EXPECT_EQ(params->tempFramebufferIndex, 0);
    params->releaseTempLayer();
    EXPECT_EQ(params->tempLayerIndex, 0);
    OrvCanvas* canvas = params->acquireTempFramebuffer();
    EXPECT_EQ(params->tempFramebufferIndex, 1);
    params->releaseTempFramebuffer();
    params->releaseTempFramebuffer();
    EXPECT_EQ(params->tempFramebufferIndex, 0);
    EXPECT_EQ(params->acquireTempFramebuffer(), canvas);
}

TEST_F(PaintParamsTest, TrimDeletesFromTheEndAndRestartsTheIndex)
{
    QList<Layer*> layers;
    QList<OrvCanvas*> canvases;
    for (int i = 0; i < 6; ++i) {
        layers.append(params->acquireTempLayer());
        canvases.append(params->acquireTempFramebuffer());
    }
    params->trimTempLayers(4);
    params->trimTempFramebuffers(4);
    EXPECT_EQ(params->tempLayers, layers.mid(0, 4));
    EXPECT_EQ(params->tempFramebuffers, canvases.mid(0, 4));
    EXPECT_EQ(params->acquireTempLayer(), layers.first());
    EXPECT_EQ(params->acquireTempFramebuffer(), canvases.first());
}

TEST_F(PaintParamsTest, ClearListKeepsOneEntryPerCanvasAndClearsThem)
{
    OrvCanvas canvas(h.context.get());
    ASSERT_TRUE(canvas.resize(4, 4, 0));
    canvas.fillColor(0xff00ff00u);
    canvas.setContentRect(0, 0, 4, 4);
    params->addClearTarget(&canvas);
    params->addClearTarget(&canvas);
    params->addClearTarget(nullptr);
    EXPECT_EQ(params->canvasesToClear.size(), 1);

    params->clearTargets();
    EXPECT_TRUE(params->canvasesToClear.isEmpty());
    EXPECT_EQ(canvas.pixelAt(1, 1, false), 0u);
    EXPECT_TRUE(canvas.contentRect.isEmpty());
}

TEST_F(PaintParamsTest, PaperTexturesFollowTheFirstPath)
{
    EXPECT_FALSE(params->hasPaper());
    EXPECT_EQ(params->paperTexture1(), 0xffffffffu);
    EXPECT_EQ(params->paperTexture1Object, nullptr);

    params->setPaperTextures("paper/none_a.png", "paper/none_b.png");
    EXPECT_TRUE(params->hasPaper());
    params->setPaperTextures("paper/none_a.png", "paper/other.png");
    EXPECT_EQ(params->paperPath2, "paper/none_b.png");

    // An image that cannot be read gives no texture.
    EXPECT_EQ(params->paperTexture1(), 0xffffffffu);
    EXPECT_EQ(params->paperTexture2(), 0xffffffffu);
}

TEST_F(PaintParamsTest, NegativePaperValuesAreStoredAsZero)
{
    params->setPaperValues(-1.0f, 0.5f, -0.1f, 2.0f);
    params->setPaperSettings(-3.0f, true, 4, 1);
    EXPECT_EQ(params->paperAlpha, 0.0f);
    EXPECT_EQ(params->paperLight, 0.5f);
    EXPECT_EQ(params->paperShadow, 0.0f);
    EXPECT_EQ(params->paperDeposition, 2.0f);
    EXPECT_EQ(params->paperScale, 0.0f);
    EXPECT_TRUE(params->paperDepositionOn);
    EXPECT_EQ(params->paperType, 4);
    EXPECT_EQ(params->paperKind, 1);
}

TEST_F(PaintParamsTest, FrameDataIsADeepCopy)
{
    GifFrameData data;
    data.set_id(5);
    (*data.mutable_allvislayersinfo())["a"].set_visible(true);
    params->setFrameData(&data);
    ASSERT_NE(params->frameData, nullptr);
    EXPECT_NE(params->frameData, &data);
    data.set_id(6);
    EXPECT_EQ(params->frameData->id(), 5);
    EXPECT_EQ(params->frameData->allvislayersinfo().size(), 1u);
    params->setFrameData(nullptr);
    EXPECT_EQ(params->frameData, nullptr);
}

TEST_F(PaintParamsTest, RenderAssistStartsWithSixteenEmptyCopyRects)
{
    RenderAssist assist;
    ASSERT_EQ(assist.copyRects.size(), RenderAssist::kCopyRectCount);
    for (const OrvRect& r : assist.copyRects)
        EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(assist.strokeCount, 14);
    EXPECT_EQ(assist.liquefyVersion, 3);
    EXPECT_TRUE(assist.opaque);
    EXPECT_FALSE(assist.liquefyOn());
    EXPECT_EQ(assist.getLiquefyCanvas(), nullptr);
}

TEST_F(PaintParamsTest, LiquefyCanvasIsTheMaskWhileTheMaskIsEdited)
{
    RenderAssist assist;
    assist.liquefyLayer = Layer::create(h.context.get(), true);
    EXPECT_EQ(assist.getLiquefyCanvas(), assist.liquefyLayer->canvas);
    assist.liquefyLayer->setMaskEditing(true);
    EXPECT_EQ(assist.getLiquefyCanvas(), assist.liquefyLayer->maskCanvas);
}

} // namespace
