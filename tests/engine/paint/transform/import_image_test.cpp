// A picture brought in through the view interface: refused while the
// selection or transform tool is current or a group is active, else fitted
// into the canvas and placed over a new layer to be; and the items a
// transform takes on a wiggly draft.
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "DeformController.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "UndoDataFiles.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "paint_interface_draft.h"
#include "test_env.h"
#include "view_test_support.h"

#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QTest>

#include <atomic>

namespace {

// What the slot answered: -1 nothing yet, else 0 or 1, and how often.
struct Answers {
    std::atomic<int> last{-1};
    std::atomic<int> count{0};
    std::function<void(bool)> callback()
    {
        return [this](bool ok) {
            last = ok ? 1 : 0;
            ++count;
        };
    }
};

class ImportImageTest : public orv::test::PaintDraftTest {
protected:
    static constexpr int kW = 32;
    static constexpr int kH = 24;

    void SetUp() override
    {
        ASSERT_TRUE(startDraftView(&callback));
        orv::test::InterfaceDraft d{"import-image", "importimage", kW, kH, {"l1"}};
        d.paintLayer = [this](LayerOrGroupItem* item, const QString&) {
            layer = item;
            layer->layer->getCanvas(false)->fillColor(0xFF102030u);
            layer->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
        };
        d.draft = &draft;
        d.toolId = TOOL_ID_Brush;
        d.drainIo = false;
        openInterfaceDraft(d);
        ASSERT_TRUE(view->isReady());
    }
    void TearDown() override
    {
        if (view)
            onRender([&] {
                if (view->mDeformController)
                    view->endPlacePhoto(false, {});
                view->wigglyDraft = false;
            });
        PaintDraftTest::TearDown();
    }
    static QImage picture(int w, int h)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(QColor::fromRgba(0xFFC08040u));
        return image;
    }
    bool placing()
    {
        bool open = false;
        onRender([&] { open = view->mDeformController && view->mEditState == 5; });
        return open;
    }

    orv::test::ToastHost callback;
    DraftEntity draft;
    LayerOrGroupItem* layer = nullptr;
};

} // namespace

TEST_F(ImportImageTest, TheSelectionAndTransformToolsRefuseAtOnce)
{
    struct Case {
        TOOL_ID tool;
        const char* toast;
    };
    const Case cases[] = {
        {TOOL_ID_Select, "请先结束当前选区操作再导入图片!"},
        {TOOL_ID_Deform_Layer, "请先结束当前变形操作再导入图片!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        onRender([&] { view->currentToolId = c.tool; });
        Answers answers;
        QImage image = picture(8, 8);
        paint->importImage(image, false, answers.callback());
        // Answered before the slot returned, without a job.
        EXPECT_EQ(answers.last.load(), 0);
        EXPECT_EQ(answers.count.load(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return callback.toasted(QString::fromUtf8(c.toast)); }, kViewWaitMs));
        ASSERT_TRUE(settle());
        EXPECT_FALSE(placing());
        EXPECT_EQ(answers.count.load(), 1);
    }
}

TEST_F(ImportImageTest, AnActiveGroupRefusesOnTheRenderThread)
{
    onRender([&] {
        NewGroupParams p;
        p.id = QStringLiteral("g1");
        LayerOrGroupItem* group = view->context->layerManager->createGroup(p);
        ASSERT_NE(group, nullptr);
        view->context->layerManager->setActiveItem(0, group);
    });
    Answers answers;
    QImage image = picture(8, 8);
    paint->importImage(image, false, answers.callback());
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.count.load() == 1; }, kViewWaitMs));
    EXPECT_EQ(answers.last.load(), 0);
    EXPECT_TRUE(callback.toasted(QStringLiteral("不能在图层组上进行此操作")));
    EXPECT_FALSE(placing());
    bool kept = true;
    onRender([&] { kept = view->mPlaceImage != nullptr; });
    EXPECT_FALSE(kept);
}

// The picture is fitted into the canvas on the caller's side and placed with
// the content type its kind asks for, for a new layer.
TEST_F(ImportImageTest, APictureIsFittedAndPlacedForANewLayer)
{
    struct Case {
        const char* name;
        int w, h;
        bool isText;
        QSize stored;
    };
    const Case cases[] = {
        {"wider than the canvas", 64, 16, false, QSize(kW, 8)},
        {"taller than the canvas", 12, 48, false, QSize(6, kH)},
        {"within the canvas, text", 10, 6, true, QSize(10, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answers answers;
        QImage image = picture(c.w, c.h);
        paint->importImage(image, c.isText, answers.callback());
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.count.load() == 1; }, kViewWaitMs));
        EXPECT_EQ(answers.last.load(), 1);
        int content = -1, source = -1;
        bool newLayer = false;
        QSize stored;
        onRender([&] {
            content = view->mDeformContentType;
            source = view->transformSource;
            newLayer = view->mDeformToNewLayer;
            stored = view->mPlaceImage ? view->mPlaceImage->size() : QSize();
        });
        EXPECT_TRUE(placing());
        EXPECT_EQ(content, c.isText ? 1 : 0);
        EXPECT_EQ(source, c.isText ? 1 : 0);
        EXPECT_TRUE(newLayer);
        EXPECT_EQ(stored, c.stored);

        // A second picture while this one is open leaves it as it is.
        Answers second;
        QImage other = picture(5, 5);
        paint->importImage(other, false, second.callback());
        ASSERT_TRUE(QTest::qWaitFor([&] { return second.count.load() == 1; }, kViewWaitMs));
        EXPECT_EQ(second.last.load(), 0);
        onRender([&] { stored = view->mPlaceImage ? view->mPlaceImage->size() : QSize(); });
        EXPECT_EQ(stored, c.stored);

        int items = 0;
        onRender([&] { items = int(view->context->layerManager->getItems(0, true).size()); });
        onRender([&] { view->endDeformSync(true, false); });
        int after = 0;
        onRender([&] {
            after = int(view->context->layerManager->getItems(0, true).size());
            view->context->layerManager->setActiveItem(0, layer);
        });
        EXPECT_EQ(after, items + 1);
        EXPECT_FALSE(placing());
    }
}

TEST_F(ImportImageTest, ANullPictureDropsTheCallback)
{
    Answers answers;
    QImage none;
    paint->importImage(none, false, answers.callback());
    ASSERT_TRUE(settle());
    EXPECT_EQ(answers.count.load(), 0);
    EXPECT_FALSE(placing());
}

// On a wiggly draft a transform takes every item of the key, selected or not.
TEST_F(ImportImageTest, AWigglyDraftTransformsEveryLayer)
{
    struct Case {
        bool wiggly;
        int items;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 2}}) {
        SCOPED_TRACE(c.wiggly ? "wiggly" : "plain");
        int held = -1;
        onRender([&] {
            if (!view->context->layerManager->getItemById(0, QStringLiteral("l2"), false)) {
                NewLayerParams p;
                p.id = QStringLiteral("l2");
                LayerOrGroupItem* second = view->context->layerManager->createLayer(p);
                ASSERT_NE(second, nullptr);
                second->layer->getCanvas(false)->fillColor(0xFF405060u);
                second->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
            }
            view->context->layerManager->setActiveItem(0, layer);
            view->wigglyDraft = c.wiggly;
            ASSERT_TRUE(view->beginDeformLayerContent());
            held = int(view->mDeformItems.size());
            view->endPlacePhoto(false, {});
        });
        EXPECT_EQ(held, c.items);
    }
}
