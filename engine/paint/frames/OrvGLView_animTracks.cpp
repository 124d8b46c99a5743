// Track edits of the timeline: each changes the timeline through the
// controller, files its records for undo (composed where one user action
// makes several), renders and tells the host.
#include "EngineTexts.h"
#include "OrvGLView.h"

#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AnimController.h"
#include "KeyActionLists.h"
#include "PaintContext.h"
#include "Track.h"

namespace {



} // namespace

void OrvGLView::animFinishEdit(int key)
{
    markModified();
    setRenderAssistRect(nullptr, key);
    renderCanvas(nullptr, key);
}

Track* OrvGLView::animAddTrack(int key, int userId, int ver)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    ActionRecorders* rec = recorders();
    if (!c || !actions || !rec)
        return nullptr;
    actions->beginCompose(key);
    const bool first = c->tracks.isEmpty();
    // The first track belongs to the new timeline, not to an edit.
    const bool suspended = actions->suspendUndo;
    if (first)
        actions->suspendUndo = true;
    Track* front = c->trackBefore(c->activeTrack);
    const QString frontId = context->isTrackAlive(front) ? front->id : QString();
    Track* track = c->getOrCreateTrack(QString());
    rec->addCreateTrackAction(track, key, userId, ver);
    c->insertTrackAfter(track, frontId);
    if (first)
        c->defaultTrack = track;
    rec->addAddTrackAction(track, frontId, key, userId, false, first, ver);
    actions->endCompose(key, userId, ComposeActionType::AddNewTrack, 0, !first);
    actions->suspendUndo = suspended;
    c->setActiveTrackAndFrame(track, first ? 0 : c->activeFrameIndex, true, false);
    markModified();
    renderCanvas(nullptr, key);
    animNotifyTrackChanged(QString(), false);
    return track;
}

void OrvGLView::animDeleteTrack(int key, int userId, const QString& trackId, int countTransfer, int ver)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    ActionRecorders* rec = recorders();
    if (!c || !actions || !rec)
        return;
    if (c->tracks.size() <= 1) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能删除最后轨道")));
        return;
    }
    Track* track = c->trackRegistered(trackId);
    if (!context->isTrackAlive(track) || !c->tracks.contains(track))
        return;
    actions->beginCompose(key);
    Track* front = c->trackBefore(track);
    rec->addDeleteTrackAction(key, userId, track, context->isTrackAlive(front) ? front->id : QString(),
                              countTransfer != 0, ver);
    track->removeAllContent(true);
    c->deleteTrack(track->id);
    actions->endCompose(key, userId, ComposeActionType::DeleteTrack, 0, true);
    animFinishEdit(key);
    animNotifyTrackChanged(QString(), false);
}

void OrvGLView::animCutTrack(int key, int userId, const QString& trackId, int ver)
{
    AnimController* c = animController.get();
    ActionRecorders* rec = recorders();
    if (!c || !rec)
        return;
    if (c->tracks.size() <= 1) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能剪切最后轨道")));
        return;
    }
    if (c->hasCutContent()) {
        showToast(__R__::__string__[__R__::PASTE_PENDING]);
        return;
    }
    Track* track = c->trackRegistered(trackId);
    if (!context->isTrackAlive(track) || !c->tracks.contains(track))
        return;
    Track* front = c->trackBefore(track);
    const QString frontId = context->isTrackAlive(front) ? front->id : QString();
    c->cutTrack(track->id);
    rec->addCutTrackAction(key, userId, track, frontId, ver);
    animFinishEdit(key);
    animNotifyTrackChanged(QString(), false);
}

void OrvGLView::animCopyTrack(const QString& trackId)
{
    AnimController* c = animController.get();
    if (!c)
        return;
    if (c->hasCutContent()) {
        showToast(__R__::__string__[__R__::PASTE_PENDING]);
        return;
    }
    c->copyTrack(trackId);
}

