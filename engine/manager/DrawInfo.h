#pragma once

#include "AnimData.pb.h"
#include "AudioTrackSlice.pb.h"
#include "BrushModel.pb.h"
#include "DraftLog.pb.h"
#include "DrawModel.pb.h"
#include "ExportDraftInfoModel.pb.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ActionFragment;
class ActionFragmentProtoUndoRedo4Reopen;
class AnimController;
class BackgroundPaper;
class PaintContext;

namespace google::protobuf {
class Any;
}

// What one save writes: copies of the draft's records taken on the render
// thread, so that an IO thread can write them while the view goes on
// editing. Whoever holds it owns it.
struct SaveStorageData {
    bool incremental = false; // auto-save snapshot
    ExportDraftInfo exportInfo;
    PersonalInfo personalInfo;
    DrawData drawData;   // the auto-save record
    BrushData brushData; // the auto-save brush table
    std::unique_ptr<AudioData> audioData;
    std::unique_ptr<AnimData> animData;
    // The modification times captured when the copies were taken.
    int64_t draftModifiedAt = 0;
    int64_t audioModifiedAt = 0;
    // Set by DrawInfo::save when the database reported a disk I/O error.
    bool sqlIoError = false;
};

// What the draft's records take from the canvas view and the animation
// side, each installed by its owner. Unset, a snapshot carries no
// perspective guides and the draft has no timeline.
struct DrawInfoServices {
    // The perspective guides of the view's assist-line module.
    std::function<PerspInfo(PaintContext* context)> perspInfo;
    // A new timeline for the context; a frame rate or length of 0 keeps the
    // timeline's own default.
    std::function<std::shared_ptr<AnimController>(PaintContext* context, int width, int height, int frameRate,
                                                  float totalTimeSec)>
        createAnimController;
    // A timeline built from a stored record; restoring also applies the
    // record's layer-to-root map and play settings.
    std::function<std::shared_ptr<AnimController>(PaintContext* context, const AnimData& record, bool restoring)>
        animControllerFromData;
    // Fills a record from the timeline for a save.
    std::function<void(AnimController& controller, AnimData* record)> fillAnimData;
    // Whether the context's view holds a timeline of its own.
    std::function<bool(PaintContext* context)> viewHasAnimController;
};
DrawInfoServices& drawInfoServices();

// The in-memory model of one draft folder: the records its part files hold,
// which file holds which record, writing them, completing or discarding the
// pending files of an interrupted older save, the draft log, and deleting
// the folder with its side folders.
//
// Threads: the records are edited on the render thread; a save writes only
// its snapshot on an IO thread. The host's getters read exportInfo and
// autoDrawData under infoMutex, so writers of those two take it too.
class DrawInfo {
public:
    // DrawInfo::save result bits, one per failed step.
    static constexpr int kInfoFailed = 1;
    static constexpr int kPersonalFailed = 2;
    static constexpr int kAutoDrawFailed = 4;
    static constexpr int kAutoBrushFailed = 8;
    static constexpr int kAnimFailed = 16;
    static constexpr int kDatabaseFailed = 32;
    static constexpr int kAudioFailed = 64;
    static constexpr int kPaintVer = 49;

    DrawInfo();
    virtual ~DrawInfo();
    DrawInfo(const DrawInfo&) = delete;
    DrawInfo& operator=(const DrawInfo&) = delete;

    // --- Paths; every name lies inside the draft folder ---
    // The entry `name`; the folder itself for an empty name.
    QString getFilePath(const QString& name) const;
    // "layers" and "photos", created when missing.
    QString getLayersDirPath() const;
    QString getPhotosDirPath() const;
    // "textures", created when missing; the path is kept after the first call.
    QString getTexturesDirPath();
    // "layers" holds at least one file.
    bool hasLayerFiles() const;
    // Forgets the paths kept after their first use: the folder changed.
    void forgetCachedPaths();
    // A timeline, or a non-empty "anim.dat"; the file is looked at once.
    bool hasAnimData();

    // --- Records ---
    // Writes the snapshot's records and the database row; IO thread. Answers
    // the OR of the failure bits, 0 when everything was stored. Only a
    // complete save moves the saved times, to the times the snapshot
    // captured.
    int save(SaveStorageData* ssd);
    // Brings the auto-save record up to date from the live view and copies
    // what a save writes; render thread. None without a paint context.
    std::unique_ptr<SaveStorageData> buildSaveStorageData(int canvasKey, const std::vector<ActionFragment*>& actionList,
                                                          const std::vector<ActionFragment*>& transferList,
                                                          const GifAllFrameData* frameData,
                                                          const BackgroundPaper* paper, const MirrorInfo* mirror,
                                                          const ActionFragmentProtoUndoRedo4Reopen* reopenHistory,
                                                          bool incremental, bool touchModifyTime);
    // Writes the info record to "tmp_info", then moves it over "info".
    // False when either step failed; "info" is untouched when the write did.
    bool saveInfo();
    // The auto-save record's canvas size and rate type; with `all` also the
    // info record's sizes and the initial sizes of both.
    void setCanvasSize(int width, int height, int coverWidth, int coverHeight, int rateType, bool all,
                       bool pixelCanvas);
    // A paper above index 0 is kept as a copy and stored in the auto-save
    // record; none, or index 0, removes both.
    void setBgPaper(const BackgroundPaper* paper);
    // Takes the content of `audio` (leaving it the old content) and marks the
    // draft and its audio modified now.
    void setAudioData(AudioData* audio);
    // Adds the brush to the auto-save brush table unless the id is there.
    void addBrushIfAbsent(const QString& id, const Brush& brush);
    // The brush of the table's entry, made empty when the entry has none;
    // null when the id is absent.
    static Brush* findBrush(BrushData* table, const QString& id);
    // A stroke: a DrawLine, or a PaintMsg packing one. Strokes in a PaintMsg
    // also count for its user in perUserCounts, when given.
    static bool countStrokeAction(const google::protobuf::Any& action, QMap<int32_t, int32_t>* perUserCounts);

