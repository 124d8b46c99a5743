#pragma once

#include "BackgroundPaper.h"
#include "ExportParams.h"
#include "OrvGLView.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// The host's filter settings for setFilter; read on the caller's thread
// only, never kept. Curves are channel-major (256 values a channel), the
// gradient lookup entry-major (four floats an entry).
struct FilterParams {
    int32_t type = 0;
    bool isBrushMode = false;
    bool showRaw = false;
    float simpleStrength = 0;
    float hsvcHue = 0, hsvcSaturation = 0, hsvcBrightness = 0, hsvcContrast = 0;
    int32_t gaussianBlurStep = 0, gaussianBlurSize = 0;
    bool gridGetLine = false;
    float gridEdgeW = 0, gridDist = 0;
    bool gridColorGrid = false;
    float grainStrength = 0;
    int32_t grainVer = 0;
    bool grainColorful = false;
    int32_t bloomSpreadten = 0;
    float bloomLighten = 0;
    int32_t mosaicSize = 0;
    float sharpenSharpness = 0;
    float dispersionStrength = 0, dispersionCenterX = 0, dispersionCenterY = 0;
    float colorBalanceShadowR = 0, colorBalanceShadowG = 0, colorBalanceShadowB = 0;
    float colorBalanceMidtonesR = 0, colorBalanceMidtonesG = 0, colorBalanceMidtonesB = 0;
    float colorBalanceHighlightdR = 0, colorBalanceHighlightdG = 0, colorBalanceHighlightdB = 0;
    bool colorBalancePreserveLuminosity = false;
    int32_t curvesRGBA = 0;
    uint8_t curves[4 * 256] = {};
    float gradientStrength = 0;
    float gradientLookup[256 * 4] = {};
    float motionBlurAngle = 0, motionBlurDist = 0;
    float perspBlurStrength = 0, perspBlurRadius = 0, perspBlurCenterX = 0, perspBlurCenterY = 0;
    int32_t noiseBlurType = 0;
    bool noiseBlurSingleColor = false, noiseBlurBlendColor = false;
    float noiseBlurScale = 0, noiseBlurStrength = 0, noiseBlurFrequence = 0, noiseBlurTurbulence = 0;
    float halftoneSize = 0;
    int32_t halftoneType = 0;
    float findEdgeWidth = 0;
    float glitchHeight = 0, glitchStength = 0, glitchOffset = 0;
};

// The canvas view that OrvPaint::create hands to the host. It is the current
// view from its construction on, until a newer view takes over or it is
// destroyed; its end does not hand the place back to an older view.
//
// Every slot tests the view's readiness on the caller's thread and turns the
// call into a named job for the render thread; answers reach the host on the
// paint context's async-call thread. A slot of a view that is not ready, is
// closing or is no longer current does nothing (a getter answers empty).
class OrvPaintView final : public OrvGLView {
public:
    // Render thread, with the OpenGL context current.
    explicit OrvPaintView(OrvPaintCallback* callback);
    ~OrvPaintView() override;

    void releaseResources() override; // 6

    // --- Draft lifecycle and view state (OrvPaintView_draft.cpp) ---
    bool openDraft(OrvDraft* draft) override;                                  // 10
    void cancelCurrentProgress() override;                                     // 11
    void cloneDraft(QString draftName) override;                               // 12
    QList<QString> getFileListExceptPhotoForShare(bool bUseAutoSave) override; // 13
    int needSave() override;                                                   // 15
    void save() override;                                                      // 16
    void discard() override;                                                   // 17
    void close() override;                                                     // 18
    void getReferencedFiles(QList<QString>* photoFiles, QList<QString>* otherFiles) override; // 19
    bool isPixelCanvas() override;                                             // 24
    void setColorSpace(QString colorSpace) override;                           // 25
    QString getColorSpace() override;                                          // 26
    void getCanvasTransform(float* zoom, float* rotation, float* hPage, float* hPos, float* vPage,
                            float* vPos) override;                             // 27
    void setScrollValue(float x, float y) override;                            // 28
    // onInitDraft's codes for a draft that could not be opened but whose
    // auto-saved data can restore it: from its layer files (a rescue copy),
    // or, when its recovery check passes, rebuilt from its recorded process
    // (fixOrvDraft makes it a new draft).
    static constexpr int kInitRescuable = 3;
    static constexpr int kInitRebuildable = 4;
    // IO thread, after an opening that found layer files missing: says which
    // layers opened blank and, when the process can rebuild them, offers the
    // repair.
    void offerRepairOfMissingLayers();
    bool draftRepairable = false; // set on the IO thread before the opening is reported
    // The save and copy slots for a view that holds an unfinished repair:
    // the view is kept as a new draft; asSave answers onDraftSaveOver.
    void keepViewAsNewDraft(const QString& name, bool asSave);
    // The view's last action number when keepViewAsNewDraft last kept it,
    // kNotKeptAsCopy before: nothing done since leaves nothing to keep.
    static constexpr int32_t kNotKeptAsCopy = INT32_MIN;
    std::atomic<int32_t> keptAsCopyAt{kNotKeptAsCopy};
    // The draft's modification stamp when a repair began: a view that
    // closes with the repair's result unwritten gives it back, the draft's
    // files being as they were then.
    int64_t modifiedBeforeRepair = 0;
    int32_t lastActionNumber() const;

