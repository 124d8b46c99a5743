// The frame renderer on a real view: which items make up the shown frame
// and in what order, the onion skin's weights, tints and cache read back
// from its layer, the frame images asked for synchronously and in jobs, and
// drawables composited into a target.
#include "undo_fixture.h"

#include "AnimController.h"
#include "FrameContentList.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "OrvCanvas.h"
#include "OrvFrameRender.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "Track.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>

#include <memory>
#include <optional>

namespace orv::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kGrey = 0xFF808080u;
constexpr uint32_t kBeforeTint = 0xFFFF0000u;
constexpr uint32_t kAfterTint = 0xFF0000FFu;
constexpr int kWaitMs = 60000;

// Frame i of the active track draws a square in column i; the other
// track draws one square in the lower half.
OrvRect squareOf(int frame)
{
    return OrvRect(float(1 + frame * 6), 2, float(5 + frame * 6), 8);
}
const OrvRect kLowerSquare(2, 14, 10, 20);

int diff(QRgb a, QRgb b)
{
    return std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)),
                     qAbs(qAlpha(a) - qAlpha(b))});
}

// A tint colour at an opacity, as a layer's read-back gives it
// (premultiplied).
QRgb tinted(uint32_t argb, float weight)
{
    const auto scaled = [weight](int c) { return int(std::lround(float(c) * weight)); };
    return qRgba(scaled(qRed(argb)), scaled(qGreen(argb)), scaled(qBlue(argb)), scaled(255));
}

// The same over the canvas's white paper.
QRgb overPaper(uint32_t argb, float weight)
{
    const auto mixed = [weight](int c) { return int(std::lround(float(c) * weight + 255.0f * (1.0f - weight))); };
    return qRgb(mixed(qRed(argb)), mixed(qGreen(argb)), mixed(qBlue(argb)));
}

