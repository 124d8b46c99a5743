#pragma once

// The time-lapse replay of a draft's recorded actions on its canvas view:
// where the next action comes from, how fast steps follow one another, when
// the replay is over and whom to tell. One manager per canvas view; the view
// creates it, keeps it and deletes it.
//
// Threads: every step and every field belongs to the render thread, except
// the pacing values, which a draft save may set from its IO thread (hence
// atomic). Waits between watched steps are delayed posts on the paint
// context's async-call thread that queue the real step as a render-thread
// job; a flat-out replay (flatOut) runs its steps in batch jobs instead.
//
// Files: ReplayManager.cpp (source, pacing, state), ReplayManager_sub.cpp
// (composite sub-actions, animations, scaling, taper backups),
// ReplayManager_draw.cpp (one recorded action), ReplayManager_stroke.cpp
// (a recorded stroke, segment by segment), ReplayManager_seek.cpp (the kept
// states and the seek).

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "KeyActionLists.h"
#include "OrvGeometry.h"
#include "OrvReplayListener.h"
#include "paint/resize/CanvasSizeChangeRet.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QOpenGLExtraFunctions>
#include <QSet>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ActionFragment;
class AvcStreamEncoder;
class ChangeCanvasSize;
class DraftEntity;
class FilterAction;
class Layer;
class LayerOrGroupItem;
class LayerSelectionDeformation;
class LayerSelectionMove;
class LayerSelectionMoveV2;
class LiquefyAction;
class OrvCanvas;
class OrvGLView;
class PaintContext;
class PaintPotAction;
class PdataFile;
class StrokePathSet;
namespace google::protobuf {
class Any;
class Message;
} // namespace google::protobuf

// Keeps a backup of the regions a replayed stroke has drawn, so that the
// stroke's taper can restore its tail from it. The stroke replay sets the
// canvases, mirror information and mode before a stroke and clears them
// after it. Render thread.
class TaperPathListener {
public:
    static constexpr int kMirrorCopies = 16;

    void init(PaintContext* context);
    // The stroke renderer's per-segment report: only rect, brush and the
    // first and third flags are used.
    void onSegment(const OrvRect* rect, const Brush* brush, bool fixedPressure, bool unused, bool mainState,
                   OrvCanvas* unusedCanvas, const Brush* unusedBrush);
    // Back to the state after init: no canvases, no mirror, empty rects.
    void reset();

    PaintContext* context = nullptr;
    std::function<void(const OrvRect* rect, const Brush* brush, bool b1, bool b2, bool b3, OrvCanvas* canvas,
                       const Brush* dual)>
        callback;
    OrvCanvas* source = nullptr;
    OrvCanvas* backup = nullptr;
    OrvRect dirty;
    const MirrorInfo* mirror = nullptr;
    int mirrorMode = 0;
    QList<OrvRect> copyRects; // one per mirror copy
};

class ReplayManager : public QOpenGLExtraFunctions {
public:
    using Any = google::protobuf::Any;

    // States of mState.
    static constexpr int kIdle = 0;
    static constexpr int kPlaying = 1;
    static constexpr int kPaused = 2;
    static constexpr int kComplete = 3;

    // The first action comes this long after a start.
    static constexpr int kStartDelayMs = 300;
    // A retried action (a refused undo or redo, a deferred stroke) is tried
    // at most this often, at least kRetryDelayMs apart; then it is skipped.
    static constexpr int kMaxActionRetries = 500;
    static constexpr int kRetryDelayMs = 10;

    explicit ReplayManager(PaintContext* context);
    ~ReplayManager();
    ReplayManager(const ReplayManager&) = delete;
    ReplayManager& operator=(const ReplayManager&) = delete;

    // --- Configuration by the view ---
    void setWorkId(const QString& workId, bool local);
    void setCanvasWidth(float width);
    void setCanvasHeight(float height);

    // --- Playing (ReplayManager.cpp) ---
    // Any thread that the view's IO jobs run on, and the render thread.
    void startReplay(bool fastMode, bool autoStart);
    void doStartReplay(bool fastMode, bool autoStart);
    void resumeReplay(bool restartWhenComplete);
    void pauseReplay();
    void restartReplay();
    void resetReplay();
    void resetCanvasForReplay();
    void setReplayMode(bool follow);
    // d below 1 counts as 1.
    void setReplaySpeed(int d);
    // Fixed pacing, for the view's draft save (IO thread).
    void setSpeedPreset(bool fast);
    // The pacing rule of a speed step.
    struct Pacing {
        int pointBudget = 0;
        int64_t stepDelayMs = 0;
        int renderInterval = 1;
    };
    static Pacing pacingFor(int d);
    void applyPacing(int d);

