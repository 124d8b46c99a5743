// The undo and redo commands: guards, popping, making sure the step's data
// files are at hand, and telling the host what can be undone.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "LayerManager.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "UndoDataLoad.h"
#include "UndoDataPixels.h"
#include "common/OrvLog.h"


namespace {

struct Flags {
    bool countTransfer = false;
    bool replaying = false;
    bool quietWhenEmpty = false;
    bool force = false;
};

// The words that tell an undo from a redo in logs, notices and job names.
struct Direction {
    bool isUndo;
    const char* name;     // "undo" / "redo"
    const char* jobName;  // the continuation after an IO load
    const char* emptyNotice;
    const char* failNotice;
};

const Direction kUndo{true, "undo", "undo-inner-undo", QT_TRANSLATE_NOOP("OrvTexts", "无法继续撤销了"), QT_TRANSLATE_NOOP("OrvTexts", "撤销失败")};
const Direction kRedo{false, "redo", "redo-inner-undo", QT_TRANSLATE_NOOP("OrvTexts", "无法继续恢复了"), QT_TRANSLATE_NOOP("OrvTexts", "恢复失败")};

void logCommand(const Direction& d, const QString& text)
{
    OrvLog(d.isUndo ? "OrvGLView::undo" : "OrvGLView::redo", __LINE__, QString::fromUtf8(d.name) + ' ' + text);
}

// The stroke state, not the touch mode: an open transform or guide tool
// keeps its touch mode but is no input in progress.
bool inputBusy(int strokeState) { return strokeState != 0 && strokeState != 3 && strokeState != 4; }

QStringList dataNamesOf(const ActionFragment& fragment, bool isUndo)
{
    QStringList names = isUndo ? fragment.getPreDataFileNames() : fragment.getAfterDataFileNames();
    if (names.isEmpty())
        names << (isUndo ? fragment.getDataFileName() : QStringLiteral("%1.0.dat").arg(fragment.dataNumber()));
    return names;
}

// Puts a step that could not be applied back where it came from, so that
// the history keeps matching the pixels. Composed steps stay: some of their
// members may have run.
void rollBack(ActionManager& manager, ActionFragment* fragment, int key, const Direction& d)
{
    if (fragment->getRealActionCount() > 0)
        return;
    const KeyActionLists* lists = manager.listsOf(key);
    if (!lists)
        return;
    const std::vector<ActionFragment*>& landed = d.isUndo ? lists->redo : lists->undo;
    if (landed.empty() || landed.back() != fragment)
        return;
    if (d.isUndo)
        manager.popRedo(key);
    else
        manager.popUndo(key);
}

// Step 7 of the commands: the popped step applied on the render thread.
bool runStep(OrvGLView& view, ActionFragment* fragment, int key, const Flags& f, const Direction& d)
{
    PaintContext* context = view.context;
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (layers)
        layers->saveAnimFrameRoot(key);
    const bool ok = d.isUndo ? view.realUndo(fragment, key, f.countTransfer, f.replaying, f.quietWhenEmpty, f.force)
                             : view.realRedo(fragment, key, f.countTransfer, f.replaying, f.quietWhenEmpty, f.force);
    if (layers)
        layers->restoreAnimFrameRoot(key);
    logCommand(d, QStringLiteral("normal over"));
    if (!ok) {
        logCommand(d, QStringLiteral("step %1 failed, kept on its list").arg(fragment->number));
        if (context && context->actionManager)
            rollBack(*context->actionManager, fragment, key, d);
        if (!f.replaying)
            view.showToast(QString::fromUtf8(d.failNotice));
    }
    view.notifyUndoRedoChanged();
    return ok;
}

bool runCommand(OrvGLView& view, int key, const Flags& f, const Direction& d)
{
    PaintContext* context = view.context;
    ActionManager* manager = context ? context->actionManager : nullptr;
    AutoSaveManager* saver = context ? context->autoSaveManager : nullptr;
    PaintParams* params = context ? context->params : nullptr;
    if (!manager || !params) {
        logCommand(d, QStringLiteral("no history"));
        return false;
    }
    view.finishPotReveal();

    if (!f.force) {
        if (manager->unSavedActionCount->load() > 0) {
            logCommand(d, QStringLiteral("notReadyToRedoUndo"));
            return false;
        }
        // A step still waiting for its data must run before the next one.
        if (view.mNormalUndoRedoCount.load() > 0) {
            logCommand(d, QStringLiteral("notReadyToRedoUndo pending=%1").arg(view.mNormalUndoRedoCount.load()));
            return false;
        }
        if (key == params->canvasKey && inputBusy(view.strokeState)) {
            logCommand(d, QStringLiteral("canUndoRedo=false"));
            return d.isUndo;
        }
    }

    const bool possible = d.isUndo ? manager->canUndo(key) : manager->canRedo(key);
    if (!possible) {
        view.showUndoRedoNotice(key, QString::fromUtf8(d.emptyNotice), f.quietWhenEmpty || f.replaying);
        view.notifyUndoRedoChanged();
        logCommand(d, d.isUndo ? QStringLiteral("canUndo=false") : QStringLiteral("canRedo=false"));
        return true;
    }
    if (manager->unSavedActionCount->load() > 0) {
        logCommand(d, QStringLiteral("unSavedActionCount > 0"));
        return false;
    }

    if (!d.isUndo)
        view.closeToolEditsForRedo(key);
    ActionFragment* fragment = d.isUndo ? manager->popUndo(key) : manager->popRedo(key);
    if (!fragment || !fragment->action) {
        logCommand(d, QStringLiteral("frag=null"));
        return false;
    }

    QStringList toLoad;
    if (saver) {
        for (const QString& name : dataNamesOf(*fragment, d.isUndo)) {
            const QString path = orv::undo::undoDataPath(*saver, name);
            // Files that do not exist are left to the step, which fails visibly
            // when it needs them.
            if (!saver->isPaintDataCachedOrMissing(path))
                toLoad << path;
        }
    }
    logCommand(d, QStringLiteral("normal hitCache=%1").arg(toLoad.isEmpty() ? "true" : "false"));
    if (toLoad.isEmpty())
        return runStep(view, fragment, key, f, d);

    OrvGLView* self = &view;
    const Direction* dir = &d;
    const bool posted = orv::undo::loadThenRun(view, toLoad, view.mNormalUndoRedoCount, QString::fromUtf8(d.jobName),
                                               "OrvGLView::undo", [self, fragment, key, f, dir] {
                                                   runStep(*self, fragment, key, f, *dir);
                                               });
    if (!posted) {
        logCommand(d, QStringLiteral("load not posted, step %1 kept on its list").arg(fragment->number));
        rollBack(*manager, fragment, key, d);
        view.notifyUndoRedoChanged();
        return false;
    }
    return true;
}

} // namespace

