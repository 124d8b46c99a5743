// Undo and redo of placed pictures in a real view: a picture placed into a
// new layer takes the layer away and brings it back byte for byte, and the
// draft's picture count follows placed pictures of type 0 both ways; a
// picture over a selection, into a half-opaque layer, and the legacy frames
// a closed transform marks.
#include "undo_fixture.h"

#include "ActionKind.h"
#include "DeformController.h"
#include "DeformImage.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "frames_fake_model_test.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>

using orv::test::channel;
using orv::test::srgbPatternImage;
using orv::test::UndoViewTest;

namespace {

class PlacePhotoUndoTest : public orv::test::DraftUndoViewTest {
protected:
    static constexpr int kStartCount = 5;

    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        lendNewDraft([](DraftEntity& d) {
            d.autoDrawData.set_piccount(kStartCount);
            d.exportInfo.set_piccount(kStartCount);
        });
    }

    // Places and commits the picture; the id of the layer it went into.
    QString placeAndCommit(const QImage& image, int type, bool newLayer)
    {
        QString id;
        QImage copy = image;
        onRender([&] {
            view->beginPlacePhoto(&copy, type, false, newLayer);
            ASSERT_TRUE(view->mDeformController);
            view->mPlaceImage = std::make_unique<QImage>(image);
            view->endPlacePhoto(true, {});
            LayerOrGroupItem* active = view->context->layerManager->getActiveItem(0);
            if (active)
                id = active->getId();
        });
        return id;
    }
    LayerOrGroupItem* item(const QString& id)
    {
        LayerOrGroupItem* found = nullptr;
        onRender([&] { found = view->context->layerManager->getItemById(0, id, false); });
        return found;
    }
    OrvRect contentOf(const QString& id)
    {
        OrvRect r;
        onRender([&] {
            if (LayerOrGroupItem* found = view->context->layerManager->getItemById(0, id, false))
                r = found->layer->getCanvasContentRect(false);
        });
        return r;
    }
    int picCount() const { return draft->autoDrawData.piccount(); }

};

} // namespace

// One row per placement kind: where it goes and what it adds to the count.
TEST_F(PlacePhotoUndoTest, EveryPlacementUndoesAndRedoesByteForByteWithItsPictureCount)
{
    struct Case {
        const char* name;
        int type;
        bool newLayer;
        int counted; // what the placement adds to the picture count
    };
    const Case cases[] = {
        {"type 0 into the active layer", 0, false, 1},
        {"type 1 into the active layer", 1, false, 0},
        {"type 0 into a new layer", 0, true, 1},
        {"type 1 into a new layer", 1, true, 0},
    };
    const QString activeId = layer->getId();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray activeBefore = bytesOf(activeId);
        const int itemsBefore = itemCount();
        const int countBefore = picCount();
        const QString into = placeAndCommit(srgbPatternImage(kW, kH), c.type, c.newLayer);
        ASSERT_FALSE(into.isEmpty());
        EXPECT_EQ(into != activeId, c.newLayer);
        const QByteArray placed = bytesOf(into);
        const OrvRect placedContent = contentOf(into);
        ASSERT_EQ(itemCount(), itemsBefore + (c.newLayer ? 1 : 0));
        EXPECT_EQ(picCount(), countBefore + c.counted);
        EXPECT_EQ(draft->exportInfo.piccount(), picCount());

        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(undo());
            EXPECT_EQ(itemCount(), itemsBefore);
            EXPECT_EQ(bytesOf(activeId), activeBefore);
            if (c.newLayer) {
                EXPECT_EQ(item(into), nullptr);
            }
            EXPECT_EQ(picCount(), countBefore);
            EXPECT_EQ(draft->exportInfo.piccount(), countBefore);

            ASSERT_TRUE(redo());
            EXPECT_EQ(itemCount(), itemsBefore + (c.newLayer ? 1 : 0));
            ASSERT_NE(item(into), nullptr);
            EXPECT_EQ(bytesOf(into), placed);
            EXPECT_EQ(contentOf(into).left, placedContent.left);
            EXPECT_EQ(contentOf(into).right, placedContent.right);
            if (c.newLayer) {
                EXPECT_EQ(bytesOf(activeId), activeBefore);
            }
            EXPECT_EQ(picCount(), countBefore + c.counted);
        }
        // Leave the layer tree as the next row expects it.
        ASSERT_TRUE(undo());
        onRender([&] { view->context->layerManager->setActiveItem(0, layer); });
    }
}

