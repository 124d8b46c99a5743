#include "ActionManager.h"

#include "ActionFragment.h"
#include "AutoSaveManager.h"
#include "ComposeHead.h"
#include "IOrvAudioTrackSlice.h"
#include "ManagerLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "UndoDataFiles.h"
#include "AudioTrackSlice.pb.h"
#include "common/FileHelper.h"

#include <QDir>

#include <algorithm>

Q_LOGGING_CATEGORY(lcOrvUndo, "orv.undo")

ActionManager::ActionManager(PaintContext* context)
    : unSavedActionCount(std::make_shared<std::atomic<int32_t>>(0))
    , paintContext(context)
{
}

ActionManager::~ActionManager()
{
    for (DelayGroup* group : delayGroups)
        delete group;
}

AutoSaveManager* ActionManager::autoSave() const
{
    return paintContext ? paintContext->autoSaveManager : nullptr;
}

void ActionManager::notifyUndoRedoChanged()
{
    if (onUndoRedoChanged)
        onUndoRedoChanged();
}

int32_t ActionManager::nextActionNumber()
{
    const int32_t n = actionNumber.fetch_add(1) + 1;
    if (n == 1)
        emptyUndoFolderForNewSession();
    return n;
}

void ActionManager::emptyUndoFolderForNewSession()
{
    AutoSaveManager* saver = autoSave();
    if (!saver)
        return;
    const QString dir = saver->undoDataDir();
    if (!orv::undo::isDraftUndoDir(dir))
        return;
    // Posted before the first write of the session, so it runs before it.
    saver->executeRunnable([dir] {
        if (!FileHelper::isDirExists(dir))
            return;
        FileHelper::emptyFolder(dir);
        orv::undo::setUndoCacheBytes(0);
    });
}

KeyActionLists* ActionManager::listsOf(int32_t key)
{
    const auto it = keys.find(key);
    return it == keys.end() ? nullptr : &it->second;
}

const KeyActionLists* ActionManager::listsOf(int32_t key) const
{
    const auto it = keys.find(key);
    return it == keys.end() ? nullptr : &it->second;
}

void ActionManager::ensureCanvasKey(int32_t key)
{
    keys.try_emplace(key);
}

void ActionManager::addActionFragment(int32_t key, ActionFragment* fragment, bool undoable, bool countTransfer)
{
    if (!fragment)
        return;
    if (!delayGroups.empty() && delayGroups.back()) {
        fragment->isDelayAction = true;
        delayGroups.back()->push_back({key, fragment, undoable, countTransfer});
        return;
    }
    if (undoable)
        modified = true;
    fragment->hidden = hideNewFragments;
    fragment->isDelayAction = false;
    if (takeReplayMarker)
        takeReplayMarker();
    KeyActionLists* lists = listsOf(key);
    if (!lists) {
        // The edit is applied but can be neither undone nor replayed.
        qCWarning(lcOrvUndo) << "ActionManager::addActionFragment no lists for key" << key << "fragment"
                             << fragment->number << "dropped";
        skipHidePredecessors = false;
        return;
    }
    if (undoable && !suspendUndo) {
        lists->visibleCount -= lists->visibleIn(lists->redo);
        clearCacheFiles(lists->redo);
        lists->pushUndo(fragment);
        notifyUndoRedoChanged();
    } else if (fragment->redoUndoType == 0) {
        removeFragment(lists->notUndoable, fragment);
        lists->notUndoable.push_back(fragment);
    }
    removeFragment(lists->all, fragment);
    lists->all.push_back(fragment);
    if (!fragment->hidden && !skipHidePredecessors && undoable)
        hidePredecessors(*lists, fragment);
    skipHidePredecessors = false;
}

void ActionManager::hidePredecessors(KeyActionLists& lists, ActionFragment* head)
{
    int32_t n = head->getRealActionCount();
    if (n <= 0)
        return;
    const auto at = std::find(lists.undo.begin(), lists.undo.end(), head);
    if (at == lists.undo.end())
        return; // filed as not undoable: nothing sits below it
    int64_t index = int64_t(at - lists.undo.begin()) - 1;
    int64_t expected = int64_t(head->number) - 1;
    int32_t hiddenCount = 0;
    while (index >= 0 && hiddenCount < n) {
        ActionFragment* f = lists.undo[size_t(index)];
        if (f->number == expected) {
            if (f->hidden)
                break;
            f->hidden = true;
            --lists.visibleCount;
            ++hiddenCount;
            --index;
        } else {
            --n; // that member was filed elsewhere
        }
        --expected;
    }
}

