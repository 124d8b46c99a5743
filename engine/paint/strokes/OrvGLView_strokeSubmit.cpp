// Submission of a finished stroke: its target, the undo step with the
// target's pixels before the stroke, and the stroke written into the target.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AutoSaveManager.h"
#include "BrushContentKey.h"
#include "BrushModel.pb.h"
#include "CanvasLiveStroke.h"
#include "DrawModel.pb.h"
#include "EngineServices.h"
#include "FilterPasses.h"
#include "Layer.h"
#include "LayerCompositor.h"
#include "LayerCompositorLive.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "UndoDataPixels.h"
#include "ViewTransform.h"
#include "common/OrvLog.h"

#include <array>
#include <cmath>

namespace {
// The target of a stroke and whether it may take paint.
struct StrokeTarget {
    LayerOrGroupItem* item = nullptr;
    Layer* layer = nullptr;    // null for a group mask
    OrvCanvas* canvas = nullptr;
    bool visible = false;
    bool locked = false;
};

// Whole pixels covering the rect; the saved pre-edit area must hold every
// pixel the merge may touch, or undo would leave a seam.
OrvRect outwardPixels(const OrvRect& r)
{
    return OrvRect(std::floor(r.left), std::floor(r.top), std::ceil(r.right), std::ceil(r.bottom));
}
} // namespace

void OrvGLView::recordViewChangeBeforeStroke(int assistMode)
{
    if (!transformChanged)
        return;
    transformChanged = false;
    ActionRecorders* rec = recorders();
    if (assistMode == RenderAssist::ModeBrushFilter || !rec || !context->viewTransform)
        return;
    // (m11, m12, dx, m21, m22, dy) of the placement against the fitted one.
    const std::array<float, 6> t = context->viewTransform->getCanvasTransform();
    if (assistMode == RenderAssist::ModeLiquefy)
        rec->addLiquefyScaleAction(t[0], t[4], t[2], t[5], t[1], t[3]);
    else
        rec->addScaleAction(t[0], t[4], t[2], t[5], t[1], t[3], true);
}

bool OrvGLView::mergeFilterStroke(const Brush& brush, bool smear, OrvCanvas* target, const OrvRect& rect)
{
    PaintParams* params = context->params;
    RenderAssist* assist = getRenderAssist(params->canvasKey);
    if (!target || !target->hasTexture())
        return false;
    OrvCanvas* scratch = params->acquireTempFramebuffer();
    // The running preview merges on every drawn move: keep a fitting canvas.
    const bool sized = (scratch->hasTexture() && scratch->width() == target->width()
                        && scratch->height() == target->height() && scratch->format() == target->format())
        || scratch->resize(target->width(), target->height(), target->format());
    if (sized) {
        StrokeMergeParams merge;
        merge.brush = &brush;
        merge.layer = target;
        merge.stroke = assist->strokeTexture0;
        merge.strokeMask = assist->layerSnapshot0;
        merge.scratch = scratch;
        merge.rect = rect;
        merge.lineType = strokeLineType;
        merge.engineVersion = lineVersion;
        merge.pixelCanvas = params->pixelCanvas;
        merge.copyMode = smear;
        context->layerManager->compositor->mergeStroke(merge);
    }
    params->releaseTempFramebuffer();
    return sized;
}

