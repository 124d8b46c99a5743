// The replay's spine: the numbered source of actions built from pdata.dat
// and the draft's two records, the pacing of steps, the runnables that carry
// a step onto the render thread, and the state machine with its listeners.
#include "ReplayManager.h"

#include "ActionManager.h"
#include "AnimController.h"
#include "DraftEntity.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvGLView.h"
#include "OrvLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ReplayTexts.h"
#include "StrokePathSet.h"
#include "Track.h"
#include "common/PdataFile.h"
#include "common/TaskThread.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QOpenGLContext>

#include <google/protobuf/any.pb.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace {
constexpr int kReplayGLOutOfMemory = 0x0505;

// Serialized equality of two recorded actions; a null one equals nothing.
bool sameAction(const google::protobuf::Any* a, const google::protobuf::Any* b)
{
    return a && b && a->SerializeAsString() == b->SerializeAsString();
}

QString actionTypeName(const google::protobuf::Any* action)
{
    if (!action)
        return QStringLiteral("null");
    const std::string& url = action->type_url();
    const size_t slash = url.rfind('/');
    return QString::fromStdString(slash == std::string::npos ? url : url.substr(slash + 1));
}
} // namespace

ReplayManager::ReplayManager(PaintContext* context) : mContext(context)
{
    // Made on the render thread with the view's context current; a manager
    // without one (a test of its source alone) draws nothing.
    if (QOpenGLContext::currentContext())
        initializeOpenGLFunctions();
    mTaperListener.init(context);
    if (context && context->params)
        mTempCanvas = context->params->workFramebuffer1;

    mDrawRunnable = [this] { runOrQueue([this] { playNextAction(); }, QString(), 1, false); };
    mFilterStep = [this] { filterStep(); };
    mFilterRunnable = [this] { runOrQueue(mFilterStep, QStringLiteral("ReplayManager-filterRunnable"), 1, false); };
    mLiquefyStep = [this] { liquefyStep(); };
    mLiquefyRunnable = [this] { runOrQueue(mLiquefyStep, QStringLiteral("liquefyRunnable"), 0, false); };
    mSelectionStep = [this] { selectionStep(); };
    mSelectionRunnable = [this] { runOrQueue(mSelectionStep, QStringLiteral("selectionRunnable"), 0, false); };
    mDrawLineSegStep = [this] {
        if (mState == kPlaying)
            drawLineSeg();
    };
    mDrawLineSegRunnable = [this] { runOrQueue(mDrawLineSegStep, QStringLiteral("drawLineSegRunnable"), 0, false); };
    mChangeLayerOpacityRunnable = [this] {
        runOrQueue([this] { changeLayerOpacityStep(); }, QStringLiteral("ReplayManager-mChangeLayerOpacityRunnable"),
                   0, true);
    };
}

ReplayManager::~ReplayManager()
{
    pauseReplay();
    mAlive->store(false);
    releaseReplayedBrushes();
    closePdataReader();
    delete mRebuiltData;
    mRebuiltData = nullptr;
    delete mFilterAction;
    delete mLiquefyAction;
    delete mSelectionDeform;
    delete mSelectionMove;
    delete mSelectionMoveV2;
    releasePseudoItems();
    dropKeptStates();
    if (OrvGLView* v = view())
        v->replayPlaying = false;
}

// The engine keeps the last brush a replay drew with (or the painter's brush
// it put back) as a key's current brush; those copies die with the paint
// context, so the keys go back to the library's brush instead of pointing
// into freed memory in the next view.
void ReplayManager::releaseReplayedBrushes()
{
    PaintEngine* engine = PaintEngine::existingInstance();
    if (!engine || !mContext || mContext->ownedBrushes.isEmpty())
        return;
    std::vector<int32_t> keys;
    for (const auto& entry : engine->brushByKey)
        keys.push_back(entry.first);
    for (int32_t key : keys) {
        if (mContext->ownedBrushes.contains(engine->getCurrentBrush(key)))
            engine->brushByKey.erase(key);
    }
}

// --- Configuration ---

void ReplayManager::setWorkId(const QString& workId, bool local)
{
    mWorkId = workId;
    mCollectUserTextures = !workId.isEmpty() && local;
}

void ReplayManager::setCanvasWidth(float width) { mCanvasWidth = mInitCanvasWidth = width; }

void ReplayManager::setCanvasHeight(float height) { mCanvasHeight = mInitCanvasHeight = height; }

OrvGLView* ReplayManager::view() const { return mContext ? dynamic_cast<OrvGLView*>(mContext->view) : nullptr; }

DraftEntity* ReplayManager::draft() const { return mContext ? mContext->draft : nullptr; }

int ReplayManager::currentKey() const { return mContext ? mContext->canvasKey() : 0; }

bool ReplayManager::isOpenedForReplay() const
{
    const DraftEntity* d = draft();
    return d && (d->openMode == 3 || d->openMode == 4);
}

bool ReplayManager::isRepairing() const
{
    const DraftEntity* d = draft();
    return d && d->repairing;
}

void ReplayManager::setState(int state)
{
    mState = state;
    if (OrvGLView* v = view())
        v->replayPlaying = state == kPlaying;
}