ActionFragment* ActionManager::addAction(int32_t key, const google::protobuf::Any* packed, const OrvRect* rect,
                                         bool countTransfer)
{
    auto copy = packed ? std::make_unique<google::protobuf::Any>(*packed) : nullptr;
    auto* fragment = new ActionFragment(rect, nextActionNumber(), std::move(copy));
    addActionFragment(key, fragment, true, countTransfer);
    return fragment;
}

ActionFragment* ActionManager::addPackedAction(int32_t key, int32_t userId, int32_t frameId,
                                               const google::protobuf::Message& message, const OrvRect* rect,
                                               bool countTransfer)
{
    auto packed = packActionToAny(message, true, {userId, key, frameId});
    auto* fragment = new ActionFragment(rect, nextActionNumber(), std::move(packed));
    addActionFragment(key, fragment, true, countTransfer);
    return fragment;
}

ActionFragment* ActionManager::addAudioAction(const AudioDataPC& data)
{
    // The fragment carries the user id of the engine, which must exist.
    PaintEngine::getInstance();
    const int32_t key = paintContext && paintContext->params ? paintContext->params->canvasKey : 0;
    auto* fragment = new ActionFragment(nullptr, nextActionNumber(), packActionToAny(data, false, {}));
    addActionFragment(key, fragment, true, false);
    return fragment;
}

ActionFragment* ActionManager::addLiquefyAction(const google::protobuf::Message& message, const OrvRect* rect)
{
    auto* fragment = new ActionFragment(rect, nextActionNumber(), packActionToAny(message, false, {}));
    pushLiquefyFragment(fragment, true);
    return fragment;
}

void ActionManager::pushLiquefyFragment(ActionFragment* fragment, bool undoable)
{
    if (!undoable) {
        liquefyRecords.push_back(fragment);
        return;
    }
    clearCacheFiles(liquefyRedo);
    liquefyUndo.push_back(fragment);
    if (onLiquefyChanged)
        onLiquefyChanged();
    notifyUndoRedoChanged();
}

ActionFragment* ActionManager::addFilterDrawAction(const google::protobuf::Message& message, const OrvRect* rect)
{
    auto* fragment = new ActionFragment(rect, nextActionNumber(), packActionToAny(message, false, {}));
    clearCacheFiles(filterDrawRedo);
    filterDrawUndo.push_back(fragment);
    if (onFilterDrawChanged)
        onFilterDrawChanged();
    notifyUndoRedoChanged();
    return fragment;
}

void ActionManager::beginCompose(int32_t key)
{
    hideNewFragments = true;
    ensureCanvasKey(key);
    composeBeginUndoSize = int32_t(keys[key].undo.size());
}

void ActionManager::endFailedCompose(int32_t key, int32_t userId, ComposeActionType type)
{
    const KeyActionLists* lists = listsOf(key);
    const int now = lists ? int(lists->undo.size()) : 0;
    if (now > composeBeginUndoSize) {
        endCompose(key, userId, type, 0, true);
        return;
    }
    hideNewFragments = false;
    composeBeginUndoSize = -1;
}

ActionFragment* ActionManager::endCompose(int32_t key, int32_t userId, ComposeActionType type, int32_t extraCount,
                                          bool undoable)
{
    hideNewFragments = false;
    if (composeBeginUndoSize == -1)
        return nullptr;
    skipHidePredecessors = true;
    const KeyActionLists* lists = listsOf(key);
    orv::action::ComposeHeadParams head;
    head.type = type;
    head.openUndoLength = composeBeginUndoSize;
    head.closeUndoLength = lists ? int(lists->undo.size()) : 0;
    head.correction = extraCount;
    head.userId = userId;
    head.key = key;
    auto* fragment = new ActionFragment(nullptr, nextActionNumber(), orv::action::packComposeHead(head));
    const int openLength = composeBeginUndoSize;
    addActionFragment(key, fragment, undoable, false);
    // Members filed just before the opening were shown as steps of their
    // own; they now belong to this one.
    if (KeyActionLists* own = listsOf(key); own && extraCount > 0) {
        for (int i = std::max(0, openLength - extraCount); i < openLength && i < int(own->undo.size()); ++i) {
            ActionFragment* f = own->undo[size_t(i)];
            if (!f->hidden) {
                f->hidden = true;
                --own->visibleCount;
            }
        }
        notifyUndoRedoChanged();
    }
    return fragment;
}

