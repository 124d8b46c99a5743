#include "view_fixture.h"

#include "stroke_test_brush.h"

#include "DrawModel.pb.h"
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

int maxChannelDiff(QRgb a, QRgb b)
{
    return std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)),
                     qAbs(qAlpha(a) - qAlpha(b))});
}

// A smooth opaque picture: red grows to the right, green downwards.
QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 255 / (w - 1), y * 255 / (h - 1), 128, 255));
    return image;
}

class ThumbBitmapsTest : public ViewTest {
protected:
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

    LayerOrGroupItem* addLayer(LayerOrGroupItem* parent = nullptr)
    {
        NewLayerParams p;
        p.key = 0;
        p.parent = parent;
        LayerOrGroupItem* item = view->context->layerManager->createLayer(p);
        view->context->layerManager->setActiveItem(0, item);
        return item;
    }
    // Uploads a top-down image into the canvas (rows bottom-up) and marks it as content.
    static void upload(OrvCanvas* canvas, const QImage& image, int x, int y)
    {
        const QImage rows = image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
        ASSERT_TRUE(canvas->setTextureData(rows.constBits(), rows.sizeInBytes(), x, canvas->height() - y - image.height(),
                                           image.width(), image.height()));
        canvas->unionContentRect(OrvRect(float(x), float(y), float(x + image.width()), float(y + image.height())));
    }
    static void fill(LayerOrGroupItem* item, uint32_t argb, const OrvRect& rect)
    {
        OrvCanvas* canvas = item->layer->getCanvas(false);
        QImage image(int(rect.right - rect.left), int(rect.bottom - rect.top), QImage::Format_RGBA8888);
        image.fill(QColor::fromRgba(argb));
        upload(canvas, image, int(rect.left), int(rect.top));
    }
    // The whole tree composed into a fresh target layer, top-down.
    QImage composedTree(bool hideBackground)
    {
        std::unique_ptr<Layer> target(Layer::create(view->context, false));
        target->resize(kW, kH, 0);
        PaintParams* params = view->context->params;
        const bool bg = params->bgVisible;
        params->bgVisible = !hideBackground;
        view->renderFrame(target.get(), nullptr);
        params->bgVisible = bg;
        return view->getTextureDataToImage(target->getCanvas(false), 0, 0, kW, kH, true);
    }

    static constexpr int kW = 40;
    static constexpr int kH = 24;
};

} // namespace

TEST_F(ThumbBitmapsTest, LayerThumbnailIsTheLayerFittedAndDownscaled)
{
    QImage thumb;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        ASSERT_TRUE(view->setCanvasTargetsSize(400, 100));
        view->addRenderAssist(0, QString(), 0);
        LayerOrGroupItem* item = addLayer();
        upload(item->layer->getCanvas(false), gradient(400, 100), 0, 0);
        thumb = view->getLayerThumbImage(item, false);
    }));
    ASSERT_EQ(thumb.size(), QSize(280, 280));
    // A 400x100 layer fills the band y 105..175.
    const QImage expected = gradient(400, 100).scaled(280, 70, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int worst = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 280; ++x)
            worst = std::max(worst, maxChannelDiff(thumb.pixel(x, 105 + y), expected.pixel(x, y)));
    EXPECT_LE(worst, 6);
    // Around the band the transparency checker of 40 pixel cells shows.
    for (int y : {20, 100, 185, 279}) {
        const int cell = (140 / 40 + y / 40) % 2;
        EXPECT_LE(maxChannelDiff(thumb.pixel(140, y), cell ? qRgba(204, 204, 204, 255) : qRgba(255, 255, 255, 255)), 1)
            << y;
    }
    EXPECT_EQ(OrvGLView::layerThumbRect(400, 100), QRectF(0, 105, 280, 70));
    EXPECT_EQ(OrvGLView::layerThumbRect(50, 100), QRectF(70, 0, 140, 280));
    EXPECT_TRUE(OrvGLView::layerThumbRect(0, 100).isNull());
}

TEST_F(ThumbBitmapsTest, KeptThumbnailIsRedrawnOnlyAfterTheLayerChanged)
{
    QRgb before = 0, unchanged = 0, after = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        LayerOrGroupItem* item = addLayer();
        fill(item, 0xff0000ffu, OrvRect(0, 0, kW, kH));
        before = view->getLayerThumbnail(item, false).pixel(140, 140);
        // Drawn over, but the canvas is not marked: the kept picture stays.
        item->layer->getCanvas(false)->fillColor(0xffff0000u);
        item->layer->getCanvas(false)->setThumbnailStale(false);
        unchanged = view->getLayerThumbnail(item, false).pixel(140, 140);
        view->notifyUpdateLayer(item, true, 0);
        after = view->getLayerThumbnail(item, false).pixel(140, 140);
    }));
    EXPECT_LE(maxChannelDiff(before, qRgba(0, 0, 255, 255)), 2);
    EXPECT_EQ(unchanged, before);
    EXPECT_LE(maxChannelDiff(after, qRgba(255, 0, 0, 255)), 2);
}

