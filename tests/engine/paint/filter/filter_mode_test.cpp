// Filter mode sessions on a view hosted in a real window: applied, recorded,
// undone, cancelled, and recovering from failed steps. The GPU passes run on
// Mesa and the layer is read back.
#include "undo_fixture.h"

#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "OrvInputEvents.h"
#include "OrvTextureManager.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "common/DisplayUnits.h"

#include <QTest>

#include <cstring>

namespace orv::test {
namespace {

using Any = google::protobuf::Any;

template <class T>
Any packed(const T& record)
{
    Any any;
    any.PackFrom(record);
    return any;
}

Any mosaic(int size)
{
    FilterAction::MosaicParams p;
    p.set_size(size);
    return packed(p);
}

struct FilterCase {
    const char* name;
    int type;
    Any params;
    bool changesBounds;
};

std::vector<FilterCase> filterCases()
{
    FilterAction::GaussianBlurParams blur;
    blur.set_blurstep(1);
    blur.set_blursize(2);
    FilterAction::ColorBalanceParams balance;
    balance.set_midtonesr(0.6f);
    balance.set_shadowb(-0.4f);
    return {
        {"opposition", FilterAction::OPPOSITION, packed(FilterAction::NoneParams()), false},
        {"colour balance", FilterAction::COLOR_BALANCE, packed(balance), false},
        {"gaussian blur", FilterAction::GAUSSIAN_BLUR, packed(blur), true},
        {"mosaic", FilterAction::MOSAIC, mosaic(4), true},
    };
}

class FilterModeTest : public UndoViewTest {
protected:
    const OrvRect kBlock{8, 6, 20, 16};

    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        // A patterned block in a transparent layer, so bounds can grow.
        onRender([this] {
            // The canvas size of the view transform, as opening a draft sets it.
            view->context->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0,
                                               0);
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            canvas->clear();
            QByteArray pixels(canvas->getDataSize(&kBlock), Qt::Uninitialized);
            for (int i = 0; i < pixels.size(); i += 4) {
                const int v = (i / 4) * 37 % 200;
                pixels[i] = char(v);
                pixels[i + 1] = char(200 - v);
                pixels[i + 2] = char(v / 2);
                pixels[i + 3] = char(230);
            }
            ASSERT_TRUE(canvas->setRectData(pixels.constData(), pixels.size(), &kBlock));
            canvas->setContentRect(kBlock, true);
        });
    }

    // Begins, sets each parameter record, ends; what the end returned.
    bool session(int type, const std::vector<Any>& sets, bool apply, bool record)
    {
        onRender([&] { view->beginFilterMode(0, layer); });
        for (const Any& p : sets)
            onRender([&] { view->setFilterParams(0, true, false, type, p); });
        bool ended = false;
        onRender([&] { ended = view->endFilterMode(0, apply, record); });
        drainIo();
        return ended;
    }
    int assistMode()
    {
        int mode = -1;
        onRender([&] { mode = view->getRenderAssist(0)->mode; });
        return mode;
    }
    OrvRect contentRect()
    {
        OrvRect r;
        onRender([&] { r = layer->layer->getCanvas(false)->contentRect; });
        return r;
    }
    bool canUndo()
    {
        bool can = false;
        onRender([&] { can = manager->canUndo(0); });
        return can;
    }
    int filterStateCalls(bool on)
    {
        return callback.calls().count(QStringLiteral("onFilterStateChanged:%1").arg(on ? "true" : "false"));
    }
};

TEST_F(FilterModeTest, AppliedFilterUndoesToTheSameBytes)
{
    for (const FilterCase& c : filterCases()) {
        SCOPED_TRACE(c.name);
        const QByteArray before = layerBytes();
        const OrvRect beforeRect = contentRect();
        ASSERT_TRUE(session(c.type, {c.params}, true, true));
        const QByteArray after = layerBytes();
        EXPECT_NE(after, before);
        EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
        const OrvRect afterRect = contentRect();
        if (c.changesBounds) {
            EXPECT_LE(afterRect.left, beforeRect.left);
            EXPECT_GE(afterRect.right, beforeRect.right);
        } else {
            EXPECT_EQ(afterRect.left, beforeRect.left);
            EXPECT_EQ(afterRect.bottom, beforeRect.bottom);
        }
        ASSERT_TRUE(canUndo());
        ASSERT_TRUE(undo(true));
        drainIo();
        EXPECT_EQ(layerBytes(), before);
        EXPECT_EQ(contentRect().right, beforeRect.right);
        ASSERT_TRUE(redo(true));
        drainIo();
        EXPECT_EQ(layerBytes(), after);
        ASSERT_TRUE(undo(true));
        drainIo();
    }
}

