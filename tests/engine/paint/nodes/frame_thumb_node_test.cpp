#include "view_fixture.h"

#include "DrawModel.pb.h"
#include "GifMakeData.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvFrameThumb.h"
#include "OrvGifFrame.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"

#include <QDataStream>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QRegularExpression>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>

using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

// A 64 x 32 canvas: an opaque gradient layer under a red layer that covers
// canvas (16, 8)-(40, 24). The thumbnails are 32 x 16 items, half the canvas,
// so the red edges fall between window pixels.
constexpr int kFtCanvasW = 64;
constexpr int kFtCanvasH = 32;
constexpr int kFtItemW = 32;
constexpr int kFtItemH = 16;
constexpr QRect kFtRed(16, 8, 24, 16);
// The strip's backdrop, under the thumbnails.
constexpr QRgb kFtBackdrop = 0xff2060a0u;
constexpr int kFtStripTop = 32;
constexpr int kFtItemTop = 40;

QRgb ftGradient(int x, int y)
{
    return qRgb(30 + x * 200 / (kFtCanvasW - 1), 20 + y * 200 / (kFtCanvasH - 1), 0x60);
}

// The frame's picture, top-down, with transparent where no layer shows.
QImage ftComposite(bool gradientShown, bool redShown)
{
    QImage image(kFtCanvasW, kFtCanvasH, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < kFtCanvasH; ++y)
        for (int x = 0; x < kFtCanvasW; ++x) {
            if (redShown && kFtRed.contains(x, y))
                image.setPixel(x, y, qRgb(230, 20, 20));
            else if (gradientShown)
                image.setPixel(x, y, ftGradient(x, y));
        }
    return image;
}

int ftDiff(QRgb a, QRgb b)
{
    return std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
}

// Every window pixel of the item against the expected picture of the item
// (null: the backdrop) in the columns the clip leaves, and the backdrop in
// the others. Returns the largest difference.
int ftWorstDiff(const QImage& window, QPoint at, const QImage& expected, int firstShown = 0,
                int endShown = kFtItemW)
{
    int worst = 0;
    for (int y = 0; y < kFtItemH; ++y)
        for (int x = 0; x < kFtItemW; ++x) {
            if (at.x() + x < 0 || at.x() + x >= window.width())
                continue;
            const bool shown = x >= firstShown && x < endShown;
            QRgb want = kFtBackdrop;
            if (shown && !expected.isNull()) {
                const QRgb e = expected.pixel(x, y);
                // Premultiplied over the backdrop.
                const int a = qAlpha(e);
                want = qRgb((qRed(e) * a + qRed(kFtBackdrop) * (255 - a)) / 255,
                            (qGreen(e) * a + qGreen(kFtBackdrop) * (255 - a)) / 255,
                            (qBlue(e) * a + qBlue(kFtBackdrop) * (255 - a)) / 255);
            }
            worst = std::max(worst, ftDiff(window.pixel(at.x() + x, at.y() + y), want));
        }
    return worst;
}

// The debug lines of the node's category, from any thread.
struct FtLog {
    static FtLog& instance()
    {
        static FtLog log;
        return log;
    }
    void start()
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
        previous = qInstallMessageHandler(&FtLog::handle);
        previousFilter = QLoggingCategory::installFilter(&FtLog::filter);
    }
    // Putting the earlier filter back applies it to every category again.
    void stop()
    {
        QLoggingCategory::installFilter(previousFilter);
        qInstallMessageHandler(previous);
    }
    static void filter(QLoggingCategory* category)
    {
        if (instance().previousFilter)
            instance().previousFilter(category);
        if (qstrcmp(category->categoryName(), "orv.legacyAnimation.viewport.engine") == 0)
            category->setEnabled(QtDebugMsg, true);
    }
    // The first line holding both parts, or an empty text.
    QString first(const QString& a, const QString& b)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const QString& line : lines)
            if (line.contains(a) && line.contains(b))
                return line;
        return {};
    }
    QStringList take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList out = lines;
        lines.clear();
        return out;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        FtLog& log = instance();
        if (context.category && QByteArray(context.category) == "orv.legacyAnimation.viewport.engine") {
            std::lock_guard<std::mutex> lock(log.mutex);
            log.lines << message;
            return;
        }
        if (log.previous)
            log.previous(type, context, message);
    }
    std::mutex mutex;
    QStringList lines;
    QtMessageHandler previous = nullptr;
    QLoggingCategory::CategoryFilter previousFilter = nullptr;
};

