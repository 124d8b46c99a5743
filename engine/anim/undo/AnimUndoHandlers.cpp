// Undo and redo of timeline records: the registry and the handlers of a new
// frame and of the active frame.
#include "AnimUndoHandlers.h"

#include "ActionCapture.h"
#include "ActionFragment.h"
#include "ActionManager.h"
#include "AnimAction.pb.h"
#include "AnimController.h"
#include "FrameContentList.h"
#include "LayersFrameContentList.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "Track.h"

#include <exception>

namespace {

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

// Stores the refreshed record in the fragment, in its envelope.
void writeBack(const google::protobuf::Message& record, int canvasKey, ActionFragment* fragment)
{
    if (fragment)
        fragment->setAction(packActionToAny(record, true, {engineUserId(), canvasKey, 0}));
}

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

class CreateFrameContentListActionHandler : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int, bool, bool, bool, bool,
                      ActionFragment*) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        CreateFrameContentListAction r;
        action.UnpackTo(&r);
        FrameContentList* list = c->frameContentListRegistered(text(r.framecontentid()));
        if (context->isFrameContentListAlive(list))
            c->unregisterFrameContentList(list);
        viewOf(context)->animNotifyTrackChanged(text(r.tracksliceid()), false);
        return {QStringLiteral("撤销添加画布帧"), true};
    }

    UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int, bool, bool, bool, bool,
                      ActionFragment*) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        CreateFrameContentListAction r;
        action.UnpackTo(&r);
        if (r.tracksliceid().empty()) {
            // The frame group's layer edits are the group's making again,
            // not steps of their own: they are held and dropped.
            ActionCapture held(context->actionManager);
            try {
                c->getOrCreateLayersFrameContentList(text(r.framecontentid()), nullptr, text(r.rootgroupid()),
                                                     text(r.firstlayerid()), r.size());
            } catch (const std::exception&) {
                // No group: the frame stays unmade; the redo of its placing finds nothing.
            }
        } else {
            OrvAudioTrackSlice* slice = c->audioSliceLookup ? c->audioSliceLookup(text(r.tracksliceid())) : nullptr;
            c->getOrCreateSoundFrameContentList(text(r.framecontentid()), slice, text(r.tracksliceid()), r.size());
        }
        viewOf(context)->animNotifyTrackChanged(text(r.tracksliceid()), false);
        return {QStringLiteral("恢复添加画布帧"), true};
    }
};

class AddFrameContentListActionHandler : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment* fragment) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        AddFrameContentListAction r;
        action.UnpackTo(&r);
        const QString trackId = text(r.trackid());
        FrameContentList* list = c->findFrameContentList(trackId, text(r.framecontentid()));
        const bool layers = context->isFrameContentListAlive(list) && dynamic_cast<LayersFrameContentList*>(list);
        if (context->isFrameContentListAlive(list))
            c->removeFrameContentList(list);
        c->relinkNeighbours(trackId, text(r.beforeframecontentid()), text(r.nextframecontentid()),
                            r.nextbeforedistance());
        c->refreshActive();
        viewOf(context)->animNotifyTrackChanged(trackId, false);
        writeBack(r, canvasKey, fragment);
        return {layers ? QStringLiteral("撤销添加画布帧") : QStringLiteral("撤销添加音频帧"), true};
    }

    UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment* fragment) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        AddFrameContentListAction r;
        action.UnpackTo(&r);
        const QString trackId = text(r.trackid());
        Track* track = c->getTrack(trackId);
        FrameContentList* list = c->frameContentListRegistered(text(r.framecontentid()));
        const bool live = context->isFrameContentListAlive(list);
        if (live && context->isTrackAlive(track)) {
            const FrameContentListInsertResult placed = c->insertFrameContentListAt(track, r.frameindex(), list);
            if (placed) {
                c->refreshActive();
                viewOf(context)->renderCanvas(nullptr, canvasKey);
                r.set_beforeframecontentid(placed.previousListId.toStdString());
                r.set_nextframecontentid(placed.nextListId.toStdString());
                r.set_nextbeforedistance(placed.nextListPreviousGap);
                writeBack(r, canvasKey, fragment);
            }
        }
        viewOf(context)->animNotifyTrackChanged(trackId, false);
        const bool layers = live && dynamic_cast<LayersFrameContentList*>(list);
        return {layers ? QStringLiteral("恢复添加画布帧") : QStringLiteral("恢复添加音频帧"), true};
    }
};

class SetActiveTrackAndFrameActionHandler : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment*) override
    {
        return apply(context, action, canvasKey, QStringLiteral("撤销"));
    }
    UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment*) override
    {
        return apply(context, action, canvasKey, QStringLiteral("重做"));
    }

private:
    // Either way the recorded frame is shown: the step around it edits that frame.
    static UnReDoResult apply(PaintContext* context, const google::protobuf::Any& action, int canvasKey,
                              const QString& tip)
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        SetActiveTrackAndFrameIndexAction r;
        action.UnpackTo(&r);
        Track* track = c->getTrack(text(r.trackid()));
        if (context->isTrackAlive(track))
            c->setActiveTrackAndFrame(track, r.frameindex(), true, false);
        viewOf(context)->renderCanvas(nullptr, canvasKey);
        viewOf(context)->animNotifyTrackChanged(text(r.trackid()), false);
        return {tip, true};
    }
};

template <class Record>
std::string nameOf()
{
    return Record::descriptor()->name();
}

} // namespace

std::map<std::string, UnReDoActionHandler*>& animActionHandlerRegistry()
{
    static std::map<std::string, UnReDoActionHandler*> registry = [] {
        std::map<std::string, UnReDoActionHandler*> m;
        m[nameOf<CreateFrameContentListAction>()] = new CreateFrameContentListActionHandler;
        m[nameOf<AddFrameContentListAction>()] = new AddFrameContentListActionHandler;
        m[nameOf<SetActiveTrackAndFrameIndexAction>()] = new SetActiveTrackAndFrameActionHandler;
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
