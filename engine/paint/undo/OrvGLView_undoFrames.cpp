// Undo and redo of legacy frame list edits. None shows a notice; each sets
// the frame the step's record names.
#include "OrvGLView_undoStep.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "OrvGLView.h"
#include "OrvPaintCallback.h"

namespace orv::undo_step {

namespace {

QMap<QString, VisLayerInfo> visibleMapOf(const google::protobuf::Map<std::string, VisLayerInfo>& map)
{
    QMap<QString, VisLayerInfo> out;
    for (const auto& [id, info] : map)
        out.insert(QString::fromStdString(id), info);
    return out;
}

// The record rewritten with what the frame shows now, so that its redo
// brings the frame back as it was when it was undone.
template <class Record>
bool refreshFromFrame(OrvGLView& view, Record& record)
{
    GifFrameData frame;
    if (!view.legacyFrames || !view.legacyFrames->frameById(record.frameid(), frame))
        return false;
    *record.mutable_vislayersinfo() = frame.allvislayersinfo();
    record.set_bgvisible(frame.bgvisible());
    return true;
}

int selectedFrame(OrvGLView& view)
{
    return view.legacyFrames ? view.legacyFrames->selFrameId() : 0;
}

void addFrame(Step& s, AddFrameAction& r)
{
    OrvGLView& v = s.view;
    if (s.isUndo) {
        if (refreshFromFrame(v, r))
            s.fragment.setAction(packActionToAny(r, false, {}));
        v.deleteFrame(s.key, r.frameid(), r.bgvisible(), false);
        v.selectLegacyFrame(r.srcframeid());
    } else {
        v.addNewFrame(s.key, r.srcframeid(), r.frameid(), visibleMapOf(r.vislayersinfo()), r.bgvisible(), false);
        v.selectLegacyFrame(r.frameid());
    }
    s.frameId = r.frameid();
}

void deleteFrame(Step& s, const DeleteFrameAction& r)
{
    OrvGLView& v = s.view;
    if (s.isUndo) {
        v.addNewFrame(s.key, r.srcframeid(), r.frameid(), visibleMapOf(r.vislayersinfo()), r.bgvisible(), false);
        v.selectLegacyFrame(r.frameid());
        s.frameId = r.frameid();
    } else {
        v.deleteFrame(s.key, r.frameid(), r.bgvisible(), false);
        v.selectLegacyFrame(r.srcframeid());
    }
}

// Frames made from the current layers leave last first; the host hears of
// the removal as one change set.
template <class Record>
void undoFramesFromLayers(Step& s, Record& r)
{
    OrvGLView& v = s.view;
    if (!v.legacyFrames)
        return;
    OrvGLView::LegacyFrameModel& model = *v.legacyFrames;
    const uint64_t base = model.revision();
    QList<int> ids;
    for (int i = r.frames_size() - 1; i >= 0; --i) {
        AddFrameAction* frame = r.mutable_frames(i);
        refreshFromFrame(v, *frame);
        ids.append(frame->frameid());
    }
    QList<OrvLegacyFrameChange> changes;
    OrvGLView::LegacyFrameModel::DeletedMany many = model.deleteFrames(ids);
    int show = 0;
    if (many.removed.size() == ids.size()) {
        for (const auto& [id, index] : many.removed)
            changes.append({1, id, index, -1, 0, nullptr});
        show = many.selectedFrameId;
    } else {
        for (int id : ids) {
            const OrvGLView::LegacyFrameModel::Deleted d = model.deleteFrame(id);
            if (d.index >= 0)
                changes.append({1, id, d.index, -1, 0, nullptr});
            show = d.selectedFrameId;
        }
    }
    s.fragment.setAction(packActionToAny(r, false, {}));
    if (show != 0 && v.selectLegacyFrame(show))
        s.frameId = show;
    if (!changes.isEmpty())
        v.notifyLegacyFrameChanges(changes, base, model.revision());
}

template <class Record>
void framesFromLayers(Step& s, Record& r)
{
    if (s.isUndo) {
        undoFramesFromLayers(s, r);
        return;
    }
    QList<AddFrameAction*> frames;
    for (AddFrameAction& frame : *r.mutable_frames())
        frames.append(&frame);
    s.view.addNewFrameFromCurrentLayers(s.key, r.srcframeid(), &frames, false, true);
    s.frameId = selectedFrame(s.view);
}

} // namespace

bool dispatchLegacyFrameEdits(Step& s, const google::protobuf::Any& edit)
{
    if (edit.Is<AddFrameAction>()) {
        AddFrameAction r;
        if (unpackEdit(s, edit, r))
            addFrame(s, r);
    } else if (edit.Is<DeleteFrameAction>()) {
        DeleteFrameAction r;
        if (unpackEdit(s, edit, r))
            deleteFrame(s, r);
    } else if (edit.Is<ReorderFrameAction>()) {
        ReorderFrameAction r;
        if (unpackEdit(s, edit, r)) {
            if (s.isUndo)
                s.view.moveFrame(s.key, r.dstindex(), r.srcindex(), false, false);
            else
                s.view.moveFrame(s.key, r.srcindex(), r.dstindex(), false, false);
            s.frameId = selectedFrame(s.view);
        }
    } else if (edit.Is<LayerVisibleInAllFramesAction>()) {
        LayerVisibleInAllFramesAction r;
        if (unpackEdit(s, edit, r)) {
            const QList<int> ids(r.frameids().begin(), r.frameids().end());
            s.view.rebuildLegacyFrames(s.key, QString::fromStdString(r.layerid()), ids,
                                       s.isUndo ? !r.visible() : r.visible(), false);
            s.frameId = selectedFrame(s.view);
        }
    } else if (edit.Is<LayerToFrameAction>()) {
        LayerToFrameAction r;
        if (unpackEdit(s, edit, r))
            framesFromLayers(s, r);
    } else if (edit.Is<LayerToFrameActionV2>()) {
        LayerToFrameActionV2 r;
        if (unpackEdit(s, edit, r))
            framesFromLayers(s, r);
    } else {
        return false;
    }
    return true;
}

} // namespace orv::undo_step
