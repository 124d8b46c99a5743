// The gradient tool in a real view: a line dragged with pointer events opens
// a gradient bounded by the bucket region, it shows on screen, the confirm
// button commits it into the layer as one step that undoes and redoes byte
// for byte, and a closed outline keeps it inside.
#include "GradientModule.h"
#include "LayerAction.pb.h"
#include "tools_fixture.h"

#include <QImage>

namespace {

using orv::test::channel;
using orv::test::kBlue;
using orv::test::kRed;
using tools_test::ToolsUndoTest;

class GradientViewTest : public ToolsUndoTest {
protected:
    void chooseGradientTool()
    {
        onRender([&] { view->currentToolId = TOOL_ID_GradientFill; });
    }
    // Press and release on the confirm button, through the tool dispatch.
    void tapConfirm()
    {
        onRender([&] {
            const OrvPoint ok = view->gradientState().okPos();
            const OrvPoint c = view->context->viewTransform->viewToCanvas(ok.x, ok.y);
            send(ORV_ACTION_PRESS, c.x, c.y, 0.5f);
            send(ORV_ACTION_RELEASE, c.x, c.y, 0.5f);
        });
    }
    uint32_t layerPixel(int x, int y)
    {
        uint32_t v = 0;
        onRender([&] { v = layer->layer->getCanvas(false)->pixelAt(x, y, false); });
        return v;
    }
    // Every pixel of the layer, rows top-down, as pixelAt gives them.
    std::vector<uint32_t> layerPixels()
    {
        std::vector<uint32_t> out;
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    out.push_back(canvas->pixelAt(x, y, false));
        });
        return out;
    }
    uint32_t previewPixel(int x, int y)
    {
        uint32_t v = 0;
        onRender([&] {
            OrvCanvas* preview = view->gradientState().previewCanvas();
            ASSERT_NE(preview, nullptr);
            v = preview->pixelAt(x, y, false);
        });
        return v;
    }
    // The window pixel over a canvas position.
    QRgb shownAt(float cx, float cy)
    {
        QPointF at;
        onRender([&] {
            const OrvPoint v = view->context->viewTransform->canvasToView(cx, cy);
            at = QPointF(v.x, v.y);
        });
        const QImage frame = grab();
        const QPointF scaled = at * frame.devicePixelRatio();
        return frame.pixel(scaled.toPoint());
    }
    int assistMode()
    {
        int mode = -1;
        onRender([&] { mode = view->getRenderAssist(0)->mode; });
        return mode;
    }
};

