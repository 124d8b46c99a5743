// A small dirty region composed apart in a tile: the region's pixels of the
// layers and masks copied into tile-size canvases, the tree composed there
// on tile-size work canvases, the result drawn into the target at once.
#include "LayerCompositorCompose.h"

#include "LayerCompositorDeform.h"

#include "BlendModes.h"
#include "CanvasDrawing.h"
#include "DrawModel.pb.h"
#include "GLCapabilities.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace canvas_drawing;

namespace {
constexpr int kSmallestTile = 64;
// What the copies of one region may hold; past it the region takes the
// canvas-size path rather than keep that much memory for tiles.
constexpr qint64 kCopyBudgetBytes = 64ll << 20;

int tileSide(int side)
{
    int tile = kSmallestTile;
    while (tile < side)
        tile *= 2;
    return tile;
}

// A canvas holding only a part of itself is left to the canvas path, which
// draws it without growing it.
bool canvasSize(const OrvCanvas* canvas, int w, int h)
{
    return !canvas
        || (canvas->width() == w && canvas->height() == h && !(canvas->texture && canvas->texture->hasPart()));
}

bool integral(const OrvRect& r)
{
    return r.left == std::floor(r.left) && r.top == std::floor(r.top) && r.right == std::floor(r.right)
        && r.bottom == std::floor(r.bottom);
}

// While it lives, the paint parameters' canvas size, work canvases and
// pools are the tiles': what the composition lends and clears is theirs.
class TileScope {
public:
    TileScope(PaintParams& params, RegionTiles& tiles)
        : m_params(params)
        , m_tiles(tiles)
    {
        swapAll();
    }
    ~TileScope() { swapAll(); }
    TileScope(const TileScope&) = delete;
    TileScope& operator=(const TileScope&) = delete;

private:
    void swapAll()
    {
        PaintParams& p = m_params;
        std::swap(p.canvasWidth, m_width);
        std::swap(p.canvasHeight, m_height);
        std::swap(p.workFramebuffer1, m_work1);
        std::swap(p.workFramebuffer2, m_work2);
        std::swap(p.tempFramebuffers, m_tiles.tempFramebuffers);
        std::swap(p.tempFramebufferIndex, m_framebufferIndex);
        std::swap(p.tempLayers, m_tiles.tempLayers);
        std::swap(p.tempLayerIndex, m_layerIndex);
        std::swap(p.canvasesToClear, m_toClear);
    }

    PaintParams& m_params;
    RegionTiles& m_tiles;
    int m_width = m_tiles.side;
    int m_height = m_tiles.side;
    OrvCanvas* m_work1 = m_tiles.work1.get();
    OrvCanvas* m_work2 = m_tiles.work2.get();
    int m_framebufferIndex = 0;
    int m_layerIndex = 0;
    QList<OrvCanvas*> m_toClear;
};
} // namespace

LayerCompositor::ComposePass LayerCompositor::inChainSlot(const ComposePass& pass, int slot)
{
    ComposePass in = pass;
    const float shift = float(slot * pass.canvasWidth);
    const float width = float(pass.chainSlots->width()), height = float(pass.canvasHeight);
    in.quadRect.set(pass.quadRect.left + shift, pass.quadRect.top, pass.quadRect.right + shift, pass.quadRect.bottom);
    ViewTransform::rectToVertices(in.quadRect.left, in.quadRect.top, in.quadRect.right, in.quadRect.bottom,
                                  in.canvasVertices);
    in.canvasGeometry = {ViewTransform::pixelOrtho(width, height), in.canvasVertices, width, height};
    in.targetGeometry.vertices = in.targetVertices;
    return in;
}

bool LayerCompositor::composesInTile(const ComposePass& pass)
{
    PaintParams* p = pass.params;
    const OrvRect& quad = pass.quadRect;
    const int qw = int(quad.right - quad.left), qh = int(quad.bottom - quad.top);
    const int w = pass.canvasWidth, h = pass.canvasHeight;
    // The whole canvas gains nothing from a tile. What draws from
    // canvas-size sources the tile does not hold (strokes, filters,
    // transforms, onion tints) or depends on the target pixel's position
    // (dissolve, nearest-pixel views) stays on the canvas.
    if (p->regionTileMaxSide <= 0 || std::max(qw, qh) > p->regionTileMaxSide || (qw >= w && qh >= h)
        || pass.explicitTarget || pass.nearest || pass.mergeMode || p->onionTintOn || p->wigglyDraft
        || layer_deform::transformOnKey(*p, pass.key))
        return false;
    const RenderAssist* assist = pass.assist;
    if (assist->filterShownLayer
        && (assist->mode == RenderAssist::ModeLayerFilter || assist->mode == RenderAssist::ModeBrushFilter))
        return false;
    if (!pass.target || !canvasSize(pass.target->canvas, w, h) || !canvasSize(p->workFramebuffer1, w, h))
        return false;
    qint64 copies = 0;
    for (LayerOrGroupItem* item : std::as_const(*pass.items)) {
        if (!item->isValid())
            continue;
        OrvCanvas* mask = maskInEffect(item);
        if (!canvasSize(mask, w, h))
            return false;
        copies += (mask ? 1 : 0) + (item->isLayer() ? 1 : 0);
        if (item->isGroup()) {
            if (item->getBlendType() == kDissolveMode)
                return false;
            continue;
        }
        if (!item->isLayer() || !item->layer || !item->layer->canvas)
            continue;
        Layer* layer = item->layer;
        if (layer->info.blendmodel() == kDissolveMode || !canvasSize(layer->canvas, w, h))
            return false;
        ComposeDraw draw;
        draw.item = item;
        draw.layer = layer;
        draw.canvas = layer->canvas;
        if (liveKind(draw, pass) != LiveKind::None)
            return false;
    }
    const qint64 side = tileSide(std::max(qw, qh));
    return copies * side * side * 4 <= kCopyBudgetBytes;
}

