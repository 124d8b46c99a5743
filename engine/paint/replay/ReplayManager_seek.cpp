// The seek of a time-lapse: the states a replay keeps as it goes (the
// canvases of the key's tree, the selection, the undo history and the
// place in the source), and the seek that runs forwards from where the
// replay is or backwards from the nearest kept state.
#include "ReplayManager.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "DraftEntity.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "StrokePathSet.h"
#include "common/PdataFile.h"
#include "common/TaskThread.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A copy of canvas made by a framebuffer blit; null when it cannot be made.
std::shared_ptr<OrvCanvas> copyOf(PaintContext* context, OrvCanvas& canvas)
{
    auto copy = std::make_shared<OrvCanvas>(context);
    if (!copy->resize(canvas.width(), canvas.height(), canvas.format()) || !copy->hasTexture())
        return nullptr;
    const OrvIntRect whole(0, 0, canvas.width(), canvas.height());
    copy->blitFrom(canvas, whole, whole, GL_NEAREST);
    return copy;
}

} // namespace

// --- Keeping states ---

bool ReplayManager::canKeepState() const
{
    OrvGLView* v = view();
    ActionManager* actions = mContext ? mContext->actionManager : nullptr;
    if (!v || !actions || !mContext->layerManager || mState != kPlaying || mFastMode || isExporting() || mRebuiltData)
        return false;
    // Only between whole actions, with nothing open that the kept state
    // does not hold.
    if (mRetryAction || mSelectionMove || mSelectionMoveV2 || mSelectionDeform || mLiquefyAction || mLiquefyOpen
        || mFilterAction || mOpacityItem || mClosingAction)
        return false;
    if (isAnimationDraft(v) || (v->legacyFrames && v->legacyFrames->frameCount() > 0))
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(mContext->audioMutex);
        if (!mContext->audioSlices.isEmpty())
            return false;
    }
    const RenderAssist* assist = mContext->params ? mContext->params->assists.value(currentKey()) : nullptr;
    if (!assist || assist->mode != RenderAssist::ModeNormal || v->selectionTransformState == 3)
        return false;
    return actions->delayGroups.empty() && actions->composeBeginUndoSize == -1 && !actions->hideNewFragments
        && !actions->suspendUndo;
}

std::vector<ReplayManager::KeptNode> ReplayManager::currentTree() const
{
    std::vector<KeptNode> out;
    LayerManager* layers = mContext ? mContext->layerManager : nullptr;
    LayerOrGroupItem* root = layers ? layers->getRootItem(currentKey()) : nullptr;
    std::function<void(LayerOrGroupItem*)> walk = [&](LayerOrGroupItem* item) {
        for (LayerOrGroupItem* child : item->children) {
            KeptNode node;
            node.item = child;
            node.parent = item;
            node.layer = child ? child->layer : nullptr;
            if (node.layer) {
                node.canvas = node.layer->canvas;
                node.mask = node.layer->maskCanvas;
                node.info = node.layer->info.SerializeAsString();
            }
            out.push_back(std::move(node));
            if (child)
                walk(child);
        }
    };
    if (root)
        walk(root);
    return out;
}

std::string ReplayManager::currentSettings() const
{
    const OrvGLView* v = view();
    QString text = QStringLiteral("%1x%2 %3x%4 %5").arg(mCanvasWidth).arg(mCanvasHeight).arg(v ? v->canvasWidth : 0)
                       .arg(v ? v->canvasHeight : 0).arg(mCurrentScale);
    if (v && v->draftSettings) {
        const OrvGLView::DraftSettings& s = *v->draftSettings;
        const OrvGLView::DraftSettings::Paper& p = s.bgPaper;
        text += QStringLiteral(" %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13 %14")
                    .arg(s.bgColor)
                    .arg(s.bgIsHide)
                    .arg(s.touguangtaiOn)
                    .arg(s.touguangtaiOpacity)
                    .arg(p.alpha)
                    .arg(p.light)
                    .arg(p.shadow)
                    .arg(p.deposition)
                    .arg(p.scale)
                    .arg(p.depositionOn)
                    .arg(p.type)
                    .arg(p.kind)
                    .arg(p.texturePath1, p.texturePath2);
    }
    return text.toStdString();
}

