// The branches of replayed edits for animation frames and tracks, audio, and the view records.
#include "ReplayBranch.h"

namespace orv::replay {

void addTimelineViewBranches(ReplayHandlers&) {}

} // namespace orv::replay