QStringList ftWith(const QStringList& lines, const QString& part)
{
    QStringList out;
    for (const QString& line : lines)
        if (line.contains(part))
            out << line;
    return out;
}

// The main program's item of one frame: makes the frame's node and hands it
// the window height, the visible part of the list and its own rectangle.
class FrameThumbItem : public QQuickItem {
public:
    FrameThumbItem(PaintContext* context, int frameId) : m_context(context), m_frameId(frameId)
    {
        setFlag(ItemHasContents, true);
    }
    OrvFrameThumb* node() const { return m_node.load(); }
    // Window pixels; a left edge below 1 leaves the node unclipped.
    void setListRect(const QRectF& rect)
    {
        m_listRect = rect;
        update();
    }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override
    {
        auto* node = static_cast<OrvFrameThumb*>(old);
        const float windowHeight = float(window()->height());
        const QRectF rect = mapRectToScene(boundingRect());
        if (!node) {
            node = new OrvFrameThumb(m_context, m_frameId);
            m_node = node;
            node->setQuickItem(this);
            node->initializeGL();
        }
        node->setQuickItem(this);
        node->setViewport(windowHeight, m_listRect, rect);
        node->resize(int(width()), int(height()));
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override
    {
        QQuickItem::geometryChange(newGeometry, oldGeometry);
        update();
    }

private:
    PaintContext* m_context;
    int m_frameId;
    QRectF m_listRect{0, 0, 1000, 1000};
    std::atomic<OrvFrameThumb*> m_node{nullptr};
};

class FrameThumbNodeTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        QQuickItem* strip = addQmlItem("import QtQuick\nRectangle { x: 0; y: " + QByteArray::number(kFtStripTop)
                                       + "; width: 128; height: 40; color: \"#2060a0\" }");
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            PaintContext* context = view->context;
            ASSERT_TRUE(view->setCanvasTargetsSize(kFtCanvasW, kFtCanvasH));
            view->addRenderAssist(0, QStringLiteral("main"), 0);
            context->viewTransform->init(float(kFtCanvasW), float(kFtCanvasH), float(view->glWidth),
                                         float(view->glHeight), 0, 0);
            view->draftLoaded = true;
            view->draftReady = true;
            if (!context->gifMakeData) {
                ownModel = new GifMakeData(context);
                context->gifMakeData = ownModel;
            }
            model = context->gifMakeData;
            gradientLayer = addLayer();
            redLayer = addLayer();
            QImage gradient(kFtCanvasW, kFtCanvasH, QImage::Format_RGBA8888);
            for (int y = 0; y < kFtCanvasH; ++y)
                for (int x = 0; x < kFtCanvasW; ++x)
                    gradient.setPixel(x, y, ftGradient(x, y));
            upload(gradientLayer, gradient, QPoint(0, 0));
            QImage red(kFtRed.size(), QImage::Format_RGBA8888);
            red.fill(QColor(230, 20, 20));
            upload(redLayer, red, kFtRed.topLeft());
        }));
        FtLog::instance().start();
    }
    void TearDown() override
    {
        FtLog::instance().stop();
        dropThumbs();
        waitForFrame();
        if (ownModel)
            runOnRenderThread(view, [this] {
                view->context->gifMakeData = nullptr;
                delete ownModel;
            });
        ViewTest::TearDown();
    }

    LayerOrGroupItem* addLayer()
    {
        NewLayerParams p;
        p.key = 0;
        LayerOrGroupItem* item = view->context->layerManager->createLayer(p);
        view->context->layerManager->setActiveItem(0, item);
        return item;
    }
    // A top-down image into the layer (GL rows run bottom up), as content.
    static void upload(LayerOrGroupItem* item, const QImage& image, QPoint at)
    {
        OrvCanvas* canvas = item->layer->getCanvas(false);
        const QImage rows = image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
        ASSERT_TRUE(canvas->setTextureData(rows.constBits(), rows.sizeInBytes(), at.x(),
                                           canvas->height() - at.y() - image.height(), image.width(),
                                           image.height()));
        canvas->unionContentRect(OrvRect(float(at.x()), float(at.y()), float(at.x() + image.width()),
                                         float(at.y() + image.height())));
    }
    QMap<QString, VisLayerInfo> visibility(bool gradientShown, bool redShown, float redOpacity = 1.0f)
    {
        QMap<QString, VisLayerInfo> map;
        VisLayerInfo g, r;
        g.set_visible(gradientShown);
        g.set_opacity(1.0f);
        r.set_visible(redShown);
        r.set_opacity(redOpacity);
        map.insert(gradientLayer->getId(), g);
        map.insert(redLayer->getId(), r);
        return map;
    }
    // Render thread: a new frame at the end of the list.
    int addFrame(bool gradientShown, bool redShown, bool bgVisible = true)
    {
        QMap<QString, VisLayerInfo> map = visibility(gradientShown, redShown);
        const int last = model->frameCount() > 0 ? model->getFrameDataAt(model->frameCount() - 1)->id() : 0;
        return model->addNewFrame(last, -1, map, bgVisible).frameId;
    }
    int addFrameNow(bool gradientShown, bool redShown, bool bgVisible = true)
    {
        int id = -1;
        EXPECT_TRUE(runOnRenderThread(view, [&] { id = addFrame(gradientShown, redShown, bgVisible); }));
        return id;
    }

    FrameThumbItem* showThumb(int frameId, QPoint at, QRectF listRect = QRectF(0, 0, 1000, 1000),
                              QSize size = QSize(kFtItemW, kFtItemH))
    {
        auto item = std::make_unique<FrameThumbItem>(view->context, frameId);
        item->setListRect(listRect);
        item->setParentItem(window()->contentItem());
        item->setPosition(at);
        item->setSize(size);
        FrameThumbItem* raw = item.get();
        items.push_back(std::move(item));
        EXPECT_TRUE(QTest::qWaitFor([&] { return raw->node() != nullptr; }, 10000));
        EXPECT_TRUE(waitForFrame());
        return raw;
    }
    // Removes the thumbnails and waits for a frame without their nodes.
    void dropThumbs()
    {
        items.clear();
        EXPECT_TRUE(waitForFrame());
    }
    QString resultOf(FrameThumbItem* item)
    {
        QString result;
        runOnRenderThread(view, [&] { result = item->node()->lastRedrawResult(); });
        return result;
    }
    // Waits until a node of the frame has rendered since the log was last
    // taken; its first RENDER line, which holds its first redraw's outcome.
    QString firstRender(int frameId)
    {
        const QString node = QStringLiteral("frameId %1 viewportSerial").arg(frameId);
        QString line;
        (void)QTest::qWaitFor([&] {
            waitForFrame();
            line = FtLog::instance().first(QStringLiteral("stage=RENDER"), node);
            return !line.isEmpty();
        }, 20000);
        return line;
    }
    static QString redrawOf(const QString& renderLine)
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("redraw \"([a-z-]+)\"")).match(renderLine);
        return m.hasMatch() ? m.captured(1) : QStringLiteral("none in: ") + renderLine;
    }
    struct FrameCanvas {
        int width = 0;
        int height = 0;
        int revision = -1;
        int expected = 0;
        const void* canvas = nullptr;
    };
    FrameCanvas canvasOf(int frameId)
    {
        FrameCanvas c;
        runOnRenderThread(view, [&] {
            OrvGifFrame* frame = model->getFrame(frameId);
            c.expected = model->getFrameThumbRevision(frameId);
            if (!frame || !frame->canvas)
                return;
            c.canvas = frame->canvas;
            c.width = frame->canvas->getWidth();
            c.height = frame->canvas->getHeight();
            c.revision = frame->canvasRevision;
        });
        return c;
    }
    // The thumbnail's picture: the frame's composite scaled into the item.
    static QImage expectedItem(bool gradientShown, bool redShown)
    {
        return ftComposite(gradientShown, redShown)
            .scaled(kFtItemW, kFtItemH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    GifMakeData* model = nullptr;
    GifMakeData* ownModel = nullptr;
    LayerOrGroupItem* gradientLayer = nullptr;
    LayerOrGroupItem* redLayer = nullptr;
    std::vector<std::unique_ptr<FrameThumbItem>> items;
};

constexpr QPoint kFtAt(8, kFtItemTop);

TEST_F(FrameThumbNodeTest, ThumbnailIsTheCompositeOfTheFramesVisibleLayers)
{
    struct Case {
        const char* name;
        bool gradient;
        bool red;
    };
    const Case cases[] = {{"both", true, true}, {"gradient only", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = addFrameNow(c.gradient, c.red);
        FtLog::instance().take();
        showThumb(id, kFtAt);
        EXPECT_EQ(redrawOf(firstRender(id)), "redrawn");
        EXPECT_LE(ftWorstDiff(grab(), kFtAt, expectedItem(c.gradient, c.red)), 8);
        // Drawn at four times the item size, for the frame's revision.
        const FrameCanvas canvas = canvasOf(id);
        EXPECT_EQ(canvas.width, 4 * kFtItemW);
        EXPECT_EQ(canvas.height, 4 * kFtItemH);
        EXPECT_EQ(canvas.revision, canvas.expected);
        dropThumbs();
    }
}

TEST_F(FrameThumbNodeTest, ContentIsFittedKeepingItsAspect)
{
    // Only the red layer: 24 x 16 of content, 1.5 wide for a 2 wide item,
    // so it fills the height and leaves 4 columns of the item on each side.
    const int id = addFrameNow(false, true);
    showThumb(id, kFtAt);
    EXPECT_EQ(redrawOf(firstRender(id)), "redrawn");
    // The sides show the strip; the red fills the middle (its outermost
    // pixels blend with the sides when scaled).
    const QImage window = grab();
    int worstSide = 0, worstRed = 0;
    for (int y = 0; y < kFtItemH; ++y)
        for (int x = 0; x < kFtItemW; ++x) {
            const QRgb shown = window.pixel(kFtAt + QPoint(x, y));
            if (x < 4 || x >= kFtItemW - 4)
                worstSide = std::max(worstSide, ftDiff(shown, kFtBackdrop));
            else if (x > 4 && x < kFtItemW - 5 && y > 0 && y < kFtItemH - 1)
                worstRed = std::max(worstRed, ftDiff(shown, qRgb(230, 20, 20)));
        }
    EXPECT_EQ(worstSide, 0);
    EXPECT_LE(worstRed, 3);
}

TEST_F(FrameThumbNodeTest, FramesWithTheSameLayersDrawOnce)
{
    struct Case {
        const char* name;
        bool secondBackground;
        const char* secondResult;
    };
    const Case cases[] = {
        {"same layers and background", true, "shared-cache-hit"},
        {"background differs", false, "redrawn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int first = -1, second = -1;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            first = addFrame(true, true, true);
            second = addFrame(true, true, c.secondBackground);
            // Marked together, both carry the same content generation.
            model->markFrameThumbsChanged({first, second});
        }));
        FtLog::instance().take();
        showThumb(first, kFtAt);
        EXPECT_EQ(redrawOf(firstRender(first)), "redrawn");
        showThumb(second, kFtAt + QPoint(kFtItemW + 8, 0));
        EXPECT_EQ(redrawOf(firstRender(second)), c.secondResult);
        const QStringList lines = FtLog::instance().take();
        const QStringList shared = ftWith(lines, "stage=THUMB_REDRAW result=shared-cache-hit");
        if (c.secondResult == QStringLiteral("shared-cache-hit")) {
            ASSERT_EQ(shared.size(), 1) << lines.join('\n').toStdString();
            EXPECT_TRUE(shared[0].contains(QStringLiteral("frameId %1 sourceFrameId %2").arg(second).arg(first)))
                << shared[0].toStdString();
        } else {
            EXPECT_TRUE(shared.isEmpty()) << lines.join('\n').toStdString();
        }
        EXPECT_EQ(ftWith(lines, "stage=THUMB_REDRAW result=redrawn").size(),
                  c.secondResult == QStringLiteral("redrawn") ? 2 : 1);
        const FrameCanvas canvas = canvasOf(second);
        EXPECT_EQ(canvas.revision, canvas.expected);
        EXPECT_NE(canvas.canvas, canvasOf(first).canvas); // a copy, not the same canvas
        const QImage window = grab();
        EXPECT_LE(ftWorstDiff(window, kFtAt, expectedItem(true, true)), 8);
        EXPECT_LE(ftWorstDiff(window, kFtAt + QPoint(kFtItemW + 8, 0), expectedItem(true, true)), 8);
        dropThumbs();
    }
}

