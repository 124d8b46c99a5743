// Placing a picture on the canvas of a real view: the fit, the pixels it
// leaves in the layer, its copy in the draft's photos folder, the picture
// count, undo and redo, and the pictures that are refused.
#include "undo_fixture.h"

#include "DeformController.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"

#include <QColorSpace>
#include <QDir>
#include <QImageReader>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <cmath>
#include <cstdlib>

using orv::test::channelDiff;
using orv::test::DraftUndoViewTest;
using orv::test::srgbPatternImage;

namespace {

class PlacePhotoTest : public DraftUndoViewTest {
protected:
    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        lendNewDraft([](DraftEntity& d) {
            d.autoDrawData.set_piccount(2);
            d.exportInfo.set_piccount(2);
        });
    }

    QStringList photos() const
    {
        return QDir(draft->getPhotosDirPath()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    uint32_t pixel(int x, int y)
    {
        uint32_t v = 0;
        onRender([&] { v = layer->layer->getCanvas(false)->pixelAt(x, y, false); });
        return v;
    }
    // Opens a placement and reports the transform's start rectangle and scale.
    bool place(const QImage& image, int type, DeformationParams* params = nullptr)
    {
        bool open = false;
        QImage copy = image;
        onRender([&] {
            view->beginPlacePhoto(&copy, type, false, false);
            open = view->mDeformController != nullptr;
            if (open && params)
                *params = view->mDeformController->params;
        });
        return open;
    }

};

} // namespace

TEST_F(PlacePhotoTest, APlacedPictureCommitsUndoesAndRedoesByteForByte)
{
    const QByteArray before = layerBytes();
    const QImage image = srgbPatternImage(kW, kH);
    ASSERT_TRUE(place(image, 0));
    onRender([&] {
        EXPECT_EQ(view->mEditState, 5);
        EXPECT_EQ(view->mDeformContentType, 0);
        // The view interface keeps its copy here; the commit stores it.
        view->mPlaceImage = std::make_unique<QImage>(image);
        view->endPlacePhoto(true, {});
        EXPECT_FALSE(view->mDeformController);
        EXPECT_EQ(view->mDeformSource, nullptr);
        EXPECT_FALSE(view->mPlaceImage);
        EXPECT_EQ(view->mEditState, 0);
        EXPECT_EQ(view->mDeformContentType, 2);
    });
    const QByteArray after = layerBytes();
    ASSERT_NE(after, before);
    ASSERT_EQ(undoCount(), 1u);

    // The picture covers the canvas one to one, top row at the top.
    int worst = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x)
            worst = std::max(worst, channelDiff(pixel(x, y), uint32_t(image.pixel(x, y))));
    }
    EXPECT_LE(worst, 2);

    // The copy: a 32-digit name without extension, the picture itself.
    const QStringList files = photos();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(files[0]).hasMatch()) << files[0].toStdString();
    const QString path = QDir(draft->getPhotosDirPath()).filePath(files[0]);
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    EXPECT_EQ(reader.read().convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_EQ(draft->autoDrawData.piccount(), 3);
    EXPECT_EQ(draft->exportInfo.piccount(), 3);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo());
        EXPECT_EQ(layerBytes(), before);
        ASSERT_TRUE(redo());
        EXPECT_EQ(layerBytes(), after);
    }
}

TEST_F(PlacePhotoTest, TwoCommitsOfTheSamePictureKeepTwoCopies)
{
    const QImage image = srgbPatternImage(8, 6);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(place(image, 1));
        onRender([&] {
            view->mPlaceImage = std::make_unique<QImage>(image);
            view->endPlacePhoto(true, {});
        });
    }
    const QStringList files = photos();
    ASSERT_EQ(files.size(), 2);
    EXPECT_NE(files[0], files[1]);
    EXPECT_EQ(FileHelper::fileMd5(QDir(draft->getPhotosDirPath()).filePath(files[0])),
              FileHelper::fileMd5(QDir(draft->getPhotosDirPath()).filePath(files[1])));
    // Content type 1 does not count as a placed picture.
    EXPECT_EQ(draft->autoDrawData.piccount(), 2);
}

