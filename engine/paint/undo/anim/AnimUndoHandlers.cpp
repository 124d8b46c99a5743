// Undo and redo of timeline records: the registry, the lookup and what the
// handlers share.
#include "AnimUndoSupport.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AnimController.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "PaintEngine.h"

namespace orv::animundo {

OrvGLView* viewOf(PaintContext* context)
{
    return context ? dynamic_cast<OrvGLView*>(context->view) : nullptr;
}

AnimController* timelineOf(PaintContext* context)
{
    OrvGLView* view = viewOf(context);
    return view ? view->animController.get() : nullptr;
}

int engineUserId()
{
    PaintEngine* engine = PaintEngine::existingInstance();
    return engine ? engine->uid : 0;
}

void writeBack(const google::protobuf::Message& record, int canvasKey, ActionFragment* fragment)
{
    if (fragment)
        fragment->setAction(packActionToAny(record, true, {engineUserId(), canvasKey, 0}));
}

} // namespace orv::animundo

std::map<std::string, UnReDoActionHandler*>& animActionHandlerRegistry()
{
    static std::map<std::string, UnReDoActionHandler*> registry = [] {
        orv::animundo::Registry m;
        orv::animundo::addTrackHandlers(m);
        orv::animundo::addFrameContentHandlers(m);
        return m;
    }();
    return registry;
}

UnReDoActionHandler* findAnimActionHandler(const google::protobuf::Any& action)
{
    const std::string& url = action.type_url();
    const size_t slash = url.rfind('/');
    const std::string name = slash == std::string::npos ? std::string() : url.substr(slash + 1);
    auto& registry = animActionHandlerRegistry();
    const auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}