// --- Pacing ---

ReplayManager::Pacing ReplayManager::pacingFor(int d)
{
    d = std::max(d, 1);
    Pacing p;
    p.pointBudget = 12 * d - 9;
    p.stepDelayMs = std::max<int64_t>(1, int64_t(std::floor(16.0f / float(d))));
    p.renderInterval = std::max(1, int(std::lround(float(d) / 3.0f)));
    return p;
}

void ReplayManager::applyPacing(int d)
{
    d = std::max(d, 1);
    const Pacing p = pacingFor(d);
    mStep = d;
    mPointBudget = p.pointBudget;
    mStepDelayMs = p.stepDelayMs;
    if (OrvGLView* v = view())
        v->replayRenderInterval = p.renderInterval;
}

void ReplayManager::setReplaySpeed(int d)
{
    if (d < 1)
        OrvLog("ReplayManager::setReplaySpeed", __LINE__, QStringLiteral("speed %1 below 1 taken as 1").arg(d));
    applyPacing(d);
}

void ReplayManager::setSpeedPreset(bool fast)
{
    mStep = fast ? 8 : 1;
    mPointBudget = fast ? 4 : 8;
    mStepDelayMs = fast ? 10 : 20;
    if (OrvGLView* v = view())
        v->replayRenderInterval = fast ? 8 : 1;
}

void ReplayManager::setReplayMode(bool follow)
{
    mReplayMode = follow ? 1 : 0;
    if (!follow) {
        if (OrvGLView* v = view())
            v->setCanvasState(1, 1, 0, 0, 0, 0);
    }
}

// --- Runnables and scheduling ---

bool ReplayManager::canStep() const
{
    const OrvGLView* v = view();
    return v && !v->closing && mState == kPlaying;
}

void ReplayManager::runOrQueue(const std::function<void()>& step, const QString& name, int kind, bool alwaysQueue)
{
    // Runs on the async-call thread as well: nothing of this manager but its
    // context and token is read before the render thread has it.
    PaintContext* ctx = mContext;
    const std::shared_ptr<std::atomic<bool>> alive = mAlive;
    if (!alive->load() || !isCurrentPaintContext(ctx))
        return;
    auto* v = dynamic_cast<OrvGLView*>(ctx->view);
    if (!v || v->closing)
        return;
    if (!alwaysQueue && ctx->isGLThread()) {
        step();
        return;
    }
    v->queueEvent([alive, step] {
        if (alive->load())
            step();
    }, name, kind != 0);
}

ReplayManager::StepSpec ReplayManager::stepSpecOf(const std::function<void()>* runnable)
{
    if (runnable == &mFilterRunnable)
        return {mFilterStep, QStringLiteral("ReplayManager-filterRunnable"), QStringLiteral("replay-filterRunnable"), 1,
                false};
    if (runnable == &mLiquefyRunnable)
        return {mLiquefyStep, QStringLiteral("liquefyRunnable"), QStringLiteral("replay-liquefyRunnable"), 0, false};
    if (runnable == &mSelectionRunnable)
        return {mSelectionStep, QStringLiteral("selectionRunnable"), QStringLiteral("replay-selectionRunnable"), 0,
                false};
    if (runnable == &mDrawLineSegRunnable)
        return {mDrawLineSegStep, QStringLiteral("drawLineSegRunnable"), QStringLiteral("drawLineSegRunnable"), 0,
                false};
    if (runnable == &mChangeLayerOpacityRunnable)
        return {[this] { changeLayerOpacityStep(); }, QStringLiteral("ReplayManager-mChangeLayerOpacityRunnable"),
                QStringLiteral("ReplayManager-mChangeLayerOpacityRunnable"), 0, true};
    return {[this] { playNextAction(); }, QString(), QStringLiteral("replay-drawRunnable"), 1, false};
}

void ReplayManager::postRunnable(int ms, std::function<void()>* runnable)
{
    OrvGLView* v = view();
    if (!v || !runnable)
        return;
    mCurrentRunnable = runnable;
    const uint64_t ticket = ++*mTicket;
    const StepSpec spec = stepSpecOf(runnable);
    const std::shared_ptr<std::atomic<bool>> alive = mAlive;
    const std::shared_ptr<std::atomic<uint64_t>> tickets = mTicket;
    PaintContext* ctx = mContext;
    // The wait runs on the async-call thread; the step, on the render
    // thread, runs only while its ticket is the latest.
    v->delay(std::max(ms, 0), [ctx, alive, tickets, ticket, spec] {
        if (!alive->load() || tickets->load() != ticket || !isCurrentPaintContext(ctx))
            return;
        auto* view = dynamic_cast<OrvGLView*>(ctx->view);
        if (!view || view->closing)
            return;
        const std::function<void()> step = spec.step;
        view->queueEvent([alive, tickets, ticket, step] {
            if (alive->load() && tickets->load() == ticket)
                step();
        }, spec.jobName, spec.kind != 0);
    });
}

