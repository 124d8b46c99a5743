#pragma once

// Putting one folder in another's place with two moves, in a way that never
// loses the folder being replaced: before the first move a note beside the
// parked folder names where it came from, so a folder stranded by a swap
// that broke off (both moves failed, or the process died in between) is
// found and put back by recoverFolderSwaps.

#include <QString>

#include <functional>

enum class FolderSwapStep {
    WriteNote,       // the note naming the target
    MoveTargetAside, // the target to the parked name
    MoveSourceIn,    // the source to the target's place
    MoveTargetBack,  // after a failed MoveSourceIn
    DeleteOld,       // the parked old target, after a finished swap
};

enum class FolderSwapFault {
    None, // the step runs
    Fail, // the step fails as it can for real
    Die,  // the swap stops before the step, as if the process had died
};

// Test seam: asked before each step.
using FolderSwapProbe = std::function<FolderSwapFault(FolderSwapStep step)>;

// Moves target to "swap_<ms since the epoch>" in the parent folder of
// source, source into target's place, then deletes the parked folder. True
// when source now stands at target. On false target is in its place as it
// was, unless moving it back failed too: then it stays parked under its
// note until recoverFolderSwaps runs.
bool replaceFolder(const QString& source, const QString& target, const FolderSwapProbe& probe = {});

// Settles what swaps left in `folder`: a parked folder whose target is
// missing goes back there; the parked old target of a finished swap is
// deleted; a parked folder whose target exists although the swap did not
// finish is kept, with a warning. Returns the number of folders put back.
int recoverFolderSwaps(const QString& folder);
