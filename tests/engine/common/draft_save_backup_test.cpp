// The files of a draft kept aside across a full save: put back file for file
// when the save fails, dropped when it went through, and put back when the
// draft opens next after a save the process did not live to finish.
#include "DraftSaveBackup.h"
#include "EnginePaths.h"
#include "FileHelper.h"
#include "file_test_util.h"
#include "pdata_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QMap>

using namespace orv::test;

namespace {
// Every file below the folder with its bytes, by relative path.
QMap<QString, QByteArray> backedUpFilesOf(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

const QMap<QString, QByteArray> kDraftBeforeSave{{"info", "info-v1"},           {"paint_as.dat", "paint-v1"},
                                                 {"pdata.dat", "pdata"},        {"cover", "cover-v1"},
                                                 {"layers/L1", "layer1-v1"},    {"layers/L2", "layer2-v1"},
                                                 {"layers/L2_m", "mask2-v1"},   {"photos/p.png", "photo"}};

class DraftSaveBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldRoot = orv::paths::getWorkRootPath();
        root = freshDir("save-backup-root");
        orv::paths::setWorkRootPath(root);
        draftDir = root + "/drafts/OrvinaPRO_00112233445566778899aabbccddeeff";
        for (auto it = kDraftBeforeSave.begin(); it != kDraftBeforeSave.end(); ++it) {
            QDir().mkpath(QFileInfo(draftDir + '/' + it.key()).absolutePath());
            writeFile(draftDir + '/' + it.key(), it.value());
        }
    }
    void TearDown() override { orv::paths::setWorkRootPath(m_oldRoot); }

    // What a full save does to the folder: every file it writes lands by a
    // move over the old one; it adds a layer and deletes another.
    void saveOverTheDraft()
    {
        auto replace = [this](const QString& name, const QByteArray& bytes) {
            const QString target = draftDir + '/' + name;
            ASSERT_TRUE(writeFile(target + "_tmp", bytes));
            ASSERT_TRUE(FileHelper::rename(target + "_tmp", target));
        };
        replace("info", "info-v2");
        replace("paint_as.dat", "paint-v2");
        replace("personal.dat", "personal-v2");
        replace("layers/L1", "layer1-v2");
        replace("layers/L3", "layer3-v2");
        ASSERT_TRUE(QFile::remove(draftDir + "/layers/L2_m"));
        // A write cut short leaves its temporary file.
        ASSERT_TRUE(writeFile(draftDir + "/layers/L2_tmp", "torn"));
    }

    QString backupFolder() const { return DraftSaveBackup::parentFolder() + '/' + QFileInfo(draftDir).fileName(); }

    QString root;
    QString draftDir;

private:
    QString m_oldRoot;
};

TEST_F(DraftSaveBackupTest, AFailedSaveIsPutBackFileForFile)
{
    DraftSaveBackup backup;
    ASSERT_TRUE(backup.take(draftDir));
    saveOverTheDraft();
    ASSERT_NE(backedUpFilesOf(draftDir), kDraftBeforeSave);
    EXPECT_TRUE(backup.putBack());
    EXPECT_EQ(backedUpFilesOf(draftDir), kDraftBeforeSave);
    EXPECT_FALSE(QFileInfo::exists(backupFolder()));
    // Nothing is left to put back at the next opening.
    EXPECT_FALSE(DraftSaveBackup::recoverInterrupted(draftDir));
    EXPECT_EQ(backedUpFilesOf(draftDir), kDraftBeforeSave);
}

TEST_F(DraftSaveBackupTest, ASaveThatWentThroughKeepsItsFiles)
{
    DraftSaveBackup backup;
    ASSERT_TRUE(backup.take(draftDir));
    saveOverTheDraft();
    const QMap<QString, QByteArray> saved = backedUpFilesOf(draftDir);
    backup.drop();
    EXPECT_FALSE(QFileInfo::exists(backupFolder()));
    EXPECT_FALSE(DraftSaveBackup::recoverInterrupted(draftDir));
    EXPECT_EQ(backedUpFilesOf(draftDir), saved);
}

TEST_F(DraftSaveBackupTest, AtOpeningOnlyAWholeBackupIsPutBack)
{
    struct Case {
        const char* name;
        bool whole; // the backup was complete before the save began
        bool putBack;
    };
    for (const Case& c : {Case{"whole", true, true}, Case{"taking it was cut short", false, false}}) {
        SCOPED_TRACE(c.name);
        {
            DraftSaveBackup backup;
            ASSERT_TRUE(backup.take(draftDir));
            // The process ends here: the backup stays.
        }
        if (!c.whole)
            ASSERT_TRUE(QFile::remove(backupFolder() + "/whole"));
        saveOverTheDraft();
        const QMap<QString, QByteArray> saved = backedUpFilesOf(draftDir);
        EXPECT_EQ(DraftSaveBackup::recoverInterrupted(draftDir), c.putBack);
        EXPECT_EQ(backedUpFilesOf(draftDir), c.putBack ? kDraftBeforeSave : saved);
        EXPECT_FALSE(QFileInfo::exists(backupFolder()));
        // Back to the stored draft for the next case.
        FileHelper::deletePath(draftDir);
        for (auto it = kDraftBeforeSave.begin(); it != kDraftBeforeSave.end(); ++it) {
            QDir().mkpath(QFileInfo(draftDir + '/' + it.key()).absolutePath());
            writeFile(draftDir + '/' + it.key(), it.value());
        }
    }
}

TEST_F(DraftSaveBackupTest, WithoutADraftFolderNothingIsKept)
{
    DraftSaveBackup backup;
    EXPECT_FALSE(backup.take(QString()));
    EXPECT_FALSE(backup.putBack());
    EXPECT_FALSE(DraftSaveBackup::recoverInterrupted(QString()));
}

} // namespace
