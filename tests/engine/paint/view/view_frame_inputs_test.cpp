#include "view_fixture.h"

#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"

using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

constexpr uint32_t kLayerColor = 0xff20c040u;

// The draft values reach the composition only through a rendered frame, so
// each case draws a real frame and reads the composed main layer back.
class ViewFrameInputsTest : public ViewTest {
protected:
    static constexpr int kW = 32;
    static constexpr int kH = 24;

    PaintParams* params() const { return view->context->params; }

    // A filled layer and an empty one in key 0, with the draft settings set.
    void openDraft()
    {
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            ASSERT_TRUE(view->setCanvasTargetsSize(kW, kH));
            NewLayerParams p;
            p.key = 0;
            LayerManager* layers = view->context->layerManager;
            filled = layers->createLayer(p);
            empty = layers->createLayer(p);
            ASSERT_NE(filled, nullptr);
            ASSERT_NE(empty, nullptr);
            OrvCanvas* canvas = filled->layer->getCanvas(false);
            canvas->fillColor(kLayerColor);
            canvas->setContentRect(OrvRect(0, 0, float(kW), float(kH)), true);
            layers->setActiveItem(0, empty);
            view->addRenderAssist(0, QStringLiteral("main"), 0);
            view->context->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0,
                                               0);
            view->draftSettings = OrvGLView::DraftSettings();
            view->draftLoaded = true;
        }));
    }

    // The composed main layer's centre after a frame drawn after everything queued so far.
    uint32_t composedCentre()
    {
        runOnRenderThread(view, [] {});
        EXPECT_TRUE(waitForFrame());
        uint32_t pixel = 0;
        runOnRenderThread(view, [&] { pixel = params()->mainLayer->pixelAt(kW / 2, kH / 2); });
        return pixel;
    }

    LayerOrGroupItem* filled = nullptr;
    LayerOrGroupItem* empty = nullptr;
};

int alphaOf(uint32_t argb) { return int(argb >> 24); }

} // namespace

TEST_F(ViewFrameInputsTest, LightTableDimsOnlyTheLayersThatAreNotActive)
{
    openDraft();
    struct Case {
        bool on;
        float opacity;
        bool filledActive;
        int alpha; // of the filled layer over a hidden background
    };
    const Case cases[] = {
        {false, 0.5f, false, 255}, // off: no dimming
        {true, 0.5f, false, 128},
        {true, 0.02f, false, 26}, // kept at 0.1 at least
        {true, 3.0f, false, 255}, // and at 1 at most
        {true, 0.0f, false, 255}, // unset: no dimming
        {true, 0.5f, true, 255},  // the active layer keeps its opacity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "on " << c.on << " opacity " << c.opacity << " active " << c.filledActive);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->draftSettings->bgIsHide = true;
            view->context->layerManager->setActiveItem(0, c.filledActive ? filled : empty);
            view->setTouguangtaiOpacity(0, c.opacity, false);
            view->setTouguangtaiState(0, c.on, false);
        }));
        const uint32_t pixel = composedCentre();
        EXPECT_NEAR(alphaOf(pixel), c.alpha, 3) << std::hex << pixel;
        float used = 0;
        runOnRenderThread(view, [&] { used = params()->lightTableOpacity; });
        EXPECT_GE(used, 0.1f);
        EXPECT_LE(used, 1.0f);
    }
}

TEST_F(ViewFrameInputsTest, LightTableSettersStoreAndRedrawOnlyOnChange)
{
    openDraft();
    int requests[3] = {-1, -1, -1};
    bool on = false;
    float opacity = 0;
    bool held = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        // Frames run on this thread, so none resets the count meanwhile; the
        // heartbeat, which asks for frames too, waits on the held async-call thread.
        orv::test::AsyncThreadHold hold(view);
        held = hold.held();
        view->setTouguangtaiOpacity(0, 0.4f, false);
        view->renderRequests = 0;
        view->setTouguangtaiOpacity(0, 0.4f, false);
        requests[0] = view->renderRequests.load();
        view->setTouguangtaiOpacity(0, 0.6f, false);
        requests[1] = view->renderRequests.load();
        view->renderRequests = 0;
        view->setTouguangtaiState(0, true, false);
        requests[2] = view->renderRequests.load();
        on = view->draftSettings->touguangtaiOn;
        opacity = view->draftSettings->touguangtaiOpacity;
    }));
    ASSERT_TRUE(held);
    EXPECT_EQ(requests[0], 0);
    EXPECT_EQ(requests[1], 1);
    EXPECT_EQ(requests[2], 1);
    EXPECT_TRUE(on);
    EXPECT_FLOAT_EQ(opacity, 0.6f);
}

