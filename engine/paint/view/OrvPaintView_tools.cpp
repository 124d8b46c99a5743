// The host's undo and redo steps and its tool choice.
#include "OrvPaintView.h"

#include "imaging/DeformImage.h"
#include "BrushWraper.h"
#include "DrawModel.pb.h"
#include "EngineServices.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "api/IOrvBrushManager.h"
#include "common/OrvLog.h"

#include <QQuickWindow>

#include <chrono>
#include <mutex>

namespace {

int64_t steadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The tools backwardTool returns to: the drawing and view tools. Tool
// modes that end by going back (filter, mirror, perspective, layer
// transform) and the size, layer-pick and text tools are never returned to.
bool becomesPreviousTool(int tool)
{
    return tool >= TOOL_ID_Move && tool <= TOOL_ID_Scale && tool != TOOL_ID_Filter && tool != TOOL_ID_Mirror
        && tool != TOOL_ID_Persp && tool != TOOL_ID_Deform_Layer;
}

constexpr int kPenKind = 1;
constexpr int kEraserKind = 2;
constexpr int kSmudgeKind = 3;
constexpr int kLeafKind = 4;

// The brush kind the key's brush takes under a tool; 0 for the tools that
// keep the key's brush as it is.
int brushKindOfTool(int tool)
{
    switch (tool) {
    case TOOL_ID_Eraser:
        return kEraserKind;
    case TOOL_ID_Tumo:
        return kSmudgeKind;
    case TOOL_ID_Leaf:
        return kLeafKind;
    case TOOL_ID_Filter:
    case TOOL_ID_Select:
    case TOOL_ID_Deform_Layer:
        return 0;
    default:
        return kPenKind;
    }
}

// The tools that make the key's brush their own on entering. The liquefy
// tool's runtime brush is sized for the canvas then; taking a kind again
// would load its stored pen size over that.
bool choosesOwnBrush(int tool)
{
    return tool == TOOL_ID_Brush || tool == TOOL_ID_Eraser || tool == TOOL_ID_Tumo || tool == TOOL_ID_Leaf
        || tool == TOOL_ID_Liquefy;
}

bool isFilterMode(int mode) { return mode == RenderAssist::ModeLayerFilter || mode == RenderAssist::ModeBrushFilter; }

// A brush of the library by id, prepared for the kind; null for an empty id
// or one the library does not hold.
BrushWraper* libraryBrushById(const OrvGLView::ToolBrushLookup& lookup, const QString& id, int kind)
{
    if (id.isEmpty())
        return nullptr;
    if (lookup.byId)
        return lookup.byId(id, kind);
    const auto& provider = engineServices().brushManager;
    IOrvBrushManager* manager = provider ? provider() : nullptr;
    return manager ? static_cast<BrushWraper*>(manager->getBrushById(id, kind)) : nullptr;
}

} // namespace

void OrvPaintView::canUndoRedo()
{
    if (!readyFor("canUndoRedo"))
        return;
    queueEventUnique([this] { notifyUndoRedoChanged(); }, QStringLiteral("OrvPaintView::canUndoRedo"), true);
}

void OrvPaintView::undo()
{
    if (!readyFor("undo") || liquefyClosing.load())
        return;
    queueEvent([this] { undoRedoStep(true); }, QStringLiteral("undo"), true);
}

void OrvPaintView::redo()
{
    if (!readyFor("redo") || liquefyClosing.load())
        return;
    queueEvent([this] { undoRedoStep(false); }, QStringLiteral("redo"), true);
}

