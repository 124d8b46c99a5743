// The free transform of selected content in a real view: cut and copy into
// a new layer or in place, moved and untouched, on one and on two layers;
// the pixels read back against a model of the move, and each commit undone
// and redone byte for byte together with the clear of its selection.
#include "undo_fixture.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "DeformController.h"
#include "GLTexture.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "PaintParams.h"
#include "PaintContext.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <vector>

using orv::test::channelDiff;
using orv::test::UndoViewTest;

namespace {

// Opaque, and every pixel differs from its neighbours.
uint32_t patternAt(int x, int y, int seed)
{
    return 0xFF000000u | uint32_t((x * 29 + seed * 71) % 256) << 16 | uint32_t((y * 37 + seed * 13) % 256) << 8
        | uint32_t(0x40 + seed * 50);
}

// A canvas-sized ARGB image, rows top-down.
using Image = std::vector<uint32_t>;

struct MoveCase {
    const char* name;
    bool copy;
    bool newLayer; // the single layer's result goes into a new layer
    int dx, dy;    // whole pixels, canvas y down
};

std::ostream& operator<<(std::ostream& out, const MoveCase& c) { return out << c.name; }

class SelectionTransformTest : public UndoViewTest {
public:
    // The table's cases reach the fixture through these.
    using UndoViewTest::layer;
    using UndoViewTest::onRender;
    using UndoViewTest::view;

protected:
    // The selected block, canvas pixels (y down).
    static constexpr int kL = 4, kT = 3, kR = 12, kB = 9;

    void SetUp() override
    {
        UndoViewTest::SetUp();
        onRender([&] {
            PaintContext* c = view->context;
            c->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0, 0);
            c->layerManager->setActiveItem(0, layer);
            fillPattern(layer, 0);
            ASSERT_TRUE(view->applySelectionShape(0, 0, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace,
                                                  {QPointF(kL, kT), QPointF(kR, kB)}, 0, false, false));
        });
    }

    // Must run on the render thread.
    static void fillPattern(LayerOrGroupItem* item, int seed)
    {
        OrvCanvas* canvas = item->layer->getCanvas(false);
        QByteArray px(canvas->getDataSize(nullptr), Qt::Uninitialized);
        auto* bytes = reinterpret_cast<uint8_t*>(px.data());
        // GL rows: the first row is the canvas's bottom line; bytes R, G, B, A.
        for (int row = 0; row < kH; ++row) {
            for (int x = 0; x < kW; ++x) {
                const uint32_t argb = patternAt(x, kH - 1 - row, seed);
                uint8_t* p = bytes + (row * kW + x) * 4;
                p[0] = uint8_t(argb >> 16), p[1] = uint8_t(argb >> 8), p[2] = uint8_t(argb), p[3] = uint8_t(argb >> 24);
            }
        }
        ASSERT_TRUE(canvas->setRectData(px.constData(), px.size(), nullptr));
        item->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
    }