void OrvGLView::animCopyAndPasteTrack(int key, int userId, const QString& trackId, int ver)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    ActionRecorders* rec = recorders();
    if (!c || !actions || !rec)
        return;
    Track* source = c->trackRegistered(trackId);
    if (!context->isTrackAlive(source))
        return;
    if (!checkFrameLayerBudget(source->getFrameContentLists()))
        return;
    // The copy's frame groups are filed as it makes them: inside the step,
    // so that one undo takes the whole copy away.
    actions->beginCompose(key);
    Track* copy = c->cloneTrack(source, QString(), true);
    if (!context->isTrackAlive(copy)) {
        actions->endFailedCompose(key, userId, ComposeActionType::CopyAndPasteTrack);
        return;
    }
    rec->addCopyTrackAction(key, userId, source, copy, ver);
    c->insertTrackAfter(copy, source->id);
    rec->addPasteTrackAction(key, userId, copy, source->id, ver);
    actions->endCompose(key, userId, ComposeActionType::CopyAndPasteTrack, 0, true);
    animFinishEdit(key);
    animNotifyTrackChanged(QString(), false);
}

void OrvGLView::animMoveTrack(int key, int userId, int from, int to)
{
    AnimController* c = animController.get();
    if (!c || from < 0 || from >= c->tracks.size())
        return;
    // A negative target is taken as the first place.
    c->moveTrack(from, to < 0 || to >= c->tracks.size() ? (to < 0 ? 0 : int(c->tracks.size())) : to);
    setRenderAssistRect(nullptr, key);
    renderCanvas(nullptr, key);
    animNotifyTrackChanged(QString(), false);
}

void OrvGLView::animRecordTrackMove(int key, int userId, int startIndex, Track* track, const QString& startFrontId,
                                    int ver)
{
    AnimController* c = animController.get();
    ActionRecorders* rec = recorders();
    if (!c || !rec || !context->isTrackAlive(track))
        return;
    rec->addMoveTrackAction(key, userId, startIndex, c->indexOfTrack(track), track->id, startFrontId, ver);
    markModified();
    renderCanvas(nullptr, key);
}

void OrvGLView::animSetTrackName(int key, int userId, const QString& trackId, const QString& name, int ver)
{
    AnimController* c = animController.get();
    ActionRecorders* rec = recorders();
    Track* track = c ? c->trackRegistered(trackId) : nullptr;
    if (!rec || !context->isTrackAlive(track) || track->title == name)
        return;
    const QString oldName = track->title;
    c->setTrackName(track->id, name);
    rec->addSetTrackNameAction(key, userId, track->id, name, oldName, ver);
    markModified();
    animNotifyTrackChanged(track->id, true);
}

void OrvGLView::animSetTrackEnable(int key, int userId, const QString& trackId, bool enable, int ver)
{
    AnimController* c = animController.get();
    ActionRecorders* rec = recorders();
    Track* track = c ? c->trackRegistered(trackId) : nullptr;
    if (!rec || !context->isTrackAlive(track) || track->isEnable == enable)
        return;
    c->setTrackEnabled(track->id, enable);
    rec->addSetTrackEnableAction(key, userId, track->id, enable, ver);
    animFinishEdit(key);
    animNotifyTrackChanged(track->id, true);
}

void OrvGLView::animSetTrackAlpha(int key, int userId, const QString& trackId, float startAlpha, float alpha,
                                  bool commit)
{
    AnimController* c = animController.get();
    Track* track = c ? c->trackRegistered(trackId) : nullptr;
    if (!context->isTrackAlive(track))
        return;
    if (alpha >= 0)
        track->setAlpha(alpha);
    if (commit) {
        if (ActionRecorders* rec = recorders())
            rec->addSetTrackAlphaAction(key, userId, track->id, startAlpha, track->alpha);
        markModified();
        animNotifyTrackChanged(track->id, false);
    }
    renderCanvas(nullptr, key);
}

void OrvGLView::animDeleteTrackPos(int key, int userId, const QString& trackId, int frameIndex, int ver)
{
    AnimController* c = animController.get();
    ActionRecorders* rec = recorders();
    if (!c || !rec || !c->listedTrack(trackId) || !c->deleteEmptyFrame(trackId, frameIndex))
        return;
    rec->addDeleteTrackPosAction(key, userId, trackId, frameIndex, ver);
    markModified();
    renderCanvas(nullptr, key);
    animNotifyTrackChanged(trackId, false);
}