class FrameRenderTest : public UndoViewTest {
protected:
    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        callback.onionBefore = kBeforeTint;
        callback.onionAfter = kAfterTint;
        onRender([this] {
            context = view->context;
            view->draftLoaded = true;
            view->draftReady = true;
            controller = std::make_shared<AnimController>(context);
            context->timeline = controller.get();
            render = dynamic_cast<OrvFrameRender*>(controller->frameRender);
            ASSERT_NE(render, nullptr);
            plainRoot = context->layerManager->rootItems.value(0);
            context->layerManager->setFrameMode(controller.get(), 0, true, render->frameItemList());
            controller->setFrameRateAndLength(10.0f, 10);
            controller->setOnionSkin(true, 2, 1, kBeforeTint, kAfterTint, 0.6f, 0.2f, false);
        });
    }
    void TearDown() override
    {
        releaseGate();
        if (view && controller) {
            onRender([this] {
                // The view ends the timeline as it would its own.
                view->animController = std::move(controller);
                view->releaseAnimController();
                // l1's plain root, whose place the frame groups took, goes
                // back to the layer manager, whose end frees it with l1.
                LayerManager* layers = context->layerManager;
                const bool taken = !context->isLayerOrGroupValid(layers->rootItems.value(0));
                if (taken && context->isLayerOrGroupValid(plainRoot))
                    layers->rootItems[0] = plainRoot;
            });
        }
        UndoViewTest::TearDown();
    }

    // --- Render thread ---
    Track* addTrack()
    {
        Track* track = controller->getOrCreateTrack(QString());
        const QString after = controller->tracks.isEmpty() ? QString() : controller->tracks.last()->id;
        controller->insertTrackAfter(track, after);
        return track;
    }
    LayersFrameContentList* addList(Track* track, int frame, int size, const OrvRect& rect, uint32_t argb)
    {
        LayersFrameContentList* list
            = controller->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), size);
        EXPECT_NE(list, nullptr);
        if (!list)
            return nullptr;
        EXPECT_TRUE(controller->insertFrameContentListAt(track, frame, list).inserted);
        LayerOrGroupItem* layerItem = list->rootGroup->children.first();
        OrvCanvas* canvas = layerItem->layer->getCanvas(false);
        QImage image(int(rect.right - rect.left), int(rect.bottom - rect.top), QImage::Format_RGBA8888);
        image.fill(QColor::fromRgba(argb));
        const QImage rows = image.mirrored(false, true);
        EXPECT_TRUE(canvas->setTextureData(rows.constBits(), rows.sizeInBytes(), int(rect.left),
                                           kH - int(rect.top) - image.height(), image.width(), image.height()));
        canvas->unionContentRect(rect);
        return list;
    }
    // Tracks [A, B]: B has one-frame lists at frames 0..count-1, white, the
    // active frame green; A one list over all of them. B is active at frame 2.
    void buildTwoTracks(int count = 4)
    {
        a = addTrack();
        b = addTrack();
        aList = addList(a, 0, count, kLowerSquare, kGrey);
        for (int i = 0; i < count; ++i)
            bLists.append(addList(b, i, 1, squareOf(i), i == 2 ? kGreen : kWhite));
        controller->setActiveTrackAndFrame(b, 2, true, false);
    }
    void renderActive(bool withOnion = true)
    {
        QList<Track*> tracks = controller->tracks;
        render->renderFrame(tracks, controller->activeFrameIndex, withOnion);
    }
    LayerOrGroupItem* onionGroup() { return render->onionList ? render->onionList->rootGroup : nullptr; }
    static LayerOrGroupItem* groupOf(LayersFrameContentList* list) { return list->rootGroup; }
    QImage pixelsOf(Layer* layer)
    {
        return view->getTextureDataToImage(layer->getCanvas(false), 0, 0, kW, kH, true);
    }
    QImage onionPixels() { return pixelsOf(render->onionLayer->layer); }
    // The canvas key composed into a layer of its own, as the screen gets it.
    QImage composedCanvas()
    {
        std::unique_ptr<Layer> target(Layer::create(context, false));
        EXPECT_TRUE(target->resize(kW, kH, 0));
        target->clear();
        view->renderFrame(target.get(), nullptr);
        return pixelsOf(target.get());
    }
    static QRgb centreOf(const QImage& image, const OrvRect& r)
    {
        return image.pixel(int(r.left + r.right) / 2, int(r.top + r.bottom) / 2);
    }

    // --- Test thread ---
    // Holds the render thread until releaseGate(), so that what is posted
    // meanwhile waits.
    void holdRenderThread()
    {
        gateOpen = std::make_shared<QSemaphore>(0);
        auto entered = std::make_shared<QSemaphore>(0);
        auto open = gateOpen;
        view->queueEvent([open, entered] {
            entered->release();
            open->acquire();
        }, QStringLiteral("gate"), true);
        ASSERT_TRUE(entered->tryAcquire(1, kWaitMs));
    }
    void releaseGate()
    {
        if (gateOpen)
            gateOpen->release();
        gateOpen.reset();
    }
    // A condition read on the render thread, waited for.
    bool waitOnRender(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] {
            bool met = false;
            runOnRenderThread(view, [&] { met = done(); });
            return met;
        }, kWaitMs);
    }

    PaintContext* context = nullptr;
    LayerOrGroupItem* plainRoot = nullptr; // the fixture's, holding l1
    std::shared_ptr<AnimController> controller;
    OrvFrameRender* render = nullptr;
    Track* a = nullptr;
    Track* b = nullptr;
    LayersFrameContentList* aList = nullptr;
    QList<LayersFrameContentList*> bLists;
    std::shared_ptr<QSemaphore> gateOpen;
};