    static Image imageOf(OrvCanvas* canvas)
    {
        QByteArray px(canvas->getDataSize(nullptr), Qt::Uninitialized);
        EXPECT_TRUE(canvas->getRectData(px.data(), px.size(), nullptr));
        const auto* bytes = reinterpret_cast<const uint8_t*>(px.constData());
        Image out(size_t(kW * kH));
        for (int row = 0; row < kH; ++row) {
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = bytes + (row * kW + x) * 4;
                out[size_t((kH - 1 - row) * kW + x)] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16
                    | uint32_t(p[1]) << 8 | p[2];
            }
        }
        return out;
    }

    Image imageOfItem(const QString& id)
    {
        Image out;
        onRender([&] {
            LayerOrGroupItem* item = view->context->layerManager->getItemById(0, id, true);
            ASSERT_TRUE(item && item->layer);
            out = imageOf(item->layer->getCanvas(false));
        });
        return out;
    }

    QByteArray bytesOf(const QString& id)
    {
        QByteArray out;
        onRender([&] {
            LayerOrGroupItem* item = view->context->layerManager->getItemById(0, id, true);
            if (!item || !item->layer)
                return;
            OrvCanvas* canvas = item->layer->getCanvas(false);
            out.resize(canvas->getDataSize(nullptr));
            EXPECT_TRUE(canvas->getRectData(out.data(), out.size(), nullptr));
        });
        return out;
    }

    QStringList itemIds()
    {
        QStringList ids;
        onRender([&] {
            for (LayerOrGroupItem* item : view->context->layerManager->getItems(0, true))
                ids << item->getId();
        });
        return ids;
    }

    OrvRect selectionBounds()
    {
        OrvRect r;
        onRender([&] { r = view->getRenderAssist(0)->selectionBounds; });
        return r;
    }

    std::vector<ActionFragment*> undoList()
    {
        std::vector<ActionFragment*> out;
        onRender([&] {
            if (const KeyActionLists* lists = manager->listsOf(0))
                out = lists->undo;
        });
        return out;
    }

    // Opens the transform, moves it by whole pixels and commits; true when
    // the transform opened.
    bool moveSelection(bool copy, bool newLayer, int dx, int dy)
    {
        bool open = false;
        onRender([&] {
            open = view->beginDeformSelection(copy);
            if (!open)
                return;
            EXPECT_EQ(view->mEditState, 5);
            EXPECT_EQ(view->mDeformContentType, 3);
            EXPECT_EQ(view->getRenderAssist(0)->deformKind, 3);
            view->mDeformToNewLayer = newLayer;
            for (QPointF* p : view->mDeformController->currentDeformation()->points)
                *p += QPointF(dx, dy);
            view->mDeformController->refreshMesh();
            view->endPlacePhoto(true, {});
            EXPECT_FALSE(view->mDeformController);
            EXPECT_EQ(view->mEditState, 0);
            EXPECT_EQ(view->mDeformContentType, 2);
        });
        return open;
    }

    static bool inBlock(int x, int y) { return x >= kL && x < kR && y >= kT && y < kB; }

    // What a layer of the given seed looks like after the move: where the
    // selected block was (empty when cut), with the block over it at its
    // new place when the move stays in the layer.
    static Image expectedSource(int seed, bool cut, bool inPlace, int dx, int dy)
    {
        Image out(size_t(kW * kH));
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                uint32_t v = patternAt(x, y, seed);
                if (cut && inBlock(x, y))
                    v = 0;
                if (inPlace && inBlock(x - dx, y - dy))
                    v = patternAt(x - dx, y - dy, seed);
                out[size_t(y * kW + x)] = v;
            }
        }
        return out;
    }
    static Image expectedNewLayer(int dx, int dy)
    {
        Image out(size_t(kW * kH), 0u);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (inBlock(x - dx, y - dy))
                    out[size_t(y * kW + x)] = patternAt(x - dx, y - dy, 0);
            }
        }
        return out;
    }

    // Worst channel difference and where it is, for a readable failure.
    static testing::AssertionResult matches(const Image& actual, const Image& expected, int tolerance)
    {
        for (int i = 0; i < kW * kH; ++i) {
            if (channelDiff(actual[size_t(i)], expected[size_t(i)]) > tolerance)
                return testing::AssertionFailure() << "pixel (" << i % kW << ", " << i / kW << ") is " << std::hex
                                                   << actual[size_t(i)] << ", expected " << expected[size_t(i)];
        }
        return testing::AssertionSuccess();
    }
};

class SelectionMoveTable : public SelectionTransformTest, public testing::WithParamInterface<MoveCase> {};

} // namespace