    // Speed steps up to this one are watched: each step waits its pacing
    // and the screen follows the strokes as they are drawn.
    static constexpr int kMaxWatchedStep = 8;
    // A batch of steps run back to back gives the render thread back after
    // this long, so that pauses, input and the shown frames get their turn.
    static constexpr int kBatchSliceMs = 30;
    // The replay runs flat out: a repair (fast mode), speeds above the
    // watched ones (a seek, a skip to the end) and a video export. Its steps
    // run back to back in batches on the render thread and wait on no timer.
    bool flatOut() const;
    // A flat-out replay that is not exported draws each stroke whole and
    // composes the screen only for the frames it shows; an export keeps its
    // steps, since each of its frames is a picture of the video.
    bool drawsStrokesWhole() const;
    // Runs runnable next in the batch under way, or in a new batch job.
    void continueFlatOut(std::function<void()>* runnable);
    void runBatch(uint64_t ticket);

    void scheduleNext();
    void playNextAction();
    Any* nextReplayAction();
    // The source's action at index, read without moving the cursor; null
    // when it lies outside the pdata record read now.
    const Any* peekReplayAction(int index) const;
    int prepareReplaySource();
    bool shouldSkipAction(Any* action);
    void readNextPdataRecord();
    void closePdataReader();
    void replayComplete();
    void reportProgress();
    // Files action for another attempt at the next step (with retry true).
    // False when it has had its kMaxActionRetries: it is then logged as
    // skipped, counted as played and the caller goes on with scheduleNext.
    bool retryActionLater(Any* action, const QString& why);

    // Pauses (once per manager) at a state the replay cannot go on from,
    // tells the host and shows text.
    void tryPauseAndAlert(const QString& text);

    // The layer a replayed action targets: the pseudo-layers "liqlayer",
    // "sellayer" and "fillayer" or a layer of key; null is logged.
    Layer* checkLayerExist(int key, const QString& id, bool forSelection);
    LayerOrGroupItem* checkLayerOrGroupItemExist(int key, const QString& id, bool forSelection);
    static bool isLiquefyLayerId(const QString& id);
    static bool isFilterLayerId(const QString& id);
    bool isSelectionTarget(const QString& id) const;
    static int getKeyLineType(OrvGLView* view, int key);
    static void setKeyLineType(OrvGLView* view, int value, int key);
    static bool isAnimationDraft(OrvGLView* view);
    // In an animation, makes the frame holding item the active one.
    void showFrameOf(LayerOrGroupItem* item);
    // A drawing on an empty position of a track is recorded ahead of the
    // frame it makes: its group, layer and strokes come first. Watched, the
    // frame is made and placed before its group, from the records ahead,
    // so that the strokes show on that frame; false when they are not there.
    bool placeDrawnFrameAhead(const QString& groupId);
    // While exporting, the picture shown goes into the video now: called
    // before an animation's replay shows another frame.
    void keepShownFrameInVideo();
    // The draft was opened for replay (open mode 3 or 4).
    bool isOpenedForReplay() const;
    // The draft is being rebuilt from its recorded actions.
    bool isRepairing() const;
    OrvGLView* view() const;
    DraftEntity* draft() const;
    // A video export runs.
    bool isExporting() const { return mEncoder != nullptr; }

    // --- One recorded action (ReplayManager_draw.cpp) ---
    // Replays action (retry: a second attempt of mRetryAction) and goes on
    // through scheduleNext or a sub-action runnable.
    void replayDraw(Any* action, bool retry);
    // Its two paths besides the branches of ReplayDispatch.h: the start of a
    // recorded stroke and the fallback of every kind without a branch.
    void startRecordedStroke(Any* action, const Any& record, bool enveloped, class RenderAssist* assist, bool retry);
    void replayFallback(Any* action, const Any& record, bool enveloped);
    // An animation's recorded sound edit (a BaseAction) applied to the
    // view's slices.
    void replayAnimationAudioEdit(const Any& record);

    // --- Stroke replay (ReplayManager_stroke.cpp) ---
    // The next budgeted segment of mLine.
    void drawLineSeg();

