// Placements, transforms, liquify and filters made through the view's
// slots, saved and replayed at the fastest pace: each leaves the same
// layers, the same tree and the same picture.
#include "replay_fixture.h"

#include "DeformController.h"
#include "DeformImage.h"
#include "LayerAction.pb.h"

#include <QImage>

#include <cmath>

namespace {

using namespace replay_test;

QImage placePicture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 9 % 256, y * 23 % 256, (x * y * 5) % 256, 255));
    }
    return image;
}

// Every point about the centre of the canvas: turned by angle, scaled.
void placeTurn(ImgDeformation& d, double angle, double scale, double dx, double dy)
{
    const double cx = 48, cy = 32;
    for (QPointF* p : d.points) {
        const double x = p->x() - cx, y = p->y() - cy;
        *p = QPointF(cx + scale * (x * std::cos(angle) - y * std::sin(angle)) + dx,
                     cy + scale * (x * std::sin(angle) + y * std::cos(angle)) + dy);
    }
}

class ReplayPlaceTest : public ReplayRowTest {
protected:
    // The tree as ids, names and kinds, bottom first.
    QStringList placeTree()
    {
        QStringList out;
        for (IOrvLayerOrGroup* item : items())
            out << QStringLiteral("%1 %2 %3").arg(item->getId(), item->getName(), item->isGroup() ? "group" : "layer");
        return out;
    }

    bool placeWaitUndo(int before)
    {
        return QTest::qWaitFor([&] { return undoCount() > before; }, kWaitMs) && settleJobs();
    }

    size_t placeLiquifySteps()
    {
        size_t n = 0;
        orv::test::runOnRenderThread(view, [&] { n = view->context->actionManager->liquefyUndo.size(); });
        return n;
    }

    // A pen stroke of the liquify tool, whose steps go to the tool's own
    // history; waits until the step is there.
    void placeLiquifyStroke(float x0, float x1, float y)
    {
        const size_t before = placeLiquifySteps();
        auto send = [&](int action, float x, float yy, float pressure) {
            paint->handleAllocatedEvent(orv::test::penEventAt(view, action, x, yy, pressure));
        };
        send(ORV_ACTION_PRESS, x0, y, 0.5f);
        for (int i = 1; i <= 16; ++i) {
            const float t = float(i) / 16.0f;
            send(ORV_ACTION_MOVE, x0 + (x1 - x0) * t, y + 5.0f * std::sin(t * 5.0f), 0.5f);
        }
        send(ORV_ACTION_RELEASE, x1, y, 0.5f);
        ASSERT_TRUE(QTest::qWaitFor([&] { return placeLiquifySteps() > before; }, kWaitMs))
            << "liquify stroke not recorded";
    }

