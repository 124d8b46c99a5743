// Undo and redo of placed pictures in a real view: a picture placed into a
// new layer takes the layer away and brings it back byte for byte, and the
// draft's picture count follows placed pictures of type 0 both ways.
#include "undo_fixture.h"

#include "DeformController.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "ViewTransform.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>

using orv::test::UndoViewTest;

namespace {

QImage patternImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 29 % 256, y * 37 % 256, (x + y) * 11 % 256, 255));
    }
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

class PlacePhotoUndoTest : public UndoViewTest {
protected:
    static constexpr int kStartCount = 5;

    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        orv::paths::createWorkFolders();
        NewDraftParams params;
        params.width = kW;
        params.height = kH;
        draft.reset(DraftEntity::createNew(params));
        ASSERT_NE(draft, nullptr);
        draft->autoDrawData.set_piccount(kStartCount);
        draft->exportInfo.set_piccount(kStartCount);
        onRender([this] {
            PaintContext* c = view->context;
            c->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0, 0);
            c->layerManager->setActiveItem(0, layer);
            c->draft = draft.get();
            view->openDraftData = &draft->autoDrawData;
            view->openDraftInfo = &draft->exportInfo;
        });
    }
    void TearDown() override
    {
        if (view) {
            onRender([this] {
                view->resetDeformState();
                view->context->draft = nullptr;
                view->openDraftData = nullptr;
                view->openDraftInfo = nullptr;
            });
        }
        UndoViewTest::TearDown();
        draft.reset();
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
    int itemCount()
    {
        int n = 0;
        onRender([&] { n = int(view->context->layerManager->getItems(0, true).size()); });
        return n;
    }
    // Every byte of a layer's pixels; empty when there is no such layer.
    QByteArray bytesOf(const QString& id)
    {
        QByteArray out;
        onRender([&] {
            LayerOrGroupItem* found = view->context->layerManager->getItemById(0, id, false);
            if (!found || !found->layer)
                return;
            OrvCanvas* canvas = found->layer->getCanvas(false);
            out.resize(canvas->getDataSize(nullptr));
            if (!canvas->getRectData(out.data(), out.size(), nullptr))
                out.clear();
        });
        return out;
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

    std::unique_ptr<DraftEntity> draft;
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
        const QString into = placeAndCommit(patternImage(kW, kH), c.type, c.newLayer);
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
    const QString into = placeAndCommit(patternImage(kW, kH), 0, true);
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
