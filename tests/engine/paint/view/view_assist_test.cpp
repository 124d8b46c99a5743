#include "view_fixture.h"

#include "EngineTexts.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <QScreen>

using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

constexpr int kRGBA8 = 0;
constexpr int kRGBA16F = 1;

bool nearColour(QRgb pixel, uint32_t argb)
{
    return qAbs(qRed(pixel) - int((argb >> 16) & 0xff)) <= 2 && qAbs(qGreen(pixel) - int((argb >> 8) & 0xff)) <= 2
        && qAbs(qBlue(pixel) - int(argb & 0xff)) <= 2;
}

// Width, height and format of a canvas, or -1s without one.
struct CanvasShape {
    int width = -1;
    int height = -1;
    int format = -1;
    bool operator==(const CanvasShape& o) const
    {
        return width == o.width && height == o.height && format == o.format;
    }
};

CanvasShape shapeOf(const OrvCanvas* canvas)
{
    if (!canvas || !canvas->hasTexture())
        return {};
    return {canvas->width(), canvas->height(), canvas->format()};
}

CanvasShape shapeOf(const Layer* layer) { return shapeOf(layer ? layer->getCanvas(false) : nullptr); }

std::ostream& operator<<(std::ostream& out, const CanvasShape& s)
{
    return out << s.width << "x" << s.height << " format " << s.format;
}

class ViewAssistTest : public ViewTest {
protected:
    PaintParams* params() const { return view->context->params; }

    // Sizes the canvas with one layer of the colour in key 0, active, and
    // opens the view on it.
    void openCanvasWithLayer(int width, int height, uint32_t color)
    {
        ASSERT_TRUE(runOnRenderThread(view, [=] {
            ASSERT_TRUE(view->setCanvasTargetsSize(width, height));
            NewLayerParams p;
            p.key = 0;
            LayerOrGroupItem* item = view->context->layerManager->createLayer(p);
            ASSERT_NE(item, nullptr);
            fill(item, color);
            view->context->layerManager->setActiveItem(0, item);
            view->addRenderAssist(0, QStringLiteral("main"), 0);
            view->context->viewTransform->init(float(width), float(height), float(view->glWidth),
                                               float(view->glHeight), 0, 0);
            view->draftLoaded = true;
        }));
    }

    // Fills the layer and marks all of it as content.
    void fill(LayerOrGroupItem* item, uint32_t color)
    {
        OrvCanvas* canvas = item->layer->getCanvas(false);
        canvas->fillColor(color);
        canvas->setContentRect(OrvRect(0, 0, float(canvas->width()), float(canvas->height())), true);
    }

    QImage settledFrame()
    {
        runOnRenderThread(view, [] {});
        EXPECT_TRUE(waitForFrame());
        return grab();
    }

    QPoint canvasCentreInView()
    {
        OrvPoint centre{};
        runOnRenderThread(view, [&] {
            centre = view->context->viewTransform->canvasToView(float(view->canvasWidth) / 2,
                                                                float(view->canvasHeight) / 2);
        });
        return QPoint(int(centre.x), int(centre.y));
    }
};

} // namespace

TEST_F(ViewAssistTest, CanvasTargetsFollowTheCanvasSize)
{
    const QSize sizes[] = {QSize(40, 20), QSize(24, 64), QSize(40, 20)};
    for (const QSize& size : sizes) {
        CanvasShape wf1, wf2, wf3, main;
        int paramsSize[2] = {};
        bool ok = false;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            ok = view->setCanvasTargetsSize(size.width(), size.height());
            wf1 = shapeOf(params()->workFramebuffer1);
            wf2 = shapeOf(params()->workFramebuffer2);
            wf3 = shapeOf(params()->workFramebuffer3);
            main = shapeOf(params()->mainLayer);
            paramsSize[0] = params()->canvasWidth;
            paramsSize[1] = params()->canvasHeight;
        }));
        ASSERT_TRUE(ok) << size.width() << "x" << size.height();
        const CanvasShape rgba8{size.width(), size.height(), kRGBA8};
        EXPECT_EQ(wf1, rgba8);
        EXPECT_EQ(wf2, rgba8);
        EXPECT_EQ(wf3, (CanvasShape{size.width(), size.height(), kRGBA16F}));
        EXPECT_EQ(main, rgba8);
        EXPECT_EQ(paramsSize[0], size.width());
        EXPECT_EQ(paramsSize[1], size.height());
        EXPECT_EQ(view->canvasWidth, size.width());
    }
}

