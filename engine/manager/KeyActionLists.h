#pragma once

#include <cstdint>
#include <vector>

class ActionFragment;

// The undo history of one canvas key. Plain pointers: fragments belong to
// their paint context's live set. The last element of undo and redo is the
// next step to undo or redo.
struct KeyActionLists {
    std::vector<ActionFragment*> undo;
    std::vector<ActionFragment*> redo;
    std::vector<ActionFragment*> notUndoable;
    std::vector<ActionFragment*> all;
    // Steps the user sees: fragments in undo and redo that are not hidden.
    int32_t visibleCount = 0;

    // Append unless present, counting a visible fragment.
    void pushUndo(ActionFragment* fragment);
    void pushRedo(ActionFragment* fragment);
    // Removes one occurrence, counting a visible fragment.
    void removeFromUndo(ActionFragment* fragment);
    void removeFromRedo(ActionFragment* fragment);
    int32_t visibleIn(const std::vector<ActionFragment*>& list) const;
    // Takes the oldest step out of undo as one fragment: hidden members of a
    // composed step, which sit right before their head, become the head's
    // sub-fragments (oldest first) and add their cacheSize to it. Null when
    // undo is empty.
    ActionFragment* takeOldestStep();
};

// Removes one occurrence; true when there was one.
bool removeFragment(std::vector<ActionFragment*>& list, ActionFragment* fragment);
bool containsFragment(const std::vector<ActionFragment*>& list, const ActionFragment* fragment);