bool OrvGLView::undo(int key, bool countTransfer, bool replaying, bool quietWhenEmpty, bool force)
{
    // Undo while a gradient or a shape is open only drops it; replay and
    // chained steps leave the tools alone.
    if (!force && !replaying) {
        if (cancelGradientEdit()) {
            OrvLog("OrvGLView::undo", __LINE__, QStringLiteral("undo undoGradientFillEdit"));
            return true;
        }
        if (undoShapeEdit())
            return true;
    }
    return runCommand(*this, key, {countTransfer, replaying, quietWhenEmpty, force}, kUndo);
}

bool OrvGLView::redo(int key, bool countTransfer, bool replaying, bool quietWhenEmpty, bool force)
{
    return runCommand(*this, key, {countTransfer, replaying, quietWhenEmpty, force}, kRedo);
}

void OrvGLView::showUndoRedoNotice(int key, const QString& text, bool quiet)
{
    PaintParams* params = context ? context->params : nullptr;
    if (inCompose || quiet || text.isEmpty() || !params || key != params->canvasKey || !m_callback)
        return;
    if (m_callback->isUndoRedoNoticeEnabled())
        showToast(text);
}

void OrvGLView::notifyUndoRedoChanged()
{
    if (replayPlaying || !context || !context->actionManager || !context->params)
        return;
    const ActionManager& manager = *context->actionManager;
    const int key = context->params->canvasKey;
    const RenderAssist* assist = context->params->assists.value(key, nullptr);
    const int mode = assist ? assist->mode : RenderAssist::ModeNormal;
    bool canUndo = false;
    bool canRedo = false;
    if (mode == RenderAssist::ModeLiquefy) {
        canUndo = manager.canLiquefyUndo();
        canRedo = manager.canLiquefyRedo();
    } else if (currentToolId == TOOL_ID_Filter || mode == RenderAssist::ModeBrushFilter
               || mode == RenderAssist::ModeLayerFilter) {
        canUndo = manager.canFilterDrawUndo();
        canRedo = manager.canFilterDrawRedo();
    } else {
        canUndo = manager.canUndo(key);
        canRedo = manager.canRedo(key);
    }
    if (OrvPaintCallback* host = m_callback)
        postEvent([host, canUndo, canRedo] { host->onUndoRedoStateChanged(canUndo, canRedo); });
    // The timeline side decides whether the key's temporary frame becomes a
    // normal one; without it the job has nothing to do.
    OrvGLView* self = this;
    queueEvent(
        [self, key] {
            if (self->tmpAnimFrameCheck)
                self->tmpAnimFrameCheck(key);
        },
        QStringLiteral("checkTmpToNormalAnimFrame"), false);
}