TEST_F(ThumbBitmapsTest, LayerWithoutContentGivesTheCheckerAndNoItemNothing)
{
    QImage empty, none;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        empty = view->getLayerThumbImage(addLayer(), false);
        none = view->getLayerThumbImage(nullptr, false);
    }));
    ASSERT_EQ(empty.size(), QSize(280, 280));
    // Only the checker.
    EXPECT_LE(maxChannelDiff(empty.pixel(140, 140), qRgba(255, 255, 255, 255)), 1);
    EXPECT_LE(maxChannelDiff(empty.pixel(100, 140), qRgba(204, 204, 204, 255)), 1);
    EXPECT_TRUE(none.isNull());
}

TEST_F(ThumbBitmapsTest, ItemBitmapOfAGroupEqualsTheComposedTree)
{
    QImage bitmap, composed, layerBitmap;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        NewGroupParams g;
        g.key = 0;
        LayerOrGroupItem* group = view->context->layerManager->createGroup(g);
        ASSERT_NE(group, nullptr);
        LayerOrGroupItem* bottom = addLayer(group);
        LayerOrGroupItem* top = addLayer(group);
        fill(bottom, 0xff0000ffu, OrvRect(0, 0, kW, kH));
        fill(top, 0xffff0000u, OrvRect(10, 4, 30, 12));
        top->setOpacity(0.5f);
        bitmap = view->genItemBitmap(group);
        composed = composedTree(false);
        layerBitmap = view->genItemBitmap(top);
    }));
    ASSERT_EQ(bitmap.size(), QSize(kW, kH));
    ASSERT_EQ(composed.size(), QSize(kW, kH));
    int worst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            worst = std::max(worst, maxChannelDiff(bitmap.pixel(x, y), composed.pixel(x, y)));
    EXPECT_LE(worst, 1);
    // Half red over blue inside the top layer, blue outside it.
    EXPECT_LE(maxChannelDiff(bitmap.pixel(20, 8), qRgba(128, 0, 127, 255)), 3);
    EXPECT_LE(maxChannelDiff(bitmap.pixel(2, 20), qRgba(0, 0, 255, 255)), 1);
    // One layer is cropped to its content.
    EXPECT_EQ(layerBitmap.size(), QSize(20, 8));
}

TEST_F(ThumbBitmapsTest, LegacyFrameBitmapsFollowTheFrameVisibility)
{
    GifAllFrameData frames;
    QImage hidden, shown, pastLast, outside, composed;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        LayerOrGroupItem* bottom = addLayer();
        LayerOrGroupItem* top = addLayer();
        fill(bottom, 0xff0000ffu, OrvRect(0, 0, kW, kH));
        fill(top, 0xffff0000u, OrvRect(0, 0, 20, kH));
        for (bool topVisible : {false, true}) {
            GifFrameData* frame = frames.add_datas();
            for (LayerOrGroupItem* item : {bottom, top}) {
                VisLayerInfo& vis = (*frame->mutable_allvislayersinfo())[item->layer->info.id()];
                vis.set_visible(item == bottom || topVisible);
                vis.set_opacity(1.0f);
            }
        }
        view->gifFramesProvider = [&frames] { return &frames; };
        hidden = view->genGifFrameThumbBitmap(0);
        shown = view->genGifFrameThumbBitmap(1);
        outside = view->genGifFrameThumbBitmap(2);
        pastLast = view->genGifFrameBitmap(9, false, false, 1, 0, 0);
        composed = composedTree(false);
        view->gifFramesProvider = nullptr;
    }));
    ASSERT_EQ(hidden.size(), QSize(kW, kH));
    EXPECT_LE(maxChannelDiff(hidden.pixel(5, 5), qRgba(0, 0, 255, 255)), 1);
    EXPECT_LE(maxChannelDiff(shown.pixel(5, 5), qRgba(255, 0, 0, 255)), 1);
    EXPECT_LE(maxChannelDiff(shown.pixel(30, 5), qRgba(0, 0, 255, 255)), 1);
    EXPECT_TRUE(outside.isNull());
    // An index past the last frame renders the last frame, here the whole tree.
    ASSERT_EQ(pastLast.size(), QSize(kW, kH));
    for (const QPoint& p : {QPoint(5, 5), QPoint(30, 20)})
        EXPECT_LE(maxChannelDiff(pastLast.pixel(p), composed.pixel(p)), 1) << p.x();
}