    // The layer transform of the deform tool, open on the active layer.
    void placeOpenDeform()
    {
        placeUseTool(TOOL_ID_Deform_Layer);
        paint->beginDeform();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            bool open = false;
            orv::test::runOnRenderThread(view, [&] { open = view->mDeformController != nullptr; });
            return open;
        }, kWaitMs));
    }

    void placeUseTool(TOOL_ID tool)
    {
        paint->setCurrentToolId(tool);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == tool; }, kWaitMs));
        ASSERT_TRUE(settleJobs());
    }

    // Opens the layer transform on the active layer, lets change move its
    // points (render thread) and commits it.
    void placeTransform(int type, const std::function<void(ImgDeformation&)>& change)
    {
        const int before = undoCount();
        placeOpenDeform();
        ASSERT_FALSE(HasFatalFailure());
        if (type != 0) {
            paint->setDeformParams(DeformType(type), false, DeformationSampleType(0));
            ASSERT_TRUE(settleJobs());
        }
        orv::test::runOnRenderThread(view, [&] {
            ImgDeformation* d = view->mDeformController->currentDeformation();
            ASSERT_NE(d, nullptr);
            change(*d);
            view->mDeformController->refreshMesh();
        });
        paint->endDeform(true);
        ASSERT_TRUE(placeWaitUndo(before));
        placeUseTool(TOOL_ID_Brush);
    }

    // Imports picture (as text: at its own size), turns and scales it
    // about the canvas centre and commits it.
    void placeImport(QImage picture, bool text)
    {
        const int before = undoCount();
        std::atomic<int> answered{-1};
        paint->importImage(picture, text, [&answered](bool ok) { answered = ok ? 1 : 0; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load() >= 0; }, kWaitMs));
        ASSERT_EQ(answered.load(), 1);
        ASSERT_TRUE(settleJobs());
        orv::test::runOnRenderThread(view, [&] {
            placeTurn(*view->mDeformController->currentDeformation(), 0.3, 0.8, 6, 4);
            view->mDeformController->refreshMesh();
        });
        paint->endDeform(true);
        ASSERT_TRUE(placeWaitUndo(before));
        placeUseTool(TOOL_ID_Brush);
    }

    int placeRow(const char* name, const std::function<void()>& edit, bool mustChange)
    {
        return replayRow("replay place", name, [&](IOrvLayerOrGroup*) { edit(); }, [this] { return placeTree(); },
                         mustChange ? MustChange::Picture : MustChange::Nothing);
    }

    void placeFilter(IOrvLayerOrGroup* item, FilterParams params)
    {
        const int before = undoCount();
        paint->beginFilter(item);
        ASSERT_TRUE(settleJobs());
        paint->setFilter(&params);
        ASSERT_TRUE(settleJobs());
        paint->endFilter(true, false);
        ASSERT_TRUE(placeWaitUndo(before));
    }

    // The filter painted on with the brush: two strokes across the canvas.
    void placePaintedFilter(IOrvLayerOrGroup* item, FilterParams params)
    {
        const int before = undoCount();
        paint->beginFilter(item);
        ASSERT_TRUE(settleJobs());
        params.isBrushMode = true;
        paint->setFilter(&params);
        ASSERT_TRUE(settleJobs());
        auto send = [&](int action, float x, float y, float pressure) {
            paint->handleAllocatedEvent(orv::test::penEventAt(view, action, x, y, pressure));
        };
        for (const float y : {22.0f, 40.0f}) {
            send(ORV_ACTION_PRESS, 10, y, 0.6f);
            for (int i = 1; i <= 14; ++i)
                send(ORV_ACTION_MOVE, 10 + 70.0f * float(i) / 14.0f, y + 4.0f * std::sin(float(i) / 3.0f), 0.8f);
            send(ORV_ACTION_RELEASE, 80, y, 0.6f);
            ASSERT_TRUE(settleJobs());
        }
        paint->endFilter(true, false);
        ASSERT_TRUE(placeWaitUndo(before));
    }
};

