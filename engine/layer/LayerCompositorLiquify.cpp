// Layers of an open liquefy edit: while the edit is open their pixels stay as
// they were, and every pass shows them through the edit's displacement grid.
#include "LayerCompositorCompose.h"

#include "CanvasParams.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

namespace {

constexpr int kLiquidFirst = 2; // DrawLine.BRU_LIQUID_PINCH
constexpr int kLiquidLast = 7;  // DrawLine.BRU_LIQUID_RECREATE

bool usable(const OrvCanvas* canvas) { return canvas && canvas->hasTexture(); }

// The grid the key's layers are shown through: while a liquefy stroke is
// shown, the copy it draws into; otherwise the edit's grid.
const OrvCanvas* gridOf(const RenderAssist& assist)
{
    const bool stroke = assist.bufferActive && !assist.bufferFrozen && assist.brushType >= kLiquidFirst
        && assist.brushType <= kLiquidLast;
    if (stroke && assist.liquefyBackup1) {
        if (const OrvCanvas* copy = assist.liquefyBackup1->getCanvas(false); usable(copy))
            return copy;
    }
    const OrvCanvas* grid = assist.liquefyLayer ? assist.liquefyLayer->getCanvas(false) : nullptr;
    return usable(grid) ? grid : nullptr;
}

// Source drawn through the grid into target, pixel for pixel; target takes
// the source's size and format.
bool warpInto(OrvCanvas& source, OrvCanvas& target, const OrvCanvas& grid, const RenderAssist& assist, float percent)
{
    if (!usable(&source) || !target.resize(source.width(), source.height(), source.format()))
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

} // namespace

bool LayerCompositor::liquified(const ComposeDraw& draw, const ComposePass& pass) const
{
    const PaintParams* p = pass.params;
    const RenderAssist* assist = pass.assist;
    // Groups are drawn from their members, which the edit holds one by one.
    if (!p || !assist || assist->mode != RenderAssist::ModeLiquefy || pass.key != p->canvasKey || draw.scratch
        || !draw.item || !draw.canvas || p->liquefyItemIds.isEmpty())
        return false;
    return p->liquefyItemIds.contains(draw.item->getId()) && gridOf(*assist);
}

void LayerCompositor::drawLiquified(OrvCanvas* dest, const ComposeDraw& draw, int role, float opacity,
                                    const ComposePass& pass)
{
    PaintParams* p = pass.params;
    const OrvCanvas* grid = gridOf(*pass.assist);
    ComposeDraw plain = draw;
    plain.live = LiveKind::None;
    if (!grid) {
        drawInto(dest, plain, role, opacity, pass);
        return;
    }
    // The layer and its mask move together, as the bake moves them.
    OrvCanvas* warped = p->acquireTempFramebuffer();
    OrvCanvas* warpedMask = draw.mask ? p->acquireTempFramebuffer() : nullptr;
    const bool ok = warpInto(*draw.canvas, *warped, *grid, *pass.assist, p->liquefyScale)
        && (!draw.mask || warpInto(*draw.mask, *warpedMask, *grid, *pass.assist, p->liquefyScale));
    if (ok) {
        plain.canvas = warped;
        plain.mask = warpedMask;
    }
    drawInto(dest, plain, role, opacity, pass);
    if (warpedMask) {
        warpedMask->clear();
        p->releaseTempFramebuffer();
    }
    warped->clear();
    p->releaseTempFramebuffer();
}