void ReplayManager::queueRunnableNow(std::function<void()>* runnable, const QString& jobName)
{
    OrvGLView* v = view();
    if (!v || !runnable)
        return;
    mCurrentRunnable = runnable;
    const uint64_t ticket = ++*mTicket;
    const std::shared_ptr<std::atomic<bool>> alive = mAlive;
    const std::shared_ptr<std::atomic<uint64_t>> tickets = mTicket;
    const std::function<void()> step = stepSpecOf(runnable).step;
    v->queueEvent([alive, tickets, ticket, step] {
        if (alive->load() && tickets->load() == ticket)
            step();
    }, jobName, false);
}

void ReplayManager::scheduleRunnable(std::function<void()>* runnable, int64_t delayMs, const QString& quickName)
{
    OrvGLView* v = view();
    if (!v)
        return;
    // A retried action waits for what refused it (pending undo data, say)
    // a little, never in a tight loop.
    if (mRetryAction) {
        postRunnable(int(std::max<int64_t>(delayMs, kRetryDelayMs)), runnable);
        return;
    }
    if (flatOut()) {
        continueFlatOut(runnable);
        return;
    }
    if (v->replaySkippedRenders == 0)
        postRunnable(int(std::max<int64_t>(delayMs, 1)), runnable);
    else
        queueRunnableNow(runnable, quickName);
}

bool ReplayManager::flatOut() const
{
    return mEncoder || mFastMode || mSeekTarget >= 0 || mStep.load() > kMaxWatchedStep;
}

bool ReplayManager::drawsStrokesWhole() const { return !mEncoder && flatOut(); }

void ReplayManager::continueFlatOut(std::function<void()>* runnable)
{
    mCurrentRunnable = runnable;
    if (mInBatch) {
        mBatchNext = runnable;
        return;
    }
    OrvGLView* v = view();
    if (!v || !runnable)
        return;
    mBatchNext = runnable;
    const uint64_t ticket = ++*mTicket;
    const std::shared_ptr<std::atomic<bool>> alive = mAlive;
    const std::shared_ptr<std::atomic<uint64_t>> tickets = mTicket;
    PaintContext* ctx = mContext;
    // The next batch is queued from the GUI thread's event loop, never by
    // the batch before it: a render job that queues the next at once keeps
    // the render thread's events from running dry, and the window's frame,
    // with the GUI thread waiting on it, never comes. The GUI thread queues
    // it only once it has its own turn.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this, ctx, alive, tickets, ticket] {
        if (!alive->load() || tickets->load() != ticket || !isCurrentPaintContext(ctx))
            return;
        auto* view = dynamic_cast<OrvGLView*>(ctx->view);
        if (!view || view->closing)
            return;
        view->queueEvent([this, alive, tickets, ticket] {
            if (alive->load() && tickets->load() == ticket)
                runBatch(ticket);
        }, QStringLiteral("replay-batch"), false);
    }, Qt::QueuedConnection);
}

void ReplayManager::runBatch(uint64_t ticket)
{
    OrvGLView* v = view();
    if (!v)
        return;
    const int64_t started = TaskThread::steadyNowNs();
    const int64_t framesAsked = v->replayExportFramesAsked;
    mInBatch = true;
    while (mBatchNext && canStep() && mTicket->load() == ticket) {
        std::function<void()>* next = mBatchNext;
        mBatchNext = nullptr;
        stepSpecOf(next).step();
        // An exported frame is rendered by a job of its own, before the
        // step after the one that asked for it.
        if (v->replayExportFramesAsked != framesAsked)
            break;
        if (TaskThread::steadyNowNs() - started >= int64_t(kBatchSliceMs) * 1000000)
            break;
    }
    mInBatch = false;
    std::function<void()>* next = std::exchange(mBatchNext, nullptr);
    // A step that posted its continuation (a retry) took a new ticket: that
    // post goes on. A paused replay resumes with mCurrentRunnable.
    if (next && mTicket->load() == ticket && mState == kPlaying)
        continueFlatOut(next);
    else if (next && mTicket->load() == ticket)
        mCurrentRunnable = next;
    v->updateView();
}

void ReplayManager::scheduleNext()
{
    const int64_t delay = mEncoder ? 1 : mStepDelayMs.load();
    std::function<void()>* runnable = &mDrawRunnable;
    if (mSelectionMove || mSelectionMoveV2 || mSelectionDeform)
        runnable = &mSelectionRunnable;
    else if (mLiquefyAction)
        runnable = &mLiquefyRunnable;
    else if (mFilterAction)
        runnable = &mFilterRunnable;
    scheduleRunnable(runnable, delay, stepSpecOf(runnable).quickName);
    mCurrentRunnable = runnable;
}

// --- Starting, pausing, resetting ---

void ReplayManager::startReplay(bool fastMode, bool autoStart)
{
    OrvGLView* v = view();
    if (!v)
        return;
    if (!mContext->isGLThread()) {
        // From the view's IO jobs: the canvas work belongs to the render
        // thread as well.
        const std::shared_ptr<std::atomic<bool>> alive = mAlive;
        v->queueEvent([this, alive, fastMode, autoStart] {
            if (alive->load())
                startReplay(fastMode, autoStart);
        }, QStringLiteral("ReplayManager::startReplay-reset"), true);
        return;
    }
    resetCanvasForReplay();
    v->renderCanvasNow();
    const std::shared_ptr<std::atomic<bool>> alive = mAlive;
    v->queueEvent([this, alive, fastMode, autoStart] {
        if (alive->load())
            doStartReplay(fastMode, autoStart);
    }, QStringLiteral("ReplayManager::startReplay"), true);
}