// With a selection the applied filter changes only what is selected.
TEST_F(FilterModeTest, ASelectionLimitsTheAppliedFilter)
{
    const QByteArray before = layerBytes();
    bool selected = false;
    // The left half of the block.
    onRender([&] {
        selected = view->applySelectionShape(0, 0, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace,
                                             {QPointF(kBlock.left, kBlock.top), QPointF(14, kBlock.bottom)}, 0,
                                             false, false);
    });
    ASSERT_TRUE(selected);
    ASSERT_TRUE(session(FilterAction::OPPOSITION, {packed(FilterAction::NoneParams())}, true, true));
    const QByteArray after = layerBytes();
    int insideChanged = 0, outsideChanged = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // GL rows: the first row is the canvas's bottom line.
            const int i = ((kH - 1 - y) * kW + x) * 4;
            const bool changed = std::memcmp(before.constData() + i, after.constData() + i, 4) != 0;
            const bool inside = x >= kBlock.left && x < 14 && y >= kBlock.top && y < kBlock.bottom;
            (inside ? insideChanged : outsideChanged) += changed;
        }
    }
    EXPECT_GT(insideChanged, 0);
    EXPECT_EQ(outsideChanged, 0);
}

TEST_F(FilterModeTest, EveryKindUndoesToTheSameBytes)
{
    const QByteArray before = layerBytes();
    for (int type = FilterAction::ColorElements; type <= FilterAction::STROKE_OUTSIDE; ++type) {
        SCOPED_TRACE(type);
        // Default records, but with a dispersion centre and some strength.
        FilterAction::DispersionParams d;
        d.set_strength(0.3f);
        const Any params = type == FilterAction::DISPERSION ? packed(d) : Any();
        ASSERT_TRUE(session(type, {params}, true, true));
        if (canUndo()) {
            ASSERT_TRUE(undo(true));
            drainIo();
        }
        ASSERT_EQ(layerBytes(), before);
        EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    }
}

TEST_F(FilterModeTest, CancelChangesNothingAndRecordsNothing)
{
    const QByteArray before = layerBytes();
    EXPECT_TRUE(session(FilterAction::OPPOSITION, {packed(FilterAction::NoneParams())}, false, false));
    EXPECT_EQ(layerBytes(), before);
    EXPECT_FALSE(canUndo());
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return filterStateCalls(false) == 1; }, 10000));
    EXPECT_EQ(filterStateCalls(true), 1);
}

TEST_F(FilterModeTest, TheLastParametersSetAreApplied)
{
    ASSERT_TRUE(session(FilterAction::MOSAIC, {mosaic(2)}, true, true));
    const QByteArray small = layerBytes();
    ASSERT_TRUE(undo(true));
    drainIo();
    ASSERT_TRUE(session(FilterAction::MOSAIC, {mosaic(6)}, true, true));
    const QByteArray large = layerBytes();
    ASSERT_TRUE(undo(true));
    drainIo();
    ASSERT_NE(small, large);

    // Sets queued back to back, without waiting for each.
    onRender([&] { view->beginFilterMode(0, layer); });
    for (int size : {2, 3, 6}) {
        const Any p = mosaic(size);
        view->queueEvent([this, p] { view->setFilterParams(0, true, false, FilterAction::MOSAIC, p); },
                         QStringLiteral("setFilter"), true);
    }
    bool ended = false;
    onRender([&] { ended = view->endFilterMode(0, true, true); });
    drainIo();
    EXPECT_TRUE(ended);
    EXPECT_EQ(layerBytes(), large);
}

