// The paint bucket: a press and release of the pot tool fill the similar,
// connected colour region under the release point of the active layer.
#include "OrvGLView.h"

#include "AnimController.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "FloodFill.h"
#include "GLTexture.h"
#include "KeyActionLists.h"
#include "Layer.h"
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
#include "ViewTransform.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

// 0xAARRGGBB, or the pixel packing of the fill (alpha high, red low), with
// each colour byte scaled by alpha and truncated.
uint32_t premultiplyPacked(uint32_t c)
{
    const uint32_t a = c >> 24;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((c >> shift) & 0xffu) * a / 255u) << shift;
    return out;
}

// A premultiplied 0xAARRGGBB as its straight colour, rounded.
uint32_t straightArgb(uint32_t c)
{
    const uint32_t a = c >> 24;
    if (a == 0)
        return 0;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::min(255u, (((c >> shift) & 0xffu) * 255u + a / 2) / a) << shift;
    return out;
}

// Swaps the bytes of red and blue: 0xAARRGGBB <-> the pixel packing.
uint32_t swapRedBlue(uint32_t c)
{
    return (c & 0xff00ff00u) | ((c >> 16) & 0xffu) | ((c & 0xffu) << 16);
}

// Canvas rows come bottom-up; the fill works top-down.
void flipRows(std::vector<uint32_t>& pixels, int w, int h)
{
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(pixels.begin() + std::ptrdiff_t(y) * w, pixels.begin() + std::ptrdiff_t(y + 1) * w,
                         pixels.begin() + std::ptrdiff_t(h - 1 - y) * w);
}

} // namespace

uint32_t OrvGLView::composePotPixel(uint32_t under, uint32_t fill, bool erase)
{
    const uint32_t a = fill >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t d = (under >> shift) & 0xffu;
        const uint32_t s = (fill >> shift) & 0xffu;
        // Premultiplied over, or the destination scaled by what the fill covers.
        const uint32_t v = erase ? (d * (255u - a) + 127u) / 255u : std::min(255u, s + (d * (255u - a) + 127u) / 255u);
        out |= v << shift;
    }
    return out;
}

OrvCanvas* OrvGLView::paintPotTarget(LayerOrGroupItem* item, bool inLayerMask)
{
    if (!item || !item->isValid())
        return nullptr;
    if (item->isGroup())
        return item->getGroupMaskCanvas();
    if (!item->layer)
        return nullptr;
    return inLayerMask ? item->layer->maskCanvas : item->layer->canvas;
}

OrvCanvas* OrvGLView::potSampleCanvas(const PaintPotFill& f, OrvCanvas* own, std::unique_ptr<Layer>& composite,
                                      bool& sampledAll)
{
    sampledAll = f.sampleForAll && !f.inLayerMask;
    OrvCanvas* sample = own;
    if (!f.referLayerId.isEmpty() && !f.inLayerMask) {
        LayerOrGroupItem* ref = context->layerManager->getItemById(f.canvasKey, f.referLayerId, false);
        if (!ref || !ref->isLayer() || !ref->layer)
            return nullptr;
        sampledAll = false;
        sample = ref->layer->canvas;
    }
    if (sampledAll) {
        composite.reset(Layer::create(context, false));
        if (!composite->resize(canvasWidth, canvasHeight, 0))
            return nullptr;
        composite->clear();
        renderFrame(composite.get(), nullptr);
        sample = composite->canvas;
    }
    if (!sample || !sample->hasTexture() || (sample->format() != RGBA8 && sample->format() != R8))
        return nullptr;
    return sample;
}

OrvRect OrvGLView::paintPotFillColor(const PaintPotFill& f) { return paintPotFillColor(f, true); }