// Render thread. Picks the history the step belongs to; a step is refused
// while the previous one has not been rendered or its data is still loading.
void OrvPaintView::undoRedoStep(bool isUndo)
{
    const QString tag = isUndo ? QStringLiteral("undo") : QStringLiteral("redo");
    const QString fail = isUndo ? QStringLiteral("undo fail") : QStringLiteral("redo fail");
    const int64_t lastStep = mLastUndoRedoNano.load();
    if (lastStep != 0 && lastRenderNs != 0 && lastRenderNs < lastStep) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上一次撤销或重做未完成，请稍后再试！")));
        OrvLog("OrvPaintView::undo", __LINE__,
               QStringLiteral("%1 mLastUndoRedoNano-mLastRenderNano %2").arg(fail).arg(lastStep - lastRenderNs));
        return;
    }
    const int key = envelope().key;
    const int mode = getRenderAssist(key)->mode;
    if (mode == RenderAssist::ModeLiquefy) {
        OrvLog("OrvPaintView::undo", __LINE__, QStringLiteral("%1 液化").arg(tag));
        if (mLiquefyUndoRedoCount.load() > 0) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上一次液化撤销或重做未完成，请稍后再试！")));
            OrvLog("OrvPaintView::undo", __LINE__,
                   QStringLiteral("mLiquefyUndoRedoCount %1").arg(mLiquefyUndoRedoCount.load()));
            return;
        }
        isUndo ? undoLiquefy() : redoLiquefy();
    } else if (currentToolId == TOOL_ID_Filter || mode == RenderAssist::ModeLayerFilter
               || mode == RenderAssist::ModeBrushFilter) {
        OrvLog("OrvPaintView::undo", __LINE__, QStringLiteral("%1 滤镜").arg(tag));
        if (mFilterUndoRedoCount.load() > 0) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上一次滤镜撤销或重做未完成，请稍后再试！")));
            OrvLog("OrvPaintView::undo", __LINE__,
                   QStringLiteral("mFilterUndoRedoCount %1").arg(mFilterUndoRedoCount.load()));
            return;
        }
        isUndo ? undoFilterDraw() : redoFilterDraw();
    } else if (ImgDeformation* deform = context->params ? context->params->imageDeformation : nullptr) {
        OrvLog("OrvPaintView::undo", __LINE__, QStringLiteral("%1 变形").arg(tag));
        isUndo ? deform->undo() : deform->redo();
        renderCanvas(nullptr, key);
    } else {
        OrvLog("OrvPaintView::undo", __LINE__, QStringLiteral("%1 normal").arg(tag));
        if (mNormalUndoRedoCount.load() > 0) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "上一次撤销或重做未完成，请稍后再试！")));
            OrvLog("OrvPaintView::undo", __LINE__,
                   QStringLiteral("mNormalUndoRedoCount %1").arg(mNormalUndoRedoCount.load()));
            return;
        }
        if (isUndo)
            OrvGLView::undo(key, false, false, false, false);
        else
            OrvGLView::redo(key, false, false, false, false);
    }
    mLastUndoRedoNano = steadyNanos();
    updateView();
}

void OrvPaintView::setLineSmooth(float strength)
{
    if (!readyFor("setLineSmooth"))
        return;
    PaintContext* const owner = context;
    queueEvent([this, owner, strength] {
        // A job left from an earlier draft's context smooths nothing.
        if (context == owner)
            setLineSmoothInGLThread(strength);
    }, QString(), false);
}

void OrvPaintView::setTheme(int theme)
{
    if (!readyFor("setTheme"))
        return;
    PaintEngine::getInstance()->theme = theme;
    if (QQuickWindow* w = window.load())
        w->update();
}

void OrvPaintView::setCurrentToolId(TOOL_ID toolId)
{
    if (!readyFor("setCurrentToolId"))
        return;
    setCurrentToolId(toolId, false);
}

void OrvPaintView::setCurrentToolId(TOOL_ID toolId, bool force)
{
    OrvLog("OrvPaintView::setCurrentToolId", __LINE__, QStringLiteral("setCurrentToolId %1 %2").arg(toolId).arg(force));
    queueToolSwitch([toolId] { return toolId; }, force);
}

void OrvPaintView::queueToolSwitch(const std::function<TOOL_ID()>& chooseTool, bool force)
{
    queueEvent([this, chooseTool, force] {
        const TOOL_ID toolId = chooseTool();
        if (!pointerDown || shortcutTool != int(ShortcutToolId::None)) {
            shortcutTool = int(ShortcutToolId::None);
            setCurrentToolIdInGLThread(toolId, force);
            return;
        }
        // A stroke is in progress: the tool stays, and the host is told so.
        OrvLog("OrvPaintView::setCurrentToolId", __LINE__,
               QStringLiteral("setCurrentToolId touchingdown-return %1").arg(toolId));
        resetMouseCursor(false, true);
        postToolChanged();
        updateView();
    }, QStringLiteral("OrvPaintView::setCurrentToolId"), true);
}

