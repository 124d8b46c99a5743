#include "ActionFragment.h"
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "EnginePaths.h"
#include "UndoDataFiles.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "test_case_name.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <future>

namespace {

// An IO thread of its own, the counter of a manager without a paint
// context, and a fresh draft folder under a work root of the test.
class UndoDataFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orv::paths::setWorkRoot(orv::test::workDir() + "/undo-files");
        FileHelper::deletePath(orv::paths::undoCacheDir());
        dir = orv::undo::getOrCreateDraftUndoRedoDirPath("draft1");
        io = new TaskQueueThread("test-io");
        saver = std::make_unique<AutoSaveManager>(io, &actions, dir);
        orv::undo::setUndoCacheBytes(0);
    }
    void TearDown() override
    {
        if (!ioCleared)
            drain();
        io->stop();
    }
    // Waits until every job posted so far has run.
    void drain()
    {
        std::promise<void> done;
        io->post([&done] { done.set_value(); });
        done.get_future().wait();
    }
    // Holds the IO thread until the returned promise is set.
    std::shared_ptr<std::promise<void>> blockIo()
    {
        auto gate = std::make_shared<std::promise<void>>();
        std::shared_future<void> opened = gate->get_future().share();
        io->post([opened] { opened.wait(); });
        return gate;
    }
    QString path(const QString& name) const { return QDir(dir).filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    ActionManager actions{nullptr};
    TaskQueueThread* io = nullptr;
    std::unique_ptr<AutoSaveManager> saver;
    QString dir;
    bool ioCleared = false; // the IO thread takes no more jobs
};

struct DraftIdCase {
    const char* name;
    const char* id;
    bool accepted;
};

class DraftUndoFolder : public ::testing::TestWithParam<DraftIdCase> {};

TEST_P(DraftUndoFolder, OnlyPlainNamesGetAFolder)
{
    orv::paths::setWorkRoot(orv::test::workDir() + "/undo-ids");
    const QString folder = orv::undo::getDraftUndoRedoDirPath(QString::fromUtf8(GetParam().id));
    if (!GetParam().accepted) {
        EXPECT_TRUE(folder.isEmpty());
        return;
    }
    EXPECT_EQ(QFileInfo(folder).absolutePath(), orv::paths::undoCacheDir());
    EXPECT_TRUE(orv::undo::isDraftUndoDir(folder));
}

INSTANTIATE_TEST_SUITE_P(Ids, DraftUndoFolder,
                         ::testing::Values(DraftIdCase{"plain", "d_20240101_1", true},
                                           DraftIdCase{"empty", "", false},
                                           DraftIdCase{"dot_dot", "..", false},
                                           DraftIdCase{"climbs", "../drafts", false},
                                           DraftIdCase{"nested", "a/b", false},
                                           DraftIdCase{"backslash", "a\\b", false},
                                           DraftIdCase{"absolute", "/tmp", false}),
                         orv::test::CaseName());

TEST_F(UndoDataFilesTest, RunnableJobsAreCountedUntilTheyEnd)
{
    auto gate = blockIo();
    bool ran = false;
    ASSERT_TRUE(saver->executeRunnable([&ran] { ran = true; }));
    EXPECT_EQ(actions.unSavedActionCount->load(), 1);
    gate->set_value();
    drain();
    EXPECT_TRUE(ran);
    EXPECT_EQ(actions.unSavedActionCount->load(), 0);

    saver->stop();
    EXPECT_FALSE(saver->executeRunnable([&ran] { ran = false; }));
    drain();
    EXPECT_TRUE(ran);
    EXPECT_EQ(actions.unSavedActionCount->load(), 0);
}

TEST_F(UndoDataFilesTest, AJobDroppedUnrunStillEndsItsCount)
{
    auto gate = blockIo();
    saver->executeRunnable([] {});
    saver->executeRunnable([] {});
    EXPECT_EQ(actions.unSavedActionCount->load(), 2);
    io->stopAcceptNewAndClear();
    ioCleared = true;
    EXPECT_EQ(actions.unSavedActionCount->load(), 0);
    gate->set_value();
}

TEST_F(UndoDataFilesTest, ReadingWhileTheWriteIsPendingGetsTheBytes)
{
    ActionFragment fragment(nullptr, 4, nullptr);
    const QByteArray pixels(4096, '\x5a');
    auto gate = blockIo();
    ASSERT_TRUE(saver->saveData_writeAsync(&fragment, path("4.dat"), pixels));
    EXPECT_FALSE(QFileInfo::exists(path("4.dat")));
    EXPECT_TRUE(saver->isPaintDataCachedOrMissing(path("4.dat")));
    const AutoSaveManager::PaintData early = saver->getPaintData(path("4.DAT"));
    ASSERT_TRUE(early.ok);
    EXPECT_EQ(early.bytes, pixels);

    gate->set_value();
    drain();
    EXPECT_EQ(FileHelper::readAll(path("4.dat")), pixels);
    EXPECT_EQ(fragment.cacheSize.load(), 4096);
    EXPECT_EQ(orv::undo::undoCacheBytes(), 4096);
    EXPECT_TRUE(saver->isPaintDataCached(path("4.dat"))); // the early read left it for its write
    EXPECT_EQ(saver->getPaintData(path("4.dat")).bytes, pixels);
    EXPECT_FALSE(saver->isPaintDataCached(path("4.dat"))); // written: the hit took it
}