OrvRect OrvGLView::paintPotFillColor(const PaintPotFill& f, bool contiguous)
{
    const int canvasW = canvasWidth, canvasH = canvasHeight;
    int minX = 0, minY = 0, maxX = canvasW, maxY = canvasH;
    if (f.ver >= 1) {
        minX = std::max(0, f.minX);
        minY = std::max(0, f.minY);
        maxX = std::min(canvasW, f.maxX);
        maxY = std::min(canvasH, f.maxY);
    }
    const int w = maxX - minX, h = maxY - minY;
    if (w <= 0 || h <= 0 || !context || !context->layerManager)
        return OrvRect();
    // A seed outside the region fills nothing.
    if (contiguous && (f.x < 0 || f.y < 0 || f.x >= w || f.y >= h))
        return OrvRect();

    OrvCanvas* target = paintPotTarget(f.item, f.inLayerMask);
    if (!target || !target->hasTexture())
        return OrvRect();
    if (target->format() != RGBA8 && target->format() != R8) {
        qCWarning(lcOrvView) << "paintPotFillColor: the target's pixel format is not filled" << target->format();
        return OrvRect();
    }
    bool sampleForAll = false;
    std::unique_ptr<Layer> composite;
    OrvCanvas* sample = potSampleCanvas(f, target, composite, sampleForAll);
    if (!sample)
        return OrvRect();
    if (!contiguous)
        return paintPotFillSimilar(f, sample);

    std::vector<uint32_t> source, result;
    std::vector<uint8_t> visited;
    try {
        source.resize(std::size_t(w) * std::size_t(h));
        result.assign(std::size_t(w) * std::size_t(h), 0u);
        visited.assign(std::size_t(w) * std::size_t(h), 0u);
    } catch (const std::bad_alloc&) {
        if (!f.isReplay)
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "填充范围过大, 填充失败!")));
        return OrvRect();
    }
    if (!readPotPixels(*sample, source, minX, canvasH - maxY, w, h))
        return OrvRect();

    // The selection: older fills keep their region inside it; newer ones are
    // clipped to it as they are laid down.
    RenderAssist* assist = getRenderAssist(f.canvasKey);
    const bool useSelection = assist && !assist->selectionBounds.isEmpty() && assist->selectionCanvas
        && assist->selectionCanvas->hasTexture() && !f.forSelection && !f.regionOnly;
    const bool oldSelection = useSelection && f.ver >= 4 && f.ver <= 6;
    if (oldSelection) {
        if (!readPotPixels(*assist->selectionCanvas, result, minX, canvasH - maxY, w, h))
            return OrvRect();
        // The mask's alpha is what lies outside the selection.
        if ((result[std::size_t(f.y) * w + f.x] >> 24) == 0xFFu) {
            if (!f.isReplay)
                showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "选区外部无法填充")));
            return OrvRect();
        }
    }

    const uint32_t color = f.regionOnly ? uint32_t(f.newColor) : premultiplyPacked(uint32_t(f.newColor));
    FloodFill fill(source[std::size_t(f.y) * w + f.x], color, w, h, 0, 0, w, h, f.ver, f.expandPixelCount,
                   oldSelection);
    fill.tolerance = uint32_t(f.ver <= 5 ? 10 : std::max(0, f.tolerance));
    const OrvRect glRect = fill.fill(source.data(), result.data(), visited.data(), int64_t(visited.size()), f.x, f.y,
                                     sampleForAll);
    // Back to canvas pixels, y down, whole pixels inside the canvas.
    OrvRect rect(std::floor(glRect.left) + minX, float(h) - std::ceil(glRect.bottom) + minY,
                 std::ceil(glRect.right) + minX, float(h) - std::floor(glRect.top) + minY);
    rect.left = std::max(rect.left, float(minX));
    rect.top = std::max(rect.top, float(minY));
    rect.right = std::min(rect.right, float(maxX));
    rect.bottom = std::min(rect.bottom, float(maxY));
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return OrvRect();
    if (f.regionOnly)
        return rect;

    if (f.antiAlias) {
        softenPotEdge(result, w, h);
        // The soft edge reaches one pixel past the region.
        rect = OrvRect(std::max(rect.left - 1, float(minX)), std::max(rect.top - 1, float(minY)),
                       std::min(rect.right + 1, float(maxX)), std::min(rect.bottom + 1, float(maxY)));
    }
    PotComposite comp;
    comp.rect = rect;
    comp.erase = f.isEraser;
    comp.seedX = float(minX + f.x) + 0.5f;
    comp.seedY = float(minY + f.y) + 0.5f;
    if (!cutPotFill(comp, result, minX, minY, w))
        return OrvRect();
    if (useSelection && !oldSelection && !clipPotFillToSelection(comp, *assist->selectionCanvas))
        return OrvRect();
    if (f.into) {
        // A fill drawn as a stroke: its canvas takes the fill, the stroke's
        // merge lays it on the item and records it.
        if (f.into->width() != target->width() || f.into->height() != target->height() || !readPotTarget(comp, *f.into))
            return OrvRect();
        writePotComposite(*f.into, comp, 1.0f);
        return rect;
    }
    if (!readPotTarget(comp, *target)) {
        qCWarning(lcOrvView) << "paintPotFillColor: target pixels not readable";
        return OrvRect();
    }

    if (f.record && !recordPaintPot(f, target, rect, sampleForAll))
        return OrvRect();
    if (!f.forSelection)
        target->unionContentRect(rect);
    if (f.animate && !f.isEraser && f.ver >= 4) {
        startPotReveal(f, target, std::move(comp));
        return rect;
    }
    writePotComposite(*target, comp, 1.0f);
    notifyUpdateLayer(f.item, true, 0);
    renderCanvas(&rect, f.canvasKey);
    return rect;
}

