// Undo and redo of the records about tracks, their attributes, empty
// positions and the active frame.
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

} // namespace

void orv::animundo::addTrackHandlers(Registry& m)
{
    m[nameOf<SetActiveTrackAndFrameIndexAction>()] = new SetActiveTrackAndFrameActionHandler;
}
