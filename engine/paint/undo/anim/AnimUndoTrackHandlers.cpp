// Undo and redo of the records about tracks, their attributes, empty
// positions and the active frame.
#include "ActionCapture.h"
#include "ActionFragment.h"
#include "ActionManager.h"
#include "AnimAction.pb.h"
#include "AnimController.h"
#include "AnimUndoSupport.h"
#include "FrameContentList.h"
#include "LayersFrameContentList.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "Track.h"

#include <exception>

using namespace orv::animundo;

namespace {

using google::protobuf::Any;

// What one call of a handler works with.
struct Call {
    PaintContext* context;
    AnimController* c;
    OrvGLView* view;
    const Any& action;
    int canvasKey;
    bool quiet;
    ActionFragment* fragment;

    bool alive(Track* track) const { return context->isTrackAlive(track); }
    // Only the track of exactly this id: the controller's fallback to its
    // default track would edit another track under this one's name.
    Track* listed(const QString& id) const
    {
        Track* track = c->listedTrack(id);
        return alive(track) ? track : nullptr;
    }
    QString idOf(Track* track) const { return alive(track) ? track->id : QString(); }
    void tracksChanged(bool onlyAttr) const { view->animNotifyTrackChanged(QString(), onlyAttr); }
};

// Every handler of this family: no timeline, no effect and an empty tip.
class TrackHandlerBase : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const Any& action, int canvasKey, bool, bool quiet, bool, bool,
                      ActionFragment* fragment) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        return run({context, c, viewOf(context), action, canvasKey, quiet, fragment}, true);
    }
    UnReDoResult redo(PaintContext* context, const Any& action, int canvasKey, bool, bool quiet, bool, bool,
                      ActionFragment* fragment) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        return run({context, c, viewOf(context), action, canvasKey, quiet, fragment}, false);
    }

protected:
    virtual UnReDoResult run(const Call& k, bool undo) = 0;

    template <class Record>
    static Record unpack(const Call& k)
    {
        Record r;
        k.action.UnpackTo(&r);
        return r;
    }
    static UnReDoResult tip(bool undo, const char* undoTip, const char* redoTip)
    {
        return {QString::fromUtf8(undo ? undoTip : redoTip), true};
    }
};

// A track rebuilt from its record. Finding or remaking its frame groups is
// part of the rebuild, not a step of its own: anything that files is held
// and dropped, so the undo or redo running now keeps its redo list.
Track* rebuildTrack(const Call& k, const AnimTrackData& record)
{
    ActionCapture held(k.context->actionManager);
    Track* track = Track::fromData(k.context, record, true);
    if (!k.alive(track))
        return nullptr;
    k.c->registerTrack(track);
    return track;
}

// A track that left the timeline and is no longer wanted under its id: it
// is forgotten, and freed when nothing else holds it.
void forget(const Call& k, Track* track)
{
    if (!k.alive(track) || k.c->tracks.contains(track))
        return;
    if (track == k.c->clipboardCutTrack || track == k.c->clipboardCopyTrack) {
        k.c->unregisterTrack(track);
        return;
    }
    delete track; // unregisters itself
}

class CreateTrackActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        const auto r = unpack<CreateTrackAction>(k);
        const QString id = text(r.trackid());
        bool undoable = true;
        if (undo) {
            forget(k, k.c->trackRegistered(id));
        } else {
            undoable = !k.quiet || !k.c->tracks.isEmpty();
            // Made again under its recorded id when undo took it away.
            if (!id.isEmpty())
                k.c->getOrCreateTrack(id);
        }
        k.tracksChanged(false);
        return {tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销创建轨道"), QT_TRANSLATE_NOOP("OrvTexts", "恢复创建轨道")).tip, undoable};
    }
};

class AddTrackActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        const auto r = unpack<AddTrackAction>(k);
        const QString id = text(r.trackid());
        bool undoable = true;
        if (undo) {
            if (k.listed(id))
                k.c->deleteTrack(id);
        } else {
            const int before = int(k.c->tracks.size());
            undoable = !k.quiet || before > 0;
            Track* track = k.c->trackRegistered(id);
            if (k.alive(track) && !k.c->tracks.contains(track)) {
                k.c->insertTrackAfter(track, text(r.fonttrackid()));
                if (before == 0) {
                    k.c->activeTrack = track;
                    k.c->activeFrameIndex = 0;
                }
            }
        }
        k.tracksChanged(false);
        return {tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销添加轨道"), QT_TRANSLATE_NOOP("OrvTexts", "恢复添加轨道")).tip, undoable};
    }
};

class DeleteTrackActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        auto r = unpack<DeleteTrackAction>(k);
        if (undo) {
            const QString id = text(r.data().id());
            if (!k.listed(id)) {
                if (Track* track = rebuildTrack(k, r.data()))
                    k.c->insertTrackAfter(track, text(r.fonttrackid()));
            }
            k.tracksChanged(false);
            return tip(true, QT_TRANSLATE_NOOP("OrvTexts", "撤销删除轨道"), "");
        }
        Track* track = k.listed(text(r.trackid()));
        if (!track)
            return {};
        r.clear_data();
        track->toData(r.mutable_data());
        r.set_fonttrackid(k.idOf(k.c->trackBefore(track)).toStdString());
        k.c->deleteTrack(track->id);
        writeBack(r, k.canvasKey, k.fragment);
        k.tracksChanged(false);
        return tip(false, "", QT_TRANSLATE_NOOP("OrvTexts", "恢复删除轨道"));
    }
};

class CopyTrackActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        const auto r = unpack<CopyTrackAction>(k);
        const QString id = text(r.newtrack().id());
        if (undo) {
            forget(k, k.c->trackRegistered(id));
        } else if (!id.isEmpty() && !k.listed(id) && !k.alive(k.c->trackRegistered(id))) {
            rebuildTrack(k, r.newtrack());
        }
        k.tracksChanged(false);
        return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销复制轨道"), QT_TRANSLATE_NOOP("OrvTexts", "恢复复制轨道"));
    }
};

class PasteTrackActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        const auto r = unpack<PasteTrackAction>(k);
        const QString id = text(r.data().id());
        if (undo) {
            if (k.listed(id)) {
                // A cut track goes back to the clipboard as the cut track.
                if (k.c->isPastedTrackFromClipboard(id, true))
                    k.c->cutTrack(id);
                else
                    k.c->deleteTrack(id);
            }
        } else if (!k.listed(id)) {
            Track* track = k.c->trackRegistered(id);
            if (!k.alive(track))
                track = rebuildTrack(k, r.data());
            k.c->pasteTrack(track, text(r.fonttrackid()));
            k.c->promotePasteContent();
        }
        k.tracksChanged(false);
        return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销粘贴轨道"), QT_TRANSLATE_NOOP("OrvTexts", "恢复粘贴轨道"));
    }
};

class CutTrackActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        auto r = unpack<CutTrackAction>(k);
        const QString id = text(r.track().id());
        if (undo) {
            Track* held = k.c->getPasteContent().track;
            if (k.alive(held) && !k.listed(id)) {
                // The clipboard's own object when it is this track: its
                // lists and groups are the live ones.
                Track* back = nullptr;
                if (held == k.c->clipboardCutTrack && held->id == id) {
                    k.c->clipboardCutTrack = nullptr;
                    back = held;
                } else {
                    back = rebuildTrack(k, r.track());
                }
                if (k.alive(back))
                    k.c->insertTrackAfter(back, text(r.fonttrackid()));
            }
            k.c->clearCutContent();
        } else if (Track* track = k.listed(id)) {
            const QString frontId = k.idOf(k.c->trackBefore(track));
            k.c->cutTrack(id);
            r.clear_track();
            track->toData(r.mutable_track());
            r.set_fonttrackid(frontId.toStdString());
            writeBack(r, k.canvasKey, k.fragment);
        }
        k.tracksChanged(false);
        return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销剪切轨道"), QT_TRANSLATE_NOOP("OrvTexts", "恢复剪切轨道"));
    }
};

class MoveTrackActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        auto r = unpack<MoveTrackAction>(k);
        const QString id = text(r.trackid());
        if (undo) {
            if (Track* track = k.listed(id))
                k.c->reinsertTrackAfter(track, text(r.fonttrackid()));
        } else {
            Track* track = k.c->trackAt(r.from());
            if (k.alive(track) && track->id == id) {
                const QString frontId = k.idOf(k.c->trackBefore(track));
                k.c->moveTrack(r.from(), r.to());
                r.set_fonttrackid(frontId.toStdString());
                writeBack(r, k.canvasKey, k.fragment);
            }
        }
        k.tracksChanged(true);
        return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销移动轨道"), QT_TRANSLATE_NOOP("OrvTexts", "恢复移动轨道"));
    }
};

class SetTrackEnableActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        const auto r = unpack<SetTrackEnableAction>(k);
        const QString id = text(r.trackid());
        if (k.listed(id))
            k.c->setTrackEnabled(id, undo ? !r.enable() : r.enable());
        k.view->animNotifyTrackChanged(id, true);
        if (r.enable())
            return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销显示轨道"), QT_TRANSLATE_NOOP("OrvTexts", "恢复显示轨道"));
        return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销隐藏轨道"), QT_TRANSLATE_NOOP("OrvTexts", "恢复隐藏轨道"));
    }
};

class SetTrackNameActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        const auto r = unpack<SetTrackNameAction>(k);
        const QString id = text(r.trackid());
        if (k.listed(id))
            k.c->setTrackName(id, text(undo ? r.oldname() : r.newname()));
        k.view->animNotifyTrackChanged(id, true);
        return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销设置轨道名称"), QT_TRANSLATE_NOOP("OrvTexts", "恢复设置轨道名称"));
    }
};

class SetTrackAlphaActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        const auto r = unpack<SetTrackAlphaAction>(k);
        const QString id = text(r.trackid());
        // Through the track, so that its frames are drawn again with it.
        if (Track* track = k.listed(id))
            track->setAlpha(undo ? r.oldalpha() : r.newalpha());
        k.view->animNotifyTrackChanged(id, true);
        return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销设置轨道透明度"), QT_TRANSLATE_NOOP("OrvTexts", "恢复设置轨道透明度"));
    }
};

class SetAnimTimingActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        const auto r = unpack<SetAnimTimingAction>(k);
        k.c->setFrameRateAndLength(undo ? r.oldtotaltimesec() : r.newtotaltimesec(),
                                   undo ? r.oldframerate() : r.newframerate());
        k.view->renderCanvas(nullptr, k.canvasKey);
        // The host reads the rate and the length again with the tracks.
        k.tracksChanged(true);
        return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销设置动画时长"), QT_TRANSLATE_NOOP("OrvTexts", "恢复设置动画时长"));
    }
};

class SetFrameContentListEnableActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        const auto r = unpack<SetFrameContentListEnableAction>(k);
        const QString trackId = text(r.trackid());
        FrameContentList* list = k.c->findFrameContentList(trackId, text(r.framecontentid()));
        k.c->setFrameContentListEnabled(list, undo ? !r.enable() : r.enable());
        const AnimController::Range range
            = k.context->isFrameContentListAlive(list) ? k.c->getFrameContentListRange(list) : AnimController::Range{-1, -1};
        k.view->animNotifyFrameChanged(trackId, range.first);
        if (r.enable())
            return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销显示帧"), QT_TRANSLATE_NOOP("OrvTexts", "恢复显示帧"));
        return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销隐藏帧"), QT_TRANSLATE_NOOP("OrvTexts", "恢复隐藏帧"));
    }
};

class DeleteTrackPosActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        const auto r = unpack<DeleteTrackPosAction>(k);
        const QString id = text(r.trackid());
        if (k.listed(id)) {
            if (undo)
                k.c->insertEmptyFrame(id, r.frameindex());
            else
                k.c->deleteEmptyFrame(id, r.frameindex());
        }
        k.view->animNotifyTrackChanged(id, false);
        return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销删除空格"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除空格"));
    }
};

class CreateAnimTrackPosesActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        const auto r = unpack<CreateTrackPosesAction>(k);
        const QString id = text(r.trackid());
        if (k.listed(id)) {
            if (undo)
                k.c->deleteEmptyFrames(id, r.frameindex(), r.count());
            else
                k.c->insertEmptyFrames(id, r.frameindex(), r.count());
        }
        k.view->animNotifyTrackChanged(id, false);
        return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销删除空格"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除空格"));
    }
};

class DeleteAnimTrackPosesActionHandler : public TrackHandlerBase {
    UnReDoResult run(const Call& k, bool undo) override
    {
        const auto r = unpack<DeleteTrackPosesAction>(k);
        const QString id = text(r.trackid());
        if (k.listed(id)) {
            // The frames open after the frame given: one before reopens them
            // where they were.
            if (undo)
                k.c->insertEmptyFrames(id, r.frameindex() - 1, r.count());
            else
                k.c->deleteEmptyFrames(id, r.frameindex(), r.count());
        }
        k.view->animNotifyTrackChanged(id, false);
        return tip(undo, QT_TRANSLATE_NOOP("OrvTexts", "撤销删除空格"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除空格"));
    }
};


class SetActiveTrackAndFrameActionHandler : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment*) override
    {
        return apply(context, action, canvasKey, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销")));
    }
    UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment*) override
    {
        return apply(context, action, canvasKey, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "重做")));
    }

private:
    // Either way the recorded frame is shown: the step around it edits that frame.
    static UnReDoResult apply(PaintContext* context, const google::protobuf::Any& action, int canvasKey,
                              const QString& tip)
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        SetActiveTrackAndFrameIndexAction r;
        action.UnpackTo(&r);
        Track* track = c->getTrack(text(r.trackid()));
        if (context->isTrackAlive(track))
            c->setActiveTrackAndFrame(track, r.frameindex(), true, false);
        viewOf(context)->renderCanvas(nullptr, canvasKey);
        viewOf(context)->animNotifyTrackChanged(text(r.trackid()), false);
        return {tip, true};
    }
};

} // namespace

void orv::animundo::addTrackHandlers(Registry& m)
{
    m[nameOf<CreateTrackAction>()] = instanceOf<CreateTrackActionHandler>();
    m[nameOf<AddTrackAction>()] = instanceOf<AddTrackActionHandler>();
    m[nameOf<DeleteTrackAction>()] = instanceOf<DeleteTrackActionHandler>();
    m[nameOf<CopyTrackAction>()] = instanceOf<CopyTrackActionHandler>();
    m[nameOf<PasteTrackAction>()] = instanceOf<PasteTrackActionHandler>();
    m[nameOf<MoveTrackAction>()] = instanceOf<MoveTrackActionHandler>();
    m[nameOf<CutTrackAction>()] = instanceOf<CutTrackActionHandler>();
    m[nameOf<SetTrackEnableAction>()] = instanceOf<SetTrackEnableActionHandler>();
    m[nameOf<SetTrackNameAction>()] = instanceOf<SetTrackNameActionHandler>();
    m[nameOf<SetFrameContentListEnableAction>()] = instanceOf<SetFrameContentListEnableActionHandler>();
    m[nameOf<DeleteTrackPosAction>()] = instanceOf<DeleteTrackPosActionHandler>();
    m[nameOf<SetTrackAlphaAction>()] = instanceOf<SetTrackAlphaActionHandler>();
    m[nameOf<SetAnimTimingAction>()] = instanceOf<SetAnimTimingActionHandler>();
    m[nameOf<CreateTrackPosesAction>()] = instanceOf<CreateAnimTrackPosesActionHandler>();
    m[nameOf<DeleteTrackPosesAction>()] = instanceOf<DeleteAnimTrackPosesActionHandler>();
    m[nameOf<SetActiveTrackAndFrameIndexAction>()] = instanceOf<SetActiveTrackAndFrameActionHandler>();
}