TEST_F(ThumbBitmapsTest, FrameBitmapWithoutFramesIsNull)
{
    GifAllFrameData none;
    QImage bitmap(1, 1, QImage::Format_RGBA8888);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->gifFramesProvider = [&none] { return &none; };
        bitmap = view->genGifFrameBitmap(0, false, false, 1, 0, 0);
        view->gifFramesProvider = nullptr;
    }));
    EXPECT_TRUE(bitmap.isNull());
}

TEST(WatermarkPlacement, SitsInTheTopRightCornerOfThePicture)
{
    // Frame bitmap of width 1000, watermark 200x100.
    EXPECT_EQ(OrvGLView::watermarkRect(1000, 0, 0, 1000, 200, 100), QRectF(820, 30, 150, 75));
    // Video frame 1920 wide with the picture 1440 wide drawn at x 240.
    const QRectF video = OrvGLView::watermarkRect(1920, 240, 0, 1440, 100, 50);
    EXPECT_NEAR(video.left(), 240 + 0.97 * 1440 - 288, 1e-3);
    EXPECT_NEAR(video.top(), 57.6, 1e-3);
    EXPECT_NEAR(video.width(), 288, 1e-3);
    EXPECT_NEAR(video.height(), 144, 1e-3);
    EXPECT_TRUE(OrvGLView::watermarkRect(1000, 0, 0, 1000, 0, 0).isNull());
}

TEST_F(ThumbBitmapsTest, BrushThumbnailIsAGreySampleStrokeAcrossTheStrip)
{
    struct Case {
        const char* name;
        std::function<void(Brush&)> setUp;
    };
    const Case cases[] = {
        {"plain", [](Brush&) {}},
        {"dual", [](Brush& b) {
             b.set_usedualbrush(true);
             *b.mutable_dualbrush() = orv::test::roundBrush(12);
         }},
    };
    for (const Case& c : cases) {
        Brush sample = orv::test::roundBrush(6);
        sample.set_maxwidth(8); // the sample draws at maxWidth
        sample.set_color(int32_t(0xffe01010u));
        sample.set_eraser(true);
        c.setUp(sample);
        const Brush before = sample;
        QImage thumb;
        ASSERT_TRUE(runOnRenderThread(view, [&] { thumb = view->getBrushThumbImage(sample, 1); }));
        ASSERT_EQ(thumb.size(), QSize(266, 88)) << c.name;
        EXPECT_EQ(sample.SerializeAsString(), before.SerializeAsString()) << "the caller's brush stays as it is";
        QRect covered;
        bool reddish = false;
        for (int y = 0; y < thumb.height(); ++y)
            for (int x = 0; x < thumb.width(); ++x) {
                const QColor p = thumb.pixelColor(x, y);
                if (p.alpha() < 200)
                    continue;
                covered |= QRect(x, y, 1, 1);
                reddish = reddish || p.red() > p.green() + 30;
            }
        ASSERT_FALSE(covered.isEmpty()) << c.name;
        EXPECT_FALSE(reddish) << c.name;
        // The wave runs from x 26.6 to 239.4 about y 44 with an amplitude of 14.
        EXPECT_NEAR(covered.left(), 27, 8) << c.name;
        EXPECT_NEAR(covered.right(), 239, 8) << c.name;
        EXPECT_GE(covered.top(), 44 - 14 - 10) << c.name;
        EXPECT_LE(covered.bottom(), 44 + 14 + 10) << c.name;
        EXPECT_GT(covered.height(), 20) << c.name;
    }
}