    // --- Animation timeline: draft, tracks, active frame, drag playing and
    // theme (OrvPaintView_animTracks.cpp) ---
    bool isAnimDraft() override; // 187
    int animGetFrameRate() override; // 188
    float animGetTotalSec() override; // 189
    void animSetAnim(int frameRate, float totalSec) override; // 190
    void animUpdateSetting() override; // 191
    void animGetTrackList(std::function<void(const QList<QString>&, bool)> callback) override; // 192
    QString animGetTrackName(QString trackId) override; // 193
    void animSetTrackName(QString trackId, QString name) override; // 194
    bool animGetTrackEnable(QString trackId) override; // 195
    void animSetTrackEnable(QString trackId, bool enable) override; // 196
    int animGetTrackTagColor(QString trackId) override; // 197
    void animSetTrackTagColor(QString trackId, int color) override; // 198
    float animGetTrackCAlpha(QString trackId) override; // 199
    void animSetTrackCAlpha(QString trackId, float alpha, bool submit) override; // 200
    void animAddTrack() override; // 201
    void animDeleteTrack(QString trackId) override; // 202
    void animCutTrack(QString trackId) override; // 203
    void animCopyTrack(QString trackId) override; // 204
    void animCopyAndPasteTrack(QString trackId) override; // 205
    bool animCanPaste() override; // 206
    void animPasteTrackOrFrame(QString trackId, int index) override; // 207
    void animMoveTrack(QString trackId, int a, int b, bool c) override; // 208
    void animGetActiveFrame(std::function<void(const OrvAnimFrame&)> callback) override; // 209
    void animSetActiveFrame(QString trackId, int index) override; // 210
    void animDeleteTrackPos(QString trackId, int index) override; // 211
    QList<OrvAnimFrame> animGetTrackFrames(QString trackId) override; // 212
    void animSetDragPlaying(bool dragging) override; // 238
    void setViewTheme(unsigned int a, unsigned int b, bool c, int d) override; // 240

    // Track gestures of the timeline, between the calls of one drag; render
    // thread only. The opacity drag: the alpha the track had before it (-1:
    // no drag open). The track drag: the index the track left (-1: no drag
    // open), the track and the track that stood just before it.
    float trackAlphaStart = -1.0f;
    int trackMoveStart = -1;
    class Track* trackMoveTrack = nullptr;
    class Track* trackMoveFront = nullptr;
private:
    // The track a timeline slot names: a non-empty id the timeline does not
    // know stands for its first track; null without a live track.
    class Track* slotTrack(const QString& trackId);
public:

    // --- Animation timeline: frames, sound frames, thumbnails and the play
    // interval (OrvPaintView_animFrames.cpp) ---
    void animAddFrame() override; // 213
    void animDeleteFrame(QList<OrvAnimFrame>& frames) override; // 215
    void animMoveFrame(QString fromTrack, int from, QString toTrack, int to) override; // 216
    void animCopyAndPasteFrame(QList<OrvAnimFrame>& frames, QString trackId, int index) override; // 217
    void animCutFrame(QList<OrvAnimFrame>& frames) override; // 218
    void animCopyFrame(QList<OrvAnimFrame>& frames) override; // 219
    void animAddFramePos(QString trackId, int index, int count) override; // 220
    void animDeleteFramePos(QString trackId, int index) override; // 221
    void animChangeFrame(QString trackId, int a, int b, int c, bool d) override; // 222
    float animGetSoundFrameVolume(QString trackId, int index) override; // 224
    void animSetSoundFrameVolume(QString trackId, int index, float volume) override; // 225
    QString animGetSoundFrameName(QString trackId, int index) override; // 226
    void animSetSoundFrameName(QString trackId, int index, QString name) override; // 227
    void animGetFrameThumb(QString trackId, int index, int w, int h) override; // 228
    IOrvAudioTrackSlice* animGetSoundFrameAudioSlice(QString trackId, int index) override; // 229
    bool animEnablePlayInterval() override; // 230
    void animSetEnablePlayInterval(bool enable) override; // 231
    int animPlayIntervalStartFrameIndex() override; // 232
    void animSetPlayIntervalStartFrameIndex(int index) override; // 233
    int animPlayIntervalEndFrameIndex() override; // 234
    void animSetPlayIntervalEndFrameIndex(int index) override; // 235