void ActionManager::setDelayGroupOpen(bool open)
{
    if (open)
        delayGroups.push_back(new DelayGroup);
    else if (!delayGroups.empty())
        delayGroups.pop_back();
}

DelayGroup* ActionManager::topDelayGroup() const
{
    return delayGroups.empty() ? nullptr : delayGroups.back();
}

void ActionManager::commitDelayGroup(DelayGroup* group, bool renumber)
{
    if (!group)
        return;
    for (const DelayedAction& entry : *group) {
        if (renumber)
            entry.fragment->renumber(nextActionNumber());
        addActionFragment(entry.key, entry.fragment, true, entry.countTransfer);
    }
    delete group;
}

ActionFragment* ActionManager::popUndo(int32_t key)
{
    KeyActionLists* lists = listsOf(key);
    if (!lists || lists->undo.empty())
        return nullptr;
    ActionFragment* fragment = lists->undo.back();
    const int index = int(lists->undo.size()) - 1;
    lists->removeFromUndo(fragment);
    fragment->moveComposeMembersToRedo(*lists, index);
    lists->pushRedo(fragment);
    notifyUndoRedoChanged();
    modified = true;
    return fragment;
}

ActionFragment* ActionManager::popRedo(int32_t key)
{
    KeyActionLists* lists = listsOf(key);
    if (!lists || lists->redo.empty())
        return nullptr;
    ActionFragment* fragment = lists->redo.back();
    lists->removeFromRedo(fragment);
    fragment->moveComposeMembersToUndo(*lists);
    lists->pushUndo(fragment);
    notifyUndoRedoChanged();
    modified = true;
    return fragment;
}

ActionFragment* ActionManager::popTool(std::vector<ActionFragment*>& from, std::vector<ActionFragment*>& to,
                                       const std::function<void()>& changed)
{
    if (from.empty())
        return nullptr;
    ActionFragment* fragment = from.back();
    from.pop_back();
    to.push_back(fragment);
    if (changed)
        changed();
    notifyUndoRedoChanged();
    return fragment;
}

ActionFragment* ActionManager::popLiquefyUndo()
{
    return popTool(liquefyUndo, liquefyRedo, onLiquefyChanged);
}

ActionFragment* ActionManager::popLiquefyRedo()
{
    return popTool(liquefyRedo, liquefyUndo, onLiquefyChanged);
}

ActionFragment* ActionManager::popFilterDrawUndo()
{
    return popTool(filterDrawUndo, filterDrawRedo, onFilterDrawChanged);
}

ActionFragment* ActionManager::popFilterDrawRedo()
{
    return popTool(filterDrawRedo, filterDrawUndo, onFilterDrawChanged);
}

bool ActionManager::canUndo(int32_t key) const
{
    const KeyActionLists* lists = listsOf(key);
    return lists && !lists->undo.empty() && !lists->undo.back()->hasDelete;
}

bool ActionManager::canRedo(int32_t key) const
{
    const KeyActionLists* lists = listsOf(key);
    return lists && !lists->redo.empty();
}

bool ActionManager::canLiquefyUndo() const
{
    return !liquefyUndo.empty() && !liquefyUndo.back()->hasDelete;
}

bool ActionManager::canLiquefyRedo() const
{
    return !liquefyRedo.empty();
}

bool ActionManager::canFilterDrawUndo() const
{
    return !filterDrawUndo.empty() && !filterDrawUndo.back()->hasDelete;
}

bool ActionManager::canFilterDrawRedo() const
{
    return !filterDrawRedo.empty();
}

int32_t ActionManager::getLastActionNumber() const
{
    int32_t last = 0;
    for (const auto& [key, lists] : keys) {
        if (!lists.all.empty())
            last = std::max(last, lists.all.back()->number);
    }
    return last;
}

void ActionManager::clearCacheFiles(std::vector<ActionFragment*>& fragments)
{
    releaseFragments(fragments, true);
}

