// The restore point of a canvas view: a whole copy of the draft folder that
// closing with discard puts back, and the folder swap behind it, which must
// never lose the draft, whichever of its steps fails.
#include "DraftEntity.h"
#include "DraftRestorePoint.h"
#include "EnginePaths.h"
#include "ExportDraftInfoModel.pb.h"
#include "FileHelper.h"
#include "FolderSwap.h"
#include "file_test_util.h"
#include "pdata_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QMap>

#include <memory>

using namespace orv::test;

namespace {
// Every file below the folder with its bytes, by relative path.
QMap<QString, QByteArray> contentOf(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

const QMap<QString, QByteArray> kOriginal{
    {"paint_as.dat", "paint-v1"}, {"info", "info-v1"}, {"layers/L1", "layer-v1"}, {"photos/p.png", "photo"}};

class RestorePointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldRoot = orv::paths::getWorkRootPath();
        root = freshDir("restore-root");
        orv::paths::setWorkRootPath(root);
        draftDir = root + "/drafts/OrvinaPRO_0123456789abcdef0123456789abcdef";
        resetDraft();
        entity.folderPath = draftDir;
        entity.exportInfo.set_paintver(49);
    }

    void TearDown() override { orv::paths::setWorkRootPath(m_oldRoot); }

    void resetDraft()
    {
        FileHelper::deletePath(draftDir);
        for (auto it = kOriginal.begin(); it != kOriginal.end(); ++it) {
            QDir().mkpath(QFileInfo(draftDir + '/' + it.key()).absolutePath());
            writeFile(draftDir + '/' + it.key(), it.value());
        }
    }

    // The draft as the user changed it after the restore point was made.
    void editDraft()
    {
        writeFile(draftDir + "/paint_as.dat", "paint-v2, longer");
        writeFile(draftDir + "/layers/L2", "layer-new");
        QFile::remove(draftDir + "/photos/p.png");
    }

    void fillAutoSaveRecord()
    {
        *entity.autoDrawData.add_allactions() = layerEdit("a");
        *entity.autoDrawData.add_redoundoactions() = layerEdit("b");
        entity.autoDrawData.mutable_afundoredo4reopen()->set_actionindex(3);
        (*entity.autoBrushData.mutable_brushinfos())["pen"] = brushNamed("pen");
    }

    QString root;
    QString draftDir;
    FolderSwapProbe probe;
    DraftEntity entity;
    DraftRestorePoint point;

private:
    QString m_oldRoot;
};

TEST_F(RestorePointTest, CreateCopiesTheDraftFolderAndRecordsItsSize)
{
    ASSERT_TRUE(point.create(&entity));
    EXPECT_EQ(point.copyPath, root + "/cache2/restorepoint/restore_point");
    EXPECT_EQ(contentOf(point.copyPath), kOriginal);
    EXPECT_EQ(point.recordedSize, FileHelper::pathBytes(draftDir));
    EXPECT_EQ(point.infoPaintVer, 49);
    ASSERT_TRUE(point.infoCopy);
    EXPECT_EQ(point.infoCopy->paintver(), 49);
    EXPECT_TRUE(point.isIntact());
}

TEST_F(RestorePointTest, CreateWithoutADraftFolderFailsAndLeavesNoRecord)
{
    entity.folderPath.clear();
    EXPECT_FALSE(point.create(&entity));
    EXPECT_FALSE(point.valid);
    EXPECT_TRUE(point.copyPath.isEmpty());
    EXPECT_FALSE(point.infoCopy);
    EXPECT_FALSE(point.isIntact());
}

