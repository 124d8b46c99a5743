// Recorded transforms applied again in a real view: each is committed,
// undone, and replayed from its stored record; the replay must give the
// committed pixels. Pictures the replay cannot read change nothing.
#include "undo_fixture.h"

#include "ActionKind.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "ColorSpaceManager.h"
#include "DeformController.h"
#include "DraftEntity.h"
#include "EngineServices.h"
#include "EnginePaths.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>

#include <cstdlib>

using orv::test::channelDiff;
using orv::test::DraftUndoViewTest;
using orv::test::opaquePatternAt;

namespace {

QImage replayPatternImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 13 % 256, y * 41 % 256, (x * y) % 256, 255));
    }
    // Tagged: an untagged picture may be converted when a colour-space
    // manager is about.
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

class TransformReplayTest : public DraftUndoViewTest {
protected:
    // The block the pattern fills, canvas pixels (y down).
    static constexpr int kL = 4, kT = 3, kR = 12, kB = 9;

    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        lendNewDraft({}, {}, [this] {
            const OrvRect block(kL, kT, kR, kB);
            ASSERT_TRUE(orv::test::fillPattern(layer->layer->getCanvas(false), block, opaquePatternAt));
            layer->layer->setCanvasContentRect(block, false);
        });
    }

    // The packed record of the latest step of that type, and the record.
    template <class Record>
    bool lastRecord(google::protobuf::Any& packed, Record& record)
    {
        bool ok = false;
        onRender([&] {
            KeyActionLists* lists = manager->listsOf(0);
            if (!lists)
                return;
            // A step may be a composed one: its members are searched too.
            std::function<bool(ActionFragment*)> find = [&](ActionFragment* f) {
                for (auto m = f->subActionFragments.rbegin(); m != f->subActionFragments.rend(); ++m) {
                    if (*m && find(*m))
                        return true;
                }
                orv::action::UnwrappedEdit edit;
                if (!f->action || !orv::action::unwrapEdit(*f->action, {0, 0, 0}, &edit) || !edit.edit.Is<Record>()
                    || !edit.edit.UnpackTo(&record))
                    return false;
                packed = *f->action;
                return true;
            };
            for (auto it = lists->undo.rbegin(); it != lists->undo.rend() && !ok; ++it)
                ok = find(*it);
        });
        return ok;
    }
    uint32_t pixel(int x, int y)
    {
        uint32_t v = 0;
        onRender([&] { v = layer->layer->getCanvas(false)->pixelAt(x, y, false); });
        return v;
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
    // Places the picture and commits it; the id of the layer it went into.
    QString placeAndCommit(const QImage& image, int type, bool newLayer)
    {
        QString id;
        QImage copy = image;
        onRender([&] {
            view->beginPlacePhoto(&copy, type, false, newLayer);
            ASSERT_TRUE(view->mDeformController);
            // Half a pixel in and a turn of the right edge: a real deformation.
            ImgDeformation* d = view->mDeformController->currentDeformation();
            for (QPointF* p : d->points)
                *p = QPointF(p->x() * 0.75 + 3, p->y() * 0.75 + 2);
            view->mPlaceImage = std::make_unique<QImage>(image);
            view->endPlacePhoto(true, {});
            if (LayerOrGroupItem* active = view->context->layerManager->getActiveItem(0))
                id = active->getId();
        });
        return id;
    }
    bool replayPicture(google::protobuf::Any& packed, const DeformationAction& action, const QString& imagePath,
                       bool record)
    {
        bool ok = false;
        onRender([&] {
            ok = view->imgDeformation(&packed, 0, 0, 0, &action, layer, imagePath, action.version(),
                                      action.nearestsampler(), record, false, action.ver());
        });
        return ok;
    }

};

} // namespace