OrvCanvas* OrvGLView::potMaskCanvas(int key)
{
    RenderAssist* assist = getRenderAssist(key);
    if (!assist || !context || canvasWidth <= 0 || canvasHeight <= 0)
        return nullptr;
    if (!assist->potMaskCanvas)
        assist->potMaskCanvas = std::make_unique<OrvCanvas>(context);
    if (!assist->potMaskCanvas->resize(canvasWidth, canvasHeight, RGBA8))
        return nullptr;
    return assist->potMaskCanvas.get();
}

OrvRect OrvGLView::paintPotFillSimilar(const PaintPotFill& f, OrvCanvas* sample)
{
    OrvCanvas* mask = potMaskCanvas(f.canvasKey);
    if (!mask)
        return OrvRect();
    const int minX = f.ver >= 1 ? std::max(0, f.minX) : 0, minY = f.ver >= 1 ? std::max(0, f.minY) : 0;
    // pixelAt takes canvas rows (y down) and turns them to GL rows itself.
    const uint32_t stored = sample->pixelAt(minX + f.x, minY + f.y, false);
    // A mask samples as (value, 0, 0, 1); a colour canvas holds premultiplied
    // pixels, and the pass compares straight colours.
    const uint32_t seed = sample->isR8() ? 0xFF000000u | (stored & 0x00FF0000u) : straightArgb(stored);
    OrvCanvas::drawColorDifference(*sample, *mask, std::clamp(f.tolerance, 0, 255), seed, float(f.ver));
    OrvRect rect;
    if (!getContentBoundRect(mask, OrvRect(0, 0, float(mask->width()), float(mask->height())), rect))
        return OrvRect();
    clampToCanvas(rect);
    // A stored fill is replayed as a connected fill: recording this one would
    // make a replay paint what it never did.
    if (f.record && !f.regionOnly && !f.forSelection)
        qCWarning(lcOrvView) << "paintPotFillColor: a fill of every similar pixel is not recorded";
    return rect;
}

