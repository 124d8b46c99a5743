// The branches of replayed edits for placements of images and layers, free transforms and deformations, liquify and filters.
#include "ReplayBranch.h"

namespace orv::replay {

void addPlacementBranches(ReplayHandlers&) {}

} // namespace orv::replay
