// One group level of the composition: isolated groups in scratch layers,
// clipping chains in the clip canvas, masks, light table and pass-through.
#include "LayerCompositorCompose.h"

#include "LayerCompositorDeform.h"

#include "BlendModes.h"
#include "DrawModel.pb.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerLog.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"

#include <QOpenGLContext>

#include <functional>

namespace {
// In filter mode the filter's output stands in for the filtered layer's
// pixels; the layer itself stays untouched until the filter is applied.
OrvCanvas* filterStandIn(Layer* layer, const RenderAssist* assist)
{
    if (assist && layer == assist->filterShownLayer && assist->filterWorkLayer
        && (assist->mode == RenderAssist::ModeLayerFilter || assist->mode == RenderAssist::ModeBrushFilter)) {
        OrvCanvas* output = assist->filterWorkLayer->canvas;
        if (output && output->hasTexture())
            return output;
    }
    return layer->canvas;
}

using ItemList = QList<LayerOrGroupItem*>;

bool isDescendant(LayerOrGroupItem* item, LayerOrGroupItem* group)
{
    for (LayerOrGroupItem* p = item ? item->parent : nullptr; p; p = p->parent) {
        if (p == group)
            return true;
    }
    return false;
}

// The index just past the item's descendants in the pre-order list.
int subtreeEnd(const ItemList& items, int index)
{
    int end = index + 1;
    while (end < items.size() && isDescendant(items[end], items[index]))
        ++end;
    return end;
}

bool contentHits(const OrvCanvas& canvas, const OrvRect& region)
{
    return !canvas.contentRect.isEmpty() && canvas.contentRect.intersects(region);
}

void bindTarget(OrvCanvas* canvas)
{
    if (canvas && canvas->texture)
        canvas->texture->bindFbo();
}

// The level's target made current before its first draw, which binds it
// again to draw: this bind draws nothing.
void makeCurrent(OrvCanvas* canvas)
{
    if (canvas && canvas->texture)
        canvas->texture->bindFboForReading();
}
} // namespace

void flushDeferred(DeferredTargetDraws& deferred, PaintParams& params,
                   const std::function<OrvCanvas*(const OrvCanvas&, int)>& keepStill)
{
    // The copies are made before the target's first draw, after every pass
    // they read has been queued.
    for (DeferredTargetDraws::Still& still : deferred.stills)
        still.copy = keepStill ? keepStill(*still.canvas, still.slot) : nullptr;
    for (const std::function<void()>& draw : deferred.draws)
        draw();
    deferred.draws.clear();
    deferred.stills.clear();
    for (; deferred.scratches > 0; --deferred.scratches)
        params.releaseTempLayer();
    for (; deferred.clips > 0; --deferred.clips)
        params.releaseTempFramebuffer();
}

bool LayerCompositor::takesChainSlot(LayerOrGroupItem* group, const MergeClipGroups* table)
{
    return isIsolatedGroup(group, table) && group->getBlendType() != kPassThroughMode
        && effectiveClipType(group, table) == kClipNone && !isCompleteClippedGroup(group, table);
}

bool LayerCompositor::defersTargetDraws(const ComposePass& pass)
{
    // Only a tile's tree, and none whose groups lend pool canvases out of
    // turn: a group clipped as a whole keeps a clip canvas of its own, and a
    // pass-through group reads the target.
    if (!pass.tileCopies)
        return false;
    for (LayerOrGroupItem* item : std::as_const(*pass.items)) {
        if (!item->isValid() || !item->isGroup())
            continue;
        if (isCompleteClippedGroup(item, pass.clipGroups)
            || (item->getBlendType() == kPassThroughMode && isIsolatedGroup(item, pass.clipGroups)))
            return false;
    }
    return true;
}

