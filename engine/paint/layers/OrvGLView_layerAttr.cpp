// One property of a layer, a group or the background: opacity, blend mode,
// visibility, locks, clearing and the background colour and visibility.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionRecorders.h"
#include "AutoSaveManager.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "UndoDataPixels.h"
#include "common/OrvLog.h"

#include <vector>

namespace {

// The item that holds the layer, found by the layer's id.
LayerOrGroupItem* itemOfLayer(PaintContext* context, int key, Layer* layer)
{
    if (!context || !context->layerManager || !layer)
        return nullptr;
    LayerOrGroupItem* item =
        context->layerManager->getItemById(key, QString::fromStdString(layer->info.id()), false);
    return LayerItemRegistry::isLayerOrGroupValid(context, item) && item->layer == layer ? item : nullptr;
}

} // namespace

void OrvGLView::changeLayerOpacity(int key, int userId, LayerOrGroupItem* item, float opacity, float opacityBefore,
                                   bool record, int frameId, bool countTransfer, bool rebuildFrameLayers, bool force)
{
    if (!LayerItemRegistry::isLayerOrGroupValid(context, item))
        return;
    if (item->getLayerInfo().opacity() == opacity && !force)
        return;
    item->setOpacity(opacity);
    if (record) {
        // The recorder folds the steps of one drag into one record.
        if (ActionRecorders* r = recorders()) {
            if (item->isGroup())
                r->addChangeGroupOpacityAction(key, userId, frameId, item, opacityBefore, countTransfer, force);
            else
                r->addChangeLayerOpacityAction(key, userId, frameId, item, opacityBefore, countTransfer, force);
        }
    }
    renderCanvas(nullptr, key);
    if (rebuildFrameLayers)
        collectVisibleLayerInfo(frameId);
}

void OrvGLView::changeLayerBlendModel(int key, int userId, int frameId, LayerOrGroupItem* item, int mode,
                                      int oldMode, bool record, bool countTransfer)
{
    if (!LayerItemRegistry::isLayerOrGroupValid(context, item))
        return;
    item->setBlendMode(mode);
    renderCanvas(nullptr, key);
    if (!record)
        return;
    if (mode != oldMode) {
        if (ActionRecorders* r = recorders())
            r->addChangeLayerBlendModelAction(key, userId, frameId, item->getId(), oldMode, mode, countTransfer);
        markModified();
    }
    notifyUpdateLayer(item, false, 0);
}

void OrvGLView::layerOrGroupHideShow(int key, int userId, LayerOrGroupItem* item, bool hide, bool record,
                                     int frameId, bool countTransfer, bool secondForm)
{
    if (!LayerItemRegistry::isLayerOrGroupValid(context, item))
        return;
    item->setVisible(!hide);
    ActionRecorders::Items changed{item};
    if (!hide) {
        // A shown item must be seen: open every hidden group above it.
        for (LayerOrGroupItem* p = item->getParentGroup(); p; p = p->getParentGroup()) {
            if (!p->getLayerInfo().visible()) {
                p->setVisible(true);
                changed.push_back(p);
            }
        }
    }
    if (record) {
        if (ActionRecorders* r = recorders()) {
            if (item->isGroup()) {
                if (secondForm)
                    r->addGroupHideShowActionV2(key, userId, frameId, item, changed, countTransfer);
                else
                    r->addGroupHideShowAction(key, userId, frameId, item, countTransfer);
            } else if (secondForm) {
                r->addHideShowActionV2(key, userId, frameId, item, changed, countTransfer);
            } else {
                r->addHideShowAction(key, userId, frameId, item, countTransfer);
            }
        }
        markModified();
    }
    collectVisibleLayerInfo(frameId);
    renderCanvas(nullptr, key);
    notifyUpdateLayerList(false, false);
}

void OrvGLView::layerHideShow(int key, int userId, Layer* layer, bool hide, bool record, int frameId,
                              bool countTransfer)
{
    LayerOrGroupItem* item = itemOfLayer(context, key, layer);
    if (!item)
        return;
    item->setVisible(!hide);
    if (record) {
        if (ActionRecorders* r = recorders())
            r->addHideShowAction(key, userId, frameId, item, countTransfer);
        markModified();
    }
    renderCanvas(nullptr, key);
    collectVisibleLayerInfo(frameId);
}