    // A sound frame that names its slice by uid only takes the slice of
    // that uid from the view's slices; anything else is left as it is.
    void attachSoundFrameSlice(class FrameContentList* list);
    // Thumbnail requests announced and not finished yet.
    std::atomic<int32_t> frameThumbRequests{0};
private:
    // The frame-edge drag between its first call and its final one; render
    // thread. Null list: no drag open.
    struct FrameStretchGesture;
    std::shared_ptr<FrameStretchGesture> frameStretch;
    // Render thread: the live lists a host selection names, each once, in
    // first-seen order.
    QList<class FrameContentList*> animSelectedLists(const QList<OrvAnimFrame>& frames);
    // The slice of the sound frame at that place, attached first; null
    // when there is none.
    class OrvAudioTrackSlice* soundFrameSliceAt(const QString& trackId, int frameIndex);
    // Render thread: renders, caches and sends one frame thumbnail.
    void renderFrameThumbJob(const QString& trackId, int frameIndex, int width, int height);
public:

    // --- Sound frames: importing an audio file as a sound frame and
    // splitting one (OrvPaintView_animSound.cpp) ---
    void animAddSoundFrame(QString path) override; // 214
    void animSeparateSoundFrame(QString trackId, int frameStart, int splitFrame) override; // 223
private:
    // IO thread: decodes, stores and lists the imported file's slice, then
    // queues the job that records it and places its frame.
    void importSoundFrameOnIoThread(const QString& path);
    // Tells the host how an import ended, with the same text as a toast.
    void finishSoundImport(const QString& path, bool ok, const QString& message, bool direct);
public:

    // --- Playback of the timeline with its sound (OrvPaintView_animPlay.cpp) ---
    void animStartPlay(float start, float end) override; // 236
    void animStopPlay() override; // 237
    // One playback task on the global thread pool: passes over [start, end]
    // seconds paced by the mixed sound, the first from firstStart.
    void animPlay(double step, double start, double end, bool unused, int playCount, double firstStart);
    // Raised by every start and stop: a task, and what it posted, ends once
    // the value is no longer its own.
    std::atomic<quint64> animPlayGeneration{0};

    // Render thread: ends an unfinished tool operation (layer selection,
    // liquefy, shape edit, filter, gradient fill, deformation) before the
    // draft is saved under another name, repaired or exported.
    void endSpecialState();
    // The tool operations endSpecialState ends whose tools live elsewhere;
    // each is installed by its tool. Unset, that state is left as it is and
    // logged. Render thread; key is the current canvas key.
    struct SpecialStateEnds {
        std::function<void(int key)> liquefy;      // state 2, committing
        std::function<void(int key)> shapeEdit;    // state 3, committing
        std::function<void(int key)> gradientFill; // state 6
    };
    SpecialStateEnds specialStateEnds;

    // What opening and closing ask of parts built elsewhere; each is
    // installed by its owner. Unset, the step is skipped (a predicate
    // answers false).
    struct DraftLinks {
        // After a failed opening: whether what the draft auto-saved can
        // restore it (its records or its layers failed to read, and a layer
        // file is left to rescue or its process rebuilds it); and the
        // recovery check, whether its recorded process rebuilds it (host
        // code 4, else 3).
        std::function<bool()> autoSaveRestorable;
        std::function<bool()> recoveryCheck;
        // Pauses a running replay.
        std::function<void()> pauseReplay;
        // The brush preloader stores its usage record.
        std::function<void()> storeBrushUsage;
    };
    DraftLinks draftLinks;
private:
    // Installs the failed opening's rescue answers.
    void installDraftLinks();
public:

    // Opening, saving and closing state; see the slots above.
    std::atomic<bool> mExporting{false}; // set and cleared by the export
    int32_t mOpenActionNumber = 0;       // the last action number right after a new draft opened
    std::atomic<bool> mDiscardOnClose{false};
    std::atomic<bool> mOpening{false};   // an opening was posted and has not been reported yet
    // When this view last completed a manual save or the save of a clone,
    // and the draft's stroke count at opening.
    std::atomic<int64_t> fullSaveAtMs{0};
    std::atomic<int64_t> strokeCountAtOpen{0};