std::unique_ptr<ReplayManager::KeptState> ReplayManager::captureState()
{
    auto state = std::make_unique<KeptState>();
    state->cursor = mCursor;
    state->played = mPlayedCount;
    state->tree = currentTree();
    state->settings = currentSettings();
    state->active = mContext->layerManager->getActiveItem(currentKey());

    // A canvas that has not changed since the newest kept state shares its
    // copy.
    std::map<OrvCanvas*, const KeptCanvas*> previous;
    if (!mKept.empty()) {
        for (const KeptCanvas& kept : mKept.back()->canvases)
            previous[kept.target] = &kept;
    }
    const auto keep = [&](OrvCanvas* canvas) {
        if (!OrvCanvas::usable(canvas))
            return true;
        KeptCanvas kept;
        kept.target = canvas;
        kept.changes = canvas->modificationCount();
        kept.contentRect = canvas->contentRect;
        kept.cleared = canvas->cleared;
        const auto it = previous.find(canvas);
        if (it != previous.end() && it->second->changes == kept.changes && it->second->copy
            && it->second->copy->width() == canvas->width() && it->second->copy->height() == canvas->height())
            kept.copy = it->second->copy;
        else
            kept.copy = copyOf(mContext, *canvas);
        if (!kept.copy)
            return false;
        state->canvases.push_back(std::move(kept));
        return true;
    };
    for (const KeptNode& node : state->tree) {
        if (!keep(node.canvas) || !keep(node.mask))
            return nullptr;
    }
    RenderAssist* assist = mContext->params->assists.value(currentKey());
    if (!keep(assist->selectionCanvas))
        return nullptr;
    state->selectionBounds = assist->selectionBounds;
    state->selectionOpacity = assist->selectionLayer ? assist->selectionLayer->info.opacity() : 0.0f;

    const ActionManager& actions = *mContext->actionManager;
    state->undoLists = actions.keys;
    state->liquefyRecords = actions.liquefyRecords;
    state->liquefyUndo = actions.liquefyUndo;
    state->liquefyRedo = actions.liquefyRedo;
    state->filterDrawRecords = actions.filterDrawRecords;
    state->filterDrawUndo = actions.filterDrawUndo;
    state->filterDrawRedo = actions.filterDrawRedo;
    state->lastClosedOpacityFragment = actions.lastClosedOpacityFragment;
    std::set<ActionFragment*> seen;
    for (const auto& [key, lists] : actions.keys) {
        for (const auto* list : {&lists.undo, &lists.redo, &lists.notUndoable, &lists.all}) {
            for (ActionFragment* fragment : *list) {
                if (fragment && seen.insert(fragment).second)
                    state->hidden.emplace_back(fragment, fragment->hidden);
            }
        }
    }
    return state;
}

void ReplayManager::keepStateIfDue()
{
    if (mKeepEvery <= 0 || mPlayedCount <= 0)
        return;
    const int last = mKept.empty() ? 0 : mKept.back()->played;
    if (mPlayedCount - last < mKeepEvery || !canKeepState())
        return;
    std::unique_ptr<KeptState> state = captureState();
    if (!state)
        return;
    // The undo data of steps a kept state lists must outlive their
    // fragments' fall from the history.
    mContext->actionManager->keepDataFiles = true;
    mKept.push_back(std::move(state));
    trimKeptStates();
}

int64_t ReplayManager::keptBytes() const
{
    std::set<const OrvCanvas*> copies;
    int64_t bytes = 0;
    for (const auto& state : mKept) {
        for (const KeptCanvas& kept : state->canvases) {
            if (kept.copy && copies.insert(kept.copy.get()).second)
                bytes += kept.copy->getDataSize(nullptr);
        }
    }
    return bytes;
}

