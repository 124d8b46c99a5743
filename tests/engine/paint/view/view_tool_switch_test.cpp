// The host's cursor over the canvas, the tool switch's previous tool and
// the brush, line type and mode a tool takes on entering, the
// shortcut tool's guide and selection notices, the leaf-fill setting and the
// selection's square mode, as the main program meets them: the view from the
// engine's factory in a real window, driven through the interface, with
// what reaches the host callback.
#include "api/OrvPaint.h"

#include "ActionManager.h"
#include "AssistLineModule.h"
#include "AssistLineParams.h"
#include "AutoSaveManager.h"
#include "BrushLibraryService.h"
#include "BrushManager.h"
#include "BrushPackageEntity.h"
#include "BrushWraper.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "MirrorModule.h"
#include "OrvBrushPreview.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvGLView_brushHooks.h"
#include "OrvInputEvents.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ShapeModule.h"
#include "UndoDataFiles.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "fake_services.h"
#include "paint_interface_draft.h"
#include "quick_fixture.h"
#include "stroke_test_brush.h"
#include "test_env.h"
#include "view_test_support.h"

#include <QCursor>
#include <QMutex>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kNothingSent = -2;
constexpr int kHostDefault = -1;

// Canvas positions come back through the view transform: equal to a
// hundredth of a pixel.
::testing::AssertionResult samePoint(const QPointF& a, const QPointF& b)
{
    if (std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x() << ", " << a.y() << ") is not (" << b.x() << ", " << b.y()
                                         << ")";
}

// The host as the main program is: its cursor settings answer the view, and
// the cursors and notices it gets are recorded in order.
class ToolSwitchHost : public orv::test::RecordingCallback {
public:
    void setCursor(QCursor* cursor) override { record(cursorLog, cursor ? int(cursor->shape()) : kHostDefault); }
    bool systemCursorVisible() override { return systemVisible.load(); }
    int brushCusorType() override { return brushType.load(); }
    int eraserCusorType() override { return eraserType.load(); }
    void onSelectContentChanged(bool has) override { record(selectLog, has ? 1 : 0); }
    void onMirrorLockChanged(bool locked) override { record(mirrorLog, locked ? 1 : 0); }
    void onAssistLineLockChanged(bool locked) override { record(assistLog, locked ? 1 : 0); }
    // 1: can undo, 2: can redo, added.
    void onUndoRedoStateChanged(bool canUndo, bool canRedo) override
    {
        record(undoLog, (canUndo ? 1 : 0) + (canRedo ? 2 : 0));
    }
    QString currentBrushIdForBrush() override
    {
        QMutexLocker lock(&mutex);
        return brushId;
    }
    QString currentBrushIdForEraser() override
    {
        QMutexLocker lock(&mutex);
        return eraserId;
    }
    void setBrushIds(const QString& brush, const QString& eraser)
    {
        QMutexLocker lock(&mutex);
        brushId = brush;
        eraserId = eraser;
    }

    // The entries of a log since the last take, oldest first.
    std::vector<int> take(std::vector<int>& log)
    {
        QMutexLocker lock(&mutex);
        std::vector<int> out;
        out.swap(log);
        return out;
    }
    int last(std::vector<int>& log)
    {
        QMutexLocker lock(&mutex);
        return log.empty() ? kNothingSent : log.back();
    }

    std::atomic<bool> systemVisible{false};
    std::atomic<int> brushType{3};
    std::atomic<int> eraserType{3};
    QMutex mutex;
    std::vector<int> cursorLog;
    std::vector<int> selectLog;
    std::vector<int> mirrorLog;
    std::vector<int> assistLog;
    std::vector<int> undoLog;
    QString brushId;
    QString eraserId;

private:
    void record(std::vector<int>& log, int value)
    {
        QMutexLocker lock(&mutex);
        log.push_back(value);
    }
};

class ViewToolSwitchTest : public orv::test::PaintDraftTest {
protected:
    static constexpr int kW = 32;
    static constexpr int kH = 24;

    void SetUp() override
    {
        ASSERT_TRUE(startDraftView(&callback));
    }

    // A kW x kH draft on key 0 with one opaque layer, active.
    void openDraft()
    {
        orv::test::InterfaceDraft d{"view-tool-switch", "toolswitch", kW, kH, {"paint"}};
        d.paintLayer = [](LayerOrGroupItem* item, const QString&) {
            item->layer->getCanvas(false)->fillColor(0xff406080u);
            item->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
        };
        d.draft = &draft;
        d.toolId = TOOL_ID_Brush;
        openInterfaceDraft(d);
        ASSERT_TRUE(view->isReady());
    }
    void switchTool(int tool)
    {
        paint->setCurrentToolId(TOOL_ID(tool));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->currentToolId == tool; }, kViewWaitMs)) << tool;
        ASSERT_TRUE(settle());
    }
    void shortcut(ShortcutToolId id)
    {
        paint->setShortcutTool(id);
        ASSERT_TRUE(settle());
    }
    // Render thread: one pointer event at a canvas position through the
    // tool dispatch.
    void pointerAt(int action, float cx, float cy)
    {
        OrvTouchEvent* e = orv::test::penEventAt(view, action, cx, cy, 0.5f);
        QList<OrvEvent*> list{e};
        view->handleOneTouchEventInGLThread(list, 0);
        delete e;
    }
    QPointF dragEnd()
    {
        QPointF end;
        onRender([&] { end = QPointF(view->mSelectDragEnd[0], view->mSelectDragEnd[1]); });
        return end;
    }

    ToolSwitchHost callback;
    DraftEntity draft;
};

// --- The host's cursor ---

