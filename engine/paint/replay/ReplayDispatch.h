#pragma once

// The branches of a replayed action by its record kind, for every kind but
// strokes. Render thread.

#include "common/OrvGeometry.h"

#include <google/protobuf/any.pb.h>

#include <string_view>

class ReplayManager;
class DrawLine;

namespace orv::replay {

// Replays record (the unpacked edit of action, which is the envelope when
// there is one) when a branch knows its kind; the branch continues the
// replay itself. False for kinds without a branch.
bool replayRecordedEdit(ReplayManager& manager, google::protobuf::Any& action, const google::protobuf::Any& record);

// Records a replay passes over on purpose (an empty envelope): no log line
// when skipped.
bool isPassiveRecord(const google::protobuf::Any& record);

// The full message name a packed record names.
std::string_view recordName(const google::protobuf::Any& record);

// A selection made by the selection tool (a shape without a brush, a magic
// wand pick) laid down again by that tool's operation; the replay goes on.
// False for every other line.
bool replaySelectionToolLine(ReplayManager& manager, const DrawLine& line);

// The rectangle of a replayed inverted selection: at another scale than the
// recorded one it grows outward to whole pixels of the current scale and is
// kept inside the w x h selection layer (empty when outside); otherwise it
// is the recorded one.
OrvRect reverseSelectionRect(OrvRect rect, float currentScale, float recordScale, float w, float h);

} // namespace orv::replay
