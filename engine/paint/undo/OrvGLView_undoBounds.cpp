// The bounds of the undo history: the oldest steps leave the undo list for
// the draft's permanent action list, and their data files go.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "UndoDataFiles.h"
#include "common/TaskQueueThread.h"

#include <QDir>

#include <mutex>

namespace {

// Undo-only parts of layer-structure records, which can be large and which
// replay never needs. True when the edit was one of those kinds (and slimmed).
template <class Record, class Slim>
bool slimAs(google::protobuf::Any& edit, Slim slim)
{
    if (!edit.Is<Record>())
        return false;
    Record record;
    if (!edit.UnpackTo(&record))
        return false; // kept as it came: replay reports a record it cannot read
    slim(record);
    edit.PackFrom(record);
    return true;
}

void slimMove(MoveItemsAction& m)
{
    m.clear_changedparent();
    m.clear_clipmasklayerinfos();
}

bool slimEdit(google::protobuf::Any& edit)
{
    return slimAs<MoveItemsAction>(edit, slimMove)
        || slimAs<ReleaseGroupAction>(edit, [](ReleaseGroupAction& r) { slimMove(*r.mutable_moveaction()); })
        || slimAs<MoveItemsToNewGroupAction>(edit,
                                             [](MoveItemsToNewGroupAction& r) { slimMove(*r.mutable_moveaction()); })
        || slimAs<MergeItemsAction>(edit, [](MergeItemsAction& r) {
               r.clear_groupandsubs();
               r.clear_deleteditems();
               r.clear_clipmasklayerinfos();
           })
        || slimAs<MergeItemsActionV2>(edit, [](MergeItemsActionV2& r) {
               r.clear_groupandsubs();
               r.clear_deleteditems();
               r.clear_clipmasklayerinfos();
           })
        || slimAs<DeleteItemsAction>(edit, [](DeleteItemsAction& r) {
               r.clear_groupandsubs();
               r.clear_deleteditems();
               r.clear_clipmasklayerinfo();
           })
        || slimAs<CopyGroupAction>(edit, [](CopyGroupAction& r) {
               r.clear_cannotredoinfos();
               for (CopyLayerAction& sub : *r.mutable_subitemcopyaction()) {
                   sub.clear_cannotredoinfos();
                   sub.clear_clipmasklayerinfos();
               }
           })
        || slimAs<UnlockLayerOrGroupAction>(edit, [](UnlockLayerOrGroupAction& r) { r.clear_modifyitemids(); })
        || slimAs<HideShowActionV2>(edit, [](HideShowActionV2& r) { r.clear_modifyitemids(); })
        || slimAs<GroupHideShowActionV2>(edit, [](GroupHideShowActionV2& r) { r.clear_modifyitemids(); });
}

} // namespace

void OrvGLView::commitActionToDraft(ActionFragment* fragment, DrawData* data)
{
    if (!fragment || !data)
        return;
    for (ActionFragment* sub : fragment->subActionFragments)
        commitActionToDraft(sub, data);
    if (!fragment->action)
        return;
    const google::protobuf::Any& packed = *fragment->action;
    if (packed.Is<PaintMsg>()) {
        PaintMsg envelope;
        if (envelope.ParseFromString(packed.value()) && envelope.has_msg()) {
            google::protobuf::Any edit = envelope.msg();
            if (slimEdit(edit)) {
                // The same envelope (key, user, frame) around the slim record.
                *envelope.mutable_msg() = std::move(edit);
                data->add_allactions()->PackFrom(envelope);
                return;
            }
        }
    } else {
        google::protobuf::Any edit = packed;
        if (slimEdit(edit)) {
            *data->add_allactions() = edit;
            return;
        }
    }
    *data->add_allactions() = packed;
}

