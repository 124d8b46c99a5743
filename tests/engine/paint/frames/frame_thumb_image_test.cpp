// Pictures of frame-list frames through the frame objects on a real view:
// what they show, one render per thumbnail revision, refusals answered at
// once, and the undo of a frame deletion.
#include "tree_edit_fixture.h"

#include "ActionRecorders.h"
#include "CommonHelpers.h"
#include "DrawModel.pb.h"
#include "GifFrameModel.h"
#include "GifMakeData.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGifFrame.h"
#include "PaintContext.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <mutex>

namespace orv::test {
namespace {

// One delivery of getThumbImage.
struct ThumbDelivery {
    std::mutex mutex;
    bool done = false;
    bool inline_ = false; // called before getThumbImage returned
    bool onAsyncThread = false;
    QImage image;
};

class FrameThumbImageTest : public TreeEditTest {
protected:
    void SetUp() override
    {
        TreeEditTest::SetUp();
        if (HasFatalFailure())
            return;
        onRender([this] {
            enableComposition();
            model = view->context->gifMakeData;
            ASSERT_NE(model, nullptr);
            // Frame 1 shows the opaque bottom layer alone, frame 2 adds l4.
            QMap<QString, VisLayerInfo> bottom;
            VisLayerInfo on;
            on.set_visible(true);
            on.set_opacity(1.0f);
            bottom.insert(layer->getId(), on);
            QMap<QString, VisLayerInfo> both = bottom;
            both.insert(QStringLiteral("l4"), on);
            ASSERT_EQ(model->addNewFrame(0, 1, bottom, true).position, 0);
            ASSERT_EQ(model->addNewFrame(1, 2, both, true).position, 1);
        });
    }

    std::shared_ptr<ThumbDelivery> request(int frameId)
    {
        auto d = std::make_shared<ThumbDelivery>();
        OrvGifFrame* frame = nullptr;
        onRender([&] { frame = model->getFrame(frameId); });
        if (!frame)
            frame = retiredFrame;
        const uint32_t async = view->context->asyncThread ? view->asyncThread.load() : 0;
        // An answer on the asking thread is the inline one; a delivery can
        // finish on the async-call thread before getThumbImage returns.
        const auto asking = currentThreadId();
        frame->getThumbImage([d, asking, async](QImage& image) {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->inline_ = currentThreadId() == asking;
            d->onAsyncThread = async != 0 && currentThreadId() == async;
            d->image = image;
            d->done = true;
        });
        return d;
    }
    QImage waitFor(const std::shared_ptr<ThumbDelivery>& d)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            std::lock_guard<std::mutex> lock(d->mutex);
            return d->done;
        }, 20000));
        std::lock_guard<std::mutex> lock(d->mutex);
        EXPECT_FALSE(d->inline_);
        return d->image;
    }
    // Every pixel has this colour (opaque RGB).
    static bool uniform(const QImage& image, QRgb rgb)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xffffffu) != (rgb & 0xffffffu))
                    return false;
        return !image.isNull();
    }

    GifMakeData* model = nullptr;
    OrvGifFrame* retiredFrame = nullptr;
};

TEST_F(FrameThumbImageTest, ThePictureShowsTheFramesLayers)
{
    const QImage bottomOnly = waitFor(request(1));
    const QImage withTop = waitFor(request(2));
    ASSERT_EQ(bottomOnly.size(), QSize(kW, kH));
    ASSERT_EQ(withTop.size(), QSize(kW, kH));
    EXPECT_EQ(bottomOnly.format(), QImage::Format_RGBA8888);
    // The bottom layer is 0x2040a0 all over; l4 covers part of the canvas.
    EXPECT_TRUE(uniform(bottomOnly, qRgb(0x20, 0x40, 0xa0)));
    EXPECT_FALSE(uniform(withTop, qRgb(0x20, 0x40, 0xa0)));
    // The picture is the frame's own, whatever the tree shows right now.
    onRender([&] {
        view->applyFrameVisibility(*model->getFrameData(2), false);
        model->markFrameThumbsChanged({1});
    });
    EXPECT_TRUE(uniform(waitFor(request(1)), qRgb(0x20, 0x40, 0xa0)));
}

