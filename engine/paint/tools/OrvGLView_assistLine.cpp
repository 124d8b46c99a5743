// The view's side of the perspective guides: creating the module with its
// hooks, the perspective tool's pointer input, tool switches, the stroke
// snapping around the stroke steps, the overlay and the draft's stored guides.
#include "OrvGLView.h"

#include "AssistLineModule.h"
#include "DraftEntity.h"
#include "DrawInfo.h"
#include "DrawModel.pb.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "StrokePathSet.h"

#include <mutex>

void OrvGLView::initAssistLineModule()
{
    if (assistLineModule || !context || !context->params)
        return;
    assistLineModule = std::make_shared<AssistLineModule>(context);
    context->params->assistLineModule = assistLineModule.get();
    assistLineModule->restartHook = [this] { restartAssistedStroke(); };
    assistLineModule->mmToPixels = [this](float mm) {
        const int ppi = context && context->draft ? context->draft->getPpi() : 300;
        return mm * float(ppi) / 25.4f;
    };
    // A save asks the module of the context being saved.
    drawInfoServices().perspInfo = [](PaintContext* c) {
        PerspInfo info;
        if (c && c->params && c->params->assistLineModule)
            c->params->assistLineModule->toPerspInfo(&info);
        return info;
    };
    // The mirror guide shares the resize hook: keep what it installed.
    std::function<void(float, float, float, float)> previous = resizeLinks.moveGuides;
    resizeLinks.moveGuides = [this, previous](float sx, float sy, float dx, float dy) {
        if (previous)
            previous(sx, sy, dx, dy);
        if (assistLineModule)
            assistLineModule->transformPoints(sx, sy, dx, dy);
    };
}

void OrvGLView::restartAssistedStroke()
{
    if (!context || !context->params)
        return;
    const int key = context->params->canvasKey;
    RenderAssist* assist = getRenderAssist(key);
    const int copies = strokePaths && strokePaths->mirror() ? 3 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        OrvCanvas* stroke = assist->strokeTexture(copy);
        OrvCanvas* snapshot = assist->layerSnapshot(copy);
        if (strokeSmear && smudgeSourceTaken && stroke && snapshot && stroke->hasTexture() && snapshot->hasTexture()) {
            // A smudge starts again from the untouched copy of its target.
            stroke->copyRectFrom(*snapshot, 0, 0, stroke->width(), stroke->height());
        } else {
            OrvCanvas::clearIfUsable(stroke);
            OrvCanvas::clearIfUsable(snapshot);
        }
    }
    if (strokePaths) {
        // The dual pass starts again from nothing drawn, like a new press.
        strokePaths->selectBrushState(false);
        strokePaths->saveBrushState();
        strokePaths->selectBrushState(true);
    }
    if (!strokeRect.isEmpty()) {
        const OrvRect drawn = strokeRect;
        prepareRenderAssist(key, {drawn}, nullptr);
        repaintStrokeArea(drawn);
    }
    strokeRect = OrvRect();
}

bool OrvGLView::handleAssistLineTouch(int action, float x, float y)
{
    AssistLineModule* module = assistLineModule.get();
    if (!module)
        return false;
    switch (action) {
    case ORV_ACTION_PRESS:
        return module->editTouchBegin(x, y);
    case ORV_ACTION_MOVE:
        return module->editTouchMove(x, y);
    case ORV_ACTION_RELEASE:
    case ORV_ACTION_CANCEL:
        return module->editTouchEnd(x, y);
    default:
        return false;
    }
}

bool OrvGLView::assistLineRightPress(float x, float y)
{
    return assistLineModule && currentToolId == TOOL_ID_Persp && assistLineModule->showResetRotation(x, y);
}

void OrvGLView::assistLineToolChanged(int oldTool, int newTool)
{
    AssistLineModule* module = assistLineModule.get();
    if (!module)
        return;
    if (oldTool == TOOL_ID_Persp && newTool != TOOL_ID_Persp && module->state != AssistLineModule::Shown)
        module->changeState(false, false);
    module->setHidden(newTool == TOOL_ID_Pick_Color || newTool == TOOL_ID_Liquefy);
}