TEST_F(ViewToolSwitchTest, CursorChosenByToolShortcutSettingsAndOpenShape)
{
    struct Case {
        const char* name;
        int tool;
        int shortcutTool;
        bool systemVisible;
        int outlineType; // the brush's or the eraser's, as the tool reads it
        int editState;
        int curveState;
        bool fromOneLine;
        int kindBefore;
        int kindAfter;
        int sent; // a cursor shape, kHostDefault, or kNothingSent
    };
    const int open = ShapeModule::kOpen, curve = ShapeModule::kCurveOpen;
    const Case cases[] = {
        {"brush_hides_the_system_cursor", TOOL_ID_Brush, 0, false, 3, 0, 0, false, 0, 1, Qt::BlankCursor},
        {"brush_shows_it_when_asked", TOOL_ID_Brush, 0, true, 3, 0, 0, false, 1, 0, Qt::ArrowCursor},
        {"smudge_as_the_brush", TOOL_ID_Tumo, 0, true, 3, 0, 0, false, 1, 0, Qt::ArrowCursor},
        {"eraser_hides_it", TOOL_ID_Eraser, 0, false, 3, 0, 0, false, 0, 1, Qt::BlankCursor},
        {"unchanged_choice_sends_nothing", TOOL_ID_Brush, 0, false, 3, 0, 0, false, 1, 1, kNothingSent},
        {"open_shape_takes_the_host_cursor", TOOL_ID_Brush, 0, false, 3, open, 0, false, 1, 0, kHostDefault},
        {"open_curve_takes_the_host_cursor", TOOL_ID_Brush, 0, false, 3, 0, curve, false, 1, 0, kHostDefault},
        {"open_shape_stays_on_the_host_cursor", TOOL_ID_Brush, 0, false, 3, open, 0, false, 0, 0, kNothingSent},
        {"open_shape_is_the_brush_tools_only", TOOL_ID_Tumo, 0, false, 3, open, 0, false, 0, 1, Qt::BlankCursor},
        {"one_line_shape_keeps_the_cursor", TOOL_ID_Brush, 0, true, 2, 0, 0, true, 1, 1, kNothingSent},
        {"one_line_shape_eraser_keeps_it", TOOL_ID_Eraser, 0, true, 3, 0, 0, true, 1, 1, kNothingSent},
        {"one_line_shape_without_hover_outline", TOOL_ID_Brush, 0, true, 1, 0, 0, true, 1, 0, Qt::ArrowCursor},
        {"one_line_shape_eraser_reads_its_type", TOOL_ID_Eraser, 0, true, 1, 0, 0, true, 1, 0, Qt::ArrowCursor},
        {"tool_without_a_rule", TOOL_ID_Select, 0, false, 3, 0, 0, false, 1, 0, kHostDefault},
        {"pan_shortcut_over_the_brush", TOOL_ID_Brush, 1, false, 3, 0, 0, false, 1, 2, Qt::OpenHandCursor},
        {"layer_pick_shortcut", TOOL_ID_Brush, 5, false, 3, 0, 0, false, 1, 0, kHostDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback.systemVisible = c.systemVisible;
        callback.brushType = c.tool == TOOL_ID_Eraser ? 3 : c.outlineType;
        callback.eraserType = c.tool == TOOL_ID_Eraser ? c.outlineType : 3;
        int kind = -3;
        ASSERT_TRUE(onRender([&] {
            ShapeModule* shape = view->shapeModuleState();
            ASSERT_NE(shape, nullptr);
            shape->editState = c.editState;
            shape->curveState = c.curveState;
            shape->fromOneLineShape = c.fromOneLine;
            view->currentToolId = c.tool;
            view->shortcutTool = c.shortcutTool;
            view->mCursorKind = c.kindBefore;
            view->resetMouseCursor(false);
            kind = view->mCursorKind.load();
            shape->editState = ShapeModule::kIdle;
            shape->curveState = ShapeModule::kCurveIdle;
            shape->fromOneLineShape = false;
            view->shortcutTool = 0;
        }));
        ASSERT_TRUE(settle());
        EXPECT_EQ(kind, c.kindAfter);
        const std::vector<int> sent = callback.take(callback.cursorLog);
        EXPECT_EQ(sent, c.sent == kNothingSent ? std::vector<int>{} : std::vector<int>{c.sent});
    }
}

// While a shape is open the brush tool's refreshes keep the host's cursor:
// it is sent once, not in turn with the blank one.
TEST_F(ViewToolSwitchTest, RefreshesWithAnOpenShapeSendTheHostCursorOnce)
{
    callback.systemVisible = false;
    ASSERT_TRUE(onRender([&] {
        view->currentToolId = TOOL_ID_Brush;
        view->resetMouseCursor(false, true);
    }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(callback.take(callback.cursorLog), std::vector<int>{Qt::BlankCursor});
    ASSERT_TRUE(onRender([&] {
        view->shapeModuleState()->editState = ShapeModule::kOpen;
        for (int i = 0; i < 4; ++i)
            view->resetMouseCursor(false);
        view->shapeModuleState()->editState = ShapeModule::kIdle;
        view->resetMouseCursor(false);
    }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(callback.take(callback.cursorLog), (std::vector<int>{kHostDefault, Qt::BlankCursor}));
}

// The setting is asked at every choice: switching it on shows the arrow at
// the next tool switch.
TEST_F(ViewToolSwitchTest, TheSystemCursorSettingIsReadAtTheNextSwitch)
{
    openDraft();
    callback.systemVisible = false;
    switchTool(TOOL_ID_Eraser);
    EXPECT_EQ(callback.last(callback.cursorLog), int(Qt::BlankCursor));
    callback.systemVisible = true;
    switchTool(TOOL_ID_Brush);
    EXPECT_EQ(callback.last(callback.cursorLog), int(Qt::ArrowCursor));
}

// --- The previous tool ---

// Each tool left for another becomes the tool backwardTool returns to,
// except the tool modes that end by going back themselves (filter, mirror,
// perspective, layer transform) and the ids above the zoom tool.
TEST_F(ViewToolSwitchTest, OnlyDrawingAndViewToolsBecomeThePreviousTool)
{
    openDraft();
    for (int old = TOOL_ID_Move; old <= TOOL_ID_Text; ++old) {
        SCOPED_TRACE(old);
        const bool becomesPrevious =
            old <= TOOL_ID_Scale && old != TOOL_ID_Filter && old != TOOL_ID_Mirror && old != TOOL_ID_Persp
            && old != TOOL_ID_Deform_Layer;
        // The eraser is the previous tool; then `old` is current without
        // its mode, and the view tool is chosen.
        switchTool(TOOL_ID_Eraser);
        switchTool(TOOL_ID_Tumo);
        ASSERT_TRUE(onRender([&] { view->currentToolId = old; }));
        const int next = old == TOOL_ID_Rot ? TOOL_ID_Move : TOOL_ID_Rot;
        switchTool(next);
        paint->backwardTool();
        const int expected = becomesPrevious ? old : TOOL_ID_Eraser;
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->currentToolId == expected; }, kViewWaitMs))
            << "back to " << view->currentToolId << ", wanted " << expected;
        ASSERT_TRUE(settle());
    }
}

// --- The shortcut tool ---

// The guides follow the current tool while a shortcut is set: suspended
// under the colour picker, the assist lines also under liquefy (whose
// mirror stays as it was), resumed under any other tool whatever the
// shortcut; each guide tells the host its lock state.
TEST_F(ViewToolSwitchTest, ShortcutsSuspendTheGuidesByTheCurrentTool)
{
    openDraft();
    paint->beginMirror();
    paint->endMirror(true);
    AssistLineParams params;
    paint->beginAssistLine(&params);
    paint->endAssistLine(true);
    ASSERT_TRUE(settle());
    struct Case {
        const char* name;
        int tool;
        ShortcutToolId shortcutId;
        bool mirrorHidden;
        bool assistHidden;
    };
    const Case cases[] = {
        {"picking_over_the_brush", TOOL_ID_Brush, ShortcutToolId::PickColor, false, false},
        {"pan_over_the_brush", TOOL_ID_Brush, ShortcutToolId::Move, false, false},
        {"pan_over_the_picker", TOOL_ID_Pick_Color, ShortcutToolId::Move, true, true},
        {"released_over_the_picker", TOOL_ID_Pick_Color, ShortcutToolId::None, true, true},
        {"pan_over_liquefy", TOOL_ID_Liquefy, ShortcutToolId::Move, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hidden mirror, shown assist lines: a guide left alone keeps its state.
        ASSERT_TRUE(onRender([&] {
            view->mirrorModule->setHidden(true);
            view->assistLineModule->setHidden(false);
            view->currentToolId = c.tool;
        }));
        ASSERT_TRUE(settle());
        callback.take(callback.mirrorLog);
        callback.take(callback.assistLog);
        shortcut(c.shortcutId);
        bool mirrorHidden = false, assistHidden = false, mirrorOn = false;
        int assistState = -1;
        ASSERT_TRUE(onRender([&] {
            mirrorHidden = view->mirrorModule->isHidden();
            mirrorOn = view->mirrorModule->isOn() && view->mirrorModule->isKept();
            assistHidden = view->assistLineModule->hidden;
            assistState = view->assistLineModule->state;
        }));
        ASSERT_TRUE(mirrorOn);
        ASSERT_EQ(assistState, AssistLineModule::Shown);
        EXPECT_EQ(mirrorHidden, c.mirrorHidden);
        EXPECT_EQ(assistHidden, c.assistHidden);
        // The module that changed reports its lock as it is now.
        const std::vector<int> mirrorSent = callback.take(callback.mirrorLog);
        if (c.tool != TOOL_ID_Liquefy) {
            ASSERT_FALSE(mirrorSent.empty());
            EXPECT_EQ(mirrorSent.back(), c.mirrorHidden ? 0 : 1);
        } else {
            EXPECT_TRUE(mirrorSent.empty());
        }
        const std::vector<int> assistSent = callback.take(callback.assistLog);
        ASSERT_FALSE(assistSent.empty());
        EXPECT_EQ(assistSent.back(), c.assistHidden ? 0 : 1);
        shortcut(ShortcutToolId::None);
    }
}

// A held shortcut tells the host whether selected content can be
// transformed: not while the picking shortcut is held.
TEST_F(ViewToolSwitchTest, ShortcutsReportWhetherSelectedContentCanBeTransformed)
{
    openDraft();
    shortcut(ShortcutToolId::Move);
    EXPECT_EQ(callback.last(callback.selectLog), 0) << "nothing selected yet";
    IOrvLayerOrGroup* layer = nullptr;
    ASSERT_TRUE(onRender([&] { layer = view->context->layerManager->getActiveItem(0); }));
    paint->createSelectAreaFromLayer(layer);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool selected = false;
        onRender([&] { selected = !view->getRenderAssist(0)->selectionBounds.isEmpty(); });
        return selected;
    }, kViewWaitMs));
    struct Step {
        ShortcutToolId id;
        int reported;
    };
    for (const Step& s : {Step{ShortcutToolId::Move, 1}, Step{ShortcutToolId::PickColor, 0},
                          Step{ShortcutToolId::None, 1}, Step{ShortcutToolId::Scale, 1}}) {
        SCOPED_TRACE(int(s.id));
        callback.take(callback.selectLog);
        shortcut(s.id);
        const std::vector<int> sent = callback.take(callback.selectLog);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), s.reported);
    }
}

