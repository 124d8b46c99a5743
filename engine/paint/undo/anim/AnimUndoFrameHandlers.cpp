// Undo and redo of the records about frame content lists.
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

// A list built again from its record. Building may have to make its layer
// group anew; the layer edits that takes are the group's making, not steps
// of their own, and filing them while an undo or redo runs would empty the
// redo list: they are held and dropped. Null when no list can be made.
FrameContentList* rebuildList(PaintContext* context, const AnimFrameContentListData& record)
{
    FrameContentList* list = nullptr;
    ActionCapture held(context->actionManager);
    try {
        list = context->frameContentListFromData(record);
    } catch (const std::exception&) {
        list = nullptr; // no group: the list stays unmade
    }
    return context->isFrameContentListAlive(list) ? list : nullptr;
}

// The track holds a live list of this id already (a step applied twice).
bool onTrack(AnimController* c, PaintContext* context, const QString& trackId, const QString& listId)
{
    Track* track = c->listedTrack(trackId);
    return context->isTrackAlive(track) && context->isFrameContentListAlive(track->getFrameContentListById(listId));
}

// Track::relink drops every list between the two neighbours, and an id
// that names no listed track falls back to the default track: a record that
// no longer matches the chain (a neighbour gone, another list placed in
// between since) would take unrelated frames with it. The relink runs only
// when what lies between is what this step took out.
void relinkAround(AnimController* c, PaintContext* context, const QString& trackId, const QString& previousId,
                  const QString& nextId, int nextGap, const QList<FrameContentList*>& leaving)
{
    Track* track = c->listedTrack(trackId);
    if (!context->isTrackAlive(track))
        return;
    const QList<FrameContentList*> chain = track->getFrameContentLists();
    const auto indexOf = [&](const QString& id, int none) {
        if (id.isEmpty())
            return none;
        for (int i = 0; i < chain.size(); ++i) {
            if (context->isFrameContentListAlive(chain[i]) && chain[i]->id == id)
                return i;
        }
        return -2;
    };
    const int from = indexOf(previousId, -1);
    const int to = indexOf(nextId, int(chain.size()));
    if (from == -2 || to == -2 || to <= from)
        return;
    for (int i = from + 1; i < to; ++i) {
        if (!leaving.contains(chain[i]))
            return;
    }
    c->relinkNeighbours(trackId, previousId, nextId, nextGap);
}

class CreateFrameContentListActionHandler : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int, bool, bool, bool, bool,
                      ActionFragment*) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        CreateFrameContentListAction r;
        action.UnpackTo(&r);
        FrameContentList* list = c->frameContentListRegistered(text(r.framecontentid()));
        if (context->isFrameContentListAlive(list))
            c->unregisterFrameContentList(list);
        viewOf(context)->animNotifyTrackChanged(text(r.tracksliceid()), false);
        return {QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销添加画布帧")), true};
    }

    UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int, bool, bool, bool, bool,
                      ActionFragment*) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        CreateFrameContentListAction r;
        action.UnpackTo(&r);
        if (r.tracksliceid().empty()) {
            // The frame group's layer edits are the group's making again,
            // not steps of their own: they are held and dropped.
            ActionCapture held(context->actionManager);
            try {
                c->getOrCreateLayersFrameContentList(text(r.framecontentid()), nullptr, text(r.rootgroupid()),
                                                     text(r.firstlayerid()), r.size());
            } catch (const std::exception&) {
                // No group: the frame stays unmade; the redo of its placing finds nothing.
            }
        } else {
            OrvAudioTrackSlice* slice = c->audioSliceLookup ? c->audioSliceLookup(text(r.tracksliceid())) : nullptr;
            c->getOrCreateSoundFrameContentList(text(r.framecontentid()), slice, text(r.tracksliceid()), r.size());
        }
        viewOf(context)->animNotifyTrackChanged(text(r.tracksliceid()), false);
        return {QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "恢复添加画布帧")), true};
    }
};

