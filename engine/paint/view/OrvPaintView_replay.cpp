// The replay slots of the view interface: opening a draft for replay, the
// host's listener, and the playing controls, each a named render-thread job
// on the view's replay manager.
#include "OrvPaintView.h"

#include "DraftEntity.h"
#include "OrvEngine.h"
#include "OrvLog.h"
#include "OrvPaintCallback.h"
#include "OrvReplayListener.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "ReplayManager.h"
#include "common/TaskQueueThread.h"

void OrvPaintView::installReplayLinks()
{
    // Cancelling the progress pauses a replay the user watches; a rebuild
    // is left to its stop flag, which ends it and tells the host.
    draftLinks.pauseReplay = [this] {
        ReplayManager* manager = replayManager.load();
        if (manager && manager->isOpenedForReplay())
            manager->pauseReplay();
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
