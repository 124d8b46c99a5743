// The branches of replayed edits for fills and gradients, canvas size and flips, background and paper, selections.
#include "ReplayBranch.h"

namespace orv::replay {

void addFillCanvasBranches(ReplayHandlers&) {}

} // namespace orv::replay
