// Old records whose transform is a single projective matrix, replayed in a
// real view: a placed picture, a layer's whole content and a layer's
// selected content each land where the matrix puts them (read back), and
// what the replay cannot read changes nothing.
#include "undo_fixture.h"

#include "DraftEntity.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PerspectiveMatrix.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <functional>

using orv::test::channelDiff;
using orv::test::DraftUndoViewTest;
using orv::test::opaquePatternAt;

namespace {

// The matrix that takes every canvas point p to f(p).
SkMatrix canvasMap(int w, int h, const std::function<QPointF(QPointF)>& f)
{
    const QPointF src[4] = {{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}};
    QPointF dst[4];
    for (int i = 0; i < 4; ++i)
        dst[i] = f(src[i]);
    SkMatrix m;
    EXPECT_TRUE(m.setPolyToPoly(src, dst, 4));
    return m;
}

// Canvas pixels (y down) of one block: the pattern inside, nothing around.
struct Block {
    int l, t, r, b;
    bool contains(int x, int y) const { return x >= l && x < r && y >= t && y < b; }
};

class MatrixReplayTest : public DraftUndoViewTest {
protected:
    // The pattern block of layer l1.
    static constexpr Block kBlock{4, 3, 12, 9};

    void SetUp() override
    {
        resetDeformOnClose = false;
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        lendNewDraft({}, {}, [this] {
            ASSERT_TRUE(fillBlock(layer->layer->getCanvas(false), kBlock));
            layer->layer->setCanvasContentRect(OrvRect(kBlock.l, kBlock.t, kBlock.r, kBlock.b), false);
        });
    }

    // Render thread: the canvas cleared, the pattern in the block.
    static bool fillBlock(OrvCanvas* canvas, const Block& k)
    {
        return orv::test::fillPattern(canvas, OrvRect(k.l, k.t, k.r, k.b), opaquePatternAt);
    }
    // A canvas-size picture in the photos folder: the pattern in the block.
    QString storePicture(const QString& name, const Block& k)
    {
        QImage image(kW, kH, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = k.t; y < k.b; ++y) {
            for (int x = k.l; x < k.r; ++x)
                image.setPixel(x, y, opaquePatternAt(x, y));
        }
        image.setColorSpace(QColorSpace(QColorSpace::SRgb));
        const QString path = QDir(draft->getPhotosDirPath()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(draft->getPhotosDirPath()));
        EXPECT_TRUE(image.save(path, "PNG"));
        return name;
    }
    LayerOrGroupItem* item(const QString& id)
    {
        LayerOrGroupItem* found = nullptr;
        onRender([&] { found = view->context->layerManager->getItemById(0, id, false); });
        return found;
    }
    uint32_t pixel(int x, int y)
    {
        uint32_t v = 0;
        onRender([&] { v = layer->layer->getCanvas(false)->pixelAt(x, y, false); });
        return v;
    }
    // Every pixel of a layer's pixel canvas as 0xAARRGGBB, rows top-down;
    // read at once.
    std::vector<uint32_t> pixelsOf(const QString& id)
    {
        std::vector<uint32_t> out;
        onRender([&] {
            LayerOrGroupItem* found = view->context->layerManager->getItemById(0, id, false);
            if (!found || !found->layer)
                return;
            OrvCanvas* canvas = found->layer->getCanvas(false);
            QByteArray px(canvas->getDataSize(nullptr), Qt::Uninitialized);
            if (px.size() != kW * kH * 4 || !canvas->getRectData(px.data(), px.size(), nullptr))
                return;
            const auto* b = reinterpret_cast<const uint8_t*>(px.constData());
            out.resize(size_t(kW * kH));
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const uint8_t* p = b + ((kH - 1 - y) * kW + x) * 4;
                    out[size_t(y * kW + x)] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                }
            }
        });
        return out;
    }
    QByteArray bytesOf(LayerOrGroupItem* of, bool mask = false)
    {
        QByteArray out;
        onRender([&] {
            OrvCanvas* canvas = of->layer->getCanvas(mask);
            out.resize(canvas->getDataSize(nullptr));
            if (!canvas->getRectData(out.data(), out.size(), nullptr))
                out.clear();
        });
        return out;
    }
    // The worst channel difference between the layer's pixels and the
    // pattern of `from` moved by `to`; pixels outside every moved block
    // must be transparent unless `keep` says they hold the pattern still.
    int worstAgainst(const QString& id, const Block& from, const std::function<QPoint(int, int)>& to,
                     const std::function<bool(int, int)>& keep = {})
    {
        std::vector<uint32_t> expected(size_t(kW * kH), 0u);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (keep && keep(x, y))
                    expected[size_t(y * kW + x)] = opaquePatternAt(x, y);
            }
        }
        for (int y = from.t; y < from.b; ++y) {
            for (int x = from.l; x < from.r; ++x) {
                const QPoint p = to(x, y);
                if (p.x() >= 0 && p.x() < kW && p.y() >= 0 && p.y() < kH)
                    expected[size_t(p.y() * kW + p.x())] = opaquePatternAt(x, y);
            }
        }
        const std::vector<uint32_t> shown = pixelsOf(id);
        if (shown.size() != expected.size())
            return 256;
        int worst = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            worst = std::max(worst, channelDiff(shown[i], expected[i]));
        return worst;
    }
    // A rectangular selection of whole pixels: the mask's alpha 0 inside.
    void select(const OrvRect& rect)
    {
        onRender([&] {
            RenderAssist* assist = view->getRenderAssist(0);
            OrvCanvas* mask = assist->selectionCanvas;
            ASSERT_NE(mask, nullptr);
            mask->fillColor(0xFF000000u);
            QByteArray px(mask->getDataSize(&rect), '\0');
            ASSERT_TRUE(mask->setRectData(px.constData(), px.size(), &rect));
            assist->selectionBounds = rect;
        });
    }

};