// The leaf tool's thumbnail is the brush's leaf: the wave closed and filled
// in the sample grey, for drawing and for erasing leaves alike.
TEST_F(ThumbBitmapsTest, LeafBrushThumbnailIsAFilledLeafAcrossTheStrip)
{
    for (int type : {4, 5}) {
        SCOPED_TRACE(type);
        Brush sample = orv::test::roundBrush(6);
        sample.set_maxwidth(8);
        sample.set_color(int32_t(0xffe01010u));
        sample.set_fillalpha(1);
        sample.set_nousestroke(true);
        QImage leaf;
        ASSERT_TRUE(runOnRenderThread(view, [&] { leaf = view->getBrushThumbImage(sample, type); }));
        ASSERT_EQ(leaf.size(), QSize(266, 88));
        QRect covered;
        int count = 0;
        bool reddish = false;
        for (int y = 0; y < leaf.height(); ++y)
            for (int x = 0; x < leaf.width(); ++x) {
                const QColor p = leaf.pixelColor(x, y);
                if (p.alpha() < 200)
                    continue;
                ++count;
                covered |= QRect(x, y, 1, 1);
                reddish = reddish || p.red() > p.green() + 30;
            }
        EXPECT_FALSE(reddish);
        // The wave of amplitude 18 about y 44 from x 26.6 to 239.4, closed by
        // the line between its ends.
        EXPECT_NEAR(covered.left(), 27, 4);
        EXPECT_NEAR(covered.right(), 239, 4);
        EXPECT_GE(covered.top(), 44 - 18 - 3);
        EXPECT_LE(covered.bottom(), 44 + 18 + 3);
        EXPECT_GT(covered.height(), 30);
        // Filled: about twice what a line of the brush's width along the wave
        // would cover.
        EXPECT_GT(count, 3000);
    }
}

TEST(BrushThumbSettings, SampleSettingsOfTheCopy)
{
    Brush b = orv::test::roundBrush(30);
    b.set_maxwidth(90);
    b.set_eraser(true);
    b.set_tiltopened(true);
    b.set_usedualbrush(true);
    *b.mutable_dualbrush() = orv::test::roundBrush(15);
    b.mutable_dualbrush()->set_maxwidth(500);
    b.mutable_strokebrush()->set_eraser(true);
    OrvGLView::applyBrushThumbSettings(b);
    EXPECT_FLOAT_EQ(b.width(), 60);
    EXPECT_FLOAT_EQ(b.smallwidth(), 1);
    EXPECT_FALSE(b.eraser());
    EXPECT_FALSE(b.tiltopened());
    EXPECT_EQ(uint32_t(b.color()), 0xffc3c3c3u);
    EXPECT_EQ(uint32_t(b.hollowcolor()), 0xff636363u);
    // 15 * 60 / 30, within 1..90.
    EXPECT_FLOAT_EQ(b.dualbrush().width(), 30);
    EXPECT_EQ(uint32_t(b.dualbrush().color()), 0xffc3c3c3u);
    EXPECT_FALSE(b.strokebrush().eraser());
    Brush tiny = orv::test::roundBrush(5);
    tiny.set_maxwidth(0.2f);
    OrvGLView::applyBrushThumbSettings(tiny);
    EXPECT_FLOAT_EQ(tiny.width(), 1);
}

TEST_F(ThumbBitmapsTest, VideoFrameIsTheCanvasLetterBoxedOnBlack)
{
    QImage wide, tall;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        std::unique_ptr<Layer> layer(Layer::create(view->context, false));
        layer->resize(40, 20, 0);
        layer->getCanvas(false)->fillColor(0xffff0000u);
        wide = view->genVideoFrameBitmap(layer->getCanvas(false), 100, 100, false);
        layer->resize(20, 40, 0);
        layer->getCanvas(false)->fillColor(0xff00ff00u);
        tall = view->genVideoFrameBitmap(layer->getCanvas(false), 100, 100, false);
    }));
    ASSERT_EQ(wide.size(), QSize(100, 100));
    EXPECT_EQ(wide.pixel(50, 10), qRgba(0, 0, 0, 255));
    EXPECT_LE(maxChannelDiff(wide.pixel(50, 50), qRgba(255, 0, 0, 255)), 1);
    EXPECT_LE(maxChannelDiff(wide.pixel(2, 30), qRgba(255, 0, 0, 255)), 1);
    EXPECT_EQ(wide.pixel(50, 90), qRgba(0, 0, 0, 255));
    ASSERT_EQ(tall.size(), QSize(100, 100));
    EXPECT_EQ(tall.pixel(10, 50), qRgba(0, 0, 0, 255));
    EXPECT_LE(maxChannelDiff(tall.pixel(50, 2), qRgba(0, 255, 0, 255)), 1);
    EXPECT_EQ(tall.pixel(90, 50), qRgba(0, 0, 0, 255));
    EXPECT_EQ(OrvGLView::videoFrameRect(40, 20, 100, 100), QRectF(0, 25, 100, 50));
    EXPECT_EQ(OrvGLView::videoFrameRect(20, 40, 100, 100), QRectF(25, 0, 50, 100));
}

