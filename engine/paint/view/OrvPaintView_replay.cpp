// The replay slots of the view interface: opening a draft for replay, the
// host's listener, and the playing controls, each a named render-thread job
// on the view's replay manager.
#include "OrvPaintView.h"
#include "ActionManager.h"

#include "DraftEntity.h"
#include "OrvEngine.h"
#include "OrvLog.h"
#include "OrvPaintCallback.h"
#include "OrvReplayListener.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "ReplayManager.h"
#include "ReplayTexts.h"
#include "SaveDraftLayersDataUtil.h"
#include "UndoCacheFolders.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <utility>

void OrvPaintView::installReplayLinks()
{
    // Cancelling the progress pauses a replay the user watches; a rebuild
    // is left to its stop flag, which ends it and tells the host.
    draftLinks.pauseReplay = [this] {
        ReplayManager* manager = replayManager.load();
        if (manager && manager->isOpenedForReplay())
            manager->pauseReplay();
    };
    repairedDraftReport = [this] {
        postEvent([this] {
            draftReady = true;
            mOpening = false;
            openedAt = saveNowMs();
            if (OrvPaintCallback* h = host())
                h->onInitDraft(InitDraftResult{0, QString()});
        });
    };
    recoveredDraftReport = [this] {
        DraftEntity* draft = openDraftEntity();
        postEvent([this, draft] {
            if (context && context->cancelLoad) {
                draftReady = true;
                mOpening = false;
                if (OrvPaintCallback* h = host())
                    h->onInitDraft(InitDraftResult{2, QString()});
                return;
            }
            if (draft)
                reportOpened(draft);
        });
    };
}

bool OrvPaintView::openDraftForReplay(OrvDraft* draft, bool option, QString workId, bool local, bool multi)
{
    auto* entity = dynamic_cast<DraftEntity*>(draft);
    // One draft per view: a second opening would load into the same tree.
    if (!isCurrentView() || draftLoaded || closing || !entity || !context || !context->ioThread || context->draft
        || mOpening.exchange(true)) {
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("openDraftForReplay false"));
        return false;
    }
    context->draft = entity;
    entity->replayOption = option;
    entity->replayWorkId = workId;
    entity->replayMulti = multi;
    entity->openMode = 3 + (local ? 1 : 0);
    entity->paintContext = context;
    {
        std::lock_guard<std::mutex> lock(entity->infoMutex);
        minCanvasSize = OrvEngine::getMinCanvasWidth();
        maxCanvasSize = entity->autoDrawData.pixelcanvas() ? kPixelCanvasMaxSide : OrvEngine::getMaxCanvasHeight();
    }
    OrvLog(__FUNCTION__, __LINE__, QStringLiteral("openDraftForReplay %1").arg(entity->getId()));
    context->ioThread->post([this] { initDraft_called_by_iothread(); });
    return true;
}

void OrvPaintView::setReplayListener(OrvReplayListener* listener)
{
    if (!isCurrentAndNotClosing())
        return;
    replayListener = listener;
    // A running replay takes the new listener too: a host that drops or
    // replaces its listener is not called through the old one any more. The
    // rebuild of an auto-saved draft keeps its own, which ends the opening.
    OrvReplayListener copy = listener ? *listener : OrvReplayListener();
    queueReplayJob(QStringLiteral("OrvPaintView::setReplayListener"), [copy](ReplayManager& manager) {
        if (manager.isOpenedForReplay())
            manager.mListener = copy;
    });
}

bool OrvPaintView::isReplaying()
{
    return isCurrentAndNotClosing() && replayManager.load() && replayPlaying.load();
}

void OrvPaintView::queueReplayJob(const QString& name, const std::function<void(ReplayManager&)>& job)
{
    if (!isCurrentAndNotClosing())
        return;
    queueEvent([this, job] {
        if (ReplayManager* manager = replayManager.load())
            job(*manager);
    }, name, true);
}

void OrvPaintView::startReplay()
{
    queueReplayJob(QStringLiteral("OrvPaintView::startReplay"),
                   [](ReplayManager& manager) { manager.resumeReplay(true); });
}

void OrvPaintView::pauseReplay()
{
    queueReplayJob(QStringLiteral("OrvPaintView::pauseReplay"), [](ReplayManager& manager) { manager.pauseReplay(); });
}

void OrvPaintView::setReplayMode(bool strong)
{
    queueReplayJob(QStringLiteral("OrvPaintView::setReplayMode"),
                   [strong](ReplayManager& manager) { manager.setReplayMode(strong); });
}

