// The change-canvas mode as the window shows it: the content at its place
// or stretched into the frame, the frame's lines, thirds and handle bars,
// and the snap guides while the frame is dragged.
#include "view_fixture.h"

#include "CanvasSizeChangeRet.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"
#include "common/DisplayUnits.h"

#include <QImage>

#include <cmath>

using orv::test::kCanvasColor;
using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

constexpr int kCanvasW = 40;
constexpr int kCanvasH = 20;

bool near(int a, int b) { return std::abs(a - b) <= 3; }
bool isCanvas(QRgb p) { return near(qRed(p), 0xd0) && near(qGreen(p), 0x20) && near(qBlue(p), 0x10); }
bool isFrameGrey(QRgb p) { return near(qRed(p), 0xb3) && near(qGreen(p), 0xb3) && near(qBlue(p), 0xb3); }
bool isGuideBlue(QRgb p) { return near(qRed(p), 0x00) && near(qGreen(p), 0x90) && near(qBlue(p), 0xff); }

class ChangeCanvasRenderTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        window()->resize(200, 120);
        host->setSize(QSizeF(200, 120));
        ASSERT_TRUE(waitForFrame());
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            view->canvasWidth = kCanvasW;
            view->canvasHeight = kCanvasH;
            // The composition of an empty tree leaves the main layer as it is.
            PaintParams* params = view->context->params;
            params->mainLayer = Layer::create(view->context, false);
            params->mainLayer->resize(kCanvasW, kCanvasH, 0);
            params->mainLayer->getCanvas(false)->fillColor(kCanvasColor);
            view->context->viewTransform->init(float(kCanvasW), float(kCanvasH), float(view->glWidth),
                                               float(view->glHeight), 0, 0);
            view->draftLoaded = true;
        }));
    }
    void TearDown() override
    {
        runOnRenderThread(view, [this] { view->resizeActive = false; });
        ViewTest::TearDown();
    }

    // The mode on with the tool and the frame (canvas pixels).
    void showMode(int tool, float l, float t, float r, float b, bool snap = false, int mask = 0, int anchor = -1)
    {
        ASSERT_TRUE(runOnRenderThread(view, [=] {
            view->currentToolId = tool;
            view->resizeRect[0] = l;
            view->resizeRect[1] = t;
            view->resizeRect[2] = r;
            view->resizeRect[3] = b;
            view->resizeSnap = snap;
            view->resizeMask = mask;
            view->resizeAnchor = anchor;
            view->resizeActive = true;
            view->updateView();
        }));
    }
    QImage frame()
    {
        runOnRenderThread(view, [] {});
        EXPECT_TRUE(waitForFrame());
        return grab();
    }
    QPointF toView(float x, float y)
    {
        QPointF out;
        runOnRenderThread(view, [&] {
            const OrvPoint p = view->context->viewTransform->canvasToView(x, y);
            out = QPointF(p.x, p.y);
        });
        return out;
    }
    // Whether some pixel within two of (x, y) matches.
    static bool anyNear(const QImage& image, QPointF at, bool (*match)(QRgb))
    {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint p(int(std::floor(at.x())) + dx, int(std::floor(at.y())) + dy);
                if (image.rect().contains(p) && match(image.pixel(p)))
                    return true;
            }
        }
        return false;
    }
};

} // namespace

