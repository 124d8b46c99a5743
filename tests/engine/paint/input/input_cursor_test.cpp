// The host's mouse cursor over the canvas: chosen by tool on hover, sent
// only when the choice changes, locked while there is no target, reset
// when the pointer leaves and when a pan ends.
#include "input_fixture.h"

#include "LayerManager.h"
#include "LayerOrGroupItem.h"

namespace orv::test {
namespace {

class InputCursorTest : public InputViewTest {
protected:
    // Render thread: one active layer on key 0.
    void addActiveLayer()
    {
        NewLayerParams p;
        p.key = 0;
        LayerOrGroupItem* item = view->context->layerManager->createLayer(p);
        ASSERT_NE(item, nullptr);
        view->context->layerManager->setActiveItem(0, item);
    }
    // The cursors sent so far: a function posted after them the same way
    // arrives after them. Then a reset, so each read starts afresh.
    std::vector<int> cursorsSent()
    {
        auto arrived = std::make_shared<std::atomic<bool>>(false);
        EXPECT_TRUE(onRender([&] { view->postEvent([arrived] { *arrived = true; }); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return arrived->load(); }, 5000));
        std::vector<int> sent;
        {
            QMutexLocker lock(&callback.mutex);
            sent = callback.cursors;
        }
        arrived = std::make_shared<std::atomic<bool>>(false);
        EXPECT_TRUE(onRender([&] {
            view->resetMouseCursor(true);
            view->postEvent([arrived] { *arrived = true; });
        }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return arrived->load(); }, 5000));
        QMutexLocker lock(&callback.mutex);
        callback.cursors.clear();
        return sent;
    }
    // Render thread: one single-pointer event through the tool dispatch.
    void dispatch(OrvTouchEvent* e) { orv::test::dispatchOne(view, e); }
};

TEST_F(InputCursorTest, HoverOverALayerShowsTheToolsCursorAndLeavingResetsIt)
{
    ASSERT_TRUE(onRender([&] {
        addActiveLayer();
        view->currentToolId = TOOL_ID_Move;
    }));
    view->handleAllocatedEvent(hoverEvent(ORV_ACTION_HOVER_ENTER, 100, 100));
    view->handleAllocatedEvent(hoverEvent(ORV_ACTION_HOVER_LEAVE, 100, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.releasedCount() == 2; }, 5000));
    EXPECT_EQ(cursorsSent(), (std::vector<int>{int(Qt::OpenHandCursor), -1}));
}

TEST_F(InputCursorTest, ACursorIsSentOnlyWhenTheChoiceChangesUnlessForced)
{
    ASSERT_TRUE(onRender([&] {
        view->currentToolId = TOOL_ID_Brush;
        view->resetMouseCursor(false);
        view->resetMouseCursor(false);
        view->resetMouseCursor(false, true);
        view->currentToolId = TOOL_ID_Select; // no cursor of its own
        view->resetMouseCursor(false);
    }));
    EXPECT_EQ(cursorsSent(), (std::vector<int>{int(Qt::BlankCursor), int(Qt::BlankCursor), -1}));
}

TEST_F(InputCursorTest, WithoutATargetTheForbiddenCursorStaysUntilThePointerLeaves)
{
    view->handleAllocatedEvent(hoverEvent(ORV_ACTION_HOVER_ENTER, 100, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.releasedCount() == 1; }, 5000));
    ASSERT_TRUE(onRender([&] {
        view->currentToolId = TOOL_ID_Rot;
        view->resetMouseCursor(false, true); // locked: nothing
    }));
    EXPECT_EQ(cursorsSent(), (std::vector<int>{int(Qt::ForbiddenCursor)}));
    // The reset above unlocked it.
    ASSERT_TRUE(onRender([&] {
        view->currentToolId = TOOL_ID_Move;
        view->resetMouseCursor(false);
    }));
    EXPECT_EQ(cursorsSent(), (std::vector<int>{int(Qt::OpenHandCursor)}));
}

TEST_F(InputCursorTest, TheEndOfAPanResetsTheCursor)
{
    ASSERT_TRUE(onRender([&] {
        view->currentToolId = TOOL_ID_Move;
        dispatch(touchEvent(ORV_ACTION_PRESS, 100, 100));
        dispatch(touchEvent(ORV_ACTION_MOVE, 140, 120));
        dispatch(touchEvent(ORV_ACTION_RELEASE, 140, 120));
    }));
    EXPECT_EQ(cursorsSent(), (std::vector<int>{int(Qt::OpenHandCursor)}));
    ASSERT_TRUE(onRender([&] {
        view->shortcutTool = 1;
        dispatch(touchEvent(ORV_ACTION_PRESS, 100, 100));
        dispatch(touchEvent(ORV_ACTION_CANCEL, 100, 100));
        view->shortcutTool = 0;
    }));
    EXPECT_EQ(cursorsSent(), (std::vector<int>{int(Qt::OpenHandCursor)}));
}

} // namespace
} // namespace orv::test