    // --- Replay (OrvPaintView_replay.cpp) ---
    bool openDraftForReplay(OrvDraft* draft, bool option, QString workId, bool local, bool multi) override; // 174
    void setReplayListener(OrvReplayListener* listener) override;                                          // 175
    bool isReplaying() override;                                                                           // 176
    void startReplay() override;                                                                           // 177
    void pauseReplay() override;                                                                           // 178
    void setReplayMode(bool strong) override;                                                              // 179
    void setReplaySpeed(int speed) override;
    // OrvPaint::seekReplay of this view.
    void seekReplay(double share, bool resume);                                                               // 180
    // The time-lapse as an H.264 MP4 at path: hd caps the long side at 1920
    // instead of 1080, speed runs from 0 (slowest) to 1, align16 rounds the
    // size up to multiples of 16 instead of 2; listener (the host's, kept
    // while the export runs) hears start, progress and the end.
    void exportReplay(QString path, bool hd, float speed, bool watermark, bool align16,
                      OrvReplayListener* listener) override; // 181
    void cancelExportReplay() override;                      // 182
    void fixOrvDraft() override;                                                                           // 183
    void deleteLastNAction(int count) override;                                                            // 184
    void deleteAllActionsAfterCurrentPlay() override;                                                      // 185
    void exportDraftFromReplay() override;                                                                 // 186
private:
    // The repair on the IO thread: check, end tool states, save, reset,
    // reload with the repairing flag.
    void repairDraftOnIoThread();
    // After a cut was saved as the draft's history: its older copies on
    // disk (pdata.dat, paint.dat's lists) go, or a replay would play them
    // again. IO thread.
    bool retireReplacedHistory();
    // Queues job on the render thread when the view is current and not
    // closing; the job runs only while the view has a replay manager.
    void queueReplayJob(const QString& name, const std::function<void(class ReplayManager&)>& job);
    void installReplayLinks();
public:

    // --- Layer tree (OrvPaintView_layers.cpp) ---
    bool isLayerOrGroupValid(IOrvLayerOrGroup* item) override;
    void getRootLayerGroup(std::function<void(IOrvLayerOrGroup*, IOrvLayerOrGroup*)> callback) override;
    void getActiveLayer(std::function<void(IOrvLayerOrGroup*)> callback) override;
    void setActiveLayer(IOrvLayerOrGroup* item, bool maskActive, bool expanded, std::function<void()> done,
                        bool silent) override;
    void refreshLayerOrGroup(IOrvLayerOrGroup* first, IOrvLayerOrGroup* second) override;
    void createLayer() override;
    void createGroup() override;
    void copyLayer(IOrvLayerOrGroup* item) override;
    void removeLayers(const QList<IOrvLayerOrGroup*>& items) override;
    void moveLayer(const QList<IOrvLayerOrGroup*>& items, IOrvLayerOrGroup* parent, int index) override;
    void mergeLayerDown(IOrvLayerOrGroup* item) override;
    void mergeLayers(const QList<IOrvLayerOrGroup*>& items) override;
    void releaseLayerGroup(IOrvLayerOrGroup* item) override;
    void flipLayer(IOrvLayerOrGroup* item, bool hori) override;
    void clearLayerContent(IOrvLayerOrGroup* item) override;
    void mergeAllToNewLayer() override;
    void moveItemsToNewGroup(const QList<IOrvLayerOrGroup*>& items) override;
    void setLayerClipMask(IOrvLayerOrGroup* item) override;
    void setLayerVisible(IOrvLayerOrGroup* item, bool visible) override;
    void setLayerName(IOrvLayerOrGroup* item, QString name) override;
    void setLayerLock(IOrvLayerOrGroup* item, bool lock) override;
    void lockLayerAlpha(IOrvLayerOrGroup* item, bool lock, bool toggle) override;
    void setLayerAlpha(IOrvLayerOrGroup* item, float alpha, bool save) override;
    void setLayerBlendMode(IOrvLayerOrGroup* item, Layer_BlendMode mode, bool begin, bool submit) override;
    void getReferLayer(std::function<void(IOrvLayerOrGroup*)> callback) override;
    void changeReferLayer(IOrvLayerOrGroup* item) override;
    void changeLayerTagColor(IOrvLayerOrGroup* item, int color) override;
    void setLayerVisibleInAllFrames(IOrvLayerOrGroup* item) override;

    // --- Audio slices (OrvPaintView_audio.cpp) ---
    QList<IOrvAudioTrackSlice*> getAudioTrackSlices() override;                          // 153
    QList<IOrvAudioTrackSlice*> getNewAudioTrackSlices() override;                       // 154
    void addAudioSlice(double startSec, QString audioOriPath) override;                  // 155
    void deleteAudioSlice(IOrvAudioTrackSlice* slice) override;                          // 156
    void separateAudioTrackSlice(IOrvAudioTrackSlice* slice, double clipTime) override;  // 157
    void copyAudioTrackSlice(IOrvAudioTrackSlice* slice, double startTime) override;     // 158
    void renameAudioTrackSlice(IOrvAudioTrackSlice* slice, QString name) override;       // 159
    void moveAudioTrackSlice(IOrvAudioTrackSlice* slice, int trackIndex, double startTime) override; // 160
    void changeAudioSize(IOrvAudioTrackSlice* slice, double startTime, double audioStartTime, double duration,
                         bool begin, bool end) override;                                 // 161
    void startRecordAudio() override;                                                    // 162
    void stopRecordAudio() override;                                                     // 163
    void addAudioSliceFromFile(double startSec, double duration, QString filePath) override; // 164
    void setAudioRecordCallback(OrvAudioRecordCallback* callback) override;              // 165
    void setAudioSliceListener(OrvAudioImportCallback* listener) override;               // 166
    bool isPlayingGif() override;                                                        // 167