TEST_F(FilterModeTest, EndingBeforeAnyParametersLeavesNoStuckMode)
{
    onRender([&] { view->beginFilterMode(0, layer); });
    EXPECT_EQ(assistMode(), RenderAssist::ModeLayerFilter);
    bool ended = true;
    onRender([&] { ended = view->endFilterMode(0, true, true); });
    EXPECT_FALSE(ended);
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    EXPECT_FALSE(canUndo());

    const QByteArray before = layerBytes();
    EXPECT_TRUE(session(FilterAction::OPPOSITION, {packed(FilterAction::NoneParams())}, true, true));
    EXPECT_NE(layerBytes(), before);
}

TEST_F(FilterModeTest, AFailedEndKeepsTheModeAndCancelStillWorks)
{
    const QByteArray before = layerBytes();
    Layer* output = nullptr;
    bool ended = true;
    onRender([&] {
        view->beginFilterMode(0, layer);
        view->setFilterParams(0, true, false, FilterAction::MOSAIC, mosaic(4));
        // Without its output layer the result cannot be measured.
        RenderAssist* assist = view->getRenderAssist(0);
        output = assist->filterWorkLayer;
        assist->filterWorkLayer = nullptr;
        ended = view->endFilterMode(0, true, true);
        assist->filterWorkLayer = output;
    });
    drainIo();
    EXPECT_FALSE(ended);
    EXPECT_EQ(assistMode(), RenderAssist::ModeLayerFilter);
    EXPECT_EQ(layerBytes(), before);
    EXPECT_FALSE(canUndo());
    EXPECT_TRUE(waitForToast(QStringLiteral("由于内存不足，滤镜提交失败，请关闭其他程序再试！")));
    EXPECT_EQ(filterStateCalls(false), 0);

    bool previewKept = false;
    bool previewCleared = false;
    onRender([&] {
        previewKept = view->context->params->filterPreview;
        ended = view->endFilterMode(0, false, false);
        previewCleared = !view->context->params->filterPreview;
    });
    EXPECT_TRUE(ended);
    // The host's preview flag lives with the paint parameters while the mode is on.
    EXPECT_TRUE(previewKept);
    EXPECT_TRUE(previewCleared);
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    EXPECT_EQ(layerBytes(), before);
    EXPECT_TRUE(session(FilterAction::MOSAIC, {mosaic(4)}, true, true));
    EXPECT_NE(layerBytes(), before);
}

TEST_F(FilterModeTest, ParametersTheTypeCannotTakeAreRefused)
{
    onRender([&] {
        view->beginFilterMode(0, layer);
        view->setFilterParams(0, true, false, FilterAction::DISPERSION, mosaic(3));
        EXPECT_EQ(view->filterParams, nullptr);
        view->setFilterParams(0, true, false, 22, mosaic(3));
        EXPECT_EQ(view->filterParams, nullptr);
        view->endFilterMode(0, false, false);
    });
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
}