// --- The leaf tool's fill ---

class LeafFillTest : public ViewToolSwitchTest {
protected:
    void SetUp() override
    {
        savedLibrary = engineServices().brushLibrary;
        savedManager = engineServices().brushManager;
        PaintEngine* engine = PaintEngine::getInstance();
        engine->brushByKey.clear();
        savedFore = engine->foreColor;
        savedUseFore = engine->useForeColor;
        engine->useForeColor = true;
        engine->foreColor = 0xFF10A050u;
        // One library brush stands for the key's brush of every tool type;
        // its colour differs from the library's.
        brush.set_color(int32_t(0xFF000000u));
        wrapper.brush = &brush;
        for (int type = 1; type <= 5; ++type)
            library.firstOfType[type] = &wrapper;
        engineServices().brushLibrary = [this] { return &library; };
        manager = std::make_unique<BrushManager>();
        engineServices().brushManager = [this]() -> IOrvBrushManager* { return manager.get(); };
        ViewToolSwitchTest::SetUp();
    }
    void TearDown() override
    {
        ViewToolSwitchTest::TearDown();
        PaintEngine* engine = PaintEngine::getInstance();
        engine->brushByKey.clear();
        engine->foreColor = savedFore;
        engine->useForeColor = savedUseFore;
        engineServices().brushLibrary = savedLibrary;
        engineServices().brushManager = savedManager;
    }
    // The brush's eraser flag, its tool type and colour, and the view's
    // leaf-fill setting, once what the slot posted has run.
    struct Seen {
        bool eraser;
        int toolType;
        uint32_t color;
        bool fill;
    };
    Seen seen()
    {
        EXPECT_TRUE(settle());
        Seen s{};
        onRender([&] { s = {brush.eraser(), wrapper.toolType, uint32_t(brush.color()), view->leafDrawingMode}; });
        return s;
    }