OrvCanvas* maskInEffect(LayerOrGroupItem* item)
{
    if (item->isGroup()) {
        LayerGroup* group = item->group;
        return group && group->maskCanvas && !group->isMaskStopped() ? group->maskCanvas : nullptr;
    }
    Layer* layer = item->layer;
    return layer && layer->maskCanvas && !layer->isMaskStopped() ? layer->maskCanvas : nullptr;
}

int LayerCompositor::composeGroup(int start, bool nested, ItemList& stack, ComposeLevel& level,
                                  const ComposePass& pass)
{
    const ItemList& items = *pass.items;
    LayerOrGroupItem* g = level.group;
    int i = start;
    while (i < items.size()) {
        LayerOrGroupItem* x = items[i];
        if (nested && !isDescendant(x, g))
            break;
        if (!x->isValid()) {
            ++i;
            continue;
        }
        if (x->isGroup()) {
            // A shown group's children are handled as they come.
            if (itemVisible(x, pass.frame) && !x->children.isEmpty())
                ++i;
            else
                i = skipHiddenGroup(i, level, pass);
            continue;
        }
        if (!x->isLayer() || !x->layer || !x->layer->canvas) {
            ++i;
            continue;
        }
        // Groups between the level's group and the layer; a root counts as
        // a group only for the frame roots of frame mode.
        ItemList between;
        for (LayerOrGroupItem* a = x->parent; a && a != g; a = a->parent) {
            if (a->isRoot() && !(m_manager.frameMode && a->group))
                break;
            between.prepend(a);
        }
        stack = stack.mid(0, level.index + 1) + between;

        LayerOrGroupItem* drawn = between.isEmpty() ? x : between.first();
        // A chain ends where an unclipped item or a new base follows it.
        const int role = effectiveClipType(drawn, pass.clipGroups);
        if (level.basePending && (role == kClipNone || role == kClipBase))
            completeChain(level, pass);

        ComposeDraw draw;
        if (between.isEmpty()) {
            draw.item = x;
            draw.layer = x->layer;
            draw.mask = maskInEffect(x);
            ++i;
        } else {
            i = composeNested(i, between.first(), stack, level, pass, draw) + 1;
            if (!draw.layer)
                continue;
        }
        draw.canvas = filterStandIn(draw.layer, pass.assist);
        if (!draw.scratch)
            draw.canvas = layer_deform::transformedCanvas(*pass.params, pass.key, draw.item, draw.canvas);
        draw.mask = layer_deform::transformedMask(*pass.params, pass.key, draw.item, draw.mask);
        draw.canvas = pass.drawn(draw.canvas);
        draw.mask = pass.drawn(draw.mask);
        draw.blendMode = draw.layer->info.blendmodel();
        composeItem(draw, level, pass);
    }

    completeChain(level, pass);
    if (nested)
        finishLevel(g, level, pass);
    PaintParams* p = pass.params;
    if (g && p->onionTintOn) {
        const auto tint = p->onionTints.constFind(g->getId());
        Layer* target = level.target;
        if (tint != p->onionTints.cend() && target && target->canvas) {
            OrvCanvas* canvas = target->maskEditing && target->maskCanvas ? target->maskCanvas : target->canvas;
            const BlendGeometry& geometry = target == pass.target ? pass.targetGeometry : pass.canvasGeometry;
            tintOnion(canvas, pass.quadRect, geometry.matrix, geometry.vertices, *tint);
        }
    }
    if (nested)
        stack = stack.mid(0, level.index);
    return i - 1;
}

int LayerCompositor::skipHiddenGroup(int index, ComposeLevel& level, const ComposePass& pass)
{
    const ItemList& items = *pass.items;
    LayerOrGroupItem* x = items[index];
    const int role = effectiveClipType(x, pass.clipGroups);
    const int groupId = x->getClipMaskGroupId();
    int end = subtreeEnd(items, index);
    if (role == kClipBase) {
        // A hidden base takes its whole chain with it.
        while (end < items.size() && items[end]->parent == x->parent && items[end]->getClipMaskGroupId() == groupId
               && effectiveClipType(items[end], pass.clipGroups) != kClipNone)
            end = subtreeEnd(items, end);
    } else if (role == kClipTop && level.basePending && level.baseGroupId == groupId
               && level.baseParent == x->parent) {
        completeChain(level, pass);
    }
    return end;
}