TEST_F(PlacePhotoTest, TheStoredCopyOfTheCallerIsUsedAndACancelChangesNothing)
{
    const QByteArray before = layerBytes();
    ASSERT_TRUE(place(srgbPatternImage(kW, kH), 0));
    onRender([&] { view->endPlacePhoto(false, {}); });
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(undoCount(), 0u);

    ASSERT_TRUE(place(srgbPatternImage(kW, kH), 0));
    bool asked = false;
    onRender([&] {
        view->endPlacePhoto(true, [&asked](QString& name, QString& md5) {
            asked = true;
            name = QStringLiteral("stored-by-caller");
            md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
        });
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(photos().isEmpty()); // the caller stored it
    EXPECT_EQ(undoCount(), 1u);
}

TEST_F(PlacePhotoTest, PicturesAreFittedToTheCanvasByContentType)
{
    // Canvas 32 x 24, picture centred.
    struct Case {
        const char* name;
        int w, h, type;
        float scale;
        OrvRect box; // the covered area
    };
    const Case cases[] = {
        {"wider than the canvas shrinks to its width", 64, 12, 0, 0.5f, OrvRect(0, 9, 32, 15)},
        {"smaller, type 0, is enlarged", 8, 6, 0, 4.0f, OrvRect(0, 0, 32, 24)},
        {"smaller, type 1, keeps its size", 8, 6, 1, 1.0f, OrvRect(12, 9, 20, 15)},
        // 14.5 to 17.5: the columns whose centres it covers, 14 to 16.
        {"taller than the canvas shrinks to its height", 6, 48, 1, 0.5f, OrvRect(14, 0, 17, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeformationParams p;
        ASSERT_TRUE(place(srgbPatternImage(c.w, c.h), c.type, &p));
        EXPECT_FLOAT_EQ(p.bminitscale(), c.scale);
        EXPECT_FLOAT_EQ(p.bmw(), c.w * c.scale);
        EXPECT_FLOAT_EQ(p.bmh(), c.h * c.scale);
        EXPECT_TRUE(p.reversev());
        // Pixel-aligned bounds pulled in by a hundredth.
        EXPECT_NEAR(p.left(), c.box.left - 0.01f, 0.02f);
        EXPECT_NEAR(p.top(), c.box.top - 0.01f, 0.02f);
        EXPECT_NEAR(p.right(), c.box.right - 0.01f, 0.02f);
        EXPECT_NEAR(p.bottom(), c.box.bottom - 0.01f, 0.02f);
        onRender([&] { view->endPlacePhoto(false, {}); });
    }
}

TEST_F(PlacePhotoTest, AColumnOfPixelsGivesABoxOnePixelWide)
{
    QImage image(kW, kH, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < kH; ++y)
        image.setPixel(7, y, qRgba(200, 10, 10, 255));
    DeformationParams p;
    ASSERT_TRUE(place(image, 0, &p));
    EXPECT_NEAR(p.left(), 7 - 0.01f, 0.001f);
    EXPECT_NEAR(p.right(), 8 - 0.01f, 0.001f);
}

TEST_F(PlacePhotoTest, RefusedPicturesSayWhyAndChangeNothing)
{
    QImage transparent(kW, kH, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    GLint maxSide = 0;
    onRender([&] { view->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide); });
    ASSERT_GT(maxSide, 0);
    QImage tooLong(maxSide + 1, 1, QImage::Format_ARGB32);
    tooLong.fill(Qt::red);
    struct Case {
        const char* name;
        QImage image;
        QString toast;
    };
    const Case cases[] = {
        {"no picture", QImage(), QStringLiteral("加载图片错误！")},
        {"beyond the texture limit", tooLong, QStringLiteral("加载图片错误！")},
        {"nothing visible", transparent, QStringLiteral("导入内容为空")},
    };
    const QByteArray before = layerBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(place(c.image, 0));
        EXPECT_TRUE(waitForToast(c.toast));
        onRender([&] {
            EXPECT_EQ(view->mEditState, 0);
            EXPECT_EQ(view->mDeformSource, nullptr);
            EXPECT_TRUE(view->mDeformItems.isEmpty());
        });
        EXPECT_EQ(layerBytes(), before);
        EXPECT_EQ(undoCount(), 0u);
        EXPECT_TRUE(photos().isEmpty());
    }
}

TEST_F(PlacePhotoTest, AGroupCannotTakeAPicture)
{
    std::atomic<bool> restored{false};
    onRender([&] {
        NewGroupParams p;
        p.id = QStringLiteral("g1");
        LayerOrGroupItem* group = view->context->layerManager->createGroup(p);
        ASSERT_NE(group, nullptr);
        view->context->layerManager->setActiveItem(0, group);
        // The way back is taken only from the transform tool.
        view->currentToolId = TOOL_ID_Deform_Layer;
        view->placeRestoreTool = [&restored] { restored = true; };
    });
    EXPECT_FALSE(place(srgbPatternImage(4, 4), 0));
    EXPECT_TRUE(waitForToast(QStringLiteral("不能在图层组上进行此操作")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return restored.load(); }, 10000));
}

TEST_F(PlacePhotoTest, APictureForANewLayerLeavesTheActiveLayerAlone)
{
    const QByteArray before = layerBytes();
    const QImage image = srgbPatternImage(kW, kH);
    QImage copy = image;
    LayerOrGroupItem* made = nullptr;
    onRender([&] {
        view->beginPlacePhoto(&copy, 0, false, true);
        ASSERT_TRUE(view->mDeformController);
        view->endPlacePhoto(true, {});
        made = view->context->layerManager->getActiveItem(0);
    });
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, layer);
    EXPECT_EQ(layerBytes(), before);
    int worst = 0;
    onRender([&] {
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const uint32_t a = made->layer->getCanvas(false)->pixelAt(x, y, false);
                worst = std::max(worst, channelDiff(a, uint32_t(image.pixel(x, y))));
            }
        }
    });
    EXPECT_LE(worst, 2);
    EXPECT_EQ(undoCount(), 1u);
}

