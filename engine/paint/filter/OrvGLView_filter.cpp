// Filter mode sessions: begin, parameter sets with their preview, and the
// end that applies and records the output or drops it.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "GLTexture.h"
#include "OrvCanvas.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "common/OrvLog.h"

#include <google/protobuf/any.pb.h>

#include <cmath>

namespace {

// The layer the filter output goes to; the view's workLayerA (the assist's
// filterLayer) is the pen strokes' layer.
Layer* filterOutputLayer(RenderAssist* assist) { return assist ? assist->filterWorkLayer : nullptr; }

void clearLayerCanvas(Layer* layer)
{
    if (OrvCanvas* canvas = Layer::canvasOf(layer); canvas && canvas->hasTexture())
        canvas->clear();
}

// The canvas a filter of the item changes: a group's mask, else the layer's
// mask or pixels.
OrvCanvas* filterTargetCanvas(LayerOrGroupItem* item, bool inLayerMask)
{
    if (!item || !item->isValid())
        return nullptr;
    if (item->isGroup())
        return item->getGroupMaskCanvas();
    return item->getLayerCanvas(inLayerMask);
}

bool editsLayerMask(LayerOrGroupItem* item)
{
    return item && item->isValid() && item->isLayer() && item->layer && item->layer->maskEditing
        && item->layer->maskCanvas;
}

// Whole pixels, inside the canvas: what is saved is exactly what is written.
OrvRect pixelRect(const OrvRect& r, int width, int height)
{
    OrvRect out(std::floor(r.left), std::floor(r.top), std::ceil(r.right), std::ceil(r.bottom));
    out.left = std::max(out.left, 0.0f);
    out.top = std::max(out.top, 0.0f);
    out.right = std::min(out.right, float(width));
    out.bottom = std::min(out.bottom, float(height));
    if (out.right <= out.left || out.bottom <= out.top)
        return OrvRect();
    return out;
}

// The union; when one side is empty, the other side as it is.
OrvRect unionOrOther(const OrvRect& a, const OrvRect& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    OrvRect out = a;
    out.unite(b);
    return out;
}

} // namespace

void OrvGLView::clearFilterStrokeLayer() { clearLayerCanvas(workLayerA); }

void OrvGLView::beginFilterMode(int key, LayerOrGroupItem* item)
{
    RenderAssist* assist = getRenderAssist(key);
    if (RenderAssist::inFilterMode(assist))
        return;
    strokeState = 0;
    assist->mode = RenderAssist::ModeLayerFilter;
    filterOpen = false;
    filterParams.reset();
    filterBrushed = false;
    filterSteps = 0;
    filterPoint[0] = float(canvasWidth) / 2;
    filterPoint[1] = float(canvasHeight) / 2;
    filterItem = item && item->isValid() ? item : context->layerManager->getActiveItem(key);
    if (filterItem && !filterItem->hasDrawableCanvas()) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能在图层组上进行当前操作")));
        return;
    }
    if (!filterItem)
        return;
    clearFilterStrokeLayer();
    renderCanvas(nullptr, key);
    if (OrvPaintCallback* host = m_callback)
        delay(0, [host] { host->onFilterStateChanged(true); });
}

void OrvGLView::setFilterParams(int key, bool preview, bool penMode, int type, const google::protobuf::Any& params)
{
    RenderAssist* assist = getRenderAssist(key);
    if (!RenderAssist::inFilterMode(assist))
        return;
    std::shared_ptr<google::protobuf::Any> record = makeFilterParams(type, &params);
    if (!record) {
        OrvLog("OrvGLView::setFilterParams", __LINE__, QStringLiteral("setFilterParams type=%1 refused").arg(type));
        return;
    }
    context->params->filterPreview = preview;
    assist->mode = penMode ? RenderAssist::ModeBrushFilter : RenderAssist::ModeLayerFilter;
    filterOpen = penMode;
    filterType = type;
    if (!filterItem || !filterItem->isValid())
        filterItem = context->layerManager->getActiveItem(key);
    runFilterPreview(filterItem, type, std::move(record));
}

void OrvGLView::runFilterPreview(LayerOrGroupItem* item, int type, std::shared_ptr<google::protobuf::Any> params)
{
    const int key = context->params->canvasKey;
    if (!RenderAssist::inFilterMode(getRenderAssist(key)))
        return;
    filterItem = item;
    filterType = type;
    filterParams = std::move(params);
    setRenderAssistRect(nullptr, key);
    refreshFilterPreview();
}

