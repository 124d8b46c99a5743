// Selections in a real view: shapes combined with the selection, clearing,
// inverting and building from a layer, each recorded and undone and redone
// byte for byte; the bounding rectangle's rules; the selection tool's input.
#include "undo_fixture.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "DrawModel.pb.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <mutex>
#include <ostream>

using orv::test::rectText;
using orv::test::sameRect;
using orv::test::UndoViewTest;

namespace {

class SelectionTest : public UndoViewTest {
public:
    // The table's cases reach the fixture through these.
    using UndoViewTest::onRender;
    using UndoViewTest::view;

    void SetUp() override
    {
        UndoViewTest::SetUp();
        // The mask's GL passes (invert, from a layer) draw through the canvas matrix.
        onRender([&] {
            view->context->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0, 0);
        });
    }

    RenderAssist* assist() { return view->getRenderAssist(0); }

    // The whole mask, GL rows.
    QByteArray maskBytes()
    {
        QByteArray out;
        onRender([&] {
            OrvCanvas* mask = assist()->selectionCanvas;
            out.resize(mask->getDataSize(nullptr));
            EXPECT_TRUE(mask->getRectData(out.data(), out.size(), nullptr));
        });
        return out;
    }
    OrvRect bounds()
    {
        OrvRect r;
        onRender([&] { r = assist()->selectionBounds; });
        return r;
    }
    // Selected amount 0..255 at a canvas pixel (y down).
    int selectedAt(int x, int y)
    {
        int v = 0;
        onRender([&] { v = 255 - int(assist()->selectionCanvas->pixelAt(x, y, true) >> 24); });
        return v;
    }
    ActionFragment* lastStep()
    {
        ActionFragment* f = nullptr;
        onRender([&] { f = manager->listsOf(0)->undo.back(); });
        return f;
    }
    // Paints an opaque block into l1 (canvas pixels, y down) over a cleared layer.
    void paintBlockOnLayer(const OrvRect& block, uint32_t rgbaWord)
    {
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            canvas->clear();
            QByteArray px(canvas->getDataSize(&block), Qt::Uninitialized);
            auto* words = reinterpret_cast<uint32_t*>(px.data());
            for (int i = 0; i < px.size() / 4; ++i)
                words[i] = rgbaWord;
            ASSERT_TRUE(canvas->setRectData(px.constData(), px.size(), &block));
            layer->layer->unionContentRect(block, false);
            context()->layerManager->setActiveItem(0, layer);
        });
    }
    PaintContext* context() { return view->context; }
    bool shape(int kind, int combine, const QList<QPointF>& pts, bool record)
    {
        bool ok = false;
        onRender([&] { ok = view->applySelectionShape(0, 7, 0, kind, combine, pts, 16, record, false); });
        return ok;
    }
};

struct EditCase {
    const char* name;
    std::function<void(SelectionTest&)> setup; // unrecorded
    std::function<bool(SelectionTest&)> edit;  // recorded; true when it changed the selection
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

const QList<QPointF> kRectPts{{4, 3}, {14, 11}};
const QList<QPointF> kOtherPts{{9, 6}, {22, 18}};

void selectRect(SelectionTest& t)
{
    ASSERT_TRUE(t.shape(OrvGLView::SelectRect, OrvGLView::SelectReplace, kRectPts, false));
}

} // namespace

class SelectionEditsRun : public SelectionTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(SelectionEditsRun, RecordedAndUndoneAndRedoneByteForByte)
{
    const EditCase& c = GetParam();
    if (c.setup)
        c.setup(*this);
    const QByteArray before = maskBytes();
    const OrvRect beforeBounds = bounds();
    const size_t steps = undoCount();

    ASSERT_TRUE(c.edit(*this));
    const QByteArray after = maskBytes();
    const OrvRect afterBounds = bounds();
    ASSERT_NE(before, after);
    ASSERT_EQ(undoCount(), steps + 1);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo());
        EXPECT_EQ(maskBytes(), before);
        EXPECT_TRUE(sameRect(bounds(), beforeBounds)) << rectText(bounds()) << " vs " << rectText(beforeBounds);
        ASSERT_TRUE(redo());
        EXPECT_EQ(maskBytes(), after);
        EXPECT_TRUE(sameRect(bounds(), afterBounds)) << rectText(bounds()) << " vs " << rectText(afterBounds);
    }
}

