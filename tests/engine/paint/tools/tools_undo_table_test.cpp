// Every drawing tool's edit, made through a real view: it changes the canvas,
// it is recorded as one step, undo gives back every layer and the selection
// byte for byte, and redo gives back the edit byte for byte.
#include "AssistLineModule.h"
#include "AssistLineParams.h"
#include "CanvasSizeChangeRet.h"
#include "GradientModule.h"
#include "ShapeModule.h"
#include "tools_fixture.h"

#include <QImage>

#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

using orv::test::patternImage;
using tools_test::ToolsUndoTest;

struct ToolRow {
    const char* name;
    std::function<void(ToolsUndoTest&)> setup; // not recorded
    std::function<void(ToolsUndoTest&)> edit;  // one recorded step
};

void PrintTo(const ToolRow& r, std::ostream* os) { *os << r.name; }

using T = ToolsUndoTest;

const ToolRow kToolRows[] = {
    {"smoothed_brush_stroke",
     [](T& t) { t.onRender([&] { t.view->setLineSmoothInGLThread(0.6f); }); },
     [](T& t) { t.drag(3, 4, 27, 19, 14); }},
    {"unsmoothed_brush_stroke",
     [](T& t) { t.onRender([&] { t.view->setLineSmoothInGLThread(0.0f); }); },
     [](T& t) { t.drag(4, 20, 28, 6, 10); }},
    {"paint_bucket_on_the_picture",
     [](T& t) { t.onRender([&] { t.view->currentToolId = TOOL_ID_Pot; t.view->paintPotSettings.tolerance = 30; }); },
     [](T& t) { t.drag(25, 20, 25, 20, 0); }},
    {"paint_bucket_clipped_to_a_selection",
     [](T& t) {
         ASSERT_TRUE(t.selectRect({{2, 2}, {12, 18}}, false));
         t.onRender([&] { t.view->currentToolId = TOOL_ID_Pot; });
     },
     [](T& t) { t.drag(3, 3, 3, 3, 0); }},
    {"selection_rectangle",
     nullptr,
     [](T& t) { ASSERT_TRUE(t.selectRect({{4, 3}, {14, 11}}, true)); }},
    {"layer_content_quarter_turn",
     nullptr,
     [](T& t) {
         t.onRender([&] {
             ASSERT_TRUE(t.view->beginDeformLayerContent());
             ImgDeformation* d = t.view->mDeformController->currentDeformation();
             ASSERT_NE(d, nullptr);
             const double cx = 13, cy = 10;
             for (QPointF* p : d->points) {
                 const double dx = p->x() - cx, dy = p->y() - cy;
                 *p = QPointF(cx - dy, cy + dx);
             }
             t.view->endPlacePhoto(true, {});
         });
     }},
    {"placed_image",
     nullptr,
     [](T& t) {
         QImage image = patternImage(10, 8);
         t.onRender([&] {
             t.view->beginPlacePhoto(&image, 0, false, false);
             ASSERT_NE(t.view->mDeformController, nullptr);
             t.view->endPlacePhoto(true, {});
         });
     }},
    {"selection_brush_stroke",
     [](T& t) { t.enterSelectionBrush(); },
     [](T& t) { t.drag(4, 6, 26, 16, 12); }},
    {"selection_brush_erasing",
     [](T& t) {
         ASSERT_TRUE(t.selectRect({{2, 2}, {30, 22}}, false));
         t.enterSelectionBrush();
         t.onRender([&] { t.brush.set_eraser(true); });
     },
     [](T& t) { t.drag(6, 12, 24, 12, 10); }},
    {"liquefy_push_committed",
     [](T& t) {
         t.onRender([&] {
             // A draft of the current kind: the liquefy grid holds half floats.
             t.view->context->params->createVer = 60;
             t.view->addRenderAssist(0, QStringLiteral("canvas"), 0);
             t.view->currentToolId = TOOL_ID_Liquefy;
             t.view->applyLiquidParams(2, 0.4f, 1.0f, false, false);
             t.view->liquefyBegin({}, 0, t.view->liquidVer, false, 0.0f);
         });
     },
     [](T& t) {
         t.onRender([&] {
             const auto send = [&](int action, float x, float y) {
                 OrvTouchEvent* e = orv::test::penEventAt(t.view, action, x, y, 0.5f);
                 QList<OrvEvent*> list{e};
                 t.view->handleOneTouchEventInGLThread(list, 0);
                 delete e;
             };
             send(ORV_ACTION_PRESS, 3, 10);
             for (int i = 1; i <= 16; ++i)
                 send(ORV_ACTION_MOVE, 3 + 22.0f * float(i) / 16, 10);
             send(ORV_ACTION_RELEASE, 25, 10);
             t.view->liquefyEnd(nullptr, 0, 0, false, true, true);
         });
     }},
    {"placed_image_into_a_new_layer",
     nullptr,
     [](T& t) {
         QImage image = patternImage(12, 9);
         t.onRender([&] {
             t.view->beginPlacePhoto(&image, 0, false, true);
             ASSERT_NE(t.view->mDeformController, nullptr);
             for (QPointF* p : t.view->mDeformController->currentDeformation()->points)
                 *p = QPointF(p->x() * 0.5 + 4, p->y() * 0.5 + 3);
             t.view->endPlacePhoto(true, {});
         });
     }},
    {"placed_image_kept_size_into_a_new_layer",
     nullptr,
     [](T& t) {
         QImage image = patternImage(7, 5);
         t.onRender([&] {
             t.view->beginPlacePhoto(&image, 1, false, true);
             ASSERT_NE(t.view->mDeformController, nullptr);
             t.view->endPlacePhoto(true, {});
         });
     }},
    {"paint_bucket_into_the_layer_mask",
     [](T& t) {
         t.onRender([&] {
             Layer* layer = t.layer->layer;
             ASSERT_TRUE(layer->createMask());
             layer->setMaskEditing(true);
             // Hidden left half, shown right half; GL rows of 32 bytes.
             QByteArray mask(32 * 24, char(0));
             for (int row = 0; row < 24; ++row)
                 std::fill(mask.data() + row * 32 + 16, mask.data() + row * 32 + 32, char(255));
             ASSERT_TRUE(layer->maskCanvas->setTextureData(mask.constData(), mask.size(), 0, 0, 32, 24));
             t.view->currentToolId = TOOL_ID_Pot;
             PaintEngine::getInstance()->potFillAlpha = 0.5f;
         });
     },
     [](T& t) { t.drag(4, 10, 4, 10, 0); }},
    {"paint_bucket_revealed",
     nullptr,
     [](T& t) {
         t.onRender([&] {
             OrvTouchEvent press, release;
             for (OrvTouchEvent* e : {&press, &release}) {
                 e->pointCount = 1;
                 const OrvPoint v = t.view->context->viewTransform->canvasToView(25.5f, 20.5f);
                 e->points[0].x = v.x;
                 e->points[0].y = v.y;
                 e->points[0].pressure = 1.0f;
             }
             press.action = ORV_ACTION_PRESS;
             release.action = ORV_ACTION_RELEASE;
             t.view->handlePaintPot(&press, true);
             t.view->handlePaintPot(&release, true);
             EXPECT_NE(t.view->potReveal, nullptr);
         });
         ASSERT_TRUE(QTest::qWaitFor([&] {
             bool done = false;
             t.onRender([&] { done = t.view->potReveal == nullptr; });
             return done;
         }, 20000));
     }},
    {"mirrored_brush_stroke",
     [](T& t) {
         t.onRender([&] {
             t.view->setLineSmoothInGLThread(0.0f);
             t.view->setMirrorParamsInGLThread(2, 0); // left-right about the canvas centre
             t.view->endMirrorInGLThread(true);
         });
     },
     [](T& t) { t.drag(4, 20, 12, 6, 10); }},
    {"gradient_fill_confirmed",
     [](T& t) { t.onRender([&] { t.view->currentToolId = TOOL_ID_GradientFill; }); },
     [](T& t) {
         t.drag(3, 20, 28, 20, 12);
         t.onRender([&] {
             // The confirm button, 100 view pixels beyond the line's end,
             // pressed and released through the dispatch.
             const ViewTransform* vt = t.view->context->viewTransform;
             const OrvPoint s = vt->canvasToView(3, 20), e = vt->canvasToView(28, 20);
             const float len = std::hypot(e.x - s.x, e.y - s.y);
             const OrvPoint c = vt->viewToCanvas(e.x + (e.x - s.x) / len * 100, e.y + (e.y - s.y) / len * 100);
             t.send(ORV_ACTION_PRESS, c.x, c.y, 0.5f);
             t.send(ORV_ACTION_RELEASE, c.x, c.y, 0.5f);
         });
     }},
    {"shape_rectangle_committed_by_a_tap_beside",
     [](T& t) {
         t.onRender([&] {
             ShapeModule* module = t.view->shapeModuleState();
             ASSERT_NE(module, nullptr);
             t.view->currentToolId = TOOL_ID_Shape;
             t.view->shapeToolChanged(TOOL_ID_Brush, TOOL_ID_Shape);
             module->setShapeParams(Rectangle, 6);
         });
     },
     [](T& t) {
         t.drag(8, 6, 24, 18, 8);
         t.drag(30.5f, 22.5f, 30.5f, 22.5f, 0);
     }},
    {"stroke_recognised_as_ellipse_then_submitted",
     [](T& t) {
         // The round test brush draws plain strokes, as the engine's rule
         // has it; the shape's commit then needs no copy of the layer.
         struct PlainLibrary : FakeBrushLibrary {
             bool needSmearRender(int brushType, const Brush*, bool, bool) override
             {
                 return brushType == DrawLine::BRU_SMEAR;
             }
         };
         static PlainLibrary plain;
         plain.firstOfType = t.brushes.firstOfType;
         engineServices().brushLibrary = [] { return &plain; };
     },
     [](T& t) {
         t.onRender([&] {
             // An ellipse drawn with the pen resting before the release.
             t.send(ORV_ACTION_PRESS, 26, 12, 0.6f);
             for (int i = 1; i <= 72; ++i) {
                 const double a = i * 2 * 3.14159265358979 / 72;
                 t.send(ORV_ACTION_MOVE, float(16 + 10 * std::cos(a)), float(12 + 7 * std::sin(a)), 0.6f);
             }
             t.view->onLine2Shape();
             ShapeModule* module = t.view->shapeModuleState();
             ASSERT_TRUE(module && module->fromOneLineShape);
             t.send(ORV_ACTION_RELEASE, 26, 12, 0.6f);
         });
         t.drag(30.5f, 22.5f, 30.5f, 22.5f, 0);
     }},
    {"radial_gradient_committed_on_leaving_the_tool",
     [](T& t) {
         t.onRender([&] {
             t.view->currentToolId = TOOL_ID_GradientFill;
             t.view->gradientState().setParams(GradientModule::Radial, GradientModule::SampleLayer, 0, 100, true);
         });
     },
     [](T& t) {
         t.drag(24, 20, 30, 14, 10);
         t.onRender([&] {
             t.view->currentToolId = TOOL_ID_Brush;
             t.view->submitOpenGradient();
         });
     }},
    {"polygon_shape_committed_on_leaving_the_tool",
     [](T& t) {
         t.onRender([&] {
             ShapeModule* module = t.view->shapeModuleState();
             ASSERT_NE(module, nullptr);
             t.view->currentToolId = TOOL_ID_Shape;
             t.view->shapeToolChanged(TOOL_ID_Brush, TOOL_ID_Shape);
             module->setShapeParams(Polygon, 5);
         });
     },
     [](T& t) {
         t.drag(16, 12, 26, 16, 8);
         t.onRender([&] {
             t.view->currentToolId = TOOL_ID_Brush;
             t.view->shapeToolChanged(TOOL_ID_Shape, TOOL_ID_Brush);
         });
     }},
    {"stroke_snapped_to_perspective_guides",
     [](T& t) {
         t.onRender([&] {
             AssistLineModule* guides = t.view->assistLineModule.get();
             ASSERT_NE(guides, nullptr);
             AssistLineParams p;
             p.type = AssistLineModule::TwoPoint;
             p.openAssist = true;
             guides->setParams(&p);
             guides->points[1].canvasPt = OrvPoint(-40, 12);
             guides->points[2].canvasPt = OrvPoint(70, 40);
             guides->changeState(true, true);
         });
     },
     [](T& t) { t.drag(3, 4, 27, 19, 14); }},
    // [tool rows]
};

