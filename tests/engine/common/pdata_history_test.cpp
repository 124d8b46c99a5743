// Moving a draft record's edits into pdata.dat, the stroke count and the
// canvas-start check, on real draft folders.
#include "PdataFile.h"
#include "PdataHistory.h"
#include "PdataJournal.h"
#include "file_test_util.h"
#include "pdata_test_util.h"

#include <gtest/gtest.h>

#include <google/protobuf/util/message_differencer.h>

#include <optional>
#include <vector>

using namespace orv::test;

namespace {

// Edit i of a run: every third a stroke with pen "pen<i % 2>", the others
// layer edits, so that order and counts can be checked.
google::protobuf::Any editNumber(int i)
{
    return i % 3 == 0 ? stroke("pen" + std::to_string(i % 2)) : layerEdit("L" + std::to_string(i));
}

int strokesAmong(int first, int count)
{
    int n = 0;
    for (int i = first; i < first + count; ++i)
        n += i % 3 == 0;
    return n;
}

std::vector<PdataRecord> readAll(const QString& path, bool* damaged = nullptr)
{
    std::vector<PdataRecord> out;
    PdataFile file(path);
    file.openForRead();
    PdataRecord record;
    while (file.readNext(record))
        out.push_back(record);
    if (damaged)
        *damaged = file.hasError();
    return out;
}

DrawData readRecord(const QString& path)
{
    DrawData record;
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(record.ParseFromArray(bytes.constData(), int(bytes.size())));
    return record;
}

void makeBusy(DrawData& record)
{
    record.mutable_afundoredo4reopen()->add_undoactions();
}

class PdataHistoryTest : public ::testing::Test {
protected:
    QString dir = freshDir(QStringLiteral("draft"));
    QString path(const QString& name) const { return dir + QLatin1Char('/') + name; }
    BrushData brushes;

    PdataHistoryTest()
    {
        (*brushes.mutable_brushinfos())["pen0"] = brushNamed("pen0");
        (*brushes.mutable_brushinfos())["pen1"] = brushNamed("pen1");
        (*brushes.mutable_brushinfos())["unused"] = brushNamed("unused");
    }