TEST_F(FrameThumbNodeTest, HiddenLayersGiveATransparentThumbnail)
{
    int hidden = -1, faded = -1;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        hidden = addFrame(false, false);
        // A layer at opacity 0 shows nothing either.
        QMap<QString, VisLayerInfo> map = visibility(false, true, 0.0f);
        faded = model->addNewFrame(hidden, -1, map, true).frameId;
    }));
    showThumb(hidden, kFtAt);
    showThumb(faded, kFtAt + QPoint(40, 0));
    EXPECT_EQ(redrawOf(firstRender(hidden)), "empty-content");
    EXPECT_EQ(redrawOf(firstRender(faded)), "empty-content");
    const QImage window = grab();
    EXPECT_EQ(ftWorstDiff(window, kFtAt, QImage()), 0);
    EXPECT_EQ(ftWorstDiff(window, kFtAt + QPoint(40, 0), QImage()), 0);
    const FrameCanvas canvas = canvasOf(hidden);
    EXPECT_EQ(canvas.width, 4 * kFtItemW);
    EXPECT_EQ(canvas.revision, canvas.expected);
}

TEST_F(FrameThumbNodeTest, RedrawRefusesWhatItCannotDraw)
{
    const int id = addFrameNow(true, true);
    int stranger = 0; // stands for another view's context; never dereferenced
    PaintContext* otherContext = reinterpret_cast<PaintContext*>(&stranger);
    struct Case {
        const char* name;
        bool ownContext;
        int frameId;
        QSize size;
        std::function<void()> before;
        std::function<void()> after;
        const char* result;
    };
    const Case cases[] = {
        {"0 x 0", true, id, {0, 0}, {}, {}, "invalid-state"},
        {"one side 0", true, id, {kFtItemW, 0}, {}, {}, "invalid-state"},
        {"negative frame id", true, -1, {kFtItemW, kFtItemH}, {}, {}, "invalid-state"},
        {"no frame list", true, id, {kFtItemW, kFtItemH}, [&] { view->context->gifMakeData = nullptr; },
         [&] { view->context->gifMakeData = model; }, "invalid-state"},
        {"unknown frame", true, id + 100, {kFtItemW, kFtItemH}, {}, {}, "frame-data-missing"},
        {"view not ready", true, id, {kFtItemW, kFtItemH}, [&] { view->draftReady = false; },
         [&] { view->draftReady = true; }, "draft-invalid"},
        {"another view's context", false, id, {kFtItemW, kFtItemH}, {}, {}, "draft-invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString result, before;
        const void* canvasBefore = nullptr;
        const void* canvasAfter = nullptr;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            OrvFrameThumb node(c.ownContext ? view->context : otherContext, c.frameId);
            node.resize(c.size.width(), c.size.height());
            before = node.lastRedrawResult();
            canvasBefore = model->getFrame(id)->canvas;
            if (c.before)
                c.before();
            node.redraw();
            if (c.after)
                c.after();
            canvasAfter = model->getFrame(id)->canvas;
            result = node.lastRedrawResult();
        }));
        EXPECT_EQ(before, "not-run");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(canvasAfter, canvasBefore); // the cache is left as it was
    }
}