bool OrvGLView::wandSimilarCoverage(int key, LayerOrGroupItem* item, int x, int y, int tolerance, bool sampleForAll,
                                    const QString& referLayerId, std::vector<uint8_t>& coverage, OrvRect& bounds)
{
    const int cw = canvasWidth, ch = canvasHeight;
    PaintPotFill f;
    f.canvasKey = key;
    f.item = item;
    f.x = x;
    f.y = y;
    f.maxX = cw;
    f.maxY = ch;
    f.ver = 11;
    f.record = false;
    f.pushToUndo = false;
    f.tolerance = tolerance;
    f.sampleForAll = sampleForAll;
    f.referLayerId = referLayerId;
    f.forSelection = true;
    f.inLayerMask = item && item->isLayer() && item->layer && item->layer->isMaskEditing();
    const OrvRect rect = paintPotFillColor(f, false);
    coverage.assign(size_t(int64_t(cw) * ch), 0);
    bounds = OrvRect();
    if (rect.isEmpty())
        return true;
    OrvCanvas* mask = potMaskCanvas(key);
    const int left = int(rect.left), top = int(rect.top);
    const int w = int(rect.right) - left, h = int(rect.bottom) - top;
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    if (!mask || !mask->getTextureData(rows.data(), int64_t(rows.size()), left, ch - top - h, w, h))
        return false;
    // rows are GL rows (bottom-up); the coverage is top-down.
    for (int gy = 0; gy < h; ++gy) {
        uint8_t* line = coverage.data() + size_t(int64_t(top + h - 1 - gy) * cw + left);
        for (int i = 0; i < w; ++i)
            line[i] = rows[(size_t(gy) * size_t(w) + size_t(i)) * 4 + 3];
    }
    bounds = rect;
    return true;
}

bool OrvGLView::recordPaintPot(const PaintPotFill& f, OrvCanvas* target, const OrvRect& rect, bool sampleForAll)
{
    ActionManager* manager = context->actionManager;
    ActionRecorders* rec = recorders();
    if (!manager || !rec)
        return false;
    ActionFragment* fragment = nullptr;
    if (f.any) {
        fragment = manager->addAction(f.canvasKey, f.any, &rect, f.pushToUndo);
    } else {
        PaintPotAction action;
        action.set_layerid(f.item->getId().toStdString());
        action.set_minx(int(rect.left));
        action.set_miny(int(rect.top));
        action.set_maxx(int(rect.right));
        action.set_maxy(int(rect.bottom));
        // The seed relative to the recorded region, so a replay fills the
        // same pixels from the same place.
        const int regionX = f.ver >= 1 ? f.minX : 0, regionY = f.ver >= 1 ? f.minY : 0;
        action.set_x(float(f.x + regionX) - rect.left);
        action.set_y(float(f.y + regionY) - rect.top);
        action.set_newcolor(f.newColor);
        action.set_sampleforall(sampleForAll);
        action.set_referlayerid(f.referLayerId.toStdString());
        action.set_ver(f.ver);
        action.set_iseraser(f.isEraser);
        action.set_expandpixelcount(f.expandPixelCount);
        action.set_antialias(f.antiAlias);
        action.set_tolerance(f.tolerance);
        action.set_inlayermask(f.inLayerMask);
        fragment = rec->addPaintPotAction(f.canvasKey, f.userId, f.frameId, action, rect, f.pushToUndo);
    }
    if (!fragment)
        return false;
    fragment->preBoundRect = target->contentRect;
    if (!rec->savePreEditData(fragment, *target, &rect)) {
        // No undo step may lack its pixels: the fill is refused.
        qCWarning(lcOrvView) << "paintPotFillColor: pre-edit pixels not saved; fill refused";
        refuseUnrecordedEdit(f.canvasKey, fragment);
        return false;
    }
    markModified();
    return true;
}

bool OrvGLView::readPotPixels(OrvCanvas& canvas, std::vector<uint32_t>& out, int x, int glY, int w, int h)
{
    const std::size_t n = std::size_t(w) * std::size_t(h);
    if (out.size() < n)
        return false;
    if (canvas.isR8()) {
        // A mask's value stands as an opaque grey: the fill compares it as a colour.
        std::vector<uint8_t> bytes(n);
        if (!canvas.getTextureData(bytes.data(), int64_t(n), x, glY, w, h))
            return false;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = 0xFF000000u | uint32_t(bytes[i]) * 0x010101u;
    } else if (!canvas.getTextureData(out.data(), int64_t(n) * 4, x, glY, w, h)) {
        return false;
    }
    flipRows(out, w, h);
    return true;
}

