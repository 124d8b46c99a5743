// Drawing a running stroke into the stroke buffers of its canvas key: the
// free-hand segment with its dual-brush and taper passes, the salix leaf
// drawn whole, and the start copy that smudge and mixing strokes read.
#include "OrvGLView.h"

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvCanvasSalix.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "LayerManager.h"
#include "StrokePathSet.h"
#include "StrokeRenderState.h"
#include "StrokeSession.h"
#include "TouchModule.h"

void OrvGLView::applyStrokeTaper(const Brush& brush, bool closing)
{
    // The touch module stretches the lengths to its smoothing window;
    // without smoothing they are the brush's own.
    const TouchModule& touch = touchModuleState();
    const bool main = strokePaths->primary().mainStateSelected();
    TaperParams taper;
    taper.startCount = brush.opentaper() ? (main ? touch.taperHead : touch.dualTaperHead) : 0.0f;
    taper.endCount = brush.opentaper() ? (main ? touch.taperTail : touch.dualTaperTail) : 0.0f;
    taper.taperOn = brush.opentaper();
    taper.taperEffect = brush.tapereffect();
    // The closing taper also ends on the release point.
    taper.includeLast = closing;
    strokePaths->applyTaper(taper);
    // The submitted brush copy records the lengths the stroke was drawn with;
    // a brush without its own taper keeps its lengths.
    if (brush.opentaper()) {
        StrokeSession& session = strokeSessionState();
        StrokeTaperLengths& used = strokePaths->primary().mainStateSelected() ? session.mainTaper : session.dualTaper;
        used = {taper.startCount, taper.endCount, true};
    }
}

void OrvGLView::drawStrokeSegment(RenderAssist& assist, bool closing)
{
    if (!OrvCanvas::usable(assist.strokeTexture0) || !strokePaths || !strokeBrush)
        return;
    // Liquid strokes move the liquefy layer's pixels; nothing of them goes
    // into the stroke buffers.
    if (isLiquifyBrushType(strokeBrushType))
        return;
    const Brush& brush = *strokeBrush;
    // On wiggly drafts each path copy draws its own buffer pair.
    const int copies = strokePaths->mirror() ? 3 : 1;
    const auto pathOf = [this](int copy) -> OrvPath& {
        return copy == 0 ? strokePaths->primary() : strokePaths->copy(copy - 1);
    };
    // A smudge reads and rewrites the layer copy, so no dual pass and no
    // taper rewrites of points it has already smeared.
    // The filter pen paints coverage only; its dual brush takes no part.
    const bool dual = !strokeSmear && brush.usedualbrush() && brush.has_dualbrush()
        && OrvCanvas::usable(assist.layerSnapshot0) && assist.mode != RenderAssist::ModeBrushFilter;
    const bool taperOn = !strokeSmear && (brush.opentaper() || (dual && brush.dualbrush().opentaper()));
    // What the renderers reported of the last segment goes back first.
    for (int copy = 0; copy < copies; ++copy)
        flushStrokeRegions(assist.layerSnapshot(copy), assist.strokeTexture(copy), copy, dual);
    StrokeArgs args;
    args.pixelCanvas = context->params->pixelCanvas;
    args.lineVersion = lineVersion;
    args.brushType = strokeBrushType;
    args.listenerFlag = strokeAcceptsPaint;
    args.mirror = strokeMirror();
    if (dual) {
        // The dual brush's coverage goes to the second buffer in the paint
        // colour of the stroke; the merge reads it as the stroke's mask.
        Brush dualBrush = brush.dualbrush();
        dualBrush.set_color(brush.color());
        dualBrush.set_hollowcolor(brush.hollowcolor());
        strokePaths->selectBrushState(false);
        // Back to the progress the second buffer holds, over no more points
        // than the main pass is handed.
        strokePaths->setLimitIndex(strokePaths->primary().publishedCount());
        strokePaths->restoreBrushState();
        if (taperOn && (!closing || dualBrush.opentaper()))
            applyStrokeTaper(dualBrush, closing);
        args.brush = &dualBrush;
        for (int copy = 0; copy < copies; ++copy) {
            OrvCanvas* second = assist.layerSnapshot(copy);
            if (!OrvCanvas::usable(second))
                continue;
            args.path = &pathOf(copy);
            eventRect.unite(second->drawStroke(args, strokeCallbacks));
        }
        strokePaths->saveBrushState();
        strokePaths->selectBrushState(true);
    }
    if (taperOn && (!closing || brush.opentaper()))
        applyStrokeTaper(brush, closing);
    args.brush = &brush;
    for (int copy = 0; copy < copies; ++copy) {
        OrvCanvas* target = assist.strokeTexture(copy);
        OrvCanvas* second = assist.layerSnapshot(copy);
        if (!OrvCanvas::usable(target))
            continue;
        args.path = &pathOf(copy);
        args.sourceCanvas = strokeSmear ? second : nullptr;
        if (strokeSmear && !assist.selectionBounds.isEmpty() && OrvCanvas::usable(assist.selectionCanvas)) {
            // The smear replaces the layer's pixels under the whole rect at the
            // merge: the selection must hold it back as it draws.
            args.useSelMask = true;
            args.selectionMask = assist.selectionCanvas;
        }
        eventRect.unite(target->drawStroke(args, strokeCallbacks));
    }
}

