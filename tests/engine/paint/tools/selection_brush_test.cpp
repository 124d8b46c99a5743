// Strokes of the selection brush in selection mode: they paint the selection
// mask (not the layer), select or deselect where they pass whatever was
// selected before, are recorded as strokes on the selection layer, and the
// press gives the key the library's selection brush.
#include "tools_fixture.h"

#include "DrawModel.pb.h"

#include <ostream>

namespace {

using tools_test::ToolsUndoTest;

class SelectionBrushTest : public ToolsUndoTest {
protected:
    DrawLine newestLine()
    {
        PaintMsg msg;
        DrawLine line;
        onRender([&] {
            const KeyActionLists* lists = manager->listsOf(0);
            ASSERT_TRUE(lists && !lists->undo.empty());
            ASSERT_TRUE(lists->undo.back()->action->UnpackTo(&msg));
        });
        EXPECT_TRUE(msg.msg().UnpackTo(&line));
        return line;
    }

    // The library's selection brush; it outlives the view, which draws with it.
    Brush selBrush;
    FakeBrushWraper selPen;
};

struct BrushCase {
    const char* name;
    QList<QPointF> selectedBefore; // a rectangle selected first; empty for none
    bool eraser;
    int onPath;   // selection expected on the stroke's axis: 255 or 0
    int offPath;  // selection expected well away from the stroke
};

void PrintTo(const BrushCase& c, std::ostream* os) { *os << c.name; }

const BrushCase kBrushCases[] = {
    {"selects_where_it_passes", {}, false, 255, 0},
    // The stroke lies outside the old selection: painting the selection is
    // not clipped by it.
    {"adds_outside_an_old_selection", {{1, 1}, {5, 4}}, false, 255, 0},
    {"eraser_deselects_where_it_passes", {{0, 0}, {32, 24}}, true, 0, 255},
};

class SelectionBrushRun : public SelectionBrushTest, public ::testing::WithParamInterface<BrushCase> {};

TEST_P(SelectionBrushRun, PaintsTheMaskAndIsRecordedOnTheSelectionLayer)
{
    const BrushCase& c = GetParam();
    if (!c.selectedBefore.isEmpty())
        ASSERT_TRUE(selectRect(c.selectedBefore, false));
    enterSelectionBrush();
    onRender([&] { brush.set_eraser(c.eraser); });
    const QByteArray layerBefore = layerBytes();
    const size_t steps = undoCount();

    drag(8, 14, 26, 14, 12); // along y = 14
    drainIo();

    EXPECT_EQ(layerBytes(), layerBefore) << "the stroke went into the layer";
    ASSERT_EQ(undoCount(), steps + 1);
    const DrawLine line = newestLine();
    EXPECT_EQ(line.layerid(), "sellayer");
    EXPECT_TRUE(line.drawinmask());
    EXPECT_GT(line.points_size(), 1);

    // Where the stroke's pressure is high (the drag presses harder as it goes).
    for (int x : {16, 18, 20})
        EXPECT_NEAR(selectedAt(x, 14), c.onPath, 16) << "x " << x;
    EXPECT_EQ(selectedAt(17, 21), c.offPath);
    EXPECT_EQ(selectedAt(30, 4), c.offPath);

    // The bounds follow the mask.
    const OrvRect b = selectionBounds();
    if (c.onPath == 255) {
        EXPECT_LE(b.left, 9.0f);
        EXPECT_GE(b.right, 25.0f);
        EXPECT_LE(b.top, 13.0f);
        EXPECT_GE(b.bottom, 15.0f);
        if (c.selectedBefore.isEmpty()) {
            // Only around the stroke: a brush of width 6.
            EXPECT_GE(b.left, 3.0f);
            EXPECT_LE(b.right, 31.0f);
            EXPECT_GE(b.top, 9.0f);
            EXPECT_LE(b.bottom, 19.0f);
        }
    } else {
        EXPECT_EQ(b.left, 0.0f);
        EXPECT_EQ(b.right, 32.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, SelectionBrushRun, ::testing::ValuesIn(kBrushCases),
                         [](const ::testing::TestParamInfo<BrushCase>& info) { return std::string(info.param.name); });

// The press takes the library's selection brush, in black, erasing only in
// the erase mode and never for the pen's eraser end.
TEST_F(SelectionBrushTest, ThePressTakesTheSelectionBrush)
{
    selBrush = orv::test::roundBrush(4);
    selBrush.set_color(int32_t(0xFF3366CCu));
    selPen.brush = &selBrush;
    struct Case {
        const char* name;
        bool eraseMode;
        int toolType;
        bool eraser;
    };
    const Case cases[] = {
        {"pen", false, 2, false},
        {"pen_erase_mode", true, 2, true},
        {"eraser_end_erase_mode", true, 4, false},
    };
    enterSelectionBrush();
    onRender([&] { view->selectionBrushSource = [this] { return engineWrapper(&selPen); }; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selBrush.set_eraser(!c.eraser);
        const Brush* current = nullptr;
        onRender([&] {
            view->selectionEraseMode = c.eraseMode;
            OrvTouchEvent* e = orv::test::penEventAt(view, ORV_ACTION_PRESS, 12, 12, 0.5f);
            e->points[0].toolType = c.toolType;
            orv::test::dispatchOne(view, e);
            current = PaintEngine::getInstance()->getCurrentBrush(0);
            send(ORV_ACTION_CANCEL, 12, 12, 0.5f);
        });
        EXPECT_EQ(current, &selBrush);
        EXPECT_EQ(uint32_t(selBrush.color()), 0xFF000000u);
        EXPECT_EQ(selBrush.eraser(), c.eraser);
    }
    onRender([&] { view->selectionBrushSource = nullptr; });
}

// Outside selection mode the selection tool's input paints nothing.
TEST_F(SelectionBrushTest, TheSelectToolOutsideSelectionModeDrawsNoStroke)
{
    onRender([&] {
        view->currentToolId = TOOL_ID_Select;
        view->selectionSubMode = 1;
    });
    const auto before = snapshot();
    const size_t steps = undoCount();
    drag(8, 14, 26, 14, 12);
    drainIo();
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(undoCount(), steps);
}

} // namespace
