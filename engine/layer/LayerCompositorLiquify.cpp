// Layers and group masks of an open liquefy edit: while the edit is open
// their pixels stay as they were, and every pass shows them through the
// edit's displacement grid, from warps kept until the grid changes.
#include "LayerCompositorCompose.h"

#include "CanvasParams.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <memory>

namespace {

constexpr int kLiquidFirst = 2; // DrawLine.BRU_LIQUID_PINCH
constexpr int kLiquidLast = 7;  // DrawLine.BRU_LIQUID_RECREATE

// The grid the key's layers are shown through: while a liquefy stroke is
// shown, the copy it draws into; otherwise the edit's grid.
const OrvCanvas* gridOf(const RenderAssist& assist)
{
    const bool stroke = assist.bufferActive && !assist.bufferFrozen && assist.brushType >= kLiquidFirst
        && assist.brushType <= kLiquidLast;
    if (stroke && assist.liquefyBackup1) {
        if (const OrvCanvas* copy = assist.liquefyBackup1->getCanvas(false); OrvCanvas::usable(copy))
            return copy;
    }
    const OrvCanvas* grid = assist.liquefyLayer ? assist.liquefyLayer->getCanvas(false) : nullptr;
    return OrvCanvas::usable(grid) ? grid : nullptr;
}

// Source drawn through the grid into target, pixel for pixel; target takes
// the source's size and format.
bool warpInto(OrvCanvas& source, OrvCanvas& target, const OrvCanvas& grid, const RenderAssist& assist, float percent)
{
    if (!OrvCanvas::usable(&source) || !target.resize(source.width(), source.height(), source.format()))
        return false;
    target.clear();
    if (!target.texture || !target.texture->bindFbo())
        return false;
    const float w = float(source.width());
    const float h = float(source.height());
    float vertices[18];
    float texcoords[12];
    ViewTransform::rectToVertices(0, 0, w, h, vertices);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, w, h), w, h, texcoords);
    WarpedDraw d;
    d.matrix = ViewTransform::pixelOrtho(w, h);
    d.vertices = vertices;
    d.texcoords = texcoords;
    d.opacity = 1.0f;
    d.premultiplied = true;
    d.liquifyMap = &grid;
    d.liquifyVersion = assist.liquefyVersion;
    d.liquifyPercent = percent;
    d.sharpening = assist.liquefyValue;
    source.drawCanvasWarped(d);
    return true;
}

// The plane's warp as the cache holds it, drawn again only when the plane,
// the grid or the preview share changed since; null when the plane cannot
// be cached (too many planes, or no texture).
OrvCanvas* cachedWarp(RenderAssist& assist, CorePaintContext* context, const QString& key, OrvCanvas& source,
                      const OrvCanvas& grid, float percent)
{
    // Each cached plane holds a canvas-size texture.
    constexpr int kMaxCachedPlanes = 8;
    auto it = assist.liquefyCache.find(key);
    if (it == assist.liquefyCache.end()) {
        if (assist.liquefyCache.size() >= kMaxCachedPlanes)
            return nullptr;
        it = assist.liquefyCache.insert(key, RenderAssist::LiquefyCacheEntry());
    }
    RenderAssist::LiquefyCacheEntry& e = it.value();
    const bool current = e.warped && e.warped->hasTexture() && e.source == &source
        && e.sourceChanges == source.modificationCount() && e.warped->width() == source.width()
        && e.warped->height() == source.height() && e.grid == &grid && e.gridChanges == grid.modificationCount()
        && e.gridGeneration == assist.liquefyGridGeneration && e.percent == percent
        && e.sharpening == assist.liquefyValue && e.version == assist.liquefyVersion;
    if (current)
        return e.warped.get();
    if (!e.warped)
        e.warped = std::make_shared<OrvCanvas>(context);
    if (!warpInto(source, *e.warped, grid, assist, percent)) {
        assist.liquefyCache.erase(it);
        return nullptr;
    }
    e.source = &source;
    e.sourceChanges = source.modificationCount();
    e.grid = &grid;
    e.gridChanges = grid.modificationCount();
    e.gridGeneration = assist.liquefyGridGeneration;
    e.percent = percent;
    e.sharpening = assist.liquefyValue;
    e.version = assist.liquefyVersion;
    ++assist.liquefyCacheDraws;
    return e.warped.get();
}

} // namespace

bool LayerCompositor::liquified(const ComposeDraw& draw, const ComposePass& pass) const
{
    const PaintParams* p = pass.params;
    const RenderAssist* assist = pass.assist;
    if (!p || !assist || assist->mode != RenderAssist::ModeLiquefy || pass.key != p->canvasKey || !draw.item
        || !draw.canvas || p->liquefyItemIds.isEmpty())
        return false;
    // A group's own pixels are its members' (each in the edit on its own);
    // only its mask belongs to the group.
    if (draw.scratch && (!draw.item->isGroup() || !draw.mask))
        return false;
    return p->liquefyItemIds.contains(draw.item->getId()) && gridOf(*assist);
}

void LayerCompositor::drawLiquified(OrvCanvas* dest, const ComposeDraw& draw, int role, float opacity,
                                    const ComposePass& pass)
{
    PaintParams* p = pass.params;
    RenderAssist& assist = *pass.assist;
    const OrvCanvas* grid = gridOf(assist);
    ComposeDraw plain = draw;
    plain.live = LiveKind::None;
    if (!grid) {
        drawInto(dest, plain, role, opacity, pass);
        return;
    }
    const bool maskOnly = draw.scratch;
    const QString id = draw.item->getId();
    CorePaintContext* context = m_manager.context;
    // The layer and its mask move together, as the bake moves them.
    OrvCanvas* warped = maskOnly ? draw.canvas : cachedWarp(assist, context, id, *draw.canvas, *grid, p->liquefyScale);
    OrvCanvas* warpedMask = draw.mask ? cachedWarp(assist, context, id + QStringLiteral("/mask"), *draw.mask, *grid,
                                                   p->liquefyScale)
                                      : nullptr;
    if (warped && (!draw.mask || warpedMask)) {
        plain.canvas = warped;
        plain.mask = warpedMask;
        drawInto(dest, plain, role, opacity, pass);
        return;
    }
    // Beyond what the cache keeps: warped for this pass only.
    OrvCanvas* scratchWarp = maskOnly ? nullptr : p->acquireTempFramebuffer();
    OrvCanvas* scratchMask = draw.mask ? p->acquireTempFramebuffer() : nullptr;
    const bool ok = (maskOnly || warpInto(*draw.canvas, *scratchWarp, *grid, assist, p->liquefyScale))
        && (!draw.mask || warpInto(*draw.mask, *scratchMask, *grid, assist, p->liquefyScale));
    if (ok) {
        plain.canvas = maskOnly ? draw.canvas : scratchWarp;
        plain.mask = scratchMask;
    }
    drawInto(dest, plain, role, opacity, pass);
    if (scratchMask) {
        scratchMask->clear();
        p->releaseTempFramebuffer();
    }
    if (scratchWarp) {
        scratchWarp->clear();
        p->releaseTempFramebuffer();
    }
}