void ReplayManager::doStartReplay(bool fastMode, bool autoStart)
{
    OrvGLView* v = view();
    const int key = currentKey();
    if (!isOpenedForReplay() && mContext) {
        if (Brush* brush = PaintEngine::getInstance()->getBrush(key, -1)) {
            // A copy: the key's cached brush may be a scratch record that the
            // replay's own strokes overwrite.
            mSavedBrush = new Brush(*brush);
            mContext->ownedBrushes.append(mSavedBrush);
        }
        mSavedLineType = getKeyLineType(v, key);
    }
    if (mStrokePaths)
        mStrokePaths->reset();
    mNextPointIndex = 0;
    mTaperApplied = false;
    mStrokeWork = 0;
    mFastMode = fastMode;
    if (fastMode) {
        mStep = 32;
        mPointBudget = 375;
        mStepDelayMs = 1;
        if (v)
            v->replayRenderInterval = 11;
    } else {
        applyPacing(mStep);
    }
    mPlayedCount = 0;

    DraftEntity* d = draft();
    if (fastMode && mAutoSaveOnly && d) {
        mPdataCount = d->autoDrawData.allactions_size();
        mAutoSaveHistory.clear();
        for (int i = 0; i < d->autoDrawData.redoundoactions_size(); ++i)
            mAutoSaveHistory.append(d->autoDrawData.mutable_redoundoactions(i));
        mAutoSaveHistoryCount = int(mAutoSaveHistory.size());
        mSavedActions.clear();
        mSavedHistory.clear();
        mAutoSaveActions.clear();
        mSavedActionCount = mSavedHistoryCount = mAutoSaveActionCount = 0;
        mTotalCount = mPdataCount + mAutoSaveHistoryCount;
    } else {
        prepareReplaySource();
    }
    mLastPercent = 0;

    if (autoStart) {
        setState(kPlaying);
        if (mExportListener && mExportListener->onStart)
            mExportListener->onStart();
        if (flatOut())
            continueFlatOut(&mDrawRunnable);
        else
            postRunnable(kStartDelayMs, &mDrawRunnable);
        mCurrentRunnable = &mDrawRunnable;
    }
}

void ReplayManager::resumeReplay(bool restartWhenComplete)
{
    if (mState == kPaused && mCurrentRunnable) {
        setState(kPlaying);
        // Whatever was posted before the pause stays unrun.
        ++*mTicket;
        (*mCurrentRunnable)();
    } else if (mState == kComplete && restartWhenComplete) {
        restartReplay();
    }
}

void ReplayManager::pauseReplay()
{
    if (mState == kPlaying)
        setState(kPaused);
    // A paused export cannot go on as one: its file is dropped.
    abandonExport();
}

void ReplayManager::restartReplay()
{
    resetReplay();
    setState(kPlaying);
    startReplay(mFastMode, true);
}

void ReplayManager::resetCanvasForReplay()
{
    if (!mResetBackground)
        return;
    DraftEntity* d = draft();
    OrvGLView* v = view();
    int rateType = 0;
    if (d) {
        d->setBgPaper(nullptr);
        {
            std::lock_guard<std::mutex> lock(d->infoMutex);
            DrawData& record = d->autoDrawData;
            record.set_bgcolor(int32_t(0xFFFFFFFFu));
            record.set_bgishide(false);
            record.set_touguangtaion(false);
            record.set_touguangtaiopacity(0);
            record.clear_bgpaperdata();
            record.mutable_bgpaperdata()->set_index(0);
            rateType = record.initratetype() != 0 ? int(record.initratetype()) : int(record.canvasratetype());
        }
    }
    if (v && v->draftSettings) {
        v->draftSettings->bgColor = 0xffffffffu;
        v->draftSettings->bgIsHide = false;
        v->draftSettings->touguangtaiOn = false;
        v->draftSettings->touguangtaiOpacity = 0;
        v->draftSettings->bgPaper = OrvGLView::DraftSettings::Paper();
    }
    mCanvasWidth = mInitCanvasWidth;
    mCanvasHeight = mInitCanvasHeight;
    if (v)
        v->setDraftSize(int(mCurrentScale * mInitCanvasWidth), int(mCurrentScale * mInitCanvasHeight), rateType,
                        false, 0);
}