TEST_F(ViewAssistTest, CanvasTargetsRefuseAnEmptySize)
{
    bool ok = true;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->setCanvasTargetsSize(32, 16);
        ok = view->setCanvasTargetsSize(0, 16);
    }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(view->canvasWidth, 32);
    EXPECT_EQ(view->canvasHeight, 16);
}

// Scratch formats and copies by the kind of draft.
TEST_F(ViewAssistTest, AddRenderAssistSizesScratchByDraftKind)
{
    struct Case {
        int createVer;
        bool wiggly;
        int format;
    };
    const Case cases[] = {{0, false, kRGBA16F}, {40, false, kRGBA16F}, {20, false, kRGBA8}, {40, true, kRGBA8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "createVer " << c.createVer << " wiggly " << c.wiggly);
        CanvasShape stroke, snapshot, viewShape, extraView, filter, filterWork, liquefy, selection;
        bool bound = false, wigglyPairs = false, extraViews = false, backups = false;
        uint32_t selectionPixel = 0;
        QString contentId, contentName, selectionId;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            params()->createVer = c.createVer;
            params()->wigglyDraft = c.wiggly;
            view->setCanvasTargetsSize(48, 32);
            view->addRenderAssist(0, QStringLiteral("draft"), 0);
            RenderAssist* a = params()->assists.value(0);
            stroke = shapeOf(a->strokeTexture0);
            snapshot = shapeOf(a->layerSnapshot0);
            viewShape = shapeOf(view->viewCanvas);
            extraView = shapeOf(view->viewCanvas5);
            filter = shapeOf(a->filterLayer);
            filterWork = shapeOf(a->filterWorkLayer);
            liquefy = shapeOf(a->liquefyLayer);
            selection = shapeOf(a->selectionLayer);
            selectionPixel = a->selectionLayer->pixelAt(5, 5);
            selectionId = QString::fromStdString(a->selectionLayer->info.id());
            bound = view->strokeCanvas == a->strokeTexture0 && view->strokeMaskCanvas == a->layerSnapshot0
                && view->workLayerA == a->filterLayer && view->workLayerB == a->filterWorkLayer
                && view->liquefyMeshLayer == a->liquefyLayer && view->selectionLayer == a->selectionLayer
                && a->selectionCanvas == a->selectionLayer->getCanvas(false) && a->mainLayer == params()->mainLayer;
            backups = a->liquefyBackup1 == a->filterLayer && a->liquefyBackup2 == a->filterWorkLayer;
            wigglyPairs = a->strokeTexture1 && a->layerSnapshot1 && a->strokeTexture2 && a->layerSnapshot2
                && view->strokeCanvas3 == a->strokeTexture2;
            extraViews = view->viewCanvas2 && view->viewCanvas3 && view->viewCanvas4 && view->viewCanvas5;
            contentId = QString::fromStdString(params()->mainLayer->info.id());
            contentName = QString::fromStdString(params()->mainLayer->info.name());
        }));
        EXPECT_EQ(stroke, (CanvasShape{48, 32, c.format}));
        EXPECT_EQ(snapshot, (CanvasShape{48, 32, c.format}));
        EXPECT_EQ(viewShape, (CanvasShape{48, 32, c.format}));
        const CanvasShape rgba8{48, 32, kRGBA8};
        EXPECT_EQ(filter, rgba8);
        EXPECT_EQ(filterWork, rgba8);
        EXPECT_EQ(liquefy, rgba8);
        EXPECT_EQ(selection, rgba8);
        EXPECT_EQ(selectionPixel, 0xff000000u);
        EXPECT_EQ(selectionId, QStringLiteral("sellayer"));
        EXPECT_TRUE(bound);
        EXPECT_TRUE(backups);
        EXPECT_EQ(wigglyPairs, c.wiggly);
        // View canvases of an earlier wiggly case stay until teardown.
        if (c.wiggly) {
            EXPECT_TRUE(extraViews);
            EXPECT_EQ(extraView, (CanvasShape{48, 32, c.format}));
        }
        EXPECT_EQ(contentId, QStringLiteral("100000"));
        EXPECT_EQ(contentName, QStringLiteral("draft"));
        EXPECT_TRUE(view->liquidVer == 1 || view->liquidVer == 3) << view->liquidVer;
    }
}