QPointF shifted(QPointF p, double dx, double dy) { return p + QPointF(dx, dy); }

} // namespace

// Translation, scaling and a quarter turn of a stored picture, sampled
// nearest (version 1) so that every canvas pixel takes one picture pixel.
TEST_F(MatrixReplayTest, APictureLandsWhereTheMatrixPutsIt)
{
    const Block source{8, 6, 14, 11};
    const QString name = storePicture(QStringLiteral("legacy.png"), source);
    const double cx = kW / 2.0, cy = kH / 2.0;
    const struct {
        const char* name;
        std::function<QPointF(QPointF)> map;
        std::function<QPoint(int, int)> pixel; // where a picture pixel lands
    } cases[] = {
        {"translated", [](QPointF p) { return shifted(p, 5, 3); }, [](int x, int y) { return QPoint(x + 5, y + 3); }},
        {"scaled", [](QPointF p) { return p * 2.0; }, nullptr},
        {"quarter turn", [&](QPointF p) { return QPointF(cx - (p.y() - cy), cy + (p.x() - cx)); },
         [&](int x, int y) { return QPoint(int(cx + cy) - 1 - y, x - int(cx - cy)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        onRender([&] { layer->layer->getCanvas(false)->clear(); });
        const SkMatrix m = canvasMap(kW, kH, c.map);
        bool ok = false;
        onRender([&] { ok = view->replayMatrixPhoto(0, 0, 0, nullptr, layer, name, m, 1, 0, 0); });
        ASSERT_TRUE(ok);
        if (c.pixel) {
            EXPECT_LE(worstAgainst(layer->getId(), source, c.pixel), 4);
            continue;
        }
        // Twice the size: each picture pixel covers a 2 x 2 square.
        const std::vector<uint32_t> shown = pixelsOf(layer->getId());
        ASSERT_EQ(shown.size(), size_t(kW * kH));
        const auto pixel = [&](int x, int y) { return shown[size_t(y * kW + x)]; };
        int worst = 0;
        for (int y = source.t; y < source.b; ++y) {
            for (int x = source.l; x < source.r; ++x) {
                for (int i = 0; i < 4; ++i) {
                    const int px = 2 * x + i % 2, py = 2 * y + i / 2;
                    if (px < kW && py < kH)
                        worst = std::max(worst, channelDiff(pixel(px, py), opaquePatternAt(x, y)));
                }
            }
        }
        EXPECT_LE(worst, 4);
        EXPECT_EQ(pixel(2 * source.l - 1, 2 * source.t) >> 24, 0u);
        EXPECT_EQ(pixel(2 * source.l, 2 * source.t - 1) >> 24, 0u);
    }
    // The layer's content rectangle covers the canvas after the replay.
    OrvRect content;
    onRender([&] { content = layer->layer->getCanvasContentRect(false); });
    EXPECT_EQ(content.left, 0);
    EXPECT_EQ(content.top, 0);
    EXPECT_EQ(content.right, kW);
    EXPECT_EQ(content.bottom, kH);
}

// The picture is laid over what the layer holds at full strength whatever
// the stored version (a version of 0 once meant an invisible picture);
// versions above 0 also make the layer fully opaque.
TEST_F(MatrixReplayTest, AnyVersionLaysThePictureOverTheLayer)
{
    const Block source{16, 12, 22, 18};
    const QString name = storePicture(QStringLiteral("legacy.png"), source);
    const SkMatrix identity;
    const QByteArray start = layerBytes();
    for (const int version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        onRender([&] { layer->layer->info.set_opacity(0.5f); });
        bool ok = false;
        onRender([&] { ok = view->replayMatrixPhoto(0, 0, 0, nullptr, layer, name, identity, version, 0, 0); });
        ASSERT_TRUE(ok);
        // The layer's own block stays under the picture's.
        EXPECT_LE(worstAgainst(layer->getId(), source, [](int x, int y) { return QPoint(x, y); },
                               [](int x, int y) { return kBlock.contains(x, y); }),
                  4);
        float opacity = 0;
        onRender([&] { opacity = layer->layer->info.opacity(); });
        EXPECT_FLOAT_EQ(opacity, version > 0 ? 1.0f : 0.5f);
        onRender([&] {
            ASSERT_TRUE(fillBlock(layer->layer->getCanvas(false), kBlock));
        });
        ASSERT_EQ(layerBytes(), start);
    }
}

// A placement stored without its copy draws a 10 x 10 placeholder over
// the canvas: a frame of one opaque colour around a transparent middle.
TEST_F(MatrixReplayTest, APlacementWithoutItsCopyDrawsAFramedPlaceholder)
{
    onRender([&] { layer->layer->getCanvas(false)->clear(); });
    bool ok = false;
    onRender([&] { ok = view->replayMatrixPhoto(0, 0, 0, nullptr, layer, QString(), SkMatrix(), 1, 0, 0); });
    ASSERT_TRUE(ok);
    const uint32_t frame = pixel(0, 0);
    EXPECT_EQ(frame >> 24, 0xFFu);
    for (const QPoint& p : {QPoint(kW - 1, 0), QPoint(0, kH - 1), QPoint(kW - 1, kH - 1), QPoint(kW / 2, 0)})
        EXPECT_EQ(pixel(p.x(), p.y()), frame) << p.x() << ", " << p.y();
    EXPECT_EQ(pixel(kW / 2, kH / 2), 0u);
}

// Stored names the replay must not or cannot read: nothing is drawn and
// no layer is made.
TEST_F(MatrixReplayTest, PicturesTheReplayCannotReadChangeNothing)
{
    const QString photos = draft->getPhotosDirPath();
    ASSERT_TRUE(QDir().mkpath(photos));
    QFile broken(QDir(photos).filePath(QStringLiteral("broken")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\n truncated");
    broken.close();
    const QString outside = QDir(photos).filePath(QStringLiteral("../outside.png"));
    ASSERT_TRUE(QImage(4, 4, QImage::Format_ARGB32).save(outside, "PNG"));
    PlacePhotoActionV3 v3;
    v3.set_layerid(layer->getId().toStdString());
    v3.set_newlayer(true);
    v3.set_newlayerid("legacy-new");
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"missing", QStringLiteral("0123456789abcdef0123456789abcdef")},
        {"not decodable", QStringLiteral("broken")},
        {"leads out of the folder", QStringLiteral("../outside.png")},
        {"a path", QStringLiteral("sub/name")},
    };
    const QByteArray before = layerBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = true;
        onRender([&] { ok = view->replayMatrixPhoto(0, 0, 0, &v3, layer, c.path, SkMatrix(), 1, 0, 0); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(layerBytes(), before);
        EXPECT_EQ(item(QStringLiteral("legacy-new")), nullptr);
    }
    QFile::remove(outside);
}

// A newer record names a new layer: the picture goes there, the layer it
// was placed from keeps its pixels.
TEST_F(MatrixReplayTest, APictureForANewLayerGoesIntoThatLayer)
{
    const Block source{16, 12, 22, 18};
    const QString name = storePicture(QStringLiteral("legacy.png"), source);
    PlacePhotoActionV3 v3;
    v3.set_layerid(layer->getId().toStdString());
    v3.set_newlayer(true);
    v3.set_newlayerid("legacy-new");
    const QByteArray before = layerBytes();
    const SkMatrix m = canvasMap(kW, kH, [](QPointF p) { return shifted(p, -3, 2); });
    bool ok = false;
    onRender([&] { ok = view->replayMatrixPhoto(0, 0, 0, &v3, layer, name, m, 1, 0, 0); });
    ASSERT_TRUE(ok);
    ASSERT_NE(item(QStringLiteral("legacy-new")), nullptr);
    EXPECT_LE(worstAgainst(QStringLiteral("legacy-new"), source, [](int x, int y) { return QPoint(x - 3, y + 2); }),
              4);
    EXPECT_EQ(layerBytes(), before);
}

// A whole layer moved by its matrix: in place, into a new layer (the old
// place is emptied), and while its mask is edited (the mask moves, the
// pixels stay).
TEST_F(MatrixReplayTest, ALayerMovesByItsMatrix)
{
    const auto moved = [](int x, int y) { return QPoint(x + 7, y + 5); };
    const SkMatrix m = canvasMap(kW, kH, [](QPointF p) { return shifted(p, 7, 5); });
    const QByteArray before = layerBytes();
    bool ok = false;
    onRender([&] { ok = view->replayMatrixLayer(0, 0, 0, nullptr, layer, m, 0, 0); });
    ASSERT_TRUE(ok);
    EXPECT_LE(worstAgainst(layer->getId(), kBlock, moved), 4);

    onRender([&] { ASSERT_TRUE(fillBlock(layer->layer->getCanvas(false), kBlock)); });
    ASSERT_EQ(layerBytes(), before);
    PlacePhotoActionV3 v3;
    v3.set_newlayer(true);
    v3.set_newlayerid("legacy-layer");
    onRender([&] { ok = view->replayMatrixLayer(0, 0, 0, &v3, layer, m, 0, 0); });
    ASSERT_TRUE(ok);
    ASSERT_NE(item(QStringLiteral("legacy-layer")), nullptr);
    EXPECT_LE(worstAgainst(QStringLiteral("legacy-layer"), kBlock, moved), 4);
    EXPECT_LE(worstAgainst(layer->getId(), Block{0, 0, 0, 0}, moved), 0);

    // The mask being edited moves; the pixels are left as they are.
    onRender([&] {
        ASSERT_TRUE(fillBlock(layer->layer->getCanvas(false), kBlock));
        Layer* l = layer->layer;
        ASSERT_TRUE(l->createMask());
        OrvCanvas* mask = l->getCanvas(true);
        mask->fillColor(0xFF000000u); // hides everything
        const OrvRect shown(2, 2, 6, 4);
        QByteArray on(mask->getDataSize(&shown), char(0xFF));
        ASSERT_TRUE(mask->setRectData(on.constData(), on.size(), &shown));
        l->maskEditing = true;
    });
    const QByteArray pixelsBefore = layerBytes();
    onRender([&] { ok = view->replayMatrixLayer(0, 0, 0, nullptr, layer, m, 0, 0); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(layerBytes(), pixelsBefore);
    const QByteArray mask = bytesOf(layer, true);
    ASSERT_EQ(mask.size(), kW * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool inside = x >= 9 && x < 13 && y >= 7 && y < 9;
            const int v = uint8_t(mask[(kH - 1 - y) * kW + x]);
            EXPECT_EQ(v > 128, inside) << x << ", " << y << " mask " << v;
        }
    }
}

// Selected content moved by its matrix: a cut leaves the rest of the layer,
// a copy leaves all of it, a newer record puts the moved part into a new
// layer; selection mode ends each time with the selection cleared.
TEST_F(MatrixReplayTest, SelectedContentMovesByItsMatrix)
{
    // Selected: columns 4..7 of the block; moved 10 right, 12 down.
    const OrvRect selected(4, 3, 8, 9);
    const Block part{4, 3, 8, 9};
    const auto moved = [](int x, int y) { return QPoint(x + 10, y + 12); };
    const SkMatrix m = canvasMap(kW, kH, [](QPointF p) { return shifted(p, 10, 12); });
    const QByteArray original = layerBytes();
    const struct {
        const char* name;
        int moveType;
        bool newLayer;
        std::function<bool(int, int)> kept; // what stays of the layer
    } cases[] = {
        {"cut", 1, false, [&](int x, int y) { return kBlock.contains(x, y) && !part.contains(x, y); }},
        {"copy", 0, false, [&](int x, int y) { return kBlock.contains(x, y); }},
        {"cut into a new layer", 1, true, [&](int x, int y) { return kBlock.contains(x, y) && !part.contains(x, y); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        onRender([&] { ASSERT_TRUE(fillBlock(layer->layer->getCanvas(false), kBlock)); });
        ASSERT_EQ(layerBytes(), original);
        select(selected);
        PlacePhotoActionV3 v3;
        v3.set_newlayer(true);
        v3.set_newlayerid(std::string("moved-") + std::to_string(&c - cases));
        bool ok = false;
        onRender([&] {
            ok = c.newLayer ? view->replaySelectionMoveV3(0, 0, 0, &v3, layer, m, c.moveType, 0, 0)
                            : view->replaySelectionMove(layer, m, c.moveType);
        });
        ASSERT_TRUE(ok);
        if (c.newLayer) {
            const QString id = QString::fromStdString(v3.newlayerid());
            ASSERT_NE(item(id), nullptr);
            EXPECT_LE(worstAgainst(id, part, moved), 4);
            EXPECT_LE(worstAgainst(layer->getId(), Block{0, 0, 0, 0}, moved, c.kept), 4);
        } else {
            EXPECT_LE(worstAgainst(layer->getId(), part, moved, c.kept), 4);
        }
        OrvRect bounds;
        int mode = -1;
        onRender([&] {
            bounds = view->getRenderAssist(0)->selectionBounds;
            mode = view->getRenderAssist(0)->mode;
        });
        EXPECT_TRUE(bounds.isEmpty());
        EXPECT_NE(mode, int(RenderAssist::ModeLayerSelection));
    }
}

// A record whose layer is gone applies nothing.
TEST_F(MatrixReplayTest, ARecordWithoutItsLayerAppliesNothing)
{
    const SkMatrix m = canvasMap(kW, kH, [](QPointF p) { return shifted(p, 2, 2); });
    const QByteArray before = layerBytes();
    const struct {
        const char* name;
        std::function<bool()> replay;
    } cases[] = {
        {"picture", [&] { return view->replayMatrixPhoto(0, 0, 0, nullptr, nullptr, QString(), m, 1, 0, 0); }},
        {"layer", [&] { return view->replayMatrixLayer(0, 0, 0, nullptr, nullptr, m, 0, 0); }},
        {"selection", [&] { return view->replaySelectionMove(nullptr, m, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = true;
        onRender([&] { ok = c.replay(); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(layerBytes(), before);
    }
}
