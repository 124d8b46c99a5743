// One recorded action of a replay: the rescale, the envelope, the canvas key
// and render assist it runs on, the start of a recorded stroke, and the
// fallback that hands every other kind to its branch or to the timeline's
// handlers. Render thread.
#include "ReplayManager.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AnimAction.pb.h"
#include "AnimController.h"
#include "AnimUndoHandlers.h"
#include "AudioAction.pb.h"
#include "BrushRules.h"
#include "ComposeAction.pb.h"
#include "DraftEntity.h"
#include "LayerAction.pb.h"
#include "LayerIds.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "NewAnimAudioActionsManager.h"
#include "Track.h"
#include "OrvGLView.h"
#include "OrvLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ReplayDispatch.h"
#include "ReplayStrokePacing.h"
#include "StrokePathSet.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/wrappers.pb.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

constexpr const char* kReplayDrawWhere = "ReplayManager::replayDraw";

// The nick of a canvas key's user in the draft's records; empty when none.
QString replayNickOfKey(DraftEntity* draft, int key)
{
    if (!draft)
        return {};
    for (const DrawData* record : {&draft->autoDrawData, &draft->drawData}) {
        const auto it = record->users().find(key);
        if (it != record->users().end())
            return QString::fromStdString(it->second.nick());
    }
    return {};
}

// The recorded brush of a pen id: the open pdata record's, the auto-save
// table's, then the saved table's.
Brush* replayRecordedBrush(ReplayManager& m, const QString& penId)
{
    const std::string id = penId.toStdString();
    if (m.mPdataRecord) {
        auto& infos = *m.mPdataRecord->mutable_brushinfos();
        const auto it = infos.find(id);
        if (it != infos.end())
            return it->second.mutable_brush();
    }
    DraftEntity* draft = m.draft();
    if (!draft)
        return nullptr;
    if (Brush* brush = DrawInfo::findBrush(&draft->autoBrushData, penId))
        return brush;
    return DrawInfo::findBrush(&draft->brushData, penId);
}

void replayScaleWidths(Brush& brush, float ratio)
{
    brush.set_width(brush.width() * ratio);
    brush.set_smallwidth(brush.smallwidth() * ratio);
    brush.set_minwidth(brush.minwidth() * ratio);
    brush.set_maxwidth(brush.maxwidth() * ratio);
}

} // namespace

void ReplayManager::replayDraw(Any* action, bool retry)
{
    OrvGLView* v = view();
    if (!action || !v || !mContext || !mContext->params || !mContext->layerManager) {
        OrvLog(kReplayDrawWhere, __LINE__, QStringLiteral("replayDraw %1 no action or view, skipped").arg(mCursor));
        scheduleNext();
        return;
    }

    // Replayed ahead already, with the drawing that made its frame.
    if (!retry && mPlayedAhead.remove(mCursor - 1)) {
        scheduleNext();
        return;
    }
    // A retried action was rewritten already.
    if (!retry && mCurrentScale != mRecordScale) {
        std::unique_ptr<google::protobuf::Message> scaled(scaleRecordedAction(action));
        if (scaled)
            action->PackFrom(*scaled);
    }

    Any inner;
    const Any* record = action;
    const bool enveloped = action->Is<PaintMsg>();
    if (enveloped) {
        PaintMsg envelope;
        if (!action->UnpackTo(&envelope))
            envelope.Clear();
        inner = envelope.msg();
        record = &inner;
        mUserId = envelope.userid();
        mFrameId = envelope.frameid();
        mKey = 0; // the envelope's own key is not used
        if (v->differsFromSelectedFrame(mFrameId))
            v->selectLegacyFrame(mFrameId);
    } else if (!mSelectionDeform) {
        mKey = mContext->canvasKey();
        mUserId = PaintEngine::currentUserId();
        mFrameId = 0;
    }

    RenderAssist* existing = mContext->params->assists.value(mKey);
    // A stroke buffer lost since the last stroke is made again; one that
    // cannot be made drops the line further on.
    if (!existing
        || (record->Is<DrawLine>()
            && (!OrvCanvas::usable(existing->strokeTexture0) || !OrvCanvas::usable(existing->layerSnapshot0))))
        v->addRenderAssist(mKey, replayNickOfKey(draft(), mKey), mUserId);
    RenderAssist* assist = v->getRenderAssist(mKey);
    mContext->layerManager->saveAnimFrameRoot(mKey);

    if (record->Is<DrawLine>()) {
        DrawLine line;
        if (record->UnpackTo(&line) && orv::replay::replaySelectionToolLine(*this, line))
            return;
        startRecordedStroke(action, *record, enveloped, assist, retry);
        return;
    }
    if (orv::replay::replayRecordedEdit(*this, *action, *record))
        return;
    replayFallback(action, *record, enveloped);
}

