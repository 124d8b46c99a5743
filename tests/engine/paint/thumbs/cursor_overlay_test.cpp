#include "view_fixture.h"

#include "BrushModel.pb.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"

#include <QOpenGLFramebufferObject>
#include <QTemporaryDir>

using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

using Input = OrvGLView::CursorInput;

Input hovering(int tool, float x, float y)
{
    Input in;
    in.toolId = tool;
    in.hoverPos[0] = x;
    in.hoverPos[1] = y;
    in.viewSize[0] = 200;
    in.viewSize[1] = 100;
    return in;
}

Input pressedAt(int tool, float x, float y)
{
    Input in = hovering(tool, -1, -1);
    in.pressed = true;
    in.pressPos[0] = x;
    in.pressPos[1] = y;
    return in;
}

Brush styledBrush(int paintStyle, int hoverStyle)
{
    Brush b;
    b.set_width(10);
    b.set_roundness(1);
    b.set_paintcursorstyle(paintStyle);
    b.set_hovercursorstyle(hoverStyle);
    return b;
}

} // namespace

TEST(CursorChoice, WhenTheCursorShowsAndInWhichStyle)
{
    struct Case {
        const char* name;
        Input in;
        Brush brush;
        bool shown;
        int style;
        float x, y;
    };
    Input picker = hovering(6, 10, 10);
    Input pot = hovering(5, 10, 10);
    Input hand = hovering(1, 10, 10);
    Input preview = hovering(1, 10, 10);
    preview.previewBrush = true;
    Input pressOnlyType = hovering(2, 10, 10);
    pressOnlyType.brushCursorType = 1;
    Input eraserHidden = hovering(2, 10, 10);
    eraserHidden.eraserCursorType = 0;
    Brush eraser = styledBrush(1, 1);
    eraser.set_eraser(true);
    Input hostStyle = hovering(2, 10, 10);
    hostStyle.mouseCursorType = 7;
    Input liquefyNowhere = hovering(11, -1, -1);
    Input liquefyPreview = hovering(11, -1, -1);
    liquefyPreview.liquefySizePreview = true;
    Input secondPointer = pressedAt(2, 5, 6);
    secondPointer.secondPointer = true;
    Input zoomMode = hovering(2, 10, 10);
    zoomMode.mouseMode = 3;
    Input selectSub1 = hovering(9, 10, 10);
    selectSub1.selectionSubMode = 1;
    const Case cases[] = {
        {"colour picker", picker, styledBrush(1, 1), false, 0, 0, 0},
        {"paint pot", pot, styledBrush(1, 1), false, 0, 0, 0},
        {"other tool", hand, styledBrush(1, 1), false, 0, 0, 0},
        {"other tool with preview", preview, styledBrush(5, 2), true, 2, 10, 10},
        {"hover style 0", hovering(2, 10, 10), styledBrush(2, 0), false, 0, 0, 0},
        {"pressed style 2", pressedAt(2, 30, 40), styledBrush(2, 0), true, 2, 30, 40},
        {"pressed style out of range", pressedAt(3, 30, 40), styledBrush(9, 0), true, 1, 30, 40},
        {"brush type pressed only", pressOnlyType, styledBrush(1, 1), false, 0, 0, 0},
        {"eraser type off", eraserHidden, eraser, false, 0, 0, 0},
        {"host style wins", hostStyle, styledBrush(2, 0), true, 1, 10, 10},
        {"liquefy without a position", liquefyNowhere, styledBrush(2, 2), false, 0, 0, 0},
        {"liquefy size preview centred", liquefyPreview, styledBrush(2, 2), true, 1, 100, 50},
        {"second pointer", secondPointer, styledBrush(1, 1), false, 0, 0, 0},
        {"zoom mouse mode", zoomMode, styledBrush(1, 1), false, 0, 0, 0},
        {"selection sub-mode 1", selectSub1, styledBrush(1, 3), true, 3, 10, 10},
    };
    for (const Case& c : cases) {
        int style = -1;
        float x = -1, y = -1;
        const bool shown = OrvGLView::chooseCursor(c.in, c.brush, style, x, y);
        EXPECT_EQ(shown, c.shown) << c.name;
        if (!shown || !c.shown)
            continue;
        EXPECT_EQ(style, c.style) << c.name;
        EXPECT_FLOAT_EQ(x, c.x) << c.name;
        EXPECT_FLOAT_EQ(y, c.y) << c.name;
    }
}

