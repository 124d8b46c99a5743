// Telling the host that the layer tree, one item or the background changed.
#include "OrvGLView.h"

#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintParams.h"

#include <algorithm>

bool OrvGLView::layerNotifySuppressed() const
{
    return replayPlaying || !draftReady || draftRepairing || closing || !context || !context->layerManager;
}

void OrvGLView::notifyUpdateLayerList(bool clearSelection, bool scrollToActiveItem)
{
    PaintParams* params = context ? context->params : nullptr;
    if (layerNotifySuppressed() || !params)
        return;
    // A legacy animation playing redraws the panel itself, except on jitter drafts.
    if (!params->wigglyDraft && params->animationPlaying)
        return;
    LayerManager* manager = context->layerManager;
    LayerOrGroupItem* root = manager->getRootItem(params->canvasKey);
    if (!root)
        return;
    LayerOrGroupItem* active = manager->getActiveItem(params->canvasKey);
    if (!active || !active->isValid())
        return;
    root->syncChildrenSnapshot();
    const bool canDelete = manager->getLayerCount() > 1;
    if (clearSelection) {
        manager->preorderTraversal(params->canvasKey, [](int, LayerOrGroupItem* item) {
            item->setIsSelected(false);
            return true;
        }, true);
    }
    OrvPaintCallback* host = m_callback;
    if (!host)
        return;
    postEvent([host, root, active, canDelete, scrollToActiveItem] {
        host->onUpdateLayerList(root, active, canDelete, scrollToActiveItem);
    });
}

void OrvGLView::notifyUpdateLayer(LayerOrGroupItem* item, bool thumbnail, int delayMs)
{
    if (!item || !item->isValid() || !context || !context->params || !context->layerManager)
        return;
    if (context->params->wigglyDraft) {
        notifyUpdateLayerList(false, false);
        return;
    }
    if (thumbnail) {
        OrvCanvas* edited = nullptr;
        if (item->isGroup())
            edited = item->isMaskActive() ? item->getGroupMaskCanvas() : nullptr;
        else
            edited = item->getLayerCanvas(item->isMaskActive());
        if (edited)
            edited->setThumbnailStale(true);
    }
    if (layerNotifySuppressed())
        return;
    LayerOrGroupItem* root = context->layerManager->getRootItem(context->params->canvasKey);
    (root ? root : item)->syncChildrenSnapshot();
    OrvPaintCallback* host = m_callback;
    if (!host)
        return;
    postDelayed(std::max(delayMs, 0), [host, item] { host->onUpdateLayerOrGroup(item); });
    // The timeline's pictures of the frames that show this layer are stale.
    if (timelineFramesChanged)
        timelineFramesChanged();
}

void OrvGLView::notifyUpdateBg()
{
    if (layerNotifySuppressed())
        return;
    OrvPaintCallback* host = m_callback;
    if (!host)
        return;
    postEvent([host] { host->onUpdateCanvasBg(); });
}