void OrvGLView::lockLayerOrGroupItem(int key, int, int, LayerOrGroupItem* item, bool lock, bool record)
{
    if (!LayerItemRegistry::isLayerOrGroupValid(context, item)) {
        OrvLog("OrvGLView::lockLayerOrGroupItem", __LINE__, QStringLiteral("lockLayerOrGroupItem null"));
        return;
    }
    ActionRecorders::Items changed;
    if (!lock) {
        // An unlocked item must be editable: open every locked group above it.
        changed.push_back(item);
        for (LayerOrGroupItem* p = item->getParentGroup(); p; p = p->getParentGroup()) {
            if (p->getLayerInfo().islock()) {
                p->setLock(false);
                changed.push_back(p);
            }
        }
    }
    item->setLock(lock);
    if (record) {
        if (ActionRecorders* r = recorders()) {
            if (lock)
                r->addLockLayerOrGroupAction(key, item, false);
            else
                r->addUnlockLayerOrGroupAction(key, item, changed, false);
        }
    }
    notifyUpdateLayerList(false, false);
}

void OrvGLView::lockLayerAlpha(int key, int userId, int frameId, Layer* layer, bool lock, bool record,
                               bool countTransfer, bool secondForm)
{
    LayerOrGroupItem* item = itemOfLayer(context, key, layer);
    if (!item)
        return;
    {
        // The host reads the flag under the registry lock.
        LayerItemRegistry::Lock guard = LayerItemRegistry::lock(context);
        layer->info.set_islockalpha(lock);
    }
    if (record) {
        if (ActionRecorders* r = recorders()) {
            if (secondForm)
                r->addLockLayerAlphaActionV2(key, userId, frameId, item, lock, countTransfer);
            else
                r->addLockLayerAlphaAction(key, userId, frameId, item, lock, countTransfer);
        }
        markModified();
    }
    notifyUpdateLayer(item, false, 0);
}

void OrvGLView::clearLayer(int key, int userId, int frameId, Layer* layer, bool record, bool countTransfer,
                           bool checkLock)
{
    LayerOrGroupItem* item = itemOfLayer(context, key, layer);
    OrvCanvas* canvas = layer && item ? layer->getCanvas(false) : nullptr;
    if (!canvas) {
        OrvLog("OrvGLView::clearLayer", __LINE__, QStringLiteral("clearLayer fail invalid"));
        return;
    }
    if (checkLock && item->isLockInTree()) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前图层已锁定")));
        OrvLog("OrvGLView::clearLayer", __LINE__, QStringLiteral("clearLayer fail can_not_paint_on_lock_layer"));
        return;
    }
    if (record) {
        if (ActionRecorders* r = recorders()) {
            // The whole canvas goes to the step's data file; its pre-edit rect is the content rect.
            ActionFragment* step = r->addClearLayerAction(key, userId, frameId, item, countTransfer);
            if (step && !r->savePreEditData(step, *canvas, nullptr)) {
                OrvLog("OrvGLView::clearLayer", __LINE__,
                       QStringLiteral("step %1: pre-edit pixels not saved, clear refused").arg(step->number));
                refuseUnrecordedEdit(key, step);
                return;
            }
        }
        markModified();
    }
    layer->setCanvasModified(false, true);
    canvas->clear();
    renderCanvas(nullptr, key);
    if (record)
        notifyUpdateLayer(item, true, 0);
}