    // The start time and first peak of the next imported or recorded slice.
    std::atomic<float> newSliceStartTime{0.0f};
    float newSlicePeak = 0.0f;
    // The copy whose step closes when the copy is first moved, and the open
    // step of an edge drag with its slice; guarded by audioEditMutex.
    std::shared_ptr<class AudioDataPC> pendingAudioAction;
    std::shared_ptr<class AudioDataPC> pendingResizeAction;
    class OrvAudioTrackSlice* pendingResizeSlice = nullptr;
    std::mutex audioEditMutex;
    // The microphone recorder, made on the thread of the first start, whose
    // event loop it uses; it goes with that thread's loop.
    struct DeleteLaterDeleter {
        void operator()(class QObject* object) const;
    };
    std::unique_ptr<class RecordAudio, DeleteLaterDeleter> audioRecorder;
    // The host's records; the host keeps them alive while they are set.
    std::atomic<OrvAudioRecordCallback*> audioRecordCallback{nullptr};
    std::atomic<OrvAudioImportCallback*> audioImportListener{nullptr};
private:
    // The registered slice behind a host handle, or null; the handle is
    // only compared until found.
    class OrvAudioTrackSlice* liveAudioSlice(IOrvAudioTrackSlice* handle);
    // One more than the highest index among the view's slices.
    int nextAudioSliceIndex();
    // A snapshot step: named, with the list before; closing fills the list
    // after (again, for a step that stays open).
    std::shared_ptr<class AudioDataPC> openAudioAction(const char* name);
    void closeAudioAction(const std::shared_ptr<class AudioDataPC>& action);
    // A job files the step; changed marks the draft modified, synced writes
    // the slices into the draft's audio record.
    void postAudioAction(const std::shared_ptr<class AudioDataPC>& action, const QString& jobName, bool changed,
                         bool synced);
    void notifyAudioDataSetChanged();
    void callImportListener(std::function<void()> OrvAudioImportCallback::*member, bool onAsyncThread);
    void importAudioOnIoThread(double startSec, const QString& sourcePath, const QString& audioDir);
public:

    // --- Frame list, its playback and the light table (OrvPaintView_legacyFrames.cpp) ---
    bool isMakeVideoOpened() override;                                            // 139
    void setMakeVideoOpened(bool opened) override;                                // 140
    int getFrameRate() override;                                                  // 141
    void setFrameRate(int rate) override;                                         // 142
    void setLegacyFrameEventCallback(OrvLegacyFrameEventCallback* listener) override; // 143
    void getFrames(std::function<void(const QList<IOrvFrame*>&)> done) override; // 144
    int getSelectedFrameId() override;                                            // 145
    void changeActiveFrame(IOrvFrame* frame) override;                            // 146
    int getCoverFrameIndex() override;                                            // 147
    void setCoverFrameIndex(int index) override;                                  // 148
    void addNewFrame() override;                                                  // 149
    void addNewFrameFromCurrentLayers() override;                                 // 150
    void moveFrame(int from, int to) override;                                    // 151
    void deleteFrame(int frameId) override;                                       // 152
    void startPlayGif(double startTimeSec, double endTimeSec, double intervalTime, bool isDragPlay) override; // 168
    void stopPlayGif() override;                                                  // 169
    void setTouguangtaiState(bool on) override;                                   // 170
    void setTouguangtaiOpacity(float opacity) override;                           // 171
    bool getTouguangtaiState() override;                                          // 172
    float getTouguangtaiOpacity() override;                                       // 173

    // The host's change-set listener: refused (false) unless the view is
    // ready and the record is of version 2 with a function; the frames then
    // arrive as one snapshot. Null removes it (true).
    bool setLegacyFrameEventCallbackV2(OrvLegacyFrameEventCallbackV2* callback);
    // Raised by every start and stop of the frame-list playback; a running
    // pass ends once the value is no longer its own.
    std::atomic<quint64> gifPlayGeneration{0};
private:
    // One playback task on the global thread pool: passes over the range
    // paced by the mixed sound; passes 0 is endless.
    void playGif(double startTimeSec, double endTimeSec, double intervalTime, bool isDragPlay, int passes,
                 quint64 generation, bool startPlayer);
    // The first-version listener as registered now, or null.
    std::shared_ptr<const OrvLegacyFrameEventCallback> frameListener();
    // Reads or writes the open draft's record under its lock; false without one.
    bool withDrawData(const std::function<void(class DrawData&)>& fn);
public:

