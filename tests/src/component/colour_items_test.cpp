// The painted overlay and image items, painted straight into images: the
// overlay's rounded hole, the image item's fitting, and their properties'
// change rules. The hue ring's vertices, built without a window.
#include "component/DrawHueRing.h"
#include "component/HighlightOverlay.h"
#include "component/ImageItem.h"
#include "component/Manager.h"

#include <QPainter>
#include <QSGGeometryNode>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace {

using orv::app::HighlightOverlay;
using orv::app::ImageItem;

QImage paintInto(QQuickPaintedItem& item)
{
    QImage image(int(item.width()), int(item.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

struct Overlay {
    int x, y, w, h, radius;
};

void configure(HighlightOverlay& overlay, const Overlay& o)
{
    overlay.setSize(QSizeF(50, 50));
    overlay.setTargetX(o.x);
    overlay.setTargetY(o.y);
    overlay.setTargetWidth(o.w);
    overlay.setTargetHeight(o.h);
    overlay.setRadius(o.radius);
}

TEST(ColourHighlightOverlay, PunchesARoundedHoleIntoItsColour)
{
    HighlightOverlay overlay;
    EXPECT_EQ(overlay.color(), QColor(0, 0, 0, 76));
    configure(overlay, {5, 5, 40, 40, 4});
    overlay.setColor(QColor(255, 0, 0, 200));
    const QImage image = paintInto(overlay);
    // Alpha per pixel: frame, hole, and the half pixels of the hole's edge.
    const struct {
        int x, y, alphaMin, alphaMax;
    } cases[] = {
        {2, 2, 200, 200},   {47, 25, 200, 200}, {25, 47, 200, 200}, {4, 25, 200, 200},  {45, 25, 200, 200},
        {25, 25, 0, 0},     {7, 25, 0, 0},      {42, 25, 0, 0},     {25, 7, 0, 0},      {10, 10, 0, 0},
        {5, 25, 80, 120},   {44, 25, 80, 120},  {25, 5, 80, 120},   {25, 44, 80, 120},
        // Rounded corners: the corner pixel of the target keeps most colour.
        {6, 6, 110, 200},   {43, 43, 110, 200},
    };
    for (const auto& c : cases) {
        const int alpha = qAlpha(image.pixel(c.x, c.y));
        EXPECT_GE(alpha, c.alphaMin) << c.x << "," << c.y;
        EXPECT_LE(alpha, c.alphaMax) << c.x << "," << c.y;
    }
    EXPECT_EQ(image.pixel(2, 2), qPremultiply(qRgba(255, 0, 0, 200)));
}

TEST(ColourHighlightOverlay, ARadiusBeyondHalfTheTargetMakesACircle)
{
    HighlightOverlay overlay;
    configure(overlay, {5, 5, 40, 40, 100});
    const QImage image = paintInto(overlay);
    // A circle of diameter 39 round (25, 25).
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            const double r = std::hypot(x + 0.5 - 25.0, y + 0.5 - 25.0);
            const int alpha = qAlpha(image.pixel(x, y));
            if (r < 18.5)
                EXPECT_EQ(alpha, 0) << x << "," << y;
            else if (r > 20.5)
                EXPECT_EQ(alpha, 76) << x << "," << y;
        }
    }
}

TEST(ColourHighlightOverlay, WritesCompareFirstAndAskForARepaint)
{
    HighlightOverlay overlay;
    QSignalSpy radius(&overlay, &HighlightOverlay::radiusChanged);
    QSignalSpy colour(&overlay, &HighlightOverlay::colorChanged);
    QSignalSpy x(&overlay, &HighlightOverlay::targetXChanged);
    overlay.setRadius(0);
    overlay.setColor(QColor(0, 0, 0, 76));
    overlay.setTargetX(0);
    EXPECT_EQ(radius.count() + colour.count() + x.count(), 0);
    overlay.setRadius(3);
    overlay.setRadius(3);
    overlay.setColor(Qt::blue);
    overlay.setTargetX(9);
    EXPECT_EQ(radius.count(), 1);
    EXPECT_EQ(colour.count(), 1);
    EXPECT_EQ(x.count(), 1);
    EXPECT_EQ(overlay.radius(), 3);
    EXPECT_EQ(overlay.targetX(), 9);
}

QImage filledImage(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST(ColourImageItem, FitsOrStretchesThePicture)
{
    const struct {
        bool fit;
        int left, right; // first and last painted column on the middle row
    } cases[] = {{true, 75, 224}, {false, 0, 299}};
    for (const auto& c : cases) {
        ImageItem item;
        item.setSize(QSizeF(300, 150));
        item.setPreserveAspectFit(c.fit);
        item.setSource(filledImage(100, 100, Qt::red));
        const QImage image = paintInto(item);
        int first = -1, last = -1;
        for (int x = 0; x < 300; ++x) {
            if (qAlpha(image.pixel(x, 75)) > 128) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        EXPECT_EQ(first, c.left) << c.fit;
        EXPECT_EQ(last, c.right) << c.fit;
        EXPECT_EQ(image.pixel(150, 0), qRgba(255, 0, 0, 255)) << c.fit;
        EXPECT_EQ(image.pixel(150, 149), qRgba(255, 0, 0, 255)) << c.fit;
    }
}

// A transparent drawing on its backdrop: the backdrop shows through where
// nothing is drawn, only inside the fitted picture, never beside it.
TEST(ColourImageItem, TheBackdropLiesUnderThePictureOnly)
{
    ImageItem item;
    item.setSize(QSizeF(300, 150));
    item.setPreserveAspectFit(true);
    item.setBackdrop(Qt::white);
    QImage drawing(100, 100, QImage::Format_ARGB32);
    drawing.fill(Qt::transparent);
    for (int x = 0; x < 100; ++x)
        drawing.setPixelColor(x, 50, Qt::black);
    item.setSource(drawing);
    const QImage image = paintInto(item);
    EXPECT_EQ(image.pixel(150, 20), qRgba(255, 255, 255, 255)) << "paper where nothing is drawn";
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0) << "nothing beside the picture";
    EXPECT_LT(qGray(image.pixel(150, 75)), 128) << "the drawing over the paper";
}

TEST(ColourImageItem, ANullPicturePaintsNothing)
{
    ImageItem item;
    item.setSize(QSizeF(20, 20));
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::green);
    QPainter painter(&image);
    item.paint(&painter);
    painter.end();
    EXPECT_EQ(image.pixel(10, 10), qRgba(0, 255, 0, 255));
}

TEST(ColourImageItem, APictureWithTheSamePixelsChangesNothing)
{
    ImageItem item;
    QSignalSpy source(&item, &ImageItem::sourceChanged);
    QSignalSpy fit(&item, &ImageItem::preserveAspectFitChanged);
    item.setSource(QImage());
    EXPECT_EQ(source.count(), 0);
    item.setSource(filledImage(8, 8, Qt::blue));
    EXPECT_EQ(source.count(), 1);
    item.setSource(filledImage(8, 8, Qt::blue)); // another image, the same pixels
    EXPECT_EQ(source.count(), 1);
    QImage changed = filledImage(8, 8, Qt::blue);
    changed.setPixel(3, 3, qRgb(1, 2, 3));
    item.setSource(changed);
    EXPECT_EQ(source.count(), 2);
    item.setPreserveAspectFit(false);
    EXPECT_EQ(fit.count(), 0);
    item.setPreserveAspectFit(true);
    EXPECT_EQ(fit.count(), 1);
}

// The ring's node as the render thread would build it; without a window the
// device pixel ratio is 1.
class RingGeometry : public orv::app::DrawHueRing {
public:
    QSGGeometryNode* build(QSGNode* old) { return static_cast<QSGGeometryNode*>(updatePaintNode(old, nullptr)); }
};

struct Vertex {
    float x, y;
    int r, g, b, a;
};

void expectVertex(const QSGGeometry::ColoredPoint2D& v, const Vertex& e, int index)
{
    EXPECT_NEAR(v.x, e.x, 1e-3) << "vertex " << index;
    EXPECT_NEAR(v.y, e.y, 1e-3) << "vertex " << index;
    EXPECT_EQ(v.r, e.r) << "vertex " << index;
    EXPECT_EQ(v.g, e.g) << "vertex " << index;
    EXPECT_EQ(v.b, e.b) << "vertex " << index;
    EXPECT_EQ(v.a, e.a) << "vertex " << index;
}

TEST(ColourHueRingGeometry, SixTrianglesPerSegmentWithTransparentFringes)
{
    RingGeometry ring;
    ring.setSize(QSizeF(40, 20)); // centre (20, 10), outer radius 9
    ring.setRingWidth(4);         // inner 6, fringes of 1: radii 5, 6, 9, 10
    const QColor half(200, 100, 50, 128);
    ring.setColors({half, Qt::green, Qt::blue});
    std::unique_ptr<QSGGeometryNode> node(ring.build(nullptr));
    ASSERT_NE(node, nullptr);
    const QSGGeometry* geometry = node->geometry();
    ASSERT_EQ(geometry->vertexCount(), 54);
    EXPECT_EQ(geometry->indexCount(), 0);
    EXPECT_EQ(geometry->drawingMode(), QSGGeometry::DrawTriangles);
    EXPECT_EQ(geometry->sizeOfVertex(), int(sizeof(QSGGeometry::ColoredPoint2D)));
    const QSGGeometry::ColoredPoint2D* v = geometry->vertexDataAsColoredPoint2D();
    const float cx = 20, cy = 10;
    const float c120 = float(std::cos(2 * M_PI / 3)), s120 = float(std::sin(2 * M_PI / 3));
    // Segment 0 runs from angle 0 (colour 0) to 120 degrees (colour 1),
    // clockwise on screen. Premultiplied: 200 x 128 / 255 = 100, ...
    const Vertex a0{cx + 5, cy, 0, 0, 0, 0}, a1{cx + 6, cy, 100, 50, 25, 128};
    const Vertex a2{cx + 9, cy, 100, 50, 25, 128}, a3{cx + 10, cy, 0, 0, 0, 0};
    const Vertex b0{cx + 5 * c120, cy + 5 * s120, 0, 0, 0, 0}, b1{cx + 6 * c120, cy + 6 * s120, 0, 255, 0, 255};
    const Vertex b2{cx + 9 * c120, cy + 9 * s120, 0, 255, 0, 255}, b3{cx + 10 * c120, cy + 10 * s120, 0, 0, 0, 0};
    const Vertex order[18] = {a0, b0, a1, b0, b1, a1, a1, b1, a2, b1, b2, a2, a2, b2, a3, b2, b3, a3};
    for (int i = 0; i < 18; ++i)
        expectVertex(v[i], order[i], i);
    // The last segment closes the ring on colour 0.
    expectVertex(v[36 + 4], {cx + 6, cy, 100, 50, 25, 128}, 40);
    expectVertex(v[36 + 2], {cx + 6 * c120, cy - 6 * s120, 0, 0, 255, 255}, 38);

    // A narrow band gets a fringe of half its width; a band wider than the
    // radius fills the disc, its inner fringe collapsed to the centre.
    const struct {
        double width;
        float radii[4];
    } bands[] = {{2, {7.5f, 8, 9, 9.5f}}, {30, {0, 0, 9, 10}}};
    for (const auto& band : bands) {
        ring.setRingWidth(band.width);
        QSGGeometryNode* same = ring.build(node.get());
        ASSERT_EQ(same, node.get());
        const QSGGeometry::ColoredPoint2D* w = node->geometry()->vertexDataAsColoredPoint2D();
        EXPECT_NEAR(w[0].x - cx, band.radii[0], 1e-3) << band.width;
        EXPECT_NEAR(w[2].x - cx, band.radii[1], 1e-3) << band.width;
        EXPECT_NEAR(w[8].x - cx, band.radii[2], 1e-3) << band.width;
        EXPECT_NEAR(w[14].x - cx, band.radii[3], 1e-3) << band.width;
    }

    // More colours, more vertices in the same node; too few, no node.
    ring.setColors({Qt::red, Qt::green, Qt::blue, Qt::white});
    ASSERT_EQ(ring.build(node.get()), node.get());
    EXPECT_EQ(node->geometry()->vertexCount(), 72);
    ring.setColors({Qt::red, Qt::green});
    EXPECT_EQ(ring.build(node.release()), nullptr);
}

TEST(ColourManager, LogWritesItsLine)
{
    static std::mutex mutex;
    static QStringList lines;
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&,
                                                                const QString& message) {
        if (type == QtDebugMsg) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.append(message);
        }
    });
    orv::app::Manager manager;
    manager.log();
    qInstallMessageHandler(previous);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(lines.contains(QStringLiteral("log")));
}

} // namespace