void OrvPaintView::setReplaySpeed(int speed)
{
    queueReplayJob(QStringLiteral("OrvPaintView::setReplaySpeed"),
                   [speed](ReplayManager& manager) { manager.setReplaySpeed(speed); });
}

void OrvPaintView::seekReplay(double share, bool resume)
{
    queueReplayJob(QStringLiteral("OrvPaintView::seekReplay"),
                   [share, resume](ReplayManager& manager) { manager.seekReplay(share, resume); });
}

void OrvPaintView::exportReplay(QString path, bool hd, float speed, bool watermark, bool align16,
                                OrvReplayListener* listener)
{
    queueReplayJob(QStringLiteral("OrvPaintView::exportReplay"),
                   [path, hd, speed, watermark, align16, listener](ReplayManager& manager) {
                       manager.exportReplay(path, hd, align16, speed, watermark, listener);
                   });
}

void OrvPaintView::cancelExportReplay()
{
    queueReplayJob(QStringLiteral("OrvPaintView::cancelExportReplay"),
                   [](ReplayManager& manager) { manager.cancelExportReplay(); });
}

// --- Cutting a replayed draft and repairing a draft ---

namespace {
const QString kReplayRepairNoProcess = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "抱歉，此草稿过程缺失，无法使用修复草稿功能"));
const QString kReplayRepairSaveFailed = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "保存失败"));
const QString kReplayCutNotComplete = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "需要播放完毕才能生成新草稿"));
const QString kReplayCutSaving = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "保存中..."));
} // namespace

void OrvPaintView::deleteLastNAction(int count)
{
    queueReplayJob(QStringLiteral("OrvPaintView::deleteLastNAction"), [count](ReplayManager& manager) {
        manager.deleteLastNAction(count);
        manager.restartReplay();
    });
}

void OrvPaintView::deleteAllActionsAfterCurrentPlay()
{
    queueReplayJob(QStringLiteral("OrvPaintView::deleteAllActionsAfterCurrentPlay"), [](ReplayManager& manager) {
        manager.deleteAllActionsAfterCurrentPlay();
        manager.restartReplay();
    });
}

void OrvPaintView::exportDraftFromReplay()
{
    const std::shared_ptr<void> pending = holdCopyPending();
    queueReplayJob(QStringLiteral("OrvPaintView::exportDraftFromReplay"), [this, pending](ReplayManager& manager) {
        // These answers are the replay window's own: they pass while the
        // draft is open for replay.
        if (manager.mState != ReplayManager::kComplete) {
            showReplayToast(kReplayCutNotComplete);
            return;
        }
        OrvPaintCallback* h = host();
        if (!manager.mRebuiltData) {
            // Nothing was cut: the draft on disk is already what played.
            OrvLog(__FUNCTION__, __LINE__, QStringLiteral("exportDraftFromReplay without a cut, draft unchanged"));
            if (h)
                postEvent([h] { h->onExportDraftFromReplayResult(true); });
            return;
        }
        if (!context || !context->ioThread)
            return;
        showReplayWaiting(kReplayCutSaving);
        // A layer whose strokes were all cut is drawn by no replayed step:
        // unless every canvas is written, its file keeps the cut strokes.
        if (context->layersDataUtil)
            context->layersDataUtil->markEveryCanvasForSave(nullptr);
        manager.writeBackReplayedActions();
        // The steps the replay recorded are in the new history already; a
        // save must not write them a second time as its undo list.
        if (context->actionManager)
            context->actionManager->clearAllWithFiles();
        // The cut process becomes a new draft beside the one played, whose
        // files stay as they are.
        context->ioThread->post([this, h, pending] {
            DraftEntity* copy = saveViewAsNewDraft_called_by_iothread(QString(), [this] { return retireReplacedHistory(); });
            if (copy) {
                showReplayToast(orv::replay::kRepairKeptAsCopy.arg(copy->getName()));
                if (h)
                    postEvent([h] { h->onExportDraftFromReplayResult(true); });
            } else {
                showReplayToast(kReplayRepairSaveFailed);
                if (h)
                    postEvent([h] { h->onExportDraftFromReplayResult(false); });
            }
            showReplayWaiting(QString());
        });
    });
}