TEST_F(ChangeCanvasRenderTest, CropModeShowsTheContentInPlaceUnderTheFrameAndItsHandles)
{
    showMode(orv::resize::kToolChangeCanvas, 10, 5, 34, 17);
    const QImage image = frame();
    const QPointF tl = toView(10, 5);
    const QPointF br = toView(34, 17);
    ASSERT_GT(br.x() - tl.x(), 40) << "the canvas is shown large enough to see the frame";
    const double w = br.x() - tl.x(), h = br.y() - tl.y();

    // The content at its normal place, inside the frame and outside it.
    EXPECT_TRUE(isCanvas(image.pixel((tl + QPointF(w / 6, h / 6)).toPoint())));
    const QPointF canvasCorner = toView(2, 2);
    EXPECT_TRUE(isCanvas(image.pixel(canvasCorner.toPoint())));

    // The four edges and the thirds, each at a point away from the others.
    const QPointF edges[] = {{tl.x() + w / 2 + 3, tl.y()}, {tl.x() + w / 2 + 3, br.y()},
                             {tl.x(), tl.y() + h / 2 + 3}, {br.x(), tl.y() + h / 2 + 3},
                             {tl.x() + w / 3, tl.y() + h / 2 + 3}, {tl.x() + 2 * w / 3, tl.y() + h / 2 + 3},
                             {tl.x() + w / 2 + 3, tl.y() + h / 3}, {tl.x() + w / 2 + 3, tl.y() + 2 * h / 3}};
    for (const QPointF& p : edges)
        EXPECT_TRUE(anyNear(image, p, isFrameGrey)) << p.x() << "," << p.y();

    // Handle bars just outside the corners and the edge middles; none
    // further out.
    const float s = dp2px(6);
    const QPointF bars[] = {{tl.x() + 2 * s, tl.y() - s / 2}, {tl.x() - s / 2, tl.y() + 2 * s},
                            {br.x() - 2 * s, br.y() + s / 2}, {br.x() + s / 2, br.y() - 2 * s},
                            {tl.x() + w / 2, tl.y() - s / 2}, {br.x() + s / 2, tl.y() + h / 2}};
    for (const QPointF& p : bars)
        EXPECT_TRUE(isFrameGrey(image.pixel(p.toPoint()))) << p.x() << "," << p.y();
    EXPECT_FALSE(isFrameGrey(image.pixel((tl - QPointF(3 * s, 3 * s)).toPoint())));
}

TEST_F(ChangeCanvasRenderTest, ScaleModeStretchesTheContentIntoTheFrame)
{
    showMode(orv::resize::kToolChangeImage, 0, 0, 20, 10);
    const QImage image = frame();
    // Inside the frame: the whole canvas, shrunk.
    EXPECT_TRUE(isCanvas(image.pixel(toView(5, 5).toPoint())));
    EXPECT_TRUE(isCanvas(image.pixel(toView(15, 3).toPoint())));
    // Where the old canvas lay outside the frame nothing of it is left.
    EXPECT_FALSE(isCanvas(image.pixel(toView(30, 15).toPoint())));
    EXPECT_FALSE(isCanvas(image.pixel(toView(36, 4).toPoint())));

    // The same frame in crop mode leaves the canvas there.
    showMode(orv::resize::kToolChangeCanvas, 0, 0, 20, 10);
    EXPECT_TRUE(isCanvas(frame().pixel(toView(30, 15).toPoint())));
}

TEST_F(ChangeCanvasRenderTest, SnapGuidesShowOnlyWhileTheFrameIsDragged)
{
    // The frame snapped to the vertical centre line x = W / 2 (bit 16).
    const QPointF guideTop = toView(kCanvasW / 2.0f, 0) - QPointF(0, 6);
    showMode(orv::resize::kToolChangeCanvas, 20, 4, 36, 16, true, 16, 0);
    EXPECT_TRUE(anyNear(frame(), guideTop, isGuideBlue));

    struct Case {
        const char* what;
        bool snap;
        int mask;
        int anchor;
    };
    for (const Case& c : {Case{"released", true, 16, -1}, Case{"no snap", false, 16, 0},
                          Case{"no guide", true, 0, 0}}) {
        showMode(orv::resize::kToolChangeCanvas, 20, 4, 36, 16, c.snap, c.mask, c.anchor);
        EXPECT_FALSE(anyNear(frame(), guideTop, isGuideBlue)) << c.what;
    }
}

TEST_F(ChangeCanvasRenderTest, TheModeOffShowsTheNormalFrameAgain)
{
    showMode(orv::resize::kToolChangeImage, 0, 0, 20, 10);
    ASSERT_FALSE(isCanvas(frame().pixel(toView(30, 15).toPoint())));
    ASSERT_TRUE(runOnRenderThread(view, [this] {
        view->resizeActive = false;
        view->updateView();
    }));
    const QImage image = frame();
    EXPECT_TRUE(isCanvas(image.pixel(toView(30, 15).toPoint())));
    EXPECT_FALSE(anyNear(image, toView(20, 5), isFrameGrey));
}