    // --- Sub-actions, animations, scaling (ReplayManager_sub.cpp) ---
    Any* nextFilterSubAction();
    Any* nextLiquefySubAction();
    Any* nextSelectionSubAction();
    void filterStep();
    void liquefyStep();
    void selectionStep();
    void changeLayerOpacityStep();
    void scaleAndTransAnim(float scaleFrom, float scaleTo, float translateXFrom, float translateXTo,
                           float translateYFrom, float translateYTo, float skewXFrom, float skewXTo, float skewYFrom,
                           float skewYTo, int durationMs, int step);
    // A new message (the caller owns it) with the action rescaled to
    // mCurrentScale / mRecordScale; null for types that are not rescaled.
    google::protobuf::Message* scaleRecordedAction(Any* action);
    static void scalePaintPotAction(PaintPotAction* pot, float factor);
    static CanvasSizeChangeRet CanvasSizeChange(const ChangeCanvasSize& action, float factor);
    void renderFilterStroke(Brush* brush, int brushType, bool salixLeaf, const OrvRect* rect);

    // --- Cutting the history short (ReplayManager_repair.cpp) ---
    // A cut always leaves at least this many actions.
    static constexpr int kMinKeptActions = 10;
    // Actions cut from total when the last n go, or everything after
    // position: never below 0, never leaving fewer than kMinKeptActions.
    static int cutOfLastActions(int n, int total);
    static int cutAfterPosition(int position, int total);
    // Cuts the tail and starts collecting what the next replay plays; the
    // caller restarts the replay.
    void deleteLastNAction(int n);
    void deleteAllActionsAfterCurrentPlay();
    void beginCut(int omitted);
    // The collected actions become the draft's only history (in the
    // auto-save record), with the brushes they used; false without a cut.
    bool writeBackReplayedActions();

    // --- Video export (ReplayManager_export.cpp) ---
    // The export's speed step from the host's speed, 0 (slowest) to 1.
    static int exportSpeedStep(float speed);
    // The video size of a canvas: its long side at most 1920 (hd) or 1080,
    // then aligned as AvcStreamEncoder::alignVideoSize does.
    static QSize exportVideoSize(int canvasWidth, int canvasHeight, bool hd, bool align16);
    // Frames per second: 24 up to 120 with the square root of the number of
    // actions and with the speed; 10 for a wiggly draft.
    static int exportFrameRate(int actions, float speed, bool wiggly);
    // Plays the draft again from its first action, every rendered picture
    // into an H.264 MP4 bound for path. When the encoder cannot start, the
    // alert is shown, nothing of the export is left behind, the replay is
    // left as it was and the answer is false.
    bool exportReplay(const QString& path, bool hd, bool align16, float speed, bool watermark,
                      OrvReplayListener* listener);
    // Pauses the replay and drops a running export's file.
    void cancelExportReplay();
    // The view's export render of canvas: the next video frame.
    void pushExportFrame(OrvCanvas* canvas);
    // A running export abandoned (pause, cancel, teardown): the file is
    // dropped, the pacing goes back, the export listener hears onFinish(true).
    void abandonExport();
    // A running export at the replay's end: the last picture pushed, the
    // file finished onto its path (the answer: whether it got there), the
    // view and the pacing back to a plain replay.
    bool finishExport();

    // --- Seeking (ReplayManager_seek.cpp) ---
    // A watched replay keeps its state every kKeepEvery actions, the copies
    // of its canvases within kKeptBytesBound (a copy a layer has not changed
    // since is shared), so that a seek back plays flat out only from the
    // nearest kept state at or before its target, and a seek forwards goes
    // on from where the replay is.
    static constexpr int kKeepEvery = 25;
    static constexpr int64_t kKeptBytesBound = int64_t(384) << 20;
    struct KeptCanvas {
        OrvCanvas* target = nullptr;
        std::shared_ptr<OrvCanvas> copy;
        uint64_t changes = 0; // the target's modification count when copied
        OrvRect contentRect;
        bool cleared = false;
    };
    // One node of the key's tree as it was: restoring needs the same nodes
    // in the same places with the same records.
    struct KeptNode {
        LayerOrGroupItem* item = nullptr;
        LayerOrGroupItem* parent = nullptr;
        Layer* layer = nullptr;
        OrvCanvas* canvas = nullptr;
        OrvCanvas* mask = nullptr;
        std::string info;
        bool operator==(const KeptNode& o) const
        {
            return item == o.item && parent == o.parent && layer == o.layer && canvas == o.canvas && mask == o.mask
                && info == o.info;
        }
    };
    struct KeptState {
        int cursor = 0;
        int played = 0;
        std::vector<KeptNode> tree;
        // The canvas size, background and light table as one comparable text.
        std::string settings;
        LayerOrGroupItem* active = nullptr;
        std::vector<KeptCanvas> canvases;
        OrvRect selectionBounds;
        float selectionOpacity = 0.0f;
        std::map<int32_t, KeyActionLists> undoLists;
        std::vector<ActionFragment*> liquefyRecords, liquefyUndo, liquefyRedo;
        std::vector<ActionFragment*> filterDrawRecords, filterDrawUndo, filterDrawRedo;
        std::vector<std::pair<ActionFragment*, bool>> hidden;
        ActionFragment* lastClosedOpacityFragment = nullptr;
    };
    // Runs the replay to action target (0 the start, the total its end) and
    // then plays on at the chosen speed (resume) or pauses there.
    void seekReplay(double share, bool resume);
    void seekToAction(int target, bool resume);
    // The replay is at a seek's target: the frame is shown, progress told.
    void finishSeek();
    // At the boundary before an action: keeps the state when one is due.
    void keepStateIfDue();
    bool canKeepState() const;
    std::vector<KeptNode> currentTree() const;
    std::string currentSettings() const;
    std::unique_ptr<KeptState> captureState();
    // The latest kept state at or before target the replay can go back to
    // as it stands now; null when none is.
    const KeptState* nearestKeptState(int target) const;
    void restoreState(const KeptState& state);
    // Points the source at action cursor: pdata.dat is read again up to the
    // record that holds it.
    void positionSource(int cursor);
    int64_t keptBytes() const;
    // Of kept states at these ascending positions, the one whose loss
    // leaves the smallest gap between its neighbours (the start counts as
    // one at 0, the earlier on a tie); the newest stays while another is
    // there. -1 for none.
    static int sparestKeptState(const std::vector<int>& positions);
    void trimKeptStates();
    void dropKeptStates();