class AddFrameContentListActionHandler : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment* fragment) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        AddFrameContentListAction r;
        action.UnpackTo(&r);
        const QString trackId = text(r.trackid());
        FrameContentList* list = c->findFrameContentList(trackId, text(r.framecontentid()));
        const bool layers = context->isFrameContentListAlive(list) && dynamic_cast<LayersFrameContentList*>(list);
        if (context->isFrameContentListAlive(list))
            c->removeFrameContentList(list);
        relinkAround(c, context, trackId, text(r.beforeframecontentid()), text(r.nextframecontentid()),
                     r.nextbeforedistance(), {list});
        c->refreshActive();
        viewOf(context)->animNotifyTrackChanged(trackId, false);
        writeBack(r, canvasKey, fragment);
        return {layers ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销添加画布帧")) : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销添加音频帧")), true};
    }

    UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment* fragment) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        AddFrameContentListAction r;
        action.UnpackTo(&r);
        const QString trackId = text(r.trackid());
        Track* track = c->getTrack(trackId);
        FrameContentList* list = c->frameContentListRegistered(text(r.framecontentid()));
        const bool live = context->isFrameContentListAlive(list);
        if (live && context->isTrackAlive(track)) {
            const FrameContentListInsertResult placed = c->insertFrameContentListAt(track, r.frameindex(), list);
            if (placed) {
                c->refreshActive();
                viewOf(context)->renderCanvas(nullptr, canvasKey);
                r.set_beforeframecontentid(placed.previousListId.toStdString());
                r.set_nextframecontentid(placed.nextListId.toStdString());
                r.set_nextbeforedistance(placed.nextListPreviousGap);
                writeBack(r, canvasKey, fragment);
            }
        }
        viewOf(context)->animNotifyTrackChanged(trackId, false);
        const bool layers = live && dynamic_cast<LayersFrameContentList*>(list);
        return {layers ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "恢复添加画布帧")) : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "恢复添加音频帧")), true};
    }
};

class DeleteFrameContentListActionHandler : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment* fragment) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        DeleteFrameContentListAction r;
        action.UnpackTo(&r);
        const QString trackId = text(r.trackid());
        if (!onTrack(c, context, trackId, text(r.data().id()))) {
            if (FrameContentList* list = rebuildList(context, r.data())) {
                if (c->insertFrameContentListBetween(list, trackId, text(r.beforeframecontentid()),
                                                     text(r.nextframecontentid()), r.beforedistance()))
                    c->registerFrameContentList(list);
            }
        }
        c->refreshActive();
        viewOf(context)->animNotifyTrackChanged(trackId, false);
        writeBack(r, canvasKey, fragment);
        return {sound(r) ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销删除音频帧")) : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销删除画布帧")), true};
    }

    UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment* fragment) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        DeleteFrameContentListAction r;
        action.UnpackTo(&r);
        const QString trackId = text(r.trackid());
        FrameContentList* list = c->findFrameContentList(trackId, text(r.data().id()));
        if (context->isFrameContentListAlive(list)) {
            c->removeFrameContentList(list);
            c->refreshActive();
            r.clear_data();
            list->toData(r.mutable_data());
            writeBack(r, canvasKey, fragment);
        }
        viewOf(context)->animNotifyTrackChanged(trackId, false);
        return {sound(r) ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "恢复删除音频帧")) : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "恢复删除画布帧")), true};
    }

private:
    static bool sound(const DeleteFrameContentListAction& r) { return !r.data().audiosliceid().empty(); }
};

class CopyFrameContentListActionHandler : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int, bool, bool, bool, bool,
                      ActionFragment*) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        CopyFrameContentListAction r;
        action.UnpackTo(&r);
        FrameContentList* copy = c->frameContentListRegistered(text(r.newframe().id()));
        if (context->isFrameContentListAlive(copy))
            c->unregisterFrameContentList(copy);
        viewOf(context)->animNotifyFrameChanged(text(r.trackid()), 0);
        return {QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销复制帧")), true};
    }

    UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int, bool, bool, bool, bool,
                      ActionFragment*) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        CopyFrameContentListAction r;
        action.UnpackTo(&r);
        if (FrameContentList* copy = rebuildList(context, r.newframe()))
            c->registerFrameContentList(copy);
        viewOf(context)->animNotifyFrameChanged(text(r.trackid()), 0);
        return {QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "恢复复制帧")), true};
    }
};

