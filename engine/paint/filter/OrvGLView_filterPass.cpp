// The filter kinds: their parameter records, the dispatch to the GPU pass
// of each kind, and the replay steps of recorded filters.
#include "OrvGLView.h"

#include "BrushModel.pb.h"
#include "EngineServices.h"
#include "FilterPasses.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <google/protobuf/any.pb.h>

#include <algorithm>
#include <cmath>

namespace {

using Any = google::protobuf::Any;
using FA = FilterAction;

// The record of type T taken from packed (defaults for another type),
// packed again.
template <class T>
std::shared_ptr<Any> repack(const Any* packed)
{
    T record;
    if (packed && packed->Is<T>())
        packed->UnpackTo(&record);
    auto out = std::make_shared<Any>();
    out->PackFrom(record);
    return out;
}

template <class T>
T unpacked(const Any& packed)
{
    T record;
    if (packed.Is<T>())
        packed.UnpackTo(&record);
    return record;
}

// A canvas-size scratch canvas of the paint parameters' pool; release with
// releaseTempFramebuffer. Null when it cannot be sized.
OrvCanvas* acquireScratch(PaintParams* params, int width, int height)
{
    OrvCanvas* canvas = params->acquireTempFramebuffer();
    // Pool canvases also serve one-channel mask work: the format counts too.
    if (canvas->hasTexture() && canvas->width() == width && canvas->height() == height && canvas->format() == 0)
        return canvas;
    if (width > 0 && height > 0 && canvas->resize(width, height, 0) && canvas->hasTexture())
        return canvas;
    params->releaseTempFramebuffer();
    return nullptr;
}

GLTexture* textureOf(const OrvCanvas* canvas) { return canvas && canvas->hasTexture() ? canvas->texture : nullptr; }

// Filters whose every output pixel comes from the source pixel under it.
bool readsOnlyItsPixel(int type)
{
    switch (type) {
    case FA::ColorElements:
    case FA::OPPOSITION:
    case FA::BRIGHT_TO_TRANS:
    case FA::COLOR_BALANCE:
    case FA::Curves:
    case FA::Gradient: return true;
    default: return false;
    }
}

// While a filter-pen stroke runs, what the filter stroke layer will hold
// once it is committed: the layer with the running stroke merged over rect,
// in a scratch canvas of the pool (release it). Null otherwise: the layer
// itself is the coverage.
OrvCanvas* runningPenCoverage(OrvGLView& view, PaintParams* p, bool wholeTarget, const OrvRect* rect)
{
    OrvCanvas* strokes = view.workLayerA ? view.workLayerA->getCanvas(false) : nullptr;
    // A stroke given up for a gesture leaves the touch mode and counts no more.
    if (view.strokeState != 1 || view.touchMode != 1 || wholeTarget || !rect || rect->isEmpty() || !view.strokeBrush
        || !textureOf(strokes))
        return nullptr;
    OrvCanvas* coverage = p->acquireTempFramebuffer();
    const int w = strokes->width(), h = strokes->height();
    const bool fits = coverage->hasTexture() && coverage->width() == w && coverage->height() == h
        && coverage->format() == strokes->format();
    if (!fits && !(coverage->resize(w, h, strokes->format()) && coverage->hasTexture())) {
        p->releaseTempFramebuffer();
        return nullptr;
    }
    // Whole pixels around the rect, in GL rows.
    const int x0 = std::max(0, int(std::floor(rect->left)));
    const int x1 = std::min(w, int(std::ceil(rect->right)));
    const int y0 = std::max(0, int(std::floor(rect->top)));
    const int y1 = std::min(h, int(std::ceil(rect->bottom)));
    if (x1 <= x0 || y1 <= y0) {
        p->releaseTempFramebuffer();
        return nullptr;
    }
    coverage->copyRectFrom(*strokes, x0, h - y1, x1 - x0, y1 - y0);
    Brush brush = *view.strokeBrush;
    brush.clear_dualbrush();
    brush.set_usedualbrush(false);
    view.mergeFilterStroke(brush, view.strokeSmear, coverage, OrvRect(float(x0), float(y0), float(x1), float(y1)));
    return coverage;
}

} // namespace