void OrvGLView::freeRedoUndoCache(int canvasKey)
{
    ActionManager* manager = context ? context->actionManager : nullptr;
    KeyActionLists* lists = manager ? manager->listsOf(canvasKey) : nullptr;
    if (!lists)
        return;
    DraftEntity* draft = context->draft;
    // A replay drawing an animation draft must keep every step it may undo.
    if (replayPlaying && draft && draft->hasAnimData())
        return;
    const UndoBounds bounds = undoBounds;
    const int64_t bytes = orv::undo::undoCacheBytes();
    const bool overSteps = lists->visibleCount > bounds.maxVisibleSteps;
    if (!overSteps && bytes <= bounds.maxBytes)
        return;
    // The steps' actions must live on somewhere before their undo data goes.
    if (!draft) {
        qCInfo(lcOrvView) << "freeRedoUndoCache: no open draft, nothing evicted";
        return;
    }
    const int64_t excess = bytes - bounds.maxBytes; // no byte goal when not above
    int64_t freed = 0;
    std::vector<ActionFragment*> discarded;

    // The save reads the same record on this thread; the catalogue's
    // readers take this lock too.
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    DrawData* data = &draft->autoDrawData;
    auto evictOldest = [&]() -> bool {
        ActionFragment* step = lists->takeOldestStep();
        if (!step)
            return false;
        freed += step->cacheSize.load();
        discarded.push_back(step);
        // Not-undoable actions recorded before the step go first, keeping
        // the permanent list in recording order.
        while (!lists->notUndoable.empty() && lists->notUndoable.front()->number <= step->number) {
            ActionFragment* earlier = lists->notUndoable.front();
            if (earlier->action)
                *data->add_allactions() = *earlier->action;
            lists->notUndoable.erase(lists->notUndoable.begin());
        }
        commitActionToDraft(step, data);
        return true;
    };

    if (overSteps) {
        for (int i = 0; i < bounds.maxStepsPerPhase && !lists->undo.empty(); ++i) {
            if (!evictOldest() || lists->visibleCount <= bounds.maxVisibleSteps)
                break;
        }
    }
    // Liquefy steps stay listed; marked, they stop undo at them.
    for (ActionFragment* f : manager->liquefyUndo) {
        if (freed >= excess)
            break;
        if (f->hasDelete)
            continue;
        f->hasDelete = true;
        discarded.push_back(f);
        freed += f->cacheSize.load();
    }
    for (int i = 0; i < bounds.maxStepsPerPhase && !lists->undo.empty() && freed < excess; ++i) {
        if (!evictOldest())
            break;
    }

    // The all list keeps nothing older than what can still be undone or redone.
    bool hasBound = true;
    int32_t bound = 0;
    if (!lists->undo.empty())
        bound = lists->undo.front()->number;
    else if (!lists->redo.empty())
        bound = lists->redo.back()->number;
    else
        hasBound = false;
    if (hasBound) {
        auto keepFrom = lists->all.begin();
        while (keepFrom != lists->all.end() && (*keepFrom)->number < bound)
            ++keepFrom;
        lists->all.erase(lists->all.begin(), keepFrom);
    }

    if (discarded.empty())
        return;
    AutoSaveManager* saver = context->autoSaveManager;
    const QString dir = saver ? saver->undoDataDir() : orv::undo::getDraftUndoRedoDirPath(draft->getId());
    // Names are taken now: the fragments may be freed with the context
    // before the IO thread gets to the job.
    QStringList names;
    for (const ActionFragment* f : discarded)
        names << orv::undo::dataFileNamesOf(*f);
    if (saver && !dir.isEmpty()) {
        QStringList paths;
        for (const QString& name : names)
            paths << QDir(dir).filePath(name);
        saver->dropPaintData(paths);
    }
    qCInfo(lcOrvView) << "freeRedoUndoCache key" << canvasKey << "steps out" << discarded.size() << "bytes" << freed;
    if (dir.isEmpty() || !context->ioThread)
        return;
    context->ioThread->post([dir, names] { orv::undo::deleteDataFiles(dir, names); });
}