class ToolEditsRun : public ToolsUndoTest, public ::testing::WithParamInterface<ToolRow> {
protected:
    // The pot's opacity is process-wide; a row that changes it must not leak.
    void SetUp() override
    {
        ToolsUndoTest::SetUp();
        potFillAlpha = PaintEngine::getInstance()->potFillAlpha.load();
    }
    void TearDown() override
    {
        PaintEngine::getInstance()->potFillAlpha = potFillAlpha;
        ToolsUndoTest::TearDown();
    }
    float potFillAlpha = 1.0f;
};

TEST_P(ToolEditsRun, RecordedAndUndoneAndRedoneByteForByte)
{
    const ToolRow& row = GetParam();
    if (row.setup)
        row.setup(*this);
    ASSERT_FALSE(HasFatalFailure());
    drainIo();
    const Snapshot before = snapshot();
    const size_t steps = undoCount();

    row.edit(*this);
    ASSERT_FALSE(HasFatalFailure());
    drainIo();
    const Snapshot after = snapshot();
    ASSERT_NE(after, before) << "the edit changed nothing";
    ASSERT_EQ(undoCount(), steps + 1) << "the edit was not recorded as one step";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(undo());
        EXPECT_TRUE(snapshot() == before);
        ASSERT_TRUE(redo());
        EXPECT_TRUE(snapshot() == after);
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolEditsRun, ::testing::ValuesIn(kToolRows),
                         [](const ::testing::TestParamInfo<ToolRow>& info) { return std::string(info.param.name); });