TEST_F(RestorePointTest, AnyChangeBelowTheCopyMakesItNotIntact)
{
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> changes{
        {"file grows", [](const QString& copy) { writeFile(copy + "/layers/L1", "layer-v1+"); }},
        {"file removed", [](const QString& copy) { QFile::remove(copy + "/photos/p.png"); }},
        {"file added", [](const QString& copy) { writeFile(copy + "/layers/L9", "x"); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        resetDraft();
        ASSERT_TRUE(point.create(&entity));
        ASSERT_TRUE(point.isIntact());
        change(point.copyPath);
        EXPECT_FALSE(point.isIntact());
        // A restore point that is not intact is never put back.
        editDraft();
        EXPECT_FALSE(point.restore(&entity, probe));
        EXPECT_EQ(readFile(draftDir + "/layers/L2"), "layer-new");
    }
}

TEST_F(RestorePointTest, RestoringARecentDraftReplacesTheFolderAndLeavesTheRecordsAlone)
{
    ASSERT_TRUE(point.create(&entity));
    editDraft();
    fillAutoSaveRecord();
    EXPECT_FALSE(point.restore(&entity, probe));
    EXPECT_EQ(contentOf(draftDir), kOriginal);
    EXPECT_FALSE(QFileInfo::exists(point.copyPath));
    EXPECT_EQ(entity.autoDrawData.allactions_size(), 1);
    EXPECT_EQ(entity.autoDrawData.redoundoactions_size(), 1);
    EXPECT_TRUE(entity.autoDrawData.has_afundoredo4reopen());
    EXPECT_EQ(entity.autoBrushData.brushinfos_size(), 1);
    // The copy became the draft folder: removing only forgets the record.
    EXPECT_TRUE(point.remove(true));
    EXPECT_TRUE(point.copyPath.isEmpty());
    EXPECT_EQ(contentOf(draftDir), kOriginal);
}

TEST_F(RestorePointTest, RestoringAnOldAutoSavedDraftEmptiesTheAutoSaveLists)
{
    struct Case {
        const char* name;
        int paintVer;
        bool autoSave;
        bool result;
    };
    for (const Case& c : {Case{"old, auto-saved", 46, true, true}, Case{"old, saved", 46, false, false},
                          Case{"new, auto-saved", 47, true, false}}) {
        SCOPED_TRACE(c.name);
        resetDraft();
        entity.exportInfo.set_paintver(c.paintVer);
        entity.exportInfo.set_isautosave(c.autoSave);
        ASSERT_TRUE(point.create(&entity));
        editDraft();
        fillAutoSaveRecord();
        EXPECT_EQ(point.restore(&entity, probe), c.result);
        EXPECT_EQ(contentOf(draftDir), kOriginal);
        const bool emptied = c.result;
        EXPECT_EQ(entity.autoDrawData.allactions_size(), emptied ? 0 : 1);
        EXPECT_EQ(entity.autoDrawData.redoundoactions_size(), emptied ? 0 : 1);
        EXPECT_EQ(entity.autoDrawData.has_afundoredo4reopen(), !emptied);
        EXPECT_EQ(entity.autoBrushData.brushinfos_size(), emptied ? 0 : 1);
        if (emptied)
            EXPECT_FALSE(point.infoCopy->isautosave());
        entity.autoDrawData.Clear();
        entity.autoBrushData.Clear();
    }
}

TEST_F(RestorePointTest, RemovingWithoutACopyPathChangesNothing)
{
    point.recordedSize = 12;
    EXPECT_FALSE(point.remove(true));
    EXPECT_EQ(point.recordedSize, 12);

    point.reset();
    ASSERT_TRUE(point.create(&entity));
    const QString copy = point.copyPath;
    EXPECT_TRUE(point.remove(false));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(point.copyPath, copy);
    EXPECT_TRUE(point.remove(true));
    EXPECT_FALSE(point.valid);
    EXPECT_TRUE(point.copyPath.isEmpty());
}

TEST_F(RestorePointTest, ANewRestorePointOverwritesTheOldCopy)
{
    ASSERT_TRUE(point.create(&entity));
    writeFile(point.copyPath + "/stale", "from the old copy");
    editDraft();
    ASSERT_TRUE(point.create(&entity));
    EXPECT_FALSE(QFileInfo::exists(point.copyPath + "/stale"));
    EXPECT_EQ(contentOf(point.copyPath), contentOf(draftDir));
    EXPECT_TRUE(point.isIntact());
}

// Each step of the swap failing, or the process dying before it: the draft
// is afterwards at its place, old or restored, once the next view's IO
// thread has settled the swap folder.
TEST_F(RestorePointTest, ASwapThatBreaksOffNeverLosesTheDraft)
{
    using Step = FolderSwapStep;
    using Fault = FolderSwapFault;
    enum Outcome { Edited, Restored };
    struct Case {
        const char* name;
        QMap<Step, Fault> faults;
        bool result;
        bool draftInPlaceAtOnce;
        Outcome outcome;
    };
    const std::vector<Case> cases{
        {"note cannot be written", {{Step::WriteNote, Fault::Fail}}, false, true, Edited},
        {"dies before the note", {{Step::WriteNote, Fault::Die}}, false, true, Edited},
        {"draft cannot be moved aside", {{Step::MoveTargetAside, Fault::Fail}}, false, true, Edited},
        {"dies before moving the draft", {{Step::MoveTargetAside, Fault::Die}}, false, true, Edited},
        {"copy cannot move in", {{Step::MoveSourceIn, Fault::Fail}}, false, true, Edited},
        {"dies with the draft moved aside", {{Step::MoveSourceIn, Fault::Die}}, false, false, Edited},
        {"neither move works",
         {{Step::MoveSourceIn, Fault::Fail}, {Step::MoveTargetBack, Fault::Fail}},
         false,
         false,
         Edited},
        {"dies before moving back",
         {{Step::MoveSourceIn, Fault::Fail}, {Step::MoveTargetBack, Fault::Die}},
         false,
         false,
         Edited},
        {"old draft cannot be deleted", {{Step::DeleteOld, Fault::Fail}}, true, true, Restored},
        {"dies before deleting the old draft", {{Step::DeleteOld, Fault::Die}}, true, true, Restored},
    };
    const QString swapFolder = DraftRestorePoint::folder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDraft();
        // An old auto-saved draft: a finished restore answers true.
        entity.exportInfo.set_paintver(46);
        entity.exportInfo.set_isautosave(true);
        ASSERT_TRUE(point.create(&entity));
        editDraft();
        const QMap<QString, QByteArray> edited = contentOf(draftDir);
        probe = [&c](Step step) { return c.faults.value(step, Fault::None); };

        EXPECT_EQ(point.restore(&entity, probe), c.result);
        EXPECT_EQ(QFileInfo(draftDir).isDir(), c.draftInPlaceAtOnce);

        // What the next view's IO thread runs first puts a stranded draft back.
        recoverFolderSwaps(swapFolder);
        EXPECT_EQ(contentOf(draftDir), c.outcome == Edited ? edited : kOriginal);
        // Nothing is left parked, and no note without its folder.
        EXPECT_TRUE(QDir(swapFolder).entryList({"swap_*"}, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST(FolderSwapRecovery, AParkedDraftWhoseTargetReappearedIsKept)
{
    const QString folder = freshDir("swap-kept");
    const QString target = folder + "/draft";
    const QString source = folder + "/copy";
    QDir().mkpath(source);
    QDir().mkpath(target);
    writeFile(target + "/paint_as.dat", "the real draft");
    writeFile(source + "/paint_as.dat", "copy");
    ASSERT_FALSE(replaceFolder(source, target, [](FolderSwapStep step) {
        return step == FolderSwapStep::MoveSourceIn ? FolderSwapFault::Die : FolderSwapFault::None;
    }));
    // Something made a new folder at the draft's place meanwhile.
    QDir().mkpath(target);
    EXPECT_EQ(recoverFolderSwaps(folder), 0);
    const QStringList parked = QDir(folder).entryList({"swap_*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(parked.size(), 1);
    EXPECT_EQ(readFile(folder + '/' + parked.first() + "/paint_as.dat"), "the real draft");
}

TEST(FolderSwapRecovery, RefusesWhatIsNotTwoFolders)
{
    const QString folder = freshDir("swap-args");
    QDir().mkpath(folder + "/dir");
    writeFile(folder + "/file", "x");
    EXPECT_FALSE(replaceFolder(folder + "/dir", folder + "/file"));
    EXPECT_FALSE(replaceFolder(folder + "/file", folder + "/dir"));
    EXPECT_FALSE(replaceFolder(folder + "/missing", folder + "/dir"));
    EXPECT_TRUE(QFileInfo(folder + "/dir").isDir());
    EXPECT_EQ(readFile(folder + "/file"), "x");
}
} // namespace