    Brush brush;
    FakeBrushWraper wrapper;
    FakeBrushLibrary library;
    std::unique_ptr<BrushManager> manager;
    std::function<BrushLibrary*()> savedLibrary;
    std::function<IOrvBrushManager*()> savedManager;
    uint32_t savedFore = 0;
    bool savedUseFore = true;
};

// With the leaf tool current the key's brush becomes the leaf brush, cutting
// when it does not fill, and takes the library's colour again.
TEST_F(LeafFillTest, TheLeafToolsBrushFillsOrCutsAsTheSettingSays)
{
    openDraft();
    switchTool(TOOL_ID_Leaf);
    for (bool fill : {false, true, false}) {
        SCOPED_TRACE(fill);
        onRender([&] { brush.set_color(int32_t(0xFF000000u)); });
        paint->setLeafType(fill);
        const Seen s = seen();
        EXPECT_EQ(s.fill, fill);
        EXPECT_EQ(s.eraser, !fill);
        EXPECT_EQ(s.toolType, 4);
        EXPECT_EQ(s.color, 0xFF10A050u);
    }
}

// Under another tool the setting is kept for the leaf tool and the key's
// brush stays that tool's; choosing the leaf tool applies it.
TEST_F(LeafFillTest, UnderAnotherToolTheSettingWaitsForTheLeafTool)
{
    openDraft();
    switchTool(TOOL_ID_Brush);
    // The key's brush is the brush tool's pen.
    onRender([&] {
        PaintEngine::getInstance()->brushByKey[0] = engineWrapper(&wrapper);
        wrapper.toolType = 1;
        brush.set_eraser(false);
    });
    paint->setLeafType(false);
    Seen s = seen();
    EXPECT_FALSE(s.fill);
    EXPECT_FALSE(s.eraser) << "the pen must not erase";
    EXPECT_EQ(s.toolType, 1);
    switchTool(TOOL_ID_Leaf);
    s = seen();
    EXPECT_TRUE(s.eraser);
    EXPECT_EQ(s.toolType, 4);
}

// --- Entering a tool: the key's brush, line type and mode ---

// A library brush of the tests' own: a small round tip whose stored values
// are the same for every kind.
BrushWraper* libraryBrush(const char* id)
{
    BrushWraper* w = BrushWraper::createNew();
    *w->brush = orv::test::roundBrush(6);
    w->brush->set_id(id);
    w->ensureDiff();
    for (int type = BRUSH_TYPE_PEN; type <= BRUSH_TYPE_LEAF; ++type)
        w->storeTypeValues(type);
    return w;
}

// The engine's own brush library with one package: a default pen and
// eraser first, then the brushes the host names.
class ToolEnterTest : public ViewToolSwitchTest {
protected:
    void SetUp() override
    {
        savedServices = engineServices();
        savedInstaller = orv::view::brushHookInstaller();
        savedPreview = OrvBrushPreview::links();
        PaintEngine* engine = PaintEngine::getInstance();
        savedCurrent = engine->currentBrush;
        engine->currentBrush = nullptr;
        engine->brushByKey.clear();

        manager = std::make_unique<BrushManager>();
        defaultPen = libraryBrush("default-pen");
        hostPen = libraryBrush("host-pen");
        defaultEraser = libraryBrush("default-eraser");
        hostEraser = libraryBrush("host-eraser");
        package.userBrushes << defaultPen << hostPen;
        package.userEraserBrushes << defaultEraser << hostEraser;
        manager->packages << &package;
        library = std::make_unique<BrushLibraryService>(manager.get());
        engineServices().brushManager = [this]() -> IOrvBrushManager* { return manager.get(); };
        engineServices().brushLibrary = [this]() -> BrushLibrary* { return library.get(); };
        orv::view::brushHookInstaller() = [](BrushViewHooks, std::function<void(const QString&)>) {};
        // The pen preview shows nothing: drawing the key's brush would give
        // an empty key its first pen whenever a frame came before a switch.
        OrvBrushPreview::links().lastSetBrush = [] { return PreviewBrush{}; };
        OrvBrushPreview::links().managerStrokeBrush = nullptr;
        ViewToolSwitchTest::SetUp();
    }
    void TearDown() override
    {
        ViewToolSwitchTest::TearDown();
        PaintEngine* engine = PaintEngine::getInstance();
        engine->brushByKey.clear();
        engine->currentBrush = savedCurrent;
        OrvBrushPreview::links() = savedPreview;
        orv::view::brushHookInstaller() = savedInstaller;
        engineServices() = savedServices;
        manager->packages.clear();
        for (BrushWraper* w : {defaultPen, hostPen, defaultEraser, hostEraser})
            delete w;
    }

    std::unique_ptr<BrushManager> manager;
    std::unique_ptr<BrushLibraryService> library;
    BrushPackageEntity package;
    BrushWraper* defaultPen = nullptr;
    BrushWraper* hostPen = nullptr;
    BrushWraper* defaultEraser = nullptr;
    BrushWraper* hostEraser = nullptr;

private:
    EngineServices savedServices;
    orv::view::BrushHookInstaller savedInstaller;
    BrushPreviewLinks savedPreview;
    BrushWraper* savedCurrent = nullptr;
};

