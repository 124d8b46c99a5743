// The stroke steps of the drawing tools: the press that starts a stroke, the
// moves that extend it into the stroke texture, and the release that draws
// the rest and submits it.
#include "OrvGLView.h"

#include "BrushModel.pb.h"
#include "CanvasLiveStroke.h"
#include "DrawModel.pb.h"
#include "EngineServices.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "StrokePathSet.h"
#include "StrokeRenderState.h"
#include "StrokeSession.h"
#include "TouchModule.h"
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <memory>

bool OrvGLView::checkRenderInterval(int n)
{
    return strokeDrawCount <= 1 || float(strokeDrawCount) > 30.0f / std::sqrt(float(std::max(n, 1)));
}

bool OrvGLView::isFilterAssistMode(int key)
{
    const RenderAssist* assist = context && context->params ? context->params->assists.value(key) : nullptr;
    return assist && (assist->mode == RenderAssist::ModeLayerFilter || assist->mode == RenderAssist::ModeBrushFilter);
}

void OrvGLView::repaintStrokeArea(const OrvRect& area)
{
    // The assist keeps every area asked for until a frame draws it.
    renderCanvas(&area, context->params->canvasKey);
}

void OrvGLView::refreshFilterPenArea(const OrvRect& area)
{
    // The composite shows the filter output, not the stroke buffers: the
    // preview is recomputed where the stroke drew.
    setRenderAssistRect(&area, context->params->canvasKey);
    refreshFilterPreview();
    repaintStrokeArea(area);
}

