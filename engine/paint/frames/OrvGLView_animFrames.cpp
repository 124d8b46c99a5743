// Frame content edits of the timeline: adding and deleting frames and frame
// positions, resizing and moving frames, the drawing on an empty position
// becoming a frame, the frame clipboard and the paste.
#include "EngineTexts.h"
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AnimController.h"
#include "FrameContentList.h"
#include "KeyActionLists.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "PaintContext.h"
#include "Track.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrvView)

namespace {



QString firstLayerIdOf(LayersFrameContentList* list)
{
    LayerOrGroupItem* group = list ? list->rootGroup : nullptr;
    if (group && !group->children.isEmpty() && group->children.first())
        return group->children.first()->getId();
    return list ? list->firstLayerId : QString();
}

} // namespace

Track* OrvGLView::animTrackOrActive(const QString& trackId)
{
    AnimController* c = animController.get();
    if (!c || !context)
        return nullptr;
    Track* track = c->trackRegistered(trackId);
    if (!context->isTrackAlive(track))
        track = c->activeTrack;
    return context->isTrackAlive(track) ? track : nullptr;
}

FrameContentList* OrvGLView::animAddFrame(int key, int userId, int frameIndex, const QString& trackId,
                                          const QString& contentId, const QString& s1, const QString& s2, int ver,
                                          int span)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    ActionRecorders* rec = recorders();
    if (!c || !actions || !rec)
        return nullptr;
    Track* track = animTrackOrActive(trackId);
    if (!track)
        return nullptr;
    actions->beginCompose(key);
    LayersFrameContentList* list = nullptr;
    try {
        list = c->getOrCreateLayersFrameContentList(contentId, nullptr, s1, s2, span);
    } catch (const std::exception& e) {
        qCWarning(lcOrvView) << "animAddFrame: no frame made" << e.what();
    }
    if (!context->isFrameContentListAlive(list) || !context->isLayerOrGroupValid(list->rootGroup)) {
        actions->endFailedCompose(key, userId, ComposeActionType::AddNewAnimFrame);
        return nullptr;
    }
    rec->addCreateFrameContentListAction(key, userId, list->size, list->rootGroup->getId(), firstLayerIdOf(list),
                                         QString(), list->id, ver);
    const FrameContentListInsertResult placed = c->insertFrameContentListAt(track, frameIndex, list);
    if (!placed) {
        // The list stays registered and owns its group: undo of the filed
        // creation forgets it.
        actions->endFailedCompose(key, userId, ComposeActionType::AddNewAnimFrame);
        return nullptr;
    }
    rec->addAddFrameContentListAction(key, userId, frameIndex, track->id, list->id, placed, ver);
    actions->endCompose(key, userId, ComposeActionType::AddNewAnimFrame, 0, true);
    const AnimController::Range range = c->getFrameContentListRange(list);
    if (range.first != 0 && range.second != 0)
        c->setActiveTrackAndFrame(track, range.first, true, false);
    animFinishEdit(key);
    animNotifyTrackChanged(track->id, false);
    return list;
}

void OrvGLView::animCommitPendingFrame(int key, int userId)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    ActionRecorders* rec = recorders();
    if (!c || !actions || !rec || !context->draft || !context->draft->isAnimDraft)
        return;
    const TemporaryFrameCommitResult committed = c->commitTemporaryFrame();
    auto* list = dynamic_cast<LayersFrameContentList*>(committed.list);
    if (!committed || !context->isFrameContentListAlive(list) || !context->isTrackAlive(list->track))
        return;
    Track* track = list->track;
    // The drawing that made the frame is the newest step; with no step to
    // join, the frame is filed as a step of its own.
    ActionFragment* drawing = actions->takeLastComposed(key);
    actions->beginCompose(key);
    if (list->heldActions) {
        actions->commitDelayGroup(list->heldActions, true);
        list->heldActions = nullptr;
    }
    if (drawing) {
        const std::vector<ActionFragment*> members = drawing->subActionFragments;
        for (auto it = members.rbegin(); it != members.rend(); ++it) {
            (*it)->renumber(actions->nextActionNumber());
            actions->addActionFragment(key, *it, true, false);
        }
        drawing->subActionFragments.clear();
        drawing->renumber(actions->nextActionNumber());
        actions->addActionFragment(key, drawing, true, false);
    }
    rec->addCreateFrameContentListAction(key, userId, list->size,
                                         list->rootGroup ? list->rootGroup->getId() : list->rootGroupId,
                                         firstLayerIdOf(list), QString(), list->id, 0);
    const int start = c->getFrameContentListRange(list).first;
    rec->addAddFrameContentListAction(key, userId, start, track->id, list->id, committed, 0);
    actions->endCompose(key, userId, ComposeActionType::AddNewAnimFrame, 0, true);
    markModified();
    renderCanvas(nullptr, key);
    animNotifyTrackChanged(track->id, false);
}