// Each tool chosen from a view tool: which brush key 0 holds and for which
// kind, whether it erases, the stroke line type, the key's mode and the
// filter type. The brush and the eraser take the brush the host names,
// looked up for their kind, else the key's brush takes the kind.
TEST_F(ToolEnterTest, EachToolSetsTheKeysBrushLineTypeAndMode)
{
    openDraft();
    constexpr int kUnchanged = -1;
    enum Start { StartNone, StartHostPen, StartHostEraser };
    struct Case {
        const char* name;
        int tool;
        const char* brushId;
        const char* eraserId;
        Start start;
        int startLineType;
        int startMode;
        bool leafFill;
        const char* keyBrush; // the id of key 0's brush afterwards
        int kind;
        bool erases;
        int lineType; // kUnchanged: the start's
        int mode;
        int filterType;
    };
    const int normal = DrawLine::NORMAL, pot = DrawLine::PAINT_POT, leaf = DrawLine::SALIXLEAF_SOLID;
    const int gradient = RenderAssist::ModeGradientEditing, filter = RenderAssist::ModeLayerFilter;
    const Case cases[] = {
        {"brush_takes_the_hosts_pen", TOOL_ID_Brush, "host-pen", "host-eraser", StartHostEraser, pot, 0, true,
         "host-pen", 1, false, normal, 0, 7},
        {"eraser_takes_the_hosts_eraser", TOOL_ID_Eraser, "host-pen", "host-eraser", StartHostPen, pot, 0, true,
         "host-eraser", 2, true, normal, 0, 7},
        {"brush_without_a_host_id_keeps_the_key_brush_as_a_pen", TOOL_ID_Brush, "", "", StartHostEraser, pot, 0,
         true, "host-eraser", 1, false, normal, 0, 7},
        {"eraser_with_an_unknown_id_keeps_the_key_brush", TOOL_ID_Eraser, "gone", "gone", StartHostPen, pot, 0,
         true, "host-pen", 2, true, normal, 0, 7},
        {"eraser_on_an_empty_key_takes_the_first_eraser", TOOL_ID_Eraser, "", "", StartNone, pot, 0, true,
         "default-eraser", 2, true, normal, 0, 7},
        {"smudge_takes_its_kind", TOOL_ID_Tumo, "host-pen", "host-eraser", StartHostEraser, pot, 0, true,
         "host-eraser", 3, false, normal, 0, 7},
        {"leaf_fills_and_leaves_a_stale_mode", TOOL_ID_Leaf, "host-pen", "host-eraser", StartHostPen, normal,
         gradient, true, "host-pen", 4, false, leaf, 0, 7},
        {"leaf_that_cuts_keeps_cutting", TOOL_ID_Leaf, "", "", StartHostPen, normal, 0, false, "host-pen", 4, true,
         leaf, 0, 7},
        {"leaf_closes_an_open_filter", TOOL_ID_Leaf, "", "", StartHostPen, normal, filter, true, "host-pen", 4,
         false, leaf, 0, 7},
        {"pot_draws_with_a_pen", TOOL_ID_Pot, "host-pen", "host-eraser", StartHostEraser, normal, 0, true,
         "host-eraser", 1, false, pot, 0, 7},
        {"gradient_line_is_normal", TOOL_ID_GradientFill, "", "", StartHostEraser, pot, 0, true, "host-eraser", 1,
         false, normal, 0, 7},
        {"view_tool_takes_the_pen_kind", TOOL_ID_Move, "host-pen", "host-eraser", StartHostEraser, pot, 0, true,
         "host-eraser", 1, false, kUnchanged, 0, 7},
        {"selection_keeps_the_kind", TOOL_ID_Select, "host-pen", "host-eraser", StartHostEraser, pot, 0, true,
         "host-eraser", 2, true, kUnchanged, 0, 7},
        {"filter_keeps_the_kind_and_clears_its_type", TOOL_ID_Filter, "host-pen", "host-eraser", StartHostEraser,
         pot, 0, true, "host-eraser", 2, true, kUnchanged, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback.setBrushIds(QString::fromLatin1(c.brushId), QString::fromLatin1(c.eraserId));
        ASSERT_TRUE(onRender([&] {
            PaintEngine* engine = PaintEngine::getInstance();
            engine->brushByKey.clear();
            if (c.start != StartNone) {
                BrushWraper* start = c.start == StartHostPen ? hostPen : hostEraser;
                start->prepareForType(c.start == StartHostPen ? BRUSH_TYPE_PEN : BRUSH_TYPE_ERASER);
                engine->brushByKey[0] = start;
            }
            RenderAssist* assist = view->getRenderAssist(0);
            assist->lineType = c.startLineType;
            assist->mode = c.startMode;
            view->filterType = 7;
            view->leafDrawingMode = c.leafFill;
            view->currentToolId = TOOL_ID_Scale;
            // A frame drawn between this job and a queued switch may give an
            // empty key the first pen: the empty key is switched at once.
            if (c.start == StartNone)
                view->setCurrentToolIdInGLThread(TOOL_ID(c.tool), false);
        }));
        if (c.start == StartNone)
            ASSERT_TRUE(settle());
        else
            switchTool(c.tool);
        BrushWraper* keyBrush = nullptr;
        int lineType = -2, mode = -2, filterType = -2;
        ASSERT_TRUE(onRender([&] {
            const auto it = PaintEngine::getInstance()->brushByKey.find(0);
            keyBrush = it == PaintEngine::getInstance()->brushByKey.end() ? nullptr : it->second;
            RenderAssist* assist = view->getRenderAssist(0);
            lineType = assist->lineType;
            mode = assist->mode;
            filterType = view->filterType;
            // The next case starts without a mode.
            assist->mode = RenderAssist::ModeNormal;
        }));
        ASSERT_NE(keyBrush, nullptr);
        EXPECT_EQ(QString::fromStdString(keyBrush->brush->id()), QString::fromLatin1(c.keyBrush));
        EXPECT_EQ(keyBrush->brushType, c.kind);
        EXPECT_EQ(keyBrush->brush->eraser(), c.erases);
        EXPECT_EQ(lineType, c.lineType == kUnchanged ? c.startLineType : c.lineType);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(filterType, c.filterType);
    }
}

// The leaf tool chosen through the interface draws solid leaves: a closed
// outline comes back filled in the leaf's colour, the layer outside it
// untouched.
TEST_F(ToolEnterTest, ALeafStrokeAfterTheSwitchFillsWhatItsOutlineEncloses)
{
    openDraft();
    hostPen->brush->set_nousestroke(true);
    hostPen->brush->set_fillalpha(1);
    ASSERT_TRUE(onRender([&] {
        PaintEngine::getInstance()->brushByKey[0] = hostPen;
        view->leafDrawingMode = true;
    }));
    switchTool(TOOL_ID_Leaf);
    auto pixels = [&] {
        QByteArray bytes(kW * kH * 4, 0);
        onRender([&] {
            LayerOrGroupItem* item = view->context->layerManager->getActiveItem(0);
            item->layer->getCanvas(false)->getTextureData(bytes.data(), bytes.size(), 0, 0, kW, kH);
        });
        return bytes;
    };
    // RGBA of a canvas pixel; the rows come bottom-up.
    auto at = [](const QByteArray& bytes, int x, int y) {
        return bytes.mid(((kH - 1 - y) * kW + x) * 4, 4);
    };
    const QByteArray before = pixels();
    ASSERT_TRUE(onRender([&] {
        const QPointF outline[] = {{4, 4}, {28, 4}, {28, 20}, {4, 20}, {4, 6}};
        orv::test::dispatchOne(view, orv::test::penEventAt(view, ORV_ACTION_PRESS, 4, 4, 0.8f));
        for (size_t i = 1; i < std::size(outline); ++i) {
            const QPointF a = outline[i - 1], b = outline[i];
            const int steps = std::max(1, int(std::hypot(b.x() - a.x(), b.y() - a.y()) / 2));
            for (int k = 1; k <= steps; ++k) {
                const QPointF p = a + (b - a) * (double(k) / steps);
                orv::test::dispatchOne(view,
                                       orv::test::penEventAt(view, ORV_ACTION_MOVE, float(p.x()), float(p.y()), 0.8f));
            }
        }
        orv::test::dispatchOne(view, orv::test::penEventAt(view, ORV_ACTION_RELEASE, 4, 6, 0.8f));
    }));
    ASSERT_TRUE(settle());
    const QByteArray after = pixels();
    ASSERT_NE(at(after, 16, 4), at(before, 16, 4)) << "the outline was not drawn";
    for (const QPoint inside : {QPoint(16, 12), QPoint(9, 9), QPoint(23, 16)})
        EXPECT_EQ(at(after, inside.x(), inside.y()).toHex(), at(after, 16, 4).toHex()) << inside.x() << "," << inside.y();
    for (const QPoint outside : {QPoint(0, 0), QPoint(31, 23), QPoint(31, 12)})
        EXPECT_EQ(at(after, outside.x(), outside.y()).toHex(), at(before, outside.x(), outside.y()).toHex())
            << outside.x() << "," << outside.y();
}

// The liquefy tool's brush is sized for the canvas when the tool is chosen;
// the switch must not load the size stored for the pen over it.
TEST_F(ToolEnterTest, TheLiquefyBrushKeepsTheSizeItWasGiven)
{
    openDraft();
    Brush* liquefy = manager->liquefyBrush->brush;
    liquefy->set_id("_runtime_inner_liquefy_brush");
    liquefy->set_width(1);
    manager->liquefyBrush->storeTypeValues(BRUSH_TYPE_PEN);
    float liquidSize = 0;
    ASSERT_TRUE(onRender([&] {
        view->currentToolId = TOOL_ID_Scale;
        liquidSize = view->mLiquidSize;
    }));
    switchTool(TOOL_ID_Liquefy);
    BrushWraper* keyBrush = nullptr;
    float width = 0;
    ASSERT_TRUE(onRender([&] {
        keyBrush = PaintEngine::getInstance()->brushByKey[0];
        width = liquefy->width();
    }));
    EXPECT_EQ(keyBrush, manager->liquefyBrush);
    EXPECT_FLOAT_EQ(width, float(std::min(kW, kH)) * liquidSize);
    switchTool(TOOL_ID_Brush);
}

// --- The selection's square mode ---

// A rectangle or ellipse still being dragged is squared at once when the
// mode goes on, along the drag, and gets the pointer's own box back when it
// goes off; the release selects what was shown.
TEST_F(ViewToolSwitchTest, SquareModeReshapesTheSelectionBeingDragged)
{
    openDraft();
    switchTool(TOOL_ID_Select);
    paint->beginSelectArea();
    struct Case {
        const char* name;
        SelectType type;
        QPointF press, pointer, squared;
    };
    const Case cases[] = {
        {"wide_rectangle", SelectType(4), {2, 3}, {12, 7}, {12, 13}},
        {"tall_ellipse_dragged_back", SelectType(5), {20, 20}, {16, 8}, {8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paint->setSelectAreaParams(c.type, false);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(onRender([&] {
            pointerAt(ORV_ACTION_PRESS, float(c.press.x()), float(c.press.y()));
            pointerAt(ORV_ACTION_MOVE, float(c.pointer.x()), float(c.pointer.y()));
        }));
        EXPECT_TRUE(samePoint(dragEnd(), c.pointer));
        paint->setSelectStandard(true);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(samePoint(dragEnd(), c.squared));
        // A move keeps the shape square.
        ASSERT_TRUE(onRender([&] { pointerAt(ORV_ACTION_MOVE, float(c.pointer.x()), float(c.pointer.y())); }));
        EXPECT_TRUE(samePoint(dragEnd(), c.squared));
        paint->setSelectStandard(false);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(samePoint(dragEnd(), c.pointer));
        paint->setSelectStandard(true);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(onRender([&] { pointerAt(ORV_ACTION_RELEASE, float(c.pointer.x()), float(c.pointer.y())); }));
        OrvRect bounds;
        ASSERT_TRUE(onRender([&] { bounds = view->getRenderAssist(0)->selectionBounds; }));
        const QRectF box = QRectF(c.press, c.squared).normalized();
        EXPECT_NEAR(bounds.left, box.left(), 1);
        EXPECT_NEAR(bounds.top, box.top(), 1);
        EXPECT_NEAR(bounds.right, box.right(), 1);
        EXPECT_NEAR(bounds.bottom, box.bottom(), 1);
        EXPECT_NEAR(bounds.right - bounds.left, bounds.bottom - bounds.top, 1);
        paint->setSelectStandard(false);
        paint->endSelectArea(false, false);
        ASSERT_TRUE(settle());
    }
}

// Outside the selection state the slot only tells the user; a drag that
// is not a rectangle or an ellipse keeps the pointer's point.
TEST_F(ViewToolSwitchTest, SquareModeOutsideTheSelectionStateOrForALassoChangesNoShape)
{
    openDraft();
    paint->setSelectStandard(true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return callback.calls().contains(QStringLiteral("showInfo:请在选区状态下进行当前操作")); }, kViewWaitMs));
    bool square = true;
    ASSERT_TRUE(onRender([&] { square = view->selectSquare; }));
    EXPECT_FALSE(square);

    switchTool(TOOL_ID_Select);
    paint->beginSelectArea();
    paint->setSelectAreaParams(SelectType(3), false);
    paint->setSelectStandard(true);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(onRender([&] {
        pointerAt(ORV_ACTION_PRESS, 2, 3);
        pointerAt(ORV_ACTION_MOVE, 12, 7);
    }));
    EXPECT_TRUE(samePoint(dragEnd(), QPointF(12, 7)));
    ASSERT_TRUE(onRender([&] { pointerAt(ORV_ACTION_CANCEL, 12, 7); }));
}

} // namespace