TEST_F(FrameThumbNodeTest, NodeIsClippedToTheVisibleList)
{
    const int id = addFrameNow(true, true);
    const QRectF list(40, kFtStripTop, 60, 40); // window x 40 to 100
    struct Case {
        const char* name;
        int x;
        QRectF list;
        int firstShown; // item columns drawn
        int endShown;
        const char* logged;
    };
    const Case cases[] = {
        {"left of the list", 8, list, 0, 0, "result=clipped-left"},
        {"right of the list", 100, list, 0, 0, "result=clipped-right"},
        {"across the left edge", 24, list, 16, kFtItemW, "scissor 40 72 16 16"},
        {"across the right edge", 84, list, 0, 16, "scissor 84 72 16 16"},
        {"list starting before x 1", 84, QRectF(0.5, kFtStripTop, 40, 40), 0, kFtItemW, "scissor 84 72 32 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtLog::instance().take();
        FrameThumbItem* item = showThumb(id, QPoint(c.x, kFtItemTop), c.list);
        const QString line = firstRender(id);
        EXPECT_TRUE(line.contains(c.logged)) << line.toStdString();
        EXPECT_LE(ftWorstDiff(grab(), QPoint(c.x, kFtItemTop), expectedItem(true, true), c.firstShown, c.endShown),
                  8);
        if (c.endShown == 0)
            EXPECT_EQ(resultOf(item), "not-run"); // clipped away: not redrawn either
        dropThumbs();
    }
}

TEST_F(FrameThumbNodeTest, RenderLogsOncePerViewportChange)
{
    const int id = addFrameNow(true, false);
    FtLog::instance().take();
    FrameThumbItem* item = showThumb(id, kFtAt);
    const QString render = firstRender(id);
    EXPECT_TRUE(render.contains("result ready redraw \"redrawn\"")) << render.toStdString();
    EXPECT_TRUE(render.contains(QStringLiteral("viewport 8 %1 32 16").arg(128 - kFtItemTop - kFtItemH)))
        << render.toStdString();
    // Frames without a viewport change redraw from the cache, silently.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        waitForFrame();
        return resultOf(item) == "cache-hit";
    }, 20000));
    QStringList lines = FtLog::instance().take();
    EXPECT_EQ(ftWith(lines, "stage=VIEWPORT_SET").size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(ftWith(lines, "stage=RENDER").size(), 1) << lines.join('\n').toStdString();
    // A new viewport logs again.
    item->setListRect(QRectF(0, 0, 999, 999));
    EXPECT_EQ(redrawOf(firstRender(id)), "cache-hit");
}