TEST_P(SelectionMoveTable, PixelsLandWhereExpectedAndUndoRedoByteForByte)
{
    const MoveCase c = GetParam();
    const QStringList idsBefore = itemIds();
    const QByteArray sourceBefore = bytesOf(QStringLiteral("l1"));
    ASSERT_TRUE(moveSelection(c.copy, c.newLayer, c.dx, c.dy));

    const QStringList idsAfter = itemIds();
    ASSERT_EQ(idsAfter.size(), idsBefore.size() + (c.newLayer ? 1 : 0));
    EXPECT_TRUE(matches(imageOfItem(QStringLiteral("l1")),
                        expectedSource(0, !c.copy, !c.newLayer, c.dx, c.dy), 2));
    QString made;
    for (const QString& id : idsAfter) {
        if (!idsBefore.contains(id))
            made = id;
    }
    if (c.newLayer) {
        ASSERT_FALSE(made.isEmpty());
        EXPECT_TRUE(matches(imageOfItem(made), expectedNewLayer(c.dx, c.dy), 2));
    }
    // The transform and the clear of its selection, as two steps.
    const std::vector<ActionFragment*> steps = undoList();
    ASSERT_EQ(steps.size(), 2u);
    onRender([&] {
        LayerSelectionDeformation move;
        ASSERT_TRUE(steps[0]->visitAction([&](const google::protobuf::Any& a) { return a.UnpackTo(&move); }));
        EXPECT_EQ(move.copy(), c.copy);
        EXPECT_TRUE(move.doubleredo());
        EXPECT_EQ(move.moveparams().newlayer(), c.newLayer);
        ClearSelectionArea clear;
        ASSERT_TRUE(steps[1]->visitAction([&](const google::protobuf::Any& a) { return a.UnpackTo(&clear); }));
        EXPECT_TRUE(clear.doubleundo());
        EXPECT_EQ(clear.oldleft(), kL);
        EXPECT_EQ(clear.oldbottom(), kB);
    });
    EXPECT_TRUE(selectionBounds().isEmpty());
    const QByteArray sourceAfter = bytesOf(QStringLiteral("l1"));
    const QByteArray madeAfter = c.newLayer ? bytesOf(made) : QByteArray();

    for (int round = 0; round < 2; ++round) {
        // One undo takes both steps back.
        ASSERT_TRUE(undo());
        ASSERT_TRUE(waitForStepsRun());
        EXPECT_EQ(itemIds(), idsBefore);
        EXPECT_EQ(bytesOf(QStringLiteral("l1")), sourceBefore);
        const OrvRect restored = selectionBounds();
        EXPECT_EQ(restored.left, kL);
        EXPECT_EQ(restored.top, kT);
        EXPECT_EQ(restored.right, kR);
        EXPECT_EQ(restored.bottom, kB);
        EXPECT_EQ(undoList().size(), 0u);

        // One redo puts both back.
        ASSERT_TRUE(redo());
        ASSERT_TRUE(waitForStepsRun());
        EXPECT_EQ(itemIds(), idsAfter);
        EXPECT_EQ(bytesOf(QStringLiteral("l1")), sourceAfter);
        if (c.newLayer) {
            EXPECT_EQ(bytesOf(made), madeAfter);
        }
        EXPECT_TRUE(selectionBounds().isEmpty());
        EXPECT_EQ(undoList().size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(SelectionMoves, SelectionMoveTable,
                         testing::Values(MoveCase{"CutToNewLayerUntouched", false, true, 0, 0},
                                         MoveCase{"CopyToNewLayerUntouched", true, true, 0, 0},
                                         MoveCase{"CutToNewLayerMoved", false, true, 5, 4},
                                         MoveCase{"CopyToNewLayerMoved", true, true, -3, 6},
                                         MoveCase{"CutInPlaceMoved", false, false, 5, 4},
                                         MoveCase{"CopyInPlaceMoved", true, false, 7, -2},
                                         MoveCase{"CutInPlacePartlyOffCanvas", false, false, 24, 18}),
                         [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(SelectionTransformTest, UntouchedInPlaceCommitLeavesTheLayerAndSelectionAsTheyWere)
{
    for (bool copy : {false, true}) {
        const QByteArray before = bytesOf(QStringLiteral("l1"));
        ASSERT_TRUE(moveSelection(copy, false, 0, 0));
        EXPECT_EQ(bytesOf(QStringLiteral("l1")), before);
        EXPECT_EQ(itemIds(), QStringList{QStringLiteral("l1")});
        EXPECT_EQ(undoList().size(), 0u);
        EXPECT_FALSE(selectionBounds().isEmpty());
    }
}

TEST_F(SelectionTransformTest, TwoLayersMoveInPlaceAsOneStep)
{
    onRender([&] {
        NewLayerParams p;
        p.id = QStringLiteral("l2");
        LayerOrGroupItem* second = view->context->layerManager->createLayer(p);
        ASSERT_NE(second, nullptr);
        fillPattern(second, 1);
        second->setIsSelected(true);
        layer->setIsSelected(true);
    });
    const QByteArray before1 = bytesOf(QStringLiteral("l1"));
    const QByteArray before2 = bytesOf(QStringLiteral("l2"));
    bool toNewLayer = true;
    onRender([&] {
        ASSERT_TRUE(view->beginDeformSelection(false));
        toNewLayer = view->mDeformToNewLayer;
        EXPECT_EQ(view->mDeformItems.size(), 2);
        for (QPointF* p : view->mDeformController->currentDeformation()->points)
            *p += QPointF(3, 2);
        view->mDeformController->refreshMesh();
        view->endPlacePhoto(true, {});
    });
    EXPECT_FALSE(toNewLayer);
    EXPECT_EQ(itemIds().size(), 2);
    EXPECT_TRUE(matches(imageOfItem(QStringLiteral("l1")), expectedSource(0, true, true, 3, 2), 2));
    EXPECT_TRUE(matches(imageOfItem(QStringLiteral("l2")), expectedSource(1, true, true, 3, 2), 2));
    const std::vector<ActionFragment*> steps = undoList();
    ASSERT_EQ(steps.size(), 2u);
    onRender([&] {
        MultiLayersSelectionDeformation move;
        ASSERT_TRUE(steps[0]->visitAction([&](const google::protobuf::Any& a) { return a.UnpackTo(&move); }));
        EXPECT_EQ(move.moveparams_size(), 2);
        EXPECT_FALSE(move.copy());
        EXPECT_TRUE(move.doubleredo());
    });
    const QByteArray after1 = bytesOf(QStringLiteral("l1"));
    const QByteArray after2 = bytesOf(QStringLiteral("l2"));

    ASSERT_TRUE(undo());
    ASSERT_TRUE(waitForStepsRun());
    EXPECT_EQ(bytesOf(QStringLiteral("l1")), before1);
    EXPECT_EQ(bytesOf(QStringLiteral("l2")), before2);
    EXPECT_FALSE(selectionBounds().isEmpty());
    ASSERT_TRUE(redo());
    ASSERT_TRUE(waitForStepsRun());
    EXPECT_EQ(bytesOf(QStringLiteral("l1")), after1);
    EXPECT_EQ(bytesOf(QStringLiteral("l2")), after2);
    EXPECT_TRUE(selectionBounds().isEmpty());
}

TEST_F(SelectionTransformTest, CancelledTransformChangesNothing)
{
    const QByteArray before = bytesOf(QStringLiteral("l1"));
    onRender([&] {
        ASSERT_TRUE(view->beginDeformSelection(false));
        for (QPointF* p : view->mDeformController->currentDeformation()->points)
            *p += QPointF(5, 4);
        view->endPlacePhoto(false, {});
        EXPECT_FALSE(view->mDeformController);
    });
    EXPECT_EQ(bytesOf(QStringLiteral("l1")), before);
    EXPECT_EQ(itemIds(), QStringList{QStringLiteral("l1")});
    EXPECT_EQ(undoList().size(), 0u);
    EXPECT_FALSE(selectionBounds().isEmpty());
}

TEST_F(SelectionTransformTest, RefusalsOpenNoTransform)
{
    struct Refusal {
        const char* toast;
        std::function<void(SelectionTransformTest&)> arrange;
    };
    const Refusal refusals[] = {
        {"当前选择包含锁定项", [](SelectionTransformTest& t) { t.layer->setLock(true); }},
        {"没有选中内容",
         [](SelectionTransformTest& t) { t.view->clearSelectionArea(0, 0, false, false, false); }},
        {"没有选中图层",
         [](SelectionTransformTest& t) {
             // An empty group without a mask holds nothing to transform.
             NewGroupParams p;
             p.id = QStringLiteral("g1");
             LayerOrGroupItem* group = t.view->context->layerManager->createGroup(p);
             ASSERT_NE(group, nullptr);
             t.view->context->layerManager->setActiveItem(0, group);
         }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.toast);
        bool open = true;
        onRender([&] {
            r.arrange(*this);
            open = view->beginDeformSelection(false);
            EXPECT_FALSE(view->mDeformController);
            EXPECT_EQ(view->mEditState, 0);
            EXPECT_NE(view->currentToolId, int(TOOL_ID_Deform_Layer));
        });
        EXPECT_FALSE(open);
        EXPECT_TRUE(waitForToast(QString::fromUtf8(r.toast)));
    }
}

TEST_F(SelectionTransformTest, OpeningSwitchesToTheTransformTool)
{
    onRender([&] { ASSERT_TRUE(view->beginDeformSelection(true)); });
    int tool = 0;
    onRender([&] {
        tool = view->currentToolId;
        EXPECT_TRUE(view->mDeformCopy);
        EXPECT_FALSE(view->getRenderAssist(0)->deformCut);
        EXPECT_TRUE(view->mDeformToNewLayer);
        EXPECT_EQ(view->mDeformSource, view->selectionLift->texture);
        view->endPlacePhoto(false, {});
    });
    EXPECT_EQ(tool, int(TOOL_ID_Deform_Layer));
}

TEST_F(SelectionTransformTest, CompositionShowsTheOpenTransform)
{
    // The key composed into a fresh target without the background.
    auto compose = [&](Image& out) {
        onRender([&] {
            view->draftLoaded = true;
            PaintContext* c = view->context;
            std::unique_ptr<Layer> target(Layer::create(c, false));
            ASSERT_TRUE(target->resize(kW, kH, 0));
            target->clear();
            const bool bg = c->params->bgVisible;
            c->params->bgVisible = false;
            view->renderFrame(target.get(), nullptr);
            c->params->bgVisible = bg;
            out = imageOf(target->getCanvas(false));
        });
    };
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden layer" : "shown layer");
        onRender([&] {
            layer->layer->info.set_visible(!hidden);
            ASSERT_TRUE(view->beginDeformSelection(false));
            for (QPointF* p : view->mDeformController->currentDeformation()->points)
                *p += QPointF(5, 4);
            view->mDeformController->refreshMesh();
        });
        Image shown;
        compose(shown);
        // Cut and moved, while the layer itself is untouched: a hidden layer
        // being transformed alone still shows.
        EXPECT_TRUE(matches(shown, expectedSource(0, true, true, 5, 4), 2));
        EXPECT_TRUE(matches(imageOfItem(QStringLiteral("l1")), expectedSource(0, false, false, 0, 0), 0));

        onRender([&] { view->endPlacePhoto(false, {}); });
        Image after;
        compose(after);
        if (hidden)
            EXPECT_TRUE(matches(after, Image(size_t(kW * kH), 0u), 0));
        else
            EXPECT_TRUE(matches(after, expectedSource(0, false, false, 0, 0), 0));
    }
}

namespace {

// Alpha of every pixel of a canvas, rows top-down.
std::vector<uint8_t> alphaOf(OrvCanvas& canvas)
{
    const int w = canvas.width(), h = canvas.height();
    QByteArray px(canvas.getDataSize(nullptr), Qt::Uninitialized);
    EXPECT_TRUE(canvas.getRectData(px.data(), px.size(), nullptr));
    std::vector<uint8_t> out(size_t(w * h));
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x)
            out[size_t((h - 1 - row) * w + x)] = uint8_t(px[(row * w + x) * 4 + 3]);
    }
    return out;
}

} // namespace

TEST_F(SelectionTransformTest, AntsRunAlongTheSelectionEdgeAndGoWithIt)
{
    auto outline = [&] {
        std::vector<uint8_t> alpha;
        onRender([&] {
            auto target = std::make_unique<OrvCanvas>(view->context);
            ASSERT_TRUE(target->resize(kW, kH, 0));
            target->clear();
            ASSERT_TRUE(target->texture->bindFbo());
            view->drawSelectionOutline(true);
            alpha = alphaOf(*target);
        });
        return alpha;
    };
    const std::vector<uint8_t> drawn = outline();
    ASSERT_EQ(drawn.size(), size_t(kW * kH));
    auto at = [&](int x, int y) { return drawn[size_t(y * kW + x)]; };
    // The ring of pixels just outside the selected block, and nothing else.
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool ring = (!inBlock(x, y))
                && (inBlock(x - 1, y) || inBlock(x + 1, y) || inBlock(x, y - 1) || inBlock(x, y + 1));
            EXPECT_EQ(at(x, y), ring ? 255 : 0) << "at (" << x << ", " << y << ")";
        }
    }
    onRender([&] { view->clearSelectionArea(0, 0, false, false, false); });
    const std::vector<uint8_t> cleared = outline();
    EXPECT_EQ(std::count(cleared.begin(), cleared.end(), uint8_t(0)), kW * kH);
}

