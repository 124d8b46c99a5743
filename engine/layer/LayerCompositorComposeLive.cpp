// Composition of the layer being painted: the stroke in progress shown with
// it, and the layer-content selection overlay.
#include "LayerCompositorCompose.h"

#include "BrushModel.pb.h"
#include "EngineServices.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerCompositorLive.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintEngine.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"

#include <algorithm>

namespace {
constexpr int kBrushNormal = 0;

bool secondaryOf(const Brush& brush)
{
    return brush.usedualbrush() && brush.has_dualbrush();
}

// Whether the key's render state shows the stroke buffers this pass.
bool strokeShown(const RenderAssist& assist, const PaintParams& params)
{
    const bool buffers = ((assist.bufferActive && !assist.bufferFrozen) || assist.viewStateCopy == 1)
        && assist.mode != RenderAssist::ModeBrushFilter;
    return buffers || (assist.mode == RenderAssist::ModeShapeEditing && !params.previewPinned);
}
} // namespace

const Brush* LayerCompositor::keyBrush(int key)
{
    return brushOfKey ? brushOfKey(key) : PaintEngine::getInstance()->getBrush(key, -1);
}

LayerCompositor::LiveKind LayerCompositor::liveKind(ComposeDraw& draw, const ComposePass& pass)
{
    PaintParams* p = pass.params;
    RenderAssist* assist = pass.assist;
    LayerOrGroupItem* active = pass.activeItem;
    const bool activeTarget = (draw.layer == pass.activeLayer && !draw.scratch)
        || (active && active == draw.item && active->isGroup() && active->group && active->group->isMaskEditing());
    if (liquified(draw, pass))
        return LiveKind::Liquify;
    const bool live = (activeTarget && assist->mode != RenderAssist::ModeLayerSelection) || p->wigglyDraft;
    if (!live || !strokeShown(*assist, *p))
        return LiveKind::None;
    draw.brush = keyBrush(pass.key);
    if (!draw.brush)
        return LiveKind::None;
    const int copy = p->wigglyDraft ? std::min(int(pass.items->indexOf(draw.item)), 2) : 0;
    draw.stroke = assist->strokeTexture(std::max(copy, 0));
    draw.strokeMask = assist->layerSnapshot(std::max(copy, 0));
    if (!draw.stroke || !draw.stroke->hasTexture())
        return LiveKind::None;
    const bool leaf = isLeafLine(assist->lineType);
    BrushLibrary* library = brushLibrary();
    // The state flag as the stroke input takes it: colour mixing counts too.
    if (library && library->needSmearRender(assist->brushType, draw.brush, leaf, true))
        return draw.strokeMask && draw.strokeMask->hasTexture() ? LiveKind::Smear : LiveKind::None;
    return assist->brushType == kBrushNormal ? LiveKind::Stroke : LiveKind::None;
}

void LayerCompositor::drawLiveStrokeItem(OrvCanvas* dest, const ComposeDraw& draw, int role, float opacity,
                                         const ComposePass& pass)
{
    PaintParams* p = pass.params;
    RenderAssist* assist = pass.assist;
    const Brush& brush = *draw.brush;
    const bool member = role != kClipNone && role != kClipBase;
    const BlendGeometry& geometry = pass.target && dest == pass.target->canvas ? pass.targetGeometry
                                                                               : pass.canvasGeometry;
    const OrvCanvas* selection = assist->selectionLayer ? assist->selectionLayer->canvas : nullptr;
    const bool useSelection = !assist->clipRect.isEmpty();
    const LayerBlendInfo info = draw.scratch || !draw.item->isLayer() ? LayerBlendInfo::fromItem(*draw.item, *draw.layer)
                                                                      : LayerBlendInfo::fromLayer(*draw.layer);
    if (role != kClipBase && (draw.blendMode != 0 || draw.withBackdrop)) {
        OrvCanvas* scratch = p->acquireTempFramebuffer();
        if (scratch->resize(draw.canvas->width(), draw.canvas->height(), 0)) {
            BlendLayerWithStrokeParams b;
            b.layer.mask = draw.mask;
            b.layer.source = draw.canvas;
            b.layer.backdrop = pass.backdrop;
            b.layer.sourceOpacity = opacity;
            b.layer.geometry = geometry;
            b.layer.texcoords = pass.texcoords;
            b.layer.lockAlpha = member;
            b.layer.clipped = member;
            b.layer.blendMode = draw.blendMode;
            b.layer.creationVersion = pass.createVer;
            b.layer.forceSecondGeneration = draw.withBackdrop;
            b.layer.passThrough = draw.withBackdrop;
            b.stroke.brush = &brush;
            b.stroke.context = m_manager.context;
            b.stroke.stroke = draw.stroke;
            b.stroke.strokeMask = draw.strokeMask;
            b.stroke.strokeOpacity = p->liveStrokeOpacity;
            b.stroke.color = uint32_t(brush.color());
            b.stroke.eraser = brush.eraser();
            b.stroke.lineType = assist->lineType;
            b.stroke.selection = selection;
            b.stroke.useSelection = useSelection;
            b.stroke.engineVersion = assist->engineVersion;
            b.stroke.pixelCanvas = pass.pixelCanvas;
            b.stroke.secondary = secondaryOf(brush);
            b.stroke.lockAlpha = info.lockAlpha;
            b.scratch = scratch;
            dest->blendLayerWithStroke(b);
            scratch->clear();
        }
        p->releaseTempFramebuffer();
        return;
    }
    if (dest->texture)
        dest->texture->bindFbo();
    LiveStrokeParams s;
    s.brush = &brush;
    s.layer = info;
    s.stroke = draw.stroke;
    s.strokeMask = draw.strokeMask;
    s.opacity = opacity;
    s.strokeOpacity = p->liveStrokeOpacity;
    s.color = uint32_t(brush.color());
    s.eraser = brush.eraser();
    s.vertices = geometry.vertices;
    s.texcoords = pass.texcoords;
    s.blendingType = role == kClipBase ? 0 : member ? 2 : 1;
    s.clip = member;
    s.lineType = assist->lineType;
    s.selection = selection;
    s.useSelection = useSelection;
    s.engineVersion = assist->engineVersion;
    s.pixelCanvas = pass.pixelCanvas;
    s.secondary = secondaryOf(brush);
    drawLiveStroke(s);
}

void LayerCompositor::drawSelectionOverlay(OrvCanvas* target, const ComposePass& pass)
{
    RenderAssist* assist = pass.assist;
    Layer* selection = assist->selectionLayer;
    if (!selection || !selection->canvas || !target || !target->texture || !assist->strokeTexture0)
        return;
    const Brush* brush = keyBrush(pass.key);
    if (!brush)
        return;
    target->texture->bindFbo();
    LiveStrokeParams s;
    s.brush = brush;
    s.layer = LayerBlendInfo::fromLayer(*selection);
    s.stroke = assist->strokeTexture0;
    s.strokeMask = assist->layerSnapshot0;
    s.opacity = selection->info.opacity();
    s.strokeOpacity = brush->alpha();
    s.color = uint32_t(brush->color());
    s.eraser = brush->eraser();
    s.vertices = pass.targetGeometry.vertices;
    s.texcoords = pass.texcoords;
    s.blendingType = 1;
    s.lineType = assist->lineType;
    s.engineVersion = assist->engineVersion;
    s.pixelCanvas = pass.pixelCanvas;
    s.secondary = secondaryOf(*brush);
    drawLiveStroke(s);
}