void OrvGLView::touchBegin(int, float x, float y, float, float, float pressure, float pressureScale, bool,
                           float secondary)
{
    strokeDrawCount = 0;
    strokeDrawFrameMs = lastFrameMs.load();
    PaintParams* params = context->params;
    const int key = params->canvasKey;
    RenderAssist* assist = getRenderAssist(key);
    if (touchMode == 5 || touchMode == 6 || touchMode == 7 || assist->mode == RenderAssist::ModeLayerFilter
        || assist->mode == RenderAssist::ModeGradientEditing) {
        params->touchFlag1 = false;
        params->touchFlag2 = false;
        return;
    }
    if (!checkWigglyLayers()) {
        // The check has told the user; a stroke must not begin.
        if (currentLine)
            currentLine->Clear();
        touchMode = 0;
        return;
    }
    LayerOrGroupItem* active = context->layerManager->getActiveItem(key);
    if (!active)
        return;
    // The pointer's tool chose the key's brush at the press; the key alone
    // names it now.
    const Brush* brush = PaintEngine::getInstance()->getCurrentBrush(key);
    if (!brush)
        return;
    // Free-hand and salix-leaf lines are drawn here, also the selection
    // brush's; shape strokes belong to their tool.
    const bool leaf = isLeafLine(assist->lineType);
    const bool selecting = assist->mode == RenderAssist::ModeLayerSelection;
    if (assist->lineType != DrawLine::NORMAL && !leaf) {
        qCInfo(lcOrvView) << "touchBegin: stroke kind not drawn here"
                          << "lineType=" << assist->lineType << "mode=" << assist->mode;
        return;
    }
    if (!strokeBrush)
        strokeBrush = std::make_shared<Brush>();
    if (!secondaryStrokeBrush)
        secondaryStrokeBrush = std::make_shared<Brush>();
    if (!currentLine)
        currentLine = std::make_shared<DrawLine>();
    if (!strokePaths)
        strokePaths = std::make_shared<StrokePathSet>();
    StrokeSession& session = strokeSessionState();
    session.beginStroke();
    *strokeBrush = *brush;
    // A liquid stroke is spaced by the liquefy brush it moves the grid with.
    if (currentToolId == TOOL_ID_Liquefy && assist->mode == RenderAssist::ModeLiquefy)
        *strokeBrush = *liquefyBrush();
    touchMode = 1;
    // Undo and redo wait while a brush stroke is drawn; the filter preview
    // reads the running stroke while this is set.
    strokeState = 1;
    // The two copies of the path draw the wiggly draft's other two layers.
    const bool wiggly = params->wigglyDraft;
    strokePaths->setMirror(wiggly);
    strokePaths->reset();
    if (assist->mode != RenderAssist::ModeShapeEditing) {
        for (int copy = 0; copy < (wiggly ? 3 : 1); ++copy) {
            OrvCanvas::clearIfUsable(assist->strokeTexture(copy));
            OrvCanvas::clearIfUsable(assist->layerSnapshot(copy));
        }
    }
    eventRect = OrvRect();
    strokeRect = OrvRect();
    moveDistance = 0;
    moveDistanceAccumulating = false;
    leafRect = OrvRect();
    strokeLineType = assist->lineType;
    // The brush side's third slot, or for a leaf its outline brush.
    const Brush* slot = session.thirdBrushSlot ? session.thirdBrushSlot() : nullptr;
    if (slot)
        *secondaryStrokeBrush = *slot;
    else
        secondaryStrokeBrush->Clear();
    if (leaf) {
        if (strokeBrush->has_strokebrush())
            *secondaryStrokeBrush = strokeBrush->strokebrush();
        secondaryStrokeBrush->set_width(strokeBrush->strokewidth());
    }
    lineVersion = kLineVersion;

    if (leaf || assist->mode == RenderAssist::ModeLayerSelection)
        strokeBrushType = DrawLine::BRU_NORMAL;
    else if (currentToolId == TOOL_ID_Tumo)
        strokeBrushType = DrawLine::BRU_SMEAR;
    else if (currentToolId == TOOL_ID_Liquefy)
        strokeBrushType = std::clamp(session.liquefyType, int(DrawLine::BRU_LIQUID_PINCH),
                                     int(DrawLine::BRU_LIQUID_RECREATE));
    else
        strokeBrushType = DrawLine::BRU_NORMAL;
    assist->brushType = strokeBrushType;
    BrushLibrary* library = brushLibrary();
    // The selection mask takes no smudge: it holds coverage, not colour.
    strokeSmear = !selecting && library && library->needSmearRender(strokeBrushType, strokeBrush.get(), leaf, true);
    assist->engineVersion = kLineVersion;
    assist->bufferActive = true;
    assist->bufferFrozen = false;

    DrawLine& line = *currentLine;
    line.Clear();
    line.set_layerid(active->getId().toStdString());
    line.set_ver(kLineVersion);
    line.set_linetype(DrawLine::LineType(strokeLineType));
    line.set_brushtype(DrawLine::BrushType(strokeBrushType));
    line.set_scalelessthan100(context->viewTransform && context->viewTransform->getScale() < 1.0f);
    stampStrokeMirror(line);
    if (strokeSmear && assist->mode != RenderAssist::ModeShapeEditing)
        takeSmudgeStart(active, *assist);
    else if (!strokeSmear)
        smudgeSourceTaken = false;
    if (isLiquifyBrushType(strokeBrushType))
        takeLiquefyBackups(*assist);
    float first = pressure;
    if (first < 0)
        first = (strokeBrush->opentaper() && !strokeSmear) || strokeBrush->fingerpressufade() ? 100.0f : 20.0f;
    first *= pressureScale;
    const float second = secondary >= 0 ? secondary * pressureScale : first;
    // The touch module seeds the stroke, records its points and smooths them
    // into the path.
    TouchModule& touch = touchModuleState();
    touch.setup(strokePaths.get(), kLineVersion, &line, nullptr, strokeLineType, isLiquifyBrushType(strokeBrushType),
                0, strokeSmear, strokeBrush.get(), strokeBrushType, assist->mode, wiggly);
    touch.touchBegin(x, y, first, int(rotationAngle), tiltAngle, second);
    // With the perspective assist on, the guide feeds the path instead.
    assistStrokeBegin(x, y, first, second);
    // The dual pass starts from this state: nothing drawn, generator seeded.
    strokePaths->selectBrushState(false);
    strokePaths->saveBrushState();
    strokePaths->selectBrushState(true);
    lastTouchPos[0] = x;
    lastTouchPos[1] = y;
}

