// Undo and redo of the filter pen's strokes while a filter is open: the
// pixels of the step's rect on the filter stroke layer, restored by the
// command itself, and the filter preview recomputed over them.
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

struct FilterDrawDirection {
    bool isUndo;
    const char* prefix; // "undo 滤镜" / "redo 滤镜"
    const char* jobName;
    const char* emptyNotice;
    const char* failNotice;
    const char* doneNotice;
};

const FilterDrawDirection kUndoFilterDraw{true, "undo 滤镜", "undoFilterDraw-inner-undo", QT_TRANSLATE_NOOP("OrvTexts", "无法继续撤销了"),
                                          QT_TRANSLATE_NOOP("OrvTexts", "撤销失败"), QT_TRANSLATE_NOOP("OrvTexts", "撤销滤镜描边")};
const FilterDrawDirection kRedoFilterDraw{false, "redo 滤镜", "redoFilterDraw-inner-redo", QT_TRANSLATE_NOOP("OrvTexts", "无法继续恢复了"),
                                          QT_TRANSLATE_NOOP("OrvTexts", "恢复失败"), QT_TRANSLATE_NOOP("OrvTexts", "恢复滤镜描边")};

void logFilterDraw(const FilterDrawDirection& d, const QString& text)
{
    OrvLog(d.isUndo ? "OrvGLView::undoFilterDraw" : "OrvGLView::redoFilterDraw", __LINE__,
           QString::fromUtf8(d.prefix) + ' ' + text);
}

QString afterDataName(const ActionFragment& fragment) { return QStringLiteral("%1.0.dat").arg(fragment.dataNumber()); }

// Puts a step whose pixels could not be applied back on its stack.
void rollBackFilterDraw(ActionManager& manager, ActionFragment* fragment, const FilterDrawDirection& d)
{
    std::vector<ActionFragment*>& landed = d.isUndo ? manager.filterDrawRedo : manager.filterDrawUndo;
    if (landed.empty() || landed.back() != fragment)
        return;
    if (d.isUndo)
        manager.popFilterDrawRedo();
    else
        manager.popFilterDrawUndo();
}

void runFilterDrawStep(OrvGLView& view, ActionFragment* fragment, const FilterDrawDirection& d)
{
    PaintContext* context = view.context;
    if (!context || !context->params || !context->actionManager)
        return;
    const int key = context->params->canvasKey;
    OrvCanvas* canvas = view.workLayerA ? view.workLayerA->getCanvas(false) : nullptr;
    OrvRect rect = fragment->rect;
    const OrvRect* area = rect.isEmpty() ? nullptr : &rect;

    orv::action::UnwrappedEdit edit;
    orv::action::unwrapEdit(*fragment->action, {0, key, 0}, &edit);
    const bool stroke = edit.edit.Is<DrawLine>();
    QString error;
    if (stroke) {
        AutoSaveManager* saver = context->autoSaveManager;
        if (!canvas || !canvas->hasTexture() || !saver) {
            error = QStringLiteral("no filter stroke layer or undo data store");
        } else {
            // The first undo keeps the stroke's pixels for its redo.
            if (d.isUndo)
                orv::undo::saveLayerRectData(*saver, fragment, afterDataName(*fragment), *canvas, area);
            const orv::undo::LoadResult r = orv::undo::loadPaintDataAndSetTextureData(
                *saver, d.isUndo ? fragment->getDataFileName() : afterDataName(*fragment), *canvas, area);
            if (!r.ok)
                error = r.error;
        }
    }
    if (!error.isEmpty()) {
        logFilterDraw(d, QStringLiteral("step %1 failed, kept on its stack: %2").arg(fragment->number).arg(error));
        rollBackFilterDraw(*context->actionManager, fragment, d);
        view.showToast(QString::fromUtf8(d.failNotice));
        view.notifyUndoRedoChanged();
        return;
    }
    if (stroke) {
        view.setRenderAssistRect(area, key);
        view.refreshFilterPreview();
        view.showUndoRedoNotice(key, QString::fromUtf8(d.doneNotice), false);
    }
    view.renderCanvas(area, key);
    view.mLastUndoRedoNano = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    logFilterDraw(d, QStringLiteral("over"));
    view.notifyUndoRedoChanged();
}

void filterDrawCommand(OrvGLView& view, const FilterDrawDirection& d)
{
    PaintContext* context = view.context;
    ActionManager* manager = context ? context->actionManager : nullptr;
    if (!manager || !context->params)
        return;
    if (!RenderAssist::inFilterMode(context->params->assists.value(context->params->canvasKey, nullptr))) {
        logFilterDraw(d, QStringLiteral("isLayerFilter=false"));
        return;
    }
    const bool possible = d.isUndo ? manager->canFilterDrawUndo() : manager->canFilterDrawRedo();
    if (!possible) {
        view.showToast(QString::fromUtf8(d.emptyNotice));
        view.notifyUndoRedoChanged();
        logFilterDraw(d, d.isUndo ? QStringLiteral("canFilterDrawUndo=false")
                                  : QStringLiteral("canFilterDrawRedo=false"));
        return;
    }
    if (manager->unSavedActionCount->load() > 0) {
        logFilterDraw(d, QStringLiteral("unSavedActionCount > 0"));
        return;
    }
    ActionFragment* fragment = d.isUndo ? manager->popFilterDrawUndo() : manager->popFilterDrawRedo();
    if (!fragment || !fragment->action) {
        logFilterDraw(d, QStringLiteral("frag=null"));
        return;
    }
    AutoSaveManager* saver = context->autoSaveManager;
    const QString name = d.isUndo ? fragment->getDataFileName() : afterDataName(*fragment);
    const QString path = saver ? orv::undo::undoDataPath(*saver, name) : QString();
    const bool available = !saver || saver->isPaintDataCachedOrMissing(path);
    logFilterDraw(d, QStringLiteral("hitCache=%1").arg(available ? "true" : "false"));
    if (available) {
        runFilterDrawStep(view, fragment, d);
        return;
    }
    OrvGLView* self = &view;
    const FilterDrawDirection* dir = &d;
    const bool posted = orv::undo::loadThenRun(view, {path}, view.mFilterUndoRedoCount, QString::fromUtf8(d.jobName),
                                               d.isUndo ? "OrvGLView::undoFilterDraw" : "OrvGLView::redoFilterDraw",
                                               [self, fragment, dir] { runFilterDrawStep(*self, fragment, *dir); });
    if (!posted) {
        logFilterDraw(d, QStringLiteral("load not posted, step %1 kept on its stack").arg(fragment->number));
        rollBackFilterDraw(*manager, fragment, d);
        view.notifyUndoRedoChanged();
    }
}

} // namespace

void OrvGLView::undoFilterDraw() { filterDrawCommand(*this, kUndoFilterDraw); }

void OrvGLView::redoFilterDraw() { filterDrawCommand(*this, kRedoFilterDraw); }