    // --- Background, masks, thumbnails (OrvPaintView_background.cpp) ---
    bool getBgVisible() override;
    void setBgVisible(bool visible) override;
    unsigned int getBgColor() override;
    void setBgColor(unsigned int color, bool submit) override;
    void addLayerMask(IOrvLayerOrGroup* item) override;
    void deleteLayerMask(IOrvLayerOrGroup* item) override;
    void setLayerMaskOpened(IOrvLayerOrGroup* item, bool opened) override;
    void clearLayerMask(IOrvLayerOrGroup* item) override;
    void reverseLayerMask(IOrvLayerOrGroup* item) override;
    void applyLayerMaskToLayer(IOrvLayerOrGroup* item) override;
    void getLayerThumbImage(IOrvLayerOrGroup* item, bool mask,
                            std::function<void(IOrvLayerOrGroup*, const QImage&, bool)> callback) override;
    void getBgPaper(std::function<void(BackGroundParams*)> callback) override;
    void setBgPaper(BackGroundParams* paper) override;
    void endBgPaper(bool submit) override;

    // --- Undo, redo, tools (OrvPaintView_tools.cpp) ---
    void canUndoRedo() override;
    void undo() override;
    void redo() override;
    void setLineSmooth(float strength) override;
    void setTheme(int theme) override;
    void setCurrentToolId(TOOL_ID toolId) override;
    TOOL_ID getCurrentToolId() override;
    void backwardTool() override;
    void setShortcutTool(ShortcutToolId toolId) override;
    void switchToolWithEraser() override;
    void switchBrushWithEraser() override;
    QPointF getLastTouchEndPos() override;

    // Posts the switch without a readiness test of its own.
    void setCurrentToolId(TOOL_ID toolId, bool force);
    // Render thread.
    void setCurrentToolIdInGLThread(TOOL_ID toolId, bool force);
    void resetToolId(int toolId) override;                     // 241
    void backwardToolId(int toolId, int previousToolId) override; // 242

    // --- Tool modes (OrvPaintView_toolModes.cpp) ---
    // Filters, the paint bucket, liquefy, selections, the free transform,
    // the canvas size mode and the view's zoom and rotation. The leaf fill,
    // mirror, shape, guide and gradient slots keep the interface's refusal
    // until their tools exist.
    void beginFilter(IOrvLayerOrGroup* item) override;                         // 83
    void setFilter(FilterParams* params) override;                             // 84
    void endFilter(bool save, bool executeBackward) override;                  // 85
    void closeFilter() override;                                               // 86
    void setPaintPotParams(int samplerType, bool fill, bool anti, int expand, int tolerance) override; // 87
    void fillAtPosition(int x, int y, std::function<void()> done) override;    // 88
    void setLiquidParams(LiquidType type, float size, float strength, bool sharping,
                         bool previewCursor) override;                         // 89
    void liquidRebuild(int step, bool end) override;                           // 90
    void liquidReset() override;                                               // 91
    void endLiquid(bool submit) override;                                      // 92
    // Slot 91's fade: step index of steps, delayMs apart, then the reset.
    void liquidReset(int delayMs, int steps, int index);
    void beginSelectArea() override;                                           // 107
    void setSelectAreaParams(SelectType type, bool add) override;              // 108
    void setSelectMagicParams(float expand, float tolerance, int samplerType, bool anti,
                              bool pickContinue) override;                     // 109
    void setSelectStandard(bool standard) override;                            // 110
    void selectReverse() override;                                             // 111
    void endSelectArea(bool selectOrClear, bool copyOrCut) override;           // 112
    void createSelectAreaFromLayer(IOrvLayerOrGroup* item) override;           // 113
    void beginDeform() override;                                               // 114
    void setDeformParams(DeformType type, bool newLayer, DeformationSampleType sampleType) override; // 115
    void deformFlip(bool hori) override;                                       // 116
    void deformReset() override;                                               // 117
    void endDeform(bool submit) override;                                      // 118
    void transDeform(float dx, float dy) override;                             // 119
    void beginChangeCanvas() override;                                         // 123
    void setChangeCanvasParams(int w, int h, bool keepRatio, bool align) override; // 124
    void resetChangeCanvas() override;                                         // 125
    void endChangeCanvas(bool submit) override;                                // 126
    void setScaleType(bool big, bool fitScreen) override;                      // 127
    void beginScale(bool big) override;                                        // 128
    void endScale() override;                                                  // 129
    void rotCanvas(bool aroundViewCenter, bool aroundCanvasCenter, bool aroundMouse, float rad) override; // 130
    void uprightCanvas(bool aroundViewCenter, bool aroundCanvasCenter, bool aroundMouse, bool fitView) override; // 131

    // Render thread: closes an open free transform, committing it or not;
    // with switchTool the tool goes back to where the transform came from.
    void endDeformSync(bool commit, bool switchTool);
    // What the tool modes need of parts built elsewhere; unset, the step is
    // refused with a log line.
    struct ToolModeLinks {
        // Lifts the selected content into a free transform, copied or cut;
        // true when a transform is open afterwards. Render thread.
        std::function<bool(bool copy)> beginDeformSelection;
    };
    ToolModeLinks toolModeLinks;