// --- Leaving an open filter ---

class FilterSwitchTest : public ViewToolSwitchTest {
protected:
    LayerOrGroupItem* paintLayer()
    {
        LayerOrGroupItem* item = nullptr;
        onRender([&] { item = view->context->layerManager->getActiveItem(0); });
        return item;
    }
    // A colour inversion of the layer, open under `tool`: on the whole layer,
    // or as a pen filter that only brushed areas take.
    void openFilter(LayerOrGroupItem* item, int tool, bool penMode)
    {
        ASSERT_TRUE(onRender([&] {
            view->currentToolId = tool;
            view->beginFilterMode(0, item);
            google::protobuf::Any none;
            none.PackFrom(FilterAction::NoneParams());
            view->setFilterParams(0, true, penMode, FilterAction::OPPOSITION, none);
        }));
        ASSERT_EQ(mode(), penMode ? RenderAssist::ModeBrushFilter : RenderAssist::ModeLayerFilter);
    }
    int mode()
    {
        int m = -1;
        onRender([&] { m = view->getRenderAssist(0)->mode; });
        return m;
    }
    size_t undoSteps()
    {
        size_t n = 0;
        onRender([&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            n = lists ? lists->undo.size() : 0;
        });
        return n;
    }
    QByteArray bytesOf(LayerOrGroupItem* item)
    {
        QByteArray out;
        onRender([&] {
            OrvCanvas* canvas = item->layer->getCanvas(false);
            out.resize(canvas->getDataSize(nullptr));
            EXPECT_TRUE(canvas->getRectData(out.data(), out.size(), nullptr));
        });
        return out;
    }
};