namespace {
using Sel = SelectionTest;
const EditCase kEdits[] = {
    {"RectReplace", nullptr,
     [](Sel& t) { return t.shape(OrvGLView::SelectRect, OrvGLView::SelectReplace, kRectPts, true); }},
    {"EllipseAdd", selectRect,
     [](Sel& t) { return t.shape(OrvGLView::SelectEllipse, OrvGLView::SelectAdd, kOtherPts, true); }},
    {"LassoAdd", nullptr,
     [](Sel& t) {
         return t.shape(OrvGLView::SelectLasso, OrvGLView::SelectAdd, {{2, 2}, {20, 4}, {12, 20}, {3, 15}}, true);
     }},
    {"RectSubtract", selectRect,
     [](Sel& t) { return t.shape(OrvGLView::SelectRect, OrvGLView::SelectSubtract, kOtherPts, true); }},
    {"EllipseIntersect", selectRect,
     [](Sel& t) { return t.shape(OrvGLView::SelectEllipse, OrvGLView::SelectIntersect, kOtherPts, true); }},
    {"RectReplacesOld", selectRect,
     [](Sel& t) { return t.shape(OrvGLView::SelectRect, OrvGLView::SelectReplace, kOtherPts, true); }},
    {"MagicWand", [](Sel& t) { t.paintBlockOnLayer(OrvRect(5, 4, 17, 12), 0xFF2040E0u); },
     [](Sel& t) { return t.shape(OrvGLView::SelectWand, OrvGLView::SelectReplace, {{8, 6}}, true); }},
    {"Clear", selectRect,
     [](Sel& t) {
         t.onRender([&] { t.view->clearSelectionArea(0, 7, false, true, false); });
         return true;
     }},
    {"Invert", selectRect,
     [](Sel& t) {
         t.onRender([&] { t.view->selectReverse(nullptr, 0, 7, true, false); });
         return true;
     }},
    {"FromLayer", [](Sel& t) { t.paintBlockOnLayer(OrvRect(6, 2, 15, 9), 0xFF00FF00u); },
     [](Sel& t) {
         bool ok = false;
         t.onRender([&] { ok = t.view->layerToSelectArea("l1", 0, 7, 0, false, true, false); });
         return ok;
     }},
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Tools, SelectionEditsRun, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

TEST_F(SelectionTest, ShapesCombineAsAskedAndBoundsFollowThePixels)
{
    ASSERT_TRUE(shape(OrvGLView::SelectRect, OrvGLView::SelectReplace, kRectPts, false));
    EXPECT_TRUE(sameRect(bounds(), OrvRect(4, 3, 14, 11))) << rectText(bounds());
    EXPECT_EQ(selectedAt(4, 3), 255);
    EXPECT_EQ(selectedAt(13, 10), 255);
    EXPECT_EQ(selectedAt(14, 10), 0);

    ASSERT_TRUE(shape(OrvGLView::SelectRect, OrvGLView::SelectAdd, {{10, 8}, {20, 16}}, false));
    EXPECT_TRUE(sameRect(bounds(), OrvRect(4, 3, 20, 16))) << rectText(bounds());
    EXPECT_EQ(selectedAt(19, 15), 255);

    ASSERT_TRUE(shape(OrvGLView::SelectRect, OrvGLView::SelectSubtract, {{0, 0}, {32, 8}}, false));
    EXPECT_TRUE(sameRect(bounds(), OrvRect(4, 8, 20, 16))) << rectText(bounds());
    EXPECT_EQ(selectedAt(5, 5), 0);

    ASSERT_TRUE(shape(OrvGLView::SelectRect, OrvGLView::SelectIntersect, {{15, 0}, {32, 24}}, false));
    EXPECT_TRUE(sameRect(bounds(), OrvRect(15, 8, 20, 16))) << rectText(bounds());
    EXPECT_EQ(selectedAt(14, 12), 0);
    EXPECT_EQ(selectedAt(15, 12), 255);

    // Subtracting everything leaves an empty rectangle.
    ASSERT_TRUE(shape(OrvGLView::SelectRect, OrvGLView::SelectSubtract, {{0, 0}, {32, 24}}, false));
    EXPECT_TRUE(bounds().isEmpty());
}

TEST_F(SelectionTest, BadShapesChangeNothing)
{
    const QByteArray before = maskBytes();
    EXPECT_FALSE(shape(OrvGLView::SelectRect, OrvGLView::SelectAdd, {{4, 4}}, true));
    EXPECT_FALSE(shape(OrvGLView::SelectLasso, OrvGLView::SelectAdd, {{4, 4}, {8, 8}}, true));
    EXPECT_FALSE(shape(99, OrvGLView::SelectAdd, kRectPts, true));
    EXPECT_FALSE(shape(OrvGLView::SelectRect, 7, kRectPts, true));
    EXPECT_FALSE(shape(OrvGLView::SelectRect, OrvGLView::SelectAdd, {{40, 30}, {60, 50}}, true)); // off canvas
    EXPECT_FALSE(shape(OrvGLView::SelectWand, OrvGLView::SelectAdd, {{-3, 2}}, true));
    EXPECT_EQ(maskBytes(), before);
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(SelectionTest, OnePixelRectangleCountsOnlyWhenSelected)
{
    struct Case {
        uint8_t alpha;
        bool selected;
    };
    for (const Case c : {Case{0, true}, Case{255, false}}) {
        onRender([&] {
            OrvCanvas* mask = assist()->selectionCanvas;
            mask->fillColor(0xFF000000u);
            const uint8_t px[4] = {0, 0, 0, c.alpha};
            ASSERT_TRUE(mask->setTextureData(px, 4, 7, kH - 1 - 5, 1, 1));
            assist()->selectionBounds = OrvRect();
            const OrvRect dirty(7, 5, 8, 6);
            view->calSelectionRect(0, false, &dirty);
        });
        if (c.selected)
            EXPECT_TRUE(sameRect(bounds(), OrvRect(7, 5, 8, 6))) << rectText(bounds());
        else
            EXPECT_TRUE(bounds().isEmpty()) << rectText(bounds());
    }
}

TEST_F(SelectionTest, ClearRecordsTheRectangleTruncated)
{
    selectRect(*this);
    onRender([&] {
        assist()->selectionBounds = OrvRect(4.7f, 3.2f, 14.2f, 11.9f);
        view->clearSelectionArea(0, 7, true, true, false);
    });
    EXPECT_TRUE(bounds().isEmpty());
    ClearSelectionArea r;
    ASSERT_TRUE(lastStep()->action->UnpackTo(&r));
    EXPECT_EQ(r.oldleft(), 4);
    EXPECT_EQ(r.oldtop(), 3);
    EXPECT_EQ(r.oldright(), 14);
    EXPECT_EQ(r.oldbottom(), 11);
    EXPECT_TRUE(r.doubleundo());

    // Clearing an empty selection records nothing.
    const size_t steps = undoCount();
    onRender([&] { view->clearSelectionArea(0, 7, false, true, false); });
    EXPECT_EQ(undoCount(), steps);
}

TEST_F(SelectionTest, InvertingEmptySelectsAllAndFullSelectsNothing)
{
    onRender([&] { view->selectReverse(nullptr, 0, 7, true, false); });
    EXPECT_TRUE(sameRect(bounds(), OrvRect(0, 0, kW, kH))) << rectText(bounds());
    ReverseSelectionArea r;
    ASSERT_TRUE(lastStep()->action->UnpackTo(&r));
    EXPECT_EQ(r.oldright() - r.oldleft(), 0);
    EXPECT_EQ(r.newleft(), 0);
    EXPECT_EQ(r.newtop(), 0);
    EXPECT_EQ(r.newright(), kW);
    EXPECT_EQ(r.newbottom(), kH);

    onRender([&] { view->selectReverse(nullptr, 0, 7, false, false); });
    EXPECT_TRUE(bounds().isEmpty()) << rectText(bounds());
}

TEST_F(SelectionTest, FromAnEmptyLayerRefusesWithAToastUnlessSilent)
{
    onRender([&] { layer->layer->getCanvas(false)->clear(); });
    const QByteArray before = maskBytes();
    bool ok = true;
    onRender([&] { ok = view->layerToSelectArea("l1", 0, 7, 0, false, true, true); });
    EXPECT_FALSE(ok);
    onRender([&] { ok = view->layerToSelectArea("missing", 0, 7, 0, false, true, false); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(waitForToast(QStringLiteral("不能从空图层建立选区")));
    EXPECT_EQ(callback.toasts().count(QStringLiteral("不能从空图层建立选区")), 1);
    EXPECT_EQ(maskBytes(), before);
    EXPECT_EQ(undoCount(), 0u);
}

namespace {

// The host's callback that keeps what it was told about selected content.
class SelectContentCallback : public orv::test::RecordingCallback {
public:
    void onSelectContentChanged(bool hasContent) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_told.push_back(hasContent);
    }
    std::vector<bool> told() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_told;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<bool> m_told;
};

// A view of its own, with a callback that hears the selected-content slot.
class SelectContentTest : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        orv::test::QuickTest::SetUp();
        host = std::make_unique<orv::test::ViewHostItem>(&callback);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(showAndWaitForFrame());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
        view = host->view();
        onRender([&] {
            ASSERT_TRUE(view->setCanvasTargetsSize(32, 24));
            NewLayerParams p;
            p.id = QStringLiteral("l1");
            LayerOrGroupItem* item = view->context->layerManager->createLayer(p);
            ASSERT_NE(item, nullptr);
            orv::test::readyDraftForBrush(view, item, 32, 24);
        });
    }
    void TearDown() override
    {
        host.reset();
        orv::test::QuickTest::TearDown();
    }
    void onRender(const std::function<void()>& fn) { ASSERT_TRUE(orv::test::runOnRenderThread(view, fn)); }
    // Waits until the last thing the host was told is this.
    bool waitForLast(bool hasContent)
    {
        return QTest::qWaitFor([&] {
            const std::vector<bool> told = callback.told();
            return !told.empty() && told.back() == hasContent;
        }, 10000);
    }

    SelectContentCallback callback;
    std::unique_ptr<orv::test::ViewHostItem> host;
    orv::test::TestView* view = nullptr;
};

} // namespace

TEST_F(SelectContentTest, HostIsToldWhetherSelectedContentExists)
{
    bool ok = false;
    onRender([&] {
        ok = view->applySelectionShape(0, 7, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace,
                                       {QPointF(4, 3), QPointF(12, 9)}, 0, false, false);
    });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(waitForLast(true));
    // An open transform of the selection leaves nothing to tell as selected.
    onRender([&] { ASSERT_TRUE(view->beginDeformSelection(false)); });
    EXPECT_TRUE(waitForLast(false));
    onRender([&] {
        view->endPlacePhoto(false, {});
        // Still the transform tool: nothing to offer yet.
        view->refreshSelection(view->getRenderAssist(0));
    });
    EXPECT_TRUE(waitForLast(false));
    onRender([&] {
        view->currentToolId = TOOL_ID_Select;
        view->refreshSelection(view->getRenderAssist(0));
    });
    EXPECT_TRUE(waitForLast(true));
    onRender([&] { view->clearSelectionArea(0, 7, false, false, false); });
    EXPECT_TRUE(waitForLast(false));
}

TEST_F(SelectionTest, SelectionToolDragsAShapeThroughTheInputDispatch)
{
    onRender([&] {
        context()->layerManager->setActiveItem(0, layer);
        view->currentToolId = TOOL_ID_Select;
        view->selectShape = OrvGLView::SelectRect;
        view->selectCombine = OrvGLView::SelectReplace;
        auto send = [&](int action, float x, float y) {
            auto* e = orv::test::penEventAt(view, action, x, y, 0.5f);
            QList<OrvEvent*> list{e};
            view->handleOneTouchEventInGLThread(list, 0);
            delete e;
        };
        send(ORV_ACTION_PRESS, 3, 4);
        send(ORV_ACTION_MOVE, 8, 9);
        EXPECT_FALSE(view->mSelectDragHidden);
        EXPECT_EQ(view->mSelectDragShape, 2);
        send(ORV_ACTION_RELEASE, 12, 10);
        EXPECT_TRUE(view->mSelectDragHidden);
    });
    const OrvRect r = bounds();
    EXPECT_NEAR(r.left, 3, 1);
    EXPECT_NEAR(r.top, 4, 1);
    EXPECT_NEAR(r.right, 12, 1);
    EXPECT_NEAR(r.bottom, 10, 1);
    EXPECT_EQ(undoCount(), 1u);
}