void ActionManager::releaseFragments(std::vector<ActionFragment*>& fragments, bool deleteFiles)
{
    std::vector<ActionFragment*> taken;
    taken.swap(fragments);
    AutoSaveManager* saver = autoSave();
    if (taken.empty() || !saver || keepDataFiles)
        return;
    // Names are taken now: the job must not read fragments, which may be
    // freed with the paint context before the IO thread gets to it.
    QStringList names;
    for (const ActionFragment* fragment : taken)
        names << orv::undo::dataFileNamesOf(*fragment);
    const QString dir = saver->undoDataDir();
    if (dir.isEmpty())
        return; // no draft folder yet, so no file was written
    // Nothing reads these steps' data again; cached entries would otherwise
    // stay for good when their write failed.
    QStringList paths;
    for (const QString& name : names)
        paths << QDir(dir).filePath(name);
    saver->dropPaintData(paths);
    if (deleteFiles)
        saver->executeRunnable([dir, names] { orv::undo::deleteDataFiles(dir, names); });
}

void ActionManager::clearLiquefy()
{
    clearCacheFiles(liquefyRedo);
    clearCacheFiles(liquefyUndo);
    liquefyRecords.clear();
}

void ActionManager::clearFilterDraw()
{
    clearCacheFiles(filterDrawRedo);
    clearCacheFiles(filterDrawUndo);
    filterDrawRecords.clear();
}

void ActionManager::clearAllWithFiles()
{
    for (auto& [key, lists] : keys) {
        clearCacheFiles(lists.redo);
        clearCacheFiles(lists.undo);
        lists.notUndoable.clear();
        lists.visibleCount = 0;
    }
    clearLiquefy();
    clearFilterDraw();
}

void ActionManager::forgetAllKeepingFiles()
{
    for (auto& [key, lists] : keys) {
        releaseFragments(lists.redo, false);
        releaseFragments(lists.undo, false);
        lists.notUndoable.clear();
        lists.visibleCount = 0;
    }
    releaseFragments(liquefyRedo, false);
    releaseFragments(liquefyUndo, false);
    liquefyRecords.clear();
    releaseFragments(filterDrawRedo, false);
    releaseFragments(filterDrawUndo, false);
    filterDrawRecords.clear();
    notifyUndoRedoChanged();
}

void ActionManager::reset()
{
    for (auto& [key, lists] : keys) {
        lists.undo.clear();
        lists.redo.clear();
        lists.notUndoable.clear();
        lists.all.clear();
        lists.visibleCount = 0;
    }
    liquefyRecords.clear();
    liquefyUndo.clear();
    liquefyRedo.clear();
    filterDrawRecords.clear();
    filterDrawUndo.clear();
    filterDrawRedo.clear();
}

namespace {

void fillAudioSliceModels(PaintContext* context, const ActionManager::AudioSliceWalk& slices,
                          google::protobuf::RepeatedPtrField<AudioTrackSliceModel>* out)
{
    std::unique_lock<std::recursive_mutex> lock;
    if (context)
        lock = std::unique_lock<std::recursive_mutex>(context->audioMutex);
    slices([out](IOrvAudioTrackSlice* s) {
        if (s)
            writeAudioSliceModel(s, out->Add());
    });
}

} // namespace

void ActionManager::fillOldAudioSlices(AudioDataPC* data)
{
    if (data && audioSlices)
        fillAudioSliceModels(paintContext, audioSlices, data->mutable_oldaudiotracksliceinfos());
}

void ActionManager::fillNewAudioSlices(AudioDataPC* data)
{
    if (data && audioSlices)
        fillAudioSliceModels(paintContext, audioSlices, data->mutable_newaudiotracksliceinfos());
}

void writeAudioSliceModel(IOrvAudioTrackSlice* s, AudioTrackSliceModel* m)
{
    if (!s || !m)
        return;
    m->set_uid(s->getUid().toStdString());
    m->set_volume(s->getVolume());
    m->set_audioname(s->getAudioName().toStdString());
    m->set_audiofilename(s->getAudioFileName().toStdString());
    m->set_starttime(s->getStartTime());
    m->set_audiostarttime(s->getAudioStartTime());
    m->set_duration(s->getDuration());
    m->set_trackindex(s->getTrackIndex());
    m->set_isdel(s->isDel());
}