// Choosing the brush applies the open filter to the layer as one undo step,
// which the host's undo takes back to the same bytes.
TEST_F(FilterSwitchTest, TheBrushAppliesTheOpenFilterAsOneUndoStep)
{
    openDraft();
    LayerOrGroupItem* item = paintLayer();
    ASSERT_NE(item, nullptr);
    const QByteArray before = bytesOf(item);
    const size_t stepsBefore = undoSteps();
    openFilter(item, TOOL_ID_Filter, false);
    switchTool(TOOL_ID_Brush);
    drainIo();
    EXPECT_EQ(mode(), RenderAssist::ModeNormal);
    EXPECT_EQ(undoSteps(), stepsBefore + 1);
    const QByteArray after = bytesOf(item);
    EXPECT_NE(after, before);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return callback.calls().contains(QStringLiteral("onFilterStateChanged:false")); }, kViewWaitMs));
    paint->undo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bytesOf(item) == before; }, kViewWaitMs));
    EXPECT_EQ(undoSteps(), stepsBefore);
}

// Which switches end the open filter: all but the filter tool, and a pen
// filter's drawing tools. A pen filter that brushed nothing records nothing.
TEST_F(FilterSwitchTest, EverySwitchButTheFiltersOwnToolsEndsIt)
{
    openDraft();
    LayerOrGroupItem* item = paintLayer();
    ASSERT_NE(item, nullptr);
    struct Case {
        const char* name;
        bool penMode;
        int from;
        int to;
        bool ends;
        int modeAfterEnd;
    };
    const int normal = RenderAssist::ModeNormal;
    const Case cases[] = {
        {"layer_filter_left_for_the_pot", false, TOOL_ID_Filter, TOOL_ID_Pot, true, normal},
        {"layer_filter_left_for_the_eraser", false, TOOL_ID_Filter, TOOL_ID_Eraser, true, normal},
        {"layer_filter_under_the_brush_chosen_again", false, TOOL_ID_Brush, TOOL_ID_Brush, true, normal},
        {"layer_filter_goes_on_with_the_filter_tool", false, TOOL_ID_Brush, TOOL_ID_Filter, false, normal},
        {"pen_filter_goes_on_with_the_eraser", true, TOOL_ID_Brush, TOOL_ID_Eraser, false, normal},
        {"pen_filter_goes_on_with_the_smudge", true, TOOL_ID_Brush, TOOL_ID_Tumo, false, normal},
        {"pen_filter_goes_on_with_the_brush", true, TOOL_ID_Eraser, TOOL_ID_Brush, false, normal},
        {"pen_filter_goes_on_with_the_filter_tool", true, TOOL_ID_Brush, TOOL_ID_Filter, false, normal},
        {"pen_filter_left_for_the_pot", true, TOOL_ID_Brush, TOOL_ID_Pot, true, normal},
        {"pen_filter_left_for_a_view_tool", true, TOOL_ID_Brush, TOOL_ID_Move, true, normal},
        // The filter ends first: the liquefy edit begun after it stays.
        {"layer_filter_left_for_liquefy", false, TOOL_ID_Filter, TOOL_ID_Liquefy, true, RenderAssist::ModeLiquefy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = bytesOf(item);
        const size_t stepsBefore = undoSteps();
        openFilter(item, c.from, c.penMode);
        const int filterMode = mode();
        switchTool(c.to);
        drainIo();
        const bool recorded = c.ends && !c.penMode;
        EXPECT_EQ(mode(), c.ends ? c.modeAfterEnd : filterMode);
        EXPECT_EQ(undoSteps(), stepsBefore + (recorded ? 1 : 0));
        EXPECT_EQ(bytesOf(item) != before, recorded);
        // Back to a plain brush for the next case.
        if (!c.ends)
            ASSERT_TRUE(onRender([&] { view->endFilterMode(0, false, false); }));
        if (c.to == TOOL_ID_Liquefy)
            switchTool(TOOL_ID_Brush);
        ASSERT_EQ(mode(), RenderAssist::ModeNormal);
    }
}

// The filter tool has an undo history of its own: entering and leaving it
// report the history that now applies; other switches report nothing.
TEST_F(FilterSwitchTest, EnteringAndLeavingTheFilterToolReportTheUndoState)
{
    openDraft();
    LayerOrGroupItem* item = paintLayer();
    ASSERT_NE(item, nullptr);
    // One step in the layer history; the filter's own history is empty.
    openFilter(item, TOOL_ID_Filter, false);
    switchTool(TOOL_ID_Brush);
    drainIo();
    ASSERT_EQ(undoSteps(), 1u);
    struct Step {
        int tool;
        std::vector<int> reported;
    };
    const Step steps[] = {
        {TOOL_ID_Filter, {0}}, {TOOL_ID_Brush, {1}}, {TOOL_ID_Pot, {}}, {TOOL_ID_Filter, {0}}, {TOOL_ID_Eraser, {1}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tool);
        callback.take(callback.undoLog);
        switchTool(s.tool);
        EXPECT_EQ(callback.take(callback.undoLog), s.reported);
    }
}

// Every switch ends by telling the host whether there is selected content
// to transform, also one whose transform could not open.
TEST_F(FilterSwitchTest, EachSwitchReportsTheSelectedContent)
{
    openDraft();
    LayerOrGroupItem* item = paintLayer();
    ASSERT_NE(item, nullptr);
    struct Case {
        const char* name;
        bool select;
        int tool;
        int reported;
    };
    const Case cases[] = {
        {"nothing_selected_eraser", false, TOOL_ID_Eraser, 0},
        {"nothing_selected_brush", false, TOOL_ID_Brush, 0},
        {"selected_pot", true, TOOL_ID_Pot, 1},
        {"selected_view_tool", true, TOOL_ID_Move, 1},
        {"selected_brush", true, TOOL_ID_Brush, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.select) {
            paint->createSelectAreaFromLayer(item);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                bool selected = false;
                onRender([&] { selected = !view->getRenderAssist(0)->selectionBounds.isEmpty(); });
                return selected;
            }, kViewWaitMs));
        }
        callback.take(callback.selectLog);
        switchTool(c.tool);
        const std::vector<int> sent = callback.take(callback.selectLog);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), c.reported);
    }
}