TEST_F(FrameThumbNodeTest, ChangesDrawAgain)
{
    const int id = addFrameNow(true, true);
    FrameThumbItem* item = showThumb(id, kFtAt);
    EXPECT_EQ(redrawOf(firstRender(id)), "redrawn");
    const FrameCanvas drawn = canvasOf(id);

    // A new size discards the canvas and draws at four times the new size.
    FtLog::instance().take();
    item->setSize(QSize(40, 20));
    EXPECT_EQ(redrawOf(firstRender(id)), "redrawn");
    const FrameCanvas resized = canvasOf(id);
    EXPECT_EQ(resized.width, 160);
    EXPECT_EQ(resized.height, 80);
    EXPECT_EQ(resized.revision, drawn.expected);
    qint64 counted = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] { counted = model->getFrame(id)->canvasBytes; }));
    EXPECT_EQ(counted, 160 * 80 * 4);

    // A marked frame draws its new look.
    FtLog::instance().take();
    item->setSize(QSize(kFtItemW, kFtItemH));
    EXPECT_EQ(redrawOf(firstRender(id)), "redrawn");
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        QMap<QString, VisLayerInfo> map = visibility(true, false);
        ASSERT_TRUE(model->setFrameVisLayers(id, map));
        model->markFrameThumbsChanged({id});
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        waitForFrame();
        const FrameCanvas now = canvasOf(id);
        return now.revision == now.expected;
    }, 20000));
    EXPECT_GT(canvasOf(id).expected, drawn.expected);
    EXPECT_LE(ftWorstDiff(grab(), kFtAt, expectedItem(true, false)), 8);

    // A canvas the cache evicted is drawn again on the next frame.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        QMutexLocker lock(&model->mutex);
        model->evictFrameCanvas(model->getFrame(id));
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        waitForFrame();
        const FrameCanvas now = canvasOf(id);
        return now.canvas && now.revision == now.expected;
    }, 20000));
    EXPECT_LE(ftWorstDiff(grab(), kFtAt, expectedItem(true, false)), 8);
}