    // Where the open free transform came from: 2 none, 3 a selection or a
    // layer's content, else the kind of a placed image (0 imported).
    int32_t transformSource = 2;
    // The magic wand's settings, kept for the tools that read them.
    struct MagicWandSettings {
        float expand = 0;
        float tolerance = 0;
        int samplerType = 0;
        bool anti = true;
        bool pickContinue = true;
    } magicWandSettings;
    bool selectAdd = false;      // render thread
    // Slider throttling of setFilter.
    std::atomic<int64_t> setFilterPosted{0};
    std::atomic<int64_t> setFilterHandled{0};
    int64_t setFilterLastApplied = 0; // steady ns, render thread
    // Zoom gesture: -1 idle, 0 zooming out, 1 zooming in; start in ms.
    std::atomic<int32_t> scaleDirection{-1};
    std::atomic<int64_t> scaleStartMs{0};

    // The layer gate: layer edits are refused with a toast while the
    // current tool state does not allow them.
    bool layerOperationEnabled();

    // The playback tasks running on the global thread pool; the view's end
    // waits until none is left.
    class PlayLock {
    public:
        void enter();
        void leave(); // wakes every waiter
        // Blocks, with no time limit, until no task is counted.
        void waitIdle();
        int count() const;
        int waiters() const; // threads blocked in waitIdle
    private:
        mutable QMutex mutex;
        QWaitCondition idle;
        int mPlayTaskCount = 0;
        int mWaiters = 0;
    };
    // Counts one playback task in from its construction, before the task is
    // started, until release() or its destruction at the task's end.
    class PlayTaskCount {
    public:
        explicit PlayTaskCount(PlayLock& lock);
        ~PlayTaskCount();
        PlayTaskCount(const PlayTaskCount&) = delete;
        PlayTaskCount& operator=(const PlayTaskCount&) = delete;
        void release();

    private:
        PlayLock* m_lock;
    };
    PlayLock playLock;

private:
    // The open task, its report step and the close task (IO thread, then
    // the host's thread).
    void openDraftOnIoThread(class DraftEntity* draft);
    void reportOpened(class DraftEntity* draft);
    void closeOnIoThread();
    // The draft of the paint context, or null.
    class DraftEntity* openDraftEntity() const;
    // The host's callback object, or null.
    OrvPaintCallback* host() const;

    struct Envelope {
        int key = 0;
        int userId = 0;
        int frameId = 0;
    };
    // Render thread: the canvas key, the user and the selected legacy frame.
    Envelope envelope();
    // The live item behind a host handle, or null; never dereferences the
    // handle before it is found among the registered items.
    LayerOrGroupItem* liveItem(IOrvLayerOrGroup* handle);
    QList<LayerOrGroupItem*> liveItems(const QList<IOrvLayerOrGroup*>& handles);
    // isReady; a refusal is logged with the slot's name.
    bool readyFor(const char* slot);
    // readyFor, then the layer gate.
    bool readyForLayerEdit(const char* slot);
    // Posts a layer job that runs fn with the live item; nothing when the
    // item is gone by then.
    void postItemJob(const QString& name, IOrvLayerOrGroup* handle,
                     std::function<void(LayerOrGroupItem*, const Envelope&)> fn);
    void postMaskJob(const QString& name, IOrvLayerOrGroup* handle,
                     std::function<void(const QString& id, const Envelope&)> fn);
    void postToolChanged();
    // Queues a tool switch to the tool chosen when the job runs.
    void queueToolSwitch(const std::function<TOOL_ID()>& chooseTool, bool force);
    void undoRedoStep(bool undo);
    // Tool modes, render thread.
    struct FilterRequest;
    void applyFilterRequest(const std::shared_ptr<FilterRequest>& request, bool throttled);
    void applyPendingFilter();
    std::shared_ptr<FilterRequest> pendingFilter; // the newest request held back by the throttle
    bool filterShowRaw = false;
    void changeCanvasFrameReset(bool keepFlags);
    QPointF rotationPivot(const class ViewTransform& vt, bool canvasCentre, bool pointer) const;
    void installToolModeLinks();
    // The colour picker's host side: the host callback and the canvas thumbnail.
    void installPickColorHost();
    // The newest setLiquidParams values, read by its job (under viewMutex).
    struct LiquidRequest {
        int type = 2;
        float size = 0.3f;
        float strength = 0.5f;
        bool sharping = false;
        bool previewCursor = false;
    };
    LiquidRequest pendingLiquid;