TEST(CursorChoice, RadiusFollowsThePressureOnlyWhenTheHostAsks)
{
    Brush b = styledBrush(1, 1);
    b.set_width(30);
    Input in = pressedAt(2, 1, 1);
    in.lastStampWidth = 12;
    EXPECT_FLOAT_EQ(OrvGLView::cursorRadius(in, b), 15);
    in.followPressure = true;
    EXPECT_FLOAT_EQ(OrvGLView::cursorRadius(in, b), 6);
    in.previewBrush = true;
    EXPECT_FLOAT_EQ(OrvGLView::cursorRadius(in, b), 15);
}

TEST(CursorChoice, PixelPenSnapsAndExtentsKeepTwoScreenPixels)
{
    Brush pixel = styledBrush(1, 1);
    pixel.set_pixelpen(true);
    float cx = 13.7f, cy = 2.0f, hw = 0, hh = 0;
    OrvGLView::cursorExtents(pixel, false, 5, 1, cx, cy, hw, hh);
    EXPECT_FLOAT_EQ(cx, 15);
    EXPECT_FLOAT_EQ(cy, 5);
    EXPECT_FLOAT_EQ(hw, 5);

    Brush thin = styledBrush(1, 1);
    thin.set_roundness(0.01f);
    cx = 13.7f;
    OrvGLView::cursorExtents(thin, false, 200, 1, cx, cy, hw, hh);
    EXPECT_FLOAT_EQ(cx, 13.7f);
    EXPECT_FLOAT_EQ(hw, 200);
    EXPECT_FLOAT_EQ(hh, 4); // 0.02 * a
    OrvGLView::cursorExtents(thin, false, 50, 0.5f, cx, cy, hw, hh);
    EXPECT_FLOAT_EQ(hh, 4); // 1 would be under two screen pixels at half zoom

    Brush hori = thin;
    hori.set_roundnesshori(true);
    OrvGLView::cursorExtents(hori, false, 200, 1, cx, cy, hw, hh);
    EXPECT_FLOAT_EQ(hw, 4);
    EXPECT_FLOAT_EQ(hh, 200);
}

namespace {

class CursorOverlayTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Frames read the brush on the render thread: it changes there too.
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            brush.set_width(20);
            brush.set_roundness(1);
            brush.set_hardness(0.99f);
            brush.set_alpha(0); // outline only
            brush.set_hovercursorstyle(1);
            ASSERT_TRUE(view->setCanvasTargetsSize(64, 64));
            view->context->params->mainLayer->getCanvas(false)->fillColor(0xffffffffu);
            view->addRenderAssist(0, QStringLiteral("main"), 0);
            view->context->viewTransform->init(64, 64, float(view->glWidth), float(view->glHeight), 0, 0);
            view->draftLoaded = true;
            view->draftReady = true;
            view->currentToolId = 2;
        }));
    }

    // The cursor alone, drawn into a cleared framebuffer of the window's size;
    // then, still in the same job, after(). Whether it was drawn is kept in
    // drawn, as frames drawn later change the view's own flag.
    QImage cursorImage(const std::function<void()>& after = {}, const std::function<void()>& before = {})
    {
        QImage image;
        EXPECT_TRUE(runOnRenderThread(view, [&] {
            if (before)
                before();
            QOpenGLFramebufferObject fbo(view->viewportX + view->viewportWidth, view->viewportY + view->viewportHeight);
            fbo.bind();
            view->glClearColor(0, 0, 0, 0);
            view->glClear(GL_COLOR_BUFFER_BIT);
            view->brushCursorDrawn = false;
            view->drawCursor(fbo.handle());
            drawn = view->brushCursorDrawn;
            image = fbo.toImage(false);
            fbo.release();
            if (after)
                after();
        }));
        return image;
    }
    static int drawnPixels(const QImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
        return count;
    }

    bool drawn = false;
};

} // namespace