    // --- Fields ---
    float mRecordScale = 1.0f;
    OrvRect mStepRect;
    OrvRect mRenderRect;
    OrvRect mLineRect;
    PaintContext* mContext = nullptr;
    OrvCanvas* mTempCanvas = nullptr;
    std::shared_ptr<StrokePathSet> mStrokePaths;
    Brush* mBrush = nullptr;
    bool mWigglyDraw = false;
    Brush* mDualBrush = nullptr;
    Brush* mDefaultBrush = nullptr;
    DrawLine mLine;
    int mReplayMode = 0;
    TaperPathListener mTaperListener;
    OrvReplayListener mListener;
    std::atomic<int64_t> mStepDelayMs{0};
    std::atomic<int> mStep{1};
    std::atomic<int> mPointBudget{0};
    int mNextPointIndex = 0;
    bool mTaperApplied = false;
    int mStrokeWork = 0;
    float mCurrentScale = 1.0f;
    float mCanvasWidth = 0.0f;
    float mCanvasHeight = 0.0f;
    float mInitCanvasWidth = 0.0f;
    float mInitCanvasHeight = 0.0f;
    bool mResetBackground = false;
    bool mHistoryAction = false;
    int mOmitTail = 0;
    DrawData* mRebuiltData = nullptr;
    QMap<QString, BrushInfo> mUsedBrushes;
    int mPdataCount = -1;
    // The cut history was written back as the draft's own: pdata.dat is
    // retired and no longer part of the source.
    bool mPdataRetired = false;
    int mAutoSaveActionCount = 0;
    int mSavedActionCount = 0;
    int mAutoSaveHistoryCount = 0;
    int mSavedHistoryCount = 0;
    QList<Any*> mAutoSaveHistory;
    QList<Any*> mAutoSaveActions;
    QList<Any*> mSavedHistory;
    QList<Any*> mSavedActions;
    QHash<int, QSet<QString>> mUserMaskBrushes;
    QString mWorkId;
    bool mCollectUserTextures = false;
    bool mFastMode = false;
    int mCursor = 0;
    int mPdataBase = 0;
    // The indexes of actions replayed ahead of their turn: passed over then.
    QSet<int> mPlayedAhead;
    int mSubIndex = 0;
    int mState = kIdle;
    bool mAlerted = false;
    int mPlayedCount = 0;
    int mTotalCount = 0;
    int mLastPercent = 0;
    Brush* mSavedBrush = nullptr; // a copy, owned by the paint context
    int mSavedLineType = 0;
    Any* mLastAction = nullptr;
    int mKey = 0;
    int mUserId = 0;
    int mFrameId = 0;
    AvcStreamEncoder* mEncoder = nullptr;
    bool mWatermark = false;
    OrvReplayListener* mExportListener = nullptr;
    int mSavedStep = 1;
    bool mAutoSaveOnly = false;
    PdataFile* mPdataReader = nullptr;
    PaintPDATA* mPdataRecord = nullptr;
    Any* mRetryAction = nullptr;
    int mRetryCount = 0; // attempts of mRetryAction so far
    // The pdata.dat records ended before the counted actions did (a cut or
    // damaged file); the completion says so.
    bool mPdataCut = false;
    // The open layer selection, each an owned copy of its record.
    LayerSelectionMove* mSelectionMove = nullptr;
    LayerSelectionMoveV2* mSelectionMoveV2 = nullptr;
    LayerSelectionDeformation* mSelectionDeform = nullptr;
    Any* mLiquefyAny = nullptr;
    LiquefyAction* mLiquefyAction = nullptr;
    int mLiquefyKey = 0;
    int mLiquefyUser = 0;
    bool mLiquefyOpen = false;
    Any* mFilterAny = nullptr;
    FilterAction* mFilterAction = nullptr;
    int mFilterKey = 0;
    int mFilterUser = 0;
    LayerOrGroupItem* mFilterItem = nullptr;
    Any* mSelectionDeformAny = nullptr;
    // The closing action of an open deformation, packed from its record.
    std::unique_ptr<Any> mClosingAction;
    std::function<void()>* mCurrentRunnable = nullptr;
    // A batch runs (runBatch) and the step it runs next, if any.
    bool mInBatch = false;
    std::function<void()>* mBatchNext = nullptr;
    std::function<void()> mDrawRunnable;
    std::function<void()> mFilterStep;
    std::function<void()> mFilterRunnable;
    std::function<void()> mLiquefyStep;
    std::function<void()> mLiquefyRunnable;
    std::function<void()> mSelectionStep;
    std::function<void()> mSelectionRunnable;
    std::function<void()> mDrawLineSegStep;
    std::function<void()> mDrawLineSegRunnable;
    LayerOrGroupItem* mOpacityItem = nullptr;
    float mOpacitySource = 0.0f;
    float mOpacityCurrent = 0.0f;
    float mOpacityTarget = 0.0f;
    int mOpacityFrameId = 0;
    std::function<void()> mChangeLayerOpacityRunnable;
    OrvRect mCanvasBounds{-50000.0f, -50000.0f, 50000.0f, 50000.0f};
    // The seek under way: its target action (-1 none) and what follows it.
    int mSeekTarget = -1;
    bool mSeekResume = false;
    // Actions replayed since the manager was made, re-runs included.
    int64_t mActionsRun = 0;
    // When the last seek reached its target (steady clock, ns).
    int64_t mSeekDoneNs = 0;
    // Tests keep states more often or in less memory.
    int mKeepEvery = kKeepEvery;
    int64_t mKeptBytesBound = kKeptBytesBound;
    std::vector<std::unique_ptr<KeptState>> mKept; // ascending positions