TEST_F(FrameRenderTest, TheOnionLayerWeighsAndTintsEachNeighbourAndSitsBeforeTheActiveFrame)
{
    QImage onion;
    QImage canvas;
    QList<LayerOrGroupItem*> shown;
    QList<LayerOrGroupItem*> expected;
    QList<float> opacitiesAfter;
    onRender([&] {
        buildTwoTracks(5); // frame 4 is two after: not a neighbour with one after
        renderActive();
        shown = render->frameItems;
        expected = {onionGroup(), groupOf(bLists[2]), groupOf(aList)};
        onion = onionPixels();
        canvas = composedCanvas();
        for (int i : {0, 1, 3})
            opacitiesAfter.append(groupOf(bLists[i])->getAlpha());
    });
    ASSERT_NE(expected[0], nullptr);
    EXPECT_EQ(shown, expected);
    struct Case {
        int frame;
        QRgb want;
    };
    // Start 0.6, step 0.2: the farther before-frame 0.4, the nearer 0.6,
    // the after-frame 0.6.
    for (const Case& c : {Case{0, tinted(kBeforeTint, 0.4f)}, Case{1, tinted(kBeforeTint, 0.6f)},
                          Case{3, tinted(kAfterTint, 0.6f)}, Case{2, qRgba(0, 0, 0, 0)},
                          Case{4, qRgba(0, 0, 0, 0)}}) {
        SCOPED_TRACE(c.frame);
        const QRgb got = centreOf(onion, squareOf(c.frame));
        if (qAlpha(c.want) == 0)
            EXPECT_EQ(qAlpha(got), 0);
        else
            EXPECT_LE(diff(got, c.want), 2) << std::hex << got << " want " << c.want;
    }
    // The neighbours keep their own opacity.
    for (float opacity : opacitiesAfter)
        EXPECT_FLOAT_EQ(opacity, 1.0f);
    // On the canvas the active frame covers the onion, the other track shows
    // and the onion lies on the paper.
    EXPECT_LE(diff(centreOf(canvas, squareOf(2)), kGreen), 2);
    EXPECT_LE(diff(centreOf(canvas, kLowerSquare), kGrey), 2);
    EXPECT_LE(diff(centreOf(canvas, squareOf(0)), overPaper(kBeforeTint, 0.4f)), 2);
    EXPECT_LE(diff(centreOf(canvas, squareOf(1)), overPaper(kBeforeTint, 0.6f)), 2);
    EXPECT_LE(diff(centreOf(canvas, squareOf(3)), overPaper(kAfterTint, 0.6f)), 2);
}

TEST_F(FrameRenderTest, TheOnionIsCompositedAgainOnlyWhenItsNeighboursChange)
{
    struct Step {
        const char* name;
        std::function<void()> change; // render thread
        bool withOnion;
        int added; // compositions by the render after the change
    };
    QList<FrameContentList*> kept; // off the track, still alive
    const std::vector<Step> steps = {
        {"first render", [] {}, true, 1},
        {"nothing changed", [] {}, true, 0},
        {"nothing changed, again", [] {}, true, 0},
        {"a neighbour's content changed", [this] { bLists[1]->touch(); }, true, 1},
        {"the active frame's content changed", [this] { bLists[2]->touch(); }, true, 0},
        // The old list stays alive (as in the clipboard) with the same id
        // and stamp: only the object tells them apart.
        {"a neighbour replaced by a list of the same id and stamp", [this, &kept] {
             LayersFrameContentList* old = bLists[1];
             LayersFrameContentList* replacement = controller->getOrCreateLayersFrameContentList(
                 QString(), nullptr, QString(), QString(), 1);
             ASSERT_TRUE(b->removeFrameContentList(old).found);
             replacement->id = old->id;
             replacement->revision = old->revision.load();
             ASSERT_TRUE(controller->insertFrameContentListAt(b, 1, replacement).inserted);
             bLists[1] = replacement;
             kept.append(old);
         }, true, 1},
        {"the cache was reset", [this] { render->updateOnion(true); }, true, 1},
        {"updateOnion(false)", [this] { render->updateOnion(false); }, true, 0},
        {"the cache was cleared", [this] { render->clearOnionCache(); }, true, 1},
        {"playing", [this] { controller->playing = true; render->updateOnion(true); }, true, 0},
        {"scrubbing", [this] {
             controller->playing = false;
             controller->dragPlaying = true;
         }, true, 0},
        {"onion off", [this] { controller->dragPlaying = false; }, false, 0},
        {"another frame", [this] { controller->setActiveTrackAndFrame(b, 1, true, false); }, true, 1},
    };
    onRender([&] { buildTwoTracks(); });
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        int added = -1;
        bool onionShown = false;
        onRender([&] {
            step.change();
            const int before = render->onionCompositions.load();
            renderActive(step.withOnion);
            added = render->onionCompositions.load() - before;
            onionShown = render->frameItems.contains(onionGroup());
        });
        EXPECT_EQ(added, step.added);
        const bool suppressed = !step.withOnion || std::string(step.name) == "playing"
            || std::string(step.name) == "scrubbing";
        EXPECT_EQ(onionShown, !suppressed);
    }
    onRender([&] {
        for (FrameContentList* list : kept)
            context->deleteFrameContentListSafely(list);
    });
}