TEST_F(TransformReplayTest, ALayerTransformReplaysToTheCommittedPixels)
{
    const QByteArray before = layerBytes();
    onRender([&] {
        ASSERT_TRUE(view->beginDeformLayerContent());
        ImgDeformation* d = view->mDeformController->currentDeformation();
        // A quarter turn about the block's centre, then a shift.
        const double cx = (kL + kR) / 2.0, cy = (kT + kB) / 2.0;
        for (QPointF* p : d->points) {
            const double dx = p->x() - cx, dy = p->y() - cy;
            *p = QPointF(cx - dy + 5, cy + dx + 3);
        }
        view->endPlacePhoto(true, {});
    });
    const QByteArray committed = layerBytes();
    ASSERT_NE(committed, before);
    google::protobuf::Any packed;
    DeformationAction action;
    ASSERT_TRUE(lastRecord(packed, action));
    ASSERT_TRUE(undo());
    ASSERT_EQ(layerBytes(), before);

    // A record of a layer that no longer exists is skipped; the others apply.
    DeformationAction gone = action;
    gone.set_layerid("no-such-layer");
    const size_t steps = undoCount();
    bool ok = false;
    onRender([&] { ok = view->layerDeformation(0, 0, 0, &packed, {&gone, &action}, false, false); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(layerBytes(), committed);
    EXPECT_EQ(undoCount(), steps);

    // Nothing left to apply: nothing changes.
    onRender([&] { ok = view->layerDeformation(0, 0, 0, &packed, {&gone}, false, false); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(layerBytes(), committed);
}

TEST_F(TransformReplayTest, ARecordedReplayIsOneStepThatUndoesAndRedoes)
{
    const QByteArray before = layerBytes();
    onRender([&] {
        ASSERT_TRUE(view->beginDeformLayerContent());
        for (QPointF* p : view->mDeformController->currentDeformation()->points)
            *p += QPointF(6, 5);
        view->endPlacePhoto(true, {});
    });
    const QByteArray committed = layerBytes();
    google::protobuf::Any packed;
    DeformationAction action;
    ASSERT_TRUE(lastRecord(packed, action));
    ASSERT_TRUE(undo());
    const size_t steps = undoCount();

    bool ok = false;
    onRender([&] { ok = view->layerDeformation(0, 0, 0, &packed, {&action}, true, false); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(layerBytes(), committed);
    ASSERT_EQ(undoCount(), steps + 1);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo());
        EXPECT_EQ(layerBytes(), before);
        ASSERT_TRUE(redo());
        EXPECT_EQ(layerBytes(), committed);
    }
}

TEST_F(TransformReplayTest, APlacedPictureReplaysFromItsStoredCopy)
{
    const QByteArray before = layerBytes();
    const QString into = placeAndCommit(replayPatternImage(kW, kH), 0, false);
    ASSERT_EQ(into, layer->getId());
    const QByteArray committed = layerBytes();
    ASSERT_NE(committed, before);
    google::protobuf::Any packed;
    DeformationAction action;
    ASSERT_TRUE(lastRecord(packed, action));
    ASSERT_FALSE(action.imagepath().empty());
    ASSERT_TRUE(undo());
    ASSERT_EQ(layerBytes(), before);

    const int count = draft->autoDrawData.piccount();
    ASSERT_TRUE(replayPicture(packed, action, QString::fromStdString(action.imagepath()), true));
    EXPECT_EQ(layerBytes(), committed);
    EXPECT_EQ(draft->autoDrawData.piccount(), count + 1);
    // Filed again: it undoes to the pixels and the count before it.
    ASSERT_TRUE(undo());
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(draft->autoDrawData.piccount(), count);
}

TEST_F(TransformReplayTest, APictureForANewLayerReplaysIntoThatLayer)
{
    const QByteArray before = layerBytes();
    const QString into = placeAndCommit(replayPatternImage(kW, kH), 1, true);
    ASSERT_NE(into, layer->getId());
    const QByteArray committed = bytesOf(into);
    ASSERT_FALSE(committed.isEmpty());
    google::protobuf::Any packed;
    DeformationAction action;
    ASSERT_TRUE(lastRecord(packed, action));
    ASSERT_EQ(QString::fromStdString(action.newlayerid()), into);
    ASSERT_TRUE(undo());
    const int items = itemCount();
    ASSERT_TRUE(bytesOf(into).isEmpty());

    ASSERT_TRUE(replayPicture(packed, action, QString::fromStdString(action.imagepath()), false));
    EXPECT_EQ(itemCount(), items + 1);
    EXPECT_EQ(bytesOf(into), committed);
    EXPECT_EQ(layerBytes(), before);
}

TEST_F(TransformReplayTest, PicturesTheReplayCannotReadChangeNothing)
{
    placeAndCommit(replayPatternImage(kW, kH), 1, true);
    google::protobuf::Any packed;
    DeformationAction action;
    ASSERT_TRUE(lastRecord(packed, action));
    ASSERT_TRUE(undo());

    const QString photos = draft->getPhotosDirPath();
    QFile broken(QDir(photos).filePath(QStringLiteral("broken")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\n truncated");
    broken.close();
    // A real picture beside the photos folder, reachable only by a path.
    const QString outside = QDir(photos).filePath(QStringLiteral("../outside.png"));
    ASSERT_TRUE(replayPatternImage(4, 4).save(outside, "PNG"));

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
    const int items = itemCount();
    const size_t steps = undoCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(replayPicture(packed, action, c.path, true));
        EXPECT_EQ(layerBytes(), before);
        EXPECT_EQ(itemCount(), items);
        EXPECT_EQ(undoCount(), steps);
    }
    QFile::remove(outside);
}

TEST_F(TransformReplayTest, APlacementRecordedWithoutItsCopyLeavesThePixels)
{
    placeAndCommit(replayPatternImage(kW, kH), 0, false);
    google::protobuf::Any packed;
    DeformationAction action;
    ASSERT_TRUE(lastRecord(packed, action));
    ASSERT_TRUE(undo());
    const QByteArray before = layerBytes();
    EXPECT_TRUE(replayPicture(packed, action, QString(), false));
    EXPECT_EQ(layerBytes(), before);
}

TEST_F(TransformReplayTest, SelectedContentMovesOrIsCopiedWithinTheSelection)
{
    // Selected: columns 4..7, rows 3..8 of the block; moved 10 right, 12 down.
    const OrvRect selected(4, 3, 8, 9);
    const int dx = 10, dy = 12;
    DeformationAction action;
    action.set_layerid(layer->getId().toStdString());
    DeformationParams* params = action.mutable_deforparams();
    params->set_left(selected.left);
    params->set_top(selected.top);
    params->set_right(selected.right);
    params->set_bottom(selected.bottom);
    params->set_canvasw(kW);
    params->set_canvash(kH);
    params->set_bmw(kW);
    params->set_bmh(kH);
    params->set_type(PhotoDeformationType(0));
    onRender([&] {
        DeformController start(view->context, params, false, true, nullptr, DeformCallbacks());
        for (const QPointF& p : start.currentDeformation()->currentPoints()) {
            MsgPoint* moved = action.add_points();
            moved->set_x(float(p.x() + dx));
            moved->set_y(float(p.y() + dy));
        }
    });
    const QByteArray original = layerBytes();
    google::protobuf::Any packed;
    packed.PackFrom(action);

    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "cut");
        select(selected);
        bool ok = false;
        onRender([&] { ok = view->layerSelectionDeformation(0, 0, 0, &packed, {&action}, copy, false, false, 2); });
        ASSERT_TRUE(ok);
        int worst = 0;
        for (int y = kT; y < kB; ++y) {
            for (int x = kL; x < kR; ++x) {
                const bool inside = selected.contains(float(x) + 0.5f, float(y) + 0.5f);
                if (inside)
                    worst = std::max(worst, channelDiff(pixel(x + dx, y + dy), opaquePatternAt(x, y)));
                // What the selection did not take stays exactly; what it took stays only for a copy.
                if (!inside || copy)
                    EXPECT_EQ(pixel(x, y), opaquePatternAt(x, y)) << x << "," << y;
                else
                    EXPECT_EQ(pixel(x, y) >> 24, 0u) << x << "," << y;
            }
        }
        EXPECT_LE(worst, 4);
        // Nothing lands beside the moved part.
        EXPECT_EQ(pixel(int(selected.right) + dx, int(selected.top) + dy) >> 24, 0u);
        EXPECT_EQ(pixel(int(selected.left) + dx - 1, int(selected.top) + dy) >> 24, 0u);
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            ASSERT_TRUE(canvas->setRectData(original.constData(), original.size(), nullptr));
        });
    }
}

TEST_F(TransformReplayTest, ASelectionTransformReplaysToTheCommittedPixels)
{
    const OrvRect selected(5, 4, 10, 8);
    struct Case {
        const char* name;
        bool copy;
        bool newLayer;
    };
    const Case cases[] = {
        {"cut in place", false, false},
        {"copy in place", true, false},
        {"cut into a new layer", false, true},
        {"copy into a new layer", true, true},
    };
    const QByteArray original = layerBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(selected);
        onRender([&] {
            ASSERT_TRUE(view->beginDeformSelection(c.copy));
            view->mDeformToNewLayer = c.newLayer;
            // A turn of a few degrees and a shift: pixels off the grid.
            ImgDeformation* d = view->mDeformController->currentDeformation();
            const double cx = 7.5, cy = 6, sin = std::sin(0.3), cos = std::cos(0.3);
            for (QPointF* p : d->points) {
                const double x = p->x() - cx, y = p->y() - cy;
                *p = QPointF(cx + x * cos - y * sin + 9.5, cy + x * sin + y * cos + 7.25);
            }
            view->mDeformController->refreshMesh();
            view->endPlacePhoto(true, {});
        });
        google::protobuf::Any packed;
        LayerSelectionDeformation recorded;
        ASSERT_TRUE(lastRecord(packed, recorded));
        const QString made = QString::fromStdString(recorded.moveparams().newlayerid());
        EXPECT_EQ(!made.isEmpty(), c.newLayer);
        const QByteArray committedSource = layerBytes();
        const QByteArray committedMade = c.newLayer ? bytesOf(made) : QByteArray();
        ASSERT_NE(c.newLayer ? committedMade : committedSource, original);
        ASSERT_TRUE(undo());
        ASSERT_EQ(layerBytes(), original);

        select(selected);
        bool ok = false;
        onRender([&] {
            ok = view->layerSelectionDeformation(0, 0, 0, &packed, {&recorded.moveparams()}, recorded.copy(), false,
                                                 false, recorded.ver());
        });
        ASSERT_TRUE(ok);
        EXPECT_EQ(layerBytes(), committedSource);
        if (c.newLayer) {
            EXPECT_EQ(bytesOf(made), committedMade);
            // Back to one layer for the next case.
            onRender([&] {
                LayerOrGroupItem* item = view->context->layerManager->getItemById(0, made, false);
                ASSERT_NE(item, nullptr);
                view->deleteLayer(0, 0, 0, nullptr, false, false, item, false, false, false, false, 1);
                view->context->layerManager->setActiveItem(0, layer);
            });
        }
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            ASSERT_TRUE(canvas->setRectData(original.constData(), original.size(), nullptr));
        });
    }
}