void OrvGLView::softenPotEdge(std::vector<uint32_t>& result, int w, int h)
{
    // Pixels the fill left empty next to it take the mean of their 3 x 3
    // neighbourhood: a one-pixel fringe that meets the region's outline.
    const std::vector<uint32_t> filled = result;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (filled[std::size_t(y) * w + x] != 0)
                continue;
            uint32_t sum[4] = {0, 0, 0, 0};
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const uint32_t p = filled[std::size_t(ny) * w + nx];
                    touches = touches || p != 0;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xffu;
                }
            }
            if (!touches)
                continue;
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c)
                v |= (sum[c] / 9u) << (8 * c);
            result[std::size_t(y) * w + x] = v;
        }
    }
}

bool OrvGLView::cutPotFill(PotComposite& comp, const std::vector<uint32_t>& result, int minX, int minY, int regionW)
{
    const int left = int(comp.rect.left), top = int(comp.rect.top);
    const int w = int(comp.rect.right) - left, h = int(comp.rect.bottom) - top;
    if (w <= 0 || h <= 0)
        return false;
    comp.fill.resize(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = result.data() + std::size_t(top + y - minY) * std::size_t(regionW) + (left - minX);
        std::copy(row, row + w, comp.fill.begin() + std::ptrdiff_t(y) * w);
    }
    return true;
}

bool OrvGLView::clipPotFillToSelection(PotComposite& comp, OrvCanvas& selection)
{
    const int left = int(comp.rect.left), top = int(comp.rect.top);
    const int w = int(comp.rect.right) - left, h = int(comp.rect.bottom) - top;
    std::vector<uint32_t> mask(std::size_t(w) * std::size_t(h));
    if (!readPotPixels(selection, mask, left, canvasHeight - top - h, w, h))
        return false;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const uint32_t selected = 255u - (mask[i] >> 24);
        uint32_t& p = comp.fill[i];
        uint32_t v = 0;
        for (int c = 0; c < 4; ++c)
            v |= ((((p >> (8 * c)) & 0xffu) * selected + 127u) / 255u) << (8 * c);
        p = v;
    }
    return true;
}

bool OrvGLView::readPotTarget(PotComposite& comp, OrvCanvas& target)
{
    const int left = int(comp.rect.left), top = int(comp.rect.top);
    const int w = int(comp.rect.right) - left, h = int(comp.rect.bottom) - top;
    comp.r8 = target.isR8();
    comp.before.resize(std::size_t(w) * std::size_t(h) * (comp.r8 ? 1 : 4));
    return target.getTextureData(comp.before.data(), int64_t(comp.before.size()), left, canvasHeight - top - h, w, h);
}