// The engine's own edits change the active layer through the layer manager
// alone (a delete, an undo, a merge); a light-table canvas, whose dimming
// follows the active layer, is redrawn after each, another is not.
TEST_F(ViewFrameInputsTest, AnActiveLayerChangeRedrawsOnlyALightTableCanvas)
{
    openDraft();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(testing::Message() << "light table " << on);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->draftSettings->bgIsHide = true;
            view->context->layerManager->setActiveItem(0, empty);
            view->setTouguangtaiOpacity(0, 0.5f, false);
            view->setTouguangtaiState(0, on, false);
        }));
        EXPECT_NEAR(alphaOf(composedCentre()), on ? 128 : 255, 3);
        int requests = -1;
        bool held = false;
        LayerOrGroupItem* active = nullptr;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            // As in the setters' test: no frame resets the count meanwhile.
            orv::test::AsyncThreadHold hold(view);
            held = hold.held();
            view->renderRequests = 0;
            view->context->layerManager->setActiveItem(0, filled);
            requests = view->renderRequests.load();
            active = view->context->layerManager->getActiveItem(0);
        }));
        ASSERT_TRUE(held);
        EXPECT_EQ(active, filled);
        EXPECT_EQ(requests, on ? 1 : 0);
        // The frame that follows shows the newly active layer undimmed.
        EXPECT_NEAR(alphaOf(composedCentre()), 255, 3);
    }
}

TEST_F(ViewFrameInputsTest, DraftBackgroundAndValuesReachTheComposition)
{
    openDraft();
    struct Case {
        bool hide;
        uint32_t color;
        uint32_t composed;
    };
    const Case cases[] = {
        {true, 0xff3366ccu, 0x00000000u},
        {false, 0xff3366ccu, 0xff3366ccu},
        {false, 0xff10e0a0u, 0xff10e0a0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hide " << c.hide << " colour " << std::hex << c.color);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            // Only the empty layer is drawn, so the background shows.
            view->context->layerManager->setActiveItem(0, empty);
            filled->layer->getCanvas(false)->fillColor(0);
            filled->layer->getCanvas(false)->setContentRect(OrvRect(), true);
            OrvGLView::DraftSettings& draft = *view->draftSettings;
            draft.bgIsHide = c.hide;
            draft.bgColor = c.color;
            draft.pixelCanvas = c.hide;
            draft.createVer = c.hide ? 44 : 20;
            // A paper is drawn only over a visible background; its texture is not loadable here.
            draft.bgPaper.alpha = c.hide ? 0.7f : 0.0f;
            draft.bgPaper.shadow = -1.0f;
            draft.bgPaper.scale = c.hide ? 2.0f : 0.0f;
            draft.bgPaper.kind = c.hide ? 2 : 0;
            draft.bgPaper.texturePath1 = c.hide ? QStringLiteral("paper/a.png") : QString();
            view->refreshWholeCanvas();
        }));
        const uint32_t pixel = composedCentre();
        if (c.composed == 0) {
            EXPECT_EQ(alphaOf(pixel), 0) << std::hex << pixel;
        } else {
            EXPECT_EQ(pixel, c.composed) << std::hex << pixel;
        }
        bool visible = !c.hide, pixelCanvas = !c.hide;
        int createVer = -1, kind = -1;
        uint32_t bgColor = 0;
        float alpha = -1, shadow = -1, scale = -1;
        QString path;
        runOnRenderThread(view, [&] {
            visible = params()->bgVisible;
            bgColor = params()->bgColor;
            pixelCanvas = params()->pixelCanvas;
            createVer = params()->createVer;
            alpha = params()->paperAlpha;
            shadow = params()->paperShadow;
            scale = params()->paperScale;
            kind = params()->paperKind;
            path = params()->paperPath1;
        });
        EXPECT_EQ(visible, !c.hide);
        EXPECT_EQ(bgColor, c.color);
        EXPECT_EQ(pixelCanvas, c.hide);
        EXPECT_EQ(createVer, c.hide ? 44 : 20);
        EXPECT_FLOAT_EQ(alpha, c.hide ? 0.7f : 0.0f);
        EXPECT_FLOAT_EQ(shadow, 0.0f); // negative values are stored as 0
        EXPECT_FLOAT_EQ(scale, c.hide ? 2.0f : 0.0f);
        EXPECT_EQ(kind, c.hide ? 2 : 0);
        EXPECT_EQ(path, c.hide ? QStringLiteral("paper/a.png") : QString());
    }
}