TEST_F(CursorOverlayTest, OutlineSitsAtThePointerWithTheBrushSizeAtTheZoom)
{
    for (float zoom : {1.0f, 2.0f}) {
        float scale = 0;
        QPoint pointer(60, 64);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->context->viewTransform->init(64, 64, float(view->glWidth), float(view->glHeight), 0, 0);
            if (zoom != 1.0f)
                view->context->viewTransform->scaleAround(float(pointer.x()), float(pointer.y()), zoom);
            scale = view->context->viewTransform->getScale();
            view->cursorPos[0] = float(pointer.x());
            view->cursorPos[1] = float(pointer.y());
        }));
        const QImage image = cursorImage();
        EXPECT_TRUE(drawn);
        const float radius = 10 * scale;
        ASSERT_GT(radius, 4);
        // The outline's box: centred on the pointer, the brush's width across.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    box |= QRect(x, y, 1, 1);
        ASSERT_FALSE(box.isEmpty()) << "zoom " << zoom;
        EXPECT_NEAR(box.width(), 2 * radius, 2.5) << "zoom " << zoom;
        EXPECT_NEAR(box.height(), 2 * radius, 2.5) << "zoom " << zoom;
        EXPECT_NEAR(box.left() + box.width() / 2.0, pointer.x(), 1.5) << "zoom " << zoom;
        EXPECT_NEAR(box.top() + box.height() / 2.0, pointer.y(), 1.5) << "zoom " << zoom;
        // Inside the outline nothing is drawn with an outline-only brush;
        // the ink is black over the white canvas.
        EXPECT_EQ(qAlpha(image.pixel(pointer.x(), pointer.y())), 0);
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128)
                    darkest = std::min(darkest, qRed(image.pixel(x, y)));
        EXPECT_LT(darkest, 32);
    }
}

TEST_F(CursorOverlayTest, HiddenCursorDrawsNothing)
{
    const std::function<void()> hide[] = {
        [this] { view->currentToolId = 6; }, // colour picker
        [this] { brush.set_hovercursorstyle(0); },
        [this] { view->replayPlaying = true; },
    };
    for (const auto& step : hide) {
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->cursorPos[0] = 40;
            view->cursorPos[1] = 40;
            view->currentToolId = 2;
            view->replayPlaying = false;
            brush.set_hovercursorstyle(1);
            step();
        }));
        const QImage image = cursorImage();
        EXPECT_FALSE(drawn);
        EXPECT_EQ(drawnPixels(image), 0);
    }
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->currentToolId = 2;
        view->replayPlaying = false;
        brush.set_hovercursorstyle(1);
    }));
    EXPECT_GT(drawnPixels(cursorImage()), 10);
    EXPECT_TRUE(drawn);
}

TEST_F(CursorOverlayTest, UncachedTextureCostsOneFrameAndQueuesOneLoad)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("grain.png"));
    QImage grain(16, 16, QImage::Format_RGBA8888);
    grain.fill(Qt::white);
    ASSERT_TRUE(grain.save(file));
    const auto savedResolver = texPathResolver;
    int loadJobs = -1;
    // The textured cursor starts in the job of the first drawing: a frame
    // drawn before it would queue the load ahead of it.
    const QImage first = cursorImage([&] {
        std::lock_guard<std::recursive_mutex> lock(view->jobsMutex);
        loadJobs = 0;
        for (const ViewJob& job : view->jobs)
            loadJobs += job.id == QStringLiteral("renderCursor-tex") ? 1 : 0;
    }, [&] {
        texPathResolver = [file](const Brush*) { return file.toStdString(); };
        brush.set_usetex(true);
        view->cursorPos[0] = 40;
        view->cursorPos[1] = 40;
    });
    EXPECT_EQ(drawnPixels(first), 0);
    EXPECT_EQ(loadJobs, 1);
    // The load ran before this job; the next frame has its cursor.
    EXPECT_GT(drawnPixels(cursorImage()), 10);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        texPathResolver = savedResolver;
        brush.set_usetex(false);
    }));
}