void OrvGLView::writePotComposite(OrvCanvas& target, const PotComposite& comp, float progress)
{
    const int left = int(comp.rect.left), top = int(comp.rect.top);
    const int w = int(comp.rect.right) - left, h = int(comp.rect.bottom) - top;
    // The reveal grows a disc from the seed that reaches the farthest corner at the end.
    float radius = 0;
    for (float cx : {comp.rect.left, comp.rect.right})
        for (float cy : {comp.rect.top, comp.rect.bottom})
            radius = std::max(radius, std::hypot(cx - comp.seedX, cy - comp.seedY));
    radius *= progress;
    std::vector<uint8_t> pixels = comp.before;
    // pixels holds GL rows (bottom-up); the fill is top-down.
    for (int gy = 0; gy < h; ++gy) {
        const int y = h - 1 - gy;
        for (int x = 0; x < w; ++x) {
            uint32_t fill = comp.fill[std::size_t(y) * w + x];
            if (progress < 1.0f && fill != 0) {
                const float d = std::hypot(float(left + x) + 0.5f - comp.seedX, float(top + y) + 0.5f - comp.seedY);
                const float k = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
                uint32_t v = 0;
                for (int c = 0; c < 4; ++c)
                    v |= uint32_t(float((fill >> (8 * c)) & 0xffu) * k) << (8 * c);
                fill = v;
            }
            if (fill == 0 && !comp.erase)
                continue;
            const std::size_t i = std::size_t(gy) * w + x;
            if (comp.r8) {
                // A mask takes the fill's coverage, as a layer takes its alpha.
                const uint32_t a = fill >> 24;
                const uint32_t d = pixels[i];
                pixels[i] = uint8_t(comp.erase ? (d * (255u - a) + 127u) / 255u
                                               : std::min(255u, a + (d * (255u - a) + 127u) / 255u));
            } else {
                uint32_t under;
                std::memcpy(&under, &pixels[i * 4], 4);
                under = composePotPixel(under, fill, comp.erase);
                std::memcpy(&pixels[i * 4], &under, 4);
            }
        }
    }
    target.setTextureData(pixels.data(), int64_t(pixels.size()), left, canvasHeight - top - h, w, h);
}

void OrvGLView::startPotReveal(const PaintPotFill& f, OrvCanvas* target, PotComposite comp)
{
    auto state = std::make_shared<PotReveal>();
    state->comp = std::move(comp);
    state->target = target;
    state->item = f.item;
    state->canvasKey = f.canvasKey;
    state->inLayerMask = f.inLayerMask;
    state->undoStamp = mLastUndoRedoNano.load();
    potReveal = state;
    runPotRevealStep(state);
}

void OrvGLView::finishPotReveal()
{
    std::shared_ptr<PotReveal> state = potReveal;
    if (!state)
        return;
    // The next step ends it: with every step spent it writes the whole fill.
    state->steps = PotReveal::kSteps - 1;
    runPotRevealStep(state);
}

void OrvGLView::runPotRevealStep(const std::shared_ptr<PotReveal>& state)
{
    // A newer fill or the view's teardown dropped this one.
    if (potReveal != state)
        return;
    const OrvRect rect = state->comp.rect;
    if (state->steps == 0)
        state->startMs = QDateTime::currentMSecsSinceEpoch();
    ++state->steps;
    const bool last = state->steps >= PotReveal::kSteps;
    // The target may have left the tree while the reveal ran.
    // An undo or redo since the fill put other pixels there: leave them.
    const bool alive = state->item && state->item->isValid()
        && paintPotTarget(state->item, state->inLayerMask) == state->target
        && mLastUndoRedoNano.load() == state->undoStamp;
    if (alive)
        writePotComposite(*state->target, state->comp, last ? 1.0f : float(state->steps) / PotReveal::kSteps);
    if (last || !alive) {
        potReveal.reset();
        if (alive)
            notifyUpdateLayer(state->item, true, 0);
        renderCanvas(&rect, state->canvasKey);
        return;
    }
    renderCanvas(&rect, state->canvasKey);
    const int64_t elapsed = QDateTime::currentMSecsSinceEpoch() - state->startMs;
    const int wait = int(std::max<int64_t>(0, int64_t(state->steps) * PotReveal::kStepMs - elapsed));
    std::shared_ptr<std::atomic<bool>> token = aliveToken;
    delay(wait, [this, token, state] {
        if (token && token->load())
            queueEvent([this, state] { runPotRevealStep(state); }, QStringLiteral("that->run"), false);
    });
}