bool LayerCompositor::composeInTile(const ComposePass& pass, uint32_t clearColor)
{
    PaintParams* p = pass.params;
    const OrvRect& quad = pass.quadRect;
    const int qw = int(quad.right - quad.left), qh = int(quad.bottom - quad.top);
    const int side = tileSide(std::max(qw, qh));
    if (!p->regionTiles)
        p->regionTiles = std::make_unique<RegionTiles>(p->context);
    RegionTiles& tiles = *p->regionTiles;
    OrvCanvas& target = *pass.target->canvas;
    if (!tiles.prepare(side, target.format(), p->workFramebuffer1 ? p->workFramebuffer1->format() : target.format()))
        return false;

    // The region sits at the tile's bottom left, GL's origin.
    const int h = pass.canvasHeight;
    const OrvIntRect source(int(quad.left), h - int(quad.bottom), int(quad.right), h - int(quad.top));
    QHash<const OrvCanvas*, OrvCanvas*> copies;
    // Every layer, whether or not its content reaches the region: a
    // chain's base is drawn all the same.
    const auto copy = [&](OrvCanvas* canvas) {
        if (!OrvCanvas::usable(canvas) || copies.contains(canvas))
            return true;
        OrvCanvas* out = tiles.copyOut(*canvas, source);
        if (out)
            copies.insert(canvas, out);
        return out != nullptr;
    };
    for (LayerOrGroupItem* item : std::as_const(*pass.items)) {
        if (item->isValid()
            && (!copy(maskInEffect(item)) || (item->isLayer() && item->layer && !copy(item->layer->canvas)))) {
            // Nothing is drawn yet: the canvas-size path takes the region.
            tiles.releaseCopies();
            return false;
        }
    }

    const float s = float(side);
    const float dx = -quad.left, dy = s - float(qh) - quad.top;
    ComposePass tile = pass;
    tile.canvasWidth = side;
    tile.canvasHeight = side;
    tile.region.set(pass.region.left + dx, pass.region.top + dy, pass.region.right + dx, pass.region.bottom + dy);
    tile.quadRect.set(0, s - float(qh), float(qw), s);
    ViewTransform::rectToVertices(tile.quadRect.left, tile.quadRect.top, tile.quadRect.right, tile.quadRect.bottom,
                                  tile.targetVertices);
    ViewTransform::rectToVertices(tile.quadRect.left, tile.quadRect.top, tile.quadRect.right, tile.quadRect.bottom,
                                  tile.canvasVertices);
    ViewTransform::rectToTexcoords(tile.quadRect, s, s, tile.texcoords);
    tile.targetGeometry = {ViewTransform::pixelOrtho(s, s), tile.targetVertices, s, s};
    tile.canvasGeometry = {ViewTransform::pixelOrtho(s, s), tile.canvasVertices, s, s};
    tile.target = tiles.target.get();
    tile.backdrop = tiles.work2.get();
    tile.tileCopies = &copies;
    // A slot for every chain and every group that takes one, at most what
    // the renderer's largest texture holds side by side and the copies'
    // budget.
    qint64 slotCount = 0;
    for (LayerOrGroupItem* item : std::as_const(*pass.items)) {
        if (item->isValid()
            && (effectiveClipType(item, pass.clipGroups) == kClipBase || takesChainSlot(item, pass.clipGroups)))
            ++slotCount;
    }
    slotCount = std::min({slotCount, qint64(glCapabilities().NORMAL_CANVAS_MAX_SIZE / side),
                          kCopyBudgetBytes / (qint64(side) * side * 4)});
    if (slotCount > 1 && defersTargetDraws(tile)) {
        const int format = p->workFramebuffer1 ? p->workFramebuffer1->format() : target.format();
        tile.chainSlots = tiles.chainSlots(int(slotCount), format);
    }
    tile.keepStill = [&tiles, qw, qh, side](const OrvCanvas& canvas, int slot) {
        const int left = std::max(slot, 0) * side;
        return tiles.copyOut(canvas, OrvIntRect(left, 0, left + qw, qh));
    };

    OrvCanvas& composed = *tiles.target->canvas;
    composed.setContentRect(OrvRect(), false);
    {
        TileScope scope(*p, tiles);
        tile.targetFill = [&composed, clearColor, &tile] {
            fillComposeRegion(composed, clearColor, tile.targetGeometry.matrix, tile.targetVertices);
        };
        composeRegion(tile);
        // A clip canvas is left as it is: a chain's base replaces the tile's
        // quad before anything reads it, and clearing it would cost the
        // renderer a pass of its own.
        p->canvasesToClear.clear();
    }
    tiles.releaseCopies();

    // A quad on whole pixels is copied texture to texture: drawing it would
    // cost a renderer pass of the canvas-size target of its own.
    if (integral(quad) && !target.texture->isLater()
        && target.copyImageFrom(composed, OrvIntRect(0, 0, qw, qh), source.left, source.top)) {
        if (!composed.contentRect.isEmpty())
            target.unionContentRect(pass.region);
        return true;
    }
    const GLTexture::DrawLimit limit(
        target.texture,
        target.drawLimitOfQuad(pass.targetVertices, pass.targetGeometry.width, pass.targetGeometry.height));
    if (!target.texture->bindFbo())
        return true;
    WarpedDraw d;
    d.matrix = pass.targetGeometry.matrix;
    d.vertices = pass.targetVertices;
    d.texcoords = tile.texcoords;
    d.blendSource = 0;
    d.nearest = true;
    composed.drawCanvasWarped(d);
    if (!composed.contentRect.isEmpty())
        target.unionContentRect(pass.region);
    return true;
}
