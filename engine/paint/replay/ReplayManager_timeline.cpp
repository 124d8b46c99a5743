// The branches of replayed edits for the legacy frame list, the light table,
// the audio slices, the user's undo and redo commands and the recorded view
// changes. Track timeline records have no branch here: the fallback replays
// them through their timeline handlers.
#include "ReplayBranch.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AudioTrackSlice.pb.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "ViewTransform.h"

#include <QMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace orv::replay {

ScaleAnimDuration scaleAnimDuration(const std::array<float, 6>& from, const ScaleAction& to)
{
    // from: (m11, m12, dx, m21, m22, dy) of the view now.
    const float a0 = from[0], c0 = from[2], d0 = from[3], e0 = from[5];
    const float z0 = std::sqrt(d0 * d0 + a0 * a0);
    const float z1 = std::sqrt(to.skewy() * to.skewy() + to.scalex() * to.scalex());
    float q = 1.0f;
    // A degenerate matrix on either side counts as no zoom change.
    if (z0 > 0.0f && z1 > 0.0f)
        q = z1 >= z0 ? z1 / z0 : z0 / z1;
    const float r = std::sqrt(q);
    const float t1 = std::clamp((r - 1.0f) * 300.0f, 300.0f, 1200.0f);
    const float dx = to.transx() - c0;
    const float dy = to.transy() - e0;
    const float m = std::abs(dx) > std::abs(dy) ? dx : dy;
    const float t2 = std::clamp(std::abs(m) / 15.0f / r, 300.0f, 1200.0f);
    return {t1, t2, int(std::max(t1, t2))};
}

namespace {

QList<int> frameIdsOf(const LayerVisibleInAllFramesAction& r) { return QList<int>(r.frameids().begin(), r.frameids().end()); }

// The light table's state lives in the draft record too; the host reads it
// there.
void storeLightTable(ReplayManager& m, const std::function<void(DrawData&)>& change)
{
    DraftEntity* d = m.draft();
    if (!d)
        return;
    std::lock_guard<std::mutex> lock(d->infoMutex);
    change(d->autoDrawData);
}

void undoRedo(ReplayBranch& b)
{
    const auto r = b.unpack<RedoUndoMsg>();
    const bool done = r.undo() ? b.v.undo(b.K, false, true, false, false) : b.v.redo(b.K, false, true, false, false);
    // A refused step comes again at the next step, a bounded number of times.
    if (!done)
        b.m.retryActionLater(&b.action, r.undo() ? QStringLiteral("undo refused") : QStringLiteral("redo refused"));
}

void viewChange(ReplayBranch& b)
{
    ReplayManager& m = b.m;
    ViewTransform* vt = m.mContext ? m.mContext->viewTransform : nullptr;
    // A rebuild shows nothing, and a view without a transform has nothing
    // to move.
    if (m.mFastMode || !vt)
        return;
    const auto r = b.unpack<ScaleAction>();
    const std::array<float, 6> now = vt->getCanvasTransform();
    const ScaleAnimDuration d = scaleAnimDuration(now, r);
    b.continued = true;
    m.scaleAndTransAnim(now[0], r.scalex(), now[2], r.transx(), now[5], r.transy(), now[1], r.skewx(), now[3],
                        r.skewy(), d.durationMs, 0);
}

} // namespace

bool madeWithTimeline(const ReplayBranch& b, const std::string& id)
{
    if (id.empty() || !ReplayManager::isAnimationDraft(&b.v) || !b.valid(b.item(id)))
        return false;
    // A rebuilt history keeps the add, as the live one did, so that the
    // next replay finds the first frame's ids again.
    ActionManager* actions = b.m.mContext->actionManager;
    if (b.R && actions) {
        auto* fragment = new ActionFragment(nullptr, actions->nextActionNumber(), std::make_unique<google::protobuf::Any>(b.action));
        actions->addActionFragment(b.K, fragment, false, false);
    }
    return true;
}

void addTimelineViewBranches(ReplayHandlers& t)
{
    t.insert(plain<AddFrameAction>([](ReplayBranch& b, const AddFrameAction& r) {
        // The recorded visibility map is not used: the frame starts empty and
        // the replayed edits fill it.
        b.v.addNewFrame(b.K, r.srcframeid(), r.frameid(), {}, r.bgvisible(), b.R);
    }));
    t.insert(plain<DeleteFrameAction>([](ReplayBranch& b, const DeleteFrameAction& r) {
        b.v.deleteFrame(b.K, r.frameid(), r.bgvisible(), b.R);
    }));
    t.insert(plain<SwitchTouguangtaiAction>([](ReplayBranch& b, const SwitchTouguangtaiAction& r) {
        storeLightTable(b.m, [&r](DrawData& d) { d.set_touguangtaion(r.on()); });
        b.v.setTouguangtaiState(b.K, r.on(), b.R);
    }));
    t.insert(plain<ChangeTouguangtaiOpacityAction>([](ReplayBranch& b, const ChangeTouguangtaiOpacityAction& r) {
        storeLightTable(b.m, [&r](DrawData& d) { d.set_touguangtaiopacity(r.opacity()); });
        b.v.setTouguangtaiOpacity(b.K, r.opacity(), b.R);
    }));
    t.insert(plain<ReorderFrameAction>([](ReplayBranch& b, const ReorderFrameAction& r) {
        b.v.moveFrame(b.K, r.srcindex(), r.dstindex(), false, b.R);
    }));
    t.insert(plain<LayerVisibleInAllFramesAction>([](ReplayBranch& b, const LayerVisibleInAllFramesAction& r) {
        b.v.rebuildLegacyFrames(b.K, replayQs(r.layerid()), frameIdsOf(r), r.visible(), b.R);
    }));
    t.insert(plain<LayerToFrameAction>([](ReplayBranch& b, const LayerToFrameAction& r) {
        b.v.addFramesFromLayersV1(b.K, r.srcframeid(), nullptr, b.R);
    }));
    t.insert(plain<LayerToFrameActionV2>([](ReplayBranch& b, const LayerToFrameActionV2& r) {
        b.v.addNewFrameFromCurrentLayers(b.K, r.srcframeid(), nullptr, b.R, !b.m.mWigglyDraw);
        if (b.m.mWigglyDraw && b.m.isOpenedForReplay() && !b.m.isExporting())
            b.v.startPlayWigglyAnim();
    }));
    t.insert(plain<AudioDataPC>([](ReplayBranch& b, const AudioDataPC& r) { b.v.restoreAudioSlices(r, false); }));
    t.insert(plain<WindowSizeChangeAction>([](ReplayBranch&, const WindowSizeChangeAction&) {}));
    t.emplace(RedoUndoMsg::descriptor()->full_name(), undoRedo);
    t.emplace(ScaleAction::descriptor()->full_name(), viewChange);
}

} // namespace orv::replay
