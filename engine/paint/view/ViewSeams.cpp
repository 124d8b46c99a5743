#include "ViewSeams.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "LayerManager.h"
#include "OrvEngine.h"
#include "OrvGLView.h"
#include "PaintContext.h"

#include <algorithm>

namespace orv::seams {

bool isInstalled(const OrvGLView& view, std::string_view name)
{
    const PaintContext* c = view.context;
    if (!c)
        return false;
    if (name == "PaintContext::actionManager")
        return c->actionManager != nullptr;
    if (name == "PaintContext::autoSaveManager")
        return c->autoSaveManager != nullptr;
    if (name == "ActionFragment::setOwnerSource") {
        const ActionFragment::OwnerSource source = ActionFragment::ownerSource();
        return source && source() == c;
    }
    if (name == "ActionManager::onUndoRedoChanged")
        return c->actionManager && bool(c->actionManager->onUndoRedoChanged);
    if (name == "LayerManager::canvasState")
        return c->layerManager && bool(c->layerManager->canvasState);
    if (name == "LayerManager::notifyUpdateLayerList")
        return c->layerManager && bool(c->layerManager->notifyUpdateLayerList);
    if (name == "OrvGLView::paintInterface")
        return view.paintInterface == static_cast<const OrvPaint*>(&view);
    if (name == "OrvGLView::maxLayerCount") {
        // Set by the canvas set-up; before it there is no canvas to budget.
        if (view.canvasWidth <= 0 || view.canvasHeight <= 0)
            return false;
        const int expected
            = OrvEngine::calcMaxLayerCount(std::clamp(view.canvasWidth, view.minCanvasSize, view.maxCanvasSize),
                                           std::clamp(view.canvasHeight, view.minCanvasSize, view.maxCanvasSize));
        return OrvGLView::maxLayerCount.load() == expected;
    }
    return false;
}

} // namespace orv::seams