void OrvGLView::animAddFramePos(int key, int userId, const QString& trackId, int frameIndex, int count, int ver)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    ActionRecorders* rec = recorders();
    Track* track = c ? c->listedTrack(trackId) : nullptr;
    if (!actions || !rec || !track)
        return;
    actions->beginCompose(key);
    FrameContentList* covering = c->frameContentListAt(track->id, frameIndex);
    if (context->isFrameContentListAlive(covering)) {
        const int last = c->getFrameContentListRange(covering).second - 1;
        if (c->insertEmptyFrames(track->id, last, count)) // opened after the content's last frame
            rec->addCreateTrackPosesAction(key, userId, track->id, last, count, ver);
        const FrameContentListResizeResult grown = c->resizeFrameContentList(track, covering, true, count);
        if (grown && grown.appliedCount != 0)
            rec->addExpandFrameContentListAction(key, userId, track->id, covering->id, 1, count, grown, 0);
    } else if (c->insertEmptyFrames(track->id, frameIndex, count)) {
        rec->addCreateTrackPosesAction(key, userId, track->id, frameIndex, count, ver);
    }
    actions->endCompose(key, userId, ComposeActionType::CreateAnimPosesAction, 0, true);
    animFinishEdit(key);
    animNotifyTrackChanged(track->id, false);
}

void OrvGLView::animDeleteFramePos(int key, int userId, const QString& trackId, int frameIndex, int ver)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    ActionRecorders* rec = recorders();
    Track* track = c ? c->listedTrack(trackId) : nullptr;
    if (!actions || !rec || !track)
        return;
    actions->beginCompose(key);
    int f = frameIndex;
    FrameContentList* covering = c->frameContentListAt(track->id, f);
    if (context->isFrameContentListAlive(covering)) {
        const AnimController::Range range = c->getFrameContentListRange(covering);
        if (range.second - range.first == 1) {
            const FrameContentListRemoveResult removed = c->removeFrameContentList(covering);
            if (removed)
                rec->addDeleteFrameContentListAction(key, userId, track->id, covering, removed, ver);
            covering->removeContent(true);
        } else {
            f = range.second - 1;
            const FrameContentListResizeResult shrunk = c->resizeFrameContentList(track, covering, true, -1);
            if (shrunk && shrunk.appliedCount != 0)
                rec->addExpandFrameContentListAction(key, userId, track->id, covering->id, 1, -1, shrunk, 0);
        }
    }
    const int removedAt = c->deleteEmptyFrames(track->id, f, 1);
    if (removedAt >= 0)
        rec->addDeleteTrackPosesAction(key, userId, track->id, removedAt, 1, ver);
    actions->endCompose(key, userId, ComposeActionType::DeleteAnimPosesAction, 0, true);
    animFinishEdit(key);
    animNotifyTrackChanged(track->id, false);
}

void OrvGLView::animDeleteFrames(int key, int userId, const QList<FrameContentList*>& contents, int ver)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    ActionRecorders* rec = recorders();
    if (!c || !actions || !rec)
        return;
    actions->beginCompose(key);
    QList<QString> trackIds;
    for (FrameContentList* list : contents) {
        if (!context->isFrameContentListAlive(list) || !context->isTrackAlive(list->track))
            continue;
        const QString trackId = list->track->id;
        if (!trackIds.contains(trackId))
            trackIds.append(trackId);
        const FrameContentListRemoveResult removed = c->removeFrameContentList(list);
        if (removed)
            rec->addDeleteFrameContentListAction(key, userId, trackId, list, removed, ver);
        list->removeContent(true);
    }
    actions->endCompose(key, userId, ComposeActionType::DeleteLayerAnimFrames, 0, true);
    animFinishEdit(key);
    for (const QString& id : std::as_const(trackIds))
        animNotifyTrackChanged(id, true);
}

