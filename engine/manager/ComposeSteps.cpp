// Moving the members of a composed step along with its head.
#include "ActionFragment.h"
#include "ActionManager.h"
#include "ComposeAction.pb.h"

#include <algorithm>

namespace {

bool isComposeHead(const ActionFragment& fragment)
{
    if (!fragment.action)
        return false;
    return fragment.visitAction([](const google::protobuf::Any& packed) { return packed.Is<Action>(); });
}

// Takes the fragment with this number out of notUndoable, searching from
// its end; null when there is none.
ActionFragment* takeNotUndoable(KeyActionLists& lists, int64_t number)
{
    for (auto it = lists.notUndoable.rbegin(); it != lists.notUndoable.rend(); ++it) {
        if ((*it)->number == number) {
            ActionFragment* found = *it;
            lists.notUndoable.erase(std::next(it).base());
            return found;
        }
    }
    return nullptr;
}

struct Gathered {
    std::vector<ActionFragment*> members; // newest first
};

// Walks undo down from below the head by descending numbers, taking members
// from undo or, when filed there, from notUndoable.
Gathered gatherMembers(KeyActionLists& lists, const ActionFragment& head, int headIndex, bool stopAtMissing)
{
    Gathered out;
    int32_t count = head.getRealActionCount();
    int64_t expected = int64_t(head.number) - 1;
    int64_t position = int64_t(headIndex) - 1;
    int32_t taken = 0;
    // Numbers start at 1: below that nothing can be found any more.
    while (taken < count && expected > 0) {
        if (position < 0 || position >= int64_t(lists.undo.size()))
            return out;
        ActionFragment* candidate = lists.undo[size_t(position)];
        if (candidate->number == expected) {
            lists.removeFromUndo(candidate);
            out.members.push_back(candidate);
            ++taken;
            --position;
        } else if (ActionFragment* filed = takeNotUndoable(lists, expected)) {
            out.members.push_back(filed);
            --count;
        } else if (stopAtMissing) {
            return out;
        }
        --expected;
    }
    return out;
}

} // namespace

void ActionFragment::moveComposeMembersToRedo(KeyActionLists& lists, int headIndex)
{
    if (!isComposeHead(*this))
        return;
    // Members gathered before the walk left the list still go to redo with
    // the head, so no step drops out of both lists.
    Gathered gathered = gatherMembers(lists, *this, headIndex, false);
    for (ActionFragment* member : gathered.members) {
        member->hidden = true;
        lists.pushRedo(member);
    }
    subActionFragments = gathered.members;
}

void ActionFragment::moveComposeMembersToUndo(KeyActionLists& lists)
{
    if (!isComposeHead(*this))
        return;
    std::vector<ActionFragment*> members; // oldest first
    for (int32_t i = 0; i < getRealActionCount() && !lists.redo.empty(); ++i) {
        ActionFragment* member = lists.redo.back();
        lists.removeFromRedo(member);
        lists.pushUndo(member);
        members.push_back(member);
    }
    subActionFragments = members;
}

ActionFragment* ActionManager::takeLastComposed(int32_t key)
{
    KeyActionLists* lists = listsOf(key);
    if (!lists || lists->undo.empty())
        return nullptr;
    ActionFragment* head = lists->undo.back();
    const int index = int(lists->undo.size()) - 1;
    lists->removeFromUndo(head);
    if (isComposeHead(*head))
        head->subActionFragments = gatherMembers(*lists, *head, index, true).members;
    return head;
}