void OrvGLView::drawAssistLines()
{
    AssistLineModule* module = assistLineModule.get();
    if (!module || !context || !context->params)
        return;
    module->viewport[0] = viewportX;
    module->viewport[1] = viewportY;
    module->viewport[2] = viewportWidth;
    module->viewport[3] = viewportHeight;
    module->devicePixelRatio = context->params->devicePixelRatio;
    module->draw();
}

bool OrvGLView::assistStrokeBegin(float x, float y, float pressure, float secondary)
{
    assistStrokeActive = false;
    AssistLineModule* module = assistLineModule.get();
    if (!module)
        return false;
    module->setStrokeTargets(currentLine.get(), strokePaths.get());
    // Only free-hand strokes of plain drawing follow the guides: leaves
    // redraw from their own smoothing, liquid strokes move pixels, not
    // paint, and the selection and filter brushes keep their points.
    const RenderAssist* assist = context && context->params ? getRenderAssist(context->params->canvasKey) : nullptr;
    const bool eligible = strokeLineType == DrawLine::NORMAL && !isLiquifyBrushType(strokeBrushType) && assist
        && assist->mode == RenderAssist::ModeNormal;
    if (!eligible) {
        std::lock_guard<std::recursive_mutex> lock(module->dataMutex);
        module->strokePhase = 0;
        module->rawPoints.clear();
        module->snappedPoints.clear();
        return false;
    }
    assistStrokeActive = module->strokeBegin(x, y, pressure, int(rotationAngle), 0, tiltAngle, secondary);
    return assistStrokeActive;
}

bool OrvGLView::assistStrokeMove(float x, float y, float pressure, float pressureScale, float secondary)
{
    if (!assistStrokeActive || !assistLineModule)
        return false;
    const float p = (pressure >= 0 ? pressure : 100.0f) * pressureScale;
    const float s = secondary >= 0 ? secondary * pressureScale : p;
    return assistLineModule->strokeMove(x, y, p, int(rotationAngle), 0, tiltAngle, s);
}

bool OrvGLView::assistStrokeEnd(float x, float y, float pressure, float pressureScale, float secondary)
{
    if (!assistStrokeActive || !assistLineModule)
        return false;
    const float p = (pressure >= 0 ? pressure : 100.0f) * pressureScale;
    const float s = secondary >= 0 ? secondary * pressureScale : p;
    return assistLineModule->strokeEnd(x, y, p, int(rotationAngle), 0, tiltAngle, s);
}

void OrvGLView::applyAssistLineToStroke(DrawLine& line)
{
    AssistLineModule* module = assistLineModule.get();
    if (!assistStrokeActive || !module || module->snappedPoints.empty())
        return;
    // Only the free-hand stroke that was snapped: a shape committed later
    // keeps its own points.
    if (line.linetype() != DrawLine::NORMAL || isLiquifyBrushType(line.brushtype()))
        return;
    const RenderAssist* assist = context && context->params ? getRenderAssist(context->params->canvasKey) : nullptr;
    if (!assist || assist->mode != RenderAssist::ModeNormal)
        return;
    // The record holds the points that were drawn: the ones on the guide.
    line.clear_points();
    for (const OrvPoint& p : module->snappedPoints) {
        DrawPoint* d = line.add_points();
        d->set_x(p.x);
        d->set_y(p.y);
        d->set_pressure(p.pressure);
        d->set_rotangle(uint32_t(p.rotAngle));
        d->set_tiltangle(p.tiltAngle);
        if (p.secondaryPressure >= 0 && p.secondaryPressure != p.pressure)
            d->set_secondarypressure(p.secondaryPressure);
    }
    line.mutable_persplineinfo()->PackFrom(PerspLineInfo());
}

void OrvGLView::restoreAssistLines()
{
    DraftEntity* d = context ? context->draft : nullptr;
    if (!assistLineModule || !d)
        return;
    PerspInfo stored;
    {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        stored = d->personalInfo.perspinfo();
    }
    assistLineModule->fromPerspInfo(&stored);
}