TEST_F(PlacePhotoUndoTest, ARedoWhoseLayerPixelsAreLostChangesNothing)
{
    const QString into = placeAndCommit(srgbPatternImage(kW, kH), 0, true);
    ASSERT_FALSE(into.isEmpty());
    const int itemsWith = itemCount();
    ASSERT_TRUE(undo());
    ASSERT_TRUE(waitForStepsRun());
    drainIo();
    // The kept pixels of the new layer disappear from the undo data folder.
    QStringList after;
    onRender([&] { after = manager->listsOf(0)->redo.back()->getAfterDataFileNames(); });
    ASSERT_FALSE(after.isEmpty());
    ASSERT_TRUE(QFile::remove(dataPath(after.front())));
    replaceSaver();
    const int count = picCount();

    // Whatever the redo reports, the layer does not come back half made.
    redo();
    EXPECT_EQ(item(into), nullptr);
    EXPECT_EQ(itemCount(), itemsWith - 1);
    EXPECT_EQ(picCount(), count);
}

namespace {

constexpr uint32_t kPicture = 0xFF2080C0u;

QImage solidImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(kPicture));
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

} // namespace

// A picture placed with content type 2 over a selection takes the place of
// the selected pixels: what it covers inside the selection shows it, the
// rest of the selection is emptied, nothing outside changes.
TEST_F(PlacePhotoUndoTest, APictureOverASelectionReplacesOnlyTheSelectedPixels)
{
    constexpr int L = 8, T = 6, R = 24, B = 18;
    struct Case {
        const char* name;
        int w, h;
        QRect picture; // where the picture lands, canvas pixels
    };
    const Case cases[] = {
        {"a picture over the whole canvas", kW, kH, QRect(0, 0, kW, kH)},
        {"a picture smaller than the selection", 4, 4, QRect((kW - 4) / 2, (kH - 4) / 2, 4, 4)},
    };
    const auto readAll = [&] {
        std::vector<uint32_t> px(size_t(kW * kH));
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    px[size_t(y * kW + x)] = canvas->pixelAt(x, y, false);
        });
        return px;
    };
    const auto selectionBounds = [&] {
        OrvRect r;
        onRender([&] { r = view->getRenderAssist(0)->selectionBounds; });
        return r;
    };
    const QString id = layer->getId();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // False when the undo of the row before left this selection: nothing changed.
        onRender([&] {
            view->applySelectionShape(0, 0, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace,
                                      {QPointF(L, T), QPointF(R, B)}, 0, false, false);
        });
        ASSERT_FALSE(selectionBounds().isEmpty());
        const std::vector<uint32_t> before = readAll();
        const QByteArray bytesBefore = bytesOf(id);
        const int items = itemCount();

        QImage picture = solidImage(c.w, c.h);
        onRender([&] {
            view->beginPlacePhoto(&picture, 2, false, true);
            ASSERT_TRUE(view->mDeformController);
            EXPECT_EQ(view->mDeformContentType, 3);
            EXPECT_FALSE(view->mDeformToNewLayer);
            EXPECT_FALSE(view->mDeformCopy);
            EXPECT_TRUE(view->getRenderAssist(0)->deformCut);
            view->mPlaceImage = std::make_unique<QImage>(picture);
            view->endPlacePhoto(true, {});
        });
        EXPECT_EQ(itemCount(), items);
        EXPECT_TRUE(selectionBounds().isEmpty());
        const std::vector<uint32_t> after = readAll();
        // Pixels one away from an edge of the selection or the picture: the
        // edges themselves may be partly covered.
        const QRect selected(L + 1, T + 1, R - L - 2, B - T - 2);
        const QRect unselected(L - 1, T - 1, R - L + 2, B - T + 2);
        const QRect inner = c.picture.adjusted(1, 1, -1, -1);
        const QRect outer = c.picture.adjusted(-1, -1, 1, 1);
        int inside = 0, emptied = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const uint32_t v = after[size_t(y * kW + x)];
                if (!unselected.contains(x, y)) {
                    ASSERT_EQ(v, before[size_t(y * kW + x)]) << x << "," << y;
                } else if (selected.contains(x, y) && inner.contains(x, y)) {
                    ASSERT_EQ(v, kPicture) << x << "," << y;
                    ++inside;
                } else if (selected.contains(x, y) && !outer.contains(x, y)) {
                    ASSERT_EQ(v, 0u) << x << "," << y;
                    ++emptied;
                }
            }
        }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(emptied > 0, c.picture.width() < kW);

        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(undo());
            EXPECT_EQ(bytesOf(id), bytesBefore);
            EXPECT_FALSE(selectionBounds().isEmpty());
            ASSERT_TRUE(redo());
            EXPECT_EQ(readAll(), after);
            EXPECT_TRUE(selectionBounds().isEmpty());
        }
        ASSERT_TRUE(undo());
        EXPECT_EQ(bytesOf(id), bytesBefore);
    }
}

