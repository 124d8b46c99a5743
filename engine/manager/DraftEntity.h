#pragma once

#include "DrawInfo.h"
#include "api/OrvDraft.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>

struct DraftLoadServices;

// One stored draft: the host's view of it (OrvDraft) and the in-memory copy
// of its folder's part files (DrawInfo). Owned by the draft manager. The
// host's getters read the info record under infoMutex; writers of the info
// record on other threads take the same lock.
class DraftEntity final : public OrvDraft, public DrawInfo {
public:
    // The compression of layer pixel files the drafts written here name.
    static constexpr int kCompressLayerType = 2;

    DraftEntity();

    // "OrvinaPRO_" followed by 32 lower-case hex digits.
    static QString newDraftId();
    // A new draft with a new, empty folder; none when the folder cannot be
    // made. Nothing but the folder is written.
    static DraftEntity* createNew(const NewDraftParams& params);
    // An existing draft folder whose info record is known; writes "info".
    // None when folderName is not a plain folder name. A staged folder
    // (an import's, outside the drafts folder) holds the files until the
    // draft is adopted into the drafts folder.
    static DraftEntity* fromFolderInfo(const QString& folderName, const ExportDraftInfo& info,
                                       const QString& stagedFolder = QString());
    // A draft from its database row; none when params does not parse or the
    // id is not a plain folder name.
    static DraftEntity* fromDatabase(const QString& id, const QByteArray& params);
    // A copy of the source's folder under a new id; none, with no partial
    // copy left, when the folder or its info record cannot be written. The
    // layer files named in layerFilesLeftOut are not copied.
    static DraftEntity* cloneDraft(DraftEntity* source, QString name, const QSet<QString>& layerFilesLeftOut = {});
    // Copies a DrawData record without its action lists and layers.
    static void copyDrawDataInfo(const DrawData& from, DrawData& to);
    // Replaces `to` only once all of `from` was copied.
    static bool copyFileSafely(const QString& from, const QString& to);

    void initRecords();
    // Reads the part files into memory when the view opens the draft; runs
    // on the paint context's IO thread. Writes nothing.
    bool load(bool allowPublished);
    // Once the opening has succeeded: moves the recorded edits of the pairs
    // the load read into pdata.dat (through the journal), or folds them in
    // memory. A failed opening never calls it, so it leaves every file as
    // it was. IO thread.
    void flushLoadedEdits();
    bool readPaintData(DrawData& record, const QString& path, bool allowPublished);
    QByteArray infoToBytes() const;
    // None of paint.dat, brush.dat, paint_as.dat, brush_as.dat exists.
    bool hasNoPaintData() const;

    QString getParentFolderId() const;
    // A copy of the info record, taken under its lock.
    ExportDraftInfo infoSnapshot() const;
    // Changes the info record under its lock.
    void editInfo(const std::function<void(ExportDraftInfo&)>& change);

    // Reference-image settings, kept in the engine database's key-value table.
    // Fills them from the database unless the entity holds images already.
    void readReferInfoFromDatabase();
    // Stores the current settings on the engine's global IO thread.
    void writeReferInfo2Database();
    // The draft's folder of reference images, or `name` in it; the folder
    // is created. Empty when `name` would leave the folder.
    QString getReferImagePath(const QString& name);

    // A new draft built from this draft's layer pixel files only: a copy of
    // "layers", an info record and an auto-save record listing one layer per
    // layer file, and the cover. None, with nothing left behind, when the
    // copy or a record cannot be written. The caller stores it.
    DraftEntity* rescue();
    // Whether the draft's layers folder holds a layer pixel file that a
    // rescue copy would take.
    bool hasRescuableLayers() const;

    // OrvDraft.
    QString getId() override;
    int64_t getCreateTime() override;
    int64_t getModifyTime() override;
    int64_t getPaintTime() override;
    int64_t getRecycleTime() override;
    int64_t getLineCount() override;
    int getPicCount() override;
    QString getName() override;
    void setName(QString name) override;
    int64_t getSize() override;
    int getPpi() override;
    int getCanvasWidth() override;
    int getCanvasHeight() override;
    QString getCoverPath() override;
    int getCoverWidth() override;
    int getCoverHeight() override;
    ReferInfo getReferInfo() override;
    void setReferOpen(bool openRefer, bool switchImage) override;
    QString getPath() override;
    bool isAutoSave() override;
    int getOwnerId() override;
    OrvFolder* getParentFolder() override;
    bool isTouguangtaiOn() override;
    bool isWigglyDraw() override;
    bool isAnimPro() override;
    QPair<int, QString> getOrigin() override;
    QString getColorSpace() override;

    int openMode = 1;
    bool repairing = false;
    bool replayOption = false;
    QString replayWorkId;
    bool replayMulti = false;
    ReferInfo referInfo; // under infoMutex
    int originKind = -1;
    QString originText;
    QString createFromImagePath;
    QString createFromPsdPath;
    QString createFromGifPath;
    bool isAnimDraft = false;
    int animFrameRate = 8;
    float animTimeSec = 30.0f;
    bool isNewDraft = false;
    // Made from a picture, a GIF or a PSD file whose import has not gone
    // through yet: its folder holds the import mark and its catalogue row is
    // stored only when DraftManager::adoptCreatedDraft takes it whole.
    std::atomic<bool> importing{false};

private:
    static DraftEntity* withFolder(const QString& id, int openMode);
    void takeLineCount(const DraftLoadServices& services);
};

// The steps of opening a draft that the canvas view and the PDATA file
// code provide. The engine starts with the PDATA file code's steps
// (defaultDraftLoadServices); the canvas view installs its own. Unset, the
// draft counts as current when it has a paint context, a journal left
// beside a record file makes the load fail (rather than read records that
// may be half moved), recorded actions stay in the record files and the
// stroke count is not taken.
struct DraftLoadServices {
    // The canvas view: whether the context is the current view's.
    std::function<bool(const PaintContext* context)> isCurrentPaintContext;
    // The PDATA file code: completes or rolls back an interrupted move of
    // recorded actions into pdata.dat; false when that failed.
    std::function<bool(const QString& paintPath, const QString& brushPath, const QString& pdataPath)>
        recoverPdataJournal;
    // The PDATA file code: moves the recorded actions of the main record
    // (autoSave false) or of the auto-save record into pdata.dat; called by
    // flushLoadedEdits once the opening has succeeded. False when neither
    // the record nor pdata.dat changed.
    std::function<bool(DraftEntity& draft, bool autoSave)> addPaintDataToPDATA;
    // The PDATA file code: the draft's stroke count; negative when it cannot
    // be taken.
    std::function<int64_t(DraftEntity& draft)> countDrawLines;
};
DraftLoadServices& draftLoadServices();
// The PDATA file code's journal recovery, move of recorded actions and
// stroke count; isCurrentPaintContext stays unset.
DraftLoadServices defaultDraftLoadServices();

// The engine's entity behind a host's draft; none for any other.
inline DraftEntity* asDraftEntity(OrvDraft* draft) { return dynamic_cast<DraftEntity*>(draft); }