    // --- Timeline (the animation side builds it) ---
    AnimController* createAnimController(int width, int height, int frameRate, float totalTimeSec);
    void setAnimControllerFromData(const AnimData& record);
    void restoreAnimController(const AnimData& record);
    // anim.dat's layer-to-root map; empty without a paint context.
    QMap<QString, QString> getAnimDataLayerAndRootMap();

    // --- Draft log ---
    void addDraftLog(const QString& key, const QString& text);
    // Writes "draft_log_tmp.dat", then moves it over "draft_log.dat".
    bool saveDraftLog();

    // --- Lifetime ---
    // Completes or discards the pending files an interrupted older save left,
    // before the records are read. False when it had to stop: "helper" is
    // not a JSON object, or a move failed (the flags stay for the next open).
    bool recoverTmpFiles();
    // One record of a two-phase write: written to `pending` first, moved
    // over `target` once every pending file is on disk.
    struct PendingRecord {
        const char* pending;
        const char* target;
        int failBit;
        const google::protobuf::MessageLite* record;
    };
    // Writes the records in two phases, with "helper"'s auto-save flag as
    // the commit between them, so that a save cut short leaves either the
    // old set or the new one (recoverTmpFiles completes it at the next
    // open). Answers the fail bits of the records not stored.
    int writeRecordsTwoPhase(const std::vector<PendingRecord>& records);
    // Deletes the draft's reference images and log, and the folder itself
    // when it lies inside the drafts folder.
    void deleteFolder();
    void deletePdataFile();
    // The view that owns the context and the timeline is going away.
    void detachPaintContext(PaintContext* context);

    PaintContext* paintContext = nullptr; // the view that has the draft open
    QString folderPath;

    // Guards exportInfo and the fields of autoDrawData that the host's
    // getters read, against the catalogue's writers on other threads.
    mutable std::mutex infoMutex;
    // Keeps two writers of "info" from sharing "tmp_info".
    std::mutex saveInfoMutex;
    ExportDraftInfo exportInfo;
    DrawData drawData;   // paint.dat
    BrushData brushData; // brush.dat
    PersonalInfo personalInfo;
    DrawData autoDrawData;   // paint_as.dat
    BrushData autoBrushData; // brush_as.dat
    // The record in force: the auto-save record once it holds a
    // second-generation record, else the main one.
    DrawData& currentDrawData() { return autoDrawData.v2data() ? autoDrawData : drawData; }
    std::unique_ptr<AudioData> audioData;
    // Draft-level data (audio, timeline, frame settings) is dirty while
    // draftSavedAt < draftModifiedAt; the audio slices while audioSavedAt <
    // audioModifiedAt. Written with exchange.
    std::atomic<int64_t> audioModifiedAt{0};
    std::atomic<int64_t> audioSavedAt{0};
    std::atomic<int64_t> draftModifiedAt{0};
    std::atomic<int64_t> draftSavedAt{0};
    // Shared with the view that holds the timeline.
    std::shared_ptr<AnimController> animController;
    bool hasAnimDataFile = false;
    bool animDataLookedUp = false;
    bool loadAllowPublished = false; // the argument of the last load
    bool pdataFlushed = false;       // the last flush of the main record succeeded
    // The record pairs the last load read whose recorded edits go into
    // pdata.dat once the opening has succeeded (flushLoadedEdits).
    bool mainEditsToFlush = false;
    bool autoEditsToFlush = false;
    // The auto-save record of the last load carried its stroke count (else
    // the load counted, and counts again after a flush of the main pair,
    // whose redo-undo edits it did not count before they moved).
    bool lineCountFromRecord = false;
    DraftLog draftLog;
    std::unique_ptr<BackgroundPaper> bgPaper;
    // Entries found present but unreadable (damaged, or a shared copy outside
    // replay) when the draft was last opened; their files are left as they
    // are. Each reader replaces the names it looks at.
    QStringList unreadableParts;
    // Set by the last load when the newest record pair was there but could
    // not be read and the older pair gave the tree. The layer files that
    // tree does not name may hold layers only the newer pair knows: no
    // cleaning deletes them, nor photos, textures or audio files, until a
    // load reads the newest pair again.
    bool treeFromOlderRecord = false;
    QSet<QString> layerFilesOfUnreadRecord;

private:
    mutable std::mutex m_pathMutex;
    QString m_texturesDirPath;
};
