// pdata.dat records read and written, and the journal that replaces the
// record files and pdata.dat together: stopped after any file operation, a
// commit recovers to all old or all new files.
#include "PdataFile.h"
#include "PdataJournal.h"
#include "file_test_util.h"
#include "pdata_test_util.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

using namespace orv::test;

namespace {

PaintPDATA batchOf(std::initializer_list<google::protobuf::Any> actions)
{
    PaintPDATA data;
    for (const auto& a : actions)
        *data.add_actions() = a;
    return data;
}

class PdataFileTest : public ::testing::Test {
protected:
    QString dir = freshDir(QStringLiteral("pdata"));
    QString path(const QString& name) const { return dir + QLatin1Char('/') + name; }
};

TEST_F(PdataFileTest, HandSpelledRecordsAreReadInOrder)
{
    PaintPDATA first = batchOf({stroke("pen-a"), layerEdit("L1")});
    (*first.mutable_brushinfos())["pen-a"] = brushNamed("pen-a");
    const PaintPDATA second = batchOf({wrapped(stroke("pen-b"))});
    const QString p = path("pdata.dat");
    ASSERT_TRUE(writeFile(p, pdataRecordBytes(first, 2, 1) + pdataRecordBytes(second, 1, 1)));

    PdataFile file(p);
    file.openForRead();
    PdataRecord record;
    ASSERT_TRUE(file.readNext(record));
    EXPECT_EQ(record.actionCount, 2);
    EXPECT_EQ(record.strokeCount, 1);
    EXPECT_EQ(record.data.SerializeAsString(), first.SerializeAsString());
    ASSERT_TRUE(file.readNext(record));
    EXPECT_EQ(record.actionCount, 1);
    EXPECT_EQ(record.data.SerializeAsString(), second.SerializeAsString());
    EXPECT_FALSE(file.readNext(record));
    EXPECT_TRUE(file.isDone());
    EXPECT_FALSE(file.hasError());
    EXPECT_FALSE(file.isOpened());
}

TEST_F(PdataFileTest, AppendedRecordsHaveTheSpelledLayout)
{
    const PaintPDATA data = batchOf({stroke("p"), layerEdit("x"), stroke("q")});
    const QString p = path("out.dat");
    PdataFile out(p);
    ASSERT_TRUE(out.openForAppend());
    const google::protobuf::Any any = packed(data);
    ASSERT_TRUE(out.appendRecord(&any, 3, 2));
    ASSERT_TRUE(out.appendRecord(&any, 3, 2));
    out.flushAndClose();

    const QByteArray one = pdataRecordBytes(data, 3, 2);
    EXPECT_EQ(readFile(p).toHex(), (one + one).toHex());
}

TEST_F(PdataFileTest, AppendRefusesWhatCannotBeARecord)
{
    const google::protobuf::Any any = packed(batchOf({stroke("p")}));
    const google::protobuf::Any empty;
    PdataFile closed(path("closed.dat"));
    EXPECT_FALSE(closed.appendRecord(&any, 1, 1));

    PdataFile out(path("out.dat"));
    ASSERT_TRUE(out.openForAppend());
    EXPECT_FALSE(out.appendRecord(nullptr, 1, 1));
    EXPECT_FALSE(out.appendRecord(&any, -1, 0));
    EXPECT_FALSE(out.appendRecord(&any, 1, -1));
    EXPECT_FALSE(out.appendRecord(&empty, 0, 0)); // serializes to nothing
    out.flushAndClose();
    EXPECT_EQ(QFileInfo(path("out.dat")).size(), 0);
}

TEST_F(PdataFileTest, MissingFileIsAnEmptyHistory)
{
    PdataFile file(path("none.dat"));
    file.openForRead();
    PdataRecord record;
    EXPECT_FALSE(file.readNext(record));
    EXPECT_FALSE(file.hasError());
    EXPECT_EQ(file.sumCounts(true), 0);
}

TEST_F(PdataFileTest, UnreadableFileIsNotAnEmptyHistory)
{
    PdataFile file(dir); // a folder stands at the path
    file.openForRead();
    PdataRecord record;
    EXPECT_FALSE(file.readNext(record));
    EXPECT_TRUE(file.hasError());
}

TEST_F(PdataFileTest, DamagedRecordDeliversEverythingBeforeIt)
{
    const PaintPDATA data = batchOf({stroke("p")});
    const QByteArray good = pdataRecordBytes(data, 1, 1);
    const std::string payload = packed(data).SerializeAsString();
    const QByteArray body(payload.data(), qsizetype(payload.size()));
    auto header = [](const QByteArray& marker, qint32 version, qint32 actions, qint32 strokes, qint32 length) {
        return marker + be32(version) + be32(actions) + be32(strokes) + be32(length);
    };
    const std::string otherType = packed(stroke("p")).SerializeAsString();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"wrong marker", header("PDATB", 1, 1, 1, body.size()) + body},
        {"version 0", header("PDATA", 0, 1, 1, body.size()) + body},
        {"negative action count", header("PDATA", 1, -1, 1, body.size()) + body},
        {"negative stroke count", header("PDATA", 1, 1, -1, body.size()) + body},
        {"length 0", header("PDATA", 1, 1, 1, 0)},
        {"length past the end", header("PDATA", 1, 1, 1, body.size() + 1) + body},
        {"huge length", header("PDATA", 1, 1, 1, INT32_MAX) + body},
        {"payload cut short", good.left(good.size() - 1)},
        {"header cut short", good.left(12)},
        {"payload not an Any", header("PDATA", 1, 1, 1, 3) + QByteArray("\xff\xff\xff", 3)},
        {"Any of another type", header("PDATA", 1, 1, 1, qint32(otherType.size()))
                                    + QByteArray(otherType.data(), qsizetype(otherType.size()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path("damaged.dat");
        ASSERT_TRUE(writeFile(p, good + c.bytes));
        PdataFile file(p);
        file.openForRead();
        PdataRecord record;
        EXPECT_TRUE(file.readNext(record));
        EXPECT_FALSE(file.readNext(record));
        EXPECT_TRUE(file.hasError());
        EXPECT_TRUE(file.isDone());
        EXPECT_FALSE(file.readNext(record)); // stays done
    }
}

TEST_F(PdataFileTest, SumCountsReadsHeadersOnly)
{
    const PaintPDATA data = batchOf({stroke("p"), layerEdit("l")});
    const QByteArray a = pdataRecordBytes(data, 2, 1);
    const QByteArray b = pdataRecordBytes(data, 5000, 4000); // counts as stated
    struct Case {
        const char* name;
        QByteArray bytes;
        int actions;
        int strokes;
    };
    const std::vector<Case> cases = {
        {"whole", a + b, 5002, 4001},
        {"stops at a damaged header", a + QByteArray("PDATX") + b, 2, 1},
        {"counts a record whose payload is cut short", a + b.left(b.size() - 3), 5002, 4001},
        {"empty", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path("sum.dat");
        ASSERT_TRUE(writeFile(p, c.bytes));
        PdataFile actions(p);
        actions.openForRead();
        EXPECT_EQ(actions.sumCounts(true), c.actions);
        PdataFile strokes(p);
        strokes.openForRead();
        EXPECT_EQ(strokes.sumCounts(false), c.strokes);
    }
}

TEST_F(PdataFileTest, CopyFromCopiesEveryByte)
{
    const QByteArray bytes = randomBytes(3 * 1048576 + 17, 5);
    ASSERT_TRUE(writeFile(path("src"), bytes));
    PdataFile copy(path("copy"));
    ASSERT_TRUE(copy.copyFrom(path("src")));
    EXPECT_EQ(readFile(path("copy")), bytes);
    EXPECT_FALSE(copy.copyFrom(path("missing")));
}

// ---------------------------------------------------------------------------
// The journal.

class PdataJournalTest : public PdataFileTest {
protected:
    QStringList targets{path("paint.dat"), path("brush.dat"), path("pdata.dat")};
    QStringList sources{path("paintTmp.dat"), path("brushTmp.dat"), path("pdataTmp.dat")};

    // Contents by file; nullopt: no file.
    using State = std::vector<std::optional<QByteArray>>;

    void put(const QStringList& files, const State& state)
    {
        for (qsizetype i = 0; i < files.size(); ++i) {
            QFile::remove(files[i]);
            if (state[i]) {
                ASSERT_TRUE(writeFile(files[i], *state[i]));
            }
        }
    }
    State stateOf(const QStringList& files) const
    {
        State out;
        for (const QString& f : files)
            out.push_back(QFileInfo::exists(f) ? std::optional<QByteArray>(readFile(f)) : std::nullopt);
        return out;
    }
    QStringList backups() const
    {
        QStringList out;
        for (const QString& t : targets)
            out << pdataBackupPath(targets, t);
        return out;
    }
};

TEST_F(PdataJournalTest, CommitReplacesEveryTargetAndCleansUp)
{
    const State before{QByteArray("old paint"), QByteArray("old brush"), std::nullopt};
    const State after{QByteArray("new paint"), QByteArray("new brush"), QByteArray("new pdata")};
    put(targets, before);
    put(sources, after);
    ASSERT_TRUE(commitPdataJournal(sources, targets));
    EXPECT_EQ(stateOf(targets), after);
    EXPECT_EQ(stateOf(sources), after); // sources stay
    EXPECT_FALSE(QFileInfo::exists(pdataJournalPath(targets)));
    for (const QString& b : backups())
        EXPECT_FALSE(QFileInfo::exists(b)) << b.toStdString();
    EXPECT_EQ(pdataJournalPath(targets), path("paint.dat.pdata-transaction"));
}

TEST_F(PdataJournalTest, StoppedAfterAnyFileOperationRecoversAllOldOrAllNew)
{
    const State after{QByteArray("new paint"), QByteArray("new brush"), QByteArray("new pdata")};
    const std::vector<State> befores = {
        {QByteArray("old paint"), QByteArray("old brush"), QByteArray("old pdata")},
        {QByteArray("old paint"), QByteArray("old brush"), std::nullopt}, // first flush
        {std::nullopt, QByteArray(), std::nullopt},
    };
    for (const State& before : befores) {
        int total = 0;
        put(targets, before);
        put(sources, after);
        ASSERT_TRUE(commitPdataJournal(sources, targets, [&] { ++total; return true; }));
        ASSERT_EQ(total, 11); // 3 backups, journal, 3 copies, journal removal, 3 backup removals

        for (int stopAfter = 1; stopAfter <= total; ++stopAfter) {
            SCOPED_TRACE(stopAfter);
            put(targets, before);
            put(sources, after);
            int step = 0;
            EXPECT_FALSE(commitPdataJournal(sources, targets, [&] { return ++step < stopAfter; }));
            ASSERT_TRUE(recoverPdataJournal(targets));
            const State now = stateOf(targets);
            EXPECT_TRUE(now == before || now == after);
            // Once the journal is gone the commit has happened.
            EXPECT_EQ(now == after, stopAfter >= 8);
            EXPECT_FALSE(QFileInfo::exists(pdataJournalPath(targets)));
            // Recovering again changes nothing.
            ASSERT_TRUE(recoverPdataJournal(targets));
            EXPECT_EQ(stateOf(targets), now);
        }
    }
}

TEST_F(PdataJournalTest, RecoveryStoppedPartwayCanRunAgain)
{
    const State before{QByteArray("old paint"), QByteArray("old brush"), std::nullopt};
    const State after{QByteArray("new paint"), QByteArray("new brush"), QByteArray("new pdata")};
    for (int stopAfter = 1; stopAfter <= 4; ++stopAfter) {
        SCOPED_TRACE(stopAfter);
        put(targets, before);
        put(sources, after);
        int step = 0;
        // Stop the commit with every target already replaced.
        commitPdataJournal(sources, targets, [&] { return ++step < 7; });
        ASSERT_EQ(stateOf(targets), after);
        int rstep = 0;
        recoverPdataJournal(targets, [&] { return ++rstep < stopAfter; });
        ASSERT_TRUE(recoverPdataJournal(targets));
        EXPECT_EQ(stateOf(targets), before);
    }
}

TEST_F(PdataJournalTest, CommitThatCannotBackUpTouchesNothing)
{
    put(targets, {QByteArray("old paint"), std::nullopt, std::nullopt});
    put(sources, {QByteArray("new paint"), QByteArray("new brush"), QByteArray("new pdata")});
    ASSERT_TRUE(QDir().mkpath(targets[1])); // a folder cannot be backed up
    EXPECT_FALSE(commitPdataJournal(sources, targets));
    EXPECT_EQ(readFile(targets[0]), QByteArray("old paint"));
    EXPECT_FALSE(QFileInfo::exists(targets[2]));
    EXPECT_FALSE(QFileInfo::exists(pdataJournalPath(targets)));
    EXPECT_FALSE(commitPdataJournal(sources.mid(0, 2), targets)); // lengths differ
}

TEST_F(PdataJournalTest, FailedRestoreKeepsTheJournalForTheNextTry)
{
    const State before{QByteArray("old paint"), QByteArray("old brush"), QByteArray("old pdata")};
    put(targets, before);
    put(sources, {QByteArray("new paint"), QByteArray("new brush"), QByteArray("new pdata")});
    int step = 0;
    commitPdataJournal(sources, targets, [&] { return ++step < 6; }); // paint and brush replaced
    // Something now blocks the brush record's place.
    ASSERT_TRUE(QFile::remove(targets[1]));
    ASSERT_TRUE(QDir().mkpath(targets[1] + QStringLiteral("/x")));
    EXPECT_FALSE(recoverPdataJournal(targets));
    EXPECT_TRUE(QFileInfo::exists(pdataJournalPath(targets)));
    EXPECT_FALSE(commitPdataJournal(sources, targets)); // a commit first needs the rollback

    ASSERT_TRUE(QDir(targets[1]).removeRecursively());
    ASSERT_TRUE(recoverPdataJournal(targets));
    EXPECT_EQ(stateOf(targets), before);
}

TEST_F(PdataJournalTest, DamagedJournalRollsBackFromTheBackupsInsteadOfBlockingForEver)
{
    const State before{QByteArray("old paint"), QByteArray("old brush"), std::nullopt};
    const State after{QByteArray("new paint"), QByteArray("new brush"), QByteArray("new pdata")};
    struct Case {
        const char* name;
        std::optional<QByteArray> journal; // nullopt: keep what the commit wrote
        bool dropPaintBackup;
        State expected;
    };
    const std::vector<Case> cases = {
        // Every existing target has its backup: the old files come back; the
        // pdata.dat that had none stays rather than being deleted on a guess.
        {"empty", QByteArray(), false, {before[0], before[1], after[2]}},
        {"too long", QByteArray("1101"), false, {before[0], before[1], after[2]}},
        {"too short", QByteArray("11"), false, {before[0], before[1], after[2]}},
        {"unknown byte", QByteArray("1x0"), false, {before[0], before[1], after[2]}},
        // A readable journal whose backup went missing: that target stays new.
        {"backup missing", std::nullopt, true, {after[0], before[1], std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(targets, before);
        put(sources, after);
        int step = 0;
        commitPdataJournal(sources, targets, [&] { return ++step < 7; });
        ASSERT_EQ(stateOf(targets), after);
        if (c.journal) {
            ASSERT_TRUE(writeFile(pdataJournalPath(targets), *c.journal));
        }
        if (c.dropPaintBackup) {
            ASSERT_TRUE(QFile::remove(pdataBackupPath(targets, targets[0])));
        }
        EXPECT_TRUE(recoverPdataJournal(targets));
        EXPECT_FALSE(QFileInfo::exists(pdataJournalPath(targets)));
        EXPECT_EQ(stateOf(targets), c.expected);
    }
}

TEST_F(PdataJournalTest, JournalOfAnOlderBuildUsesThePlainBackupNames)
{
    put(targets, {QByteArray("new paint"), QByteArray("new brush"), QByteArray("new pdata")});
    ASSERT_TRUE(writeFile(targets[0] + QStringLiteral(".pdata-backup"), "old paint"));
    ASSERT_TRUE(writeFile(targets[1] + QStringLiteral(".pdata-backup"), "old brush"));
    ASSERT_TRUE(writeFile(pdataJournalPath(targets), "110"));
    ASSERT_TRUE(recoverPdataJournal(targets));
    EXPECT_EQ(stateOf(targets), (State{QByteArray("old paint"), QByteArray("old brush"), std::nullopt}));
}

TEST_F(PdataJournalTest, TwoJournalsSharingPdataKeepTheirOwnBackups)
{
    const QStringList asTargets{path("paint_as.dat"), path("brush_as.dat"), path("pdata.dat")};
    const QStringList asSources{path("paintTmp_as.dat"), path("brushTmp_as.dat"), path("pdataTmp_as.dat")};
    EXPECT_NE(pdataBackupPath(targets, targets[2]), pdataBackupPath(asTargets, asTargets[2]));

    const State before{QByteArray("old paint"), QByteArray("old brush"), QByteArray("old pdata")};
    put(targets, before);
    put(asTargets, {QByteArray("as paint"), QByteArray("as brush"), QByteArray("old pdata")});
    put(sources, {QByteArray("new paint"), QByteArray("new brush"), QByteArray("main pdata")});
    put(asSources, {QByteArray("as paint 2"), QByteArray("as brush 2"), QByteArray("as pdata")});

    // The main commit stops with its journal in place; the auto-save pair
    // then commits all the way, backing up and removing its own backups.
    int step = 0;
    commitPdataJournal(sources, targets, [&] { return ++step < 6; });
    ASSERT_TRUE(commitPdataJournal(asSources, asTargets));
    // The main rollback still has the pdata.dat it saved.
    ASSERT_TRUE(recoverPdataJournal(targets));
    EXPECT_EQ(stateOf(targets), before);
}

TEST_F(PdataJournalTest, CopyFileSafely)
{
    ASSERT_TRUE(writeFile(path("empty"), {}));
    ASSERT_TRUE(writeFile(path("target"), "keep me"));
    EXPECT_TRUE(copyFileSafely(path("empty"), path("fresh")));
    EXPECT_TRUE(QFileInfo::exists(path("fresh")));
    EXPECT_EQ(QFileInfo(path("fresh")).size(), 0);

    EXPECT_FALSE(copyFileSafely(path("missing"), path("target")));
    EXPECT_FALSE(copyFileSafely(dir, path("target")));
    EXPECT_EQ(readFile(path("target")), QByteArray("keep me"));

    const QByteArray big = randomBytes(2 * 1048576 + 3, 8);
    ASSERT_TRUE(writeFile(path("big"), big));
    EXPECT_TRUE(copyFileSafely(path("big"), path("target")));
    EXPECT_EQ(readFile(path("target")), big);
    EXPECT_FALSE(copyFileSafely(path("big"), path("target") + QStringLiteral("/below")));
}

TEST_F(PdataJournalTest, CopyFileSafelyOnAFullDiskLeavesTheTarget)
{
    ASSERT_TRUE(writeFile(path("target"), "keep me"));
    ASSERT_TRUE(writeFile(path("big"), randomBytes(64 * 1024, 2)));
    const std::optional<bool> copied =
        runOnFullDisk(16 * 1024, [&] { return copyFileSafely(path("big"), path("target")); });
    ASSERT_TRUE(copied.has_value());
    EXPECT_FALSE(*copied);
    EXPECT_EQ(readFile(path("target")), QByteArray("keep me"));
}

} // namespace