bool OrvGLView::touchMove(float x, float y, float pressure, float pressureScale, bool render, bool addPoint,
                          float secondary)
{
    eventRect = OrvRect();
    lastTouchPos[0] = x;
    lastTouchPos[1] = y;
    PaintParams* params = context->params;
    const int key = params->canvasKey;
    RenderAssist* assist = getRenderAssist(key);
    if (touchMode != 1 || !strokePaths || !currentLine || !strokeBrush)
        return false;
    LayerOrGroupItem* active = context->layerManager->getActiveItem(key);
    const bool selecting = assist->mode == RenderAssist::ModeLayerSelection;
    // The selection brush paints the mask whatever the active item is.
    const bool paintable
        = selecting || (active && (active->isLayer() || (active->isGroup() && active->isMaskActive())));
    strokeAcceptsPaint = selecting || isLiquifyBrushType(strokeBrushType)
        || (paintable && (active->isVisibleInTree() || params->wigglyDraft) && !active->isLockInTree());
    const bool leaf = isLeafLine(strokeLineType);
    if (!paintable || (strokeLineType != DrawLine::NORMAL && !leaf)) {
        renderCanvas();
        return false;
    }
    currentLine->mutable_mirror();
    // The last move's preview of the unsettled tail goes before anything is drawn.
    discardTailPreview(*assist);
    TouchModule& touch = touchModuleState();
    OrvPoint* pending = tailPreviewTarget(touch, x, y, pressure, pressureScale, secondary);
    std::function<void()> tail;
    bool drew = false;
    if (addPoint) {
        if (!assistStrokeMove(x, y, pressure, pressureScale, secondary))
            tail = touch.touchMove(x, y, pressure, pressureScale, int(rotationAngle), pending, tiltAngle, secondary);
        drew = strokePaths->primary().pointCount() >= 2;
    } else {
        // Nothing new to settle: only the preview follows the pen.
        if (!assistStrokeActive)
            tail = touch.previewMove(pressure, pressureScale, int(rotationAngle), pending, tiltAngle, secondary);
        if (tail && render) {
            drawTailPreview(*assist, tail);
            return true;
        }
    }
    if (drew && render) {
        if (strokeDrawFrameMs != lastFrameMs.load()) {
            strokeDrawCount = 0;
            strokeDrawFrameMs = lastFrameMs.load();
        }
        ++strokeDrawCount;
        // Smudge and mixing strokes read what the last segment left.
        drew = checkRenderInterval(1) || strokeSmear;
    } else {
        drew = false;
    }
    if (drew) {
        if (leaf)
            redrawLeafStroke(*assist);
        else
            drawStrokeSegment(*assist, false);
        uniteMirrorCopies(eventRect);
        strokeRect.unite(eventRect);
        // The composition also covers what a discarded preview gave back.
        OrvRect update = eventRect;
        update.unite(tailShownRect);
        tailShownRect = OrvRect();
        prepareRenderAssist(key, {update}, nullptr);
        if (tail)
            drawTailPreview(*assist, tail);
    }
    if (!drew || eventRect.isEmpty())
        renderCanvas();
    else if (assist->mode == RenderAssist::ModeBrushFilter)
        refreshFilterPenArea(eventRect);
    else
        repaintStrokeArea(eventRect);
    return drew;
}