void OrvGLView::redrawLeafStroke(RenderAssist& assist)
{
    OrvCanvas* target = assist.strokeTexture0;
    if (!OrvCanvas::usable(target) || !strokePaths || !strokeBrush)
        return;
    OrvCanvas::clearIfUsable(target);
    OrvCanvas::clearIfUsable(assist.layerSnapshot0);
    strokePaths->primary().resetStrokeState(true);
    SalixLeafParams leaf;
    leaf.lineType = strokeLineType;
    leaf.brush = strokeBrush.get();
    leaf.path = &strokePaths->primary();
    leaf.strokeBrush = secondaryStrokeBrush.get();
    leaf.outlineCanvas = assist.layerSnapshot0;
    leaf.lineVersion = lineVersion;
    leaf.pixelCanvas = context->params->pixelCanvas;
    leaf.mirror = strokeMirror();
    const OrvRect drawn = target->drawMirroredStroke(leaf, {});
    // The leaf may have shrunk: the area of the previous drawing is redrawn too.
    eventRect = drawn;
    eventRect.unite(leafRect);
    leafRect = drawn;
}

void OrvGLView::takeSmudgeStart(LayerOrGroupItem* active, RenderAssist& assist)
{
    smudgeSourceTaken = false;
    PaintParams* params = context->params;
    if (params->wigglyDraft && assist.mode != RenderAssist::ModeBrushFilter) {
        // Each of the three layers is smeared by its own path copy.
        const QList<Layer*> layers = context->layerManager->getLayers(params->canvasKey);
        if (layers.size() != 3)
            return;
        for (int i = 0; i < 3; ++i) {
            OrvCanvas* source = layers[i] ? layers[i]->getCanvas(false) : nullptr;
            OrvCanvas* snapshot = assist.layerSnapshot(i);
            OrvCanvas* target = assist.strokeTexture(i);
            if (!OrvCanvas::usable(source) || !OrvCanvas::usable(snapshot) || !OrvCanvas::usable(target)) {
                qCInfo(lcOrvView) << "touchBegin: no pixels to smudge on wiggly layer" << i;
                return;
            }
            snapshot->blitFrom(*source, OrvIntRect(0, 0, source->width(), source->height()),
                               OrvIntRect(0, 0, snapshot->width(), snapshot->height()), GL_NEAREST);
            target->copyRectFrom(*snapshot, 0, 0, target->width(), target->height());
        }
        smudgeSourceTaken = true;
        return;
    }
    OrvCanvas* source = nullptr;
    if (assist.mode == RenderAssist::ModeBrushFilter) {
        // The filter pen smears what it painted before.
        source = workLayerA ? workLayerA->getCanvas(false) : nullptr;
    } else if (active && active->isLayer() && active->layer) {
        Layer* layer = active->layer;
        source = layer->maskEditing && layer->maskCanvas ? layer->maskCanvas : layer->canvas;
    } else if (active && active->isGroup() && active->isMaskActive()) {
        source = active->getGroupMaskCanvas();
    }
    OrvCanvas* snapshot = assist.layerSnapshot0;
    OrvCanvas* target = assist.strokeTexture0;
    if (!OrvCanvas::usable(source) || !OrvCanvas::usable(snapshot) || !OrvCanvas::usable(target)) {
        qCInfo(lcOrvView) << "touchBegin: no pixels to smudge";
        return;
    }
    const OrvIntRect whole(0, 0, source->width(), source->height());
    snapshot->blitFrom(*source, whole, OrvIntRect(0, 0, snapshot->width(), snapshot->height()), GL_NEAREST);
    target->copyRectFrom(*snapshot, 0, 0, target->width(), target->height());
    smudgeSourceTaken = true;
}

void OrvGLView::takeLiquefyBackups(RenderAssist& assist)
{
    StrokeSession& session = strokeSessionState();
    if (session.liquefyBackupsTaken)
        return;
    OrvCanvas* source = assist.liquefyLayer ? assist.liquefyLayer->getCanvas(false) : nullptr;
    if (!OrvCanvas::usable(source)) {
        qCInfo(lcOrvView) << "touchBegin: no liquefy layer to back up";
        return;
    }
    const OrvIntRect whole(0, 0, source->width(), source->height());
    for (Layer* backup : {assist.liquefyBackup1, assist.liquefyBackup2}) {
        OrvCanvas* target = backup ? backup->getCanvas(false) : nullptr;
        if (!OrvCanvas::usable(target)) {
            qCInfo(lcOrvView) << "touchBegin: a liquefy backup layer is missing";
            return;
        }
        target->blitFrom(*source, whole, OrvIntRect(0, 0, target->width(), target->height()), GL_NEAREST);
    }
    session.liquefyBackupsTaken = true;
}

StrokeSession& OrvGLView::strokeSessionState()
{
    if (!strokeSession)
        strokeSession = std::make_shared<StrokeSession>();
    return *strokeSession;
}
