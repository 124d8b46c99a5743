// The manager's entry into composition: which items each key composes.
#include "LayerManager.h"

#include "LayerCompositor.h"
#include "PaintContext.h"
#include "PaintParams.h"

void LayerManager::composeTrees(const QMap<int, ItemList>& lists)
{
    QMap<int, ItemList> keyLists = lists;
    PaintParams* params = context ? context->params : nullptr;
    if (frameMode && !(params && params->keepCallerLists)) {
        if (params && !params->frameNodes.isEmpty()) {
            keyLists.clear();
            keyLists.insert(params->canvasKey, params->frameNodes);
        } else {
            keyLists = getFrameItemsByKey();
        }
    } else if (!frameMode && keyLists.isEmpty()) {
        for (int key : rootItems.keys())
            keyLists.insert(key, getItems(key, true));
    }
    compositor->composeKeys(activeItems, keyLists, contentBounds);
}
