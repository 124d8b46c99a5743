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
#include "GeometryHelpers.h"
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
#include "StrokePathSet.h"
#include "StrokeSession.h"
#include "ViewTransform.h"
#include "KeyActionLists.h"
#include "common/OrvConstants.h"
#include "common/OrvLog.h"

#include <algorithm>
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

// The brush copy a stroke is recorded with joins the draft's brush table
// under its pen id, without the sharing mark.
void addToDraftBrushes(const StrokeSession& session, const QString& penId, const Brush& copy)
{
    BrushData* table = session.draftBrushes;
    if (!table)
        return;
    std::unique_lock<std::mutex> lock;
    if (session.draftBrushesMutex)
        lock = std::unique_lock<std::mutex>(*session.draftBrushesMutex);
    auto& map = *table->mutable_brushinfos();
    const std::string key = penId.toStdString();
    if (map.find(key) != map.end())
        return;
    BrushInfo& entry = map[key];
    *entry.mutable_brush() = copy;
    entry.mutable_brush()->set_mpsend(false);
    entry.set_brushcount(1);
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
    const QString penId = orv::schema::brushContentKey(copy);
    addToDraftBrushes(view.strokeSessionState(), penId, copy);
    line.set_penid(penId.toStdString());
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
    // The saved pre-edit area must hold every pixel the merge may touch, or
    // undo would leave a seam.
    actionRect = outwardPixels(actionRect);
    view.clampToCanvas(actionRect);
    line.set_layerid("fillayer");
    ActionManager* actions = context->actionManager;
    ActionFragment* fragment = actions ? actions->addFilterDrawAction(line, &actionRect) : nullptr;
    if (fragment) {
        fragment->preBoundRect = canvas->contentRect;
        AutoSaveManager* saver = context->autoSaveManager;
        if (!saver || !orv::undo::saveLayerRectData(*saver, fragment, fragment->getDataFileName(), *canvas,
                                                    &actionRect)) {
            // A step without its pixels could never be undone: the stroke is
            // refused and the filter layer keeps what it had.
            OrvLog("OrvGLView::submitLine", __LINE__,
                   QStringLiteral("submitLine filter pen pixels of %1 not saved, stroke refused")
                       .arg(fragment->number));
            view.refuseUnrecordedToolStep(actions->filterDrawUndo, fragment, actions->onFilterDrawChanged);
            for (OrvCanvas* buffer : {assist.strokeTexture0, assist.layerSnapshot0}) {
                if (buffer && buffer->hasTexture())
                    buffer->clear();
            }
            view.strokeState = 0;
            view.repaintStrokeArea(actionRect);
            return;
        }
        view.markModified();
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

void OrvGLView::dropUnsavedStep(int key, ActionFragment* fragment)
{
    ActionManager* actions = context->actionManager;
    if (!actions || !fragment)
        return;
    OrvLog("OrvGLView::submitLine", __LINE__,
           QStringLiteral("submitLine pre-edit pixels of %1 not saved, step dropped").arg(fragment->number));
    if (KeyActionLists* lists = actions->listsOf(key)) {
        lists->removeFromUndo(fragment);
        removeFragment(lists->notUndoable, fragment);
        removeFragment(lists->all, fragment);
    }
    // Held back in an open delay group, it would be filed later.
    if (DelayGroup* group = actions->topDelayGroup()) {
        group->erase(std::remove_if(group->begin(), group->end(),
                                    [fragment](const DelayedAction& entry) { return entry.fragment == fragment; }),
                     group->end());
    }
    notifyUndoRedoChanged();
}

void OrvGLView::refuseUnrecordedEdit(int key, ActionFragment* fragment)
{
    dropUnsavedStep(key, fragment);
    showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销数据写入失败, 操作已取消")));
}

void OrvGLView::refuseUnrecordedToolStep(std::vector<ActionFragment*>& undoStack, ActionFragment* fragment,
                                         const std::function<void()>& stackChanged)
{
    if (fragment && removeFragment(undoStack, fragment) && stackChanged)
        stackChanged();
    notifyUndoRedoChanged();
    showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销数据写入失败, 操作已取消")));
}


void OrvGLView::submitLine(int lineType, const Brush* brush, bool commit)
{
    // A stroke being committed can no longer turn into a shape.
    cancelShapeRecognition();
    PaintParams* params = context->params;
    const int key = params->canvasKey;
    const float w = float(canvasWidth);
    const float h = float(canvasHeight);
    if (strokeRect.isEmpty() || !(strokeRect.left < w && strokeRect.right > 0 && strokeRect.bottom > 0
                                  && strokeRect.top < h))
        return;
    // A wiggly canvas without its three layers cannot take the stroke; the
    // check has told the user.
    if (commit && !checkWigglyLayers())
        commit = false;
    const bool wiggly = params->wigglyDraft;
    // Every ending tells the host of the item the stroke was meant for.
    LayerOrGroupItem* notified = nullptr;
    const auto finish = [this, &notified] {
        if (notified && notified->isValid()) {
            notifyUpdateLayer(notified, true, 0);
            markLegacyFramesChanged(notified);
        }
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
    if (assist->mode == RenderAssist::ModeLiquefy) {
        submitLiquefyLine(*assist); // "liqlayer": the liquefy history
        finish();
        return;
    }
    if (assist->mode == RenderAssist::ModeLayerSelection) {
        submitSelectionLine(*assist, *brush, lineType);
        finish();
        return;
    }
    StrokeTarget target;
    if (assist->mode == RenderAssist::ModeLiquefy) {
        qCInfo(lcOrvView) << "submitLine: no target for assist mode" << assist->mode;
    } else {
        const QString id = QString::fromStdString(currentLine->layerid());
        LayerOrGroupItem* item = context->layerManager->getItemById(key, id, false);
        if (!item)
            item = context->layerManager->findCachedItem(id);
        if (item && item->isValid()) {
            notified = item;
            target.item = item;
            // Wiggly drafts count every layer as visible.
            target.visible = item->isVisibleInTree() || wiggly;
            target.locked = item->isLockInTree();
            if (item->isLayer() && item->layer) {
                target.layer = item->layer;
                target.canvas = item->layer->maskEditing && item->layer->maskCanvas ? item->layer->maskCanvas
                                                                                      : item->layer->canvas;
            } else if (item->isGroup() && item->isMaskActive()) {
                target.canvas = item->getGroupMaskCanvas();
            } else if (item->isGroup()) {
                showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能在图层组上绘画")));
            }
        }
    }
    if (!target.canvas || !target.canvas->hasTexture()) {
        repaintStrokeArea(strokeRect);
        finish();
        return;
    }
    if (!target.visible || target.locked) {
        showToast(!target.visible ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能在隐藏图层上绘画")) : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前图层已锁定")));
        repaintStrokeArea(strokeRect);
        finish();
        return;
    }
    // The three layers of a wiggly draft, layer i drawn by path copy i.
    const QList<Layer*> wigglyLayers = wiggly ? context->layerManager->getLayers(key) : QList<Layer*>();
    if (wiggly && (wigglyLayers.size() != 3 || wigglyLayers.contains(nullptr))) {
        OrvLog("OrvGLView::submitLine", __LINE__,
               QStringLiteral("submitLine wiggly canvas holds %1 layers, stroke not committed")
                   .arg(wigglyLayers.size()));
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
    strokeSessionState().applyTaperLengths(copy);
    const QString penId = orv::schema::brushContentKey(copy);
    addToDraftBrushes(strokeSessionState(), penId, copy);
    line.set_penid(penId.toStdString());
    recordViewChangeBeforeStroke(assist->mode);
    line.set_drawinmask(!target.layer || target.layer->maskEditing);
    applyAssistLineToStroke(line);

    OrvRect actionRect = strokeRect;
    if (leaf && copy.blurstep() >= 1 && copy.blursize() >= 1) {
        // The merge blurs the leaf beyond its own pixels.
        const float grow = float(gaussianBlurExtent(copy.blurstep(), copy.blursize()));
        actionRect = OrvRect(actionRect.left - grow, actionRect.top - grow, actionRect.right + grow,
                             actionRect.bottom + grow);
    }
    actionRect = outwardPixels(actionRect);
    clampToCanvas(actionRect);
    if (wiggly) {
        WigglyLineInfo* info = line.mutable_wigglylineinfo();
        info->set_layerid1(wigglyLayers[0]->info.id());
        info->set_layerid2(wigglyLayers[1]->info.id());
        info->set_layerid3(wigglyLayers[2]->info.id());
        info->set_randomseed1(strokePaths ? strokePaths->primary().randomSeed() : 0);
        info->set_randomseed2(strokePaths ? strokePaths->copy(0).randomSeed() : 0);
        info->set_randomseed3(strokePaths ? strokePaths->copy(1).randomSeed() : 0);
    }
    const int frameId = legacyFrames ? legacyFrames->selFrameId() : 0;
    ActionFragment* fragment = nullptr;
    if (ActionManager* actions = context->actionManager)
        fragment = actions->addPackedAction(key, PaintEngine::getInstance()->uid, frameId, line, &actionRect, true);
    else
        OrvLog("OrvGLView::submitLine", __LINE__, QStringLiteral("submitLine no action manager, stroke not recorded"));
    if (fragment) {
        AutoSaveManager* saver = context->autoSaveManager;
        bool saved = saver != nullptr;
        if (wiggly) {
            std::vector<OrvRect> bounds;
            for (Layer* layer : wigglyLayers)
                bounds.push_back(layer->getCanvasContentRect(false));
            fragment->setPreBoundRectList(bounds);
            const QStringList names = fragment->genPreDataFileNames(3);
            for (int i = 0; saved && i < 3; ++i) {
                OrvCanvas* pixels = wigglyLayers[i]->getCanvas(false);
                saved = pixels && i < names.size()
                    && orv::undo::saveLayerRectData(*saver, fragment, names[i], *pixels, &actionRect);
            }
        } else {
            fragment->preBoundRect = target.canvas->contentRect;
            saved = saved
                && orv::undo::saveLayerRectData(*saver, fragment, fragment->getDataFileName(), *target.canvas,
                                                &actionRect);
        }
        if (!saved) {
            // Undo could not give the pixels back: the stroke is not merged.
            refuseUnrecordedEdit(key, fragment);
            repaintStrokeArea(strokeRect);
            finish();
            return;
        }
        markModified();
        if (openDraftData)
            openDraftData->set_drawlinecount(openDraftData->drawlinecount() + 1);
    }

    if (wiggly) {
        for (int i = 0; i < 3; ++i) {
            Layer* layer = wigglyLayers[i];
            OrvCanvas* canvas = layer->maskEditing && layer->maskCanvas ? layer->maskCanvas : layer->canvas;
            if (!canvas || !canvas->hasTexture())
                continue;
            mergeStrokeInto(copy, *canvas, layer, assist->strokeTexture(i), assist->layerSnapshot(i), actionRect,
                            lineType, smear);
            layer->unionContentRect(strokeRect, layer->maskEditing && layer->maskCanvas);
        }
    } else {
        mergeStrokeInto(copy, *target.canvas, target.layer, assist->strokeTexture0, assist->layerSnapshot0,
                        actionRect, lineType, smear);
    }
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

void OrvGLView::submitSelectionLine(RenderAssist& assist, const Brush& brush, int lineType)
{
    const int key = context->params->canvasKey;
    OrvCanvas* mask = assist.selectionCanvas;
    if (!mask || !mask->hasTexture() || !currentLine) {
        repaintStrokeArea(strokeRect);
        return;
    }
    Brush copy = brush;
    DrawLine& line = *currentLine;
    strokeSessionState().applyTaperLengths(copy);
    const QString penId = orv::schema::brushContentKey(copy);
    addToDraftBrushes(strokeSessionState(), penId, copy);
    line.set_penid(penId.toStdString());
    recordViewChangeBeforeStroke(assist.mode);
    line.set_drawinmask(true);
    OrvRect actionRect = strokeRect;
    if (isLeafLine(lineType) && copy.blurstep() >= 1 && copy.blursize() >= 1) {
        const float grow = float(gaussianBlurExtent(copy.blurstep(), copy.blursize()));
        actionRect = OrvRect(actionRect.left - grow, actionRect.top - grow, actionRect.right + grow,
                             actionRect.bottom + grow);
    }
    actionRect = outwardPixels(actionRect);
    clampToCanvas(actionRect);
    line.set_layerid(OrvConst::SelectionLayerId.toStdString());
    const int frameId = legacyFrames ? legacyFrames->selFrameId() : 0;
    ActionFragment* fragment = nullptr;
    if (ActionManager* actions = context->actionManager)
        fragment = actions->addPackedAction(key, PaintEngine::getInstance()->uid, frameId, line, &actionRect, true);
    else
        OrvLog("OrvGLView::submitLine", __LINE__, QStringLiteral("submitLine no action manager, stroke not recorded"));
    if (fragment) {
        fragment->preBoundRect = mask->contentRect;
        AutoSaveManager* saver = context->autoSaveManager;
        if (!saver
            || !orv::undo::saveLayerRectData(*saver, fragment, fragment->getDataFileName(), *mask, &actionRect)) {
            refuseUnrecordedEdit(key, fragment);
            repaintStrokeArea(strokeRect);
            return;
        }
        markModified();
        if (openDraftData)
            openDraftData->set_drawlinecount(openDraftData->drawlinecount() + 1);
    }
    // The mask's alpha is the part left out of the selection: the brush
    // takes alpha away to select and, as an eraser, lays black back on.
    Brush maskBrush = copy;
    maskBrush.set_eraser(!copy.eraser());
    maskBrush.set_color(int32_t(0xFF000000u));
    mergeStrokeInto(maskBrush, *mask, nullptr, assist.strokeTexture0, assist.layerSnapshot0, actionRect, lineType,
                    false);
    calSelectionRect(key, true, &actionRect);
    repaintStrokeArea(actionRect);
    lastPenId = penId;
}

void OrvGLView::mergeStrokeInto(const Brush& brush, OrvCanvas& canvas, Layer* layer, OrvCanvas* stroke,
                                OrvCanvas* snapshot, const OrvRect& rect, int lineType, bool smear)
{
    PaintParams* params = context->params;
    RenderAssist* assist = getRenderAssist(params->canvasKey);
    OrvCanvas* scratch = params->acquireTempFramebuffer();
    if (scratch->resize(canvas.width(), canvas.height(), canvas.format())) {
        StrokeMergeParams merge;
        merge.brush = &brush;
        merge.layer = &canvas;
        merge.lockAlpha = layer && layer->info.islockalpha() && !layer->maskEditing;
        merge.stroke = stroke;
        merge.strokeMask = snapshot;
        merge.scratch = scratch;
        merge.rect = rect;
        merge.lineType = lineType;
        // A stroke into the selection itself is not clipped by it.
        merge.useSelection = !assist->selectionBounds.isEmpty() && &canvas != assist->selectionCanvas;
        merge.selection = merge.useSelection ? assist->selectionCanvas : nullptr;
        merge.engineVersion = currentLine ? currentLine->ver() : lineVersion;
        merge.pixelCanvas = params->pixelCanvas;
        // A smudge or mixing stroke left the layer's new pixels in the
        // snapshot: they replace the layer's under the rect.
        merge.copyMode = smear;
        merge.secondary = !smear && brush.usedualbrush() && brush.has_dualbrush();
        context->layerManager->compositor->mergeStroke(merge);
    } else {
        OrvLog("OrvGLView::submitLine", __LINE__, QStringLiteral("submitLine scratch allocation failed"));
    }
    params->releaseTempFramebuffer();
    canvas.unionContentRect(rect);
    canvas.setThumbnailStale(true);
}