int ReplayManager::sparestKeptState(const std::vector<int>& positions)
{
    const int n = int(positions.size());
    if (n == 0)
        return -1;
    if (n == 1)
        return 0;
    int best = 0;
    int bestGap = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const int gap = positions[size_t(i) + 1] - (i > 0 ? positions[size_t(i) - 1] : 0);
        if (i == 0 || gap < bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    return best;
}

void ReplayManager::trimKeptStates()
{
    while (!mKept.empty() && keptBytes() > mKeptBytesBound) {
        std::vector<int> positions;
        for (const auto& state : mKept)
            positions.push_back(state->played);
        const int drop = sparestKeptState(positions);
        if (drop < 0)
            break;
        mKept.erase(mKept.begin() + drop);
    }
}

void ReplayManager::dropKeptStates()
{
    mKept.clear();
    if (mContext && mContext->actionManager)
        mContext->actionManager->keepDataFiles = false;
}

// --- Seeking ---

const ReplayManager::KeptState* ReplayManager::nearestKeptState(int target) const
{
    // Steps under way that a kept state does not hold: the replay starts
    // over instead.
    if (mRetryAction || mSelectionMove || mSelectionMoveV2 || mSelectionDeform || mLiquefyAction || mLiquefyOpen
        || mFilterAction || mOpacityItem || mClosingAction)
        return nullptr;
    const std::vector<KeptNode> tree = currentTree();
    const std::string settings = currentSettings();
    const RenderAssist* assist = mContext && mContext->params ? mContext->params->assists.value(currentKey()) : nullptr;
    if (!assist)
        return nullptr;
    std::set<const OrvCanvas*> canvases{assist->selectionCanvas};
    for (const KeptNode& node : tree)
        canvases.insert({node.canvas, node.mask});
    for (auto it = mKept.rbegin(); it != mKept.rend(); ++it) {
        const KeptState& state = **it;
        if (state.played > target || state.tree != tree || state.settings != settings)
            continue;
        // The kept canvases go back into the nodes there are now, each of
        // the same size.
        const bool fits = std::all_of(state.canvases.begin(), state.canvases.end(), [&](const KeptCanvas& kept) {
            return canvases.count(kept.target) && kept.target->width() == kept.copy->width()
                && kept.target->height() == kept.copy->height() && kept.target->format() == kept.copy->format();
        });
        if (fits)
            return &state;
    }
    return nullptr;
}

void ReplayManager::positionSource(int cursor)
{
    closePdataReader();
    mCursor = cursor;
    mPdataBase = cursor;
    if (cursor >= mPdataCount)
        return;
    DraftEntity* d = draft();
    mPdataReader = new PdataFile(d ? d->getFilePath(QStringLiteral("pdata.dat")) : QString());
    mPdataReader->openForRead();
    int base = 0;
    PdataRecord record;
    while (mPdataReader->readNext(record)) {
        const int size = record.data.actions_size();
        if (cursor - base < size) {
            mPdataRecord = new PaintPDATA();
            mPdataRecord->Swap(&record.data);
            mPdataBase = base;
            return;
        }
        base += size;
    }
}

void ReplayManager::restoreState(const KeptState& state)
{
    OrvGLView* v = view();
    for (const KeptCanvas& kept : state.canvases) {
        OrvCanvas& target = *kept.target;
        const OrvIntRect whole(0, 0, target.width(), target.height());
        target.blitFrom(*kept.copy, whole, whole, GL_NEAREST);
        target.contentRect = kept.contentRect;
        target.cleared = kept.cleared;
        target.strokeRect = OrvRect();
        target.setThumbnailStale(true);
    }
    RenderAssist* assist = mContext->params->assists.value(currentKey());
    assist->selectionBounds = state.selectionBounds;
    if (assist->selectionLayer)
        assist->selectionLayer->info.set_opacity(state.selectionOpacity);
    const bool activeThere = std::any_of(state.tree.begin(), state.tree.end(),
                                         [&](const KeptNode& node) { return node.item == state.active; });
    if (state.active && activeThere)
        mContext->layerManager->setActiveItem(currentKey(), state.active);

    ActionManager& actions = *mContext->actionManager;
    actions.keys = state.undoLists;
    actions.liquefyRecords = state.liquefyRecords;
    actions.liquefyUndo = state.liquefyUndo;
    actions.liquefyRedo = state.liquefyRedo;
    actions.filterDrawRecords = state.filterDrawRecords;
    actions.filterDrawUndo = state.filterDrawUndo;
    actions.filterDrawRedo = state.filterDrawRedo;
    actions.lastClosedOpacityFragment = state.lastClosedOpacityFragment;
    for (const auto& [fragment, hidden] : state.hidden)
        fragment->hidden = hidden;

    positionSource(state.cursor);
    mPlayedCount = state.played;
    if (mStrokePaths)
        mStrokePaths->reset();
    mNextPointIndex = 0;
    mTaperApplied = false;
    mStrokeWork = 0;
    mTaperListener.reset();
    mRetryAction = nullptr;
    mRetryCount = 0;
    mLastAction = nullptr;
    mSubIndex = 0;
    if (v) {
        v->clearAllCanvases();
        v->refreshWholeCanvas();
    }
    mLastPercent = -1;
    reportProgress();
}

void ReplayManager::seekReplay(double share, bool resume)
{
    if (mPdataCount == -1 && !(mFastMode && mAutoSaveOnly))
        prepareReplaySource();
    const int total = std::max(0, mTotalCount - mOmitTail);
    seekToAction(int(std::lround(std::clamp(share, 0.0, 1.0) * total)), resume);
}

void ReplayManager::seekToAction(int target, bool resume)
{
    OrvGLView* v = view();
    // A video export and a repair run their own course.
    if (!v || isExporting() || mFastMode || mState == kIdle)
        return;
    const int total = std::max(0, mTotalCount - mOmitTail);
    target = std::clamp(target, 0, total);
    mSeekResume = resume;
    if (mState == kComplete && target >= total)
        return;
    if (mState != kComplete && target >= mPlayedCount) {
        // Forwards: on from here, flat out (a playing replay's next step
        // is already posted and goes on so).
        mSeekTarget = target;
        if (mState == kPaused)
            resumeReplay(false);
        return;
    }
    v->endLayerSelectionState(currentKey());
    if (const KeptState* state = nearestKeptState(target)) {
        OrvLog("ReplayManager::seekToAction", __LINE__,
               QStringLiteral("seek back to %1 from the state kept at %2").arg(target).arg(state->played));
        restoreState(*state);
        mSeekTarget = target;
        setState(kPlaying);
        ++*mTicket;
        continueFlatOut(&mDrawRunnable);
        return;
    }
    OrvLog("ReplayManager::seekToAction", __LINE__,
           QStringLiteral("seek back to %1 from the start: no kept state fits").arg(target));
    restartReplay();
    mSeekTarget = target;
}

void ReplayManager::finishSeek()
{
    mSeekTarget = -1;
    mSeekDoneNs = TaskThread::steadyNowNs();
    mLastPercent = -1;
    reportProgress();
    OrvGLView* v = view();
    if (v)
        v->renderCanvasNow();
    if (mSeekResume) {
        scheduleNext();
        return;
    }
    setState(kPaused);
    mCurrentRunnable = &mDrawRunnable;
    if (mListener.onReplayingChanged) {
        const auto changed = mListener.onReplayingChanged;
        changed(false);
    }
}