void OrvGLView::animCutFrames(int key, int userId, const QList<FrameContentList*>& contents, int ver)
{
    AnimController* c = animController.get();
    ActionRecorders* rec = recorders();
    if (!c || !rec)
        return;
    if (c->hasCutContent()) {
        showToast(__R__::__string__[__R__::PASTE_PENDING]);
        return;
    }
    QList<FrameContentList*> kept;
    QList<QString> trackIds;
    for (FrameContentList* list : contents) {
        if (!context->isFrameContentListAlive(list))
            continue;
        kept.append(list);
        if (context->isTrackAlive(list->track) && !trackIds.contains(list->track->id))
            trackIds.append(list->track->id);
    }
    if (kept.isEmpty())
        return;
    const FrameContentListCutResult cut = c->cutFrameContentLists(kept);
    rec->addCutFrameContentListAction(key, userId, kept, cut.removals, ver);
    animFinishEdit(key);
    for (const QString& id : std::as_const(trackIds))
        animNotifyTrackChanged(id, false);
}

void OrvGLView::animCopyFrames(const QList<FrameContentList*>& contents)
{
    AnimController* c = animController.get();
    if (!c)
        return;
    if (c->hasCutContent()) {
        showToast(__R__::__string__[__R__::PASTE_PENDING]);
        return;
    }
    c->copyFrameContentLists(contents);
}

void OrvGLView::animCopyAndPasteFrames(int key, int userId, const QList<FrameContentList*>& contents,
                                       const QString& trackId, int frameIndex, int ver)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    ActionRecorders* rec = recorders();
    if (!c || !actions || !rec)
        return;
    if (!checkFrameLayerBudget(contents))
        return;
    actions->beginCompose(key);
    QList<FrameContentList*> copies;
    for (FrameContentList* source : contents) {
        if (!context->isFrameContentListAlive(source))
            break;
        FrameContentList* copy = c->cloneFrameContentList(source, QString(), true);
        if (!context->isFrameContentListAlive(copy)) {
            actions->endFailedCompose(key, userId, ComposeActionType::CopyAndPasteFrameContentLists);
            return;
        }
        rec->addCopyFrameContentListAction(key, userId, source, copy, ver);
        copies.append(copy);
    }
    if (copies.size() != contents.size()) {
        actions->endFailedCompose(key, userId, ComposeActionType::CopyAndPasteFrameContentLists);
        return;
    }
    const int at = frameIndex + 1;
    const FrameContentListInsertResult placed = c->pasteFrameContentLists(copies, trackId, at);
    rec->addPasteFrameContentListsAction(key, userId, copies, trackId, at, placed, ver);
    if (at >= 0) {
        c->setActiveTrackAndFrame(c->getTrack(trackId), at, true, false);
        renderCanvas(nullptr, key);
    }
    actions->endCompose(key, userId, ComposeActionType::CopyAndPasteFrameContentLists, 0, true);
    animFinishEdit(key);
    animNotifyTrackChanged(trackId, false);
}

