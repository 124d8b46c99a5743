// Pointer input, strokes and settings of the liquefy tool: strokes move the
// displacement grid of the open edit, and each finished stroke is a step of
// the edit's own history.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "BrushContentKey.h"
#include "BrushModel.pb.h"
#include "CanvasParams.h"
#include "DrawModel.pb.h"
#include "EngineServices.h"
#include "GeometryHelpers.h"
#include "Layer.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "OrvPath.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "StrokePathSet.h"
#include "StrokeSession.h"
#include "UndoDataPixels.h"
#include "common/OrvLog.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kLiquidFirst = 2; // BRU_LIQUID_PINCH
constexpr int kLiquidLast = 7;  // BRU_LIQUID_RECREATE
constexpr int kHoldDelayMs = 150;
constexpr int kHoldRepeatMs = 41;
// At most this many held moves at once: a hold measured on a clock that
// jumped must not stall the view.
constexpr int kMaxHeldMovesAtOnce = 250;

// The in-place moves a hold of heldMs is due: the first after the delay,
// then one at each repeat.
int heldMovesDue(int64_t heldMs)
{
    if (heldMs < kHoldDelayMs)
        return 0;
    const int64_t due = (heldMs - kHoldDelayMs) / kHoldRepeatMs + 1;
    return int(std::min<int64_t>(due, std::numeric_limits<int>::max()));
}

// The brush liquefy strokes draw with: the library's liquefy brush when it
// has one, else the view's stand-in record (made on first use).
Brush* liquefyBrushOf(OrvGLView& view)
{
    BrushLibrary* library = brushLibrary();
    if (view.toolBrushLookup.byId && library) {
        if (BrushWraper* wrapper = view.toolBrushLookup.byId(QString::fromLatin1(OrvGLView::kLiquefyBrushId), 0)) {
            if (Brush* brush = library->brushOf(wrapper))
                return brush;
        }
    }
    if (!view.mLiquefyBrush) {
        view.mLiquefyBrush = std::make_shared<Brush>();
        view.mLiquefyBrush->set_id(OrvGLView::kLiquefyBrushId);
    }
    return view.mLiquefyBrush.get();
}

} // namespace

Brush* OrvGLView::liquefyBrush() { return liquefyBrushOf(*this); }

// --- Selection ---

OrvCanvas* OrvGLView::liquefySelectionMask(RenderAssist& assist)
{
    OrvCanvas* selection = assist.selectionCanvas;
    return assist.selectionBounds.isEmpty() || !OrvCanvas::usable(selection) ? nullptr : selection;
}

// --- Settings ---

void OrvGLView::applyLiquidParams(int type, float size, float strength, bool sharping, bool previewCursor)
{
    if (!context || !context->params)
        return;
    mLiquidType = std::clamp(type, kLiquidFirst, kLiquidLast);
    mLiquidSize = size;
    mLiquidStrength = strength;
    strokeSessionState().liquefyType = mLiquidType;
    if (previewCursor || liquefySizePreview)
        updateView();
    liquefySizePreview = previewCursor;
    const int key = context->params->canvasKey;
    RenderAssist* assist = getRenderAssist(key);
    const bool wasOn = assist->liquefyValue > 0.1f;
    assist->liquefyValue = sharping ? 0.75f : 0.0f;
    Brush* brush = liquefyBrushOf(*this);
    brush->set_width(float(std::min({canvasWidth, canvasHeight, 3000})) * size);
    brush->set_smearstrength(strength);
    if (wasOn != sharping) {
        setRenderAssistRect(nullptr, key);
        renderCanvas(nullptr, key);
    }
}

// --- Input ---