TEST_F(PlacePhotoUndoTest, APictureOverNoSelectionIsNotPlacedAsLayerContent)
{
    QImage picture = solidImage(4, 4);
    const QByteArray before = bytesOf(layer->getId());
    onRender([&] {
        view->beginPlacePhoto(&picture, 2, false, false);
        EXPECT_FALSE(view->mDeformController);
        EXPECT_NE(view->mEditState, 5);
    });
    EXPECT_EQ(bytesOf(layer->getId()), before);
}

// Into the layer's own pixels at half opacity: the pixels the layer keeps
// take the opacity, the picture shows at full strength, the layer's opacity
// becomes 1; undo gives back both the pixels and the opacity.
TEST_F(PlacePhotoUndoTest, APictureIntoAHalfOpaqueLayerTakesTheOpacityIntoItsPixels)
{
    const QString id = layer->getId();
    onRender([&] { layer->layer->info.set_opacity(0.5f); });
    const auto opacity = [&] {
        float o = 0;
        onRender([&] { o = layer->layer->info.opacity(); });
        return o;
    };
    const auto pixel = [&](int x, int y) {
        uint32_t v = 0;
        onRender([&] { v = layer->layer->getCanvas(false)->pixelAt(x, y, false); });
        return v;
    };
    onRender([&] { layer->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false); });
    const QByteArray before = bytesOf(id);
    const uint32_t kept = pixel(1, 1);
    const int countBefore = picCount();

    // Content type 1 is never enlarged: the picture lands in the middle.
    ASSERT_EQ(placeAndCommit(solidImage(4, 4), 1, false), id);
    EXPECT_FLOAT_EQ(opacity(), 1.0f);
    EXPECT_NEAR(channel(pixel(1, 1), 24), channel(kept, 24) / 2.0, 1.0);
    EXPECT_NEAR(channel(pixel(kW - 2, kH - 2), 24), channel(kept, 24) / 2.0, 1.0);
    EXPECT_EQ(pixel(kW / 2, kH / 2), kPicture);
    EXPECT_EQ(picCount(), countBefore);
    const QByteArray placed = bytesOf(id);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo());
        EXPECT_EQ(bytesOf(id), before);
        EXPECT_FLOAT_EQ(opacity(), 0.5f);
        ASSERT_TRUE(redo());
        EXPECT_EQ(bytesOf(id), placed);
        EXPECT_FLOAT_EQ(opacity(), 1.0f);
    }

    // Replayed onto the layer as it was, the record gives the same pixels
    // and the same opacity.
    ASSERT_TRUE(undo());
    bool replayed = false;
    onRender([&] {
        orv::action::UnwrappedEdit edit;
        ASSERT_TRUE(orv::action::unwrapEdit(*manager->listsOf(0)->redo.back()->action, {0, 0, 0}, &edit));
        DeformationAction action;
        ASSERT_TRUE(edit.edit.UnpackTo(&action));
        replayed = view->imgDeformation(&edit.edit, 0, 0, 0, &action, layer,
                                        QString::fromStdString(action.imagepath()), action.version(),
                                        action.nearestsampler(), false, false, action.ver());
    });
    EXPECT_TRUE(replayed);
    EXPECT_EQ(bytesOf(id), placed);
    EXPECT_FLOAT_EQ(opacity(), 1.0f);
}