TEST_F(GradientViewTest, DraggedLineShowsCommitsAndUndoesByteForByte)
{
    chooseGradientTool();
    drainIo();
    const Snapshot before = snapshot();
    const size_t steps = undoCount();

    drag(2, 20, 30, 20, 14);
    onRender([&] {
        GradientModule& g = view->gradientState();
        ASSERT_EQ(g.ctrlPts.size(), 2u);
        EXPECT_TRUE(g.potMode);
        EXPECT_FALSE(g.potRect.isEmpty());
        EXPECT_FALSE(g.area.isEmpty());
        g.setCtrlColor(g.ctrlPts.front().id, kRed);
        g.setCtrlColor(g.ctrlPts.back().id, kBlue);
        g.fill(nullptr);
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(assistMode(), RenderAssist::ModeGradientEditing);
    EXPECT_EQ(undoCount(), steps) << "an open gradient records nothing";
    EXPECT_TRUE(snapshot() == before) << "an open gradient leaves the layer alone";

    // The preview: red at the start, blue at the end; the picture block is
    // outside the bucket region.
    const uint32_t start = previewPixel(2, 20), end = previewPixel(29, 20);
    EXPECT_GE(channel(start, 16), 240);
    EXPECT_LE(channel(start, 0), 15);
    EXPECT_GE(channel(end, 0), 240);
    EXPECT_LE(channel(end, 16), 15);
    EXPECT_EQ(previewPixel(12, 10) >> 24, 0u);

    // And on screen, beside the band the overlay draws along the line.
    ASSERT_TRUE(waitForFrame());
    const QRgb shownStart = shownAt(2.5f, 16.5f), shownEnd = shownAt(29.5f, 16.5f);
    EXPECT_GE(qRed(shownStart), 230);
    EXPECT_LE(qBlue(shownStart), 25);
    EXPECT_GE(qBlue(shownEnd), 230);
    EXPECT_LE(qRed(shownEnd), 25);

    tapConfirm();
    drainIo();
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    onRender([&] { EXPECT_FALSE(view->gradientState().isOpen()); });

    // Along the line: the first stop at the start, the last at the end,
    // red falling and blue rising between (a dither level of slack).
    std::vector<uint32_t> row;
    for (int x = 2; x < 30; ++x)
        row.push_back(layerPixel(x, 20));
    EXPECT_GE(channel(row.front(), 16), 240);
    EXPECT_LE(channel(row.front(), 0), 15);
    EXPECT_GE(channel(row.back(), 0), 240);
    EXPECT_LE(channel(row.back(), 16), 15);
    for (size_t i = 1; i < row.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row[i] >> 24, 0xFFu);
        EXPECT_LE(channel(row[i], 16), channel(row[i - 1], 16) + 2);
        EXPECT_GE(channel(row[i], 0) + 2, channel(row[i - 1], 0));
    }
    const Snapshot after = snapshot();
    ASSERT_NE(after, before);

    ASSERT_TRUE(undo());
    EXPECT_TRUE(snapshot() == before);
    ASSERT_TRUE(redo());
    EXPECT_TRUE(snapshot() == after);
}

TEST_F(GradientViewTest, UndoWhileOpenDropsOnlyTheGradient)
{
    // A committed gradient first, then an open one.
    chooseGradientTool();
    drag(2, 20, 30, 20, 14);
    tapConfirm();
    drainIo();
    const Snapshot committed = snapshot();
    const size_t steps = undoCount();
    drag(2, 22, 30, 22, 14);
    onRender([&] { ASSERT_TRUE(view->gradientState().isOpen()); });

    ASSERT_TRUE(undo());
    onRender([&] { EXPECT_FALSE(view->gradientState().isOpen()); });
    EXPECT_EQ(undoCount(), steps);
    EXPECT_TRUE(snapshot() == committed);
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
}

TEST_F(GradientViewTest, ClosedOutlineKeepsTheGradientInside)
{
    // A transparent layer with an opaque black ring from (8, 4) to (24, 19).
    onRender([&] {
        OrvCanvas* canvas = layer->layer->getCanvas(false);
        canvas->clear();
        const auto paint = [&](const OrvRect& r) {
            QByteArray px(canvas->getDataSize(&r), Qt::Uninitialized);
            for (int i = 0; i < px.size(); i += 4) {
                px[i] = px[i + 1] = px[i + 2] = char(0);
                px[i + 3] = char(255);
            }
            ASSERT_TRUE(canvas->setRectData(px.constData(), px.size(), &r));
        };
        paint(OrvRect(8, 4, 25, 5));
        paint(OrvRect(8, 19, 25, 20));
        paint(OrvRect(8, 4, 9, 20));
        paint(OrvRect(24, 4, 25, 20));
        layer->layer->unionContentRect(OrvRect(0, 0, kW, kH), false);
        // Hard edges, so the ring's own pixels stay as they are.
        view->gradientState().setParams(GradientModule::Linear, GradientModule::SampleLayer, 0, 100, false);
    });
    chooseGradientTool();
    drainIo();
    const Snapshot before = snapshot();
    drag(10, 12, 22, 12, 10);
    onRender([&] {
        GradientModule& g = view->gradientState();
        ASSERT_EQ(g.ctrlPts.size(), 2u);
        EXPECT_EQ(g.maskType, 2);
        const OrvRect r = g.potRect;
        EXPECT_GE(r.left, 9);
        EXPECT_GE(r.top, 5);
        EXPECT_LE(r.right, 24);
        EXPECT_LE(r.bottom, 19);
    });
    ASSERT_FALSE(HasFatalFailure());
    tapConfirm();
    drainIo();
    ASSERT_NE(snapshot(), before);
    const std::vector<uint32_t> pixels = layerPixels();
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool ring = (x >= 8 && x <= 24 && (y == 4 || y == 19)) || ((x == 8 || x == 24) && y >= 4 && y <= 19);
            const bool inside = x > 8 && x < 24 && y > 4 && y < 19;
            const uint32_t p = pixels[size_t(y) * kW + x];
            SCOPED_TRACE(testing::Message() << x << "," << y);
            if (ring)
                EXPECT_EQ(p, 0xFF000000u);
            else if (inside)
                EXPECT_EQ(p >> 24, 0xFFu);
            else
                EXPECT_EQ(p, 0u);
        }
    }
}