bool OrvGLView::handleLiquefyTouch(QList<OrvEvent*>& events, int index)
{
    if (currentToolId != TOOL_ID_Liquefy || shortcutTool != 0 || index < 0 || index >= events.size() || !context
        || !context->params || !context->layerManager)
        return false;
    auto* event = dynamic_cast<OrvTouchEvent*>(events[index]);
    if (!event || event->pointCount < 1 || event->source == EVENT_SOURCE_RIGHT)
        return false;
    const OrvTouchPoint& point = event->points[0];
    const float x = point.x;
    const float y = point.y;
    const int action = event->action;
    const bool press = action == ORV_ACTION_PRESS;
    const bool move = action == ORV_ACTION_MOVE;
    const bool ends = action == ORV_ACTION_RELEASE || action == ORV_ACTION_CANCEL;
    // Inflate, shrink, twirl and restore act in place while the pointer is
    // held: the hold timer makes their moves.
    const bool inPlace = mLiquidType > kLiquidFirst;
    if (event->isFromSystem()) {
        const int64_t inputMs = inputTimeOf(*event);
        // The hold went on where the pointer was until this input came: the
        // moves it was due by then are made there first, so input that came
        // in one burst holds as long as the painter held.
        if (!press && pointerDown && inPlace)
            liquefyHoldUntil(inputMs - liquefyHoldStartMs);
        lastPos[0] = x;
        lastPos[1] = y;
        if (press) {
            pointerDown = true;
            pressTimeMs = QDateTime::currentMSecsSinceEpoch();
            pressPos[0] = dragPos[0] = x;
            pressPos[1] = dragPos[1] = y;
            liquefyHoldStartMs = inputMs;
            liquefyHeldMoves = 0;
        } else {
            pointerDown = move;
        }
        liquefyHoldInputMs = press ? inputMs : std::max(liquefyHoldInputMs, inputMs);
        liquefyHoldSeenMs = viewNowMs();
    }
    const int key = context->params->canvasKey;
    RenderAssist* assist = getRenderAssist(key);
    // Without an open edit there is no grid to move.
    if (assist->mode != RenderAssist::ModeLiquefy || !context->layerManager->getActiveItem(key))
        return true;
    const float pressure = std::clamp(point.pressure, 0.0f, 1.0f);
    if (press) {
        strokeSessionState().liquefyType = mLiquidType;
        touchBegin(event->pointCount, x, y, 0, 0, pressure, 1.0f, false, -1);
        if (inPlace && touchMode == 1) {
            OrvGLView* self = this;
            const qint64 pressTime = pressTimeMs;
            postDelayed(kHoldDelayMs, [self, pressTime] { self->liquefyTimerOnUIThread(pressTime); });
        }
        return true;
    }
    if (move) {
        if ((inPlace && event->isFromSystem()) || touchMode != 1)
            return true;
        touchMove(x, y, pressure, 1.0f, true, true, -1);
        drawLiquefySegments(*assist);
        return true;
    }
    if (ends) {
        touchEnd(event->pointCount, x, y, pressure, 1.0f, true, action == ORV_ACTION_CANCEL, -1);
        updateView();
    }
    return true;
}

void OrvGLView::liquefyTimerOnUIThread(qint64 pressTime)
{
    OrvGLView* self = this;
    queueEventUnique(
        [self, pressTime] {
            if (!self->pointerDown || self->pressTimeMs != pressTime || self->currentToolId != TOOL_ID_Liquefy
                || self->mLiquidType <= kLiquidFirst)
                return;
            // No input since the latest: the hold has lasted as long as that
            // input plus the time since the view handled it.
            const int64_t since = std::max<int64_t>(0, self->viewNowMs() - self->liquefyHoldSeenMs);
            self->liquefyHoldUntil(self->liquefyHoldInputMs + since - self->liquefyHoldStartMs);
            self->postDelayed(kHoldRepeatMs, [self, pressTime] { self->liquefyTimerOnUIThread(pressTime); });
        },
        QStringLiteral("OrvGLView::liquefyTimerOnUIThread"), true);
}

void OrvGLView::liquefyHoldUntil(int64_t heldMs)
{
    const int due = std::min(heldMovesDue(heldMs), liquefyHeldMoves + kMaxHeldMovesAtOnce);
    while (liquefyHeldMoves < due && pointerDown && currentToolId == TOOL_ID_Liquefy && mLiquidType > kLiquidFirst) {
        ++liquefyHeldMoves;
        OrvTouchEvent held;
        held.action = ORV_ACTION_MOVE;
        held.source = EVENT_SOURCE_ENGINE;
        held.eventTimeMs = viewNowMs();
        held.pointCount = 1;
        held.points[0].x = lastPos[0];
        held.points[0].y = lastPos[1];
        held.points[0].pressure = 0;
        held.points[0].toolType = 3;
        QList<OrvEvent*> list{&held};
        handleOneTouchEventInGLThread(list, 0);
    }
}