void OrvPaintView::setCurrentToolIdInGLThread(TOOL_ID toolId, bool force)
{
    const bool wanted = toolId != currentToolId || toolId == TOOL_ID_Brush || toolId == TOOL_ID_Eraser;
    bool allowed = true;
    // The canvas-size mode holds its tool until the mode is ended.
    if (!force && resizeActive.load()) {
        OrvLog("OrvPaintView::setCurrentToolIdInGLThread", __LINE__,
               QStringLiteral("switch refused in canvas-size mode %1").arg(int(toolId)));
        allowed = false;
    }
    if (allowed && !force && toolId == TOOL_ID_Text) {
        LayerOrGroupItem* active = activeItem();
        if (active && active->isGroup()) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图层组不支持文字工具，请选择图层")));
            allowed = false;
        }
    }
    if (wanted && allowed)
        resetToolId(toolId);
    resetMouseCursor(false, true);
    postToolChanged();
    updateView();
}

void OrvPaintView::postToolChanged()
{
    auto* host = static_cast<OrvPaintCallback*>(context ? context->callback : nullptr);
    const int tool = currentToolId;
    if (host)
        postEvent([host, tool] { host->onCurrentToolIdChanged(tool); });
}

// The tool modes a switch leaves and enters come with their own slots; the
// switch here keeps the tools, the previous tool, the liquefy edit and the
// layer gate.
void OrvPaintView::resetToolId(int toolId)
{
    const int old = currentToolId;
    const Envelope e = envelope();
    RenderAssist* assist = context && context->params ? getRenderAssist(e.key) : nullptr;
    bool undoStateReported = false;
    // Leaving the tool commits its open edit; the end tells the host the
    // undo state itself.
    if (old == TOOL_ID_Liquefy && toolId != old && assist && assist->mode == RenderAssist::ModeLiquefy) {
        liquefyEnd(nullptr, e.key, e.userId, false, true, true);
        mLiquefyUndoRedoCount = 0;
        undoStateReported = true;
    }
    // Choosing the transform tool with selected content lifts that content;
    // the lift sets the tool and tells the host itself.
    const bool hasSelection = assist && !assist->selectionBounds.isEmpty();
    if (toolId == TOOL_ID_Deform_Layer && toolId != old && hasSelection
        && (old == TOOL_ID_Select || !mDeformController)) {
        if (toolModeLinks.beginDeformSelection && toolModeLinks.beginDeformSelection(false))
            transformSource = 3;
        return;
    }
    // Leaving the selection tool ends selection mode.
    if (old == TOOL_ID_Select && toolId != old && assist) {
        endLayerSelectionState(e.key);
        transformSource = 2;
        mDeformContentType = 2;
    }
    // Any tool but the view tools and the transform tool itself commits an
    // open transform, staying on the chosen tool.
    if (mDeformController && toolId != TOOL_ID_Move && toolId != TOOL_ID_Rot && toolId != TOOL_ID_Deform_Layer
        && toolId != TOOL_ID_Scale) {
        endDeformSync(true, false);
        if (toolId != TOOL_ID_Select)
            transformSource = 2;
    }
    // Leaving the picker drops its frozen picture and the host's snapshot.
    if (old == TOOL_ID_Pick_Color && toolId != old) {
        releasePickColor();
        postSnapshotShown(false);
    }
    // Leaving the gradient tool commits the open gradient.
    if (old == TOOL_ID_GradientFill && toolId != old)
        submitOpenGradient();
    // Leaving the size tools closes their mode without applying the frame.
    if ((old == TOOL_ID_Change_Canvas || old == TOOL_ID_Change_Image) && toolId != old)
        endChangeCanvas(false);
    const int previousBefore = previousToolId;
    if (toolId != old && becomesPreviousTool(old))
        previousToolId = old;
    const int modeBefore = assist ? assist->mode : RenderAssist::ModeNormal;
    OrvLog("OrvPaintView::resetToolId", __LINE__,
           QStringLiteral("resetToolId %1 %2 %3").arg(toolId).arg(old).arg(modeBefore));
    currentToolId = toolId;
    // The tool the rest of the switch is for: the transform tool opens a
    // transform on the selected layers' content; when none can open (the
    // reason is shown), the switch is undone and the old tool stays.
    int current = toolId;
    // The old tool's shape, mirror and perspective guide are left before the
    // transform lifts the layers, and stay left when none can open.
    bool leftGuides = false;
    if (toolId == TOOL_ID_Deform_Layer && toolId != old && !mDeformController) {
        shapeToolChanged(old, toolId);
        mirrorToolChanged(old, toolId, false);
        assistLineToolChanged(old, toolId);
        leftGuides = true;
        if (beginDeformLayerContent()) {
            transformSource = 3;
        } else {
            currentToolId = old;
            previousToolId = previousBefore;
            current = old;
        }
    }
    // An open filter is applied and recorded, unless the filter tool or a
    // drawing tool of a pen filter goes on with it. It ends before the tool
    // enters: its end leaves the key's mode normal, which would drop a
    // liquefy edit or shape begun here.
    const bool keepsFilter = current == TOOL_ID_Filter
        || (modeBefore == RenderAssist::ModeBrushFilter
            && (current == TOOL_ID_Brush || current == TOOL_ID_Eraser || current == TOOL_ID_Tumo));
    if (assist && isFilterMode(assist->mode) && !keepsFilter) {
        // The host's last values, held back by the throttle, are what is
        // applied; a pen filter's request would choose the brush again.
        if (pendingFilter && assist->mode == RenderAssist::ModeLayerFilter)
            applyPendingFilter();
        pendingFilter.reset();
        endFilterMode(e.key, true, true);
    }
    const bool entering = current == toolId;
    // Left already: only the guide's visibility for the current tool is set.
    const int leaving = leftGuides ? current : old;
    mirrorToolChanged(leaving, current, false);
    if (entering) {
        if (!leftGuides)
            shapeToolChanged(old, toolId);
        enterToolBrush(toolId, e.key, assist);
        if (toolId == TOOL_ID_Pick_Color)
            postSnapshotShown(true);
        // An open transform holds the input phase while its tool is chosen.
        holdTransformPhase();
        if (toolId == TOOL_ID_Liquefy && old != TOOL_ID_Liquefy && assist) {
            assist->lineType = DrawLine::NORMAL;
            liquefyBegin({}, e.key, liquidVer, false, assist->liquefyValue);
        }
    }
    // The liquefy and filter tools have undo histories of their own.
    const bool liquefyChanged = (old == TOOL_ID_Liquefy) != (current == TOOL_ID_Liquefy);
    const bool filterChanged = (old == TOOL_ID_Filter) != (current == TOOL_ID_Filter);
    if ((liquefyChanged && !undoStateReported) || filterChanged)
        notifyUndoRedoChanged();
    assistLineToolChanged(leaving, current);
    // The drawing and liquefy tools chose their brush on entering.
    if (!entering || !choosesOwnBrush(toolId))
        applyToolBrushKind(current, e.key);
    updateUIModuleEnable();
    notifySelectContentChanged();
}