    static DrawData withEdits(int all, int redoUndo, int first = 0)
    {
        DrawData record;
        record.set_createver(50);
        for (int i = 0; i < all; ++i)
            *record.add_allactions() = editNumber(first + i);
        for (int i = 0; i < redoUndo; ++i)
            *record.add_redoundoactions() = editNumber(first + all + i);
        return record;
    }
};

TEST_F(PdataHistoryTest, ManualFlushSplitsIntoRecordsOfAtMost5000WithoutASmallTail)
{
    struct Case {
        int all;
        int redoUndo;
        std::vector<int> records;
    };
    const std::vector<Case> cases = {
        {1, 0, {1}},
        {0, 1, {1}},
        {7000, 499, {7499}},
        {7500, 0, {5000, 2500}},
        {12000, 499, {5000, 7499}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.all + c.redoUndo);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        DrawData record = withEdits(c.all, c.redoUndo);
        BrushData pens = brushes;
        bool flag = false;
        ASSERT_EQ(addPaintDataToPDATA(dir, record, pens, false, &flag), PdataFlushResult::Moved);
        EXPECT_TRUE(flag);
        EXPECT_EQ(record.allactions_size(), 0);
        EXPECT_EQ(record.redoundoactions_size(), 0);

        const std::vector<PdataRecord> records = readAll(path("pdata.dat"));
        ASSERT_EQ(records.size(), c.records.size());
        int next = 0;
        for (std::size_t r = 0; r < records.size(); ++r) {
            EXPECT_EQ(records[r].actionCount, c.records[r]);
            EXPECT_EQ(records[r].data.actions_size(), c.records[r]);
            EXPECT_EQ(records[r].strokeCount, strokesAmong(next, c.records[r]));
            // Recording order, allActions first and then redoUndoActions.
            EXPECT_EQ(records[r].data.actions(0).SerializeAsString(), editNumber(next).SerializeAsString());
            EXPECT_EQ(records[r].data.brushinfos().count("unused"), 0u);
            next += c.records[r];
        }
        EXPECT_EQ(next, c.all + c.redoUndo);
        // The record on disk no longer holds the moved edits; nothing is
        // left of the journal.
        EXPECT_EQ(readRecord(path("paint.dat")).allactions_size(), 0);
        EXPECT_TRUE(QFileInfo::exists(path("brush.dat")));
        EXPECT_FALSE(QFileInfo::exists(path("paint.dat.pdata-transaction")));
    }
}

TEST_F(PdataHistoryTest, FlushesAppendToTheHistoryInOrder)
{
    DrawData first = withEdits(3, 0, 0);
    DrawData second = withEdits(2, 0, 3);
    ASSERT_EQ(addPaintDataToPDATA(dir, first, brushes, false), PdataFlushResult::Moved);
    ASSERT_EQ(addPaintDataToPDATA(dir, second, brushes, true), PdataFlushResult::Unchanged);
    ASSERT_EQ(addPaintDataToPDATA(dir, second, brushes, false), PdataFlushResult::Moved);
    const std::vector<PdataRecord> records = readAll(path("pdata.dat"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].actionCount, 3);
    EXPECT_EQ(records[1].actionCount, 2);
    EXPECT_EQ(records[1].data.actions(0).SerializeAsString(), editNumber(3).SerializeAsString());
}

TEST_F(PdataHistoryTest, StrokesAndTheirBrushesAreCountedPerRecord)
{
    DrawData record;
    *record.add_allactions() = stroke("pen0");
    *record.add_allactions() = wrapped(stroke("pen1"));
    *record.add_allactions() = wrapped(layerEdit("x"));
    *record.add_allactions() = layerEdit("y");
    *record.add_allactions() = stroke("not in the brush record");
    ASSERT_EQ(addPaintDataToPDATA(dir, record, brushes, false), PdataFlushResult::Moved);
    const std::vector<PdataRecord> records = readAll(path("pdata.dat"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].actionCount, 5);
    EXPECT_EQ(records[0].strokeCount, 3);
    EXPECT_EQ(records[0].data.brushinfos().count("pen0"), 1u);
    EXPECT_EQ(records[0].data.brushinfos().count("pen1"), 1u);
    EXPECT_EQ(records[0].data.brushinfos().size(), 2u);
}

TEST_F(PdataHistoryTest, AutoSaveRecordMovesOnlyAbove5000)
{
    {
        DrawData record = withEdits(4990, 10);
        ASSERT_EQ(addPaintDataToPDATA(dir, record, brushes, true), PdataFlushResult::Folded);
        // Folded in memory; no file written, none left behind.
        EXPECT_EQ(record.allactions_size(), 5000);
        EXPECT_EQ(record.redoundoactions_size(), 0);
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    {
        DrawData record = withEdits(5000, 0);
        ASSERT_EQ(addPaintDataToPDATA(dir, record, brushes, true), PdataFlushResult::Unchanged);
    }
    {
        DrawData record = withEdits(5000, 1);
        bool flag = false;
        ASSERT_EQ(addPaintDataToPDATA(dir, record, brushes, true, &flag), PdataFlushResult::Moved);
        EXPECT_FALSE(flag); // the flag belongs to the main record
        const std::vector<PdataRecord> records = readAll(path("pdata.dat"));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].actionCount, 5001);
        EXPECT_EQ(readRecord(path("paint_as.dat")).allactions_size(), 0);
        EXPECT_TRUE(QFileInfo::exists(path("brush_as.dat")));
        // The move's own temporary files are gone.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("brush_as.dat"), QStringLiteral("paint_as.dat"), QStringLiteral("pdata.dat")}));
    }
}

TEST_F(PdataHistoryTest, BusyUndoHistoryKeepsRedoUndoActionsOutOfIt)
{
    {
        DrawData record = withEdits(0, 3);
        makeBusy(record);
        ASSERT_EQ(addPaintDataToPDATA(dir, record, brushes, false), PdataFlushResult::Unchanged);
        EXPECT_EQ(record.redoundoactions_size(), 3);
    }
    {
        DrawData record = withEdits(2, 3);
        makeBusy(record);
        ASSERT_EQ(addPaintDataToPDATA(dir, record, brushes, false), PdataFlushResult::Moved);
        EXPECT_EQ(record.allactions_size(), 0);
        EXPECT_EQ(record.redoundoactions_size(), 3);
        const std::vector<PdataRecord> records = readAll(path("pdata.dat"));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].actionCount, 2);
    }
    {
        // 5001 pending with a busy history count as 5000: no move.
        DrawData record = withEdits(4999, 2);
        makeBusy(record);
        ASSERT_EQ(addPaintDataToPDATA(dir, record, brushes, true), PdataFlushResult::Unchanged);
        EXPECT_EQ(record.redoundoactions_size(), 2);
    }
}

