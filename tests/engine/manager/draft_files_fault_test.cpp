// A draft's part files under faults: a disk that fills up while they are
// written, part files that are damaged or missing when the draft is opened,
// and a move of recorded actions into pdata.dat cut short before the open.
#include "drafts_test_support.h"

#include "LayerAction.pb.h"
#include "common/FileHelper.h"
#include "common/PdataFile.h"
#include "common/PdataJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using orv::test::bytesOf;
using orv::test::DraftsTest;

constexpr rlim_t kDiskRoom = 64 * 1024;
const std::string kLargeText(256 * 1024, 'x'); // past the disk's room

// Runs job in a child process whose files cannot grow past `room` bytes: a
// full disk of its own, leaving the test process free to write. The job's
// answer (0..255), or none when the child did not finish by itself.
std::optional<int> exitCodeOnFullDisk(rlim_t room, const std::function<int()>& job)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{room, room};
        if (::setrlimit(RLIMIT_FSIZE, &cap) != 0)
            ::_exit(255);
        ::_exit(job() & 0xff);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

// Every file below the folder with its bytes.
QHash<QString, QByteArray> contentsOf(const QString& folder)
{
    QStringList files;
    FileHelper::collectPaths(folder, nullptr, &files);
    QHash<QString, QByteArray> contents;
    for (const QString& file : files)
        contents.insert(QDir(folder).relativeFilePath(file), FileHelper::readAll(file));
    return contents;
}

class DraftFilesFaultTest : public DraftsTest {
protected:
    void SetUp() override
    {
        DraftsTest::SetUp();
        draftLoadServices() = defaultDraftLoadServices();
        draftLoadServices().isCurrentPaintContext = [](const PaintContext*) { return true; };
    }

    std::unique_ptr<DraftEntity> storedDraft(const QList<std::pair<QString, QByteArray>>& files)
    {
        const QString id = DraftEntity::newDraftId();
        makeDraftFolder(id, files);
        ExportDraftInfo info;
        info.set_foldername(id.toStdString());
        info.set_title("stored");
        info.set_paintver(49);
        return std::unique_ptr<DraftEntity>(DraftEntity::fromDatabase(id, bytesOf(info)));
    }
};

// --- A disk that fills up ---

