// The layer operations the view lends the animation model: the building
// state of a frame's layer group, restoring that group from its records,
// the frame composite layer and compositing listed items into a layer.
#include "OrvGLView.h"

#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "ExportDraftInfoModel.pb.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"

void OrvGLView::setFrameGroupBuildState(bool building, bool temporary)
{
    frameEditInProgress = building;
    quietFrameEdit = temporary;
}

bool OrvGLView::checkFrameLayerBudget(const QList<FrameContentList*>& lists)
{
    if (isReplayDraft())
        return true;
    LayerManager* manager = context ? context->layerManager : nullptr;
    if (!manager)
        return true;
    float units = 0;
    for (FrameContentList* list : lists) {
        auto* layers = dynamic_cast<LayersFrameContentList*>(list);
        if (LayerOrGroupItem* group = layers ? layers->getLayerOrGroup() : nullptr)
            units += manager->countLayerUnits(group);
    }
    if (getLayerCount(currentCanvasKey(), true) + units <= float(maxLayerCount.load()))
        return true;
    showLayerLimitRefusal();
    return false;
}

void OrvGLView::restoreLayerFromInfo(LayerInfo* info)
{
    PaintContext* c = context;
    if (!info || !c || !c->layerManager || !c->draft)
        return;
    LayerManager* manager = c->layerManager;
    const int key = currentCanvasKey();
    const int zipType = layerFileZipType(c->draft->infoSnapshot());
    const QString layersFolder = c->draft->getLayersDirPath();

    const auto restoreOne = [&](const LayerInfo& record) {
        const QString id = QString::fromStdString(record.id());
        const QString parentId = QString::fromStdString(record.parentid());
        LayerOrGroupItem* parent = parentId.isEmpty() ? nullptr : manager->getItemById(key, parentId, true);
        LayerOrGroupItem* item = nullptr;
        if (record.isgroup()) {
            manager->createGroupFromInfo(key, parent, -1, record, true);
            item = manager->getItemById(key, id, true);
        } else {
            LayerInfo copy = record;
            if (copy.layerno() == 0)
                copy.set_layerno(1);
            copy.set_mpkey(key);
            manager->createLayerFromInfo(copy, parent);
            item = manager->getItemById(key, id, true);
            if (!item) {
                qCWarning(lcOrvView) << "restoreLayerFromInfo: no layer made for a record" << id;
                return;
            }
            restoreLayerContent(item, false, layersFolder, id, zipType, true);
        }
        if (item && record.maskcreated() && LayerItemRegistry::isLayerOrGroupValid(c, item))
            restoreLayerContent(item, true, layersFolder, id, zipType, false);
        if (!item)
            qCWarning(lcOrvView) << "restoreLayerFromInfo: no group made for a record" << id;
    };

    restoreOne(*info);
    if (info->isgroup()) {
        for (const LayerInfo* nested : manager->flattenLayerInfo(*info, true))
            restoreOne(*nested);
    }
}

void OrvGLView::prepareFrameCompositeLayer()
{
    Layer* layer = frameCompositeLayer.get();
    if (layer && layer->getWidth() == canvasWidth && layer->getHeight() == canvasHeight)
        return;
    frameCompositeLayer.reset();
    frameCompositeLayer = std::shared_ptr<Layer>(Layer::create(context, false));
    if (!frameCompositeLayer->resize(canvasWidth, canvasHeight, 0))
        qCWarning(lcOrvView) << "prepareFrameCompositeLayer: cannot size the layer" << canvasWidth << canvasHeight;
}

void OrvGLView::compositeItemsIntoLayer(Layer* target, const QList<LayerOrGroupItem*>& items, bool tint,
                                        int beforeCount)
{
    if (!target)
        return;
    if (items.isEmpty() || target->info.isgroup()) {
        if (items.isEmpty())
            target->clear();
        return;
    }
    PaintParams* params = context ? context->params : nullptr;
    LayerManager* manager = context ? context->layerManager : nullptr;
    if (!params || !manager)
        return;
    QList<LayerOrGroupItem*> drawList;
    for (LayerOrGroupItem* item : items) {
        if (item)
            drawList += manager->getItemsFromItem(item);
    }
    if (drawList.isEmpty()) {
        target->clear();
        return;
    }

    if (tint) {
        OrvPaintCallback* host = m_callback;
        const uint32_t before = host ? host->onionSkinBeforeColor() : 0xFF000000u;
        const uint32_t after = host ? host->onionSkinAfterColor() : 0xFF000000u;
        params->onionTintOn = true;
        for (int i = 0; i < items.size(); ++i) {
            if (items[i])
                params->onionTints.insert(items[i]->getId(), i < beforeCount ? before : after);
        }
    }

    // Frame mode composes the frame roots unless told to keep the list.
    const bool savedKeepLists = params->keepCallerLists;
    params->keepCallerLists = true;
    params->itemsOnly = true;
    params->itemsOnlyList = drawList;
    RenderAssist* assist = getRenderAssist(params->canvasKey);
    const int savedMode = assist ? assist->mode : 0;
    if (assist)
        assist->mode = RenderAssist::ModeNormal;
    QMap<int, QList<LayerOrGroupItem*>> table;
    table.insert(params->canvasKey, drawList);
    // The items alone: no paper under them, so that the layer can be
    // composed over other frames.
    const bool savedRenderingFrame = params->renderingFrame;
    params->renderingFrame = true;
    renderFrame(target, &table);
    params->renderingFrame = savedRenderingFrame;
    if (assist)
        assist->mode = savedMode;
    params->itemsOnlyList.clear();
    params->itemsOnly = false;
    params->keepCallerLists = savedKeepLists;

    if (tint) {
        params->onionTintOn = false;
        params->onionTints.clear();
    }
}