void OrvGLView::clearLayerContent(int key, int userId, int frameId, bool record, bool countTransfer)
{
    if (!context || !context->layerManager)
        return;
    std::vector<Layer*> layers;
    ActionRecorders::Items items;
    for (Layer* layer : context->layerManager->getLayers(key)) {
        if (LayerOrGroupItem* item = itemOfLayer(context, key, layer)) {
            layers.push_back(layer);
            items.push_back(item);
        }
    }
    if (record) {
        ActionRecorders* r = recorders();
        ActionFragment* step = r ? r->addClearLayerWigglyAction(key, userId, frameId, countTransfer, items) : nullptr;
        AutoSaveManager* saver = context->autoSaveManager;
        if (step) {
            const QStringList names = step->genPreDataFileNames(int32_t(layers.size()));
            std::vector<OrvRect> contents;
            bool saved = saver != nullptr;
            for (size_t i = 0; saved && i < layers.size(); ++i) {
                const OrvRect content = layers[i]->getContentRect();
                contents.push_back(content);
                // An empty layer has nothing to keep; its undo only clears.
                if (!content.isEmpty())
                    saved = orv::undo::saveLayerRectData(*saver, step, names[int(i)], *layers[i]->getCanvas(false),
                                                         &content);
            }
            if (!saved) {
                OrvLog("OrvGLView::clearLayerContent", __LINE__,
                       QStringLiteral("step %1: pre-edit pixels not saved, clear refused").arg(step->number));
                refuseUnrecordedEdit(key, step);
                return;
            }
            step->setPreBoundRectList(contents);
        }
        markModified();
    }
    for (Layer* layer : layers) {
        if (OrvCanvas* canvas = layer->getCanvas(false)) {
            layer->setCanvasModified(false, true);
            canvas->clear();
        }
    }
    renderCanvas(nullptr, key);
}

uint32_t OrvGLView::backgroundColor() const
{
    if (draftSettings)
        return draftSettings->bgColor;
    return context && context->params ? context->params->bgColor : 0xffffffffu;
}

bool OrvGLView::backgroundHidden() const
{
    if (draftSettings)
        return draftSettings->bgIsHide;
    return context && context->params ? !context->params->bgVisible : false;
}

namespace {

// The draft keeps the background; the paint parameters follow at once so
// that a frame drawn before the next copy shows it too.
void storeBackground(OrvGLView& view, const uint32_t* color, const bool* hide)
{
    if (view.draftSettings) {
        if (color)
            view.draftSettings->bgColor = *color;
        if (hide)
            view.draftSettings->bgIsHide = *hide;
    }
    if (PaintParams* params = view.context ? view.context->params : nullptr) {
        if (color)
            params->bgColor = *color;
        if (hide)
            params->bgVisible = !*hide;
    }
}

} // namespace

void OrvGLView::changeBgColor(int key, int userId, int frameId, int color, bool record, bool countTransfer)
{
    const uint32_t before = backgroundColor();
    const uint32_t next = uint32_t(color);
    if (next == before)
        return;
    storeBackground(*this, &next, nullptr);
    renderCanvas(nullptr, -1);
    notifyUpdateBg();
    if (record) {
        if (ActionRecorders* r = recorders())
            r->addChangeBgColorAction(key, userId, frameId, int32_t(before), color, countTransfer);
        markModified();
    }
}

void OrvGLView::changeBgColor(int key, int userId, int frameId, int colorBefore, int color, bool record,
                              bool countTransfer)
{
    const uint32_t next = uint32_t(color);
    if (next != backgroundColor()) {
        storeBackground(*this, &next, nullptr);
        renderCanvas(nullptr, -1);
        notifyUpdateBg();
    }
    if (record && colorBefore != color) {
        if (ActionRecorders* r = recorders())
            r->addChangeBgColorAction(key, userId, frameId, colorBefore, color, countTransfer);
        markModified();
    }
}

void OrvGLView::changeBgVisible(int key, int userId, int frameId, bool hide, bool record, bool countTransfer,
                                bool secondForm)
{
    if (backgroundHidden() == hide)
        return;
    storeBackground(*this, nullptr, &hide);
    renderCanvas(nullptr, -1);
    if (record) {
        if (ActionRecorders* r = recorders()) {
            if (secondForm)
                r->addChangeBgVisibleActionV2(key, userId, frameId, !hide, countTransfer);
            else
                r->addChangeBgVisibleAction(key, userId, frameId, !hide, countTransfer);
        }
        markModified();
    }
    notifyUpdateBg();
}
