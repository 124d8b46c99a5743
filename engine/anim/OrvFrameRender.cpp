#include "OrvFrameRender.h"

#include "AnimController.h"
#include "FrameContentList.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "PaintContext.h"
#include "PaintParams.h"

#include <stdexcept>

OrvFrameRender::OrvFrameRender(PaintContext* context, AnimController* controller)
    : context(context)
    , controller(controller)
{
}

OrvFrameRender::~OrvFrameRender() = default;

QImage OrvFrameRender::itemImage(LayerOrGroupItem*, int, int)
{
    return {};
}

void OrvFrameRender::renderDrawables(FrameDrawable*, QList<FrameDrawable*>&)
{
}

int OrvFrameRender::canvasKey() const
{
    return context ? context->canvasKey() : 0;
}

void OrvFrameRender::setActiveContentList(FrameContentList* list)
{
    frameItems.clear();
    if (!context)
        return;
    auto* layers = context->isFrameContentListAlive(list) ? dynamic_cast<LayersFrameContentList*>(list) : nullptr;
    LayerOrGroupItem* group = nullptr;
    if (layers) {
        try {
            if (layers->ensureLayerGroup())
                group = layers->rootGroup;
        } catch (const std::runtime_error&) {
            group = nullptr;
        }
    }
    if (group && !LayerItemRegistry::isLayerOrGroupValid(context, group))
        group = nullptr;
    LayerManager* manager = context->layerManager;
    if (!group) {
        // Nothing to draw into: edits must not land in the frame shown before.
        if (manager)
            manager->clearFrameRoot(canvasKey());
        return;
    }
    frameItems.append(group);
    if (manager)
        manager->setFrameRoot(canvasKey(), group, true);
}