void OrvGLView::refreshFilterPreview()
{
    RenderAssist* assist = getRenderAssist(context->params->canvasKey);
    // The area setRenderAssistRect asked for.
    OrvRect clip = assist->updateRect;
    clampToCanvas(clip);
    if (!clip.isEmpty() && filterParams)
        renderFilterToAssist(filterItem, filterType, *filterParams, &clip);
    renderCanvas();
}

bool OrvGLView::renderFilterToAssist(LayerOrGroupItem* item, int type, const google::protobuf::Any& params,
                                     const OrvRect* rect)
{
    if (!item || !item->isValid() || !item->hasDrawableCanvas())
        return false;
    OrvCanvas* source = nullptr;
    int blendMode = 0;
    if (item->isGroup()) {
        source = item->getGroupMaskCanvas();
    } else if (editsLayerMask(item)) {
        source = item->layer->maskCanvas;
    } else {
        source = item->getLayerCanvas(false);
        blendMode = item->getBlendType();
    }
    if (!source || !source->hasTexture())
        return false;
    const int key = context->params->canvasKey;
    int penKind = 0;
    if (filterOpen)
        penKind = strokeState == 1 ? filterPenKind(key) : 1;
    const bool penTool = strokeBrushType == 4 || strokeBrushType == 5;
    const bool drawn = filterFromCopy(key, item, source, blendMode, false, type, params, penKind, penTool, rect);
    // The composite shows the output in place of a filtered layer's pixels.
    getRenderAssist(key)->filterShownLayer = drawn && item->isLayer() && !editsLayerMask(item) ? item->layer : nullptr;
    renderCanvas(rect, key);
    return drawn;
}

bool OrvGLView::endFilterMode(int key, bool apply, bool record)
{
    const bool inMask = editsLayerMask(filterItem);
    const bool ended = endSettingFilter(nullptr, inMask, filterOpen, key, apply, record);
    lineVersion = 38;
    return ended;
}

namespace {

// The log line of a failed measure, by pen mode and plane.
QString measureFailure(bool penMode, bool mask)
{
    if (penMode)
        return mask ? QStringLiteral("endSettingFilter fail  11") : QStringLiteral("endSettingFilter fail  22");
    return mask ? QStringLiteral("endSettingFilter fail  33") : QStringLiteral("endSettingFilter fail  44");
}

} // namespace

bool OrvGLView::measureFilterOutput(OrvCanvas* target, bool mask, OrvRect& out)
{
    OrvCanvas* output = Layer::canvasOf(filterOutputLayer(getRenderAssist(context->params->canvasKey)));
    if (!output || !output->hasTexture())
        return false;
    const OrvRect whole(0, 0, float(canvasWidth), float(canvasHeight));
    if (!mask)
        return getContentBoundRect(output, whole, out);
    // The output of a mask filter is measured as the mask it becomes.
    OrvCanvas measure(context);
    measure.isMask = true;
    if (!target || !measure.resize(canvasWidth, canvasHeight, R8) || !measure.hasTexture())
        return false;
    const OrvIntRect all(0, 0, canvasWidth, canvasHeight);
    measure.blitFrom(*output, all, all, GL_NEAREST);
    return getContentBoundRect(&measure, whole, out);
}

bool OrvGLView::filterRects(OrvCanvas* canvas, bool penMode, bool mask, OrvRect& bound, OrvRect& content)
{
    const RenderAssist* assist = getRenderAssist(context->params->canvasKey);
    const bool changesBounds = mask || isBoundsChangingFilter(filterType);
    if (penMode) {
        OrvLog("OrvGLView::endSettingFilter", __LINE__, QStringLiteral("endSettingFilter penMode"));
        bound = assist->filterRect;
        if (!changesBounds) {
            content = canvas->contentRect;
        } else if (!measureFilterOutput(canvas, mask, content)) {
            return false;
        }
    } else {
        OrvLog("OrvGLView::endSettingFilter", __LINE__, QStringLiteral("endSettingFilter not penMode"));
        // Kinds outside the list may still paint beyond the old content (an
        // outline around it): what the pass wrote is measured for every kind,
        // or applying would cut it off and undo would leave it behind.
        OrvRect written;
        if (!measureFilterOutput(canvas, mask, written))
            return false;
        content = changesBounds ? written : unionOrOther(written, canvas->contentRect);
        bound = unionOrOther(content, canvas->contentRect);
    }
    bound = pixelRect(bound, canvasWidth, canvasHeight);
    return true;
}