TEST_F(FilterModeTest, ParameterRecordsByType)
{
    FilterAction::SimpleParams simple;
    simple.set_strength(0.3f);
    FilterAction::DispersionParams dispersion;
    dispersion.set_centerx(0.25f);
    struct Case {
        int type;
        Any in;
        const char* record; // null: none
    };
    const std::vector<Case> cases = {
        {FilterAction::DISPERSION, packed(simple), "FilterAction.SimpleParams"},
        {FilterAction::DISPERSION, packed(dispersion), "FilterAction.DispersionParams"},
        {FilterAction::DISPERSION, mosaic(2), nullptr},
        {FilterAction::MOSAIC, mosaic(7), "FilterAction.MosaicParams"},
        {FilterAction::OIL, mosaic(7), "FilterAction.SimpleParams"},
        {FilterAction::OPPOSITION, Any(), "FilterAction.NoneParams"},
        {22, packed(simple), nullptr},
    };
    for (const Case& c : cases) {
        const auto out = OrvGLView::makeFilterParams(c.type, &c.in);
        if (!c.record) {
            EXPECT_EQ(out, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(out, nullptr) << c.type;
        EXPECT_TRUE(QString::fromStdString(out->type_url()).endsWith(c.record)) << c.type << " " << out->type_url();
    }
    FilterAction::MosaicParams m;
    ASSERT_TRUE(OrvGLView::makeFilterParams(FilterAction::MOSAIC, &cases[3].in)->UnpackTo(&m));
    EXPECT_EQ(m.size(), 7);
    FilterAction::SimpleParams s;
    ASSERT_TRUE(OrvGLView::makeFilterParams(FilterAction::OIL, &cases[4].in)->UnpackTo(&s));
    EXPECT_EQ(s.strength(), 0.0f);
}

TEST_F(FilterModeTest, ReplayGivesTheInteractiveResult)
{
    const Any params = mosaic(3);
    ASSERT_TRUE(session(FilterAction::MOSAIC, {params}, true, true));
    const QByteArray interactive = layerBytes();
    ASSERT_TRUE(undo(true));
    drainIo();

    FilterAction action;
    action.set_layerid("l1");
    action.set_type(FilterAction::MOSAIC);
    *action.mutable_params() = params;
    const Any recorded = packed(action);
    bool ended = false;
    onRender([&] {
        view->prepareFilterReplay(layer, false, FilterAction::MOSAIC, params, false);
        view->applyFilterAction(0, layer, false, FilterAction::MOSAIC, params, 0, false, nullptr);
        ended = view->endSettingFilter(&recorded, false, false, 0, true, false);
    });
    drainIo();
    EXPECT_TRUE(ended);
    EXPECT_EQ(layerBytes(), interactive);
}

TEST_F(FilterModeTest, DraggingTheDispersionCentreToTheTopLeftCorner)
{
    FilterAction::DispersionParams d;
    d.set_strength(0.5f);
    d.set_centerx(0.5f);
    d.set_centery(0.5f);
    // The paint engine shares its texture manager in the program; here the
    // test lends one.
    auto ownTextures = std::make_unique<OrvTextureManager>();
    onRender([&] {
        OrvTextureManager* textures = ownTextures.get();
        textures->setContext(view->context);
        view->context->textureManager = textures;
        QImage icon(8, 8, QImage::Format_RGBA8888);
        icon.fill(Qt::white);
        ASSERT_NE(textures->loadTextureFromImage({QStringLiteral("drawable/filter_center.png"), icon}), nullptr);
        view->beginFilterMode(0, layer);
        view->setFilterParams(0, true, false, FilterAction::DISPERSION, packed(d));
        ViewTransform* vt = view->context->viewTransform;
        const OrvPoint centre = vt->canvasToView(kW / 2.0f, kH / 2.0f);
        const OrvPoint corner = vt->canvasToView(0, 0);
        const OrvPoint far = vt->canvasToView(kW / 2.0f + 400, kH / 2.0f);
        const auto event = [](int action, const OrvPoint& at) {
            OrvTouchEvent e;
            e.action = action;
            e.pointCount = 1;
            e.points[0].x = at.x;
            e.points[0].y = at.y;
            return e;
        };
        OrvTouchEvent e = event(ORV_ACTION_PRESS, far);
        EXPECT_FALSE(view->handleFilterCentre(&e, true));
        e = event(ORV_ACTION_PRESS, centre);
        EXPECT_TRUE(view->handleFilterCentre(&e, true));
        // A move that is not the last of its batch is taken but not applied.
        e = event(ORV_ACTION_MOVE, corner);
        EXPECT_TRUE(view->handleFilterCentre(&e, false));
        FilterAction::DispersionParams now;
        ASSERT_TRUE(view->filterParams->UnpackTo(&now));
        EXPECT_FLOAT_EQ(now.centerx(), 0.5f);
        EXPECT_TRUE(view->handleFilterCentre(&e, true));
        e = event(ORV_ACTION_RELEASE, corner);
        EXPECT_TRUE(view->handleFilterCentre(&e, true));
        EXPECT_FALSE(view->filterBrushed);
        ASSERT_TRUE(view->filterParams->UnpackTo(&now));
        EXPECT_NEAR(now.centerx(), 0.0f, 1e-4);
        EXPECT_NEAR(now.centery(), 1.0f, 1e-4);
        EXPECT_FLOAT_EQ(now.strength(), 0.5f);
        // Other kinds have no handle.
        view->setFilterParams(0, true, false, FilterAction::MOSAIC, mosaic(3));
        e = event(ORV_ACTION_PRESS, corner);
        EXPECT_FALSE(view->handleFilterCentre(&e, true));
        view->endFilterMode(0, false, false);
        view->context->textureManager = nullptr;
        ownTextures.reset();
    });
}

TEST_F(FilterModeTest, TheCentreHandleIsDrawnOnlyWithTheFilterTool)
{
    auto ownTextures = std::make_unique<OrvTextureManager>();
    onRender([&] {
        ownTextures->setContext(view->context);
        view->context->textureManager = ownTextures.get();
        QImage icon(8, 8, QImage::Format_RGBA8888);
        icon.fill(Qt::white);
        ASSERT_NE(ownTextures->loadTextureFromImage({QStringLiteral("drawable/filter_center.png"), icon}), nullptr);
        view->beginFilterMode(0, layer);
        view->setFilterParams(0, true, false, FilterAction::DISPERSION, packed(FilterAction::DispersionParams()));
        OrvCanvas target(view->context);
        ASSERT_TRUE(target.resize(view->glWidth, view->glHeight, 0));
        const OrvPoint c = view->context->viewTransform->canvasToView(kW / 2.0f, kH / 2.0f);
        const int outside = int(c.x + 3 * dp2px(20) + 4);
        ASSERT_LT(outside, view->glWidth);
        const auto alphaAt = [&](int tool, int x, int y) {
            target.clear();
            view->currentToolId = tool;
            EXPECT_TRUE(target.texture->bindFbo());
            view->drawFilterCentre();
            return int(target.pixelAt(x, y, false) >> 24);
        };
        // The icon at half opacity on the centre, nothing beside it.
        EXPECT_NEAR(alphaAt(TOOL_ID_Filter, int(c.x), int(c.y)), 128, 2);
        EXPECT_EQ(alphaAt(TOOL_ID_Filter, outside, int(c.y)), 0);
        EXPECT_EQ(alphaAt(TOOL_ID_Brush, int(c.x), int(c.y)), 0);
        view->endFilterMode(0, false, false);
        view->context->textureManager = nullptr;
        ownTextures.reset();
    });
}

} // namespace
} // namespace orv::test