TEST_F(GradientViewTest, SelectionLimitsTheCommittedGradient)
{
    // A transparent layer: the bucket region is the whole canvas.
    onRender([&] { layer->layer->getCanvas(false)->clear(); });
    ASSERT_TRUE(selectRect({{4, 3}, {14, 11}}, false));
    chooseGradientTool();
    drag(1, 20, 30, 20, 14);
    onRender([&] {
        GradientModule& g = view->gradientState();
        ASSERT_TRUE(g.isOpen());
        EXPECT_EQ(g.maskType, 3);
        EXPECT_GE(g.area.left, 4);
        EXPECT_LE(g.area.right, 14);
    });
    ASSERT_FALSE(HasFatalFailure());
    tapConfirm();
    drainIo();
    const std::vector<uint32_t> pixels = layerPixels();
    // The selected amount of every pixel: the mask's alpha is what lies outside.
    std::vector<int> selection;
    onRender([&] {
        OrvCanvas* mask = view->getRenderAssist(0)->selectionCanvas;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                selection.push_back(255 - int(mask->pixelAt(x, y, true) >> 24));
    });
    ASSERT_EQ(selection.size(), pixels.size());
    int painted = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint32_t p = pixels[size_t(y) * kW + x];
            const int selected = selection[size_t(y) * kW + x];
            SCOPED_TRACE(testing::Message() << x << "," << y);
            if (selected == 0)
                EXPECT_EQ(p, 0u);
            else if (selected == 255 && ++painted)
                EXPECT_EQ(p >> 24, 0xFFu);
        }
    }
    EXPECT_GT(painted, 40);
}