// Files the step with the pre-edit pixels of bound; a step that could not
// keep its pixels is taken back, so undo never meets a step without data.
bool OrvGLView::recordFilterStep(const google::protobuf::Any* action, int key, LayerOrGroupItem* target,
                                 OrvCanvas* canvas, bool penMode, bool inLayerMask, const OrvRect& bound)
{
    ActionManager* manager = context->actionManager;
    ActionRecorders* rec = recorders();
    if (!manager || !rec) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "由于内存不足，滤镜提交失败，请关闭其他程序再试！")));
        return false;
    }
    ActionFragment* fragment = nullptr;
    if (action) {
        fragment = manager->addAction(key, action, &bound, true);
    } else {
        const int frameId = legacyFrames ? legacyFrames->selFrameId() : 0;
        fragment = rec->addFilterAction(key, PaintEngine::getInstance()->uid, frameId, target, filterType, *filterParams, penMode, bound, true,
                                        inLayerMask);
    }
    if (!fragment) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "由于内存不足，滤镜提交失败，请关闭其他程序再试！")));
        return false;
    }
    if (!rec->savePreEditData(fragment, *canvas, &bound)) {
        refuseUnrecordedEdit(key, fragment);
        return false;
    }
    markModified();
    return true;
}

bool OrvGLView::endSettingFilter(const google::protobuf::Any* action, bool inLayerMask, bool penMode, int key,
                                 bool apply, bool record)
{
    RenderAssist* assist = getRenderAssist(key);
    if (!filterParams || !filterItem) {
        // Nothing to apply, but the mode must not outlive this call: a later
        // begin checks it.
        finishFilterMode(key, RenderAssist::inFilterMode(assist));
        return false;
    }
    OrvLog("OrvGLView::endSettingFilter", __LINE__, QStringLiteral("endSettingFilter begin"));
    LayerOrGroupItem* target = filterItem->isValid() ? filterItem : nullptr;
    OrvCanvas* canvas = filterTargetCanvas(target, inLayerMask);
    if (canvas && !canvas->hasTexture())
        canvas = nullptr;
    const bool mask = canvas && canvas->isR8();
    OrvRect bound, content;
    // Measured before the mode is left: a failure keeps the mode on, in the
    // engine and at the host alike.
    if (canvas && (apply || record) && !filterRects(canvas, penMode, mask, bound, content)) {
        OrvLog("OrvGLView::endSettingFilter", __LINE__, measureFailure(penMode, mask));
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "由于内存不足，滤镜提交失败，请关闭其他程序再试！")));
        return false;
    }
    if (canvas && record && !bound.isEmpty()
        && !recordFilterStep(action, key, target, canvas, penMode, inLayerMask, bound)) {
        OrvLog("OrvGLView::endSettingFilter", __LINE__, QStringLiteral("endSettingFilter record fail"));
        return false;
    }
    if (ActionManager* manager = context->actionManager)
        manager->clearFilterDraw();
    if (canvas && apply) {
        // Only bound changes, so the saved pixels undo the whole edit.
        OrvCanvas* output = Layer::canvasOf(filterOutputLayer(assist));
        if (!bound.isEmpty() && output && output->hasTexture()) {
            const int h = canvasHeight;
            const OrvIntRect gl(int(bound.left), h - int(bound.bottom), int(bound.right), h - int(bound.top));
            canvas->blitFrom(*output, gl, gl, GL_NEAREST);
        }
        canvas->setContentRect(content, true);
    }
    if (target) {
        notifyUpdateLayer(target, true, 0);
        markLegacyFramesChanged(target);
    }
    finishFilterMode(key, true);
    OrvLog("OrvGLView::endSettingFilter", __LINE__, QStringLiteral("endSettingFilter end"));
    return true;
}

void OrvGLView::finishFilterMode(int key, bool tellHost)
{
    RenderAssist* assist = getRenderAssist(key);
    if (tellHost) {
        if (OrvPaintCallback* host = m_callback)
            delay(0, [host] { host->onFilterStateChanged(false); });
    }
    strokeState = 0;
    assist->mode = RenderAssist::ModeNormal;
    assist->filterShownLayer = nullptr;
    if (OrvCanvas* output = Layer::canvasOf(filterOutputLayer(assist)))
        output->blendMode = 0;
    clearLayerCanvas(filterOutputLayer(assist));
    clearFilterStrokeLayer();
    filterParams.reset();
    filterItem = nullptr;
    filterOpen = false;
    filterBrushed = false;
    context->params->filterPreview = false;
    assist->filterRect = OrvRect();
    renderCanvas(nullptr, key);
}