void ReplayManager::resetReplay()
{
    OrvGLView* v = view();
    // An animation draft's timeline goes with its frame groups before the
    // tree is emptied, and is made again as the replay's start made it.
    const bool timeline = isAnimationDraft(v);
    if (timeline)
        v->releaseAnimController();
    if (mContext && mContext->layerManager)
        mContext->layerManager->clear(true);
    releasePseudoItems();
    if (timeline) {
        const QSize start(int(mCurrentScale * mInitCanvasWidth), int(mCurrentScale * mInitCanvasHeight));
        v->remakeReplayTimeline(start.width() > 0 && start.height() > 0 ? start
                                                                        : QSize(v->canvasWidth, v->canvasHeight));
    }

    if (mStrokePaths)
        mStrokePaths->reset();
    mNextPointIndex = 0;
    mTaperApplied = false;
    mStrokeWork = 0;
    mCurrentRunnable = nullptr;
    ++*mTicket; // nothing posted before the reset runs after it
    mCursor = 0;
    mPdataBase = 0;
    mPlayedAhead.clear();

    closePdataReader();
    mPdataCut = false;
    // A replay played again after a cut collects its actions afresh.
    if (mRebuiltData) {
        mRebuiltData->clear_allactions();
        mRebuiltData->clear_redoundoactions();
    }
    mUsedBrushes.clear();
    mPlayedCount = 0;
    mLastPercent = 0;

    if (v) {
        {
            QMutexLocker lock(&v->viewMutex);
            v->lastTouchEndSet = false;
        }
        v->endLayerSelectionState(mKey);
        v->clearSelectionArea(mKey, mUserId, false, false, false);
        v->clearAllCanvases();
        // The frame list object stays: the host and queued thumbnail jobs may
        // still hold its frames. Its content goes.
        v->restoreLegacyFrames(nullptr, true);
    }
    if (mContext) {
        // The replayed audio edits bring the slices back from their records;
        // the slice objects stay in the registry for them.
        std::lock_guard<std::recursive_mutex> lock(mContext->audioMutex);
        mContext->audioSlices.clear();
        mContext->pendingAudioSlices.clear();
    }

    delete mFilterAction;
    mFilterAction = nullptr;
    mFilterAny = nullptr;
    mFilterItem = nullptr;
    delete mLiquefyAction;
    mLiquefyAction = nullptr;
    mLiquefyAny = nullptr;
    mLiquefyOpen = false;
    delete mSelectionDeform;
    mSelectionDeform = nullptr;
    mSelectionDeformAny = nullptr;
    delete mSelectionMove;
    mSelectionMove = nullptr;
    delete mSelectionMoveV2;
    mSelectionMoveV2 = nullptr;
    mSubIndex = 0;
    mOpacityItem = nullptr;
    mRetryAction = nullptr;
    mRetryCount = 0;
    mLastAction = nullptr;
    // The kept states name the nodes of the tree just emptied.
    dropKeptStates();
    mSeekTarget = -1;
}

// --- The replay source ---

int ReplayManager::prepareReplaySource()
{
    if (mPdataCount != -1)
        return mTotalCount;
    DraftEntity* d = draft();
    const QString pdataPath = d ? d->getFilePath(QStringLiteral("pdata.dat")) : QString();

    // Counted from the records themselves, not their headers: a file cut
    // inside a record counts only the whole records before the cut.
    mPdataCount = 0;
    if (d && !mPdataRetired) {
        PdataFile counter(pdataPath);
        counter.openForRead();
        PdataRecord record;
        int records = 0;
        while (counter.readNext(record)) {
            mPdataCount += record.data.actions_size();
            ++records;
        }
        if (counter.hasError()) {
            mPdataCut = true;
            OrvLog("ReplayManager::prepareReplaySource", __LINE__,
                   QStringLiteral("pdata.dat is cut or damaged after %1 whole records (%2 actions): %3")
                       .arg(records)
                       .arg(mPdataCount)
                       .arg(pdataPath));
        }
        counter.close();
    }
    mTotalCount = mPdataCount;

    DrawData* saved = d ? &d->drawData : nullptr;
    const int savedAll = saved ? saved->allactions_size() : 0;
    int overlap = 0;
    if (saved && mPdataCount > 0 && savedAll >= mPdataCount) {
        PdataFile reader(pdataPath);
        reader.openForRead();
        PdataRecord record;
        int equal = 0;
        bool unequal = false;
        while (!unequal && reader.readNext(record)) {
            for (int i = 0; i < record.data.actions_size(); ++i) {
                if (equal >= savedAll || !sameAction(&record.data.actions(i), &saved->allactions(equal))) {
                    unequal = true;
                    break;
                }
                ++equal;
            }
        }
        // A damaged record after the counted ones does not matter: they were
        // counted up to it.
        if (!unequal && equal == mPdataCount)
            overlap = mPdataCount;
        reader.close();
    }

    mSavedActions.clear();
    for (int i = overlap; i < savedAll; ++i)
        mSavedActions.append(saved->mutable_allactions(i));
    mSavedActionCount = savedAll - overlap;
    mTotalCount += mSavedActionCount;

    mSavedHistory.clear();
    for (int i = 0; saved && i < saved->redoundoactions_size(); ++i)
        mSavedHistory.append(saved->mutable_redoundoactions(i));
    mSavedHistoryCount = int(mSavedHistory.size());
    mTotalCount += mSavedHistoryCount;

    DrawData* autoSaved = d ? &d->autoDrawData : nullptr;
    const int autoAll = autoSaved ? autoSaved->allactions_size() : 0;
    const int e = mSavedActionCount + mSavedHistoryCount;
    int overlap2 = 0;
    if (autoSaved && mPdataCount == 0 && e > 0 && autoAll >= e) {
        int i = 0;
        for (; i < e; ++i) {
            const Any* earlier = i < mSavedActionCount ? mSavedActions.value(i) : mSavedHistory.value(i - mSavedActionCount);
            if (!sameAction(&autoSaved->allactions(i), earlier))
                break;
        }
        if (i == e)
            overlap2 = e;
    }
    mAutoSaveActions.clear();
    for (int i = overlap2; i < autoAll; ++i)
        mAutoSaveActions.append(autoSaved->mutable_allactions(i));
    mAutoSaveActionCount = autoAll - overlap2;
    mTotalCount += mAutoSaveActionCount;

    mAutoSaveHistory.clear();
    for (int i = 0; autoSaved && i < autoSaved->redoundoactions_size(); ++i)
        mAutoSaveHistory.append(autoSaved->mutable_redoundoactions(i));
    mAutoSaveHistoryCount = int(mAutoSaveHistory.size());
    mTotalCount += mAutoSaveHistoryCount;
    return mTotalCount;
}