bool OrvPaintView::retireReplacedHistory()
{
    DraftEntity* draft = openDraftEntity();
    if (!draft)
        return false;
    const QString paint = draft->getFilePath(QStringLiteral("paint.dat"));
    if (QFileInfo::exists(paint)) {
        DrawData record;
        {
            std::lock_guard<std::mutex> lock(draft->infoMutex);
            record = draft->drawData;
        }
        const QString tmp = draft->getFilePath(QStringLiteral("paintTmp.dat"));
        if (!FileHelper::writeToFile(tmp, &record) || !DraftEntity::copyFileSafely(tmp, paint)) {
            OrvLog(__FUNCTION__, __LINE__, QStringLiteral("paint.dat keeps its old lists"));
            return false;
        }
    }
    const QString pdata = draft->getFilePath(QStringLiteral("pdata.dat"));
    if (QFileInfo::exists(pdata) && !QFile::remove(pdata)) {
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("pdata.dat could not be removed"));
        return false;
    }
    return true;
}

void OrvPaintView::offerRepairOfMissingLayers()
{
    const QString names = std::exchange(missingLayerFiles, {}).join(QStringLiteral("、"));
    PaintContext* c = context;
    bool repairable = false;
    if (!c->runOnGLThreadAndWait([&] { repairable = canFixDraft(); }, QStringLiteral("openDraft-missingLayers"), true))
        repairable = false;
    OrvLog(__FUNCTION__, __LINE__, QStringLiteral("layer files missing: %1").arg(names));
    if (!repairable) {
        showAlert(orv::replay::kLayersMissing.arg(names));
        return;
    }
    OrvPaintCallback* h = host();
    if (!h)
        return;
    postEvent([h, c, names] {
        h->showConfirm(orv::replay::kLayersMissingRepair.arg(names), [c](bool ok) {
            // Answered later: only the view that asked, while it is current.
            auto* view = dynamic_cast<OrvPaintView*>(global_paint_view.load());
            if (ok && view && view->context == c && isCurrentPaintContext(c))
                view->fixOrvDraft();
        }, orv::replay::kRepairNow, orv::replay::kRepairLater);
    });
}

void OrvPaintView::fixOrvDraft()
{
    if (!isCurrentAndNotClosing() || !context || !context->ioThread)
        return;
    context->ioThread->post([this] { repairDraftOnIoThread(); });
}

void OrvPaintView::repairDraftOnIoThread()
{
    PaintContext* c = context;
    DraftEntity* draft = openDraftEntity();
    if (!c || !draft)
        return;
    bool fixable = false;
    if (!c->runOnGLThreadAndWait([&] { fixable = canFixDraft(); }, QStringLiteral("fixOrvDraft.canFixDraft"), true))
        return;
    if (!fixable) {
        showToast(kReplayRepairNoProcess);
        return;
    }
    if (!c->runOnGLThreadAndWait([this] { endSpecialState(); }, QStringLiteral("fixDraft-endSpecialState"), true))
        return;
    // Only unsaved work of the view is saved first. A draft that did not
    // open has nothing of its own to keep, and a save of it would write its
    // empty tree over the records the repair reads; an unfinished repair is
    // never written over the draft.
    if (draftLoaded.load() && !repairUnsaved.load() && needSave() > 0
        && !saveDraft_called_by_iothread(true, true, false)) {
        showToast(kReplayRepairSaveFailed);
        return;
    }
    // A draft that did not open is rebuilt into a new draft beside it.
    repairIntoCopy = !draftLoaded.load();
    if (!c->runOnGLThreadAndWait([this, draft] {
            draft->repairing = true;
            draftRepairing = true;
            // From here the view no longer shows the draft's own state.
            repairUnsaved = true;
            keptAsCopyAt = kNotKeptAsCopy;
            modifiedBeforeRepair = draft->draftModifiedAt.load();
            resetForDraftReload(draft->openMode);
            renderCanvasNow();
        }, QStringLiteral("fixOrvDraft"), true))
        return;
    // The undo data jobs posted before the repair ran ahead of this task.
    if (!orv::undo::setDraftUndoFolderAside(draft->getId()))
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("the undo folder stays in place"));
    c->errorMessage.clear();
    openStoredDraft_called_by_iothread(-1);
    // An opening that stopped before the rebuild began tells the user here;
    // the rebuild tells its own end.
    if (!replayRebuilding.load() && !draftLoaded.load()) {
        const QString error = c->errorMessage;
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("repair stopped before its rebuild: %1").arg(error));
        showWaiting(QString());
        showAlert(error.isEmpty() ? orv::replay::kRecoverFailed : error);
    }
}