TEST_F(FrameThumbImageTest, OneRenderPerThumbnailRevision)
{
    const QImage first = waitFor(request(1));
    ASSERT_TRUE(uniform(first, qRgb(0x20, 0x40, 0xa0)));
    // The bottom layer changes without the frame being marked: the cached
    // picture is delivered again.
    onRender([&] { layer->layer->getCanvas(false)->fillColor(0xff10c030u); });
    EXPECT_EQ(waitFor(request(1)), first);
    onRender([&] { model->markFrameThumbsChanged({1}); });
    const QImage marked = waitFor(request(1));
    EXPECT_TRUE(uniform(marked, qRgb(0x10, 0xc0, 0x30)));
    onRender([&] { EXPECT_EQ(model->getFrame(1)->thumbRevision, model->getFrameThumbRevision(1)); });
}

TEST_F(FrameThumbImageTest, TheCallbackRunsOnTheAsyncCallThread)
{
    const auto d = request(2);
    waitFor(d);
    std::lock_guard<std::mutex> lock(d->mutex);
    EXPECT_TRUE(d->onAsyncThread);
}

TEST_F(FrameThumbImageTest, RefusedRequestsAnswerAtOnceWithANullPicture)
{
    struct Case {
        const char* name;
        std::function<OrvGifFrame*()> prepare;
        std::function<void()> restore;
    };
    static OrvGifFrame foreign(nullptr, 1);
    const Case cases[] = {
        {"a retired frame",
         [this] {
             OrvGifFrame* f = nullptr;
             onRender([&] {
                 f = model->getFrame(2);
                 model->deleteFrame(2);
             });
             return f;
         },
         {}},
        {"a frame of no current view", [] { return &foreign; }, {}},
        {"a context without a model",
         [this] {
             onRender([&] { view->context->gifMakeData = nullptr; });
             return model->getFrame(1);
         },
         [this] { onRender([&] { view->context->gifMakeData = model; }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvGifFrame* frame = c.prepare();
        ASSERT_NE(frame, nullptr);
        bool called = false;
        bool nullImage = false;
        frame->getThumbImage([&](QImage& image) {
            called = true;
            nullImage = image.isNull();
        });
        EXPECT_TRUE(called);
        EXPECT_TRUE(nullImage);
        if (c.restore)
            c.restore();
    }
}

TEST_F(FrameThumbImageTest, AFrameDeletedBeforeItsJobRunsGetsANullPicture)
{
    auto d = std::make_shared<ThumbDelivery>();
    onRender([&] {
        OrvGifFrame* frame = model->getFrame(2);
        // Queued now, run after this job: by then the frame is retired.
        frame->getThumbImage([d](QImage& image) {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->image = image;
            d->done = true;
        });
        model->deleteFrame(2);
        EXPECT_EQ(frame->getFrameId(), 2);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] {
        std::lock_guard<std::mutex> lock(d->mutex);
        return d->done;
    }, 20000));
    std::lock_guard<std::mutex> lock(d->mutex);
    EXPECT_TRUE(d->image.isNull());
}

TEST_F(FrameThumbImageTest, RenderFrameImageIsNullOutsideTheList)
{
    onRender([&] {
        EXPECT_TRUE(view->renderFrameImage(-1).isNull());
        EXPECT_TRUE(view->renderFrameImage(2).isNull());
        EXPECT_FALSE(view->renderFrameImage(1).isNull());
    });
}

TEST_F(FrameThumbImageTest, UndoingADeletionPutsTheFrameBackWhereItWas)
{
    // Frames 1, 2, 3 with 3 selected; deleting 2 keeps the selection.
    struct Case {
        const char* name;
        int selected;
        int remove;
    };
    const Case cases[] = {
        {"the selected middle frame", 2, 2},
        {"the selected first frame", 1, 1},
        {"a frame that is not selected", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> before;
        onRender([&] {
            model->clear();
            QMap<QString, VisLayerInfo> none;
            for (int id : {1, 2, 3})
                model->addNewFrame(id - 1, id, none, true);
            model->allFrameData.set_selframeid(c.selected);
            for (GifFrameData* f : model->getAllFrameData())
                before << f->id();
            view->deleteFrame(0, c.remove, 1, true);
        });
        // Forced undo still refuses while the deletion's record is saving.
        ASSERT_TRUE(waitForActionsSaved());
        ASSERT_TRUE(undo(true, true));
        QList<int> after;
        onRender([&] {
            for (GifFrameData* f : model->getAllFrameData())
                after << f->id();
        });
        EXPECT_EQ(after, before);
    }
}

} // namespace
} // namespace orv::test