void OrvGLView::touchEnd(int, float x, float y, float pressure, float pressureScale, bool resetTouchMode, bool,
                         float secondary)
{
    eventRect = OrvRect();
    PaintParams* params = context->params;
    const int key = params->canvasKey;
    LayerOrGroupItem* active = context->layerManager->getActiveItem(key);
    if (!active)
        return;
    RenderAssist* assist = getRenderAssist(key);
    if (touchMode != 1) {
        if (!strokeRect.isEmpty() && assist->mode != RenderAssist::ModeShapeEditing && touchMode != 5) {
            if (currentLine)
                currentLine->Clear();
            OrvCanvas::clearIfUsable(assist->strokeTexture0);
            OrvCanvas::clearIfUsable(assist->layerSnapshot0);
            assist->bufferActive = false;
            touchMode = 0;
            repaintStrokeArea(strokeRect);
            strokeRect = OrvRect();
            eventRect = OrvRect();
        }
        resetStrokeScratch(resetTouchMode);
        return;
    }
    if (!strokeBrush || !strokePaths || !currentLine) {
        resetStrokeScratch(resetTouchMode);
        return;
    }
    const bool leaf = isLeafLine(strokeLineType);
    discardTailPreview(*assist);
    if (!assistStrokeEnd(x, y, pressure, pressureScale, secondary))
        touchModuleState().touchEnd(x, y, pressure, int(rotationAngle), pressureScale, tiltAngle, secondary);
    if (leaf) {
        // The whole leaf once more, in one pass, replacing what the moves drew.
        redrawLeafStroke(*assist);
        leafRect = OrvRect();
    } else {
        drawStrokeSegment(*assist, true);
    }
    uniteMirrorCopies(eventRect);
    strokeRect.unite(eventRect);

    // The finishing step: show the last segment, then commit the stroke.
    OrvRect update = eventRect;
    update.unite(tailShownRect);
    tailShownRect = OrvRect();
    prepareRenderAssist(key, {update}, nullptr);
    if (!eventRect.isEmpty() && assist->mode == RenderAssist::ModeBrushFilter)
        refreshFilterPenArea(eventRect);
    else if (!eventRect.isEmpty())
        repaintStrokeArea(eventRect);
    const Brush used = *strokeBrush;
    submitLine(strokeLineType, &used, true);
    reportStrokeEnd(used);
    resetStrokeScratch(resetTouchMode);
}

int OrvGLView::strokeToolKind() const
{
    switch (currentToolId) {
    case TOOL_ID_Brush:
        return 1;
    case TOOL_ID_Eraser:
        return 2;
    case TOOL_ID_Tumo:
        return 3;
    case TOOL_ID_Leaf:
        return leafDrawingMode ? 4 : 5;
    default:
        return 0;
    }
}

void OrvGLView::reportStrokeEnd(const Brush& used)
{
    const int kind = strokeToolKind();
    if (kind == 0)
        return;
    PaintEngine* engine = PaintEngine::getInstance();
    const uint32_t color = engine->useForeColor ? engine->foreColor : engine->backColor;
    auto brushCopy = std::make_shared<Brush>(used);
    OrvPaintCallback* host = m_callback;
    if (host)
        postEvent([host, brushCopy, kind, color] { host->onDrawLineEnd(brushCopy.get(), kind, color); });
}

void OrvGLView::resetStrokeScratch(bool resetTouchMode)
{
    RenderAssist* assist = getRenderAssist(context->params->canvasKey);
    if (touchMode == 5 || touchMode == 6 || touchMode == 7 || assist->mode == RenderAssist::ModeLayerFilter)
        return;
    if (resetTouchMode)
        touchMode = 0;
    strokeState = 0;
    tailPreview = TailPreview();
    if (strokePaths)
        strokePaths->reset();
    if (assist->mode != RenderAssist::ModeShapeEditing && assist->mode != RenderAssist::ModeGradientEditing) {
        for (int copy = 0; copy < 3; ++copy) {
            OrvCanvas::clearIfUsable(assist->strokeTexture(copy));
            OrvCanvas::clearIfUsable(assist->layerSnapshot(copy));
        }
    }
    assist->bufferActive = false;
    strokeSmear = false;
    smudgeSourceTaken = false;
}