namespace {

// A brushed-filter stroke goes onto the filter stroke layer and the
// filter-draw stack; the preview is recomputed over it by a later job.
void submitFilterPenLine(OrvGLView& view, RenderAssist& assist, const Brush& brush, int lineType)
{
    PaintContext* context = view.context;
    OrvCanvas* canvas = view.workLayerA ? view.workLayerA->getCanvas(false) : nullptr;
    if (!canvas || !canvas->hasTexture()) {
        view.repaintStrokeArea(view.strokeRect);
        return;
    }
    assist.filterRect.unite(view.strokeRect);
    Brush copy = brush;
    copy.clear_dualbrush();
    copy.set_usedualbrush(false);
    DrawLine& line = *view.currentLine;
    const bool leaf = isLeafLine(lineType);
    BrushLibrary* library = brushLibrary();
    const bool smear = library && library->needSmearRender(line.brushtype(), &copy, leaf, true);
    if (smear && !view.smudgeSourceTaken) {
        OrvLog("OrvGLView::submitLine", __LINE__, QStringLiteral("submitLine smudge without its start copy"));
        view.repaintStrokeArea(view.strokeRect);
        return;
    }
    line.set_penid(orv::schema::brushContentKey(copy).toStdString());
    view.recordViewChangeBeforeStroke(assist.mode);
    line.set_drawinmask(true);
    OrvRect actionRect = view.strokeRect;
    if (leaf && copy.blurstep() >= 1 && copy.blursize() >= 1) {
        const float grow = float(gaussianBlurExtent(copy.blurstep(), copy.blursize()));
        actionRect = OrvRect(actionRect.left - grow, actionRect.top - grow, actionRect.right + grow,
                             actionRect.bottom + grow);
        view.clampToCanvas(actionRect);
        assist.filterRect.unite(actionRect);
    }
    actionRect = outwardPixels(actionRect);
    view.clampToCanvas(actionRect);
    line.set_layerid("fillayer");
    ActionManager* actions = context->actionManager;
    ActionFragment* fragment = actions ? actions->addFilterDrawAction(line, &actionRect) : nullptr;
    if (fragment) {
        fragment->preBoundRect = canvas->contentRect;
        view.markModified();
        AutoSaveManager* saver = context->autoSaveManager;
        if (!saver || !orv::undo::saveLayerRectData(*saver, fragment, fragment->getDataFileName(), *canvas,
                                                    &actionRect)) {
            // A step without its pixels could never be undone: take it back.
            OrvLog("OrvGLView::submitLine", __LINE__,
                   QStringLiteral("submitLine filter pen pixels of %1 not saved, step dropped")
                       .arg(fragment->number));
            removeFragment(actions->filterDrawUndo, fragment);
            if (actions->onFilterDrawChanged)
                actions->onFilterDrawChanged();
            view.notifyUndoRedoChanged();
        }
    } else {
        OrvLog("OrvGLView::submitLine", __LINE__, QStringLiteral("submitLine no action manager, stroke not recorded"));
    }
    if (!view.mergeFilterStroke(copy, smear, canvas, actionRect))
        OrvLog("OrvGLView::submitLine", __LINE__, QStringLiteral("submitLine scratch allocation failed"));
    canvas->unionContentRect(actionRect);
    // Strokes of the filter pen leave nothing in the buffers for the next.
    for (OrvCanvas* buffer : {assist.strokeTexture0, assist.layerSnapshot0}) {
        if (buffer && buffer->hasTexture())
            buffer->clear();
    }
    view.strokeState = 0;
    OrvGLView* self = &view;
    const int key = context->params->canvasKey;
    view.queueEvent(
        [self, key, actionRect] {
            self->setRenderAssistRect(&actionRect, key);
            self->refreshFilterPreview();
        },
        QStringLiteral("filter-pen-checkNeedRenderFilter"), true);
    view.repaintStrokeArea(actionRect);
    view.lastPenId = QString::fromStdString(line.penid());
}

} // namespace