std::shared_ptr<Any> OrvGLView::makeFilterParams(int type, const Any* packed)
{
    switch (type) {
    case FA::ColorElements: return repack<FA::ColorElementsParams>(packed);
    case FA::GAUSSIAN_BLUR: return repack<FA::GaussianBlurParams>(packed);
    case FA::Grid: return repack<FA::GridParams>(packed);
    case FA::Grain: return repack<FA::GrainParams>(packed);
    case FA::Bloom: return repack<FA::BloomParams>(packed);
    case FA::MOSAIC: return repack<FA::MosaicParams>(packed);
    case FA::OPPOSITION:
    case FA::BRIGHT_TO_TRANS: return repack<FA::NoneParams>(packed);
    case FA::SHARPEN: return repack<FA::SharpenParams>(packed);
    case FA::DISPERSION:
        if (packed && packed->Is<FA::SimpleParams>())
            return repack<FA::SimpleParams>(packed);
        if (packed && packed->Is<FA::DispersionParams>())
            return repack<FA::DispersionParams>(packed);
        return nullptr;
    case FA::COLOR_BALANCE: return repack<FA::ColorBalanceParams>(packed);
    case FA::Curves: return repack<FA::CurvesParams>(packed);
    case FA::Gradient: return repack<FA::GradientParams>(packed);
    case FA::MotionBlur: return repack<FA::MotionBlurParams>(packed);
    case FA::PerspBlur: return repack<FA::PerspBlurParams>(packed);
    case FA::NoiseBlur: return repack<FA::NoiseBlurParams>(packed);
    case FA::HALFTONE: return repack<FA::HalftoneParams>(packed);
    case FA::FINDEDGE: return repack<FA::FindEdgeParams>(packed);
    case FA::GLITCH: return repack<FA::GlitchParams>(packed);
    case FA::STROKE_OUTSIDE: return repack<FA::StrokeOutsideParams>(packed);
    default: return type > FA::STROKE_OUTSIDE ? nullptr : repack<FA::SimpleParams>(packed);
    }
}

bool OrvGLView::isBoundsChangingFilter(int type)
{
    switch (type) {
    case FA::GAUSSIAN_BLUR:
    case FA::Bloom:
    case FA::MOSAIC:
    case FA::DISPERSION:
    case FA::EMBOSS:
    case FA::MotionBlur:
    case FA::PerspBlur:
    case FA::NoiseBlur:
    case FA::GLITCH: return true;
    default: return false;
    }
}

int OrvGLView::filterPenKind(int key)
{
    PaintEngine* engine = PaintEngine::existingInstance();
    const Brush* brush = engine ? engine->getCurrentBrush(key) : nullptr;
    if (!brush)
        return 1;
    BrushLibrary* library = brushLibrary();
    if (library && library->needSmearRender(strokeBrushType, brush, false, true))
        return 3;
    return brush->eraser() ? 2 : 1;
}