TEST_F(SelectionTransformTest, DragPreviewOutlinesTheShapeUntilHidden)
{
    struct Drag {
        int shape;
        QPointF onOutline; // a canvas point the outline passes through
        QPointF inside;    // a canvas point well inside, never drawn
    };
    const Drag drags[] = {
        {2, QPointF(8, 3), QPointF(8, 6)},
        {3, QPointF(8, 3), QPointF(8, 6)},
        {1, QPointF(8, 6), QPointF(8, 12)},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.shape);
        for (bool hidden : {false, true}) {
            std::vector<uint8_t> alpha;
            int w = 0, h = 0;
            OrvPoint on, in;
            onRender([&] {
                ViewTransform* vt = view->context->viewTransform;
                w = view->glWidth, h = view->glHeight;
                auto target = std::make_unique<OrvCanvas>(view->context);
                ASSERT_TRUE(target->resize(w, h, 0));
                target->clear();
                ASSERT_TRUE(target->texture->bindFbo());
                view->mSelectDragShape = d.shape;
                view->mSelectDragHidden = hidden;
                view->mSelectDragStart[0] = kL, view->mSelectDragStart[1] = kT;
                view->mSelectDragEnd[0] = kR, view->mSelectDragEnd[1] = kB;
                view->drawSelectionDragPreview();
                view->mSelectDragHidden = true;
                alpha = alphaOf(*target);
                on = vt->canvasToView(float(d.onOutline.x()), float(d.onOutline.y()));
                in = vt->canvasToView(float(d.inside.x()), float(d.inside.y()));
            });
            ASSERT_EQ(alpha.size(), size_t(w * h));
            auto near = [&](const OrvPoint& p) {
                int best = 0;
                for (int y = int(p.y) - 1; y <= int(p.y) + 1; ++y) {
                    for (int x = int(p.x) - 1; x <= int(p.x) + 1; ++x) {
                        if (x >= 0 && y >= 0 && x < w && y < h)
                            best = std::max(best, int(alpha[size_t(y * w + x)]));
                    }
                }
                return best;
            };
            if (hidden) {
                EXPECT_EQ(std::count(alpha.begin(), alpha.end(), uint8_t(0)), w * h);
            } else {
                EXPECT_EQ(near(on), 255);
                EXPECT_EQ(near(in), 0);
            }
        }
    }
}