TEST_F(FrameRenderTest, PlayingLeavesTheOnionLayerAsItWas)
{
    QImage built;
    QImage whilePlaying;
    QImage whileScrubbing;
    onRender([&] {
        buildTwoTracks();
        renderActive();
        built = onionPixels();
        controller->playing = true;
        controller->setActiveTrackAndFrame(b, 3, true, false);
        renderActive();
        whilePlaying = onionPixels();
        controller->playing = false;
        controller->dragPlaying = true;
        renderActive();
        whileScrubbing = onionPixels();
    });
    EXPECT_EQ(whilePlaying, built);
    EXPECT_EQ(whileScrubbing, built);
}

TEST_F(FrameRenderTest, ANeighbourWithoutAUsableItemUsesNoStepAndKeepsItsSide)
{
    struct Case {
        const char* name;
        int unusable; // frame of the neighbour that has no item
        float alphaStart;
        float alphaStep;
        QList<std::pair<int, QRgb>> want; // frame -> onion pixel
    };
    const QList<Case> cases = {
        {"none", -1, 0.6f, 0.2f,
         {{0, tinted(kBeforeTint, 0.4f)}, {1, tinted(kBeforeTint, 0.6f)}, {3, tinted(kAfterTint, 0.6f)},
          {4, tinted(kAfterTint, 0.4f)}}},
        // The farther before-frame is the nearest composited one.
        {"nearer before-frame", 1, 0.6f, 0.2f,
         {{0, tinted(kBeforeTint, 0.6f)}, {1, 0}, {3, tinted(kAfterTint, 0.6f)}, {4, tinted(kAfterTint, 0.4f)}}},
        {"farther before-frame", 0, 0.6f, 0.2f,
         {{0, 0}, {1, tinted(kBeforeTint, 0.6f)}, {3, tinted(kAfterTint, 0.6f)}, {4, tinted(kAfterTint, 0.4f)}}},
        {"nearer after-frame", 3, 0.6f, 0.2f,
         {{0, tinted(kBeforeTint, 0.4f)}, {1, tinted(kBeforeTint, 0.6f)}, {3, 0}, {4, tinted(kAfterTint, 0.6f)}}},
        // A weight below zero is zero.
        {"weights below zero", -1, 0.1f, 0.2f,
         {{0, 0}, {1, tinted(kBeforeTint, 0.1f)}, {3, tinted(kAfterTint, 0.1f)}, {4, 0}}},
    };
    onRender([&] { buildTwoTracks(5); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage onion;
        onRender([&] {
            for (int i = 0; i < bLists.size(); ++i)
                bLists[i]->isEnable = i != c.unusable;
            controller->setOnionSkin(true, 2, 2, kBeforeTint, kAfterTint, c.alphaStart, c.alphaStep, false);
            renderActive();
            onion = onionPixels();
        });
        for (const auto& [frame, want] : c.want) {
            SCOPED_TRACE(frame);
            const QRgb got = centreOf(onion, squareOf(frame));
            if (qAlpha(want) == 0)
                EXPECT_EQ(qAlpha(got), 0);
            else
                EXPECT_LE(diff(got, want), 2) << std::hex << got << " want " << want;
        }
    }
}

TEST_F(FrameRenderTest, AHiddenTrackContributesNothingNotEvenItsOnion)
{
    struct Case {
        const char* name;
        bool aEnabled;
        bool bEnabled;
    };
    onRender([&] { buildTwoTracks(); });
    for (const Case& c : {Case{"both shown", true, true}, Case{"the other track hidden", false, true},
                          Case{"the active track hidden", true, false}}) {
        SCOPED_TRACE(c.name);
        QList<LayerOrGroupItem*> shown;
        QList<LayerOrGroupItem*> expected;
        int onionAlpha = -1;
        onRender([&] {
            a->isEnable = c.aEnabled;
            b->isEnable = c.bEnabled;
            render->updateOnion(true);
            renderActive();
            shown = render->frameItems;
            if (c.bEnabled)
                expected << onionGroup() << groupOf(bLists[2]);
            if (c.aEnabled)
                expected << groupOf(aList);
            onionAlpha = qAlpha(centreOf(onionPixels(), squareOf(1)));
        });
        EXPECT_EQ(shown, expected);
        // A hidden active track composites no neighbour either.
        if (c.bEnabled)
            EXPECT_GT(onionAlpha, 0);
        else
            EXPECT_EQ(onionAlpha, 0);
    }
}

TEST_F(FrameRenderTest, AnActiveTrackThatIsGoneClearsTheOnionLayer)
{
    int alphaBuilt = -1;
    int alphaAfter = -1;
    QList<LayerOrGroupItem*> shown;
    LayerOrGroupItem* aGroup = nullptr;
    onRender([&] {
        buildTwoTracks();
        renderActive();
        alphaBuilt = qAlpha(centreOf(onionPixels(), squareOf(1)));
        delete b; // leaves the timeline as it ends
        b = nullptr;
        renderActive();
        alphaAfter = qAlpha(centreOf(onionPixels(), squareOf(1)));
        shown = render->frameItems;
        aGroup = groupOf(aList);
    });
    EXPECT_GT(alphaBuilt, 0);
    EXPECT_EQ(alphaAfter, 0);
    EXPECT_EQ(shown, QList<LayerOrGroupItem*>{aGroup});
}

TEST_F(FrameRenderTest, TheActiveFrameIsShownAsSoonAsItIsMadeActive)
{
    // Without a render of the timeline, as right after opening a draft.
    QImage first;
    QImage second;
    QList<LayerOrGroupItem*> firstItems;
    QList<LayerOrGroupItem*> secondItems;
    QList<LayerOrGroupItem*> wantFirst;
    QList<LayerOrGroupItem*> wantSecond;
    onRender([&] {
        buildTwoTracks();
        controller->setActiveTrackAndFrame(b, 1, true, false);
        firstItems = render->frameItems;
        first = composedCanvas();
        controller->setActiveTrackAndFrame(b, 2, true, false);
        secondItems = render->frameItems;
        second = composedCanvas();
        wantFirst = {groupOf(bLists[1]), groupOf(aList)};
        wantSecond = {groupOf(bLists[2]), groupOf(aList)};
    });
    EXPECT_EQ(firstItems, wantFirst);
    EXPECT_EQ(secondItems, wantSecond);
    // The green frame shows only while it is the active one; paper elsewhere.
    EXPECT_LE(diff(centreOf(first, squareOf(2)), kWhite), 2);
    EXPECT_LE(diff(centreOf(second, squareOf(2)), kGreen), 2);
    EXPECT_LE(diff(centreOf(first, kLowerSquare), kGrey), 2);
    EXPECT_LE(diff(centreOf(second, kLowerSquare), kGrey), 2);
}

TEST_F(FrameRenderTest, TheViewsRenderPassShowsTheOnion)
{
    onRender([&] {
        buildTwoTracks();
        view->animController = controller;
        view->updateView();
    });
    EXPECT_TRUE(waitOnRender([&] { return render->frameItems.contains(onionGroup()) && onionGroup(); }));
    onRender([&] { view->animController.reset(); });
}

TEST_F(FrameRenderTest, FrameImagesAreTheFramesGroupComposedAlone)
{
    QImage active;
    QImage neighbour;
    QImage empty;
    onRender([&] {
        buildTwoTracks();
        active = render->getTrackFrameBitmap(b, 2, 10, 10);
        neighbour = render->getTrackFrameBitmap(b, 1, 10, 10);
        empty = render->getTrackFrameBitmap(b, 30, 10, 10);
    });
    // The whole canvas, whatever was asked for, with the content where it
    // lies on it.
    ASSERT_EQ(active.size(), QSize(kW, kH));
    EXPECT_LE(diff(centreOf(active, squareOf(2)), kGreen), 2);
    ASSERT_FALSE(neighbour.isNull());
    EXPECT_LE(diff(neighbour.pixel(1, 1), kWhite), 2);
    EXPECT_TRUE(empty.isNull());
}

struct Answered {
    std::optional<QImage> image;
    std::optional<QString> error;
    Qt::HANDLE thread = nullptr;
    int calls = 0;
};

FrameRenderCallback answerInto(const std::shared_ptr<Answered>& into)
{
    FrameRenderCallback callback;
    callback.onBitmap = [into](const QImage& image) {
        into->image = image;
        into->thread = QThread::currentThreadId();
        ++into->calls;
    };
    callback.onError = [into](QString text) {
        into->error = text;
        into->thread = QThread::currentThreadId();
        ++into->calls;
    };
    return callback;
}

TEST_F(FrameRenderTest, AsynchronousFrameImagesAnswerOnceWithTheImageOrTheError)
{
    LayersFrameContentList* live = nullptr;
    Track* deadTrack = nullptr;
    onRender([&] {
        buildTwoTracks();
        live = bLists[1];
        deadTrack = controller->getOrCreateTrack(QString());
        delete deadTrack;
    });
    Qt::HANDLE renderThread = nullptr;
    onRender([&] { renderThread = QThread::currentThreadId(); });

    struct Case {
        const char* name;
        std::function<void(FrameRenderCallback)> ask; // from the test thread
        bool wantImage;
        QString wantError;
    };
    const QList<Case> cases = {
        {"a frame of a track", [&](FrameRenderCallback cb) { render->getTrackFrameBitmapAsync(b, 2, 8, 8, cb); },
         true, {}},
        {"an empty frame", [&](FrameRenderCallback cb) { render->getTrackFrameBitmapAsync(b, 40, 8, 8, cb); },
         false, QStringLiteral("getTrackFrameBitmap error")},
        {"a track that is gone",
         [&](FrameRenderCallback cb) { render->getTrackFrameBitmapAsync(deadTrack, 0, 8, 8, cb); }, false,
         QStringLiteral("getTrackFrameBitmap error")},
        {"a list's frame", [&](FrameRenderCallback cb) { render->getFrameContentBitmapAsync(live, 0, 8, 8, cb); },
         true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto into = std::make_shared<Answered>();
        c.ask(answerInto(into));
        ASSERT_TRUE(QTest::qWaitFor([&] { return into->calls > 0; }, kWaitMs));
        onRender([] {}); // a second answer would have come by now
        EXPECT_EQ(into->calls, 1);
        EXPECT_EQ(into->thread, renderThread);
        EXPECT_EQ(into->image.has_value(), c.wantImage);
        if (c.wantImage)
            EXPECT_FALSE(into->image->isNull());
        else
            EXPECT_EQ(into->error.value_or(QString()), c.wantError);
    }
}

TEST_F(FrameRenderTest, AListThatIsGoneIsAnsweredAtOnceAndOneThatGoesBeforeTheJobRunsIsReleased)
{
    LayersFrameContentList* gone = nullptr;
    LayersFrameContentList* going = nullptr;
    onRender([&] {
        buildTwoTracks();
        gone = controller->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 1);
        // Made before the other ends, so that it cannot take its address.
        going = controller->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 1);
        LayersFrameContentList* doomed = gone;
        context->deleteFrameContentListSafely(doomed);
    });
    ASSERT_NE(gone, going);

    holdRenderThread();
    const int jobsBefore = view->jobCount();
    auto now = std::make_shared<Answered>();
    render->getFrameContentBitmapAsync(gone, 0, 8, 8, answerInto(now));
    // Answered on this thread, before anything ran, and nothing posted.
    EXPECT_EQ(now->calls, 1);
    EXPECT_EQ(now->thread, QThread::currentThreadId());
    EXPECT_EQ(now->error.value_or(QString()), QStringLiteral("getTrackFrameBitmap frameContentList error"));
    EXPECT_EQ(view->jobCount(), jobsBefore);

    // The list ends in a job queued before the request's.
    PaintContext* c = context;
    view->queueEvent([c, going]() mutable { c->deleteFrameContentListSafely(going); }, QStringLiteral("end list"),
                     true);
    auto later = std::make_shared<Answered>();
    render->getFrameContentBitmapAsync(going, 0, 8, 8, answerInto(later));
    EXPECT_EQ(later->calls, 0);
    releaseGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return later->calls > 0; }, kWaitMs));
    EXPECT_EQ(later->error.value_or(QString()), QStringLiteral("getTrackFrameBitmap frameContentList released"));
}