namespace {

bool dispatchPass(FilterPasses& passes, const FilterRun& run, int type, const Any& params, float targetW,
                  float targetH, float canvasW, float canvasH)
{
    switch (type) {
    case FA::ColorElements: return passes.colorElements(run, unpacked<FA::ColorElementsParams>(params));
    case FA::GAUSSIAN_BLUR: return passes.gaussianBlur(run, unpacked<FA::GaussianBlurParams>(params));
    case FA::Grid: return passes.grid(run, unpacked<FA::GridParams>(params));
    case FA::Grain: return passes.grain(run, unpacked<FA::GrainParams>(params));
    case FA::Bloom: return passes.bloom(run, unpacked<FA::BloomParams>(params));
    case FA::MOSAIC: return passes.mosaic(run, float(unpacked<FA::MosaicParams>(params).size()));
    case FA::OPPOSITION: return passes.opposition(run);
    case FA::SHARPEN: return passes.sharpen(run, unpacked<FA::SharpenParams>(params).sharpness());
    case FA::BRIGHT_TO_TRANS: return passes.brightToTrans(run);
    case FA::DISPERSION: {
        const float w = float(run.source->width()), h = float(run.source->height());
        if (params.Is<FA::SimpleParams>())
            return passes.dispersion(run, unpacked<FA::SimpleParams>(params).strength(), 0.5708f, 0.5708f, w, h);
        const auto p = unpacked<FA::DispersionParams>(params);
        return passes.dispersion(run, p.strength(), p.centerx(), p.centery(), w, h);
    }
    case FA::OIL: return passes.oil(run, unpacked<FA::SimpleParams>(params), canvasW, canvasH);
    case FA::EMBOSS: return passes.emboss(run, unpacked<FA::SimpleParams>(params), canvasW, canvasH);
    case FA::COLOR_BALANCE: return passes.colorBalance(run, unpacked<FA::ColorBalanceParams>(params));
    case FA::Curves: return passes.curves(run, unpacked<FA::CurvesParams>(params));
    case FA::Gradient: return passes.gradientMap(run, unpacked<FA::GradientParams>(params));
    case FA::MotionBlur: return passes.motionBlur(run, unpacked<FA::MotionBlurParams>(params));
    case FA::PerspBlur: return passes.perspBlur(run, unpacked<FA::PerspBlurParams>(params));
    case FA::NoiseBlur: return passes.noise(run, unpacked<FA::NoiseBlurParams>(params));
    case FA::HALFTONE: {
        const auto p = unpacked<FA::HalftoneParams>(params);
        return passes.halftone(run, std::min(targetW, targetH) * p.size() * 0.1f, p.type());
    }
    case FA::FINDEDGE: return passes.findEdge(run, unpacked<FA::FindEdgeParams>(params));
    case FA::GLITCH: return passes.glitch(run, unpacked<FA::GlitchParams>(params), canvasW, canvasH);
    case FA::STROKE_OUTSIDE:
        return passes.strokeOutside(run, unpacked<FA::StrokeOutsideParams>(params), canvasW, canvasH);
    default: return false;
    }
}

} // namespace

bool OrvGLView::runFilterPass(int key, OrvCanvas* target, int blendMode, OrvCanvas* source, bool wholeTarget,
                              int type, const Any& params, int penKind, bool penTool, const OrvRect* rect)
{
    RenderAssist* assist = getRenderAssist(key);
    Layer* outputLayer = assist->filterWorkLayer;
    OrvCanvas* output = outputLayer ? outputLayer->getCanvas(false) : nullptr;
    if (!textureOf(output) || !textureOf(source) || !context->viewTransform)
        return false;
    output->blendMode = blendMode;
    PaintParams* p = context->params;
    OrvCanvas* temp = acquireScratch(p, canvasWidth, canvasHeight);
    if (!temp)
        return false;
    context->viewTransform->setImageFit(float(source->width()), float(source->height()), true);
    FilterRun run;
    run.source = source->texture;
    run.scratch = temp->texture;
    run.layer = textureOf(target) ? target->texture : source->texture;
    run.preview = output->texture;
    run.dirty = rect;
    run.penMode = penKind;
    // A selection limits the filter to what it selects.
    if (!assist->selectionBounds.isEmpty() && textureOf(assist->selectionCanvas)) {
        run.useSelMask = true;
        run.selection = assist->selectionCanvas->texture;
    }
    OrvCanvas* coverage = nullptr;
    if (penKind > 0) {
        coverage = runningPenCoverage(*this, p, wholeTarget, rect);
        run.useMaskA = true;
        run.maskA = coverage ? coverage->texture : textureOf(workLayerA ? workLayerA->getCanvas(false) : nullptr);
        run.mask0 = textureOf(strokeMaskCanvas);
        run.mask1 = textureOf(strokeCanvas);
    }
    PaintEngine* engine = PaintEngine::existingInstance();
    if (const Brush* brush = engine ? engine->getCurrentBrush(key) : nullptr) {
        run.useBruOpa = brush->ver() < 11 || penTool;
        run.bruOpa = brush->alpha();
        run.useShapeColor = !penTool && ((brush->useshape() && brush->shapecolor()) || brush->opencolorrand());
    }
    const float targetW = float(textureOf(target) ? target->width() : source->width());
    const float targetH = float(textureOf(target) ? target->height() : source->height());
    FilterPasses passes(context);
    const bool drawn = dispatchPass(passes, run, type, params, targetW, targetH, float(canvasWidth),
                                    float(canvasHeight));
    if (coverage)
        p->releaseTempFramebuffer();
    temp->clear();
    p->releaseTempFramebuffer();
    return drawn;
}

