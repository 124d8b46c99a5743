// The canvas shown and captured in its colour space: a Display P3 or CMYK
// canvas reaches the display (the built-in sRGB surface here) as Little CMS
// converts its colours; an sRGB canvas is shown as it is.
#include "colour_reference.h"
#include "view_fixture.h"

#include "ColorSpaceManager.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"

#include <QColorSpace>
#include <QTemporaryDir>

#include <lcms2.h>

#include <memory>

using orv::test::runOnRenderThread;

namespace {

// Colours of the chart, one stripe each: an everyday blue, primaries,
// secondaries, greys and a few mixtures.
const QList<QRgb> kDisplayChart = {qRgb(68, 148, 214), qRgb(255, 0, 0),   qRgb(0, 255, 0),    qRgb(0, 0, 255),
                                   qRgb(200, 40, 120), qRgb(128, 128, 128), qRgb(255, 255, 255), qRgb(10, 200, 90),
                                   qRgb(250, 210, 30), qRgb(0, 0, 0)};
constexpr int kStripe = 8;

QByteArray chartBytes()
{
    QByteArray bytes;
    for (QRgb c : kDisplayChart)
        bytes.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c))).append(char(255));
    return bytes;
}

QByteArray stripeBytes(const QList<QColor>& colours)
{
    QByteArray bytes;
    for (const QColor& c : colours)
        bytes.append(char(c.red())).append(char(c.green())).append(char(c.blue())).append(char(c.alpha()));
    return bytes;
}

class ViewColorDisplayTest : public orv::test::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // The CMYK display image is cached under the work root.
        ASSERT_TRUE(root.isValid());
        savedRoot = orv::paths::getWorkRootPath();
        orv::paths::setWorkRootPath(root.path());
        manager = ColorSpaceManager::getInstance();
        // The references show on the built-in sRGB surface: no display
        // profile was installed in this process.
        ASSERT_EQ(manager->getRevision(), 0u);
        ASSERT_FALSE(manager->isWideGamutSurface());
        openChartCanvas();
    }
    void TearDown() override
    {
        manager->setColorSpace(QStringLiteral("sRGB_IEC61966-2-1"));
        ViewTest::TearDown();
        orv::paths::setWorkRootPath(savedRoot);
    }

    // A canvas of vertical stripes, one per chart colour, fitted in the view.
    void openChartCanvas()
    {
        const int w = kStripe * int(kDisplayChart.size()), h = kStripe;
        window()->resize(2 * w + 16, 4 * h + 16);
        host->setSize(window()->size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->glWidth == 2 * w + 16; }, 10000));
        ASSERT_TRUE(runOnRenderThread(view, [this, w, h] {
            view->canvasWidth = w;
            view->canvasHeight = h;
            PaintParams* params = view->context->params;
            params->mainLayer = Layer::create(view->context, false);
            params->mainLayer->resize(w, h, 0);
            QByteArray pixels;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const QRgb c = kDisplayChart[x / kStripe];
                    pixels.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c))).append(char(255));
                }
            }
            params->mainLayer->getCanvas(false)->setTextureData(pixels.data(), pixels.size(), 0, 0, w, h);
            view->context->viewTransform->init(float(w), float(h), float(view->glWidth), float(view->glHeight), 0, 0);
            view->draftLoaded = true;
        }));
    }

    // The shown colour of each stripe, read at its middle.
    QList<QColor> shownStripes()
    {
        // Shared with the job: a job that outlived its wait writes nowhere harmful.
        auto centres = std::make_shared<QList<QPoint>>();
        auto* v = view;
        EXPECT_TRUE(runOnRenderThread(view, [v, centres] {
            for (int i = 0; i < kDisplayChart.size(); ++i) {
                const OrvPoint p
                    = v->context->viewTransform->canvasToView(float(i * kStripe + kStripe / 2), float(kStripe / 2));
                *centres << QPoint(int(p.x), int(p.y));
            }
            v->updateView();
        }));
        EXPECT_TRUE(waitForFrame());
        const QImage frame = grab();
        QList<QColor> colours;
        for (const QPoint& p : *centres)
            colours << frame.pixelColor(p);
        return colours;
    }

    // The captured picture's colour of each stripe.
    QList<QColor> capturedStripes(QImage* picture)
    {
        auto captured = std::make_shared<QImage>();
        auto* v = view;
        EXPECT_TRUE(
            runOnRenderThread(view, [v, captured] { *captured = v->captureBitmap(0, 0, 0, 1.0f, false, false); }));
        *picture = *captured;
        QList<QColor> colours;
        if (picture->isNull())
            return colours;
        const QImage straight = picture->convertToFormat(QImage::Format_RGBA8888);
        for (int i = 0; i < kDisplayChart.size(); ++i)
            colours << straight.pixelColor(i * kStripe + kStripe / 2, kStripe / 2);
        return colours;
    }

    // Switches the view as the host does, waits for the switch to have run
    // (it may build a lookup image first), then for a frame that shows the
    // chart as expected; answers the worst channel difference seen last.
    int showIn(const QString& space, const QByteArray& expected, int tolerance, int switchTimeoutMs)
    {
        view->setColorSpaceReal(space);
        // Queued behind the switch, so done once the view took the space.
        if (!runOnRenderThread(view, [] {}, switchTimeoutMs)) {
            ADD_FAILURE() << "the colour-space switch did not run";
            return 256;
        }
        int worst = 256;
        QTest::qWaitFor(
            [&] {
                worst = orv::test::worstRgbDifference(stripeBytes(shownStripes()), expected);
                return worst <= tolerance;
            },
            10000);
        return worst;
    }

    QTemporaryDir root;
    QString savedRoot;
    ColorSpaceManager* manager = nullptr;
};

} // namespace