int LayerCompositor::composeNested(int index, LayerOrGroupItem* q, ItemList& stack, ComposeLevel& level,
                                   const ComposePass& pass, ComposeDraw& draw)
{
    PaintParams* p = pass.params;
    ComposeLevel inner;
    inner.index = level.index + 1;
    inner.group = q;
    inner.target = level.target;
    inner.clip = level.clip;
    inner.deferred = level.deferred;
    inner.targetSlot = level.targetSlot;
    inner.targetDrawn = level.targetDrawn;
    Layer* scratch = nullptr;
    int slot = -1;
    bool slotDrawn = false;
    // Composed beside the chains' clip canvases, so that they all take one
    // pass.
    if (level.deferred && p->regionTiles && pass.chainSlots && level.deferred->slotsUsed < pass.chainSlotCount()
        && takesChainSlot(q, pass.clipGroups)) {
        slot = level.deferred->slotsUsed++;
        scratch = p->regionTiles->slotGroup(size_t(slot));
        const ComposePass in = inChainSlot(pass, slot);
        fillComposeRegion(*pass.chainSlots, 0, in.canvasGeometry.matrix, in.canvasVertices);
        inner.target = scratch;
        inner.isolated = true;
        inner.deferred = nullptr;
        inner.targetSlot = slot;
        inner.targetDrawn = &slotDrawn;
    } else if (isIsolatedGroup(q, pass.clipGroups)) {
        scratch = p->acquireTempLayer();
        if (!scratch || !scratch->canvas || !scratch->canvas->hasTexture()) {
            p->releaseTempLayer();
            stack = stack.mid(0, level.index + 1);
            return subtreeEnd(*pass.items, pass.items->indexOf(q)) - 1;
        }
        inner.target = scratch;
        inner.isolated = true;
        inner.deferred = nullptr;
        inner.targetSlot = -1;
        inner.targetDrawn = nullptr;
        if (q->getBlendType() == kPassThroughMode && effectiveClipType(q, pass.clipGroups) == kClipNone) {
            copyBackdropInto(scratch, pass);
            draw.withBackdrop = true;
        }
    }
    OrvCanvas* ownClip = nullptr;
    if (isCompleteClippedGroup(q, pass.clipGroups)) {
        ownClip = p->acquireTempFramebuffer();
        inner.clip = ownClip;
    }
    makeCurrent(inner.target->canvas);
    QOpenGLContext::currentContext()->functions()->glDisable(GL_BLEND);
    const int last = composeGroup(index, true, stack, inner, pass);
    if (ownClip)
        p->releaseTempFramebuffer();
    if (scratch) {
        draw.item = q;
        draw.layer = scratch;
        draw.mask = maskInEffect(q);
        draw.scratch = true;
        draw.slot = slot;
        draw.empty = slot >= 0 && !slotDrawn;
    }
    return last;
}

