#include "ActionRecorders.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "Layer.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "UndoDataPixels.h"
#include "common/OrvLog.h"

bool ActionRecorders::savePreEditData(ActionFragment* fragment, OrvCanvas& canvas, const OrvRect* rect)
{
    AutoSaveManager* saver = m_manager.paintContext ? m_manager.paintContext->autoSaveManager : nullptr;
    if (!fragment || !saver)
        return false;
    fragment->preBoundRect = canvas.contentRect;
    return orv::undo::saveLayerRectData(*saver, fragment, fragment->getDataFileName(), canvas, rect);
}

bool ActionRecorders::savePreEditPlanes(ActionFragment* fragment, const Items& items, const OrvRect& rect)
{
    AutoSaveManager* saver = m_manager.paintContext ? m_manager.paintContext->autoSaveManager : nullptr;
    if (!fragment || !saver)
        return false;
    const std::vector<OrvCanvas*> planes = planesOf(items);
    const QStringList names = fragment->genPreDataFileNamesForItems(items);
    if (int(planes.size()) != names.size()) {
        // A plane without a canvas: the files would not line up with the items.
        OrvLog("ActionRecorders::savePreEditPlanes", __LINE__,
               QStringLiteral("savePreEditPlanes planes=%1 names=%2").arg(planes.size()).arg(names.size()));
        return false;
    }
    bool saved = true;
    std::vector<OrvRect> contentRects;
    for (size_t i = 0; i < planes.size(); ++i) {
        if (!planes[i]) {
            saved = false;
            contentRects.emplace_back();
            continue;
        }
        contentRects.push_back(planes[i]->contentRect);
        saved = orv::undo::saveLayerRectData(*saver, fragment, names[int(i)], *planes[i], &rect) && saved;
    }
    fragment->setPreBoundRectList(contentRects);
    return saved;
}

std::vector<OrvCanvas*> ActionRecorders::planesOf(const Items& items)
{
    std::vector<OrvCanvas*> planes;
    for (LayerOrGroupItem* item : items) {
        if (!item || !item->isValid())
            continue;
        if (item->isLayer() && item->layer) {
            planes.push_back(item->layer->getCanvas(false));
            if (item->layerHasMask())
                planes.push_back(item->layer->getCanvas(true));
        } else if (item->isGroup()) {
            if (OrvCanvas* mask = item->getGroupMaskCanvas())
                planes.push_back(mask);
        }
    }
    return planes;
}