void OrvGLView::submitLine(int lineType, const Brush* brush, bool commit)
{
    PaintParams* params = context->params;
    const int key = params->canvasKey;
    const float w = float(canvasWidth);
    const float h = float(canvasHeight);
    if (strokeRect.isEmpty() || !(strokeRect.left < w && strokeRect.right > 0 && strokeRect.bottom > 0
                                  && strokeRect.top < h))
        return;
    if (commit && params->wigglyDraft) {
        // Strokes of wiggly drafts go to three layers at once, drawn elsewhere.
        qCInfo(lcOrvView) << "submitLine: wiggly draft stroke not committed here";
        commit = false;
    }
    const auto finish = [this] {
        if (currentLine)
            currentLine->Clear();
        strokeRect = OrvRect();
        eventRect = OrvRect();
    };
    if (!commit || !brush || !currentLine) {
        repaintStrokeArea(strokeRect);
        finish();
        return;
    }
    clampToCanvas(strokeRect);
    RenderAssist* assist = getRenderAssist(key);
    if (assist->mode == RenderAssist::ModeBrushFilter) {
        submitFilterPenLine(*this, *assist, *brush, lineType);
        finish();
        return;
    }
    StrokeTarget target;
    if (assist->mode == RenderAssist::ModeLayerSelection || assist->mode == RenderAssist::ModeLiquefy) {
        qCInfo(lcOrvView) << "submitLine: no target for assist mode" << assist->mode;
    } else {
        const QString id = QString::fromStdString(currentLine->layerid());
        LayerOrGroupItem* item = context->layerManager->getItemById(key, id, false);
        if (!item)
            item = context->layerManager->findCachedItem(id);
        if (item && item->isValid()) {
            target.item = item;
            target.visible = item->isVisibleInTree();
            target.locked = item->isLockInTree();
            if (item->isLayer() && item->layer) {
                target.layer = item->layer;
                target.canvas = item->layer->maskEditing && item->layer->maskCanvas ? item->layer->maskCanvas
                                                                                      : item->layer->canvas;
            } else if (item->isGroup() && item->isMaskActive()) {
                target.canvas = item->getGroupMaskCanvas();
            } else if (item->isGroup()) {
                showToast(QStringLiteral("不能在图层组上绘画"));
            }
        }
    }
    if (!target.canvas || !target.canvas->hasTexture()) {
        repaintStrokeArea(strokeRect);
        finish();
        return;
    }
    if (!target.visible || target.locked) {
        showToast(!target.visible ? QStringLiteral("不能在隐藏图层上绘画") : QStringLiteral("当前图层已锁定"));
        repaintStrokeArea(strokeRect);
        finish();
        return;
    }

    Brush copy = *brush;
    DrawLine& line = *currentLine;
    const bool leaf = isLeafLine(lineType);
    BrushLibrary* library = brushLibrary();
    const bool smear = library && library->needSmearRender(line.brushtype(), &copy, leaf, true);
    if (smear && !smudgeSourceTaken) {
        // Its buffers hold no copy of the target: merging would wipe it.
        OrvLog("OrvGLView::submitLine", __LINE__, QStringLiteral("submitLine smudge without its start copy"));
        repaintStrokeArea(strokeRect);
        finish();
        return;
    }
    const QString penId = orv::schema::brushContentKey(copy);
    line.set_penid(penId.toStdString());
    recordViewChangeBeforeStroke(assist->mode);
    line.set_drawinmask(!target.layer || target.layer->maskEditing);

    OrvRect actionRect = strokeRect;
    if (leaf && copy.blurstep() >= 1 && copy.blursize() >= 1) {
        // The merge blurs the leaf beyond its own pixels.
        const float grow = float(gaussianBlurExtent(copy.blurstep(), copy.blursize()));
        actionRect = OrvRect(actionRect.left - grow, actionRect.top - grow, actionRect.right + grow,
                             actionRect.bottom + grow);
    }
    actionRect = outwardPixels(actionRect);
    clampToCanvas(actionRect);
    ActionFragment* fragment = nullptr;
    if (ActionManager* actions = context->actionManager)
        fragment = actions->addPackedAction(key, PaintEngine::getInstance()->uid, 0, line, &actionRect, true);
    else
        OrvLog("OrvGLView::submitLine", __LINE__, QStringLiteral("submitLine no action manager, stroke not recorded"));
    if (fragment) {
        fragment->preBoundRect = target.canvas->contentRect;
        markModified();
        AutoSaveManager* saver = context->autoSaveManager;
        if (!saver || !orv::undo::saveLayerRectData(*saver, fragment, fragment->getDataFileName(), *target.canvas,
                                                    &actionRect))
            OrvLog("OrvGLView::submitLine", __LINE__,
                   QStringLiteral("submitLine pre-edit pixels of %1 not saved").arg(fragment->number));
    }

    OrvCanvas* scratch = params->acquireTempFramebuffer();
    if (scratch->resize(target.canvas->width(), target.canvas->height(), target.canvas->format())) {
        StrokeMergeParams merge;
        merge.brush = &copy;
        merge.layer = target.canvas;
        merge.lockAlpha = target.layer && target.item->isLockAlpha() && !target.layer->maskEditing;
        merge.stroke = assist->strokeTexture0;
        merge.strokeMask = assist->layerSnapshot0;
        merge.scratch = scratch;
        merge.rect = actionRect;
        merge.lineType = lineType;
        merge.useSelection = !assist->selectionBounds.isEmpty();
        merge.selection = merge.useSelection ? assist->selectionCanvas : nullptr;
        merge.engineVersion = line.ver();
        merge.pixelCanvas = params->pixelCanvas;
        // A smudge or mixing stroke left the layer's new pixels in the
        // snapshot: they replace the layer's under the rect.
        merge.copyMode = smear;
        merge.secondary = !smear && copy.usedualbrush() && copy.has_dualbrush();
        context->layerManager->compositor->mergeStroke(merge);
    } else {
        OrvLog("OrvGLView::submitLine", __LINE__, QStringLiteral("submitLine scratch allocation failed"));
    }
    params->releaseTempFramebuffer();
    target.canvas->unionContentRect(actionRect);
    target.canvas->setThumbnailStale(true);
    repaintStrokeArea(actionRect);
    lastPenId = penId;

    if (!smear && colorUsedListener)
        colorUsedListener(uint32_t(brush->color()));
    if (brushUsedListener) {
        int kind = brush->eraser() ? 2 : 1;
        if (leaf)
            kind = brush->eraser() ? 5 : 4;
        else if (line.brushtype() == DrawLine::BRU_SMEAR)
            kind = 3;
        brushUsedListener(kind, *brush);
    }
    finish();
}