TEST_F(PlacePhotoUndoTest, APictureIntoANewLayerLeavesTheLayerOpacityAlone)
{
    const QString id = layer->getId();
    onRender([&] { layer->layer->info.set_opacity(0.5f); });
    const QByteArray before = bytesOf(id);
    const QString into = placeAndCommit(solidImage(4, 4), 0, true);
    ASSERT_NE(into, id);
    float o = 0;
    onRender([&] { o = layer->layer->info.opacity(); });
    EXPECT_FLOAT_EQ(o, 0.5f);
    EXPECT_EQ(bytesOf(id), before);
}

// Every way out of an open transform marks the legacy frames that show its
// layer, and its record carries the selected frame.
TEST_F(PlacePhotoUndoTest, EveryCloseOfATransformMarksTheFramesOfItsLayerAndRecordsTheSelectedFrame)
{
    auto frames = std::make_shared<orv::test::FakeFrameModel>(std::initializer_list<int>{1, 2, 3});
    frames->show(1, QStringLiteral("l1"), true);
    frames->show(2, QStringLiteral("l1"), true);
    frames->show(3, QStringLiteral("l1"), false);
    frames->data.set_selframeid(2);
    onRender([&] { view->installLegacyFrameModel(frames); });
    QImage picture = solidImage(4, 4);
    const auto move = [this] {
        ImgDeformation* d = view->mDeformController->currentDeformation();
        for (QPointF* p : d->points)
            d->moveInView(*p, 3, 2);
        view->mDeformController->refreshMesh();
    };
    struct Case {
        const char* name;
        std::function<void()> open;
        bool commit;
        const char* record; // the type of the step's edit; none when cancelled
    };
    const Case cases[] = {
        {"a placed picture", [&] { view->beginPlacePhoto(&picture, 1, false, false); }, true, "DeformationAction"},
        {"the layer's content moved",
         [&] {
             ASSERT_TRUE(view->beginDeformLayerContent());
             move();
         },
         true, "DeformationAction"},
        {"selected content copied in place",
         [&] {
             view->applySelectionShape(0, 0, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace,
                                       {QPointF(4, 4), QPointF(12, 10)}, 0, false, false);
             ASSERT_TRUE(view->beginDeformSelection(true));
             view->mDeformToNewLayer = false;
             move();
         },
         true, "LayerSelectionDeformation"},
        {"a cancelled move",
         [&] {
             ASSERT_TRUE(view->beginDeformLayerContent());
             move();
         },
         false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, uint64_t> before, after;
        int frameId = -1;
        onRender([&] {
            before = frames->thumbs;
            const int first = int(manager->listsOf(0)->undo.size());
            c.open();
            ASSERT_TRUE(view->mDeformController);
            view->endPlacePhoto(c.commit, {});
            after = frames->thumbs;
            if (!c.record)
                return;
            const auto& steps = manager->listsOf(0)->undo;
            for (int i = first; i < int(steps.size()); ++i) {
                ActionFragment* step = steps[size_t(i)];
                orv::action::UnwrappedEdit edit;
                if (orv::action::unwrapEdit(*step->action, {0, 0, 0}, &edit)
                    && QString::fromStdString(edit.edit.type_url()).endsWith(QLatin1String(c.record)))
                    frameId = edit.envelope.frameId;
            }
        });
        EXPECT_GT(after[1], before[1]);
        EXPECT_GT(after[2], before[2]);
        EXPECT_EQ(after[3], before[3]);
        if (c.record) {
            EXPECT_EQ(frameId, 2);
        }
    }
    onRender([&] { view->installLegacyFrameModel(nullptr); });
}