void ReplayManager::readNextPdataRecord()
{
    DraftEntity* d = draft();
    if (!mPdataReader) {
        mPdataReader = new PdataFile(d ? d->getFilePath(QStringLiteral("pdata.dat")) : QString());
        mPdataReader->openForRead();
    }
    if (!mPdataRecord)
        mPdataRecord = new PaintPDATA();
    PdataRecord record;
    if (mPdataReader->readNext(record)) {
        mPdataRecord->Swap(&record.data);
        return;
    }
    if (mPdataReader->hasError() && !mPdataCut) {
        mPdataCut = true;
        OrvLog("ReplayManager::readNextPdataRecord", __LINE__,
               QStringLiteral("pdata.dat is cut or damaged at action %1; the replay ends there").arg(mCursor));
    }
    delete mPdataRecord;
    mPdataRecord = nullptr;
}

void ReplayManager::closePdataReader()
{
    if (mPdataReader)
        mPdataReader->close();
    delete mPdataReader;
    mPdataReader = nullptr;
    delete mPdataRecord;
    mPdataRecord = nullptr;
}

ReplayManager::Any* ReplayManager::nextReplayAction()
{
    const int c = mCursor;
    const int limit = mTotalCount - mOmitTail;
    Any* result = nullptr;
    DraftEntity* d = draft();
    if (c < mPdataCount && c < limit) {
        if (mFastMode && mAutoSaveOnly) {
            const int i = c - mPdataBase;
            if (d && i >= 0 && i < d->autoDrawData.allactions_size())
                result = d->autoDrawData.mutable_allactions(i);
        } else {
            // Once the reader ran dry the first segment gives nothing more:
            // the records ended before the counted actions did.
            const bool exhausted = mPdataReader && mPdataReader->isDone();
            if (!mPdataRecord && !exhausted)
                readNextPdataRecord();
            while (mPdataRecord && c - mPdataBase >= mPdataRecord->actions_size()) {
                readNextPdataRecord();
                mPdataBase = c;
            }
            if (mPdataRecord && c - mPdataBase >= 0)
                result = mPdataRecord->mutable_actions(c - mPdataBase);
            else
                mPdataBase = c;
        }
        mHistoryAction = false;
    } else {
        if (mPdataRecord || mPdataReader)
            closePdataReader();
        int i = c - mPdataCount;
        if (c < limit) {
            mHistoryAction = false;
            if (i < mSavedActionCount) {
                result = mSavedActions.value(i);
            } else if ((i -= mSavedActionCount) < mSavedHistoryCount) {
                result = mSavedHistory.value(i);
            } else if ((i -= mSavedHistoryCount) < mAutoSaveActionCount) {
                result = mAutoSaveActions.value(i);
            } else if ((i -= mAutoSaveActionCount) < mAutoSaveHistoryCount) {
                result = mAutoSaveHistory.value(i);
                const bool v2 = d && d->autoDrawData.v2data();
                mHistoryAction = !(v2 && !isRepairing());
            }
        }
    }
    if (result)
        ++mCursor;
    mLastAction = result;
    return result;
}

const ReplayManager::Any* ReplayManager::peekReplayAction(int index) const
{
    if (index < 0 || index >= mTotalCount - mOmitTail)
        return nullptr;
    if (index < mPdataCount) {
        const int i = index - mPdataBase;
        if (mFastMode && mAutoSaveOnly) {
            const DraftEntity* d = draft();
            return d && i >= 0 && i < d->autoDrawData.allactions_size() ? &d->autoDrawData.allactions(i) : nullptr;
        }
        return mPdataRecord && i >= 0 && i < mPdataRecord->actions_size() ? &mPdataRecord->actions(i) : nullptr;
    }
    int i = index - mPdataCount;
    const std::pair<const QList<Any*>*, int> segments[] = {{&mSavedActions, mSavedActionCount},
                                                           {&mSavedHistory, mSavedHistoryCount},
                                                           {&mAutoSaveActions, mAutoSaveActionCount},
                                                           {&mAutoSaveHistory, mAutoSaveHistoryCount}};
    for (const auto& [list, count] : segments) {
        if (i < count)
            return list->value(i);
        i -= count;
    }
    return nullptr;
}

bool ReplayManager::shouldSkipAction(Any* action)
{
    if (!action || !action->Is<ScaleAction>())
        return false;
    if (mFastMode)
        return true;
    return !(mReplayMode == 1 && !isExporting());
}

