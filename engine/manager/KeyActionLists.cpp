#include "KeyActionLists.h"

#include "ActionFragment.h"

#include <algorithm>

bool removeFragment(std::vector<ActionFragment*>& list, ActionFragment* fragment)
{
    const auto it = std::find(list.begin(), list.end(), fragment);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

bool containsFragment(const std::vector<ActionFragment*>& list, const ActionFragment* fragment)
{
    return std::find(list.begin(), list.end(), fragment) != list.end();
}

void KeyActionLists::pushUndo(ActionFragment* fragment)
{
    if (containsFragment(undo, fragment))
        return;
    undo.push_back(fragment);
    if (!fragment->hidden)
        ++visibleCount;
}

void KeyActionLists::pushRedo(ActionFragment* fragment)
{
    if (containsFragment(redo, fragment))
        return;
    redo.push_back(fragment);
    if (!fragment->hidden)
        ++visibleCount;
}

void KeyActionLists::removeFromUndo(ActionFragment* fragment)
{
    if (removeFragment(undo, fragment) && !fragment->hidden)
        --visibleCount;
}

void KeyActionLists::removeFromRedo(ActionFragment* fragment)
{
    if (removeFragment(redo, fragment) && !fragment->hidden)
        --visibleCount;
}

int32_t KeyActionLists::visibleIn(const std::vector<ActionFragment*>& list) const
{
    return int32_t(std::count_if(list.begin(), list.end(), [](const ActionFragment* f) { return !f->hidden; }));
}

ActionFragment* KeyActionLists::takeOldestStep()
{
    if (undo.empty())
        return nullptr;
    auto takeFront = [this] {
        ActionFragment* f = undo.front();
        undo.erase(undo.begin());
        if (!f->hidden)
            --visibleCount;
        return f;
    };
    ActionFragment* step = takeFront();
    std::vector<ActionFragment*> members;
    int64_t memberBytes = 0;
    while (step->hidden && !undo.empty()) {
        members.push_back(step);
        memberBytes += step->cacheSize.load();
        step = takeFront();
    }
    if (!members.empty()) {
        step->subActionFragments.insert(step->subActionFragments.end(), members.begin(), members.end());
        step->cacheSize.fetch_add(memberBytes);
    }
    return step;
}