void ReplayManager::startRecordedStroke(Any* action, const Any& record, bool enveloped, RenderAssist* assist,
                                        bool retry)
{
    const float ratio = mCurrentScale / mRecordScale;
    if (!mStrokePaths)
        mStrokePaths = std::make_shared<StrokePathSet>();
    mLineRect = OrvRect();
    mStrokePaths->reset();
    mStrokePaths->setPathScale(ratio);

    mLine.Clear();
    if (!record.UnpackTo(&mLine)) {
        OrvLog(kReplayDrawWhere, __LINE__, QStringLiteral("replayDraw %1 drawLine does not parse").arg(mCursor));
        mLine.Clear();
        scheduleNext();
        return;
    }
    const QString layerId = QString::fromStdString(mLine.layerid());
    // Each copy of the path draws its own wiggly layer.
    mStrokePaths->setMirror(mLine.has_wigglylineinfo() && mContext->params->wigglyDraft);
    if (mLine.linetype() == DrawLine::NORMAL && mLine.ver() >= 33 && mLine.has_touchstartrot())
        mStrokePaths->storeRotation(mLine.touchstartrot());
    assist->lineType = mLine.linetype();

    const QString penId = QString::fromStdString(mLine.penid());
    Brush* found = replayRecordedBrush(*this, penId);
    if (!found) {
        mBrush = nullptr;
        mDualBrush = nullptr;
        OrvLog(kReplayDrawWhere, __LINE__,
               QStringLiteral("replayDraw %1 drawLine brush not found penId=%2").arg(mCursor).arg(penId));
        mLine.Clear();
        scheduleNext();
        return;
    }
    mBrush = new Brush(*found);
    mContext->ownedBrushes.append(mBrush);
    if (mBrush->usedualbrush() && mBrush->has_dualbrush()) {
        mDualBrush = mBrush->mutable_dualbrush();
        mDualBrush->set_color(mBrush->color());
        mDualBrush->set_hollowcolor(mBrush->hollowcolor());
    } else {
        mDualBrush = nullptr;
    }
    BrushInfo used;
    *used.mutable_brush() = *mBrush; // unscaled
    used.set_brushcount(1);
    mUsedBrushes[penId] = used;
    if (ratio != 1.0f) {
        replayScaleWidths(*mBrush, ratio);
        if (mDualBrush)
            replayScaleWidths(*mDualBrush, ratio);
    }
    if (enveloped && mCollectUserTextures && isUserMaskTexture(*mBrush))
        mUserMaskBrushes[mUserId].insert(QString::fromStdString(mBrush->id()));
    PaintEngine::getInstance()->setTempBrush(mKey, mBrush);

    const int editState = assist->mode;
    LayerOrGroupItem* item = checkLayerOrGroupItemExist(mKey, layerId, true);
    const bool pseudo = isLiquefyLayerId(layerId) || isFilterLayerId(layerId) || isSelectionTarget(layerId);
    // The pseudo-layers' wrappers belong to the replay, not to the tree.
    if (!item || (!pseudo && !mContext->isLayerOrGroupValid(item))) {
        OrvLog(kReplayDrawWhere, __LINE__,
               QStringLiteral("replayDraw %1 drawLine layer not exist layerId=%2").arg(mCursor).arg(layerId));
        mLine.Clear();
        scheduleNext();
        return;
    }
    if (isSelectionTarget(layerId)) {
        if (editState != RenderAssist::ModeLayerSelection) {
            // The selection state was entered just now; the stroke is drawn
            // at the next step, once the state has settled.
            // Tried again a bounded number of times, then skipped.
            mLine.Clear();
            retryActionLater(action, QStringLiteral("selection stroke deferred"));
            scheduleNext();
            return;
        }
    } else if (!isLiquefyLayerId(layerId) && !isFilterLayerId(layerId)) {
        showFrameOf(item);
        mContext->layerManager->setActiveItem(mKey, item, true);
    }
    (void)retry; // a retried stroke was scaled before; nothing else differs
    if (!mBrush->has_rgbtoalpha())
        mBrush->mutable_rgbtoalpha()->set_value(true);

    StrokeSeeds seeds;
    if (mLine.has_wigglylineinfo()) {
        seeds.primary = mLine.wigglylineinfo().randomseed1();
        seeds.firstCopy = mLine.wigglylineinfo().randomseed2();
        seeds.secondCopy = mLine.wigglylineinfo().randomseed3();
    } else {
        seeds.primary = seeds.firstCopy = seeds.secondCopy = mLine.randomseed();
    }
    seeds.drawInitialInts = mBrush->usetexoffset();
    seeds.lineVersion = mBrush->ver();
    mStrokePaths->setRandomSeed(seeds);

    assist->bufferActive = true;
    assist->bufferFrozen = false;
    assist->engineVersion = mLine.ver();

    if (orv::replay::lineWithinBounds(mLine, mCanvasBounds)) {
        mNextPointIndex = 0;
        mStrokeWork = 0;
        mTaperApplied = false;
        drawLineSeg();
        return;
    }
    OrvLog(kReplayDrawWhere, __LINE__,
           QStringLiteral("replayDraw %1 drawLine checkLineValid=false layerId=%2").arg(mCursor).arg(layerId));
    assist->bufferActive = false;
    mLine.Clear();
    scheduleNext();
}