class PasteFrameContentListsActionHandler : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int, bool, bool, bool, bool,
                      ActionFragment*) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        PasteFrameContentListsAction r;
        action.UnpackTo(&r);
        const QString trackId = text(r.trackid());
        QList<FrameContentList*> pasted;
        QList<QString> ids;
        for (const AnimFrameContentListData& d : r.framecontents()) {
            ids.append(text(d.id()));
            FrameContentList* list = c->findFrameContentList(trackId, text(d.id()));
            if (context->isFrameContentListAlive(list))
                pasted.append(list);
        }
        // Taken before the lists leave the clipboard's slots with their ids.
        const QList<FrameContentList*> copied = c->clipboardCopyLists;
        const bool fromCut = c->isPastedFromClipboard(ids, true);
        c->removeFrameContentLists(pasted);
        if (fromCut)
            c->holdAsCutContent(copied);
        relinkAround(c, context, trackId, text(r.beforeframecontentid()), text(r.nextframecontentid()),
                     r.nextframecontentbeforedistance(), pasted);
        c->refreshActive();
        viewOf(context)->animNotifyTrackChanged(trackId, false);
        return {QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销粘贴帧")), true};
    }

    UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment* fragment) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        PasteFrameContentListsAction r;
        action.UnpackTo(&r);
        const QString trackId = text(r.trackid());
        QList<FrameContentList*> lists;
        for (const AnimFrameContentListData& d : r.framecontents()) {
            FrameContentList* list = c->frameContentListRegistered(text(d.id()));
            if (!context->isFrameContentListAlive(list)) {
                list = rebuildList(context, d);
                c->registerFrameContentList(list);
            }
            if (context->isFrameContentListAlive(list))
                lists.append(list);
        }
        if (!lists.isEmpty() && lists.size() == r.framecontents_size()) {
            const FrameContentListInsertResult placed = c->pasteFrameContentLists(lists, trackId, r.frameindex());
            if (placed) {
                c->refreshActive();
                r.set_beforeframecontentid(placed.previousListId.toStdString());
                r.set_nextframecontentid(placed.nextListId.toStdString());
                r.set_nextframecontentbeforedistance(placed.nextListPreviousGap);
                writeBack(r, canvasKey, fragment);
            }
        }
        c->promotePasteContent();
        viewOf(context)->animNotifyTrackChanged(trackId, false);
        return {QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "恢复粘贴帧")), true};
    }
};

class CutFrameContentListActionHandler : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment*) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        CutFrameContentListAction r;
        action.UnpackTo(&r);
        const QList<FrameContentList*> held = c->getPasteContent().lists;
        const auto isHeld = [&](const QString& id) {
            for (FrameContentList* list : held) {
                if (context->isFrameContentListAlive(list) && list->id == id)
                    return true;
            }
            return false;
        };
        // Last first: a list's recorded neighbours are back before it links to them.
        for (int i = r.framecontents_size() - 1; i >= 0; --i) {
            const AnimFrameContentListData& d = r.framecontents(i);
            const QString trackId = text(d.trackid());
            if (!isHeld(text(d.id())) || onTrack(c, context, trackId, text(d.id())))
                continue;
            FrameContentList* list = rebuildList(context, d);
            if (!list)
                continue;
            list->track = c->getTrack(trackId);
            const DeleteFrameContentChange change = i < r.changes_size() ? r.changes(i) : DeleteFrameContentChange();
            if (c->insertFrameContentListBetween(list, trackId, text(change.beforenodeid()),
                                                 text(change.nextnodeid()), change.nextnodedistance()))
                c->registerFrameContentList(list);
        }
        c->clearCutContent();
        c->refreshActive();
        viewOf(context)->renderCanvas(nullptr, canvasKey);
        viewOf(context)->animNotifyTrackChanged(QString(), false);
        return {QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销剪切帧")), true};
    }

    UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment* fragment) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        CutFrameContentListAction r;
        action.UnpackTo(&r);
        QList<FrameContentList*> lists;
        for (const AnimFrameContentListData& d : r.framecontents()) {
            FrameContentList* list = c->findFrameContentList(text(d.trackid()), text(d.id()));
            if (context->isFrameContentListAlive(list))
                lists.append(list);
        }
        const FrameContentListCutResult cut = c->cutFrameContentLists(lists);
        r.clear_framecontents();
        r.clear_changes();
        for (FrameContentList* list : lists)
            list->toData(r.add_framecontents());
        for (const FrameContentListRemoveResult& removal : cut.removals) {
            DeleteFrameContentChange* change = r.add_changes();
            change->set_beforenodeid(removal.previousListId.toStdString());
            change->set_nextnodeid(removal.nextListId.toStdString());
            change->set_nextnodedistance(removal.gap);
        }
        writeBack(r, canvasKey, fragment);
        viewOf(context)->renderCanvas(nullptr, canvasKey);
        viewOf(context)->animNotifyTrackChanged(QString(), false);
        return {QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "恢复剪切帧")), true};
    }
};