void LayerCompositor::composeItem(const ComposeDraw& item, ComposeLevel& level, const ComposePass& pass)
{
    PaintParams* p = pass.params;
    ComposeDraw draw = item;
    Layer* t = draw.layer;
    const bool visible = (layerVisible(t, pass.frame) && chainVisible(level.group, pass.frame, pass.clipGroups))
        || layer_deform::showsHiddenActive(*p, pass.key, t == pass.activeLayer);
    const float a = visible ? layerOpacity(t, pass.frame) : 1.0f;
    const float c = visible ? chainOpacity(level.group, pass.frame, pass.clipGroups) : 1.0f;
    float f = 1.0f;
    if (pass.lightTable && !draw.scratch && t != pass.activeLayer
        && !(pass.activeItem && pass.activeItem->isGroup() && draw.item->parent == pass.activeItem))
        f = pass.lightTableOpacity;
    const int role = effectiveClipType(draw.item, pass.clipGroups);
    if (visible)
        draw.live = liveKind(draw, pass);
    // A stroke on an empty layer shows although the layer has no content yet.
    const bool hits = !draw.empty
        && (draw.live != LiveKind::None || contentHits(*t->canvas, draw.scratch ? pass.region : pass.hitRegion)
            || (draw.canvas != t->canvas && layer_deform::transformOnKey(*p, pass.key)));

    if (role == kClipBase) {
        if (level.deferred) {
            // The chain's clip canvas is read when the target is drawn, after
            // the next chain drew its own: a slot of the pass's chain slots
            // while there are any left, or a canvas of the pool.
            level.levelClip = level.clip;
            if (pass.chainSlots && level.deferred->slotsUsed < pass.chainSlotCount()) {
                level.clip = pass.chainSlots;
                level.slot = level.deferred->slotsUsed++;
            } else {
                level.clip = p->acquireTempFramebuffer();
                ++level.deferred->clips;
            }
        }
        // A base replaces its slot's quad before anything reads it.
        if (level.slot < 0) {
            level.clip->resize(pass.canvasWidth, pass.canvasHeight, 0);
            p->addClearTarget(level.clip);
        }
        if (layer_deform::transformOnKey(*p, pass.key)) {
            level.clip->clear();
            makeCurrent(level.target->canvas);
        }
        level.basePending = true;
        level.baseVisible = visible;
        level.baseOpacity = layer_deform::baseTakesChainOpacityOnly(*p, pass.key, pass.assist->deformKind,
                                                                    t == pass.activeLayer)
            ? c
            : a * c * f;
        level.baseGroupId = draw.item->getClipMaskGroupId();
        level.baseParent = draw.item->parent;
        level.baseBlend = t->info.blendmodel();
        level.baseScratch = draw.scratch ? t : nullptr;
        if (visible)
            drawInto(level.clip, draw, role, 1.0f, level.slot < 0 ? pass : inChainSlot(pass, level.slot));
        return;
    }
    const bool member = role != kClipNone;
    if (member) {
        if (visible && level.basePending && level.baseVisible && hits)
            drawInto(level.clip, draw, role, a * f, level.slot < 0 ? pass : inChainSlot(pass, level.slot));
    } else if (visible && hits) {
        drawIntoTarget(level, draw, a * c * f, pass);
    }
    // The pool clears the group's composite when it is next lent; a slot is
    // filled when its group takes it.
    if (draw.scratch && draw.slot < 0) {
        if (!member && level.deferred)
            ++level.deferred->scratches;
        else
            p->releaseTempLayer();
    }
    if (role == kClipTop)
        completeChain(level, pass);
}

