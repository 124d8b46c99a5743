// Masks of layers and groups: add, clear, invert, switch off, delete and bake
// into the layer's pixels, each recorded with what its undo needs.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionRecorders.h"
#include "AutoSaveManager.h"
#include "GeometryHelpers.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "UndoDataPixels.h"
#include "common/OrvLog.h"

namespace {

LayerOrGroupItem* findMaskItem(PaintContext* context, int key, const QString& id)
{
    if (!context || !context->layerManager || id.isEmpty())
        return nullptr;
    LayerOrGroupItem* item = context->layerManager->getItemById(key, id, false);
    return item && LayerItemRegistry::isLayerOrGroupValid(context, item) ? item : nullptr;
}

OrvCanvas* maskOf(LayerOrGroupItem* item)
{
    if (item->isGroup())
        return item->group ? item->group->maskCanvas : nullptr;
    return item->layer ? item->layer->maskCanvas : nullptr;
}

OrvRect maskContent(LayerOrGroupItem* item)
{
    if (!item->isGroup() && item->layer)
        return item->layer->getMaskContentRect();
    OrvCanvas* mask = maskOf(item);
    return mask ? mask->contentRect : OrvRect();
}

void setMaskContent(LayerOrGroupItem* item, const OrvRect& rect)
{
    if (!item->isGroup() && item->layer)
        item->layer->setCanvasContentRect(rect, true);
    else if (OrvCanvas* mask = maskOf(item))
        mask->setContentRect(rect, true);
}

bool maskStopped(LayerOrGroupItem* item)
{
    if (item->isGroup())
        return item->group && item->group->isMaskStopped();
    return item->layer && item->layer->isMaskStopped();
}
} // namespace

// Saves a plane for the step's undo; when it cannot be kept the edit is
// refused, so that no undo step lacks its data. An empty rect stands for the
// whole canvas, so that the data saved and the area undo loads it into agree.
static bool savePlaneOrWithdraw(OrvGLView& view, int key, ActionFragment* step, const QString& name,
                                OrvCanvas& canvas, const OrvRect& rect)
{
    if (!step)
        return false;
    AutoSaveManager* saver = view.context ? view.context->autoSaveManager : nullptr;
    if (saver && orv::undo::saveLayerRectData(*saver, step, name, canvas, areaOrWhole(rect)))
        return true;
    view.refuseUnrecordedEdit(key, step);
    return false;
}

// The pre-edit mask plane of a recorded step; false when there is no step
// or its data could not be kept, and then the edit must not happen.
static bool keepMaskPlane(OrvGLView& view, int key, ActionFragment* step, OrvCanvas& mask, const OrvRect& content)
{
    if (step)
        step->preBoundRect = content;
    const bool kept = step && savePlaneOrWithdraw(view, key, step, step->getDataFileName(), mask, content);
    if (kept)
        view.markModified();
    return kept;
}

void OrvGLView::addLayerMask(int key, bool checkLimit, const QString& id, int userId, int frameId, int push,
                             bool record, bool activate)
{
    LayerOrGroupItem* item = findMaskItem(context, key, id);
    if (!item)
        return;
    if (checkLimit && getLayerCount(key, false) + 0.25f > float(maxLayerCount.load())) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能再添加图层蒙版了")));
        OrvLog("OrvGLView::addLayerMask", __LINE__, QStringLiteral("addLayerMask fail layer limit"));
        return;
    }
    bool created = false;
    if (item->isGroup())
        created = item->group && item->group->createMask(context, canvasWidth, canvasHeight);
    else if (item->layer)
        created = item->layer->createMask();
    if (created) {
        if (activate)
            item->setMaskActive(true);
        if (record) {
            if (ActionRecorders* r = recorders())
                r->addAddLayerMaskAction(id, key, userId, frameId, push != 0);
            markModified();
        }
        renderCanvas(nullptr, key);
    } else {
        OrvLog("OrvGLView::addLayerMask", __LINE__, QStringLiteral("addLayerMask fail %1").arg(id));
    }
    markLegacyFramesChanged(item);
    notifyUpdateLayer(item, true, 0);
}

void OrvGLView::clearLayerMask(int key, int userId, int frameId, const QString& id, int push, bool record)
{
    LayerOrGroupItem* item = findMaskItem(context, key, id);
    if (!item)
        return;
    if (OrvCanvas* mask = maskOf(item)) {
        const OrvRect content = maskContent(item);
        bool go = true;
        if (record) {
            ActionRecorders* r = recorders();
            ActionFragment* step =
                r ? r->addClearLayerMaskAction(id, content, key, userId, frameId, push != 0) : nullptr;
            go = keepMaskPlane(*this, key, step, *mask, content);
        }
        if (go) {
            mask->clear();
            setMaskContent(item, OrvRect());
            renderCanvas(areaOrWhole(content), key);
        } else {
            OrvLog("OrvGLView::clearLayerMask", __LINE__, QStringLiteral("clearLayerMask fail: undo data not kept"));
        }
    }
    markLegacyFramesChanged(item);
    notifyUpdateLayer(item, true, 0);
}

