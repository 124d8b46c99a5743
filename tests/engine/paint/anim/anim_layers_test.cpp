// Compositing listed items into a layer, with and without the onion tint,
// and the frame composite layer, on a real view.
#include "view_fixture.h"

#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <memory>

using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

constexpr uint32_t kAnimWhite = 0xFFFFFFFFu;
constexpr uint32_t kAnimGreen = 0xFF00FF00u;

int animChannelDiff(QRgb a, QRgb b)
{
    return std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)),
                     qAbs(qAlpha(a) - qAlpha(b))});
}

// Three groups side by side, each with one layer filled in its own square;
// the rest of the canvas is empty.
class AnimLayersTest : public ViewTest {
protected:
    static constexpr int kW = 40;
    static constexpr int kH = 24;
    static inline const OrvRect kSquares[3] = {{2, 2, 10, 10}, {14, 2, 22, 10}, {26, 2, 34, 10}};
    static constexpr int kEmptyX = 20;
    static constexpr int kEmptyY = 18;

    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            ASSERT_TRUE(view->setCanvasTargetsSize(kW, kH));
            view->addRenderAssist(0, QStringLiteral("main"), 0);
            view->context->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0,
                                               0);
            view->draftLoaded = true;
            view->draftReady = true;
        }));
    }

    // Render thread.
    LayerOrGroupItem* groupWithSquare(int square, uint32_t argb)
    {
        LayerManager* layers = view->context->layerManager;
        NewGroupParams g;
        g.key = 0;
        g.id = QStringLiteral("g%1").arg(square);
        LayerOrGroupItem* group = layers->createGroup(g);
        NewLayerParams l;
        l.key = 0;
        l.parent = group;
        l.id = QStringLiteral("l%1").arg(square);
        LayerOrGroupItem* layer = layers->createLayer(l);
        const OrvRect& rect = kSquares[square];
        OrvCanvas* canvas = layer->layer->getCanvas(false);
        QImage image(int(rect.right - rect.left), int(rect.bottom - rect.top), QImage::Format_RGBA8888);
        image.fill(QColor::fromRgba(argb));
        const QImage rows = image.mirrored(false, true);
        EXPECT_TRUE(canvas->setTextureData(rows.constBits(), rows.sizeInBytes(), int(rect.left),
                                           kH - int(rect.top) - image.height(), image.width(), image.height()));
        canvas->unionContentRect(rect);
        return group;
    }
    std::unique_ptr<Layer> newTarget()
    {
        std::unique_ptr<Layer> target(Layer::create(view->context, false));
        EXPECT_TRUE(target->resize(kW, kH, 0));
        return target;
    }
    // Top-down.
    QImage pixelsOf(Layer* layer)
    {
        return view->getTextureDataToImage(layer->getCanvas(false), 0, 0, kW, kH, true);
    }
    static QRgb centreOf(const QImage& image, int square)
    {
        const OrvRect& r = kSquares[square];
        return image.pixel(int(r.left + r.right) / 2, int(r.top + r.bottom) / 2);
    }
};

} // namespace

TEST_F(AnimLayersTest, CompositingNoItemsClearsTheTarget)
{
    struct Case {
        const char* name;
        bool withNull;
    };
    for (const Case& c : {Case{"empty list", false}, Case{"only null items", true}}) {
        SCOPED_TRACE(c.name);
        QImage pixels;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            groupWithSquare(0, kAnimWhite);
            std::unique_ptr<Layer> target = newTarget();
            target->getCanvas(false)->fillColor(0xFF336699u);
            ASSERT_EQ(qAlpha(pixelsOf(target.get()).pixel(0, 0)), 255);
            QList<LayerOrGroupItem*> items;
            if (c.withNull)
                items << nullptr << nullptr;
            view->compositeItemsIntoLayer(target.get(), items, false, 0);
            pixels = pixelsOf(target.get());
        }));
        ASSERT_EQ(pixels.size(), QSize(kW, kH));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(qAlpha(pixels.pixel(x, y)), 0) << x << "," << y;
    }
}