void ReplayManager::replayFallback(Any* action, const Any& record, bool enveloped)
{
    OrvGLView* v = view();
    bool counted = true;
    bool known = false;
    if (UnReDoActionHandler* handler = findAnimActionHandler(record)) {
        known = true;
        counted = handler->redo(mContext, record, mKey, false, true, false, false, nullptr).undoable;
    } else if (record.Is<BaseAction>()) {
        known = true;
        replayAnimationAudioEdit(record);
    } else if (isAnimationDraft(v) && record.Is<Action>()) {
        known = true;
        Action head;
        record.UnpackTo(&head);
        const bool lastTrack = v->animController && v->animController->tracks.size() == 1;
        counted = !(head.actiontype() == 0 && lastTrack);
    }
    if (!known && !orv::replay::isPassiveRecord(record)) {
        // Nothing here replays this kind yet: it is passed over and counts
        // as played.
        OrvLog(kReplayDrawWhere, __LINE__,
               QStringLiteral("replayDraw %1 no replay for %2, skipped")
                   .arg(mCursor)
                   .arg(QString::fromStdString(std::string(orv::replay::recordName(record)))));
    }
    if (enveloped && mHistoryAction && mKey == mContext->canvasKey() && mContext->actionManager) {
        ActionManager* actions = mContext->actionManager;
        auto copy = std::make_unique<Any>(*action);
        auto* fragment = new ActionFragment(nullptr, actions->nextActionNumber(), std::move(copy));
        actions->addActionFragment(mKey, fragment, counted, false);
    }
    scheduleNext();
    mContext->layerManager->restoreAnimFrameRoot(mKey);
}