    // Wrappers of the pseudo-layers handed out by checkLayerOrGroupItemExist;
    // they never own the render assist's layer. Freed with the manager.
    QHash<Layer*, LayerOrGroupItem*> mPseudoItems;

    // Posted work of this manager tests it before it runs: false once the
    // manager is gone.
    const std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
    // Every post of a step takes a new ticket, and only the step of the
    // latest ticket runs: a resume right after a pause would otherwise run
    // the old post and the resumed one side by side, two steps at a time.
    const std::shared_ptr<std::atomic<uint64_t>> mTicket = std::make_shared<std::atomic<uint64_t>>(0);

    // What a runnable runs: its step, job name and job kind (1 logged).
    struct StepSpec {
        std::function<void()> step;
        QString jobName;     // when a runnable queues its step
        QString quickName;   // when scheduleNext queues it without a delay
        int kind = 0;
        bool alwaysQueue = false;
    };
    StepSpec stepSpecOf(const std::function<void()>* runnable);
    // Runs runnable's step on the render thread after ms (through the
    // async-call thread) for as long as this manager lives, and makes it
    // mCurrentRunnable.
    void postRunnable(int ms, std::function<void()>* runnable);
    // Queues runnable's step as a render-thread job now, under jobName.
    void queueRunnableNow(std::function<void()>* runnable, const QString& jobName);
    // The pacing rule of every step: at once while the view skips renders,
    // else after delayMs.
    void scheduleRunnable(std::function<void()>* runnable, int64_t delayMs, const QString& quickName);
    // Runs step on the render thread now, or queues it as the job name.
    void runOrQueue(const std::function<void()>& step, const QString& name, int kind, bool alwaysQueue);
    // A step may run: the view is current and not closing, and the replay
    // plays.
    bool canStep() const;
    void setState(int state);
    // The canvas key the view shows.
    int currentKey() const;
    void releasePseudoItems();
    // Keys whose current brush is one of the context's replay copies go
    // back to the library's brush.
    void releaseReplayedBrushes();
};
