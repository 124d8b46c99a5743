// Undo and redo of the records about frame content lists.
#include "ActionCapture.h"
#include "ActionFragment.h"
#include "ActionManager.h"
#include "AnimAction.pb.h"
#include "AnimController.h"
#include "AnimUndoSupport.h"
#include "FrameContentList.h"
#include "LayersFrameContentList.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "Track.h"

#include <exception>

using namespace orv::animundo;

namespace {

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

} // namespace

void orv::animundo::addFrameContentHandlers(Registry& m)
{
    m[nameOf<CreateFrameContentListAction>()] = new CreateFrameContentListActionHandler;
    m[nameOf<AddFrameContentListAction>()] = new AddFrameContentListActionHandler;
}