// Render thread: a second layer "l2" above the picture's, with a block of
// its own drawn on it.
void addPaintedSecondLayer(T& t)
{
    NewLayerParams p;
    p.id = QStringLiteral("l2");
    LayerOrGroupItem* item = t.view->context->layerManager->createLayer(p);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(orv::test::fillPattern(item->layer->getCanvas(false), OrvRect(2, 3, 14, 20),
                                       [](int x, int y) { return 0xFF000000u | uint32_t(x * 9) << 16 | uint32_t(y * 7); }));
    item->layer->unionContentRect(OrvRect(2, 3, 14, 20), false);
}

LayerOrGroupItem* toolsRowItem(T& t, const char* id)
{
    return t.view->context->layerManager->getItemById(0, QString::fromLatin1(id), false);
}

// Edits of the layer panel and the canvas menus, each one recorded step.
const ToolRow kLayerEditRows[] = {
    {"delete_layer",
     [](T& t) { t.onRender([&] { addPaintedSecondLayer(t); }); },
     [](T& t) {
         t.onRender([&] { t.view->deleteLayer(0, 7, 0, nullptr, false, false, toolsRowItem(t, "l2"), true, true, true, true, 1); });
     }},
    {"delete_two_layers_at_once",
     [](T& t) {
         t.onRender([&] {
             addPaintedSecondLayer(t);
             NewLayerParams p;
             p.id = QStringLiteral("l3");
             ASSERT_NE(t.view->context->layerManager->createLayer(p), nullptr);
             t.view->context->layerManager->setActiveItem(0, toolsRowItem(t, "l2"));
         });
     },
     [](T& t) {
         t.onRender([&] {
             t.view->deleteMultiItems(0, 7, 0, {toolsRowItem(t, "l2"), toolsRowItem(t, "l3")}, true, true, true, 1);
         });
     }},
    {"clear_layer",
     nullptr,
     [](T& t) { t.onRender([&] { t.view->clearLayer(0, 7, 0, t.layer->layer, true, true, true); }); }},
    {"merge_layer_down",
     [](T& t) { t.onRender([&] { addPaintedSecondLayer(t); }); },
     [](T& t) {
         t.onRender([&] {
             t.view->mergeLayerDown(0, 7, 0, nullptr, false, toolsRowItem(t, "l2")->layer, nullptr, 1, false, true, true,
                                    true, 1);
         });
     }},
    {"merge_selected_layers",
     [](T& t) {
         t.onRender([&] {
             addPaintedSecondLayer(t);
             t.view->context->layerManager->setActiveItem(0, toolsRowItem(t, "l2"));
         });
     },
     [](T& t) {
         t.onRender([&] { t.view->mergeItemsV2(0, 7, 0, {t.layer, toolsRowItem(t, "l2")}, true, true, true, 2); });
     }},
    {"layer_to_selection",
     nullptr,
     [](T& t) { t.onRender([&] { t.view->layerToSelectArea(t.layer->getId(), 0, 7, 0, true, true, false); }); }},
    {"clear_selection",
     [](T& t) { ASSERT_TRUE(t.selectRect({{4, 3}, {14, 11}}, false)); },
     [](T& t) { t.onRender([&] { t.view->clearSelectionArea(0, 7, false, true, true); }); }},
    {"canvas_resize",
     nullptr,
     [](T& t) {
         const CanvasSizeChangeRet c{32, 24, 40, 20, 4, 2, 28, 18, 8, 0, false};
         t.onRender([&] { t.view->changeCanvasSize(0, 0, c, true, false, false); });
     }},
    {"selection_rectangle_replacing_the_selection",
     [](T& t) { ASSERT_TRUE(t.selectRect({{2, 2}, {10, 9}}, false)); },
     [](T& t) { t.selectRect({{6, 5}, {20, 16}}, true); }},
    {"layer_mask_cleared",
     [](T& t) {
         t.onRender([&] {
             Layer* layer = t.layer->layer;
             ASSERT_TRUE(layer->createMask());
             // Hidden top half, shown bottom half; GL rows of 32 bytes.
             QByteArray mask(32 * 24, char(0));
             std::fill(mask.data(), mask.data() + 32 * 12, char(255));
             ASSERT_TRUE(layer->maskCanvas->setTextureData(mask.constData(), mask.size(), 0, 0, 32, 24));
             layer->maskCanvas->setContentRect(OrvRect(0, 12, 32, 24), true);
         });
     },
     [](T& t) { t.onRender([&] { t.view->clearLayerMask(0, 7, 0, t.layer->getId(), 1, true); }); }},
};