TEST_F(UndoDataFilesTest, TheFirstBufferForAPathWins)
{
    ASSERT_TRUE(saver->saveData_writeAsync(nullptr, path("5.dat"), QByteArray(8, 'a')));
    EXPECT_FALSE(saver->saveData_writeAsync(nullptr, path("5.DAT"), QByteArray(8, 'b')));
    drain();
    EXPECT_EQ(FileHelper::readAll(path("5.dat")), QByteArray(8, 'a'));
}

TEST_F(UndoDataFilesTest, AnExistingFileIsNeverOverwritten)
{
    writeFile("6.dat", "old");
    ActionFragment fragment(nullptr, 6, nullptr);
    ASSERT_TRUE(saver->saveData_writeAsync(&fragment, path("6.dat"), "new!"));
    drain();
    EXPECT_EQ(FileHelper::readAll(path("6.dat")), "old");
    EXPECT_EQ(fragment.cacheSize.load(), 0);
}

TEST_F(UndoDataFilesTest, MissingDataIsAnErrorNotEmptySuccess)
{
    const AutoSaveManager::PaintData missing = saver->getPaintData(path("9.dat"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains("9.dat"));
    writeFile("10.dat", "");
    EXPECT_FALSE(saver->getPaintData(path("10.dat")).ok);
}

TEST_F(UndoDataFilesTest, AFileOnDiskIsLoadedIntoTheCache)
{
    writeFile("11.dat", "pixels");
    EXPECT_FALSE(saver->isPaintDataCachedOrMissing(path("11.dat")));
    ASSERT_TRUE(saver->loadPaintDataFromFileAndCacheIt(path("11.dat")));
    EXPECT_TRUE(saver->isPaintDataCached(path("11.dat")));
    QFile::remove(path("11.dat"));
    EXPECT_EQ(saver->getPaintData(path("11.dat")).bytes, "pixels");
    EXPECT_FALSE(saver->loadPaintDataFromFileAndCacheIt(path("12.dat")));
}

TEST_F(UndoDataFilesTest, UnwrittenEntriesOutliveTheCacheLimits)
{
    auto gate = blockIo();
    for (int i = 1; i <= AutoSaveManager::maxCacheEntries + 8; ++i)
        ASSERT_TRUE(saver->saveData_writeAsync(nullptr, path(QString("%1.dat").arg(i)), QByteArray(4, char(i))));
    EXPECT_TRUE(saver->isPaintDataCached(path("1.dat")));
    gate->set_value();
    drain();
    EXPECT_FALSE(saver->isPaintDataCached(path("1.dat")));
    EXPECT_TRUE(saver->isPaintDataCached(path(QString("%1.dat").arg(AutoSaveManager::maxCacheEntries + 8))));
    EXPECT_EQ(saver->getPaintData(path("1.dat")).bytes, QByteArray(4, char(1))); // from the file
}

TEST_F(UndoDataFilesTest, DeletingAFragmentRemovesAllItsFilesAndSubs)
{
    ActionFragment head(nullptr, 20, nullptr);
    ActionFragment member(nullptr, 19, nullptr);
    member.genPreDataFileNames(2);
    member.genAfterDataFileNames(2);
    head.subActionFragments.push_back(&member);
    const QStringList owned = {"20.dat", "20.0.dat", "19.0.dat", "19.1.dat", "19.0.0.dat", "19.1.0.dat"};
    for (const QString& name : owned)
        writeFile(name, QByteArray(10, 'x'));
    writeFile("19.2.dat", "kept"); // beyond preDataCount
    writeFile("2.dat", "kept");
    orv::undo::setUndoCacheBytes(100);

    EXPECT_EQ(orv::undo::deleteFragmentDataFiles(dir, head), 60);
    EXPECT_EQ(orv::undo::undoCacheBytes(), 40);
    for (const QString& name : owned)
        EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path("19.2.dat")));
    EXPECT_TRUE(QFileInfo::exists(path("2.dat")));
    EXPECT_EQ(orv::undo::deleteFragmentDataFiles(dir, head), 0); // all gone: nothing to do
}

TEST_F(UndoDataFilesTest, DeletingTheDraftFolderZeroesTheCount)
{
    writeFile("1.dat", "abc");
    orv::undo::setUndoCacheBytes(3);
    orv::undo::deleteDraftUndoRedoDir("draft1");
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_EQ(orv::undo::undoCacheBytes(), 0);
}

} // namespace
