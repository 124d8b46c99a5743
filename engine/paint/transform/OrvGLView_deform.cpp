// The free transform of the whole content of the selected layers: opening
// it on their covered area, committing the deformed planes back with an
// undo record, and tearing it down.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "DeformController.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "common/OrvLog.h"

#include <cmath>
#include <vector>

namespace {

bool isIdentity(const ImgDeformation* d)
{
    if (!d || d->flipH != 1 || d->flipV != 1 || d->points.size() != d->initialPoints.size())
        return false;
    for (int i = 0; i < d->points.size(); ++i) {
        if (*d->points[i] != d->initialPoints[i])
            return false;
    }
    return true;
}

} // namespace

std::vector<OrvCanvas*> OrvGLView::targetPlanes(LayerOrGroupItem* item)
{
    std::vector<OrvCanvas*> planes;
    if (item->isLayer() && item->layer) {
        planes.push_back(item->layer->getCanvas(false));
        if (item->layerHasMask())
            planes.push_back(item->layer->getCanvas(true));
    } else if (item->isGroup() && item->getGroupMaskCanvas()) {
        planes.push_back(item->getGroupMaskCanvas());
    }
    return planes;
}

QList<LayerOrGroupItem*> OrvGLView::transformItems(int key)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return {};
    // A wiggly draft's drawing lives in every layer at once: its transforms
    // take them all.
    return wigglyDraft ? layers->getItems(key, true) : layers->getSelectedDrawableItems(key, true);
}

QList<OrvRect> OrvGLView::collectSnapRects(bool includeActive)
{
    QList<OrvRect> rects{OrvRect(0, 0, float(canvasWidth), float(canvasHeight))};
    const int key = currentCanvasKey();
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return rects;
    LayerOrGroupItem* active = layers->getActiveItem(key);
    for (LayerOrGroupItem* item : layers->getItems(key, true)) {
        if (!item->isLayer() || !item->layer || !item->isVisibleInTree() || item->getEffectiveOpacity() <= 0.0f)
            continue;
        if (!includeActive && item == active)
            continue;
        rects << item->layer->getContentRect();
    }
    return rects;
}

bool OrvGLView::beginDeformLayerContent()
{
    if (mDeformController) {
        mEditState = 5;
        return true;
    }
    const int key = currentCanvasKey();
    const auto items = transformItems(key);
    if (items.isEmpty()) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "没有选中图层")));
        return false;
    }
    mDeformItems.clear();
    mDeformActiveItem = nullptr;
    // The covered area: the tight bound of every plane's content.
    const OrvRect whole(0, 0, float(canvasWidth), float(canvasHeight));
    OrvRect covered;
    for (LayerOrGroupItem* item : items) {
        DeformItemSource source;
        source.item = item;
        if (item->isLayer() && item->layer) {
            source.first = item->layer->getCanvas(false)->texture;
            source.second = item->layerHasMask() ? item->layer->getCanvas(true)->texture : nullptr;
        } else if (item->isGroup() && item->getGroupMaskCanvas()) {
            source.second = item->getGroupMaskCanvas()->texture;
        } else {
            continue; // a group without a mask takes no part
        }
        // A layer covers what its pixels and its mask cover.
        QList<OrvCanvas*> planes;
        if (item->isLayer() && item->layer) {
            planes << item->layer->getCanvas(false);
            // A mask not yet made holds nothing.
            OrvCanvas* mask = item->layerHasMask() ? item->layer->getCanvas(true) : nullptr;
            if (mask && mask->hasTexture())
                planes << mask;
        } else {
            planes << item->getGroupMaskCanvas();
        }
        for (OrvCanvas* plane : planes) {
            OrvRect bound;
            if (!getContentBoundRect(plane, whole, bound)) {
                showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "发生内存错误, 请确保内存充足再操作!")));
                mDeformItems.clear();
                return false;
            }
            covered.unite(bound);
        }
        mDeformItems.insert(item->getId(), source);
        mDeformActiveItem = item;
        mDeformSource = source.first ? source.first : source.second;
    }
    if (covered.isEmpty() || mDeformItems.isEmpty()) {
        mDeformItems.clear();
        mDeformActiveItem = nullptr;
        mDeformSource = nullptr;
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "没有选中内容")));
        return false;
    }
    mDeformContentType = 2;
    mDeformToNewLayer = false;
    getRenderAssist(key)->deformKind = 2;
    mEditState = 5;

    DeformationParams params;
    // Every edge pulled in by a hundredth of a pixel, as the stored records have it.
    params.set_left(covered.left - 0.01f);
    params.set_top(covered.top - 0.01f);
    params.set_right(covered.right - 0.01f);
    params.set_bottom(covered.bottom - 0.01f);
    params.set_canvasw(float(canvasWidth));
    params.set_canvash(float(canvasHeight));
    params.set_bmw(float(mDeformSource ? mDeformSource->width() : canvasWidth));
    params.set_bmh(float(mDeformSource ? mDeformSource->height() : canvasHeight));
    params.set_reversev(false);
    params.set_type(PhotoDeformationType(0));
    params.set_bminitscale(1);
    QList<OrvRect> snaps = collectSnapRects(false);
    mDeformController = std::make_shared<DeformController>(context, &params, true, true, &snaps, DeformCallbacks());
    syncTransformLink();
    renderCanvas(nullptr, key);
    return true;
}