// The rows of both tables with these names.
std::vector<ToolRow> rowsNamed(std::initializer_list<const char*> names)
{
    std::vector<ToolRow> rows;
    for (const char* name : names) {
        for (const ToolRow& r : kToolRows) {
            if (std::string(r.name) == name)
                rows.push_back(r);
        }
        for (const ToolRow& r : kLayerEditRows) {
            if (std::string(r.name) == name)
                rows.push_back(r);
        }
    }
    if (rows.size() != names.size())
        throw std::logic_error("a named row is missing from the tables");
    return rows;
}

INSTANTIATE_TEST_SUITE_P(LayerEdits, ToolEditsRun,
                         ::testing::ValuesIn(rowsNamed({"delete_layer", "delete_two_layers_at_once", "clear_layer",
                                                        "layer_to_selection", "clear_selection",
                                                        "selection_rectangle_replacing_the_selection"})),
                         [](const ::testing::TestParamInfo<ToolRow>& info) { return std::string(info.param.name); });

class UndoDataRefused : public ToolEditsRun {};

// An edit whose undo data cannot be written is refused the same way by every
// tool: the canvas and the layer tree stay as they were, no step is filed and
// the user is told.
TEST_P(UndoDataRefused, AnEditWhoseUndoDataCannotBeWrittenIsRefused)
{
    const ToolRow& row = GetParam();
    if (row.setup)
        row.setup(*this);
    ASSERT_FALSE(HasFatalFailure());
    drainIo();
    const Snapshot before = snapshot();
    const size_t steps = undoCount();
    const int toastsBefore = callback.toasts().size();
    const int itemsBefore = itemCount();

    // From here the auto-save manager refuses every write.
    onRender([&] { view->context->autoSaveManager->stop(); });
    row.edit(*this);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(snapshot() == before) << "the canvas changed";
    EXPECT_EQ(itemCount(), itemsBefore) << "the layer tree changed";
    EXPECT_EQ(undoCount(), steps);
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.toasts().size() > toastsBefore; }, 20000));
    EXPECT_EQ(callback.toasts().last(), QStringLiteral("撤销数据写入失败, 操作已取消"));

    // A fresh manager for the fixture's end; the stopped one runs nothing more.
    replaceSaver();
}

INSTANTIATE_TEST_SUITE_P(
    Tools, UndoDataRefused,
    ::testing::ValuesIn(rowsNamed(
        {"layer_content_quarter_turn", "placed_image", "liquefy_push_committed", "gradient_fill_confirmed",
         "radial_gradient_committed_on_leaving_the_tool", "unsmoothed_brush_stroke", "mirrored_brush_stroke",
         "paint_bucket_on_the_picture", "paint_bucket_into_the_layer_mask", "selection_brush_stroke",
         "selection_rectangle_replacing_the_selection", "delete_layer", "delete_two_layers_at_once", "clear_layer",
         "merge_layer_down", "merge_selected_layers", "layer_to_selection", "clear_selection", "canvas_resize",
         "layer_mask_cleared"})),
    [](const ::testing::TestParamInfo<ToolRow>& info) { return std::string(info.param.name); });

} // namespace
