#pragma once

#include "HistoryEntry.h"

#include <QString>

#include <cstdint>

class DrawData;

// Rebuilding a canvas's undo history from the draft it was saved with.
namespace orv::action {

struct RestoreParams {
    DrawData* draft = nullptr;        // the opened draft; the fallback edits its action lists
    QString undoCacheDir;             // absolute path of the draft's undo cache folder
    CanvasHistory* history = nullptr; // the canvas's lists; null when the canvas has none
};

struct RestoreResult {
    enum class Outcome {
        NoStoredHistory,  // the draft kept no history: the history starts empty
        Restored,
        FellBack,         // the stored history was dropped; its edits stay in allActions
    };
    Outcome outcome = Outcome::NoStoredHistory;
    int64_t cacheBytes = 0;  // the engine's new undo cache byte total
    bool canUndo = false;
    bool canRedo = false;
    QString reason;          // why the stored history was dropped
};

// Restores the history kept in the draft's afUndoRedo4Reopen. Members of a
// composed edit are the entries right before their head in the same list,
// one per counted member, whatever their numbers. Data files that no entry
// names are deleted; when the remaining files do not add up to the entries'
// cache sizes, or a stored entry is unusable, the history is dropped: the
// draft's redoUndoActions move to allActions and the undo cache folder is
// deleted. Only the given folder is ever touched, and nothing is deleted
// when it is not an absolute path.
RestoreResult restoreForReopen(const RestoreParams& params);

} // namespace orv::action