TEST_F(DraftFilesFaultTest, AWriteThatMeetsAFullDiskKeepsTheOldFileAndSaysSo)
{
    DrawData oldRecord;
    oldRecord.set_bgcolor(1);
    DraftLog oldLog;
    oldLog.add_actions()->set_key("OLD");
    ExportDraftInfo oldInfo;
    oldInfo.set_title("old");
    const QList<std::pair<QString, QByteArray>> stored{
        {"info", bytesOf(oldInfo)}, {"paint_as.dat", bytesOf(oldRecord)}, {"draft_log.dat", bytesOf(oldLog)}};

    struct Case {
        const char* name;
        const char* kept; // the file the failed write must leave as it was
        int expected;     // the job's answer in the child
        std::function<int(DraftEntity&)> write;
    } cases[] = {
        {"a save whose auto-save record does not fit", "paint_as.dat", DrawInfo::kAutoDrawFailed,
         [](DraftEntity& draft) {
             SaveStorageData ssd;
             ssd.exportInfo = draft.infoSnapshot();
             ssd.drawData.set_device(kLargeText);
             ssd.brushData.mutable_brushinfos()->insert({"b", BrushInfo()});
             ssd.draftModifiedAt = 5;
             const int result = draft.save(&ssd);
             // A failed save leaves the draft due.
             return draft.draftSavedAt.load() == 0 ? result : 255;
         }},
        {"an info record that does not fit", "info", 0,
         [](DraftEntity& draft) {
             draft.editInfo([](ExportDraftInfo& info) { info.set_title(kLargeText); });
             return draft.saveInfo() ? 1 : 0;
         }},
        {"a draft log that does not fit", "draft_log.dat", 0,
         [](DraftEntity& draft) {
             draft.addDraftLog("BIG", QString::fromStdString(kLargeText));
             return draft.saveDraftLog() ? 1 : 0;
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DraftEntity> draft = storedDraft(stored);
        const QHash<QString, QByteArray> before = contentsOf(draft->getPath());
        const std::optional<int> answer = exitCodeOnFullDisk(kDiskRoom, [&] { return c.write(*draft); });
        ASSERT_TRUE(answer.has_value()) << c.name;
        EXPECT_EQ(*answer, c.expected) << c.name;
        const QHash<QString, QByteArray> after = contentsOf(draft->getPath());
        EXPECT_EQ(after.value(c.kept), before.value(c.kept)) << c.name;
        for (const QString& name : after.keys())
            EXPECT_TRUE(before.contains(name) || name == "personal.dat" || name == "brush_as.dat")
                << c.name << ": left behind " << name.toStdString();
    }
}

TEST_F(DraftFilesFaultTest, ADatabaseThatCannotWriteIsReportedAsADiskFault)
{
    std::unique_ptr<DraftEntity> draft = storedDraft({});
    ASSERT_TRUE(db->addOrUpdateDraft(draft.get(), nullptr));
    // Room for the small record files, none for the database's journal.
    const std::optional<int> answer = exitCodeOnFullDisk(2048, [&] {
        SaveStorageData ssd;
        ssd.exportInfo = draft->infoSnapshot();
        ssd.drawData.set_bgcolor(2);
        const int result = draft->save(&ssd);
        return result | (ssd.sqlIoError ? 128 : 0);
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, DrawInfo::kDatabaseFailed | 128);
}

TEST_F(DraftFilesFaultTest, ARescueThatMeetsAFullDiskLeavesNoFolderBehind)
{
    std::unique_ptr<DraftEntity> damaged =
        storedDraft({{"layers/small", "pixels"}, {"layers/large", QByteArray::fromStdString(kLargeText)}});
    const QStringList drafts = QDir(draftsDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const std::optional<int> answer = exitCodeOnFullDisk(kDiskRoom, [&] {
        std::unique_ptr<DraftEntity> rescued(damaged->rescue());
        return rescued ? 1 : 0;
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, 0);
    EXPECT_EQ(QDir(draftsDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), drafts);
}

// --- Opening a draft whose part files are damaged or missing ---

TEST_F(DraftFilesFaultTest, DamagedOrMissingPartsAreNamedAndTheRestOpens)
{
    DrawData main;
    main.set_bgcolor(5);
    main.set_device(std::string(200, 'm'));
    DrawData autoSaved;
    autoSaved.set_bgcolor(9);
    autoSaved.set_v2data(true);
    autoSaved.set_device(std::string(200, 'a'));
    BrushData brushes;
    (*brushes.mutable_brushinfos())[std::string(100, 'b')].set_brushcount(4);
    PersonalInfo personal;
    personal.mutable_perspinfo()->set_isometricsize(1.5f);
    personal.mutable_perspinfo()->set_isometriccolor(3);
    AudioData audio;
    audio.add_audiotracksliceinfos()->set_audioname(std::string(100, 's'));
    DraftLog log;
    log.add_actions()->set_value(std::string(100, 'l'));
    const QList<std::pair<QString, QByteArray>> whole{
        {"paint.dat", bytesOf(main)},        {"brush.dat", bytesOf(brushes)},    {"paint_as.dat", bytesOf(autoSaved)},
        {"brush_as.dat", bytesOf(brushes)},  {"personal.dat", bytesOf(personal)}, {"audio.dat", bytesOf(audio)},
        {"draft_log.dat", bytesOf(log)}};

    enum class Damage { Truncated, BitFlipped, Empty, Missing };
    auto damage = [](QByteArray bytes, Damage kind) {
        switch (kind) {
        case Damage::Truncated:
            return bytes.left(bytes.size() / 2);
        case Damage::BitFlipped:
            bytes[0] = char(bytes[0] ^ 0x04); // the first tag gets a wire type no reader knows
            return bytes;
        case Damage::Empty:
        case Damage::Missing:
            return QByteArray();
        }
        return bytes;
    };
    struct Case {
        const char* part;
        Damage kind;
        bool unreadable; // named as unreadable (a missing part is not)
    } cases[] = {
        {"paint.dat", Damage::Truncated, true},      {"paint.dat", Damage::BitFlipped, true},
        {"paint.dat", Damage::Empty, true},          {"paint.dat", Damage::Missing, false},
        {"brush.dat", Damage::Truncated, true},      {"brush.dat", Damage::BitFlipped, true},
        {"paint_as.dat", Damage::Truncated, true},   {"paint_as.dat", Damage::BitFlipped, true},
        {"paint_as.dat", Damage::Empty, true},       {"paint_as.dat", Damage::Missing, false},
        {"brush_as.dat", Damage::BitFlipped, true},  {"brush_as.dat", Damage::Missing, false},
        {"personal.dat", Damage::Truncated, true},   {"personal.dat", Damage::Missing, false},
        {"audio.dat", Damage::BitFlipped, true},     {"audio.dat", Damage::Missing, false},
        {"draft_log.dat", Damage::Truncated, true},  {"draft_log.dat", Damage::BitFlipped, true},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.part) + " " + std::to_string(int(c.kind));
        QList<std::pair<QString, QByteArray>> files;
        for (const auto& [part, bytes] : whole) {
            if (part != QLatin1String(c.part))
                files << std::pair{part, bytes};
            else if (c.kind != Damage::Missing)
                files << std::pair{part, damage(bytes, c.kind)};
        }
        std::unique_ptr<DraftEntity> draft = storedDraft(files);
        const QHash<QString, QByteArray> before = contentsOf(draft->getPath());

        EXPECT_TRUE(draft->recoverTmpFiles()) << name;
        EXPECT_TRUE(draft->load(false)) << name;
        EXPECT_EQ(draft->unreadableParts, c.unreadable ? QStringList{c.part} : QStringList()) << name;
        EXPECT_EQ(contentsOf(draft->getPath()), before) << name << ": the open changed the folder";

        const QString part = QLatin1String(c.part);
        // A missing brush table is an empty one; a missing document record
        // leaves its pair unread.
        const bool brushDamaged = c.kind != Damage::Missing;
        const bool mainOk = part != "paint.dat" && !(part == "brush.dat" && brushDamaged);
        const bool autoOk = part != "paint_as.dat" && !(part == "brush_as.dat" && brushDamaged);
        EXPECT_EQ(draft->drawData.bgcolor(), mainOk ? 5 : 0) << name;
        EXPECT_EQ(draft->autoDrawData.bgcolor(), autoOk ? 9 : 5) << name;
        EXPECT_EQ(draft->brushData.brushinfos_size(), mainOk ? 1 : 0) << name;
        EXPECT_EQ(draft->personalInfo.perspinfo().isometriccolor(), part == "personal.dat" ? 0 : 3) << name;
        EXPECT_EQ(bool(draft->audioData), part != "audio.dat") << name;
        EXPECT_EQ(draft->draftLog.actions_size(), part == "draft_log.dat" ? 0 : 1) << name;
    }
}

TEST_F(DraftFilesFaultTest, ADraftWithNoReadableRecordOpensNothingAndKeepsItsFiles)
{
    QByteArray cut = bytesOf(DrawData()) + QByteArray("\x0a\xff\xff", 3); // a length past the end
    std::unique_ptr<DraftEntity> draft =
        storedDraft({{"paint.dat", cut}, {"paint_as.dat", QByteArray()}, {"layers/l1", "pixels"}});
    const QHash<QString, QByteArray> before = contentsOf(draft->getPath());
    EXPECT_FALSE(draft->load(false));
    EXPECT_EQ(draft->unreadableParts, (QStringList{"paint.dat", "paint_as.dat"}));
    EXPECT_EQ(contentsOf(draft->getPath()), before);

    // Once the parts are repaired the same entity opens, and the old names go.
    DrawData autoSaved;
    autoSaved.set_bgcolor(9);
    QFile repaired(draft->getFilePath("paint_as.dat"));
    ASSERT_TRUE(repaired.open(QIODevice::WriteOnly));
    repaired.write(bytesOf(autoSaved));
    repaired.close();
    EXPECT_TRUE(draft->load(false));
    EXPECT_EQ(draft->unreadableParts, QStringList{"paint.dat"});
}

// --- A move of recorded actions cut short ---

TEST_F(DraftFilesFaultTest, AnInterruptedMoveIsRolledBackAndTheActionsMovedOnOpen)
{
    DrawData main;
    main.set_bgcolor(5);
    PaintMsg stroke;
    stroke.mutable_msg()->PackFrom(DrawLine());
    for (int i = 0; i < 3; ++i)
        main.add_allactions()->PackFrom(stroke);
    BrushData brushes;
    (*brushes.mutable_brushinfos())["b"].set_brushcount(1);
    DrawData halfWritten;
    halfWritten.set_bgcolor(77);

    const QString id = DraftEntity::newDraftId();
    const QString folder = draftsDir() + "/" + id;
    const QStringList targets{folder + "/paint.dat", folder + "/brush.dat", folder + "/pdata.dat"};
    const auto inFolder = [&](const QString& path) { return QDir(folder).relativeFilePath(path); };
    // The state a commit leaves when it stops after replacing paint.dat and
    // writing a new pdata.dat: journal, backups of what existed, new files.
    makeDraftFolder(id, {{inFolder(pdataBackupPath(targets, targets[0])), bytesOf(main)},
                         {inFolder(pdataBackupPath(targets, targets[1])), bytesOf(brushes)},
                         {inFolder(pdataJournalPath(targets)), "110"},
                         {"paint.dat", bytesOf(halfWritten)},
                         {"brush.dat", bytesOf(brushes)},
                         {"pdata.dat", "PDATA, cut short"}});
    ExportDraftInfo info;
    info.set_foldername(id.toStdString());
    info.set_paintver(49);
    std::unique_ptr<DraftEntity> draft(DraftEntity::fromDatabase(id, bytesOf(info)));
    ASSERT_TRUE(draft);

    ASSERT_TRUE(draft->load(false));
    EXPECT_FALSE(QFileInfo::exists(pdataJournalPath(targets)));
    EXPECT_EQ(draft->drawData.bgcolor(), 5); // the record from before the move
    // The actions move once the opening has succeeded.
    EXPECT_EQ(draft->drawData.allactions_size(), 3);
    draft->flushLoadedEdits();
    EXPECT_EQ(draft->drawData.allactions_size(), 0);
    EXPECT_TRUE(draft->pdataFlushed);

    DrawData onDisk;
    const QByteArray stored = FileHelper::readAll(targets[0]);
    ASSERT_TRUE(onDisk.ParseFromArray(stored.constData(), int(stored.size())));
    EXPECT_EQ(onDisk.bgcolor(), 5);
    EXPECT_EQ(onDisk.allactions_size(), 0);
    PdataFile pdata(targets[2]);
    pdata.openForRead();
    PdataRecord record;
    ASSERT_TRUE(pdata.readNext(record));
    EXPECT_EQ(record.actionCount, 3);
    EXPECT_EQ(record.strokeCount, 3);
    EXPECT_EQ(record.data.actions_size(), 3);
    EXPECT_FALSE(pdata.readNext(record));
    EXPECT_FALSE(pdata.hasError());
    pdata.close();
    EXPECT_EQ(draft->getLineCount(), 3);

    // Opening again finds nothing left to move.
    ASSERT_TRUE(draft->load(false));
    EXPECT_EQ(FileHelper::readAll(targets[0]), stored);
    EXPECT_EQ(draft->getLineCount(), 3);
}

} // namespace