TEST_F(ViewColorDisplayTest, AnSrgbCanvasIsShownAndCapturedAsItIs)
{
    const QByteArray chart = chartBytes();
    EXPECT_LE(showIn(QStringLiteral("sRGB_IEC61966-2-1"), chart, 1, 20000), 1);
    EXPECT_TRUE(manager->isCurrentSrgb());
    QImage picture;
    EXPECT_EQ(orv::test::worstRgbDifference(stripeBytes(capturedStripes(&picture)), chart), 0);
    EXPECT_EQ(picture.colorSpace(), QColorSpace(QColorSpace::SRgb));
}

TEST_F(ViewColorDisplayTest, ADisplayP3CanvasIsShownAndCapturedThroughItsConversionToTheDisplay)
{
    const QByteArray chart = chartBytes();
    // As the display's transform converts: float, perceptual.
    const QByteArray expected
        = orv::test::lcmsRgbToRgb(orv::test::kP3ProfilePath, orv::test::kSrgbProfilePath, chart, INTENT_PERCEPTUAL);
    ASSERT_EQ(expected.size(), chart.size());
    ASSERT_GT(orv::test::worstRgbDifference(expected, chart), 20) << "the chart tells the spaces apart";

    EXPECT_LE(showIn(QStringLiteral("Display P3"), expected, 2, 30000), 2);
    ASSERT_TRUE(manager->isCurrentDisplayP3());
    bool matrixForm = false;
    runOnRenderThread(view, [&] {
        const ColorTransformList& steps = view->context->params->colorTransforms;
        matrixForm = steps.size() == 1 && steps.first().image.isNull() && steps.first().matrix.size() == 9;
    });
    EXPECT_TRUE(matrixForm) << "the display gets the matrix between two curves";

    QImage picture;
    EXPECT_LE(orv::test::worstRgbDifference(stripeBytes(capturedStripes(&picture)), expected), 2);
    // Converted for a display that is not wide-gamut: tagged sRGB.
    EXPECT_EQ(picture.colorSpace(), QColorSpace(QColorSpace::SRgb));
}

TEST_F(ViewColorDisplayTest, ACmykCanvasIsShownAndCapturedAsItsSoftProof)
{
    const QByteArray chart = chartBytes();
    // Display P3 pixels proofed through the CMYK profile onto the display.
    const QByteArray expected = orv::test::lcmsProofThroughCmyk(
        orv::test::kP3ProfilePath, orv::test::kCmykProfilePath, orv::test::kSrgbProfilePath, chart);
    ASSERT_EQ(expected.size(), chart.size());
    ASSERT_GT(orv::test::worstRgbDifference(expected, chart), 20) << "the proof changes the chart";

    // The first showing builds the display's lookup image.
    EXPECT_LE(showIn(QStringLiteral("JapanColor2011Coated"), expected, 1, 240000), 1);
    ASSERT_TRUE(manager->isCurrentCmyk());

    QImage picture;
    EXPECT_LE(orv::test::worstRgbDifference(stripeBytes(capturedStripes(&picture)), expected), 1);
    EXPECT_EQ(picture.colorSpace(), QColorSpace(QColorSpace::SRgb));
}
