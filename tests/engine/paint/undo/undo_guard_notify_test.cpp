// What holds an undo back, and what the host is told after each change of
// the histories.
#include "undo_fixture.h"

#include "DrawModel.pb.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"

#include <QMutex>
#include <QTest>

namespace orv::test {
namespace {

// Touch modes of tools that stay open between strokes: free transform (5),
// guide editing (6) and the mode handled like the transform (7).
class OpenToolTouchModes : public UndoViewTest, public ::testing::WithParamInterface<int> {};

TEST_P(OpenToolTouchModes, AnOpenToolDoesNotHoldUndoBack)
{
    const QByteArray before = layerBytes();
    recordPaint(strokeOn("l1"), kRect, 1);
    const QByteArray after = layerBytes();
    ASSERT_NE(after, before);
    onRender([&] { view->touchMode = GetParam(); });
    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), before);
    EXPECT_TRUE(redo());
    EXPECT_EQ(layerBytes(), after);
    onRender([&] { view->touchMode = 0; });
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenToolTouchModes, ::testing::Values(5, 6, 7));

TEST_F(UndoViewTest, TheFilterToolReportsTheFilterDrawStacks)
{
    recordPaint(strokeOn("l1"), kRect, 1);
    ASSERT_TRUE(waitForState(true, false));
    // No filter mode is open, but the tool is the filter tool: its own
    // (empty) stacks count, not the normal history.
    onRender([&] {
        ASSERT_EQ(view->getRenderAssist(0)->mode, RenderAssist::ModeNormal);
        view->currentToolId = TOOL_ID_Filter;
        view->notifyUndoRedoChanged();
    });
    EXPECT_TRUE(waitForState(false, false));
    onRender([&] {
        view->currentToolId = TOOL_ID_Brush;
        view->notifyUndoRedoChanged();
    });
    EXPECT_TRUE(waitForState(true, false));
}

TEST_F(UndoViewTest, EveryNoticeQueuesTheTemporaryFrameCheckForTheCurrentKey)
{
    QMutex mutex;
    QList<int> keys;
    onRender([&] {
        view->tmpAnimFrameCheck = [&](int key) {
            QMutexLocker lock(&mutex);
            keys.append(key);
        };
    });
    recordPaint(strokeOn("l1"), kRect, 1);
    EXPECT_TRUE(undo());
    const auto checked = [&] {
        QMutexLocker lock(&mutex);
        return !keys.isEmpty();
    };
    EXPECT_TRUE(QTest::qWaitFor(checked, 10000));
    onRender([&] { view->tmpAnimFrameCheck = nullptr; });
    QMutexLocker lock(&mutex);
    for (int key : keys)
        EXPECT_EQ(key, 0);
}

} // namespace
} // namespace orv::test