// --- Strokes ---

void OrvGLView::drawLiquefySegments(RenderAssist& assist)
{
    if (!strokePaths || !currentLine || strokeBrushType < kLiquidFirst || strokeBrushType > kLiquidLast)
        return;
    OrvCanvas* target = Layer::canvasOf(assist.liquefyBackup1);
    OrvCanvas* source = Layer::canvasOf(assist.liquefyBackup2);
    if (!OrvCanvas::usable(target) || !OrvCanvas::usable(source))
        return;
    const Brush* brush = liquefyBrushOf(*this);
    LiquifyStrokeParams p;
    p.source = source;
    p.selectionMask = liquefySelectionMask(assist);
    p.useSelMask = p.selectionMask != nullptr;
    p.path = &strokePaths->primary();
    p.brushType = strokeBrushType;
    p.radius = brush->width() * 0.5f;
    p.strength = brush->smearstrength();
    p.liquifyVersion = assist.liquefyVersion;
    p.render = true;
    p.mirror = currentLine->has_mirror() && currentLine->mirror().mirrortype() > 0 ? &currentLine->mirror() : nullptr;
    p.lineVersion = lineVersion;
    OrvRect drawn = target->drawLiquifyStroke(p);
    ++assist.liquefyGridGeneration;
    clampToCanvas(drawn);
    if (drawn.isEmpty())
        return;
    strokeRect.unite(drawn);
    renderCanvas(&drawn, context->params->canvasKey);
}

void OrvGLView::submitLiquefyLine(RenderAssist& assist)
{
    drawLiquefySegments(assist);
    clampToCanvas(strokeRect);
    OrvCanvas* grid = Layer::canvasOf(assist.liquefyLayer);
    OrvCanvas* drawn = Layer::canvasOf(assist.liquefyBackup1);
    if (!OrvCanvas::usable(grid) || !OrvCanvas::usable(drawn) || strokeRect.isEmpty() || !currentLine) {
        repaintStrokeArea(strokeRect);
        return;
    }
    recordViewChangeBeforeStroke(RenderAssist::ModeLiquefy);
    OrvRect area = outwardPixels(strokeRect);
    clampToCanvas(area);
    OrvRect gridArea = area;
    grid->mapRectFromGrid(gridArea);
    DrawLine& line = *currentLine;
    line.set_layerid("liqlayer");
    // The line keeps the brush it moved the grid with (its size and
    // strength), so that a replay moves it alike.
    const Brush copy = *liquefyBrushOf(*this);
    const QString penId = orv::schema::brushContentKey(copy);
    addToDraftBrushes(strokeSessionState(), penId, copy);
    line.set_penid(penId.toStdString());
    ActionManager* actions = context->actionManager;
    ActionFragment* fragment = actions ? actions->addLiquefyAction(line, &gridArea) : nullptr;
    if (fragment) {
        fragment->preBoundRect = assist.editRect;
        AutoSaveManager* saver = context->autoSaveManager;
        if (!saver
            || !orv::undo::saveLayerRectData(*saver, fragment, fragment->getDataFileName(), *grid, &gridArea)) {
            // A step without the grid it replaced could never be undone: the
            // stroke is refused and the drawn copy goes back to the grid.
            OrvLog("OrvGLView::submitLine", __LINE__,
                   QStringLiteral("submitLine liquefy grid of %1 not saved, stroke refused").arg(fragment->number));
            // The fragment is not deleted: its context's live set frees it.
            refuseUnrecordedToolStep(actions->liquefyUndo, fragment, actions->onLiquefyChanged);
            drawn->copyRectFrom(*grid, 0, 0, grid->width(), grid->height());
            ++assist.liquefyGridGeneration;
            repaintStrokeArea(area);
            return;
        }
    } else {
        OrvLog("OrvGLView::submitLine", __LINE__, QStringLiteral("submitLine no action manager, stroke not recorded"));
    }
    // The stroke drew into the grid's first copy; the grid takes it over.
    grid->copyRectFrom(*drawn, 0, 0, drawn->width(), drawn->height());
    ++assist.liquefyGridGeneration;
    assist.editRect.unite(area);
    repaintStrokeArea(area);
}