void OrvGLView::clearStrokeTextures()
{
    for (OrvCanvas* canvas : {strokeCanvas, strokeCanvas2, strokeCanvas3}) {
        if (canvas && canvas->hasTexture())
            canvas->clear();
    }
}

void OrvGLView::clearStrokeMaskTextures()
{
    for (OrvCanvas* canvas : {strokeMaskCanvas, strokeMaskCanvas2, strokeMaskCanvas3}) {
        if (canvas && canvas->hasTexture())
            canvas->clear();
    }
}

void OrvGLView::resetDeformState()
{
    mEditState = 0;
    // The next stroke starts from empty stroke buffers.
    clearStrokeTextures();
    clearStrokeMaskTextures();
    const bool selection = mDeformContentType == 3;
    mDeformController.reset();
    mPlaceColorTransform.reset();
    // Only a placed picture owns its source texture.
    if (mDeformSourceOwned)
        delete mDeformSource;
    mDeformSourceOwned = false;
    mDeformSource = nullptr;
    mPlaceImage.reset();
    mPlaceJpeg = false;
    mDeformItems.clear();
    mDeformActiveItem = nullptr;
    mDeformContentType = 2;
    mDeformCopy = false;
    deformScratch.reset();
    selectionLift.reset();
    if (context && context->params) {
        RenderAssist* assist = getRenderAssist(context->params->canvasKey);
        assist->deformKind = 0;
        assist->deformCut = false;
    }
    // A selection transform's steps were the mode's own history.
    if (selection && context && context->actionManager)
        context->actionManager->clearLiquefy();
    syncTransformLink();
    renderCanvas(nullptr, currentCanvasKey());
    // The host's frame list, the timeline and the undo buttons follow
    // whatever the transform left behind.
    notifyFrameListChanged(legacyFrames ? legacyFrames->selFrameId() : 0);
    if (timelineFramesChanged)
        timelineFramesChanged();
    notifyUndoRedoChanged();
}