void OrvPaintView::enterToolBrush(int toolId, int key, RenderAssist* assist)
{
    OrvPaintCallback* h = host();
    switch (toolId) {
    case TOOL_ID_Brush:
        takeHostBrush(key, kPenKind, h ? h->currentBrushIdForBrush() : QString());
        break;
    case TOOL_ID_Eraser:
        takeHostBrush(key, kEraserKind, h ? h->currentBrushIdForEraser() : QString());
        break;
    case TOOL_ID_Tumo:
        PaintEngine::getInstance()->getBrush(key, kSmudgeKind);
        break;
    case TOOL_ID_Leaf:
        // An open filter keeps its mode: the filter's own end clears it.
        if (assist && !isFilterMode(assist->mode))
            assist->mode = RenderAssist::ModeNormal;
        applyLeafFill();
        break;
    case TOOL_ID_Filter:
        // The type of an open filter is what its end records.
        if (!assist || !isFilterMode(assist->mode))
            filterType = 0;
        break;
    default:
        break;
    }
    if (!assist)
        return;
    switch (toolId) {
    case TOOL_ID_Brush:
    case TOOL_ID_Eraser:
    case TOOL_ID_Tumo:
    case TOOL_ID_GradientFill:
        assist->lineType = DrawLine::NORMAL;
        break;
    case TOOL_ID_Pot:
        assist->lineType = DrawLine::PAINT_POT;
        break;
    case TOOL_ID_Leaf:
        assist->lineType = DrawLine::SALIXLEAF_SOLID;
        break;
    default:
        break;
    }
}

void OrvPaintView::takeHostBrush(int key, int kind, const QString& id)
{
    PaintEngine* engine = PaintEngine::getInstance();
    BrushWraper* found = libraryBrushById(toolBrushLookup, id, kind);
    BrushLibrary* library = brushLibrary();
    if (found && library && library->brushOf(found)) {
        engine->setBrushWraper(key, found);
        return;
    }
    if (!id.isEmpty())
        OrvLog("OrvPaintView::resetToolId", __LINE__,
               QStringLiteral("resetToolId brush %1 not found as kind %2").arg(id).arg(kind));
    engine->getBrush(key, kind);
}