TEST_F(ReplayPlaceTest, EachPlacementTransformLiquifyAndFilterReplaysToTheSamePicture)
{
    struct Row {
        const char* name;
        std::function<void()> edit;
    };
    FilterParams blur;
    blur.type = FilterAction::GAUSSIAN_BLUR;
    blur.gaussianBlurStep = 3;
    blur.gaussianBlurSize = 4;
    FilterParams colours;
    colours.type = FilterAction::ColorElements;
    colours.hsvcHue = 0.3f;
    colours.hsvcSaturation = 0.4f;
    colours.hsvcBrightness = 0.1f;
    colours.hsvcContrast = 0.2f;
    FilterParams mosaic;
    mosaic.type = FilterAction::MOSAIC;
    mosaic.mosaicSize = 6;
    FilterParams invert;
    invert.type = FilterAction::OPPOSITION;

    const Row rows[] = {
        // The stored picture is read back at its own size: stretched to
        // the canvas and sampled again it would blur or block.
        {"an imported picture of the canvas size", [&] { placeImport(placePicture(kW, kH), false); }},
        {"a picture smaller than the canvas, at its own size", [&] { placeImport(placePicture(40, 30), true); }},
        {"a picture smaller than the canvas, fitted", [&] { placeImport(placePicture(40, 30), false); }},
        {"a picture larger than the canvas", [&] { placeImport(placePicture(150, 130), false); }},
        {"a moved layer",
         [&] {
             // Moved through the slot, in view pixels.
             const int steps = undoCount();
             placeOpenDeform();
             ASSERT_FALSE(HasFatalFailure());
             paint->transDeform(14, 9);
             paint->endDeform(true);
             ASSERT_TRUE(placeWaitUndo(steps));
             placeUseTool(TOOL_ID_Brush);
         }},
        {"a scaled and turned layer",
         [&] { placeTransform(0, [](ImgDeformation& d) { placeTurn(d, 0.5, 0.7, 3, -2); }); }},
        {"a layer in perspective",
         [&] {
             placeTransform(2, [](ImgDeformation& d) {
                 ASSERT_FALSE(d.points.isEmpty());
                 *d.points[0] += QPointF(9, 6);
                 *d.points[d.points.size() - 1] += QPointF(-7, -2);
             });
         }},
        {"a warped layer",
         [&] {
             placeTransform(3, [](ImgDeformation& d) {
                 ASSERT_FALSE(d.points.isEmpty());
                 *d.points[d.points.size() / 2] += QPointF(8, 5);
             });
         }},
        {"a liquified layer",
         [&] {
             const int before = undoCount();
             placeUseTool(TOOL_ID_Liquefy);
             paint->setLiquidParams(LiquidType(2), 0.3f, 0.8f, false, false);
             ASSERT_TRUE(settleJobs());
             placeLiquifyStroke(20, 70, 20);
             placeLiquifyStroke(80, 30, 44);
             paint->endLiquid(true);
             ASSERT_TRUE(placeWaitUndo(before));
             placeUseTool(TOOL_ID_Brush);
         }},
        {"a blur", [&] { placeFilter(activeItem(), blur); }},
        {"a colour adjustment", [&] { placeFilter(activeItem(), colours); }},
        {"a mosaic", [&] { placeFilter(activeItem(), mosaic); }},
        {"an inversion", [&] { placeFilter(activeItem(), invert); }},
        {"a painted inversion", [&] { placePaintedFilter(activeItem(), invert); }},
        {"a painted blur", [&] { placePaintedFilter(activeItem(), blur); }},
    };

    int most = 0;
    for (const Row& row : rows) {
        most = std::max(most, placeRow(row.name, row.edit, true));
        if (HasFatalFailure())
            return;
    }
    std::printf("[ replay place ] largest channel difference of all rows: %d of 255\n", most);
}