TEST_F(FrameRenderTest, ResettingTheOnionFromAnotherThreadTakesEffectWhenItsJobRuns)
{
    onRender([&] {
        buildTwoTracks();
        renderActive();
    });
    holdRenderThread();
    // The render thread waits at the gate: its state can be read from here.
    ASSERT_FALSE(render->onionCache.isEmpty());
    render->updateOnion(false);
    render->updateOnion(true);
    EXPECT_FALSE(render->onionCache.isEmpty());
    EXPECT_EQ(render->onionCacheBefore, 2);
    releaseGate();
    EXPECT_TRUE(waitOnRender([&] { return render->onionCache.isEmpty() && render->onionCacheBefore == 0; }));
    int added = -1;
    onRender([&] {
        const int before = render->onionCompositions.load();
        renderActive();
        added = render->onionCompositions.load() - before;
    });
    EXPECT_EQ(added, 1);
}

TEST_F(FrameRenderTest, DrawablesAreCompositedIntoTheTargetsFirstLayerAndAnEmptyListHidesIt)
{
    FrameDrawable* target = nullptr;
    QList<FrameDrawable*> sources;
    LayerOrGroupItem* targetGroup = nullptr;
    FrameContentList* holder = nullptr;
    onRender([&] {
        buildTwoTracks();
        holder = controller->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 1);
        target = holder->getDrawable(0, false, true);
        targetGroup = static_cast<LayersFrameContentList*>(holder)->rootGroup;
        sources = {bLists[0]->getDrawable(0, false, true), bLists[2]->getDrawable(0, false, true)};
        targetGroup->setVisible(true);
        groupOf(bLists[0])->setVisible(false);
    });
    render->renderDrawables(target, sources);
    QImage composited;
    ASSERT_TRUE(waitOnRender([&] {
        composited = pixelsOf(targetGroup->children.first()->layer);
        return qAlpha(centreOf(composited, squareOf(2))) > 0;
    }));
    float opacity = 0;
    bool sourceShown = false;
    onRender([&] {
        opacity = targetGroup->getAlpha();
        sourceShown = groupOf(bLists[0])->isVisible();
    });
    EXPECT_FLOAT_EQ(opacity, 0.3f);
    EXPECT_TRUE(sourceShown);
    EXPECT_LE(diff(centreOf(composited, squareOf(0)), kWhite), 2);
    EXPECT_LE(diff(centreOf(composited, squareOf(2)), kGreen), 2);

    QList<FrameDrawable*> none;
    render->renderDrawables(target, none);
    EXPECT_TRUE(waitOnRender([&] { return !targetGroup->isVisible(); }));
    QImage after;
    onRender([&] {
        after = pixelsOf(targetGroup->children.first()->layer);
        // The target's list lies on no track: the test ends it, with its
        // drawable; its group goes with the timeline's frame groups.
        context->deleteFrameContentListSafely(holder);
    });
    EXPECT_EQ(after, composited);
}

TEST_F(FrameRenderTest, TheRenderersEndTakesItsObjectsAndTheLayerManagersListBack)
{
    LayerOrGroupItem* layerItem = nullptr;
    LayerOrGroupItem* group = nullptr;
    bool listCleared = false;
    bool layerGone = false;
    bool groupGone = false;
    onRender([&] {
        buildTwoTracks();
        renderActive();
        layerItem = render->onionLayer;
        group = onionGroup();
        ASSERT_TRUE(context->isLayerOrGroupValid(layerItem));
        ASSERT_EQ(context->layerManager->frameRootLists.value(0), render->frameItemList());
        delete controller->frameRender;
        controller->frameRender = nullptr;
        render = nullptr;
        listCleared = context->layerManager->frameRootLists.value(0) == nullptr;
        layerGone = !context->isLayerOrGroupValid(layerItem);
        groupGone = !context->isLayerOrGroupValid(group);
        // Composing the key after the end reads no freed list.
        composedCanvas();
    });
    EXPECT_TRUE(listCleared);
    EXPECT_TRUE(layerGone);
    EXPECT_TRUE(groupGone);
}

} // namespace
} // namespace orv::test