namespace orv::test {
namespace {

// While a filter is open the composite shows its output in place of the
// layer, which stays untouched until the filter is applied.
class FilterPreviewTest : public FilterModeTest {
protected:
    QByteArray composite()
    {
        onRender([&] { view->draftLoaded = true; });
        return composeFrame(view, kW, kH);
    }
    void open()
    {
        onRender([&] {
            view->beginFilterMode(0, layer);
            view->setFilterParams(0, true, false, FilterAction::OPPOSITION, packed(FilterAction::NoneParams()));
        });
    }
};

TEST_F(FilterPreviewTest, CompositeShowsTheOutputUntilApplied)
{
    const QByteArray before = composite();
    const QByteArray pixels = layerBytes();
    open();
    const QByteArray preview = composite();
    EXPECT_NE(preview, before);
    EXPECT_EQ(layerBytes(), pixels);
    bool ended = false;
    onRender([&] { ended = view->endFilterMode(0, true, false); });
    ASSERT_TRUE(ended);
    drainIo();
    EXPECT_NE(layerBytes(), pixels);
    EXPECT_EQ(composite(), preview);
}

TEST_F(FilterPreviewTest, CancelShowsTheLayerAgain)
{
    const QByteArray before = composite();
    open();
    EXPECT_NE(composite(), before);
    onRender([&] { view->endFilterMode(0, false, false); });
    drainIo();
    EXPECT_EQ(composite(), before);
}

} // namespace
} // namespace orv::test