void OrvPaintView::applyToolBrushKind(int toolId, int key)
{
    if (toolId == TOOL_ID_Leaf) {
        // Taking the kind again must keep the leaf's fill or cut.
        applyLeafFill();
        return;
    }
    if (const int kind = brushKindOfTool(toolId))
        PaintEngine::getInstance()->getBrush(key, kind);
}

void OrvPaintView::postSnapshotShown(bool shown)
{
    OrvPaintCallback* h = host();
    if (!h)
        return;
    if (shown)
        postEvent([h] { h->showSnapshot(); });
    else
        postEvent([h] { h->hideSnapshot(); });
}

void OrvPaintView::backwardToolId(int toolId, int previous)
{
    // A tool mode ended: leave its tool for the brush, or enter the current
    // tool again. The switch is a later job and judges the tool when it
    // runs: a tool the host chose meanwhile is kept.
    delay(0, [this, toolId, previous] {
        queueToolSwitch([this, toolId, previous] {
            const int current = currentToolId;
            return current == toolId || current == previous ? TOOL_ID_Brush : TOOL_ID(current);
        }, true);
    });
}

TOOL_ID OrvPaintView::getCurrentToolId() { return readyFor("getCurrentToolId") ? TOOL_ID(currentToolId) : TOOL_ID_Brush; }

void OrvPaintView::backwardTool()
{
    if (!readyFor("backwardTool"))
        return;
    setCurrentToolId(TOOL_ID(previousToolId), false);
}

void OrvPaintView::setShortcutTool(ShortcutToolId toolId)
{
    if (!readyFor("setShortcutTool"))
        return;
    queueEvent([this, toolId] {
        if (pointerDown && toolId != ShortcutToolId::None) {
            resetMouseCursor(false);
            return;
        }
        if (!pointerDown && toolId == ShortcutToolId::PickColor) {
            switch (currentToolId) {
            case TOOL_ID_Filter: case TOOL_ID_Mirror: case TOOL_ID_Select: case TOOL_ID_Liquefy:
            case TOOL_ID_Persp: case TOOL_ID_GradientFill: case TOOL_ID_Deform_Layer: case TOOL_ID_Change_Canvas:
            case TOOL_ID_Change_Image: case TOOL_ID_Text:
                return;
            default:
                break;
            }
        }
        // Only the picking shortcut shows the host's window snapshot.
        postSnapshotShown(!pointerDown && toolId == ShortcutToolId::PickColor);
        if ((currentToolId == TOOL_ID_Change_Canvas || currentToolId == TOOL_ID_Change_Image)
            && toolId != ShortcutToolId::None && toolId != ShortcutToolId::Move && toolId != ShortcutToolId::Scale)
            return;
        OrvLog("OrvPaintView::setShortcutTool", __LINE__, QStringLiteral("setShortcutTool %1").arg(int(toolId)));
        shortcutTool = int(toolId);
        // The guides follow the current tool, not the shortcut: suspended
        // under the colour picker, the assist lines also under liquefy.
        mirrorToolChanged(currentToolId, currentToolId, false);
        assistLineToolChanged(currentToolId, currentToolId);
        // The picking shortcut hides the selected content's transform offer.
        notifySelectContentChanged();
        resetMouseCursor(false);
    }, QStringLiteral("OrvPaintView::setShortcutTool"), true);
}

void OrvPaintView::switchToolWithEraser()
{
    if (!readyFor("switchToolWithEraser"))
        return;
    queueEvent([this] {
        if (currentToolId == TOOL_ID_Eraser) {
            setCurrentToolIdInGLThread(TOOL_ID(toolBeforeEraser), false);
        } else {
            toolBeforeEraser = currentToolId;
            setCurrentToolIdInGLThread(TOOL_ID_Eraser, false);
        }
    }, QStringLiteral("OrvPaintView::switchToolWithEraser"), true);
}

void OrvPaintView::switchBrushWithEraser()
{
    if (!readyFor("switchBrushWithEraser"))
        return;
    queueEvent([this] {
        setCurrentToolIdInGLThread(currentToolId == TOOL_ID_Brush ? TOOL_ID_Eraser : TOOL_ID_Brush, false);
    }, QStringLiteral("OrvPaintView::switchBrushWithEraser"), true);
}

QPointF OrvPaintView::getLastTouchEndPos()
{
    QMutexLocker guard(&viewMutex);
    if (!lastTouchEndSet)
        return {-1, -1};
    return {lastTouchEndView[0], lastTouchEndView[1]};
}

