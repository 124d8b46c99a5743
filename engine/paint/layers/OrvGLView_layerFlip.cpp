// Whole-picture edits: flipping the canvas or one layer, and stamping the
// composed picture into a new layer.
#include "OrvGLView.h"

#include "ActionRecorders.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "common/OrvLog.h"

void OrvGLView::flipCanvas(int key, int userId, int frameId, bool record, const QString& layerId, bool countTransfer,
                           int flipType, bool checkLock)
{
    static const char* kWhere = "OrvGLView::flipCanvas";
    LayerManager* layers = context ? context->layerManager : nullptr;
    PaintParams* params = context ? context->params : nullptr;
    if (!layers || !params)
        return;
    const bool vertical = flipType != 0;
    if (layerId.isEmpty()) {
        OrvLog(kWhere, __LINE__, QStringLiteral("flipCanvas all layers %1").arg(layers->getLayerCount()));
        OrvCanvas* scratch = params->acquireTempFramebuffer();
        scratch->resize(canvasWidth, canvasHeight, 0);
        layers->flipAll(key, *scratch, vertical);
        params->releaseTempFramebuffer();
        notifyUpdateLayerList(false, false);
        animRefreshAllFrames();
    } else {
        LayerOrGroupItem* item = layers->getItemById(key, layerId, false);
        if (!item || !LayerItemRegistry::isLayerOrGroupValid(context, item)) {
            OrvLog(kWhere, __LINE__, QStringLiteral("flipCanvas fail %1 null").arg(layerId));
            return;
        }
        if (checkLock && item->isLockInTree()) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前图层已锁定")));
            OrvLog(kWhere, __LINE__, QStringLiteral("flipCanvas fail %1 can_not_paint_on_lock_layer").arg(layerId));
            return;
        }
        if (item->isLayer() && item->layer) {
            OrvCanvas* scratch = params->acquireTempFramebuffer();
            scratch->resize(canvasWidth, canvasHeight, 0);
            layers->flipLayer(key, item->layer, *scratch, vertical);
            params->releaseTempFramebuffer();
            notifyUpdateLayer(item, true, 0);
        }
    }
    renderCanvas(nullptr, key);
    if (record) {
        if (ActionRecorders* r = recorders())
            r->addFlipAction(key, userId, frameId, layerId, countTransfer, flipType);
        markModified();
    }
}

void OrvGLView::mergeAllToNewLayer(int key, int userId, int frameId, const QString& newId, QString& sourceId,
                                   bool record, bool countTransfer, bool showToastFlag, int version)
{
    static const char* kWhere = "OrvGLView::mergeAllToNewLayer";
    LayerManager* layers = context ? context->layerManager : nullptr;
    PaintParams* params = context ? context->params : nullptr;
    if (!layers || !params)
        return;
    if (!isReplayDraft() && getLayerCount(key, true) + 1.0f > float(maxLayerCount.load())) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能再添加图层了")));
        return;
    }
    LayerOrGroupItem* anchor = sourceId.isEmpty() ? layers->getActiveItem(key) : layers->getItemById(key, sourceId, false);
    if (anchor && !LayerItemRegistry::isLayerOrGroupValid(context, anchor))
        anchor = nullptr;
    sourceId = anchor ? anchor->getId() : QString();
    LayerOrGroupItem* made = insertLayer(key, userId, frameId, newId, anchor ? anchor->parent : nullptr, anchor, true,
                                         false, false, version, false, true);
    if (!made || !made->isLayer() || !made->layer)
        return;
    Layer* stamp = made->layer;

    setRenderAssistRect(nullptr, params->canvasKey);
    params->mergeAll = true;
    params->mergeAllVersion = version;
    renderFrame(nullptr, nullptr);
    params->mergeAll = false;

    if (params->mainLayer && params->mainLayer->canvas) {
        OrvCanvas* picture = params->mainLayer->canvas;
        stamp->canvas->copyRectFrom(*picture, 0, 0, picture->width(), picture->height());
    }
    if (version > 1) {
        OrvRect found;
        if (getContentBoundRect(stamp->canvas, OrvRect(0, 0, float(canvasWidth), float(canvasHeight)), found)
            && !found.isEmpty())
            stamp->setContentRect(found);
        else
            OrvLog(kWhere, __LINE__, QStringLiteral("mergeAllToNewLayer aa fail %1").arg(made->getId()));
    } else {
        OrvRect area;
        for (Layer* layer : layers->getLayers(key))
            area.unite(layer->canvas ? layer->canvas->contentRect : OrvRect());
        stamp->setContentRect(area);
    }
    renderCanvas(nullptr, params->canvasKey);
    if (showToastFlag)
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "已盖印画布到新图层")));
    if (record) {
        if (ActionRecorders* r = recorders())
            r->addMergeAllToNewLayerAction(made, sourceId, key, userId, frameId, countTransfer, version);
        markModified();
    }
    notifyUpdateLayerList(true, false);
}