namespace {

// Curves are a, b, c, d, e, f, g of (a x + b)^g + e for x >= d, else c x + f.
const std::vector<float> kLinear{1, 0, 0, 0, 0, 0, 1};

ColorSpaceTransform stepOf(std::vector<float> matrix, std::vector<float> src = kLinear,
                           std::vector<float> dst = kLinear)
{
    ColorSpaceTransform t;
    t.connectorTransform = std::move(matrix);
    t.sourceGammaParams = std::move(src);
    t.destinationGammaParams = std::move(dst);
    return t;
}

} // namespace

TEST(PlacedPictureColorStep, TheStepConvertsStraightColourAndKeepsAlpha)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 40, 10, 255));
    image.setPixel(1, 0, qRgba(10, 90, 250, 128));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    const std::vector<float> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Column-major: column 0 is where red goes.
    const std::vector<float> swapRedBlue{0, 0, 1, 0, 1, 0, 1, 0, 0};
    const struct {
        const char* name;
        ColorSpaceTransform step;
        QRgb expect[3];
    } cases[] = {
        {"identity", stepOf(identity), {qRgba(200, 40, 10, 255), qRgba(10, 90, 250, 128), 0}},
        {"red and blue swapped", stepOf(swapRedBlue), {qRgba(10, 40, 200, 255), qRgba(250, 90, 10, 128), 0}},
        // Decoded and encoded with the same curve: the same colour.
        {"one curve both ways", stepOf(identity, {1, 0, 0, 0, 0, 0, 2.2f}, {1, 0, 0, 0, 0, 0, 2.2f}),
         {qRgba(200, 40, 10, 255), qRgba(10, 90, 250, 128), 0}},
        // Decoded with gamma 2, encoded linearly: squared.
        {"gamma 2 into linear", stepOf(identity, {1, 0, 0, 0, 0, 0, 2}),
         {qRgba(157, 6, 0, 255), qRgba(0, 32, 245, 128), 0}},
        {"half the light", stepOf({0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}),
         {qRgba(100, 20, 5, 255), qRgba(5, 45, 125, 128), 0}},
        // Malformed steps leave the picture as it is.
        {"short matrix", stepOf({1, 0, 0}), {qRgba(200, 40, 10, 255), qRgba(10, 90, 250, 128), 0}},
        {"not a number", stepOf({NAN, 0, 0, 0, 1, 0, 0, 0, 1}), {qRgba(200, 40, 10, 255), qRgba(10, 90, 250, 128), 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = OrvGLView::applyColorStep(image, c.step);
        ASSERT_EQ(out.size(), image.size());
        for (int x = 0; x < 3; ++x)
            EXPECT_LE(channelDiff(out.pixel(x, 0), c.expect[x]), 1) << x;
    }
}

TEST_F(TransformReplayTest, APictureIsConvertedIntoTheCanvasSpaceAndReplaysSo)
{
    ColorSpaceManager* colors = ColorSpaceManager::getInstance();
    ASSERT_TRUE(engineServices().colorSpaceManager);
    ASSERT_TRUE(colors->setColorSpace(QStringLiteral("Display P3")));
    struct Restore {
        ColorSpaceManager* m;
        ~Restore() { m->setColorSpace(QStringLiteral("sRGB_IEC61966-2-1")); }
    } restore{colors};

    // Saturated colours move visibly between sRGB and Display P3.
    QImage image(kW, kH, QImage::Format_ARGB32);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x)
            image.setPixel(x, y, x < kW / 2 ? qRgba(255, 0, 0, 255) : qRgba(0, 200, 60, 255));
    }
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    QImage copy = image;
    onRender([&] {
        view->beginPlacePhoto(&copy, 0, false, false);
        ASSERT_TRUE(view->mDeformController);
        ASSERT_TRUE(view->mPlaceColorTransform);
        view->mPlaceImage = std::make_unique<QImage>(image);
        view->endPlacePhoto(true, {});
    });
    google::protobuf::Any packed;
    DeformationAction action;
    ASSERT_TRUE(lastRecord(packed, action));
    ASSERT_TRUE(action.has_colorspacetrans());
    const ColorSpaceTrans& t = action.colorspacetrans();
    ASSERT_EQ(t.connectortransform_size(), 9);
    ASSERT_EQ(t.sourcegammaparams_size(), 7);
    ASSERT_EQ(t.destinationgammaparams_size(), 7);
    const ColorSpaceTransform step =
        stepOf({t.connectortransform().begin(), t.connectortransform().end()},
               {t.sourcegammaparams().begin(), t.sourcegammaparams().end()},
               {t.destinationgammaparams().begin(), t.destinationgammaparams().end()});
    const QImage expected = OrvGLView::applyColorStep(image, step);
    int worst = 0;
    for (const QPoint at : {QPoint(2, 2), QPoint(kW - 3, kH - 3)}) {
        worst = std::max(worst, channelDiff(pixel(at.x(), at.y()), expected.pixel(at)));
        // The conversion did something: the raw colour is not what landed.
        EXPECT_GT(channelDiff(pixel(at.x(), at.y()), image.pixel(at)), 8);
    }
    EXPECT_LE(worst, 2);
    // The published value: sRGB red is (0.918, 0.200, 0.139) in Display P3.
    EXPECT_LE(channelDiff(pixel(2, 2), qRgba(234, 51, 35, 255)), 3) << std::hex << pixel(2, 2);

    const QByteArray committed = layerBytes();
    ASSERT_TRUE(undo());
    ASSERT_TRUE(replayPicture(packed, action, QString::fromStdString(action.imagepath()), false));
    EXPECT_EQ(layerBytes(), committed);
}