void OrvGLView::endPlacePhoto(bool commit, const std::function<void(QString& fileName, QString& md5)>& storedImage)
{
    const int key = currentCanvasKey();
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (mDeformContentType == 2)
        mDeformToNewLayer = false;
    std::vector<LayerOrGroupItem*> targets;
    for (auto it = mDeformItems.begin(); it != mDeformItems.end();) {
        LayerOrGroupItem* item = layers ? layers->getItemById(key, it.key(), true) : nullptr;
        if (!item || !LayerItemRegistry::isLayerOrGroupValid(context, item)) {
            it = mDeformItems.erase(it);
            continue;
        }
        targets.push_back(item);
        ++it;
    }
    LayerOrGroupItem* active = layers ? layers->getActiveItem(key) : nullptr;
    const bool picture = mDeformContentType == 0 || mDeformContentType == 1;
    const bool pictureInSelection = placingIntoSelection();
    // A picture goes into a layer's pixels or mask only.
    const bool noPlaceTarget = (picture || pictureInSelection) && active && (!active->isLayer() || !active->layer);
    const bool selection = mDeformContentType == 3;
    if (!mDeformSource || !active || targets.empty() || !mDeformController
        || (!picture && !selection && mDeformContentType != 2) || noPlaceTarget) {
        if (mDeformController && !picture && !selection && mDeformContentType != 2)
            OrvLog("OrvGLView::endPlacePhoto", __LINE__,
                   QStringLiteral("endPlacePhoto: content type %1 is not committed here").arg(mDeformContentType));
        resetDeformState();
        return;
    }
    DeformController& controller = *mDeformController;
    controller.refreshMesh();
    // Content that leaves its old place changes it too; a placed picture
    // and copied selected content do not.
    const bool leavesPlace = mDeformContentType == 2 || (selection && !mDeformCopy);
    OrvRect changed = controller.boundingRect(leavesPlace);
    clampToCanvas(changed);
    OrvRect placed = controller.boundingRect(false);
    clampToCanvas(placed);
    changed = OrvRect(std::floor(changed.left), std::floor(changed.top), std::ceil(changed.right),
                      std::ceil(changed.bottom));
    mEditState = 0;
    // An untouched transform in place changes no pixel: nothing to draw or
    // record. An untouched placement still draws its picture in, and
    // untouched selected content still goes into its new layer.
    const bool inPlace = mDeformContentType == 2 || (selection && !pictureInSelection && !mDeformToNewLayer);
    if (!commit || (inPlace && isIdentity(controller.currentDeformation())) || changed.isEmpty()) {
        resetDeformState();
        for (LayerOrGroupItem* item : targets)
            markLegacyFramesChanged(item);
        return;
    }
    if (pictureInSelection) {
        commitPlacementInSelection(key, active);
        return;
    }
    if (selection) {
        commitSelectionTransform(key, QList<LayerOrGroupItem*>(targets.begin(), targets.end()), active, changed,
                                 placed);
        return;
    }
    if (picture) {
        const bool toMask = !mDeformToNewLayer && active->isMaskActive();
        commitPlacedPicture(key, active, changed, placed, toMask, storedImage);
        return;
    }
    OrvLog("OrvGLView::endPlacePhoto", __LINE__,
           QStringLiteral("endPlacePhoto newLayer=%1 type=%2 n=%3")
               .arg(mDeformToNewLayer)
               .arg(mDeformContentType)
               .arg(targets.size()));

    const int userId = PaintEngine::currentUserId();
    const int frameId = transformFrameId();
    if (ActionRecorders* r = recorders()) {
        DeformationArgs args;
        args.type = 2;
        for (const QPointF& p : controller.currentDeformation()->currentPoints())
            args.points.push_back(p);
        args.parameters = controller.params;
        args.activeLayerId = active->getId();
        args.rect = changed;
        args.countTransfer = true;
        args.sampleType = controller.sampleType;
        args.nearestSampler = controller.currentDeformation()->untransformed;
        ActionFragment* fragment = r->addDeformationMultiLayersAction(key, userId, frameId, targets, args);
        if (fragment && !r->savePreEditPlanes(fragment, targets, changed)) {
            // Left as a cancelled transform leaves them.
            refuseUnrecordedEdit(key, fragment);
            resetDeformState();
            for (LayerOrGroupItem* item : targets)
                markLegacyFramesChanged(item);
            return;
        }
    }

    if (!deformScratch) {
        deformScratch = std::make_shared<OrvCanvas>(context);
    }
    const bool scratchReady = deformScratch->resize(canvasWidth, canvasHeight, RGBA8);
    // The stroke buffers (all three on a wiggly draft) hold nothing of the
    // transform; they start empty again.
    clearStrokeTextures();
    for (LayerOrGroupItem* item : targets) {
        for (OrvCanvas* plane : targetPlanes(item)) {
            if (!plane || !plane->texture || !scratchReady) {
                OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 1"));
                continue;
            }
            DeformDrawParams p;
            p.width = canvasWidth;
            p.height = canvasHeight;
            p.target = deformScratch->texture;
            p.source = plane->texture;
            p.clearTarget = true;
            p.blend = true;
            p.opacity = 1.0f;
            p.unbindFbo = true;
            controller.draw(p);
            glFinish();
            plane->clear();
            plane->copyRectFrom(*deformScratch, 0, 0, canvasWidth, canvasHeight);
            plane->setModified(true);
            OrvRect bound = placed;
            if (targets.size() > 1 && !getContentBoundRect(plane, placed, bound))
                OrvLog("OrvGLView::endPlacePhoto", __LINE__, QStringLiteral("endPlacePhoto fail 2"));
            if (item->isLayer() && item->layer)
                item->layer->setCanvasContentRect(bound, plane == item->layer->getCanvas(true));
            else
                plane->setContentRect(bound, true);
        }
    }
    markModified();
    clearSelectionArea(key, userId, true, true, false);
    notifyUpdateLayerList(true, false);
    renderCanvas(&changed, key);
    resetDeformState();
    for (LayerOrGroupItem* item : targets)
        markLegacyFramesChanged(item);
}