TEST_F(ThumbBitmapsTest, AWatermarkedVideoFrameCarriesTheMarkInItsCornerOnly)
{
    QImage plain, marked;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        std::unique_ptr<Layer> layer(Layer::create(view->context, false));
        layer->resize(200, 100, 0);
        layer->getCanvas(false)->fillColor(0xff2040c0u);
        plain = view->genVideoFrameBitmap(layer->getCanvas(false), 200, 100, false);
        marked = view->genVideoFrameBitmap(layer->getCanvas(false), 200, 100, true);
    }));
    ASSERT_EQ(marked.size(), plain.size());
    const QImage mark(QStringLiteral(":/orveng/raw/video_watermark.png"));
    ASSERT_FALSE(mark.isNull());
    const QRect corner = OrvGLView::watermarkRect(200, 0, 0, 200, mark.width(), mark.height()).toAlignedRect();
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != marked.pixel(x, y))
                ++(corner.contains(x, y) ? changedInside : changedOutside);
    EXPECT_GT(changedInside, corner.width() * corner.height() / 10);
    EXPECT_EQ(changedOutside, 0);
}

TEST_F(ThumbBitmapsTest, BrushThumbRequestsShareOneDrawingPerKeyAndTheLatestRepeatGoesFirst)
{
    Brush a = orv::test::roundBrush(6), b = orv::test::roundBrush(6), c = orv::test::roundBrush(6);
    a.set_name("A");
    b.set_name("B");
    c.set_name("C");
    FakeBrushWraper wa{&a}, wb{&b}, wc{&c};
    struct Heard {
        QString key;
        qint64 ms;
        QImage image;
    };
    QList<Heard> heard;
    QElapsedTimer clock;
    clock.start();
    const auto ask = [&](FakeBrushWraper* w, const QString& key) {
        view->asyncGenBrushThumb(engineWrapper(w), 1, key, [&heard, &clock, key](const QImage& image) {
            heard.append({key, clock.elapsed(), image});
        });
    };
    // All asked while the render thread is held: B repeated jumps ahead of A,
    // C goes last.
    queueGate();
    ask(&wa, "A");
    ask(&wb, "B");
    ask(&wb, "B");
    ask(&wa, "A");
    ask(&wc, "C");
    ask(&wa, "A");
    const qint64 released = clock.elapsed();
    releaseGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 6; }, 10000));
    QStringList order;
    for (const Heard& h : heard)
        order << h.key;
    // A was repeated last, so it leads; B follows, C was never repeated.
    EXPECT_EQ(order, (QStringList{"A", "A", "A", "B", "B", "C"}));
    EXPECT_FALSE(heard[0].image.isNull());
    EXPECT_EQ(heard[0].image, heard[2].image) << "one drawing serves every caller of a key";
    // One thumbnail per 50 ms with the pointer up: each drawing, the first
    // too, waits 50 ms after the one before it. A drawing reaches its callers
    // later still, so these bounds hold however late the delivery comes.
    EXPECT_GE(heard[0].ms - released, 49);
    EXPECT_GE(heard[3].ms - released, 99);
    EXPECT_GE(heard[5].ms - released, 149);
    // Nothing more once the queue has run dry and what it drew has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool idle = false;
        runOnRenderThread(view, [&] { idle = !view->brushThumbBusy && view->brushThumbRequests.isEmpty(); });
        return idle;
    }, 10000));
    ASSERT_TRUE(orv::test::drainHostPosts(view));
    EXPECT_EQ(heard.size(), 6);
}

// The draft's own background switch is copied into every frame, so a frame
// thumbnail must hide the draft's background too, and put the switch back.
TEST_F(ThumbBitmapsTest, FrameThumbnailHidesTheDraftsBackground)
{
    GifAllFrameData frames;
    QImage bitmap;
    bool hiddenAfter = true;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        OrvGLView::DraftSettings draft;
        draft.bgColor = 0xffffffffu;
        draft.bgIsHide = false;
        view->draftSettings = draft;
        LayerOrGroupItem* item = addLayer();
        fill(item, 0xffff0000u, OrvRect(0, 0, 20, kH));
        GifFrameData* frame = frames.add_datas();
        VisLayerInfo& vis = (*frame->mutable_allvislayersinfo())[item->layer->info.id()];
        vis.set_visible(true);
        vis.set_opacity(1.0f);
        view->gifFramesProvider = [&frames] { return &frames; };
        bitmap = view->genGifFrameThumbBitmap(0);
        view->gifFramesProvider = nullptr;
        hiddenAfter = view->draftSettings->bgIsHide;
        view->draftSettings.reset();
    }));
    ASSERT_EQ(bitmap.size(), QSize(kW, kH));
    EXPECT_LE(maxChannelDiff(bitmap.pixel(5, 5), qRgba(255, 0, 0, 255)), 1);
    EXPECT_EQ(qAlpha(bitmap.pixel(30, 5)), 0);
    EXPECT_FALSE(hiddenAfter);
}
