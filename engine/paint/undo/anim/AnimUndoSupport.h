#pragma once

// Shared by the timeline record handlers.

#include "AnimUndoHandlers.h"

#include <google/protobuf/message.h>

#include <map>
#include <string>

class AnimController;
class OrvGLView;

namespace orv::animundo {

using Registry = std::map<std::string, UnReDoActionHandler*>;

OrvGLView* viewOf(PaintContext* context);
// The draft's timeline, or null (a handler then does nothing).
AnimController* timelineOf(PaintContext* context);
int engineUserId();
// Stores the refreshed record in the fragment, in its envelope.
void writeBack(const google::protobuf::Message& record, int canvasKey, ActionFragment* fragment);

inline QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

template <class Record>
std::string nameOf()
{
    return Record::descriptor()->name();
}

// The one instance of a handler, alive until the process ends.
template <class Handler>
UnReDoActionHandler* instanceOf()
{
    static Handler handler;
    return &handler;
}

// Each family adds its handlers under their record names.
void addTrackHandlers(Registry& registry);
void addFrameContentHandlers(Registry& registry);

} // namespace orv::animundo