void OrvGLView::reverseLayerMask(int key, int userId, int frameId, const QString& id, int push, bool record)
{
    LayerOrGroupItem* item = findMaskItem(context, key, id);
    if (!item)
        return;
    if (OrvCanvas* mask = maskOf(item)) {
        if (record) {
            if (ActionRecorders* r = recorders())
                r->addReverseLayerMaskAction(id, maskContent(item), key, userId, frameId, push != 0);
            markModified();
        }
        mask->invert();
        OrvRect bound;
        getContentBoundRect(mask, OrvRect(0, 0, float(mask->width()), float(mask->height())), bound);
        setMaskContent(item, bound);
        renderCanvas(nullptr, key);
    }
    markLegacyFramesChanged(item);
    notifyUpdateLayer(item, true, 0);
}

void OrvGLView::setLayerMaskOpened(int key, int userId, int frameId, const QString& id, bool stopped, int push,
                                   bool record)
{
    LayerOrGroupItem* item = findMaskItem(context, key, id);
    if (!item)
        return;
    if (maskOf(item)) {
        const OrvRect content = maskContent(item);
        if (record) {
            if (ActionRecorders* r = recorders())
                r->addStopLayerMaskAction(id, stopped, content, key, userId, frameId, push != 0);
            markModified();
        }
        if (item->isGroup())
            item->group->setMaskStopped(stopped);
        else
            item->layer->setMaskStopped(stopped);
        renderCanvas(areaOrWhole(content), key);
    }
    markLegacyFramesChanged(item);
    notifyUpdateLayer(item, true, 0);
}

void OrvGLView::deleteLayerMask(int key, int userId, int frameId, const QString& id, int push, bool record)
{
    LayerOrGroupItem* item = findMaskItem(context, key, id);
    if (!item)
        return;
    if (OrvCanvas* mask = maskOf(item)) {
        const OrvRect content = maskContent(item);
        bool go = true;
        if (record) {
            ActionRecorders* r = recorders();
            ActionFragment* step = r ? r->addDeleteLayerMaskAction(id, maskStopped(item), content, key, userId,
                                                                   frameId, push != 0)
                                     : nullptr;
            go = keepMaskPlane(*this, key, step, *mask, content);
        }
        if (go) {
            if (item->isGroup())
                item->group->deleteMask();
            else
                item->layer->deleteMask();
            item->setMaskActive(false);
            renderCanvas(areaOrWhole(content), key);
        } else {
            OrvLog("OrvGLView::deleteLayerMask", __LINE__,
                   QStringLiteral("deleteLayerMask fail: undo data not kept"));
        }
    }
    markLegacyFramesChanged(item);
    notifyUpdateLayer(item, true, 0);
}

void OrvGLView::applyLayerMaskToLayer(int key, int userId, int frameId, const QString& id, int push, bool record)
{
    LayerOrGroupItem* item = findMaskItem(context, key, id);
    if (!item)
        return;
    Layer* layer = item->isLayer() ? item->layer : nullptr;
    OrvCanvas* pixels = layer ? layer->getCanvas(false) : nullptr;
    OrvCanvas* mask = layer ? layer->maskCanvas : nullptr;
    if (pixels && mask) {
        const OrvRect c = layer->getContentRect();
        const OrvRect m = layer->getMaskContentRect();
        OrvRect touched = c;
        if (touched.isEmpty())
            touched = m;
        else if (!m.isEmpty())
            touched.unite(m);
        bool go = true;
        if (record) {
            ActionRecorders* r = recorders();
            ActionFragment* step = r ? r->addCombineLayerMaskAction(id, layer->isMaskStopped(), touched, key,
                                                                    userId, frameId, push != 0)
                                     : nullptr;
            if (step) {
                const QStringList names = step->genPreDataFileNames(2);
                step->setPreBoundRectList({c, m});
                go = savePlaneOrWithdraw(*this, key, step, names[0], *pixels, c)
                    && savePlaneOrWithdraw(*this, key, step, names[1], *mask, m);
            } else {
                go = false;
            }
            if (go)
                markModified();
        }
        if (go) {
            pixels->multiplyByCanvas(*mask);
            OrvRect bound;
            if (!c.isEmpty() && getContentBoundRect(pixels, c, bound))
                layer->setContentRect(bound);
            layer->deleteMask();
            item->setMaskActive(false);
            renderCanvas(areaOrWhole(touched), key);
        } else {
            OrvLog("OrvGLView::applyLayerMaskToLayer", __LINE__,
                   QStringLiteral("applyLayerMaskToLayer fail: undo data not kept"));
        }
    }
    markLegacyFramesChanged(item);
    notifyUpdateLayer(item, true, 0);
}