// A transform that cannot open (no layer to take) undoes the switch, and the
// rest of it runs for the tool that stays: the open filter is applied and
// the host hears of the selected content.
TEST_F(FilterSwitchTest, AFailedTransformStillEndsTheFilterAndReports)
{
    openDraft();
    LayerOrGroupItem* item = paintLayer();
    ASSERT_NE(item, nullptr);
    const QByteArray before = bytesOf(item);
    openFilter(item, TOOL_ID_Brush, false);
    ASSERT_TRUE(onRender([&] {
        // An empty group without a mask holds nothing to transform.
        NewGroupParams p;
        p.id = QStringLiteral("empty");
        LayerOrGroupItem* group = view->context->layerManager->createGroup(p);
        ASSERT_NE(group, nullptr);
        view->context->layerManager->setActiveItem(0, group);
    }));
    callback.take(callback.selectLog);
    paint->setCurrentToolId(TOOL_ID_Deform_Layer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !callback.take(callback.selectLog).empty(); }, kViewWaitMs));
    ASSERT_TRUE(settle());
    drainIo();
    EXPECT_EQ(view->currentToolId, int(TOOL_ID_Brush));
    EXPECT_EQ(mode(), RenderAssist::ModeNormal);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_NE(bytesOf(item), before);
}

// A transform that cannot open keeps the old tool, yet the old tool's open
// shape and unkept guides are left as on any switch away from it.
TEST_F(ViewToolSwitchTest, AFailedTransformStillLeavesTheOldToolsShapeAndGuides)
{
    openDraft();
    LayerOrGroupItem* paintItem = nullptr;
    LayerOrGroupItem* group = nullptr;
    ASSERT_TRUE(onRender([&] {
        paintItem = view->context->layerManager->getActiveItem(0);
        // An empty group without a mask holds nothing to transform.
        NewGroupParams p;
        p.id = QStringLiteral("empty");
        group = view->context->layerManager->createGroup(p);
    }));
    ASSERT_NE(group, nullptr);
    struct Case {
        const char* name;
        int tool;
    };
    const Case cases[] = {{"shape", TOOL_ID_Shape}, {"mirror", TOOL_ID_Mirror}, {"perspective", TOOL_ID_Persp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tool = -1, mode = -1, assistState = -1;
        bool mirrorOn = true, transformOpen = true, shapeOpenBefore = false;
        ASSERT_TRUE(onRender([&] {
            view->context->layerManager->setActiveItem(0, paintItem);
            view->resetToolId(c.tool);
            shapeOpenBefore = view->getRenderAssist(0)->mode == RenderAssist::ModeShapeEditing;
            view->mirrorModule->setState(true, false);
            view->assistLineModule->changeState(true, false);
            view->context->layerManager->setActiveItem(0, group);
            view->resetToolId(TOOL_ID_Deform_Layer);
            tool = view->currentToolId;
            mode = view->getRenderAssist(0)->mode;
            transformOpen = bool(view->mDeformController);
            mirrorOn = view->mirrorModule->isOn();
            assistState = view->assistLineModule->state;
        }));
        EXPECT_EQ(shapeOpenBefore, c.tool == TOOL_ID_Shape);
        EXPECT_EQ(tool, c.tool);
        EXPECT_FALSE(transformOpen);
        EXPECT_NE(mode, RenderAssist::ModeShapeEditing);
        EXPECT_EQ(mirrorOn, c.tool != TOOL_ID_Mirror);
        EXPECT_EQ(assistState == AssistLineModule::Off, c.tool == TOOL_ID_Persp);
        // Back to the brush for the next case, with the guides off.
        ASSERT_TRUE(onRender([&] {
            view->resetToolId(TOOL_ID_Brush);
            view->mirrorModule->setState(false, false);
            view->assistLineModule->changeState(false, false);
        }));
    }
}
