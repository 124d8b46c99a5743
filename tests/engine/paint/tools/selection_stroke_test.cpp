// Drawing strokes with a rectangle selection on the canvas: the stroke lands
// inside the selection and nothing outside it changes.
#include "tools_fixture.h"

#include <ostream>
#include <vector>

namespace {

using tools_test::ToolsUndoTest;

// The selection: columns 2..12, rows 2..19. The strokes run along row 10
// from column 3 to column 29, half inside and half outside; the picture
// block of the fixture spans columns 6..19, rows 5..14.
constexpr int kSelLeft = 2, kSelTop = 2, kSelRight = 13, kSelBottom = 20;
constexpr float kRow = 10;

bool inSelection(int x, int y) { return x >= kSelLeft && x < kSelRight && y >= kSelTop && y < kSelBottom; }

struct StrokeCase {
    const char* name;
    TOOL_ID tool;
    bool eraser;
    float smear;
};

void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.name; }

const StrokeCase kStrokeCases[] = {
    {"brush", TOOL_ID_Brush, false, 0},
    {"eraser", TOOL_ID_Brush, true, 0},
    {"smudge", TOOL_ID_Tumo, false, 1},
};

class SelectionStroke : public ToolsUndoTest, public ::testing::WithParamInterface<StrokeCase> {
protected:
    // Every pixel of the layer, row by row from the top.
    std::vector<uint32_t> pixels()
    {
        std::vector<uint32_t> out;
        onRender([&] {
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x)
                    out.push_back(layer->layer->pixelAt(x, y));
            }
        });
        return out;
    }
};

TEST_P(SelectionStroke, ChangesPixelsInsideTheSelectionAndNoneOutside)
{
    const StrokeCase& c = GetParam();
    brush.set_eraser(c.eraser);
    brush.set_smearstrength(c.smear);
    brushes.firstOfType[3] = &pen;
    ASSERT_TRUE(selectRect({{float(kSelLeft), float(kSelTop)}, {float(kSelRight), float(kSelBottom)}}, false));
    onRender([&] {
        ASSERT_FALSE(view->getRenderAssist(0)->selectionBounds.isEmpty());
        view->currentToolId = c.tool;
    });
    const std::vector<uint32_t> before = pixels();
    drag(3, kRow, 29, kRow, 26);
    ASSERT_EQ(undoCount(), 1u);
    const std::vector<uint32_t> after = pixels();

    int changedInside = 0, changedOutside = 0;
    QString firstOutside;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const size_t i = size_t(y) * kW + size_t(x);
            if (after[i] == before[i])
                continue;
            if (inSelection(x, y)) {
                ++changedInside;
            } else if (changedOutside++ == 0) {
                firstOutside = QStringLiteral("%1,%2: %3 -> %4").arg(x).arg(y).arg(before[i], 8, 16, QChar('0'))
                                   .arg(after[i], 8, 16, QChar('0'));
            }
        }
    }
    EXPECT_EQ(changedOutside, 0) << "first at " << firstOutside.toStdString();
    EXPECT_GT(changedInside, 8) << "the stroke left the selected part unchanged";
}

INSTANTIATE_TEST_SUITE_P(Kinds, SelectionStroke, ::testing::ValuesIn(kStrokeCases),
                         [](const ::testing::TestParamInfo<StrokeCase>& info) { return info.param.name; });

} // namespace