class MoveFrameContentListActionHandler : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment*) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        MoveFrameContentListAction r;
        action.UnpackTo(&r);
        const QString trackId = text(r.trackid());
        const QString oldTrackId = text(r.oldtrackid());
        FrameContentList* list = c->findFrameContentList(trackId, text(r.framecontentid()));
        if (!context->isFrameContentListAlive(list))
            list = c->frameContentListRegistered(text(r.framecontentid())); // placed on no track
        if (context->isFrameContentListAlive(list)) {
            relinkAround(c, context, trackId, text(r.newbeforenodeid()), text(r.newnextnodeid()),
                         r.newnextnodedistance(), {list});
            // Back only when the relink took it off the target track.
            if (!onTrack(c, context, trackId, list->id))
                c->insertFrameContentListBetween(list, oldTrackId, text(r.oldbeforenodeid()), text(r.oldnextnodeid()),
                                                 r.oldnextnodedistance());
        }
        c->refreshActive();
        viewOf(context)->renderCanvas(nullptr, canvasKey);
        notify(context, oldTrackId, trackId);
        return {QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销扩展帧")), true};
    }

    UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment* fragment) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        MoveFrameContentListAction r;
        action.UnpackTo(&r);
        const QString trackId = text(r.trackid());
        const QString oldTrackId = text(r.oldtrackid());
        FrameContentList* list = c->findFrameContentList(oldTrackId, text(r.framecontentid()));
        const FrameContentListMoveResult moved = c->moveFrameContentList(list, trackId, r.frameindex());
        if (moved) {
            c->refreshActive();
            viewOf(context)->renderCanvas(nullptr, canvasKey);
            r.set_oldbeforenodeid(moved.removal.previousListId.toStdString());
            r.set_oldnextnodeid(moved.removal.nextListId.toStdString());
            r.set_oldnextnodedistance(moved.removal.gap);
            r.set_newbeforenodeid(moved.insertion.previousListId.toStdString());
            r.set_newnextnodeid(moved.insertion.nextListId.toStdString());
            r.set_newnextnodedistance(moved.insertion.nextListPreviousGap);
            writeBack(r, canvasKey, fragment);
        }
        notify(context, oldTrackId, trackId);
        return {QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "恢复扩展帧")), true};
    }

private:
    static void notify(PaintContext* context, const QString& oldTrackId, const QString& trackId)
    {
        viewOf(context)->animNotifyTrackChanged(oldTrackId, false);
        if (trackId != oldTrackId)
            viewOf(context)->animNotifyTrackChanged(trackId, false);
    }
};

class ExpandFrameContentListActionHandler : public UnReDoActionHandler {
public:
    UnReDoResult undo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment*) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        ExpandFrameContentListAction r;
        action.UnpackTo(&r);
        const QString trackId = text(r.trackid());
        const QString listId = text(r.framecontentid());
        FrameContentList* list = c->findFrameContentList(trackId, listId);
        const bool live = context->isFrameContentListAlive(list);
        if (live)
            list->size = r.size();
        c->restoreFrameContentListSize(trackId, listId, r.size(), r.distancebefore(), r.nextdistancebefore());
        if (auto* sound = live ? dynamic_cast<SoundFrameContentList*>(list) : nullptr)
            sound->audioStartTime = r.olddata().audiostarttime();
        c->refreshActive();
        viewOf(context)->renderCanvas(nullptr, canvasKey);
        viewOf(context)->animNotifyTrackChanged(trackId, false);
        return {QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "撤销扩展帧")), true};
    }

    UnReDoResult redo(PaintContext* context, const google::protobuf::Any& action, int canvasKey, bool, bool, bool,
                      bool, ActionFragment* fragment) override
    {
        AnimController* c = timelineOf(context);
        if (!c)
            return {};
        ExpandFrameContentListAction r;
        action.UnpackTo(&r);
        const QString trackId = text(r.trackid());
        FrameContentList* list = c->findFrameContentList(trackId, text(r.framecontentid()));
        const FrameContentListResizeResult resized
            = c->resizeFrameContentList(c->getTrack(trackId), list, r.direction() != 0, r.itemcount());
        if (resized) {
            c->refreshActive();
            viewOf(context)->renderCanvas(nullptr, canvasKey);
            *r.mutable_olddata() = resized.oldData;
            r.set_distancebefore(resized.oldGap);
            r.set_size(resized.oldSize);
            r.set_nextdistancebefore(resized.oldNextGap);
            writeBack(r, canvasKey, fragment);
        }
        viewOf(context)->animNotifyTrackChanged(trackId, false);
        return {QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "恢复扩展帧")), true};
    }
};

} // namespace

void orv::animundo::addFrameContentHandlers(Registry& m)
{
    m[nameOf<CreateFrameContentListAction>()] = instanceOf<CreateFrameContentListActionHandler>();
    m[nameOf<AddFrameContentListAction>()] = instanceOf<AddFrameContentListActionHandler>();
    m[nameOf<DeleteFrameContentListAction>()] = instanceOf<DeleteFrameContentListActionHandler>();
    m[nameOf<CopyFrameContentListAction>()] = instanceOf<CopyFrameContentListActionHandler>();
    m[nameOf<PasteFrameContentListsAction>()] = instanceOf<PasteFrameContentListsActionHandler>();
    m[nameOf<CutFrameContentListAction>()] = instanceOf<CutFrameContentListActionHandler>();
    m[nameOf<MoveFrameContentListAction>()] = instanceOf<MoveFrameContentListActionHandler>();
    m[nameOf<ExpandFrameContentListAction>()] = instanceOf<ExpandFrameContentListActionHandler>();
}