TEST_F(PdataHistoryTest, FailedCommitRestoresTheRecordsAndTheFiles)
{
    DrawData earlier = withEdits(2, 0);
    ASSERT_EQ(addPaintDataToPDATA(dir, earlier, brushes, false), PdataFlushResult::Moved);
    const QByteArray pdataBefore = readFile(path("pdata.dat"));
    const QByteArray paintBefore = readFile(path("paint.dat"));

    // brush.dat cannot be replaced: a folder stands in its place.
    ASSERT_TRUE(QFile::remove(path("brush.dat")));
    ASSERT_TRUE(QDir().mkpath(path("brush.dat/x")));
    DrawData record = withEdits(3, 2, 2);
    const DrawData recordBefore = record;
    BrushData pens = brushes;
    bool flag = true;
    EXPECT_EQ(addPaintDataToPDATA(dir, record, pens, false, &flag), PdataFlushResult::Failed);
    EXPECT_FALSE(flag);
    EXPECT_EQ(record.SerializeAsString(), recordBefore.SerializeAsString());
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(pens, brushes));
    EXPECT_EQ(readFile(path("pdata.dat")), pdataBefore);
    EXPECT_EQ(readFile(path("paint.dat")), paintBefore);
    EXPECT_FALSE(QFileInfo::exists(path("paint.dat.pdata-transaction")));
    for (const char* name : {"paintTmp.dat", "brushTmp.dat", "pdataTmp.dat"})
        EXPECT_FALSE(QFileInfo::exists(path(name))) << name;
}

TEST_F(PdataHistoryTest, FailedAppendFoldsTheAutoSaveRecordAndWritesNothing)
{
    // On a disk with room for 16 KiB a file, the new records of 5005 edits
    // do not fit into pdataTmp.dat.
    const std::optional<bool> asExpected = runOnFullDisk(16 * 1024, [&] {
        DrawData record = withEdits(5000, 5);
        return addPaintDataToPDATA(dir, record, brushes, true) == PdataFlushResult::Failed
               && record.allactions_size() == 5005 && record.redoundoactions_size() == 0;
    });
    ASSERT_TRUE(asExpected.has_value());
    EXPECT_TRUE(*asExpected);
    EXPECT_FALSE(QFileInfo::exists(path("paint_as.dat")));
    EXPECT_FALSE(QFileInfo::exists(path("pdata.dat")));

    const std::optional<bool> mainExpected = runOnFullDisk(16 * 1024, [&] {
        DrawData record = withEdits(3000, 1);
        const DrawData before = record;
        bool flag = false;
        return addPaintDataToPDATA(dir, record, brushes, false, &flag) == PdataFlushResult::Failed && !flag
               && record.SerializeAsString() == before.SerializeAsString();
    });
    ASSERT_TRUE(mainExpected.has_value());
    EXPECT_TRUE(*mainExpected);
    EXPECT_FALSE(QFileInfo::exists(path("paint.dat")));
    EXPECT_FALSE(QFileInfo::exists(path("pdata.dat")));
}

TEST_F(PdataHistoryTest, AutoSaveFlushWaitsWhileTheMainRollbackIsPending)
{
    DrawData earlier = withEdits(2, 0);
    ASSERT_EQ(addPaintDataToPDATA(dir, earlier, brushes, false), PdataFlushResult::Moved);
    const QByteArray pdataBefore = readFile(path("pdata.dat"));
    const QByteArray paintBefore = readFile(path("paint.dat"));

    // A main flush whose commit stopped after replacing paint.dat.
    const PdataPairFiles mainFiles = PdataPairFiles::of(dir, false);
    ASSERT_TRUE(writeFile(mainFiles.paintTmp, "new paint"));
    ASSERT_TRUE(writeFile(mainFiles.brushTmp, "new brush"));
    ASSERT_TRUE(writeFile(mainFiles.pdataTmp, "new pdata"));
    int step = 0;
    commitPdataJournal({mainFiles.paintTmp, mainFiles.brushTmp, mainFiles.pdataTmp}, mainFiles.targets(),
                       [&] { return ++step < 5; });
    ASSERT_EQ(readFile(path("paint.dat")), QByteArray("new paint"));

    DrawData record = withEdits(5001, 0, 100);
    EXPECT_EQ(addPaintDataToPDATA(dir, record, brushes, true), PdataFlushResult::Failed);
    EXPECT_EQ(record.allactions_size(), 5001);
    EXPECT_EQ(readFile(path("pdata.dat")), pdataBefore);

    ASSERT_TRUE(recoverPdataJournal(mainFiles.targets()));
    EXPECT_EQ(readFile(path("paint.dat")), paintBefore);
    EXPECT_EQ(readFile(path("pdata.dat")), pdataBefore);
    EXPECT_EQ(addPaintDataToPDATA(dir, record, brushes, true), PdataFlushResult::Moved);
    EXPECT_EQ(readAll(path("pdata.dat")).size(), 2u);
}

