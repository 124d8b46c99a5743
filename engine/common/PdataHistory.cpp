#include "PdataHistory.h"

#include "CommonLogging.h"
#include "FileHelper.h"
#include "OrvConstants.h"
#include "PdataBatches.h"
#include "PdataFile.h"
#include "PdataJournal.h"
#include "RecordSchemas.h"

#include "LayerAction.pb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {
using orv::schema::anyHolds;

// Records created before this version also began with a layer or a
// background edit instead of a canvas initialisation.
constexpr int kCanvasInitVersion = 48;

QString inFolder(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

// The record as saved before the flush, to go back to on failure.
struct PairBackup {
    DrawData record;
    BrushData brushes;
};

void restore(DrawData& record, BrushData& brushes, const PairBackup& backup)
{
    record = backup.record;
    brushes = backup.brushes;
}

int strokesIn(const google::protobuf::RepeatedPtrField<google::protobuf::Any>& actions)
{
    return int(std::count_if(actions.begin(), actions.end(), isStrokeAction));
}

// Copies pdata.dat to pdataTmp.dat and appends one record per batch.
bool writePdataTmp(const PdataPairFiles& files, const orv::schema::PdataMove& move)
{
    FileHelper::deletePath(files.pdataTmp);
    PdataFile out(files.pdataTmp);
    if (FileHelper::isFileExists(files.pdata) && !out.copyFrom(files.pdata))
        return false;
    if (!out.openForAppend())
        return false;
    for (const PaintPDATA& batch : move.batches) {
        google::protobuf::Any packed;
        packed.PackFrom(batch);
        if (!out.appendRecord(&packed, batch.actions_size(), strokesIn(batch.actions()))) {
            qCWarning(lcOrvCommon) << "addPaintDataToPDATA append fail" << files.pdataTmp;
            out.close();
            return false;
        }
    }
    out.flushAndClose();
    return true;
}

// The flush's own temporary files; the journal keeps what a rollback needs.
void removeTemporaries(const PdataPairFiles& files)
{
    for (const QString& path : {files.paintTmp, files.brushTmp, files.pdataTmp})
        QFile::remove(path);
}

// Writes the pair's temporary files and puts all three in place through the
// journal.
bool savePair(const PdataPairFiles& files, const DrawData& record, const BrushData& brushes)
{
    const bool saved = FileHelper::writeToFile(files.paintTmp, &record) && FileHelper::writeToFile(files.brushTmp, &brushes)
                       && commitPdataJournal({files.paintTmp, files.brushTmp, files.pdataTmp}, files.targets());
    removeTemporaries(files);
    return saved;
}

PdataFlushResult failSave(const PdataPairFiles& files, DrawData& record, BrushData& brushes,
                          const PairBackup& backup, bool autoSave, bool* flushFlag)
{
    if (!autoSave && flushFlag)
        *flushFlag = false;
    restore(record, brushes, backup);
    if (!recoverPdataJournal(files.targets()))
        qCWarning(lcOrvCommon).noquote() << "PDATA rollback pending; preserved recovery journal" << files.paint;
    return PdataFlushResult::Failed;
}

bool initialisesCanvas(const google::protobuf::Any& action, int createVer)
{
    const google::protobuf::Any* edit = &action;
    PaintMsg msg;
    if (anyHolds(action, PaintMsg::descriptor()->full_name())) {
        if (!action.UnpackTo(&msg))
            return false;
        edit = &msg.msg();
    }
    if (anyHolds(*edit, InitCanvasAction::descriptor()->full_name()))
        return true;
    return createVer < kCanvasInitVersion
           && (anyHolds(*edit, AddLayerAction::descriptor()->full_name())
               || anyHolds(*edit, ChangeBgVisibleActionV2::descriptor()->full_name()));
}
} // namespace

