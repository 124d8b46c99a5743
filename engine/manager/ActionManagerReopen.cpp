#include "ActionManager.h"

#include "ActionFragment.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "HistoryRecord.h"
#include "HistoryRestore.h"
#include "ManagerLog.h"
#include "PaintContext.h"
#include "UndoCacheFolders.h"
#include "UndoDataFiles.h"

#include <QDir>

// The stored form and the checks against the undo folder live with the
// schema-level history (HistoryRecord, HistoryRestore); this side only moves
// fragments into and out of that form, so both use one algorithm.

namespace {

void appendEntries(const std::vector<ActionFragment*>& list, std::deque<orv::action::HistoryEntry>* out)
{
    for (const ActionFragment* f : list) {
        if (f)
            out->push_back(f->toEntry());
    }
}

void buildFragments(const std::deque<orv::action::HistoryEntry>& entries, PaintContext* owner,
                    std::vector<ActionFragment*>* out)
{
    out->clear();
    out->reserve(entries.size());
    for (const orv::action::HistoryEntry& e : entries)
        out->push_back(ActionFragment::fromEntry(e, owner));
}

} // namespace

void ActionManager::saveUndoRedo4Reopen(int32_t key, ActionFragmentProtoUndoRedo4Reopen* record)
{
    const KeyActionLists* lists = listsOf(key);
    if (!lists || !record)
        return;
    orv::action::CanvasHistory history;
    history.actionIndex = actionNumber.load();
    appendEntries(lists->undo, &history.undoList);
    appendEntries(lists->redo, &history.redoList);
    appendEntries(lists->notUndoable, &history.notUndoList);
    orv::action::saveForReopen(&history, record);
}

void ActionManager::restoreUndoRedo4Reopen(int32_t key, DrawData* data)
{
    if (!data)
        return;
    // The draft's folder, never created here; only a folder directly inside
    // the undo root may be deleted, so anything else is passed on as none.
    QString dir;
    if (paintContext && paintContext->draft)
        dir = orv::undo::getDraftUndoRedoDirPath(paintContext->draft);
    if (dir.isEmpty()) {
        if (AutoSaveManager* saver = autoSave())
            dir = saver->undoDataDir();
    }
    if (!orv::undo::isDraftUndoDir(dir))
        dir.clear();

    KeyActionLists* lists = listsOf(key);
    orv::action::CanvasHistory history;
    orv::action::RestoreParams params;
    params.draft = data;
    params.undoCacheDir = dir;
    params.history = lists ? &history : nullptr;
    const orv::action::RestoreResult result = orv::action::restoreForReopen(params);

    if (result.outcome != orv::action::RestoreResult::Outcome::Restored) {
        if (lists && result.outcome == orv::action::RestoreResult::Outcome::FellBack) {
            lists->undo.clear();
            lists->redo.clear();
            lists->notUndoable.clear();
            lists->visibleCount = 0;
        }
        orv::undo::setUndoCacheBytes(0);
        return;
    }

    buildFragments(history.undoList, paintContext, &lists->undo);
    buildFragments(history.redoList, paintContext, &lists->redo);
    buildFragments(history.notUndoList, paintContext, &lists->notUndoable);
    lists->visibleCount = history.visibleCount;
    actionNumber.store(history.actionIndex);
    orv::undo::setUndoCacheBytes(result.cacheBytes);
    qCInfo(lcOrvUndo) << "undo history restored" << lists->undo.size() << lists->redo.size()
                      << lists->notUndoable.size() << "bytes" << result.cacheBytes;
    notifyUndoRedoChanged();
}