TEST_F(ViewAssistTest, LaterAddsResizeTheSameScratch)
{
    OrvCanvas* firstStroke = nullptr;
    OrvCanvas* secondStroke = nullptr;
    CanvasShape resized, selection;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->setCanvasTargetsSize(20, 20);
        view->addRenderAssist(0, QString(), 0);
        firstStroke = params()->assists.value(0)->strokeTexture0;
        view->setCanvasTargetsSize(30, 10);
        view->addRenderAssist(0, QString(), 0);
        RenderAssist* a = params()->assists.value(0);
        secondStroke = a->strokeTexture0;
        resized = shapeOf(secondStroke);
        selection = shapeOf(a->selectionLayer);
    }));
    EXPECT_EQ(firstStroke, secondStroke);
    EXPECT_EQ(resized, (CanvasShape{30, 10, kRGBA16F}));
    EXPECT_EQ(selection, (CanvasShape{30, 10, kRGBA8}));
}

TEST_F(ViewAssistTest, AssistOfAnotherKeyGetsItsOwnContentLayer)
{
    OrvCanvas* currentStroke = nullptr;
    OrvCanvas* boundStroke = nullptr;
    bool ownContent = false;
    CanvasShape content;
    QString contentId;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->setCanvasTargetsSize(16, 16);
        view->addRenderAssist(0, QString(), 0);
        currentStroke = params()->assists.value(0)->strokeTexture0;
        view->addRenderAssist(7, QStringLiteral("frame"), 0);
        RenderAssist* other = params()->assists.value(7);
        boundStroke = view->strokeCanvas;
        ownContent = other->mainLayer && other->mainLayer == other->ownContentLayer
            && other->mainLayer != params()->mainLayer;
        content = shapeOf(other->mainLayer);
        contentId = other->mainLayer ? QString::fromStdString(other->mainLayer->info.id()) : QString();
    }));
    EXPECT_EQ(boundStroke, currentStroke);
    EXPECT_TRUE(ownContent);
    EXPECT_EQ(content, (CanvasShape{16, 16, kRGBA8}));
    EXPECT_EQ(contentId, QStringLiteral("100007"));
}

TEST_F(ViewAssistTest, PrepareRenderAssistFilesMirrorCopies)
{
    struct Case {
        int copies;
        bool updateRectSet;
        bool copyRectsSet;
    };
    const Case cases[] = {{1, true, false}, {16, false, true}, {5, false, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies);
        QList<OrvRect> copies;
        for (int i = 0; i < c.copies; ++i)
            copies.append(OrvRect(float(i), 1, float(i + 2), 3));
        OrvRect out(10, 10, 12, 12);
        OrvRect update;
        QList<OrvRect> copyRects;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            RenderAssist* a = view->getRenderAssist(3);
            a->updateRect = OrvRect();
            a->copyRects = QList<OrvRect>(RenderAssist::kCopyRectCount, OrvRect());
            view->prepareRenderAssist(3, copies, &out);
            update = a->updateRect;
            copyRects = a->copyRects;
        }));
        EXPECT_EQ(!update.isEmpty(), c.updateRectSet);
        if (c.updateRectSet) {
            EXPECT_EQ(update.right, 2.0f);
        }
        ASSERT_EQ(copyRects.size(), RenderAssist::kCopyRectCount);
        EXPECT_EQ(!copyRects[15].isEmpty(), c.copyRectsSet);
        // Every copy grows the caller's rectangle.
        EXPECT_EQ(out.left, c.copies ? 0.0f : 10.0f);
        EXPECT_EQ(out.right, std::max(12.0f, float(c.copies + 1)));
        EXPECT_EQ(out.top, c.copies ? 1.0f : 10.0f);
    }
}