TEST_F(GradientViewTest, ReplayOfTheRecordDrawsTheSameGradient)
{
    chooseGradientTool();
    drainIo();
    const Snapshot before = snapshot();
    // A radial gradient of three stops, the middle one transparent (the
    // record keeps opacity in eight bits).
    drag(16, 12, 28, 12, 10);
    onRender([&] {
        GradientModule& g = view->gradientState();
        ASSERT_EQ(g.ctrlPts.size(), 2u);
        g.setParams(GradientModule::Radial, GradientModule::SampleLayer, 0, 100, true);
        g.ctrlPts.emplace_back(0.5f, 22, 12, false, 0xFF00C000u, 0.0f);
        g.sortCtrlPts();
        g.setCtrlColor(g.ctrlPts.front().id, kRed);
        g.fill(nullptr);
    });
    ASSERT_FALSE(HasFatalFailure());
    tapConfirm();
    drainIo();
    const Snapshot live = snapshot();
    ASSERT_NE(live, before);

    GradientFill record;
    onRender([&] {
        ActionFragment* last = manager->listsOf(0)->undo.back();
        ASSERT_TRUE(last->visitAction([&](const google::protobuf::Any& a) { return a.UnpackTo(&record); }));
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(record.filltype(), GradientFill::Radial);
    ASSERT_EQ(record.ctrlpts_size(), 3);
    EXPECT_EQ(uint32_t(record.ctrlpts(1).color()), 0x0000C000u);
    EXPECT_TRUE(record.has_pot());

    ASSERT_TRUE(undo());
    ASSERT_TRUE(snapshot() == before);
    const size_t steps = undoCount();
    bool replayed = false;
    onRender([&] { replayed = view->replayGradientFill(record, 0, true); });
    drainIo();
    EXPECT_TRUE(replayed);
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_TRUE(snapshot() == live);
    onRender([&] { EXPECT_FALSE(view->gradientState().isOpen()); });

    // Replayed without filing: the same pixels, no step to undo.
    ASSERT_TRUE(undo());
    ASSERT_TRUE(snapshot() == before);
    onRender([&] { replayed = view->replayGradientFill(record, 0, false); });
    drainIo();
    EXPECT_TRUE(replayed);
    EXPECT_EQ(undoCount(), steps);
    EXPECT_TRUE(snapshot() == live);
    // The next live gradient is filed again.
    onRender([&] { EXPECT_TRUE(view->gradientFilesFill); });
}



TEST_F(GradientViewTest, AStopTappedOntoTheLineIsInTheCommittedPixels)
{
    onRender([&] { layer->layer->getCanvas(false)->clear(); });
    chooseGradientTool();
    drag(2, 12, 30, 12, 14);
    // Black to white; a tap on the middle of the line adds a white stop,
    // which the host has not coloured yet when the user confirms.
    onRender([&] {
        send(ORV_ACTION_PRESS, 9, 12, 0.5f);
        send(ORV_ACTION_RELEASE, 9, 12, 0.5f);
        ASSERT_EQ(view->gradientState().ctrlPts.size(), 3u);
    });
    ASSERT_FALSE(HasFatalFailure());
    tapConfirm();
    drainIo();
    // Without the stop the pixel a quarter along would be a dark grey.
    const uint32_t quarter = layerPixel(9, 12);
    EXPECT_GE(channel(quarter, 16), 250) << std::hex << quarter;
    EXPECT_GE(channel(quarter, 0), 250) << std::hex << quarter;
}

TEST_F(GradientViewTest, ThePreviewShowsAtTheLayersOpacityAsTheCommitWill)
{
    // The gradient lands on a layer shown at half opacity; the open preview
    // must look like what the commit gives.
    onRender([&] {
        layer->layer->getCanvas(false)->clear();
        layer->layer->info.set_opacity(0.5f);
        view->renderCanvas();
    });
    chooseGradientTool();
    drag(2, 20, 30, 20, 14);
    onRender([&] {
        GradientModule& g = view->gradientState();
        ASSERT_EQ(g.ctrlPts.size(), 2u);
        g.setCtrlColor(g.ctrlPts.front().id, kRed);
        g.setCtrlColor(g.ctrlPts.back().id, kBlue);
        g.fill(nullptr);
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForFrame());
    // Beside the band the overlay draws along the line.
    const QRgb openStart = shownAt(3.5f, 6.5f), openEnd = shownAt(28.5f, 6.5f);
    tapConfirm();
    drainIo();
    ASSERT_TRUE(waitForFrame());
    const QRgb doneStart = shownAt(3.5f, 6.5f), doneEnd = shownAt(28.5f, 6.5f);
    for (const auto& [open, done] : {std::pair{openStart, doneStart}, std::pair{openEnd, doneEnd}}) {
        EXPECT_NEAR(qRed(open), qRed(done), 3) << std::hex << open << " " << done;
        EXPECT_NEAR(qGreen(open), qGreen(done), 3) << std::hex << open << " " << done;
        EXPECT_NEAR(qBlue(open), qBlue(done), 3) << std::hex << open << " " << done;
    }
    // Half of the red over the paper: neither full red nor none of it.
    EXPECT_GT(qGreen(openStart), 90);
    EXPECT_LT(qGreen(openStart), 170);
}

TEST_F(GradientViewTest, RedoDropsTheOpenGradientAndRedoesTheStep)
{
    chooseGradientTool();
    drag(2, 20, 30, 20, 14);
    tapConfirm();
    drainIo();
    const Snapshot committed = snapshot();
    ASSERT_TRUE(undo());
    const Snapshot undone = snapshot();
    ASSERT_NE(undone, committed);
    drag(2, 8, 30, 8, 14);
    onRender([&] { ASSERT_TRUE(view->gradientState().isOpen()); });
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(redo());
    onRender([&] { EXPECT_FALSE(view->gradientState().isOpen()); });
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    EXPECT_TRUE(snapshot() == committed);
    // The dropped gradient is not committed later by anything.
    chooseGradientTool();
    drainIo();
    EXPECT_TRUE(snapshot() == committed);
}

} // namespace