QString OrvGLView::composedActionNotice(int type, bool isUndo)
{
    struct Row {
        int type;
        const char* undo;
        const char* redo;
    };
    static const Row rows[] = {
        {AddNewTrack, QT_TRANSLATE_NOOP("OrvTexts", "撤销添加轨道"), QT_TRANSLATE_NOOP("OrvTexts", "恢复添加轨道")},
        {DeleteTrack, QT_TRANSLATE_NOOP("OrvTexts", "撤销删除轨道"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除轨道")},
        {CopyAndPasteTrack, QT_TRANSLATE_NOOP("OrvTexts", "撤销复制轨道"), QT_TRANSLATE_NOOP("OrvTexts", "恢复复制轨道")},
        {AddNewAnimFrame, QT_TRANSLATE_NOOP("OrvTexts", "撤销添加帧"), QT_TRANSLATE_NOOP("OrvTexts", "恢复添加帧")},
        {DeleteLayerAnimFrames, QT_TRANSLATE_NOOP("OrvTexts", "撤销删除帧"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除帧")},
        {CopyAndPasteFrameContentLists, QT_TRANSLATE_NOOP("OrvTexts", "撤销复制帧"), QT_TRANSLATE_NOOP("OrvTexts", "恢复复制帧")},
        {PasteContent, QT_TRANSLATE_NOOP("OrvTexts", "撤销粘贴"), QT_TRANSLATE_NOOP("OrvTexts", "恢复粘贴")},
        {CreateAnimPosesAction, QT_TRANSLATE_NOOP("OrvTexts", "撤销插入帧格"), QT_TRANSLATE_NOOP("OrvTexts", "恢复插入帧格")},
        {DeleteAnimPosesAction, QT_TRANSLATE_NOOP("OrvTexts", "撤销删除帧格"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除帧格")},
        {FillTrackAction, QT_TRANSLATE_NOOP("OrvTexts", "撤销填充时长"), QT_TRANSLATE_NOOP("OrvTexts", "恢复填充时长")},
    };
    for (const Row& row : rows) {
        if (row.type == type)
            return QString::fromUtf8(isUndo ? row.undo : row.redo);
    }
    return {};
}