void LayerCompositor::drawInto(OrvCanvas* dest, const ComposeDraw& draw, int role, float opacity,
                               const ComposePass& pass)
{
    if (!dest || !dest->hasTexture())
        return;
    // Every draw of the pass covers its quad: the destination notes that
    // much, and its next clear costs no more.
    const BlendGeometry& quad = pass.target && dest == pass.target->canvas ? pass.targetGeometry : pass.canvasGeometry;
    const GLTexture::DrawLimit limit(dest->texture, dest->drawLimitOfQuad(quad.vertices, quad.width, quad.height));
    if (draw.live == LiveKind::Stroke) {
        drawLiveStrokeItem(dest, draw, role, opacity, pass);
        dest->unionContentRect(pass.region);
        return;
    }
    if (draw.live == LiveKind::Liquify) {
        drawLiquified(dest, draw, role, opacity, pass);
        return;
    }
    const BlendGeometry& geometry = pass.target && dest == pass.target->canvas ? pass.targetGeometry
                                                                               : pass.canvasGeometry;
    // A smudging stroke holds the layer's edited pixels: drawn in its place.
    OrvCanvas* source = draw.live == LiveKind::Smear ? const_cast<OrvCanvas*>(draw.strokeMask) : draw.canvas;
    // A canvas holding only a part of itself is drawn from a canvas-size
    // copy of the part's share of the quad: the draws sample whole
    // canvases, and sampling this one whole would grow it.
    OrvCanvas* staged = nullptr;
    if (source && source->texture && source->texture->isLater()) {
        PaintParams* p = pass.params;
        staged = p->acquireTempFramebuffer();
        if (!staged->resize(source->width(), source->height(), source->format())
            || !source->texture->copyPartInto(*staged->texture, staged->glRectAround(pass.quadRect, 0))) {
            p->releaseTempFramebuffer();
            return;
        }
        if (pass.nearest)
            staged->texture->setFilter(GL_NEAREST);
        source = staged;
    }
    const int mode = draw.blendMode;
    const bool member = role != kClipNone && role != kClipBase;
    const bool base = role == kClipBase;
    // The plain draw places a layer mask by window position, not by the
    // canvas, so masked items go through the layer blend, which samples the
    // mask with the source. A masked base replaces the clip canvas by being
    // blended onto a cleared region.
    if (base && draw.mask)
        dest->clear(&pass.quadRect);
    if ((!base && (mode != kNormalMode || draw.withBackdrop)) || draw.mask) {
        BlendLayerParams b;
        b.mask = draw.mask;
        b.source = source;
        b.backdrop = pass.backdrop;
        b.sourceOpacity = base ? 1.0f : opacity;
        b.geometry = geometry;
        b.texcoords = pass.texcoords;
        b.destinationOpacity = 1.0f;
        // Members keep the clip canvas's alpha: they show only inside the base.
        b.lockAlpha = member;
        b.clipped = member;
        b.blendMode = base ? kNormalMode : mode;
        b.creationVersion = pass.createVer;
        b.forceSecondGeneration = draw.withBackdrop;
        b.passThrough = draw.withBackdrop;
        dest->blendLayer(b);
    } else {
        bindTarget(dest);
        WarpedDraw d;
        d.layerMask = draw.mask;
        d.opacity = opacity;
        d.matrix = geometry.matrix;
        d.vertices = geometry.vertices;
        d.texcoords = pass.texcoords;
        // A layer drawn pixel for pixel onto a canvas-size target samples
        // texel centres: nearest gives the same colours for less work. A
        // pass that set nearest filtering itself keeps it.
        const bool pixelForPixel = !pass.nearest && source->width() == pass.canvasWidth
            && source->height() == pass.canvasHeight
            && ((dest->width() == pass.canvasWidth && dest->height() == pass.canvasHeight)
                || (dest == pass.chainSlots && geometry.width == float(dest->width())
                    && geometry.height == float(dest->height())));
        d.nearest = pass.sameSizeTarget || pixelForPixel;
        if (base) {
            // The base replaces the clip canvas: drawn with blending that copies.
            QOpenGLContext::currentContext()->functions()->glBlendFunc(GL_ONE, GL_ZERO);
            d.blendSource = 0;
        } else {
            d.blendSource = member ? 2 : 1;
            d.lock = member;
        }
        source->drawCanvasWarped(d);
    }
    dest->unionContentRect(pass.region);
    if (staged) {
        staged->texture->setFilter(staged->texture->filter());
        pass.params->releaseTempFramebuffer();
    }
}