// Every filter kind, applied whole to the layer, replays to its pixels.
TEST_F(ReplayPlaceTest, EveryFilterKindReplaysToTheSamePicture)
{
    using FA = FilterAction;
    const auto with = [](int type, const std::function<void(FilterParams&)>& set) {
        FilterParams p;
        p.type = type;
        if (set)
            set(p);
        return p;
    };
    struct Row {
        const char* name;
        FilterParams params;
    };
    const Row rows[] = {
        {"grid", with(FA::Grid, [](FilterParams& p) { p.gridGetLine = true; p.gridEdgeW = 2; p.gridDist = 10; })},
        {"grain", with(FA::Grain, [](FilterParams& p) { p.grainStrength = 0.6f; p.grainVer = 1; p.grainColorful = true; })},
        {"bloom", with(FA::Bloom, [](FilterParams& p) { p.bloomSpreadten = 4; p.bloomLighten = 0.1f; })},
        {"sharpen", with(FA::SHARPEN, [](FilterParams& p) { p.sharpenSharpness = 0.8f; })},
        {"brightness to transparency", with(FA::BRIGHT_TO_TRANS, {})},
        {"dispersion", with(FA::DISPERSION, [](FilterParams& p) {
             p.dispersionStrength = 0.4f;
             p.dispersionCenterX = 0.5f;
             p.dispersionCenterY = 0.5f;
         })},
        {"oil", with(FA::OIL, [](FilterParams& p) { p.simpleStrength = 4.0f; })},
        {"emboss", with(FA::EMBOSS, [](FilterParams& p) { p.simpleStrength = 0.6f; })},
        {"colour balance", with(FA::COLOR_BALANCE, [](FilterParams& p) {
             p.colorBalanceShadowR = 0.4f;
             p.colorBalanceMidtonesG = -0.3f;
             p.colorBalanceHighlightdB = 0.2f;
             p.colorBalancePreserveLuminosity = true;
         })},
        {"curves", with(FA::Curves, [](FilterParams& p) {
             for (int c = 0; c < 4; ++c)
                 for (int i = 0; i < 256; ++i)
                     p.curves[c * 256 + i] = uint8_t(c == 3 ? i : 255 - i / 2);
         })},
        {"gradient map", with(FA::Gradient, [](FilterParams& p) {
             p.gradientStrength = 1.0f;
             for (int i = 0; i < 256; ++i) {
                 p.gradientLookup[i * 4 + 0] = float(i) / 255.0f;
                 p.gradientLookup[i * 4 + 1] = 0.2f;
                 p.gradientLookup[i * 4 + 2] = 1.0f - float(i) / 255.0f;
                 p.gradientLookup[i * 4 + 3] = 1.0f;
             }
         })},
        {"motion blur", with(FA::MotionBlur, [](FilterParams& p) { p.motionBlurAngle = 0.5f; p.motionBlurDist = 8; })},
        {"perspective blur", with(FA::PerspBlur, [](FilterParams& p) {
             p.perspBlurStrength = 0.6f;
             p.perspBlurRadius = 0.3f;
             p.perspBlurCenterX = 0.5f;
             p.perspBlurCenterY = 0.5f;
         })},
        {"noise", with(FA::NoiseBlur, [](FilterParams& p) {
             p.noiseBlurScale = 0.5f;
             p.noiseBlurStrength = 0.6f;
             p.noiseBlurFrequence = 0.5f;
             p.noiseBlurTurbulence = 0.5f;
         })},
        {"halftone", with(FA::HALFTONE, [](FilterParams& p) { p.halftoneSize = 4; })},
        {"find edges", with(FA::FINDEDGE, [](FilterParams& p) { p.findEdgeWidth = 1.5f; })},
        {"glitch", with(FA::GLITCH, [](FilterParams& p) {
             p.glitchHeight = 0.1f;
             p.glitchStength = 0.6f;
             p.glitchOffset = 0.2f;
         })},
    };
    int most = 0;
    for (const Row& row : rows) {
        most = std::max(most, placeRow(row.name, [&] { placeFilter(activeItem(), row.params); }, true));
        if (HasFatalFailure())
            return;
    }
    // The outline's width and colour come from the view's own parameters:
    // the host's record has no fields for them.
    FA::StrokeOutsideParams outline;
    outline.set_width(3);
    outline.set_antiwidth(1);
    outline.set_color(int32_t(0xff20c040u));
    google::protobuf::Any packedOutline;
    packedOutline.PackFrom(outline);
    most = std::max(most, placeRow("outside stroke", [&] {
        const int before = undoCount();
        paint->beginFilter(activeItem());
        ASSERT_TRUE(settleJobs());
        orv::test::runOnRenderThread(view, [&] {
            view->setFilterParams(0, true, false, FA::STROKE_OUTSIDE, packedOutline);
        });
        paint->endFilter(true, false);
        ASSERT_TRUE(placeWaitUndo(before));
    }, true));
    std::printf("[ replay place ] largest channel difference of every filter kind: %d of 255\n", most);
}

} // namespace