namespace orv::test {
namespace {

// The handle's own icon and the filter tool's pointer route: a press on the
// handle and a drag through the tool dispatch move the centre.
TEST_F(FilterModeTest, TheFilterToolDragsTheBuiltInHandle)
{
    auto ownTextures = std::make_unique<OrvTextureManager>();
    onRender([&] {
        ownTextures->setContext(view->context);
        view->context->textureManager = ownTextures.get();
        EXPECT_NE(view->filterCentreTexture(), 0u);
        FilterAction::DispersionParams d;
        d.set_centerx(0.5f);
        d.set_centery(0.5f);
        view->beginFilterMode(0, layer);
        view->setFilterParams(0, true, false, FilterAction::DISPERSION, packed(d));
        view->currentToolId = TOOL_ID_Filter;
        ViewTransform* vt = view->context->viewTransform;
        const OrvPoint centre = vt->canvasToView(kW / 2.0f, kH / 2.0f);
        const OrvPoint corner = vt->canvasToView(0, 0);
        for (auto [action, at] : {std::pair{ORV_ACTION_PRESS, centre}, std::pair{ORV_ACTION_MOVE, corner},
                                  std::pair{ORV_ACTION_RELEASE, corner}}) {
            OrvTouchEvent e;
            e.action = action;
            e.pointCount = 1;
            e.points[0].x = at.x;
            e.points[0].y = at.y;
            e.points[0].toolType = 3;
            QList<OrvEvent*> events{&e};
            view->dispatchTouchToTool(events, 0);
        }
        FilterAction::DispersionParams now;
        ASSERT_TRUE(view->filterParams->UnpackTo(&now));
        EXPECT_NEAR(now.centerx(), 0.0f, 1e-4);
        EXPECT_NEAR(now.centery(), 1.0f, 1e-4);
        EXPECT_EQ(layer->layer->getCanvas(false)->contentRect.left, kBlock.left); // no stroke was drawn
        view->endFilterMode(0, false, false);
        view->context->textureManager = nullptr;
        ownTextures.reset();
    });
}

// Stroke outside is not a bounds-changing kind, yet its outline lies beyond
// the layer's content: applying keeps every pixel the pass wrote, and undo
// takes all of them away again.
TEST_F(FilterModeTest, AnOutlineBeyondTheOldContentIsAppliedAndUndone)
{
    const QByteArray before = layerBytes();
    const OrvRect beforeRect = contentRect();
    FilterAction::StrokeOutsideParams outline;
    outline.set_width(3);
    outline.set_antiwidth(1);
    outline.set_color(int32_t(0xffff0000u));
    const int uidBefore = PaintEngine::getInstance()->uid;
    PaintEngine::getInstance()->uid = 4321;
    onRender([&] {
        view->beginFilterMode(0, layer);
        view->setFilterParams(0, true, false, FilterAction::STROKE_OUTSIDE, packed(outline));
    });
    QByteArray output;
    onRender([&] {
        OrvCanvas* canvas = view->getRenderAssist(0)->filterWorkLayer->getCanvas(false);
        output.resize(canvas->getDataSize(nullptr));
        ASSERT_TRUE(canvas->getRectData(output.data(), output.size(), nullptr));
    });
    int covered = 0;
    for (int i = 3; i < output.size(); i += 4)
        covered += output[i] != 0 ? 1 : 0;
    const int blockPixels = int((kBlock.right - kBlock.left) * (kBlock.bottom - kBlock.top));
    ASSERT_GT(covered, blockPixels) << "the pass drew no outline beyond the block";

    bool ended = false;
    onRender([&] { ended = view->endFilterMode(0, true, true); });
    drainIo();
    PaintEngine::getInstance()->uid = uidBefore;
    ASSERT_TRUE(ended);
    EXPECT_EQ(layerBytes(), output);
    const OrvRect afterRect = contentRect();
    EXPECT_LT(afterRect.left, beforeRect.left);
    EXPECT_GT(afterRect.right, beforeRect.right);

    // Recorded with the user id strokes carry.
    PaintMsg envelope;
    onRender([&] {
        const KeyActionLists* lists = manager->listsOf(0);
        ASSERT_TRUE(lists && !lists->undo.empty());
        ASSERT_TRUE(lists->undo.back()->action->UnpackTo(&envelope));
    });
    EXPECT_TRUE(envelope.msg().Is<FilterAction>());
    EXPECT_EQ(envelope.userid(), 4321);

    ASSERT_TRUE(undo(true));
    drainIo();
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(contentRect().left, beforeRect.left);
    EXPECT_EQ(contentRect().right, beforeRect.right);
    ASSERT_TRUE(redo(true));
    drainIo();
    EXPECT_EQ(layerBytes(), output);
}

} // namespace
} // namespace orv::test