void LayerCompositor::drawIntoTarget(const ComposeLevel& level, const ComposeDraw& draw, float opacity,
                                     const ComposePass& pass)
{
    OrvCanvas* dest = level.target->canvas;
    if (!level.deferred) {
        if (level.targetDrawn)
            *level.targetDrawn = true;
        drawInto(dest, draw, kClipNone, opacity, level.targetSlot < 0 ? pass : inChainSlot(pass, level.targetSlot));
        return;
    }
    DeferredTargetDraws* deferred = level.deferred;
    int still = -1;
    if (draw.scratch || draw.clipCanvas) {
        still = int(deferred->stills.size());
        deferred->stills.push_back({draw.canvas, draw.slot, nullptr});
    }
    deferred->draws.push_back([this, dest, draw, opacity, &pass, deferred, still] {
        ComposeDraw read = draw;
        if (still >= 0 && deferred->stills[size_t(still)].copy)
            read.canvas = deferred->stills[size_t(still)].copy;
        else if (draw.slot >= 0) {
            // A slot is no canvas of the pass's size to draw from.
            qCWarning(lcOrvLayers) << "a clipping chain's copy could not be made; the chain is left out";
            return;
        }
        drawInto(dest, read, kClipNone, opacity, pass);
    });
}

void LayerCompositor::completeChain(ComposeLevel& level, const ComposePass& pass)
{
    if (!level.basePending)
        return;
    if (level.baseVisible && level.clip && level.clip->hasTexture()) {
        ComposeDraw draw;
        draw.canvas = level.clip;
        draw.clipCanvas = true;
        draw.slot = level.slot;
        draw.blendMode = level.baseBlend;
        drawIntoTarget(level, draw, level.baseOpacity, pass);
    }
    if (level.deferred && level.levelClip) {
        level.clip = level.levelClip;
        level.levelClip = nullptr;
    }
    level.slot = -1;
    if (level.baseScratch)
        pass.params->releaseTempLayer();
    level.basePending = false;
    level.baseVisible = false;
    level.baseScratch = nullptr;
    level.baseParent = nullptr;
    level.baseGroupId = 0;
}

void LayerCompositor::finishLevel(LayerOrGroupItem* group, ComposeLevel& level, const ComposePass& pass)
{
    if (!level.isolated || !group || !group->isValid())
        return;
    Layer* scratch = level.target;
    int mode = group->getBlendType();
    if (mode == kPassThroughMode || mode == kGroupNormalMode)
        mode = kNormalMode;
    float opacity = group->layer ? layerOpacity(group->layer, pass.frame) : group->getAlpha();
    PaintParams* p = pass.params;
    // A group the merge keeps holds the merged layer, so its opacity stays
    // on the group; in the merged pixels it would count twice.
    if (pass.mergeMode && p->mergeItemCount > 0 && !p->mergedItems.contains(group))
        opacity = 1.0f;
    LayerInfo& info = scratch->info;
    info.set_id(group->getId().toStdString());
    info.set_clipmasktype(LayerInfo_ClipMaskType(group->getClipMask()));
    info.set_clipmaskgroupid(group->getClipMaskGroupId());
    info.set_blendmodel(LayerInfo_BlendMode(mode));
    info.set_opacity(opacity);
    info.set_visible(itemVisible(group, pass.frame));
    scratch->canvas->blendMode = mode;
}

void LayerCompositor::copyBackdropInto(Layer* scratch, const ComposePass& pass)
{
    Layer* below = pass.params->peekTempLayer();
    OrvCanvas* source = below ? below->canvas : pass.target->canvas;
    OrvCanvas* into = scratch->canvas;
    if (!source || !source->hasTexture())
        return;
    if (source->width() == into->width() && source->height() == into->height()) {
        const OrvRect& r = pass.quadRect;
        into->copyRectFrom(*source, int(r.left), into->height() - int(r.bottom), int(r.right - r.left),
                           int(r.bottom - r.top));
        into->unionContentRect(pass.region);
    } else {
        into->blitFrom(*source, OrvIntRect{0, 0, source->width(), source->height()},
                       OrvIntRect{0, 0, into->width(), into->height()}, GL_NEAREST);
        into->setContentRect(OrvRect(0, 0, float(into->width()), float(into->height())), true);
    }
}
