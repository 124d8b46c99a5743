// The wiggly animation cycling the legacy frames of a wiggly draft, on a
// view hosted in a real window.
#include "frames_fake_model_test.h"
#include "tree_edit_fixture.h"

#include "LayerManager.h"
#include "PaintContext.h"
#include "PaintParams.h"

#include <QTest>

#include <atomic>
#include <memory>

namespace orv::test {
namespace {

class WigglyTest : public TreeEditTest {
protected:
    void SetUp() override
    {
        TreeEditTest::SetUp();
        if (HasFatalFailure())
            return;
        onRender([this] {
            view->context->params->wigglyDraft = true;
            view->draftLoaded = true;
            view->onWigglyDrawCleared = [this] { ++wigglyCleared; };
        });
    }
    void install(std::shared_ptr<FakeFrameModel> m)
    {
        model = std::move(m);
        onRender([this] { view->installLegacyFrameModel(model); });
    }
    int renderedFrameId()
    {
        int id = -1;
        onRender([&] {
            const GifFrameData* f = view->context->params->frameData;
            id = f ? f->id() : -1;
        });
        return id;
    }

    std::shared_ptr<FakeFrameModel> model;
    int wigglyCleared = 0;
};

TEST_F(WigglyTest, AdvanceCyclesTheFramesAndTheSelection)
{
    install(std::make_shared<FakeFrameModel>(std::initializer_list<int>{7, 8, 9}));
    QList<int> selected, rendered;
    for (int i = 0; i < 4; ++i) {
        onRender([&] { view->advanceWigglyFrame(); });
        selected << model->selFrameId();
        rendered << renderedFrameId();
    }
    EXPECT_EQ(selected, (QList<int>{8, 9, 7, 8}));
    EXPECT_EQ(rendered, selected);
}

TEST_F(WigglyTest, PauseHoldsTheFrameAndTheCycleGoesOnAfter)
{
    install(std::make_shared<FakeFrameModel>(std::initializer_list<int>{1, 2, 3}));
    onRender([&] { view->advanceWigglyFrame(); });
    view->wigglyPaused = true;
    onRender([&] {
        view->advanceWigglyFrame();
        view->advanceWigglyFrame();
    });
    EXPECT_EQ(model->selFrameId(), 2);
    view->wigglyPaused = false;
    onRender([&] { view->advanceWigglyFrame(); });
    EXPECT_EQ(model->selFrameId(), 3);
}

TEST_F(WigglyTest, StartingTwiceRunsOneLoop)
{
    auto m = std::make_shared<FakeFrameModel>(std::initializer_list<int>{1, 2, 3}, 1);
    m->setSelFrameId(2);
    install(m);
    auto ticks = std::make_shared<std::atomic<int>>(0);
    // The replay state suppresses the advances; each tick asks it once.
    view->draftReplayState = [ticks] {
        ++*ticks;
        return true;
    };
    // A loop's first tick reaches the host through the async-call thread, and
    // the tick posts the next one a second later. With that thread held until
    // a marker is posted the same way, every loop's first tick arrives before
    // the marker, and any loop's second tick after it.
    auto marked = std::make_shared<std::atomic<bool>>(false);
    {
        AsyncThreadHold hold(view);
        ASSERT_TRUE(hold.held());
        onRender([&] {
            view->startPlayWigglyAnim();
            view->startPlayWigglyAnim();
        });
        view->postEvent([marked] { *marked = true; });
    }
    EXPECT_TRUE(model->playing);
    EXPECT_TRUE(view->modified.load());
    onRender([&] { EXPECT_EQ(view->wigglyFrameIndex, 1); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marked->load(); }, 10000));
    EXPECT_EQ(ticks->load(), 1);
    EXPECT_EQ(model->selFrameId(), 2);
}

TEST_F(WigglyTest, AStoredFrameRateOfZeroStillPlays)
{
    install(std::make_shared<FakeFrameModel>(std::initializer_list<int>{1, 2, 3}, 0));
    onRender([&] { view->startPlayWigglyAnim(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->selFrameId() == 2; }, 10000));
}

TEST_F(WigglyTest, IntervalOfAFrameRate)
{
    const std::vector<std::pair<int, int>> cases = {{10, 100}, {3, 333}, {1, 1000}, {0, 1000}, {-4, 1000}, {24, 41}};
    for (const auto& [rate, ms] : cases)
        EXPECT_EQ(OrvGLView::wigglyIntervalMs(rate), ms) << "rate " << rate;
}

TEST_F(WigglyTest, ADraftWithoutFramesStopsBeingWiggly)
{
    install(std::make_shared<FakeFrameModel>());
    onRender([&] { view->startPlayWigglyAnim(); });
    EXPECT_EQ(wigglyCleared, 1);
    onRender([&] {
        EXPECT_FALSE(view->context->params->wigglyDraft);
        view->startPlayWigglyAnim();
    });
    EXPECT_EQ(wigglyCleared, 1);
    EXPECT_FALSE(model->playing);
}

TEST_F(WigglyTest, MissingModelOrFramesDoNotCrash)
{
    onRender([&] {
        // The view makes a model of its own; without one nothing may break.
        view->installLegacyFrameModel(nullptr);
        view->startPlayWigglyAnim();
        EXPECT_FALSE(view->wigglyPlaying); // may start once the model is there
        view->advanceWigglyFrame();
    });
    EXPECT_EQ(wigglyCleared, 0);
    auto m = std::make_shared<FakeFrameModel>(std::initializer_list<int>{1, 2});
    m->failFrameAt = true;
    install(m);
    onRender([&] {
        view->advanceWigglyFrame();
        view->advanceWigglyFrame();
    });
    EXPECT_EQ(model->selFrameId(), 1);
    EXPECT_EQ(renderedFrameId(), -1);
}

TEST_F(WigglyTest, LayerCheckNeedsThreeLayers)
{
    bool ok = false;
    onRender([&] { ok = view->checkWigglyLayers(); });
    EXPECT_TRUE(ok); // four layers
    onRender([&] {
        LayerManager* layers = view->context->layerManager;
        layers->deleteItem(item("l3"));
        layers->deleteItem(item("l4"));
        ok = view->checkWigglyLayers();
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(waitForToast(QStringLiteral("此抖动画布缺少必要图层，暂时无法绘画。请使用【修复草稿】修复后再试。")));
    onRender([&] {
        view->context->params->wigglyDraft = false;
        ok = view->checkWigglyLayers();
    });
    EXPECT_TRUE(ok);
}

} // namespace
} // namespace orv::test