void ReplayManager::playNextAction()
{
    if (!canStep())
        return;
    Any* action = nullptr;
    bool retry = false;
    if (mRetryAction) {
        action = mRetryAction;
        mRetryAction = nullptr;
        retry = true;
    } else {
        // Between two actions: a seek may end here, or a state be kept.
        const int total = mTotalCount - mOmitTail;
        if (mSeekTarget >= 0 && mSeekTarget < total && mPlayedCount >= mSeekTarget) {
            finishSeek();
            return;
        }
        keepStateIfDue();
        mRetryCount = 0;
        do {
            action = nextReplayAction();
            ++mPlayedCount;
        } while (action && shouldSkipAction(action));
    }
    const bool stopped = mContext && mContext->cancelLoad;
    const bool outOfMemory = mContext && mContext->glError == kReplayGLOutOfMemory;
    if (!stopped && action && !outOfMemory) {
        reportProgress();
        // Collected once: a retried action is the same action again.
        if (mRebuiltData && !retry)
            mRebuiltData->add_allactions()->CopyFrom(*action);
        if (!retry)
            ++mActionsRun;
        replayDraw(action, retry);
    } else {
        replayComplete();
    }
}

bool ReplayManager::retryActionLater(Any* action, const QString& why)
{
    if (!action)
        return false;
    if (++mRetryCount > kMaxActionRetries) {
        OrvLog("ReplayManager::retryActionLater", __LINE__,
               QStringLiteral("skipped %1 at action %2 after %3 tries: %4")
                   .arg(actionTypeName(action))
                   .arg(mCursor)
                   .arg(kMaxActionRetries)
                   .arg(why));
        mRetryAction = nullptr;
        mRetryCount = 0;
        return false;
    }
    mRetryAction = action;
    return true;
}

// --- Completion, progress, alerts ---

void ReplayManager::replayComplete()
{
    OrvGLView* v = view();
    const int key = currentKey();
    if (!isOpenedForReplay()) {
        if (mSavedBrush)
            PaintEngine::getInstance()->setTempBrush(key, mSavedBrush);
        setKeyLineType(v, mSavedLineType, key);
    }
    if (v)
        v->endLayerSelectionState(key);
    // An animation ends on the frame the painter last saw, also in the
    // video's last picture, and shows it before the replay says it ended.
    if (isAnimationDraft(v)) {
        const AnimController* timeline = v->animController.get();
        const bool elsewhere = timeline && timeline->activeTrack
            && (timeline->activeTrack->id != v->replayEndFrame.trackId
                || timeline->activeFrameIndex != v->replayEndFrame.frameIndex);
        if (elsewhere && v->replayEndFrame.frameIndex >= 0)
            keepShownFrameInVideo();
        v->showReplayEndFrame();
    }
    mSeekTarget = -1;
    setState(kComplete);
    const bool exported = finishExport();

    bool isError = false;
    QString text;
    if (mContext && mContext->glError == kReplayGLOutOfMemory) {
        isError = true;
        text = orv::replay::kOutOfMemory;
    } else if (mPdataCut) {
        isError = true;
        text = orv::replay::kProcessCut;
    } else if (!exported) {
        // The export listener must not hear success for a video that is not
        // at its path.
        isError = true;
        text = orv::replay::kExportSaveFailed;
    }
    if (mExportListener) {
        OrvReplayListener* listener = mExportListener;
        mExportListener = nullptr;
        if (listener->onReplayComplete)
            listener->onReplayComplete(isError, text);
        // A replay that stopped short did not export the whole video.
        if (isError) {
            if (listener->onFailure)
                listener->onFailure(text);
        } else if (listener->onSuccess) {
            listener->onSuccess(QString());
        }
        if (listener->onFinish)
            listener->onFinish(false);
    } else if (mListener.onReplayComplete) {
        // A copy: the callback may install a new listener.
        const auto complete = mListener.onReplayComplete;
        complete(isError, text);
    }
}

void ReplayManager::reportProgress()
{
    // A cut replay ends where the cut is: that is its whole.
    const int total = mTotalCount - mOmitTail;
    if (total <= 0)
        return;
    const int percent = std::min(100, int(float(mPlayedCount) / float(total) * 100));
    if (percent <= mLastPercent)
        return;
    mLastPercent = percent;
    if (isExporting()) {
        if (mExportListener && mExportListener->onProgress)
            mExportListener->onProgress(percent);
    } else if (mListener.onProgress) {
        mListener.onProgress(percent);
    }
}

void ReplayManager::tryPauseAndAlert(const QString& text)
{
    if (isExporting() || mAlerted || !isOpenedForReplay() || isRepairing())
        return;
    mAlerted = true;
    pauseReplay();
    OrvGLView* v = view();
    if (!v)
        return;
    if (mListener.onReplayingChanged) {
        const auto changed = mListener.onReplayingChanged;
        v->delay(0, [changed] { changed(false); });
    }
    v->showReplayAlert(text); // the one text a replay shows
}

// --- Target layers ---

bool ReplayManager::isLiquefyLayerId(const QString& id) { return id == QLatin1String("liqlayer"); }

