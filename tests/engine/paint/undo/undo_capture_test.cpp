// Captures of the composed canvas: picture sizes, the 1:2 band, background
// fill against transparency, and what a capture leaves behind.
#include "fake_services.h"
#include "undo_fixture.h"

#include "GLTexture.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvMemBlocks.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "EngineServices.h"
#include "common/TaskQueueThread.h"

#include <QColorSpace>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>

#include <atomic>
#include <memory>

using orv::test::UndoViewTest;

namespace {

const QColor kRedColour(255, 0, 0, 255);
const QColor kGreenColour(0, 255, 0, 255);

class CaptureTest : public UndoViewTest {
protected:
    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        // Window frames compose only with a current brush, as with an open draft.
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        PaintEngine::getInstance()->brushByKey.clear();
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        onRender([this] {
            PaintContext* c = view->context;
            c->layerManager->setActiveItem(0, layer);
            c->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0, 0);
            view->draftLoaded = true;
            view->draftReady = true;
            view->draftSettings.reset();
            // An opaque red marker in the top-left corner, nothing elsewhere.
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            canvas->clear();
            const OrvRect corner{0, 0, 8, 6};
            QByteArray red(canvas->getDataSize(&corner), Qt::Uninitialized);
            for (int i = 0; i < red.size(); i += 4) {
                red[i] = char(255);
                red[i + 1] = 0;
                red[i + 2] = 0;
                red[i + 3] = char(255);
            }
            ASSERT_TRUE(canvas->setRectData(red.constData(), red.size(), &corner));
            layer->layer->unionContentRect(corner, false);
            // As an edit does: the next frame composes the whole canvas again.
            view->setRenderAssistRect(nullptr, 0);
            setBackground(true, 0xff00ff00u);
        });
    }
    void TearDown() override
    {
        UndoViewTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }
    void setBackground(bool visible, uint32_t argb)
    {
        PaintParams* p = view->context->params;
        p->bgVisible = visible;
        p->bgColor = argb;
        // As the background slots do: the composed picture is redrawn whole.
        view->setRenderAssistRect(nullptr, 0);
    }
    QImage capture(int type, int w, int h, bool transparentOk, bool limitRatio)
    {
        QImage out;
        onRender([&] { out = view->captureBitmap(type, w, h, 1.0f, transparentOk, limitRatio); });
        return out;
    }
    // Live GL textures of the view's context; a leaked canvas keeps its own.
    int liveTextures()
    {
        int n = 0;
        onRender([&] {
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            for (GLuint name = 1; name < 20000; ++name)
                n += gl->glIsTexture(name) ? 1 : 0;
        });
        return n;
    }

    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
};

// The light table dims every layer but the one being drawn on, on the
// screen only: a capture (a cover, an export) shows the layers as they are,
// and the screen goes on dimming them.
TEST_F(CaptureTest, TheLightTableDimsTheScreenButNotACapture)
{
    onRender([&] {
        // A layer above the red one takes the pen: the red one is dimmed.
        LayerOrGroupItem* top = view->addLayer(0, 1, 0, "", false, 1, false, true);
        ASSERT_NE(top, nullptr);
        view->context->layerManager->setActiveItem(0, top);
        PaintParams* p = view->context->params;
        p->lightTableOn = true;
        p->lightTableOpacity = 0.2f;
        view->setRenderAssistRect(nullptr, 0);
    });
    const QImage picture = capture(0, kW, kH, false, false);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(2, 2), kRedColour);
    bool stillOn = false;
    onRender([&] { stillOn = view->context->params->lightTableOn; });
    EXPECT_TRUE(stillOn);
}

struct SizeCase {
    int type;
    int width;
    int height;
    QSize expected;
};

class CaptureSizes : public CaptureTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CaptureSizes, PictureSizeFollowsTheSizeType)
{
    const SizeCase c = GetParam();
    const QImage picture = capture(c.type, c.width, c.height, false, false);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), c.expected);
    EXPECT_EQ(picture.colorSpace(), QColorSpace(QColorSpace::SRgb));
    // The marker lands top-left, the background fills the rest.
    const int w = picture.width(), h = picture.height();
    EXPECT_EQ(picture.pixelColor(w * 2 / kW, h * 2 / kH), kRedColour);
    EXPECT_EQ(picture.pixelColor(w - 1 - w * 2 / kW, h - 1 - h * 2 / kH), kGreenColour);
}

INSTANTIATE_TEST_SUITE_P(
    Types, CaptureSizes,
    ::testing::Values(SizeCase{0, 0, 0, QSize(32, 24)}, SizeCase{1, 0, 0, QSize(512, 384)},
                      SizeCase{2, 0, 0, QSize(1024, 768)}, SizeCase{3, 0, 0, QSize(2048, 1536)},
                      SizeCase{4, 40, 10, QSize(40, 10)}, SizeCase{7, 40, 10, QSize(1024, 768)},
                      SizeCase{-1, 0, 0, QSize(1024, 768)}),
    [](const ::testing::TestParamInfo<SizeCase>& i) {
        return "Type" + std::to_string(i.param.type < 0 ? 99 : i.param.type);
    });

