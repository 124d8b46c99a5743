#pragma once

#include "ActionKind.h"
#include "ComposeAction.pb.h"
#include "KeyActionLists.h"
#include "OrvGeometry.h"

#include <google/protobuf/any.pb.h>

#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

class ActionFragment;
class AudioDataPC;
class AudioTrackSliceModel;
class IOrvAudioTrackSlice;
class AutoSaveManager;
class ActionFragmentProtoUndoRedo4Reopen;
class DrawData;
class PaintContext;

namespace google::protobuf {
class Message;
}

// Packs an edit record for filing; with wrap inside a PaintMsg envelope.
using orv::action::packActionToAny;

// One entry of an open delay group.
struct DelayedAction {
    int32_t key = 0;
    ActionFragment* fragment = nullptr;
    bool undoable = true;
    bool countTransfer = false;
};
using DelayGroup = std::vector<DelayedAction>;

// The undo history of one paint context: per canvas key the undo, redo,
// not-undoable and all lists, plus the liquefy and filter-draw stacks. It
// numbers fragments, groups them into composed steps, holds them back in
// delay groups and has the undo data files of discarded steps deleted on
// the IO thread. Render thread only, except where a member says otherwise.
// It never frees a fragment.
class ActionManager {
public:
    explicit ActionManager(PaintContext* context);
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // --- Recording ---
    void addActionFragment(int32_t key, ActionFragment* fragment, bool undoable, bool countTransfer);
    ActionFragment* addAction(int32_t key, const google::protobuf::Any* packed, const OrvRect* rect,
                              bool countTransfer);
    ActionFragment* addPackedAction(int32_t key, int32_t userId, int32_t frameId,
                                    const google::protobuf::Message& message, const OrvRect* rect,
                                    bool countTransfer);
    ActionFragment* addLiquefyAction(const google::protobuf::Message& message, const OrvRect* rect);
    void pushLiquefyFragment(ActionFragment* fragment, bool undoable);
    ActionFragment* addFilterDrawAction(const google::protobuf::Message& message, const OrvRect* rect);
    // A snapshot pair of the audio slices, packed bare and filed undoable
    // under the current canvas key.
    ActionFragment* addAudioAction(const AudioDataPC& data);
    void ensureCanvasKey(int32_t key);
    // The next action number. The first number of a session empties the
    // draft's undo data folder first (on the IO thread, ahead of any write),
    // so that files of an earlier session can never pass for new steps.
    int32_t nextActionNumber();

    // --- Composed steps ---
    void beginCompose(int32_t key);
    ActionFragment* endCompose(int32_t key, int32_t userId, ComposeActionType type, int32_t extraCount,
                               bool undoable);
    // Ends a composed step that failed part-way: what it filed stays one
    // undo step; when it filed nothing, no empty step is left behind.
    void endFailedCompose(int32_t key, int32_t userId, ComposeActionType type);

    // --- Delay groups ---
    void setDelayGroupOpen(bool open);
    // The innermost open group; null when none is open.
    DelayGroup* topDelayGroup() const;
    // Files every entry as undoable, renumbered when asked, then frees the group.
    void commitDelayGroup(DelayGroup* group, bool renumber);

    // --- Popping; each returns the moved fragment or null ---
    ActionFragment* popUndo(int32_t key);
    ActionFragment* popRedo(int32_t key);
    ActionFragment* popLiquefyUndo();
    ActionFragment* popLiquefyRedo();
    ActionFragment* popFilterDrawUndo();
    ActionFragment* popFilterDrawRedo();
    ActionFragment* takeLastComposed(int32_t key);

    // --- Queries ---
    bool canUndo(int32_t key) const;
    bool canRedo(int32_t key) const;
    bool canLiquefyUndo() const;
    bool canLiquefyRedo() const;
    bool canFilterDrawUndo() const;
    bool canFilterDrawRedo() const;
    int32_t getLastActionNumber() const;
    KeyActionLists* listsOf(int32_t key);
    const KeyActionLists* listsOf(int32_t key) const;

    // --- Undo history kept with the draft (ActionManagerReopen.cpp) ---
    // Writes the key's lists into record; nothing when the key has none.
    void saveUndoRedo4Reopen(int32_t key, ActionFragmentProtoUndoRedo4Reopen* record);
    // Rebuilds the key's lists from the record kept in data, checked against
    // the draft's undo folder; IO thread, while the draft opens.
    void restoreUndoRedo4Reopen(int32_t key, DrawData* data);

