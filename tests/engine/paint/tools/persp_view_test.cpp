// The perspective guides in a real view: a stroke drawn with pointer events
// while two-point guides are shown with assist on is recorded and painted on
// the guide line; the guides appear in the frame; a saved draft brings them
// back.
#include "tools_fixture.h"

#include "AssistLineModule.h"
#include "AssistLineParams.h"
#include "DrawInfo.h"
#include "DrawModel.pb.h"

#include <QFile>

#include <cmath>
#include <ostream>

namespace {

using tools_test::ToolsUndoTest;

class PerspViewTest : public ToolsUndoTest {
protected:
    AssistLineModule* guides() { return view->assistLineModule.get(); }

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
    // The frame's colour at a canvas position, through the view transform.
    QRgb frameAt(const QImage& frame, float cx, float cy)
    {
        OrvPoint v;
        onRender([&] { v = view->context->viewTransform->canvasToView(cx, cy); });
        const qreal dpr = frame.devicePixelRatio();
        return frame.pixel(int(std::floor(v.x * dpr)), int(std::floor(v.y * dpr)));
    }
};

TEST_F(PerspViewTest, AStrokeTowardsAVanishingPointIsLaidOnItsLine)
{
    ASSERT_NE(guides(), nullptr);
    const OrvPoint start(2, 2);
    const OrvPoint vanishing(60, 40);
    float farCanvas = 0;
    onRender([&] {
        AssistLineParams p;
        p.type = AssistLineModule::TwoPoint;
        p.openAssist = true;
        guides()->setParams(&p);
        guides()->points[1].canvasPt = OrvPoint(-40, 12);
        guides()->points[2].canvasPt = vanishing;
        guides()->changeState(true, true);
        farCanvas = guides()->snapDistance / view->context->viewTransform->getScale();
    });
    const std::vector<uint32_t> before = layerPixels();

    // Straight for the first stretch, where the line is chosen, then
    // wobbling 4 pixels either side of it.
    const double len = std::hypot(vanishing.x - start.x, vanishing.y - start.y);
    const float ux = float((vanishing.x - start.x) / len), uy = float((vanishing.y - start.y) / len);
    const float nx = -uy, ny = ux;
    onRender([&] {
        send(ORV_ACTION_PRESS, start.x, start.y, 0.6f);
        for (int i = 1; i <= 16; ++i) {
            const float along = 2.0f * float(i);
            const float wobble = along > 1.5f * farCanvas ? (i % 2 ? 4.0f : -4.0f) : 0.0f;
            send(ORV_ACTION_MOVE, start.x + ux * along + nx * wobble, start.y + uy * along + ny * wobble, 0.6f);
        }
        send(ORV_ACTION_RELEASE, start.x + ux * 32, start.y + uy * 32, 0.6f);
    });
    drainIo();

    const DrawLine line = newestLine();
    EXPECT_TRUE(line.has_persplineinfo());
    ASSERT_GE(line.points_size(), 17);
    for (const DrawPoint& p : line.points()) {
        const float off = (p.x() - start.x) * nx + (p.y() - start.y) * ny;
        EXPECT_NEAR(off, 0.0f, 0.05f) << p.x() << "," << p.y();
    }

    // The paint follows the line: nothing changed well away from it, and
    // the line itself is painted where the layer takes paint (the picture).
    const std::vector<uint32_t> after = layerPixels();
    int changedAway = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const float off = std::fabs((x + 0.5f - start.x) * nx + (y + 0.5f - start.y) * ny);
            if (off >= 5.0f && before[size_t(y * kW + x)] != after[size_t(y * kW + x)])
                ++changedAway;
        }
    }
    EXPECT_EQ(changedAway, 0);
    for (float along : {6.0f, 12.0f, 18.0f}) {
        const int x = int(start.x + ux * along), y = int(start.y + uy * along);
        EXPECT_NE(before[size_t(y * kW + x)], after[size_t(y * kW + x)]) << along;
    }
}