TEST_F(CaptureTest, LimitRatioCutsTheMiddleBandBeyondOneToTwo)
{
    struct Band {
        int w, h;
        QRect band; // empty: not cropped
    };
    for (const Band& b : {Band{10, 30, QRect(0, 5, 10, 20)}, Band{30, 10, QRect(5, 0, 20, 10)},
                          Band{10, 20, QRect()}, Band{20, 10, QRect()}}) {
        SCOPED_TRACE(testing::Message() << b.w << "x" << b.h);
        const QImage full = capture(4, b.w, b.h, false, false);
        const QImage limited = capture(4, b.w, b.h, false, true);
        ASSERT_FALSE(full.isNull());
        if (b.band.isEmpty())
            EXPECT_EQ(limited, full);
        else
            EXPECT_EQ(limited, full.copy(b.band));
    }
}

TEST_F(CaptureTest, BackgroundIsFilledUnlessTransparencyIsAllowedAndNoneShows)
{
    struct Case {
        bool transparentOk;
        bool bgVisible;
        uint32_t bgColor;
        QColor corner; // bottom right, away from the marker
    };
    const Case cases[] = {
        {false, false, 0xff00ff00u, kGreenColour}, // hidden but stored
        {false, true, 0xff00ff00u, kGreenColour},
        {true, true, 0xff00ff00u, kGreenColour},
        {true, true, 0u, QColor(0, 0, 0, 0)},
        {true, false, 0xff00ff00u, QColor(0, 0, 0, 0)},
    };
    for (int type : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << type << " ok " << c.transparentOk << " visible "
                                            << c.bgVisible << " colour " << c.bgColor);
            onRender([&] { setBackground(c.bgVisible, c.bgColor); });
            const QImage picture = capture(type, 0, 0, c.transparentOk, false);
            ASSERT_FALSE(picture.isNull());
            // The canvas's own premultiplied colour, with or without transparency.
            EXPECT_EQ(picture.format(), QImage::Format_RGBA8888_Premultiplied);
            EXPECT_EQ(picture.pixelColor(picture.width() - 1, picture.height() - 1), c.corner);
            EXPECT_EQ(picture.pixelColor(0, 0), kRedColour);
        }
    }
}

TEST_F(CaptureTest, CaptureHoldsNothingAfterwards)
{
    capture(0, 0, 0, false, false); // makes the work canvas once
    const int64_t blockSize = int64_t(512) * 384 * 4;
    ASSERT_TRUE(OrvMemBlocks::preallocate(blockSize, 1));
    const int textures = liveTextures();

    ASSERT_FALSE(capture(1, 0, 0, false, false).isNull());
    EXPECT_FALSE(capture(0, 0, 0, false, false).isNull());

    EXPECT_EQ(liveTextures(), textures);
    EXPECT_TRUE(OrvMemBlocks::freeBlocks(blockSize)) << "the pooled block was not given back";
    // The work canvas is left cleared.
    onRender([this] {
        OrvCanvas* work = view->compositeCanvas;
        ASSERT_NE(work, nullptr);
        QByteArray bytes(work->getDataSize(nullptr), Qt::Uninitialized);
        ASSERT_TRUE(work->getRectData(bytes.data(), bytes.size(), nullptr));
        EXPECT_EQ(bytes, QByteArray(bytes.size(), 0));
    });
}

TEST_F(CaptureTest, SelectionAndOnionSkinAreBackAfterwards)
{
    int paused = 0, resumed = 0;
    onRender([&] {
        view->getRenderAssist(0)->mode = RenderAssist::ModeLayerSelection;
        view->pauseOnionSkin = [&]() -> std::function<void()> {
            ++paused;
            return [&] { ++resumed; };
        };
    });
    const QImage picture = capture(0, 0, 0, false, false);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(0, 0), kRedColour);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(resumed, 1);
    onRender([&] {
        EXPECT_EQ(view->getRenderAssist(0)->mode, RenderAssist::ModeLayerSelection);
        view->getRenderAssist(0)->mode = RenderAssist::ModeNormal;
        view->pauseOnionSkin = nullptr;
    });
}

TEST_F(CaptureTest, FailedTargetOrReadBackGivesANullPicture)
{
    EXPECT_TRUE(capture(4, 0, 10, false, false).isNull());
    EXPECT_TRUE(capture(4, 10, -3, false, false).isNull());
    // A work canvas of 8 bytes a pixel does not fit a 4-byte picture.
    onRender([this] {
        if (!view->compositeCanvas)
            view->compositeCanvas = new OrvCanvas(view->context);
        ASSERT_TRUE(view->compositeCanvas->resize(kW, kH, RGBA16F));
    });
    EXPECT_TRUE(capture(0, 0, 0, false, false).isNull());
}

TEST_F(CaptureTest, CaptureFromTheIoThreadWaitsForTheRenderThread)
{
    auto result = std::make_shared<QImage>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    OrvGLView* v = view;
    view->context->ioThread->post([v, result, done] {
        *result = v->captureBitmap(1, 0, 0, 1.0f, false, false);
        done->store(true);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->load(); }, 30000));
    ASSERT_FALSE(result->isNull());
    EXPECT_EQ(result->size(), QSize(512, 384));
    EXPECT_EQ(result->pixelColor(4, 4), kRedColour);
}

} // namespace
