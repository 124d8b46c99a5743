// Undo and redo of the liquefy tool's own steps: the pixels of the step's
// rect on the liquefy layer, restored by the command itself.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "UndoDataLoad.h"
#include "UndoDataPixels.h"
#include "common/OrvLog.h"

#include <chrono>

namespace {

struct LiquefyDirection {
    bool isUndo;
    const char* prefix;   // "undo 液化" / "redo 液化"
    const char* jobName;
    const char* emptyNotice;
    const char* failNotice;
};

const LiquefyDirection kUndoLiquefy{true, "undo 液化", "undoLiquefy-inner-undo", QT_TRANSLATE_NOOP("OrvTexts", "无法继续撤销了"), QT_TRANSLATE_NOOP("OrvTexts", "撤销失败")};
const LiquefyDirection kRedoLiquefy{false, "redo 液化", "redoLiquefy-inner-redo", QT_TRANSLATE_NOOP("OrvTexts", "无法继续恢复了"), QT_TRANSLATE_NOOP("OrvTexts", "恢复失败")};

void logLiquefyStep(const LiquefyDirection& d, const QString& text)
{
    OrvLog(d.isUndo ? "OrvGLView::undoLiquefy" : "OrvGLView::redoLiquefy", __LINE__,
           QString::fromUtf8(d.prefix) + ' ' + text);
}

bool restoresPixels(const google::protobuf::Any& edit)
{
    return edit.Is<DrawLine>() || edit.Is<LiquefyReset>() || edit.Is<LiquefyRecreate>();
}

// Puts a step whose pixels could not be applied back on its stack.
void rollBackLiquefy(ActionManager& manager, ActionFragment* fragment, const LiquefyDirection& d)
{
    std::vector<ActionFragment*>& landed = d.isUndo ? manager.liquefyRedo : manager.liquefyUndo;
    if (landed.empty() || landed.back() != fragment)
        return;
    if (d.isUndo)
        manager.popLiquefyRedo();
    else
        manager.popLiquefyUndo();
}

void runLiquefyStep(OrvGLView& view, ActionFragment* fragment, const LiquefyDirection& d)
{
    PaintContext* context = view.context;
    if (!context || !context->params || !context->actionManager)
        return;
    const int key = context->params->canvasKey;
    RenderAssist* assist = view.getRenderAssist(key);
    Layer* liquefy = assist->liquefyLayer;
    OrvCanvas* canvas = liquefy ? liquefy->getCanvas(false) : nullptr;
    OrvRect rect = fragment->rect;
    const OrvRect* area = rect.isEmpty() ? nullptr : &rect;

    orv::action::UnwrappedEdit edit;
    orv::action::unwrapEdit(*fragment->action, {0, key, 0}, &edit);
    if (d.isUndo)
        fragment->setAfterBoundRectIfValid(assist->editRect);

    QString error;
    if (restoresPixels(edit.edit)) {
        AutoSaveManager* saver = context->autoSaveManager;
        const QString afterName = QStringLiteral("%1.0.dat").arg(fragment->dataNumber());
        if (!canvas || !saver) {
            error = QStringLiteral("no liquefy layer or undo data store");
        } else {
            if (d.isUndo)
                orv::undo::saveLayerRectData(*saver, fragment, afterName, *canvas, area);
            const orv::undo::LoadResult r = orv::undo::loadPaintDataAndSetTextureData(
                *saver, d.isUndo ? fragment->getDataFileName() : afterName, *canvas, area);
            if (!r.ok)
                error = r.error;
        }
    }
    if (!error.isEmpty()) {
        logLiquefyStep(d, QStringLiteral("step %1 failed, kept on its stack: %2").arg(fragment->number).arg(error));
        rollBackLiquefy(*context->actionManager, fragment, d);
        view.showToast(QString::fromUtf8(d.failNotice));
        view.notifyUndoRedoChanged();
        return;
    }

    assist->editRect = d.isUndo ? fragment->preBoundRect : fragment->afterBoundRect;
    ++assist->liquefyGridGeneration;
    if (canvas) {
        for (Layer* work : {assist->liquefyBackup1, assist->liquefyBackup2}) {
            if (OrvCanvas* target = work ? work->getCanvas(false) : nullptr)
                target->copyRectFrom(*canvas, 0, 0, canvas->width(), canvas->height());
        }
    }
    if (liquefy)
        liquefy->mapRectToGrid(rect);
    view.renderCanvas(&rect, key);
    view.mLastUndoRedoNano = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    logLiquefyStep(d, QStringLiteral("over"));
    view.notifyUndoRedoChanged();
}

void liquefyCommand(OrvGLView& view, const LiquefyDirection& d)
{
    PaintContext* context = view.context;
    ActionManager* manager = context ? context->actionManager : nullptr;
    if (!manager || !context->params)
        return;
    const RenderAssist* assist = context->params->assists.value(context->params->canvasKey, nullptr);
    if (!assist || assist->mode != RenderAssist::ModeLiquefy) {
        logLiquefyStep(d, QStringLiteral("isLayerLiquefy=false"));
        return;
    }
    const bool possible = d.isUndo ? manager->canLiquefyUndo() : manager->canLiquefyRedo();
    if (!possible) {
        view.showToast(QString::fromUtf8(d.emptyNotice));
        view.notifyUndoRedoChanged();
        logLiquefyStep(d, d.isUndo ? QStringLiteral("canLiquefyUndo=false") : QStringLiteral("canLiquefyRedo=false"));
        return;
    }
    if (manager->unSavedActionCount->load() > 0) {
        logLiquefyStep(d, QStringLiteral("unSavedActionCount > 0"));
        return;
    }
    ActionFragment* fragment = d.isUndo ? manager->popLiquefyUndo() : manager->popLiquefyRedo();
    if (!fragment || !fragment->action) {
        logLiquefyStep(d, QStringLiteral("frag null"));
        return;
    }
    AutoSaveManager* saver = context->autoSaveManager;
    const QString name = d.isUndo ? fragment->getDataFileName() : QStringLiteral("%1.0.dat").arg(fragment->dataNumber());
    const QString path = saver ? orv::undo::undoDataPath(*saver, name) : QString();
    const bool available = !saver || saver->isPaintDataCachedOrMissing(path);
    logLiquefyStep(d, QStringLiteral("hitCache=%1").arg(available ? "true" : "false"));
    if (available) {
        runLiquefyStep(view, fragment, d);
        return;
    }
    OrvGLView* self = &view;
    const LiquefyDirection* dir = &d;
    const bool posted = orv::undo::loadThenRun(view, {path}, view.mLiquefyUndoRedoCount, QString::fromUtf8(d.jobName),
                                               "OrvGLView::undoLiquefy",
                                               [self, fragment, dir] { runLiquefyStep(*self, fragment, *dir); });
    if (!posted) {
        logLiquefyStep(d, QStringLiteral("load not posted, step %1 kept on its stack").arg(fragment->number));
        rollBackLiquefy(*manager, fragment, d);
        view.notifyUndoRedoChanged();
    }
}

} // namespace

void OrvGLView::undoLiquefy() { liquefyCommand(*this, kUndoLiquefy); }

void OrvGLView::redoLiquefy() { liquefyCommand(*this, kRedoLiquefy); }
