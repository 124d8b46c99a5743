#include "HistoryEntry.h"

namespace orv::action {

void CanvasHistory::clearLists()
{
    undoList.clear();
    redoList.clear();
    notUndoList.clear();
    visibleCount = 0;
}

} // namespace orv::action