void OrvGLView::pasteAnimContentOrTrack(int key, int userId, const QString& trackId, int frameIndex, int ver)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    ActionRecorders* rec = recorders();
    if (!c || !actions || !rec)
        return;
    const AnimPasteContent content = c->getPasteContent();
    bool sourceValid = true;
    for (FrameContentList* list : content.lists) {
        if (!context->isFrameContentListAlive(list)) {
            sourceValid = false;
            break;
        }
        auto* layers = dynamic_cast<LayersFrameContentList*>(list);
        if (layers && !context->isLayerOrGroupValid(layers->rootGroup)) {
            sourceValid = false;
            break;
        }
    }
    Track* target = c->trackRegistered(trackId);
    const bool trackGone = content.track && !context->isTrackAlive(content.track);
    if (trackGone || !sourceValid || (!content.lists.isEmpty() && !context->isTrackAlive(target))) {
        qWarning() << "[AnimPaste] reject invalid source or target"
                   << "sourceValid=" << (sourceValid && !trackGone) << "targetTrack=" << trackId
                   << "frameIndex=" << frameIndex;
        c->clearClipboard();
        return;
    }
    if (content.lists.isEmpty() && !content.track)
        return;
    if (content.fromCopy && !checkFrameLayerBudget(content.lists))
        return;
    actions->beginCompose(key);
    if (!content.lists.isEmpty()) {
        QList<FrameContentList*> pasted;
        if (content.fromCopy) {
            for (FrameContentList* source : content.lists) {
                FrameContentList* copy = c->cloneFrameContentList(source, QString(), true);
                if (!context->isFrameContentListAlive(copy)) {
                    actions->endFailedCompose(key, userId, ComposeActionType::PasteContent);
                    return;
                }
                rec->addCopyFrameContentListAction(key, userId, source, copy, ver);
                pasted.append(copy);
            }
        } else {
            pasted = content.lists;
        }
        const FrameContentListInsertResult placed = c->pasteFrameContentLists(pasted, trackId, frameIndex);
        rec->addPasteFrameContentListsAction(key, userId, pasted, trackId, frameIndex, placed, ver);
        animNotifyTrackChanged(trackId, false);
    }
    if (content.track) {
        Track* pasted = content.track;
        if (content.fromCopy) {
            pasted = c->cloneTrack(content.track, QString(), true);
            if (!context->isTrackAlive(pasted)) {
                actions->endFailedCompose(key, userId, ComposeActionType::PasteContent);
                return;
            }
            rec->addCopyTrackAction(key, userId, content.track, pasted, ver);
        }
        Track* front = context->isTrackAlive(target) ? c->trackBefore(target) : nullptr;
        const QString frontId = context->isTrackAlive(front) ? front->id : QString();
        c->pasteTrack(pasted, frontId);
        rec->addPasteTrackAction(key, userId, pasted, frontId, ver);
        animNotifyTrackChanged(QString(), false);
    }
    c->promotePasteContent();
    actions->endCompose(key, userId, ComposeActionType::PasteContent, 0, true);
    animFinishEdit(key);
}

FrameContentListResizeResult OrvGLView::animChangeFrame(int key, int userId, Track* track, FrameContentList* content,
                                                        int direction, int delta)
{
    AnimController* c = animController.get();
    if (!c)
        return {};
    const FrameContentListResizeResult result = c->resizeFrameContentList(track, content, direction != 0, delta);
    if (result && result.appliedCount != 0)
        animNotifyTrackChanged(track->id, false);
    return result;
}

void OrvGLView::animRecordFrameChange(int key, int userId, Track* track, FrameContentList* content, int direction,
                                      int total, const FrameContentListResizeResult& firstResult, int ver)
{
    AnimController* c = animController.get();
    ActionRecorders* rec = recorders();
    if (!c || !rec || !context->isTrackAlive(track) || !context->isFrameContentListAlive(content) || total == 0)
        return;
    c->refreshActive();
    renderCanvas(nullptr, key);
    rec->addExpandFrameContentListAction(key, userId, track->id, content->id, direction, total, firstResult, ver);
    markModified();
}

bool OrvGLView::animMoveFrame(int key, int userId, FrameContentList* content, const QString& targetTrackId,
                              int targetFrame, int ver)
{
    AnimController* c = animController.get();
    ActionRecorders* rec = recorders();
    if (!c || !rec || !context->isFrameContentListAlive(content))
        return false;
    const QString oldTrackId = context->isTrackAlive(content->track) ? content->track->id : QString();
    const FrameContentListMoveResult moved = c->moveFrameContentList(content, targetTrackId, targetFrame);
    if (!moved)
        return false;
    rec->addMoveFrameContentListAction(key, userId, oldTrackId, content->id, targetTrackId, targetFrame, moved, ver);
    animFinishEdit(key);
    animNotifyTrackChanged(targetTrackId, false);
    if (!oldTrackId.isEmpty() && oldTrackId != targetTrackId)
        animNotifyTrackChanged(oldTrackId, false);
    return moved.moved;
}