// The selected content follows a pointer drag through the view's input.
TEST_F(SelectionTransformTest, DraggedSelectionMovesInPlace)
{
    constexpr int kDx = 5, kDy = 4;
    onRender([&] {
        const OrvPoint mid = view->context->viewTransform->canvasToView((kL + kR) / 2.0f, (kT + kB) / 2.0f);
        view->context->viewTransform->scaleAround(mid.x, mid.y, 8.0f);
        ASSERT_TRUE(view->beginDeformSelection(false));
        view->mDeformToNewLayer = false;
        auto send = [&](int action, float cx, float cy) { orv::test::touchAt(view, action, cx, cy); };
        const float cx = (kL + kR) / 2.0f, cy = (kT + kB) / 2.0f;
        send(ORV_ACTION_PRESS, cx, cy);
        for (int i = 1; i <= 5; ++i)
            send(ORV_ACTION_MOVE, cx + kDx * i / 5.0f, cy + kDy * i / 5.0f);
        send(ORV_ACTION_RELEASE, cx + kDx, cy + kDy);
        view->endPlacePhoto(true, {});
        EXPECT_EQ(view->mEditState, 0);
    });
    EXPECT_TRUE(matches(imageOfItem(QStringLiteral("l1")), expectedSource(0, true, true, kDx, kDy), 2));
}