TEST_F(PdataHistoryTest, CountDrawLines)
{
    DrawData main = withEdits(6, 6);          // 2 strokes in allActions; redoUndo not counted
    DrawData autoSave = withEdits(3, 3, 100); // 1 stroke in allActions, 1 in redoUndo
    *autoSave.add_allactions() = wrapped(stroke("pen0"));
    PaintPDATA data;
    *data.add_actions() = stroke("pen0");
    ASSERT_TRUE(writeFile(path("pdata.dat"), pdataRecordBytes(data, 1, 40) + pdataRecordBytes(data, 1, 2)));

    EXPECT_EQ(countDrawLines(main, autoSave, path("pdata.dat")), 2 + 2 + 1 + 40 + 2);
    EXPECT_EQ(countDrawLines(main, autoSave, path("none.dat")), 5);
    autoSave.set_drawlinecount(7);
    EXPECT_EQ(countDrawLines(main, autoSave, path("pdata.dat")), 7);
}

TEST_F(PdataHistoryTest, StartsWithCanvasInit)
{
    PaintPDATA initFirst;
    *initFirst.add_actions() = canvasInit();
    PaintPDATA layerFirst;
    *layerFirst.add_actions() = layerEdit("L");
    struct Case {
        const char* name;
        std::vector<google::protobuf::Any> mainAll, mainRedo, asAll, asRedo;
        int createVer;
        std::optional<PaintPDATA> pdata;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"nothing at all", {}, {}, {}, {}, 50, std::nullopt, false},
        {"main allActions", {canvasInit()}, {}, {}, {}, 50, std::nullopt, true},
        {"wrapped in a PaintMsg", {wrapped(canvasInit())}, {}, {}, {}, 50, std::nullopt, true},
        {"first of each list only", {stroke("p"), canvasInit()}, {}, {}, {}, 50, std::nullopt, false},
        {"later list after a non-init first", {stroke("p")}, {}, {}, {canvasInit()}, 50, std::nullopt, true},
        {"auto-save redoUndoActions", {}, {}, {}, {canvasInit()}, 50, std::nullopt, true},
        {"layer edit on a new draft", {layerEdit("L")}, {}, {}, {}, 48, std::nullopt, false},
        {"layer edit on an old draft", {}, {layerEdit("L")}, {}, {}, 47, std::nullopt, true},
        {"first pdata record", {}, {}, {}, {}, 50, initFirst, true},
        {"pdata of an old draft", {}, {}, {}, {}, 47, layerFirst, true},
        {"pdata of a new draft", {}, {}, {}, {}, 48, layerFirst, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawData main;
        DrawData autoSave;
        for (const auto& a : c.mainAll)
            *main.add_allactions() = a;
        for (const auto& a : c.mainRedo)
            *main.add_redoundoactions() = a;
        for (const auto& a : c.asAll)
            *autoSave.add_allactions() = a;
        for (const auto& a : c.asRedo)
            *autoSave.add_redoundoactions() = a;
        autoSave.set_createver(c.createVer);
        QFile::remove(path("pdata.dat"));
        if (c.pdata) {
            ASSERT_TRUE(writeFile(path("pdata.dat"), pdataRecordBytes(*c.pdata, 1, 0)));
        }
        EXPECT_EQ(startsWithCanvasInit(main, autoSave, path("pdata.dat")), c.expected);
    }
}

} // namespace