void OrvGLView::handlePaintPot(OrvTouchEvent* event, bool fromFill)
{
    if (!event || event->pointCount < 1 || !context || !context->params || !context->layerManager)
        return;
    const int key = context->params->canvasKey;
    const OrvTouchPoint& point = event->points[0];
    RenderAssist* assist = getRenderAssist(key);
    switch (event->action) {
    case ORV_ACTION_PRESS:
        // The running reveal takes no second fill.
        if (potReveal)
            return;
        touchMode = 1;
        if (potPressLineType < 0)
            potPressLineType = assist->lineType;
        assist->lineType = DrawLine::PAINT_POT;
        pressPos[0] = point.x;
        pressPos[1] = point.y;
        return;
    case ORV_ACTION_RELEASE:
    case ORV_ACTION_CANCEL:
        break;
    default:
        return;
    }
    // The pot's line type lasts from its press to its release only: the
    // strokes of other tools must not inherit it.
    touchMode = 0;
    if (potPressLineType >= 0) {
        assist->lineType = potPressLineType;
        potPressLineType = -1;
    }
    if (event->action == ORV_ACTION_CANCEL || potReveal)
        return;
    LayerOrGroupItem* item = context->layerManager->getActiveItem(key);
    if (!item)
        return;
    if (item->isGroup()) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能在图层组上绘画")));
        return;
    }
    if (!item->isVisibleInTree()) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能在隐藏图层上绘画")));
        return;
    }
    if (item->isLockInTree()) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前图层已锁定")));
        return;
    }
    const OrvPoint c = context->viewTransform->viewToCanvas(point.x, point.y);
    if (!(c.x >= 0 && c.y >= 0 && c.x <= float(canvasWidth) && c.y <= float(canvasHeight)))
        return;
    PaintEngine* engine = PaintEngine::getInstance();
    const uint32_t chosen = engine->useForeColor ? engine->foreColor : engine->backColor;
    const uint32_t alpha = uint32_t(std::clamp(engine->potFillAlpha.load() * 255.0f, 0.0f, 255.0f));
    PaintPotFill fill;
    fill.canvasKey = key;
    fill.userId = engine->uid;
    fill.frameId = legacyFrames ? legacyFrames->selFrameId() : 0;
    fill.item = item;
    // The edge counts as inside; the seed is the pixel the point lies on.
    fill.x = std::clamp(int(c.x), 0, canvasWidth - 1);
    fill.y = std::clamp(int(c.y), 0, canvasHeight - 1);
    fill.minX = 0;
    fill.minY = 0;
    fill.maxX = canvasWidth;
    fill.maxY = canvasHeight;
    fill.newColor = int32_t((swapRedBlue(chosen) & 0x00ffffffu) | (alpha << 24));
    fill.sampleForAll = paintPotSettings.referMode == 2;
    if (paintPotSettings.referMode == 1 && paintPotSettings.draftReferenceLayer)
        fill.referLayerId = paintPotSettings.draftReferenceLayer();
    fill.record = true;
    fill.ver = 11;
    fill.pushToUndo = true;
    fill.isEraser = !paintPotSettings.eraserEndOnly || pointerToolType == OrvTouchPoint::kEraserEnd;
    fill.expandPixelCount = paintPotSettings.expandPixelCount;
    fill.tolerance = paintPotSettings.tolerance;
    fill.antiAlias = paintPotSettings.antiAlias;
    fill.animate = fromFill;
    fill.inLayerMask = item->isLayer() && item->layer && item->layer->maskEditing && item->layer->maskCanvas;
    // On a timeline a recorded fill is one step with the frame it went into.
    const int frame = animController ? animController->activeFrameIndex : -1;
    animRunFillInFrame(fill.record && fill.pushToUndo, key, fill.userId, ComposeActionType::PotFillAction, frame,
                       [&] { paintPotFillColor(fill); });
    animTouchActiveFrame();

    const int kind = strokeToolKind();
    OrvPaintCallback* host = m_callback;
    const Brush* current = engine->getCurrentBrush(key);
    if (host) {
        auto brushCopy = std::make_shared<Brush>(current ? *current : Brush());
        postEvent([host, brushCopy, kind, chosen] { host->onDrawLineEnd(brushCopy.get(), kind, chosen); });
    }
}
