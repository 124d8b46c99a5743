// Recorders of track timeline edits. Built with the animation model, since
// tracks and lists write their own records.
#include "ActionRecorders.h"

#include "AnimAction.pb.h"
#include "AnimEditResults.h"
#include "AudioAction.pb.h"
#include "FrameContentList.h"
#include "RecorderIds.h"
#include "Track.h"

using orv::recorders::utf8;

namespace {

constexpr int32_t kNoFrame = 0;

void writeTrack(Track* track, AnimTrackData* out)
{
    if (track)
        track->toData(out);
}

void writeList(FrameContentList* list, AnimFrameContentListData* out)
{
    if (list)
        list->toData(out);
}

std::string trackIdOf(Track* track)
{
    return track ? utf8(track->id) : std::string();
}

} // namespace

ActionFragment* ActionRecorders::addSetActiveTrackAndFrameIndexAction(int32_t key, int32_t userId,
                                                                      const QString& trackId, int32_t frameIndex)
{
    SetActiveTrackAndFrameIndexAction r;
    r.set_trackid(utf8(trackId));
    r.set_frameindex(frameIndex);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addCreateTrackAction(Track* track, int32_t key, int32_t userId, int32_t ver)
{
    CreateTrackAction r;
    r.set_trackid(trackIdOf(track));
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addAddTrackAction(Track* track, const QString& fontTrackId, int32_t key,
                                                   int32_t userId, bool countTransfer, bool keepOutOfUndo, int32_t ver)
{
    AddTrackAction r;
    r.set_trackid(trackIdOf(track));
    r.set_fonttrackid(utf8(fontTrackId));
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, !keepOutOfUndo, countTransfer);
}

ActionFragment* ActionRecorders::addCopyTrackAction(int32_t key, int32_t userId, Track* source, Track* copy,
                                                    int32_t ver)
{
    CopyTrackAction r;
    r.set_trackid(trackIdOf(source));
    writeTrack(copy, r.mutable_newtrack());
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addCutTrackAction(int32_t key, int32_t userId, Track* track,
                                                   const QString& fontTrackId, int32_t ver)
{
    CutTrackAction r;
    writeTrack(track, r.mutable_track());
    r.set_fonttrackid(utf8(fontTrackId));
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addPasteTrackAction(int32_t key, int32_t userId, Track* track,
                                                     const QString& fontTrackId, int32_t ver)
{
    PasteTrackAction r;
    writeTrack(track, r.mutable_data());
    r.set_fonttrackid(utf8(fontTrackId));
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addDeleteTrackAction(int32_t key, int32_t userId, Track* track,
                                                      const QString& fontTrackId, bool countTransfer, int32_t ver)
{
    DeleteTrackAction r;
    r.set_trackid(trackIdOf(track));
    r.set_fonttrackid(utf8(fontTrackId));
    writeTrack(track, r.mutable_data());
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addMoveTrackAction(int32_t key, int32_t userId, int32_t from, int32_t to,
                                                    const QString& trackId, const QString& fontTrackId, int32_t ver)
{
    MoveTrackAction r;
    r.set_from(from);
    r.set_to(to);
    r.set_trackid(utf8(trackId));
    r.set_fonttrackid(utf8(fontTrackId));
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addSetTrackAlphaAction(int32_t key, int32_t userId, const QString& trackId,
                                                        float oldAlpha, float newAlpha)
{
    SetTrackAlphaAction r;
    r.set_trackid(utf8(trackId));
    r.set_oldalpha(oldAlpha);
    r.set_newalpha(newAlpha);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addSetAnimTimingAction(int32_t key, int32_t userId, int32_t newFrameRate,
                                                        float newTotalTimeSec, int32_t oldFrameRate,
                                                        float oldTotalTimeSec)
{
    SetAnimTimingAction r;
    r.set_newframerate(newFrameRate);
    r.set_newtotaltimesec(newTotalTimeSec);
    r.set_oldframerate(oldFrameRate);
    r.set_oldtotaltimesec(oldTotalTimeSec);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addSetTrackEnableAction(int32_t key, int32_t userId, const QString& trackId,
                                                         bool enable, int32_t ver)
{
    SetTrackEnableAction r;
    r.set_trackid(utf8(trackId));
    r.set_enable(enable);
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addSetTrackNameAction(int32_t key, int32_t userId, const QString& trackId,
                                                       const QString& newName, const QString& oldName, int32_t ver)
{
    SetTrackNameAction r;
    r.set_trackid(utf8(trackId));
    r.set_newname(utf8(newName));
    r.set_oldname(utf8(oldName));
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addCreateTrackPosesAction(int32_t key, int32_t userId, const QString& trackId,
                                                           int32_t frameIndex, int32_t count, int32_t ver)
{
    CreateTrackPosesAction r;
    r.set_trackid(utf8(trackId));
    r.set_frameindex(frameIndex);
    r.set_count(count);
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addDeleteTrackPosAction(int32_t key, int32_t userId, const QString& trackId,
                                                         int32_t frameIndex, int32_t ver)
{
    DeleteTrackPosAction r;
    r.set_trackid(utf8(trackId));
    r.set_frameindex(frameIndex);
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addDeleteTrackPosesAction(int32_t key, int32_t userId, const QString& trackId,
                                                           int32_t frameIndex, int32_t count, int32_t ver)
{
    DeleteTrackPosesAction r;
    r.set_trackid(utf8(trackId));
    r.set_frameindex(frameIndex);
    r.set_count(count);
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addCreateFrameContentListAction(int32_t key, int32_t userId, int32_t size,
                                                                 const QString& rootGroupId,
                                                                 const QString& firstLayerId,
                                                                 const QString& trackSliceId,
                                                                 const QString& frameContentId, int32_t ver)
{
    CreateFrameContentListAction r;
    r.set_size(size);
    r.set_rootgroupid(utf8(rootGroupId));
    r.set_firstlayerid(utf8(firstLayerId));
    r.set_tracksliceid(utf8(trackSliceId));
    r.set_framecontentid(utf8(frameContentId));
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addAddFrameContentListAction(int32_t key, int32_t userId, int32_t frameIndex,
                                                              const QString& trackId, const QString& frameContentId,
                                                              const FrameContentListInsertResult& neighbours,
                                                              int32_t ver)
{
    AddFrameContentListAction r;
    r.set_trackid(utf8(trackId));
    r.set_framecontentid(utf8(frameContentId));
    r.set_frameindex(frameIndex);
    r.set_beforeframecontentid(utf8(neighbours.previousListId));
    r.set_nextframecontentid(utf8(neighbours.nextListId));
    r.set_nextbeforedistance(neighbours.nextListPreviousGap);
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addPasteFrameContentListsAction(int32_t key, int32_t userId,
                                                                 const QList<FrameContentList*>& lists,
                                                                 const QString& trackId, int32_t frameIndex,
                                                                 const FrameContentListInsertResult& neighbours,
                                                                 int32_t ver)
{
    PasteFrameContentListsAction r;
    for (FrameContentList* list : lists)
        writeList(list, r.add_framecontents());
    r.set_trackid(utf8(trackId));
    r.set_frameindex(frameIndex);
    r.set_beforeframecontentid(utf8(neighbours.previousListId));
    r.set_nextframecontentid(utf8(neighbours.nextListId));
    r.set_nextframecontentbeforedistance(neighbours.nextListPreviousGap);
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addCopyFrameContentListAction(int32_t key, int32_t userId, FrameContentList* source,
                                                               FrameContentList* copy, int32_t ver)
{
    CopyFrameContentListAction r;
    r.set_trackid(source ? trackIdOf(source->track) : std::string());
    r.set_framecontentid(source ? utf8(source->id) : std::string());
    writeList(copy, r.mutable_newframe());
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addCutFrameContentListAction(int32_t key, int32_t userId,
                                                              const QList<FrameContentList*>& lists,
                                                              const QList<FrameContentListRemoveResult>& changes,
                                                              int32_t ver)
{
    CutFrameContentListAction r;
    for (FrameContentList* list : lists)
        writeList(list, r.add_framecontents());
    for (const FrameContentListRemoveResult& change : changes) {
        DeleteFrameContentChange* c = r.add_changes();
        c->set_beforenodeid(utf8(change.previousListId));
        c->set_nextnodeid(utf8(change.nextListId));
        c->set_nextnodedistance(change.gap);
    }
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addDeleteFrameContentListAction(int32_t key, int32_t userId, const QString& trackId,
                                                                 FrameContentList* list,
                                                                 const FrameContentListRemoveResult& neighbours,
                                                                 int32_t ver)
{
    DeleteFrameContentListAction r;
    r.set_trackid(utf8(trackId));
    r.set_beforeframecontentid(utf8(neighbours.previousListId));
    r.set_nextframecontentid(utf8(neighbours.nextListId));
    r.set_beforedistance(neighbours.gap);
    writeList(list, r.mutable_data());
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addExpandFrameContentListAction(int32_t key, int32_t userId, const QString& trackId,
                                                                 const QString& frameContentId, int32_t direction,
                                                                 int32_t itemCount,
                                                                 const FrameContentListResizeResult& state,
                                                                 int32_t ver)
{
    ExpandFrameContentListAction r;
    r.set_trackid(utf8(trackId));
    r.set_framecontentid(utf8(frameContentId));
    r.set_direction(direction);
    r.set_itemcount(itemCount);
    *r.mutable_olddata() = state.oldData;
    r.set_distancebefore(state.oldGap);
    r.set_size(state.oldSize);
    r.set_nextdistancebefore(state.oldNextGap);
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

ActionFragment* ActionRecorders::addMoveFrameContentListAction(int32_t key, int32_t userId, const QString& oldTrackId,
                                                               const QString& frameContentId, const QString& trackId,
                                                               int32_t frameIndex,
                                                               const FrameContentListMoveResult& move, int32_t ver)
{
    MoveFrameContentListAction r;
    r.set_oldtrackid(utf8(oldTrackId));
    r.set_framecontentid(utf8(frameContentId));
    r.set_trackid(utf8(trackId));
    r.set_frameindex(frameIndex);
    r.set_oldbeforenodeid(utf8(move.removal.previousListId));
    r.set_oldnextnodeid(utf8(move.removal.nextListId));
    r.set_oldnextnodedistance(move.removal.gap);
    r.set_newbeforenodeid(utf8(move.insertion.previousListId));
    r.set_newnextnodeid(utf8(move.insertion.nextListId));
    r.set_newnextnodedistance(move.insertion.nextListPreviousGap);
    r.set_ver(ver);
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}

// --- Legacy frame list and light table ---

namespace {

void copyFrames(const QList<AddFrameAction*>* frames, google::protobuf::RepeatedPtrField<AddFrameAction>* out)
{
    if (!frames)
        return;
    for (const AddFrameAction* frame : *frames) {
        if (frame)
            *out->Add() = *frame;
    }
}

} // namespace

ActionFragment* ActionRecorders::addAddFrameAction(int32_t key, int32_t frameId, int32_t srcFrameId, bool bgVisible,
                                                   bool isNewAction)
{
    AddFrameAction r;
    r.set_frameid(frameId);
    r.set_srcframeid(srcFrameId);
    r.set_bgvisible(bgVisible);
    return record(key, r, false, 0, 0, nullptr, isNewAction, false);
}

ActionFragment* ActionRecorders::addDeleteFrameAction(int32_t key, const QMap<QString, VisLayerInfo>& visibleLayers,
                                                      int32_t srcFrameId, int32_t frameId, bool bgVisible)
{
    DeleteFrameAction r;
    for (auto it = visibleLayers.cbegin(); it != visibleLayers.cend(); ++it)
        (*r.mutable_vislayersinfo())[utf8(it.key())] = it.value();
    r.set_frameid(frameId);
    r.set_srcframeid(srcFrameId);
    r.set_bgvisible(bgVisible);
    return record(key, r, false, 0, 0, nullptr, true, false);
}

ActionFragment* ActionRecorders::addReorderFrameAction(int32_t key, int32_t srcIndex, int32_t dstIndex)
{
    ReorderFrameAction r;
    r.set_srcindex(srcIndex);
    r.set_dstindex(dstIndex);
    return record(key, r, false, 0, 0, nullptr, true, false);
}

ActionFragment* ActionRecorders::addLayerToFrameAction(int32_t key, const QList<AddFrameAction*>* frames,
                                                       int32_t srcFrameId)
{
    LayerToFrameAction r;
    copyFrames(frames, r.mutable_frames());
    r.set_srcframeid(srcFrameId);
    return record(key, r, false, 0, 0, nullptr, true, false);
}

ActionFragment* ActionRecorders::addLayerToFrameActionV2(int32_t key, const QList<AddFrameAction*>* frames,
                                                         int32_t srcFrameId, bool isNewAction)
{
    LayerToFrameActionV2 r;
    copyFrames(frames, r.mutable_frames());
    r.set_srcframeid(srcFrameId);
    return record(key, r, false, 0, 0, nullptr, isNewAction, false);
}

ActionFragment* ActionRecorders::addLayerVisibleInAllFramesAction(int32_t key, const QString& layerId,
                                                                  const QList<int>& frameIds, bool visible)
{
    LayerVisibleInAllFramesAction r;
    r.set_layerid(utf8(layerId));
    for (int id : frameIds)
        r.add_frameids(id);
    r.set_visible(visible);
    return record(key, r, false, 0, 0, nullptr, true, false);
}

ActionFragment* ActionRecorders::addSwitchTouguangtaiAction(int32_t key, bool on)
{
    SwitchTouguangtaiAction r;
    r.set_on(on);
    return record(key, r, false, 0, 0, nullptr, false, false);
}

ActionFragment* ActionRecorders::addChangeTouguangtaiOpacityAction(int32_t key, float opacity)
{
    ChangeTouguangtaiOpacityAction r;
    r.set_opacity(opacity);
    return record(key, r, false, 0, 0, nullptr, false, false);
}

ActionFragment* ActionRecorders::addBaseAction(int32_t actionType, const QString& actionJson, int32_t key,
                                               int32_t userId)
{
    BaseAction r;
    r.set_actiontype(actionType);
    r.set_actionjson(utf8(actionJson));
    return record(key, r, true, userId, kNoFrame, nullptr, true, false);
}