TEST(FrameThumbContentKey, WrittenInItsOrderAndIndependentOfMapOrder)
{
    GifFrameData a, b;
    auto put = [](GifFrameData& f, const char* id, bool visible, float opacity) {
        VisLayerInfo& v = (*f.mutable_allvislayersinfo())[id];
        v.set_visible(visible);
        v.set_opacity(opacity);
    };
    put(a, "ab", true, 0.5f);
    put(a, "a", false, 1.0f);
    put(a, "b", true, 0.25f);
    put(b, "b", true, 0.25f);
    put(b, "a", false, 1.0f);
    put(b, "ab", true, 0.5f);
    a.set_bgvisible(true);
    b.set_bgvisible(true);
    const QByteArray key = OrvFrameThumb::contentKey(128, 64, a, false, 7);
    EXPECT_EQ(key, OrvFrameThumb::contentKey(128, 64, b, false, 7));

    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << qint32(128) << qint32(64) << qint8(1) << qint8(0) << qint64(7) << qint32(3);
    out << QByteArray("a") << qint8(0) << 1.0f; // a prefix comes first
    out << QByteArray("ab") << qint8(1) << 0.5f;
    out << QByteArray("b") << qint8(1) << 0.25f;
    EXPECT_EQ(key.toHex().toStdString(), expected.toHex().toStdString());
    EXPECT_EQ(key.left(4), QByteArray::fromHex("80000000"));

    struct Change {
        const char* name;
        std::function<QByteArray()> key;
    };
    GifFrameData hidden = a;
    (*hidden.mutable_allvislayersinfo())["b"].set_visible(false);
    GifFrameData noBg = a;
    noBg.set_bgvisible(false);
    const Change changes[] = {
        {"size", [&] { return OrvFrameThumb::contentKey(128, 60, a, false, 7); }},
        {"background", [&] { return OrvFrameThumb::contentKey(128, 64, noBg, false, 7); }},
        {"display flag", [&] { return OrvFrameThumb::contentKey(128, 64, a, true, 7); }},
        {"colour space", [&] { return OrvFrameThumb::contentKey(128, 64, a, false, 8); }},
        {"visibility", [&] { return OrvFrameThumb::contentKey(128, 64, hidden, false, 7); }},
    };
    for (const Change& c : changes)
        EXPECT_NE(c.key(), key) << c.name;
}

TEST(FrameThumbFit, ContentIsCentredKeepingItsAspect)
{
    struct Case {
        float w, h;
        int W, H;
        QRectF expected;
    };
    const Case cases[] = {
        {100, 50, 128, 64, QRectF(0, 0, 128, 64)},  // equal aspect: l = 0
        {200, 50, 128, 64, QRectF(0, 16, 128, 32)}, // wider: bands above and below
        {24, 16, 128, 64, QRectF(16, 0, 96, 64)},   // narrower: bands left and right
        {10, 40, 64, 128, QRectF(16, 0, 32, 128)},
        {24, -16, 128, 64, QRectF(16, 0, 96, 64)}, // the height's sign is ignored
    };
    for (const Case& c : cases) {
        const QRectF r = OrvFrameThumb::fitContent(c.w, c.h, c.W, c.H);
        EXPECT_NEAR(r.left(), c.expected.left(), 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(r.top(), c.expected.top(), 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-4) << c.w << "x" << c.h;
    }
}

} // namespace