// A placement follows the pointer: dragged through the view's input, the
// picture lands shifted by the drag.
TEST_F(PlacePhotoTest, ADraggedPictureLandsWhereItWasDragged)
{
    constexpr int kDx = 5, kDy = 4;
    const QImage image = srgbPatternImage(kW, kH);
    onRender([&] {
        const OrvPoint mid = view->context->viewTransform->canvasToView(kW / 2.0f, kH / 2.0f);
        view->context->viewTransform->scaleAround(mid.x, mid.y, 2.0f);
        layer->layer->getCanvas(false)->clear();
    });
    ASSERT_TRUE(place(image, 0));
    onRender([&] {
        auto send = [&](int action, float cx, float cy) { orv::test::touchAt(view, action, cx, cy); };
        const float cx = kW / 2.0f, cy = kH / 2.0f;
        send(ORV_ACTION_PRESS, cx, cy);
        for (int i = 1; i <= 4; ++i)
            send(ORV_ACTION_MOVE, cx + kDx * i / 4.0f, cy + kDy * i / 4.0f);
        send(ORV_ACTION_RELEASE, cx + kDx, cy + kDy);
        view->mPlaceImage = std::make_unique<QImage>(image);
        view->endPlacePhoto(true, {});
    });
    ASSERT_EQ(undoCount(), 1u);
    int worst = 0;
    for (int y = 0; y + kDy < kH; ++y) {
        for (int x = 0; x + kDx < kW; ++x)
            worst = std::max(worst, channelDiff(pixel(x + kDx, y + kDy), uint32_t(image.pixel(x, y))));
    }
    EXPECT_LE(worst, 2);
    // Left of and above the moved picture nothing was placed.
    EXPECT_EQ(pixel(kDx - 1, kH - 1) >> 24, 0u);
    EXPECT_EQ(pixel(kW - 1, kDy - 1) >> 24, 0u);
}