namespace {

OrvCanvas* replayTargetCanvas(LayerOrGroupItem* item, bool inLayerMask, int& blendMode)
{
    blendMode = 0;
    if (!item || !item->isValid())
        return nullptr;
    if (item->isGroup())
        return item->getGroupMaskCanvas();
    if (!inLayerMask)
        blendMode = item->getBlendType();
    return item->getLayerCanvas(inLayerMask);
}

} // namespace

bool OrvGLView::filterFromCopy(int key, LayerOrGroupItem* item, OrvCanvas* target, int blendMode, bool wholeTarget,
                               int type, const Any& params, int penKind, bool penTool, const OrvRect* rect)
{
    // The passes read (and some blur in place) a copy, never the target.
    PaintParams* p = context->params;
    OrvCanvas* source = acquireScratch(p, canvasWidth, canvasHeight);
    if (!source || !item)
        return false;
    context->viewTransform->setImageFit(float(target->width()), float(target->height()), true);
    if (rect && !rect->isEmpty() && readsOnlyItsPixel(type) && target->format() == source->format()
        && target->width() == source->width() && target->height() == source->height()) {
        // A filter of the pixel alone reads the rectangle alone.
        OrvIntRect gl = source->glRectAround(*rect, 1);
        if (gl.intersect(0, 0, source->width(), source->height()))
            source->blitFrom(*target, gl, gl, GL_NEAREST);
        source->setContentRect(target->contentRect, true);
    } else {
        context->layerManager->copyCanvas(target, source);
    }
    // Mask sources are one channel; the copy keeps that in red.
    const bool drawn = runFilterPass(key, target, blendMode, source, wholeTarget, type, params, penKind, penTool, rect);
    source->clear();
    p->releaseTempFramebuffer();
    return drawn;
}

void OrvGLView::prepareFilterReplay(LayerOrGroupItem* item, bool inLayerMask, int type, const Any& params,
                                    bool penMode)
{
    filterParams = makeFilterParams(type, &params);
    filterOpen = penMode;
    filterItem = item;
    filterType = type;
    int blendMode = 0;
    OrvCanvas* source = replayTargetCanvas(item, inLayerMask, blendMode);
    Layer* outputLayer = getRenderAssist(context->params->canvasKey)->filterWorkLayer;
    OrvCanvas* output = outputLayer ? outputLayer->getCanvas(false) : nullptr;
    clearFilterStrokeLayer();
    if (!textureOf(source) || !textureOf(output) || !context->viewTransform)
        return;
    context->viewTransform->setImageFit(float(source->width()), float(source->height()), true);
    context->layerManager->copyCanvas(source, output);
}

void OrvGLView::applyFilterAction(int key, LayerOrGroupItem* item, bool inLayerMask, int type, const Any& params,
                                  int penKind, bool penTool, const OrvRect* rect)
{
    const std::shared_ptr<Any> record = makeFilterParams(type, &params);
    int blendMode = 0;
    OrvCanvas* target = replayTargetCanvas(item, inLayerMask, blendMode);
    if (!record || !textureOf(target))
        return;
    filterFromCopy(key, item, target, blendMode, true, type, *record, penKind, penTool, rect);
    renderCanvas(rect, key);
}