bool ReplayManager::isFilterLayerId(const QString& id) { return id == QLatin1String("fillayer"); }

bool ReplayManager::isSelectionTarget(const QString& id) const
{
    return id == QLatin1String("sellayer") || mSelectionMove || mSelectionMoveV2 || mSelectionDeform;
}

int ReplayManager::getKeyLineType(OrvGLView* v, int key)
{
    PaintParams* params = v && v->context ? v->context->params : nullptr;
    RenderAssist* assist = params ? params->assists.value(key) : nullptr;
    return assist ? assist->lineType : 0;
}

void ReplayManager::setKeyLineType(OrvGLView* v, int value, int key)
{
    PaintParams* params = v && v->context ? v->context->params : nullptr;
    if (RenderAssist* assist = params ? params->assists.value(key) : nullptr)
        assist->lineType = value;
}

bool ReplayManager::isAnimationDraft(OrvGLView* v)
{
    DraftEntity* d = v && v->context ? v->context->draft : nullptr;
    return d && d->hasAnimData() && v->animController;
}

Layer* ReplayManager::checkLayerExist(int key, const QString& id, bool forSelection)
{
    OrvGLView* v = view();
    PaintParams* params = mContext ? mContext->params : nullptr;
    RenderAssist* assist = params ? params->assists.value(key) : nullptr;
    Layer* layer = nullptr;
    QString text;
    if (isLiquefyLayerId(id)) {
        layer = assist ? assist->liquefyLayer : nullptr;
        text = QStringLiteral("checkLayerExist liquefy null %1");
    } else if (isSelectionTarget(id) && forSelection) {
        if (v)
            v->beginLayerSelection(key, true);
        assist = params ? params->assists.value(key) : nullptr;
        layer = assist ? assist->selectionLayer : nullptr;
        text = QStringLiteral("checkLayerExist select null %1");
    } else if (isFilterLayerId(id)) {
        layer = assist ? assist->filterLayer : nullptr;
        text = QStringLiteral("checkLayerExist filter null %1");
    } else {
        if (v)
            v->endLayerSelectionState(key);
        LayerManager* layers = mContext ? mContext->layerManager : nullptr;
        layer = layers ? layers->getLayerById(key, id) : nullptr;
        if (!layer && layers && layers->getLayerCount() == 1 && v)
            v->renderCanvasNow();
        text = QStringLiteral("checkLayerExist normal null %1");
    }
    if (!layer)
        OrvLog("ReplayManager::checkLayerExist", __LINE__, text.arg(id));
    return layer;
}

LayerOrGroupItem* ReplayManager::checkLayerOrGroupItemExist(int key, const QString& id, bool forSelection)
{
    OrvGLView* v = view();
    PaintParams* params = mContext ? mContext->params : nullptr;
    RenderAssist* assist = params ? params->assists.value(key) : nullptr;
    Layer* pseudo = nullptr;
    bool isPseudo = true;
    QString text;
    if (isLiquefyLayerId(id)) {
        pseudo = assist ? assist->liquefyLayer : nullptr;
        text = QStringLiteral("checkLayerOrGroupItemExist  liquefy null %1");
    } else if (isSelectionTarget(id) && forSelection) {
        if (v)
            v->beginLayerSelection(key, true);
        assist = params ? params->assists.value(key) : nullptr;
        pseudo = assist ? assist->selectionLayer : nullptr;
        text = QStringLiteral("checkLayerOrGroupItemExist select null %1");
    } else if (isFilterLayerId(id)) {
        pseudo = assist ? assist->filterLayer : nullptr;
        text = QStringLiteral("checkLayerOrGroupItemExist filter layer null %1");
    } else {
        isPseudo = false;
    }
    if (isPseudo) {
        LayerOrGroupItem* item = nullptr;
        if (pseudo) {
            // One wrapper per layer, kept by the manager: the render assist
            // owns the layer, so the wrapper must never free it.
            item = mPseudoItems.value(pseudo);
            if (!item) {
                item = LayerOrGroupItem::createForLayer(mContext, pseudo);
                mPseudoItems.insert(pseudo, item);
            }
        }
        if (!item)
            OrvLog("ReplayManager::checkLayerOrGroupItemExist", __LINE__, text.arg(id));
        return item;
    }
    if (v)
        v->endLayerSelectionState(key);
    LayerManager* layers = mContext ? mContext->layerManager : nullptr;
    LayerOrGroupItem* item = layers ? layers->getItemById(key, id, true) : nullptr;
    if (!mContext || !mContext->isLayerOrGroupValid(item)) {
        if (layers && layers->getLayerCount() == 1 && v)
            v->renderCanvasNow();
        OrvLog("ReplayManager::checkLayerOrGroupItemExist", __LINE__,
               QStringLiteral("checkLayerOrGroupItemExist normal null %1").arg(id));
        return nullptr;
    }
    return item;
}

void ReplayManager::releasePseudoItems()
{
    for (auto it = mPseudoItems.begin(); it != mPseudoItems.end(); ++it) {
        LayerOrGroupItem* item = it.value();
        if (!item)
            continue;
        item->layer = nullptr; // the render assist's
        delete item;
    }
    mPseudoItems.clear();
}