    // Interactive edits, render thread only.
    float layerAlphaStart = -1.0f;
    QString layerAlphaItemId;
    int blendModeStart = -1;
    bool bgColorEditing = false;
    int bgColorStart = -1;
    bool bgPaperEditing = false;
    BackgroundPaper bgPaperStart;
    int toolBeforeEraser = TOOL_ID_Brush;
    int previousToolId = TOOL_ID_Brush;
    // Posts to the host that its window snapshot (the picker's frozen
    // picture) is to be shown or hidden.
    void postSnapshotShown(bool shown);
public:
    // Shape tool settings (engine/paint/tools/OrvPaintView_shape.cpp).
    void setShapeParams(ShapeType type, int value) override;
    void setShapeStandard(bool standard) override;
    // Stroke to shape at once (engine/paint/tools/OrvPaintView_line2shape.cpp).
    void recognizeShapeNow() override;
    // The mirror guide's slots (engine/paint/tools/OrvPaintView_mirror.cpp).
    void getMirrorInfo(int* type, int* count, int* daturaCount) override;
    void beginMirror() override;
    void setMirrorParams(MirrorType type, int count) override;
    void resetMirror() override;
    void endMirror(bool keep) override;

    // The perspective guides' slots (engine/paint/tools/OrvPaintView_assistLine.cpp).
    void beginAssistLine(AssistLineParams* params) override;
    void setAssistLineParams(AssistLineParams* params) override;
    void getAssistLineParams(AssistLineParams* params) override;
    void resetAssistLineRotation() override;
    void endAssistLine(bool apply) override;
    // The gradient fill tool's slots (tools/OrvPaintView_gradient.cpp).
    void setGradientFillParams(GradientFillType type, SamplerType samplerType, float expand, float tolerance,
                               bool anti) override;                            // 120
    void setGradientFillCtrl(int id, unsigned int color, float alpha) override; // 121
    void removeGradientFillCtrl(int id) override;                              // 122
private:
    // Installs the commit of an open gradient before a draft save, repair or export.
    void installGradientLinks();
    // Installs the commit of an open shape before a draft save, repair or export.
    void installShapeLinks();
public:
    void setLeafType(bool fill) override; // 93
private:
    // The leaf-fill setting applied to the key's leaf brush: filling, or
    // cutting leaves out; then the library's colour is set again. Render thread.
    void applyLeafFill();
public:
    // --- Export and import (OrvPaintView_export.cpp, OrvPaintView_importImage.cpp) ---
    void exportAs(const ExportParams& params) override;                                 // 132
    bool exportPublishCoverImageBlocking(QString path, bool wholeCanvas) override;      // 133
    void exportPublishCoverImage(QString path, bool wholeCanvas,
                                 std::function<void(QString, bool)> done) override;     // 134
    void saveCanvas2Image(int w, int h, bool clip,
                          std::function<void(int, int, bool, QString)> done) override;  // 135
    void importImage(QImage& image, bool isText, std::function<void(bool)> done) override; // 136
    void flipCanvas(bool hori) override;                                                // 137
    using OrvGLView::flipCanvas;
    void setPreviewBrushCursor(bool preview, bool fromShortcut) override;               // 138

    // The picture as importImage places it: as it arrived when it lies
    // within the canvas, else scaled down along the side that overflows
    // most, keeping its proportions.
    static QImage fitImportPicture(const QImage& image, int canvasW, int canvasH);
    // The publish cover's size for a canvas: 1024 x 1024 for a pixel
    // canvas, else about nine million pixels in the canvas's proportions.
    static QSize publishCoverSize(int canvasW, int canvasH, bool pixelCanvas);

    // A shortcut's brush-size preview ends by itself unless renewed; the
    // stamp (ms since the epoch) tells which delayed step may end it.
    std::atomic<bool> previewFromShortcut{false};
    std::atomic<int64_t> previewStamp{0};
private:
    struct ExportJob;
    // IO thread: the export's branches; each ends with finishExport.
    void runExport(const ExportJob& job);
    void exportDraftPackage(const ExportJob& job);
    void exportPsd(const ExportJob& job);
    void exportPicture(const ExportJob& job);
    void exportPdf(const ExportJob& job);
    // GIF and image sequences: the frames of the draft's animation through
    // their export task; the task's end reports.
    void exportAnimation(const ExportJob& job);
    // Clears the exporting mark, shows 100 % and tells the host.
    void finishExport(const ExportJob& job, bool ok, const QString& message);
    // Render thread: the visible content (or the selected part), cropped to
    // its content with clip; empty when there is nothing to save.
    QImage canvasContentImage(bool clip);
private:
    // Entering a tool: the key's brush (the host's for the brush and the
    // eraser, else the kind's), its stroke line type, the leaf tool's mode
    // and the filter tool's type. Render thread.
    void enterToolBrush(int toolId, int key, RenderAssist* assist);
    // The key's brush takes the kind the tool draws with; nothing for the
    // tools that keep the key's brush as it is. Render thread.
    void applyToolBrushKind(int toolId, int key);
    void takeHostBrush(int key, int kind, const QString& id);
};