TEST_F(ViewAssistTest, RenderCanvasShowsTheLayerTree)
{
    openCanvasWithLayer(32, 32, 0xff2060c0u);
    bool requested = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] { requested = view->renderCanvas(nullptr, -1); }));
    EXPECT_TRUE(requested);
    const QImage frame = settledFrame();
    const QPoint centre = canvasCentreInView();
    EXPECT_TRUE(nearColour(frame.pixel(centre), 0xff2060c0u))
        << std::hex << frame.pixel(centre) << std::dec << " at " << centre.x() << "," << centre.y();

    // A new colour shows only after its area is asked for again.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        fill(view->context->layerManager->getActiveItem(0), 0xff30a050u);
    }));
    EXPECT_TRUE(nearColour(settledFrame().pixel(centre), 0xff2060c0u));
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->refreshWholeCanvas(); }));
    EXPECT_TRUE(nearColour(settledFrame().pixel(centre), 0xff30a050u)) << std::hex << grab().pixel(centre);
}

TEST_F(ViewAssistTest, FrameWithoutCurrentBrushComposesNothing)
{
    openCanvasWithLayer(32, 32, 0xff2060c0u);
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->renderCanvas(nullptr, -1); }));
    const QPoint centre = canvasCentreInView();
    ASSERT_TRUE(nearColour(settledFrame().pixel(centre), 0xff2060c0u));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        pen.brush = nullptr;
        PaintEngine::getInstance()->brushByKey.clear();
        fill(view->context->layerManager->getActiveItem(0), 0xff30a050u);
        view->refreshWholeCanvas();
    }));
    EXPECT_FALSE(nearColour(settledFrame().pixel(centre), 0xff30a050u));
}

TEST_F(ViewAssistTest, FrameCopiesWindowAndThemeInputs)
{
    openCanvasWithLayer(16, 16, 0xff808080u);
    struct Case {
        int theme;
        bool keep;
        uint32_t color;
        uint32_t color2;
    };
    const Case cases[] = {{0, false, 0xff303030u, 0xff383838u},
                          {1, false, 0xffd4d4d6u, 0xffccccccu},
                          {0, true, 0xff112233u, 0xff445566u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        PaintEngine::getInstance()->theme = c.theme;
        uint32_t colors[2] = {};
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            params()->keepWorkspaceColors = c.keep;
            params()->workspaceColor = 0xff112233u;
            params()->workspaceColor2 = 0xff445566u;
            view->renderFrame(params()->mainLayer, nullptr);
            colors[0] = params()->workspaceColor;
            colors[1] = params()->workspaceColor2;
        }));
        EXPECT_EQ(colors[0], c.color);
        EXPECT_EQ(colors[1], c.color2);
    }
    PaintEngine::getInstance()->theme = 0;

    int window[2] = {}, screen[2] = {}, viewport[2] = {}, viewViewport[2] = {};
    float ratio = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->touchMode = 0;
        view->renderFrame(params()->mainLayer, nullptr);
        window[0] = params()->windowWidth;
        window[1] = params()->windowHeight;
        screen[0] = params()->screenWidth;
        screen[1] = params()->screenHeight;
        viewport[0] = params()->viewportWidth;
        viewport[1] = params()->viewportHeight;
        viewViewport[0] = view->viewportWidth;
        viewViewport[1] = view->viewportHeight;
        ratio = params()->devicePixelRatio;
    }));
    const qreal r = this->window()->effectiveDevicePixelRatio();
    EXPECT_FLOAT_EQ(ratio, float(r));
    EXPECT_EQ(window[0], int(this->window()->width() * r));
    EXPECT_EQ(window[1], int(this->window()->height() * r));
    const QSize screenSize = this->window()->screen()->size();
    EXPECT_EQ(screen[0], screenSize.width());
    EXPECT_EQ(screen[1], screenSize.height());
    EXPECT_EQ(viewport[0], viewViewport[0]);
    EXPECT_EQ(viewport[1], viewViewport[1]);
}