TEST_F(AnimLayersTest, CompositingDrawsTheListedItemsAndNothingElse)
{
    QImage pixels;
    int modeAfter = -1;
    bool itemsOnlyAfter = true;
    bool keepListsAfter = true;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        LayerOrGroupItem* g0 = groupWithSquare(0, orv::test::kRed);
        LayerOrGroupItem* g1 = groupWithSquare(1, kAnimGreen);
        groupWithSquare(2, orv::test::kBlue);
        RenderAssist* assist = view->getRenderAssist(0);
        assist->mode = RenderAssist::ModeShapeEditing;
        std::unique_ptr<Layer> target = newTarget();
        view->compositeItemsIntoLayer(target.get(), {g0, g1}, false, 0);
        pixels = pixelsOf(target.get());
        modeAfter = assist->mode;
        assist->mode = RenderAssist::ModeNormal;
        itemsOnlyAfter = view->context->params->itemsOnly || !view->context->params->itemsOnlyList.isEmpty();
        keepListsAfter = view->context->params->keepCallerLists;
    }));
    EXPECT_LE(animChannelDiff(centreOf(pixels, 0), orv::test::kRed), 1);
    EXPECT_LE(animChannelDiff(centreOf(pixels, 1), kAnimGreen), 1);
    // The third group is left out: its square looks like the empty canvas.
    const QRgb empty = pixels.pixel(kEmptyX, kEmptyY);
    EXPECT_LE(animChannelDiff(centreOf(pixels, 2), empty), 1);
    EXPECT_GT(animChannelDiff(centreOf(pixels, 2), orv::test::kBlue), 100);
    // The drawing state is the caller's again.
    EXPECT_EQ(modeAfter, int(RenderAssist::ModeShapeEditing));
    EXPECT_FALSE(itemsOnlyAfter);
    EXPECT_FALSE(keepListsAfter);
}

TEST_F(AnimLayersTest, TintColoursItemsBeforeTheCountAndAfterIt)
{
    callback.onionBefore = orv::test::kRed;
    callback.onionAfter = orv::test::kBlue;
    QImage tinted;
    QImage plain;
    bool tintLeftOn = true;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        const QList<LayerOrGroupItem*> items = {groupWithSquare(0, kAnimWhite), groupWithSquare(1, kAnimWhite),
                                                groupWithSquare(2, kAnimWhite)};
        std::unique_ptr<Layer> target = newTarget();
        view->compositeItemsIntoLayer(target.get(), items, true, 2);
        tinted = pixelsOf(target.get());
        PaintParams* params = view->context->params;
        tintLeftOn = params->onionTintOn || !params->onionTints.isEmpty();
        view->compositeItemsIntoLayer(target.get(), items, false, 2);
        plain = pixelsOf(target.get());
    }));
    EXPECT_LE(animChannelDiff(centreOf(tinted, 0), orv::test::kRed), 2);
    EXPECT_LE(animChannelDiff(centreOf(tinted, 1), orv::test::kRed), 2);
    EXPECT_LE(animChannelDiff(centreOf(tinted, 2), orv::test::kBlue), 2);
    EXPECT_FALSE(tintLeftOn);
    // Without the tint the items keep their own colour.
    for (int square : {0, 1, 2})
        EXPECT_LE(animChannelDiff(centreOf(plain, square), kAnimWhite), 1) << square;
}

TEST_F(AnimLayersTest, TheFrameCompositeLayerIsReplacedOnlyWhenTheCanvasSizeChanges)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->prepareFrameCompositeLayer();
        const std::shared_ptr<Layer> first = view->frameCompositeLayer;
        ASSERT_TRUE(first);
        EXPECT_EQ(first->getWidth(), kW);
        EXPECT_EQ(first->getHeight(), kH);
        view->prepareFrameCompositeLayer();
        EXPECT_EQ(view->frameCompositeLayer, first);

        ASSERT_TRUE(view->setCanvasTargetsSize(kW + 8, kH + 4));
        view->prepareFrameCompositeLayer();
        // first still holds the old layer, so a new one has another address.
        ASSERT_TRUE(view->frameCompositeLayer);
        EXPECT_NE(view->frameCompositeLayer, first);
        EXPECT_EQ(view->frameCompositeLayer->getWidth(), kW + 8);
        EXPECT_EQ(view->frameCompositeLayer->getHeight(), kH + 4);
        EXPECT_EQ(first->getWidth(), kW);
    }));
}