void ReplayManager::replayAnimationAudioEdit(const Any& record)
{
    OrvGLView* v = view();
    NewAnimAudioActionsManager* audio = mContext ? mContext->animAudioActions : nullptr;
    BaseAction edit;
    if (!v || !audio || !record.UnpackTo(&edit))
        return;
    // An edit that brings a slice in (an import, a copy, the tail of a
    // split) finds the slice there already when the list was read with
    // the draft: it is not added twice.
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(edit.actionjson())).object();
    const QString uid = json.value(QStringLiteral("newSlice")).toObject().value(QStringLiteral("uid")).toString();
    const bool bringsIn = edit.actiontype() == 1 || edit.actiontype() == 4 || edit.actiontype() == 5;
    if (bringsIn && !uid.isEmpty() && v->animFindAudioSlice(uid))
        return;
    audio->redoRecord(&edit);
    v->animNotifyTrackChanged(QString(), true);
}

void ReplayManager::showFrameOf(LayerOrGroupItem* item)
{
    // An animation's time-lapse shows each stroke where it is drawn: the
    // frame that holds the stroke's layer becomes the active one.
    OrvGLView* v = view();
    if (!isAnimationDraft(v) || !item)
        return;
    LayerOrGroupItem* root = item;
    while (root->parent)
        root = root->parent;
    LayersFrameContentList* list = mContext->layersRoots.value(root->getId(), nullptr);
    AnimController* timeline = v->animController.get();
    Track* track = list ? list->track : nullptr;
    if (!mContext->isTrackAlive(track) || !timeline->tracks.contains(track)
        || !track->getFrameContentLists().contains(list))
        return;
    const int start = track->getStartIndex(list);
    const int at = timeline->activeFrameIndex;
    if (timeline->activeTrack == track && at >= start && at < start + list->size)
        return;
    keepShownFrameInVideo();
    v->animSetActiveFrame(start, track->id);
}

void ReplayManager::keepShownFrameInVideo()
{
    // A short painting's video takes few of its pictures: each frame goes in
    // as the replay leaves it, so that none is missing from the video.
    OrvGLView* v = view();
    if (v && isExporting())
        v->renderReplayExportFrame(true, false);
}

bool ReplayManager::placeDrawnFrameAhead(const QString& groupId)
{
    OrvGLView* v = view();
    // Only a watched replay shows frames; a rebuild keeps the recorded order
    // in the history it makes.
    if (!isAnimationDraft(v) || !isOpenedForReplay() || isRepairing() || mHistoryAction
        || !orv::layers::isFrameRootId(groupId) || mContext->layersRoots.contains(groupId))
        return false;
    // The frame's making and placing end the drawing's own records.
    constexpr int kLook = 64;
    const auto unwrapped = [](const Any* action, Any& inner) -> const Any* {
        if (!action || !action->Is<PaintMsg>())
            return action;
        PaintMsg envelope;
        if (!action->UnpackTo(&envelope))
            return nullptr;
        inner = envelope.msg();
        return &inner;
    };
    int made = -1, placed = -1;
    Any madeRecord, placedRecord;
    QString listId;
    for (int i = mCursor; i < mCursor + kLook && placed < 0; ++i) {
        Any inner;
        const Any* record = unwrapped(peekReplayAction(i), inner);
        if (!record)
            break;
        if (made < 0 && record->Is<CreateFrameContentListAction>()) {
            CreateFrameContentListAction r;
            if (record->UnpackTo(&r) && QString::fromStdString(r.rootgroupid()) == groupId) {
                made = i;
                madeRecord = *record;
                listId = QString::fromStdString(r.framecontentid());
            }
        } else if (made >= 0 && record->Is<AddFrameContentListAction>()) {
            AddFrameContentListAction r;
            if (record->UnpackTo(&r) && QString::fromStdString(r.framecontentid()) == listId) {
                placed = i;
                placedRecord = *record;
            }
        }
    }
    if (placed < 0)
        return false;
    const auto redo = [this](const Any& record) {
        if (UnReDoActionHandler* handler = findAnimActionHandler(record))
            handler->redo(mContext, record, mKey, false, true, false, false, nullptr);
    };
    // A frame that could not be made leaves both records to their turn.
    redo(madeRecord);
    if (!mContext->layersRoots.contains(groupId))
        return false;
    redo(placedRecord);
    mPlayedAhead.insert(made);
    mPlayedAhead.insert(placed);
    return true;
}