// The stroke opacity and the assist's opaque flag chosen per frame; the
// brush's alpha is 0.5, the active layer's opacity 0.25.
TEST_F(ViewAssistTest, FrameChoosesTheStrokeOpacity)
{
    openCanvasWithLayer(16, 16, 0xff808080u);
    struct Case {
        const char* name;
        int touchMode;
        int selectionState;
        bool keepOpacity;
        int mode;
        bool ownOpacity;
        bool opaqueSetting;
        bool fullOpacity;
        int key; // 9 has no layers, so no active item
        float opacity;
        bool opaque;
    };
    // 0.75 is the opacity left from before the frame.
    const Case cases[] = {
        {"brush", 0, 0, false, RenderAssist::ModeNormal, false, false, false, 0, 0.5f, true},
        {"full opacity", 0, 0, false, RenderAssist::ModeNormal, false, false, true, 0, 1.0f, true},
        {"layer filter", 0, 0, false, RenderAssist::ModeLayerFilter, false, false, false, 0, 0.25f, false},
        {"brush filter", 0, 0, false, RenderAssist::ModeBrushFilter, false, true, false, 0, 0.25f, true},
        {"own opacity", 0, 0, false, RenderAssist::ModeNormal, true, false, false, 0, 0.25f, false},
        {"gradient", 0, 0, false, RenderAssist::ModeGradientEditing, false, false, false, 0, 0.25f, true},
        {"gradient no item", 0, 0, false, RenderAssist::ModeGradientEditing, false, false, false, 9, 1.0f, true},
        {"transform selection", 5, 3, false, RenderAssist::ModeNormal, false, false, false, 0, 0.25f, true},
        {"transform no selection", 5, 2, false, RenderAssist::ModeNormal, false, false, false, 0, 0.25f, false},
        {"transform state 1", 5, 1, false, RenderAssist::ModeNormal, false, false, false, 0, 0.75f, true},
        {"transform keeps opacity", 5, 3, true, RenderAssist::ModeNormal, false, false, false, 0, 0.75f, true},
    };
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->context->layerManager->getActiveItem(0)->setOpacity(0.25f); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float opacity = 0, live = 0;
        bool opaque = !c.opaque;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->touchMode = c.touchMode;
            view->selectionTransformState = c.selectionState;
            view->fullOpacity = c.fullOpacity;
            PaintParams* p = params();
            p->keepOpacity = c.keepOpacity;
            p->opaqueSetting = c.opaqueSetting;
            p->strokeOpacity = 0.75f;
            p->canvasKey = c.key;
            RenderAssist* a = view->getRenderAssist(c.key);
            a->mode = c.mode;
            a->ownOpacity = c.ownOpacity;
            a->opaque = !c.opaque;
            view->renderFrame(p->mainLayer, nullptr);
            p->canvasKey = 0;
            opacity = p->strokeOpacity;
            live = p->liveStrokeOpacity;
            opaque = a->opaque;
            a->mode = RenderAssist::ModeNormal;
            a->ownOpacity = false;
            view->touchMode = 0;
            view->fullOpacity = false;
        }));
        EXPECT_FLOAT_EQ(opacity, c.opacity);
        EXPECT_FLOAT_EQ(live, c.opacity);
        EXPECT_EQ(opaque, c.opaque);
    }
}