    // --- Audio slice snapshots ---
    // The view hands over its slice list once; the second list is unused.
    // The slices are read through their interface: the view's slice class
    // is known only where the list is handed over.
    template <class Slice>
    void setAudioSliceLists(QList<Slice*>* slices, std::common_type_t<QList<Slice*>*> unused);
    // Append one record per listed slice, in list order; nothing before the
    // list was set. Taken before and after an audio edit.
    void fillOldAudioSlices(AudioDataPC* data);
    void fillNewAudioSlices(AudioDataPC* data);

    // --- Clearing ---
    // Empties the list and has its fragments' data files deleted by one IO
    // job (dropped, files kept, when the auto-save manager has stopped).
    void clearCacheFiles(std::vector<ActionFragment*>& fragments);
    // Empties the list and forgets its fragments' cached data; deleteFiles:
    // also has their files deleted as clearCacheFiles does.
    void releaseFragments(std::vector<ActionFragment*>& fragments, bool deleteFiles);
    void clearLiquefy();
    void clearFilterDraw();
    void clearAllWithFiles();
    // Empties the lists as clearAllWithFiles does but leaves the data files
    // on disk (their folder is kept aside by the caller), and tells the
    // view that nothing is left to undo.
    void forgetAllKeepingFiles();
    // Empties every list; deletes no file. IO jobs still pending keep
    // their count in unSavedActionCount and lower it when they end.
    void reset();

    // Jobs posted through the auto-save manager and not ended yet; undo and
    // redo refuse while it is above 0. Shared with the jobs themselves.
    const std::shared_ptr<std::atomic<int32_t>> unSavedActionCount;
    PaintContext* const paintContext;
    bool suspendUndo = false;
    bool modified = false;
    int32_t composeBeginUndoSize = -1;
    bool hideNewFragments = false;
    bool skipHidePredecessors = false;
    std::map<int32_t, KeyActionLists> keys;
    std::list<DelayGroup*> delayGroups;
    std::vector<ActionFragment*> liquefyRecords;
    std::vector<ActionFragment*> liquefyUndo;
    std::vector<ActionFragment*> liquefyRedo;
    std::vector<ActionFragment*> filterDrawRecords;
    std::vector<ActionFragment*> filterDrawUndo;
    std::vector<ActionFragment*> filterDrawRedo;
    std::function<void()> onLiquefyChanged;
    std::function<void()> onFilterDrawChanged;
    // Seams to the canvas view and the draft, installed by them: the view's
    // undo/redo state notice, and taking the draft's replay marker (drops
    // the first otherReplayActions entry once after a replay set it).
    std::function<void()> onUndoRedoChanged;
    std::function<void()> takeReplayMarker;
    std::atomic<int32_t> actionNumber{0};
    // Steps that leave the history keep their undo data files: a replay's
    // kept states may list them again.
    bool keepDataFiles = false;
    ActionFragment* lastClosedOpacityFragment = nullptr;
    // Walks the view's slice list (guarded by the context's audio mutex) in
    // order; empty until the list is handed over.
    using AudioSliceWalk = std::function<void(const std::function<void(IOrvAudioTrackSlice*)>&)>;
    AudioSliceWalk audioSlices;

private:
    AutoSaveManager* autoSave() const;
    void notifyUndoRedoChanged();
    void hidePredecessors(KeyActionLists& lists, ActionFragment* head);
    ActionFragment* popTool(std::vector<ActionFragment*>& from, std::vector<ActionFragment*>& to,
                            const std::function<void()>& changed);
    void emptyUndoFolderForNewSession();
};

// A slice's stored form, as snapshots, saves and "audio.dat" hold it.
void writeAudioSliceModel(IOrvAudioTrackSlice* slice, AudioTrackSliceModel* out);

template <class Slice>
void ActionManager::setAudioSliceLists(QList<Slice*>* slices, std::common_type_t<QList<Slice*>*>)
{
    audioSlices = nullptr;
    if (slices) {
        audioSlices = [slices](const std::function<void(IOrvAudioTrackSlice*)>& each) {
            for (Slice* slice : *slices)
                each(slice);
        };
    }
}