TEST_F(PerspViewTest, ShownGuidesAppearInTheFrame)
{
    ASSERT_NE(guides(), nullptr);
    struct Case {
        const char* name;
        AssistLineParams params;
        OrvPoint onGuide;
        OrvPoint offGuide;
    };
    AssistLineParams grid;
    grid.type = AssistLineModule::Grid;
    grid.gridSize = 4;
    grid.gridThick = 2;
    grid.gridColor = 0x0000FFu;
    grid.gridAlpha = 1;
    AssistLineParams onePoint;
    onePoint.type = AssistLineModule::OnePoint;
    onePoint.onePtColor = 0x0000FFu;
    onePoint.onePtAlpha = 1;
    const Case cases[] = {
        // Lines every 4 pixels through the centre (16, 12).
        {"square grid", grid, {16, 2.5f}, {18, 2.5f}},
        // The horizon through the point (16, 12); halfway between two rays.
        {"one point kept", onePoint, {4, 12}, {4, 12 + 12 * std::tan(3.75f * 3.14159265f / 180)}},
    };
    for (const Case& c : cases) {
        onRender([&] { guides()->changeState(false, false); });
        const QImage without = grab();
        onRender([&] {
            guides()->setParams(&c.params);
            guides()->setParams(&c.params); // the first call gives a point its own colour
            guides()->changeState(true, true);
        });
        const QImage with = grab();
        const QRgb on = frameAt(with, c.onGuide.x, c.onGuide.y);
        EXPECT_NE(on, frameAt(without, c.onGuide.x, c.onGuide.y)) << c.name;
        EXPECT_GT(qBlue(on), 200) << c.name;
        EXPECT_LT(qRed(on), 60) << c.name;
        EXPECT_EQ(frameAt(with, c.offGuide.x, c.offGuide.y), frameAt(without, c.offGuide.x, c.offGuide.y)) << c.name;
    }
    // Hidden (the colour picker is the tool), nothing is drawn.
    onRender([&] { guides()->changeState(false, false); });
    const QImage off = grab();
    onRender([&] {
        guides()->changeState(true, true);
        guides()->setHidden(true);
    });
    EXPECT_EQ(frameAt(grab(), 4, 12), frameAt(off, 4, 12));
}

TEST_F(PerspViewTest, SavedDraftBringsTheGuidesBack)
{
    ASSERT_NE(guides(), nullptr);
    PerspInfo saved;
    onRender([&] {
        AssistLineParams iso;
        iso.type = AssistLineModule::Isometric;
        iso.isometricSize = 7;
        iso.isometricSizeUnit = 2;
        iso.isometricColor = 0x336699u;
        iso.isometricAlpha = 0.5f;
        guides()->setParams(&iso);
        guides()->isometric.radian = 0.3f;
        AssistLineParams two;
        two.type = AssistLineModule::TwoPoint;
        guides()->setParams(&two);
        guides()->points[1].canvasPt = OrvPoint(-12, 7);
        guides()->points[2].canvasPt = OrvPoint(50, 9);
        guides()->changeState(true, true);
        guides()->updateViewPositions();
        guides()->updateUnitRadians(-1);
        guides()->toPerspInfo(&saved);
    });
    draft->paintContext = view->context;
    std::unique_ptr<SaveStorageData> ssd;
    onRender([&] { ssd = draft->buildSaveStorageData(0, {}, {}, nullptr, nullptr, nullptr, nullptr, false, false); });
    ASSERT_TRUE(ssd);
    draft->save(ssd.get());
    draft->paintContext = nullptr;

    // Reopening reads the personal record from the folder.
    QFile file(draft->getFilePath(QStringLiteral("personal.dat")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    PersonalInfo reread;
    ASSERT_TRUE(reread.ParseFromString(file.readAll().toStdString()));
    {
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        draft->personalInfo = reread;
    }
    std::shared_ptr<AssistLineModule> used = view->assistLineModule;
    onRender([&] {
        // A fresh module in the view, as after opening the draft anew.
        view->assistLineModule = std::make_shared<AssistLineModule>(view->context);
        view->context->params->assistLineModule = view->assistLineModule.get();
        view->restoreAssistLines();
    });
    AssistLineModule* g = guides();
    EXPECT_EQ(g->state, AssistLineModule::Shown);
    EXPECT_EQ(g->type, AssistLineModule::TwoPoint);
    EXPECT_FLOAT_EQ(g->points[1].canvasPt.x, -12);
    EXPECT_FLOAT_EQ(g->points[2].canvasPt.y, 9);
    EXPECT_FALSE(g->points[1].inCanvas);
    EXPECT_FLOAT_EQ(g->isometric.radian, 0.3f);
    EXPECT_EQ(g->isometric.size, 7);
    EXPECT_EQ(g->isometric.sizeUnit, QStringLiteral("mm"));
    EXPECT_EQ(g->isometric.color, 0x80336699u);
    PerspInfo again;
    onRender([&] { g->toPerspInfo(&again); });
    EXPECT_EQ(again.SerializeAsString(), saved.SerializeAsString());
}

} // namespace