PdataPairFiles PdataPairFiles::of(const QString& draftFolder, bool autoSave)
{
    PdataPairFiles files;
    files.paint = inFolder(draftFolder, autoSave ? OrvConst::PaintAsFile : OrvConst::PaintFile);
    files.brush = inFolder(draftFolder, autoSave ? OrvConst::BrushAsFile : OrvConst::BrushFile);
    files.pdata = inFolder(draftFolder, OrvConst::PdataFile);
    files.paintTmp = inFolder(draftFolder, autoSave ? OrvConst::PaintAsTmpFile : OrvConst::PaintTmpFile);
    files.brushTmp = inFolder(draftFolder, autoSave ? OrvConst::BrushAsTmpFile : OrvConst::BrushTmpFile);
    files.pdataTmp = inFolder(draftFolder, OrvConst::PdataTmpFile);
    return files;
}

PdataFlushResult addPaintDataToPDATA(const QString& draftFolder, DrawData& record, BrushData& brushes,
                                     bool autoSave, bool* flushFlag)
{
    using namespace orv::schema;
    const PdataPairFiles files = PdataPairFiles::of(draftFolder, autoSave);
    const PdataMove move = planPdataMove(record, brushes, autoSave ? PdataSource::WorkingFile : PdataSource::PaintFile);

    if (move.batches.empty()) {
        if (!move.foldRedoUndo || record.redoundoactions_size() == 0)
            return PdataFlushResult::Unchanged;
        // The record on disk holds the same edits unfolded; the next save
        // writes the folded record.
        commitPdataMove(record, move);
        return PdataFlushResult::Folded;
    }

    const PairBackup backup{record, brushes};
    // pdata.dat still waiting for the other pair's rollback must not change
    // under it: that rollback would drop whatever this flush appended.
    const QString otherJournal = pdataJournalPath(PdataPairFiles::of(draftFolder, !autoSave).targets());
    const bool otherPending = QFileInfo::exists(otherJournal);
    if (otherPending)
        qCWarning(lcOrvCommon) << "addPaintDataToPDATA waits for a pending rollback" << otherJournal;
    if (otherPending || !writePdataTmp(files, move)) {
        if (!otherPending)
            removeTemporaries(files);
        restore(record, brushes, backup);
        if (autoSave)
            commitPdataMove(record, PdataMove{move.foldRedoUndo, {}});
        return PdataFlushResult::Failed;
    }

    commitPdataMove(record, move);
    if (!autoSave && flushFlag)
        *flushFlag = true;
    if (!savePair(files, record, brushes))
        return failSave(files, record, brushes, backup, autoSave, flushFlag);
    return PdataFlushResult::Moved;
}

bool isStrokeAction(const google::protobuf::Any& action)
{
    using orv::schema::anyHolds;
    if (anyHolds(action, DrawLine::descriptor()->full_name()))
        return true;
    if (!anyHolds(action, PaintMsg::descriptor()->full_name()))
        return false;
    PaintMsg msg;
    return action.UnpackTo(&msg) && anyHolds(msg.msg(), DrawLine::descriptor()->full_name());
}

int countDrawLines(const DrawData& mainRecord, const DrawData& autoSaveRecord, const QString& pdataPath)
{
    if (autoSaveRecord.drawlinecount() > 0)
        return autoSaveRecord.drawlinecount();
    int64_t count = strokesIn(mainRecord.allactions()) + strokesIn(autoSaveRecord.allactions())
                    + strokesIn(autoSaveRecord.redoundoactions());
    PdataFile pdata(pdataPath);
    pdata.openForRead();
    count += pdata.sumCounts(false);
    return int(std::min<int64_t>(count, std::numeric_limits<int>::max()));
}

bool startsWithCanvasInit(const DrawData& mainRecord, const DrawData& autoSaveRecord, const QString& pdataPath)
{
    const int createVer = autoSaveRecord.createver();
    for (const auto* list : {&mainRecord.allactions(), &mainRecord.redoundoactions(), &autoSaveRecord.allactions(),
                             &autoSaveRecord.redoundoactions()}) {
        if (!list->empty() && initialisesCanvas(list->Get(0), createVer))
            return true;
    }
    PdataFile pdata(pdataPath);
    pdata.openForRead();
    PdataRecord first;
    return pdata.readNext(first) && first.data.actions_size() > 0
           && initialisesCanvas(first.data.actions(0), createVer);
}
