// Renames, the batch setters of undo and redo, the end of an opacity drag and
// the draft's layer statistics.
#include "OrvGLView.h"

#include "ActionRecorders.h"
#include "DrawModel.pb.h"
#include "ExportDraftInfoModel.pb.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "PaintParams.h"

#include <algorithm>
#include <cmath>

namespace {

// Opacities closer than this are one value (well under a slider's step).
constexpr float kSameOpacity = 1e-4f;

// Full-canvas surfaces the view keeps besides the layers; later drafts keep one more.
int internalSurfaceCount(int createVer) { return createVer >= 25 ? 6 : 5; }

template <class Record>
void applyStatistics(Record& r, int32_t layers, int64_t memory, int32_t side)
{
    r.set_layercount(layers);
    r.set_maxlayercount(std::max(r.maxlayercount(), layers));
    r.set_finalmem(memory);
    r.set_maxmem(std::max(r.maxmem(), memory));
    r.set_maxcanvassize(std::max(r.maxcanvassize(), side));
}

} // namespace

void OrvGLView::updateLayerStatistics()
{
    // Replays (kinds 3 and 4) and other kinds keep the statistics they came with.
    if (draftKind != 1 && draftKind != 2)
        return;
    if (!context || !context->layerManager || !context->params)
        return;
    LayerManager* layers = context->layerManager;
    const int32_t count = layers->getLayerCount();
    float units = layers->countLayerUnitsOfKey(context->params->canvasKey);
    const int createVer = draftSettings ? draftSettings->createVer : 0;
    if (createVer >= 26)
        units += float(internalSurfaceCount(createVer));
    const int64_t memory =
        int64_t(std::trunc(double(canvasWidth) * double(canvasHeight) * 4.0 * double(units)));
    const int32_t side = std::max(canvasWidth, canvasHeight);
    if (openDraftData)
        applyStatistics(*openDraftData, count, memory, side);
    if (openDraftInfo)
        applyStatistics(*openDraftInfo, count, memory, side);
}

void OrvGLView::renameLayer(int key, int userId, const QString& id, const QString& name, bool record,
                            bool secondForm)
{
    LayerOrGroupItem* item = context && context->layerManager ? context->layerManager->getItemById(key, id, false)
                                                              : nullptr;
    if (!item || !LayerItemRegistry::isLayerOrGroupValid(context, item))
        return;
    const QString oldName = item->getName();
    item->setName(name);
    if (record) {
        // Legacy animation frames are not kept by this view yet: frame 0.
        if (ActionRecorders* r = recorders()) {
            if (secondForm)
                r->addModifyLayerNameActV2(key, userId, 0, id, name, oldName);
            else
                r->addModifyLayerNameAct(key, userId, 0, id, name);
        }
        markModified();
    }
    notifyUpdateLayer(item, false, 0);
}

namespace {
void setTagColorBelow(LayerOrGroupItem* item, int color)
{
    item->setTagColor(color);
    for (LayerOrGroupItem* child : item->children)
        setTagColorBelow(child, color);
}
} // namespace

void OrvGLView::changeLayerTagColor(int key, int userId, int frameId, LayerOrGroupItem* item, int color, bool record)
{
    if (!context || !item || !LayerItemRegistry::isLayerOrGroupValid(context, item))
        return;
    const int oldColor = item->getTagColor();
    setTagColorBelow(item, color);
    if (record) {
        if (ActionRecorders* r = recorders())
            r->addChangeLayerTagColorAction(key, userId, frameId, item->getId(), color, oldColor);
        markModified();
    }
    notifyUpdateLayerList(false, false);
}

void OrvGLView::renameGroup(int key, int userId, LayerOrGroupItem* group, const QString& name, bool record,
                            bool secondForm)
{
    if (!context || !group || !LayerItemRegistry::isLayerOrGroupValid(context, group) || !group->isGroup())
        return;
    const QString id = group->getId();
    const QString oldName = group->getName();
    group->setName(name);
    if (record) {
        if (ActionRecorders* r = recorders()) {
            if (secondForm)
                r->addModifyGroupNameActV2(key, userId, 0, id, name, oldName);
            else
                r->addModifyGroupNameAct(key, userId, 0, id, name);
        }
        markModified();
    }
    notifyUpdateLayer(group, false, 0);
}

void OrvGLView::setItemsLock(int key, const QStringList& ids, bool locked)
{
    if (!context || !context->layerManager)
        return;
    for (const QString& id : ids) {
        LayerOrGroupItem* item = context->layerManager->getItemById(key, id, false);
        if (item && LayerItemRegistry::isLayerOrGroupValid(context, item))
            item->setLock(locked);
    }
    notifyUpdateLayerList(false, false);
}

void OrvGLView::setItemsVisible(int key, int frameId, const QStringList& ids, bool visible)
{
    if (!context || !context->layerManager)
        return;
    for (const QString& id : ids) {
        LayerOrGroupItem* item = context->layerManager->getItemById(key, id, false);
        if (item && LayerItemRegistry::isLayerOrGroupValid(context, item))
            item->setVisible(visible);
    }
    renderCanvas(nullptr, key);
    collectVisibleLayerInfo(frameId);
}

void OrvGLView::recordOpacityChange(int key, int userId, int frameId, LayerOrGroupItem* item, float startOpacity,
                                    bool countTransfer)
{
    if (!context || !item || !LayerItemRegistry::isLayerOrGroupValid(context, item))
        return;
    // A drag that ends where it began changed nothing: a press without a
    // move records nothing, one that went and came back withdraws its run.
    if (std::fabs(item->getLayerInfo().opacity() - startOpacity) < kSameOpacity) {
        ActionRecorders* r = recorders();
        if (r && r->withdrawOpacityRun(key, item, startOpacity))
            notifyUndoRedoChanged();
        notifyUpdateLayer(item, false, 0);
        return;
    }
    if (ActionRecorders* r = recorders()) {
        if (item->isGroup() && item->group)
            r->addChangeGroupOpacityAction(key, userId, frameId, item, startOpacity, countTransfer, true);
        else if (item->isLayer() && item->layer)
            r->addChangeLayerOpacityAction(key, userId, frameId, item, startOpacity, countTransfer, true);
    }
    collectVisibleLayerInfo(frameId);
    markModified();
    notifyUpdateLayer(item, false, 0);
}
