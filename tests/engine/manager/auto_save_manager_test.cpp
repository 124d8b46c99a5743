#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "DrawInfo.h"
#include "EnginePaths.h"
#include "UndoDataFiles.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "draftlayers/SaveDraftLayersDataUtil.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

namespace {

// A manager on an IO thread of its own, with a fresh undo folder and view
// hooks that record what the record job did.
class AutoSaveManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orv::paths::setWorkRoot(orv::test::workDir() + "/auto-save");
        FileHelper::deletePath(orv::paths::undoCacheDir());
        dir = orv::undo::getOrCreateDraftUndoRedoDirPath("Draft_AutoSave");
        io = new TaskQueueThread("test-io");
        saver = std::make_unique<AutoSaveManager>(io, &actions, dir);
        orv::undo::setUndoCacheBytes(0);

        AutoSaveManager::ViewHooks hooks;
        hooks.isCurrentView = [this] { return current.load(); };
        hooks.saveRecords = [this](SaveStorageData* snapshot) {
            std::lock_guard<std::mutex> lock(seenMutex);
            saved.push_back(snapshot->draftModifiedAt);
            const int result = results.empty() ? 0 : results.front();
            if (!results.empty())
                results.erase(results.begin());
            if (result != 0)
                snapshot->sqlIoError = true;
            return result;
        };
        hooks.showAlert = [this](const QString& message) {
            std::lock_guard<std::mutex> lock(seenMutex);
            alerts << message;
        };
        hooks.touchParentFolders = [this] { ++touched; };
        saver->setViewHooks(hooks);
    }
    void TearDown() override
    {
        drain();
        saver.reset();
        io->stop();
    }
    // Waits until every job posted so far has run.
    void drain()
    {
        std::promise<void> done;
        io->post([&done] { done.set_value(); });
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
    // Holds the IO thread until the returned promise is set.
    std::shared_ptr<std::promise<void>> blockIo()
    {
        auto gate = std::make_shared<std::promise<void>>();
        std::shared_future<void> opened = gate->get_future().share();
        io->post([opened] { opened.wait(); });
        return gate;
    }
    static SaveStorageData* snapshot(int64_t mark)
    {
        auto* s = new SaveStorageData;
        s->draftModifiedAt = mark;
        return s;
    }
    QString path(const QString& name) const { return QDir(dir).filePath(name); }
    QString name(int i) const { return path(QString("%1.dat").arg(i)); }
    void writeFile(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Stores and writes count small blocks, each under its own name.
    void storeWritten(int from, int count)
    {
        for (int i = from; i < from + count; ++i)
            ASSERT_TRUE(saver->saveData_writeAsync(nullptr, name(i), QByteArray(4, char(i))));
        drain();
    }

    ActionManager actions{nullptr};
    TaskQueueThread* io = nullptr;
    std::unique_ptr<AutoSaveManager> saver;
    QString dir;

    std::atomic<bool> current{true};
    std::mutex seenMutex;
    std::vector<int64_t> saved;
    std::vector<int> results; // what the record writes answer, in turn; 0 after
    QStringList alerts;
    std::atomic<int> touched{0};
};

TEST_F(AutoSaveManagerTest, OnlyTheNewestSnapshotIsWritten)
{
    auto gate = blockIo();
    saver->requestAutoSave(snapshot(1));
    saver->requestAutoSave(snapshot(2));
    gate->set_value();
    drain();
    EXPECT_EQ(saved, std::vector<int64_t>{2});
    EXPECT_FALSE(saver->hasPendingAutoSave());
    EXPECT_EQ(touched.load(), 1); // the second job found nothing and did nothing
    EXPECT_TRUE(alerts.isEmpty());
}

struct RecordWriteCase {
    const char* name;
    std::vector<int> results;
    int attempts;
    bool alerted;
};

class RecordWrites : public AutoSaveManagerTest, public ::testing::WithParamInterface<RecordWriteCase> {};

TEST_P(RecordWrites, OneRetryThenTheAlert)
{
    results = GetParam().results;
    saver->requestAutoSave(snapshot(7));
    drain();
    EXPECT_EQ(int(saved.size()), GetParam().attempts);
    ASSERT_EQ(alerts.size(), GetParam().alerted ? 1 : 0);
    if (GetParam().alerted) {
        EXPECT_EQ(alerts.front(),
                  QString::fromUtf8("自动保存数据写入草稿文件失败! errorCode=6 请尝试手动保存并联系官方解决!"));
    }
    EXPECT_EQ(touched.load(), 1); // whatever the save returned
    EXPECT_FALSE(saver->hasPendingAutoSave());
}

INSTANTIATE_TEST_SUITE_P(Results, RecordWrites,
                         ::testing::Values(RecordWriteCase{"first_ok", {0}, 1, false},
                                           RecordWriteCase{"retry_ok", {3, 0}, 2, false},
                                           RecordWriteCase{"both_fail", {3, 6}, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoSaveManagerTest, AViewNoLongerCurrentLeavesTheSnapshotPending)
{
    current = false;
    saver->requestAutoSave(snapshot(3));
    drain();
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(saver->hasPendingAutoSave());
    current = true;
    saver->requestAutoSave(snapshot(4));
    drain();
    EXPECT_EQ(saved, std::vector<int64_t>{4});
}

TEST_F(AutoSaveManagerTest, StoppedRefusesSnapshotsFunctionsBlocksAndTheLayerPass)
{
    saver->stop();
    saver->requestAutoSave(snapshot(5));
    EXPECT_FALSE(saver->hasPendingAutoSave());
    bool ran = false;
    EXPECT_FALSE(saver->executeRunnable([&ran] { ran = true; }));
    EXPECT_EQ(actions.unSavedActionCount->load(), 0);
    EXPECT_FALSE(saver->saveData_writeAsync(nullptr, name(1), "pixels"));
    drain();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(QFileInfo::exists(name(1)));
}

TEST_F(AutoSaveManagerTest, TheLayerPassIsCancelledByTheStopFlag)
{
    EXPECT_EQ(saver->saveLayerData().toSave, 0); // no layer pass installed: nothing to do
    AutoSaveManager::ViewHooks hooks;
    std::vector<int> cancelSeen;
    hooks.layerPass = [&cancelSeen](const std::atomic<int>* cancel) {
        cancelSeen.push_back(cancel->load());
        SaveLayerDataResult result;
        result.toSave = 1;
        result.incomplete = cancel->load() != 0;
        return result;
    };
    saver->setViewHooks(hooks);
    EXPECT_FALSE(saver->saveLayerData().incomplete);
    saver->stop();
    EXPECT_TRUE(saver->saveLayerData().incomplete);
    EXPECT_EQ(cancelSeen, (std::vector<int>{0, 1}));
}

// The undo folder carries capitals; the file must be written under the
// name asked for, the key still matching any case.
TEST_F(AutoSaveManagerTest, FilesKeepTheirCaseAndKeysIgnoreIt)
{
    ASSERT_NE(dir, dir.toLower());
    const QString mixed = path("Step7.Pre.DAT");
    ASSERT_TRUE(saver->saveData_writeAsync(nullptr, mixed, "abc"));
    EXPECT_FALSE(saver->saveData_writeAsync(nullptr, mixed.toUpper(), "xyz"));
    drain();
    EXPECT_EQ(FileHelper::readAll(mixed), "abc");
    EXPECT_FALSE(QFileInfo::exists(mixed.toLower()));
    EXPECT_TRUE(saver->isPaintDataCached(mixed.toLower()));
    EXPECT_EQ(saver->getPaintData(mixed).bytes, "abc");
    EXPECT_FALSE(saver->isPaintDataCachedOrMissing(mixed)); // on disk, taken from the cache
}

// A read that takes a block before its write job ran: the job still writes
// the bytes it was given, and the block stays until it is on disk.
TEST_F(AutoSaveManagerTest, AHitBeforeTheWriteSharesNoBufferAndLosesNoFile)
{
    const QByteArray pixels(1 << 16, '\x3c');
    auto gate = blockIo();
    ASSERT_TRUE(saver->saveData_writeAsync(nullptr, name(4), pixels));
    {
        AutoSaveManager::PaintData taken = saver->getPaintData(name(4));
        ASSERT_TRUE(taken.ok);
        taken.bytes.fill('\0'); // the reader scribbles over its block and drops it
    }
    EXPECT_EQ(saver->getPaintData(name(4)).bytes, pixels); // no file yet: still cached
    gate->set_value();
    drain();
    EXPECT_EQ(FileHelper::readAll(name(4)), pixels);
    EXPECT_EQ(orv::undo::undoCacheBytes(), pixels.size());
}

TEST_F(AutoSaveManagerTest, AWrittenHitLeavesTheCacheAndTheNextReadUsesTheFile)
{
    storeWritten(1, 1);
    EXPECT_EQ(saver->cachedBytes(), 4);
    EXPECT_EQ(saver->getPaintData(name(1)).bytes, QByteArray(4, char(1)));
    EXPECT_FALSE(saver->isPaintDataCached(name(1)));
    EXPECT_EQ(saver->cachedBytes(), 0);
    EXPECT_EQ(saver->getPaintData(name(1)).bytes, QByteArray(4, char(1)));
}

// Undo, redo, undo of one step: the block comes back for a file that is
// already there. It must count as written, or it holds eviction up.
TEST_F(AutoSaveManagerTest, ABlockStoredAgainForAnExistingFileIsEvictable)
{
    storeWritten(1, 1);
    ASSERT_TRUE(saver->getPaintData(name(1)).ok);
    ASSERT_TRUE(saver->saveData_writeAsync(nullptr, name(1), QByteArray(4, char(1))));
    drain();
    EXPECT_EQ(orv::undo::undoCacheBytes(), 4); // counted once
    storeWritten(2, AutoSaveManager::maxCacheEntries);
    EXPECT_FALSE(saver->isPaintDataCached(name(1)));
    EXPECT_EQ(saver->cachedEntries(), AutoSaveManager::maxCacheEntries);
}

TEST_F(AutoSaveManagerTest, TheOldestWrittenEntryIsEvictedPastTwentyEntries)
{
    storeWritten(1, AutoSaveManager::maxCacheEntries);
    EXPECT_EQ(saver->cachedEntries(), AutoSaveManager::maxCacheEntries);
    storeWritten(21, 1);
    EXPECT_FALSE(saver->isPaintDataCached(name(1)));
    EXPECT_TRUE(saver->isPaintDataCached(name(2)));
    EXPECT_EQ(saver->cachedEntries(), AutoSaveManager::maxCacheEntries);
    EXPECT_EQ(saver->cachedBytes(), 4 * AutoSaveManager::maxCacheEntries);
}

// A write that fails leaves the block as the only copy: it must neither be
// marked written nor evicted, and reads still find it.
TEST_F(AutoSaveManagerTest, AFailedWriteKeepsTheBlockInMemory)
{
    const QString unwritable = path(QString(300, 'x') + ".dat"); // longer than any file name may be
    ASSERT_TRUE(saver->saveData_writeAsync(nullptr, unwritable, "only copy"));
    drain();
    EXPECT_FALSE(QFileInfo::exists(unwritable));
    storeWritten(2, AutoSaveManager::maxCacheEntries + 4);
    EXPECT_TRUE(saver->isPaintDataCached(unwritable));
    EXPECT_EQ(saver->cachedEntries(), AutoSaveManager::maxCacheEntries); // the written ones were trimmed around it
    EXPECT_EQ(saver->getPaintData(unwritable).bytes, "only copy");
    EXPECT_EQ(orv::undo::undoCacheBytes(), 4 * (AutoSaveManager::maxCacheEntries + 4));
}

TEST_F(AutoSaveManagerTest, PreloadingNeverEvicts)
{
    storeWritten(1, AutoSaveManager::maxCacheEntries);
    for (int i = 100; i < 105; ++i) {
        writeFile(name(i), QByteArray(8, char(i)));
        EXPECT_FALSE(saver->isPaintDataCachedOrMissing(name(i)));
        ASSERT_TRUE(saver->loadPaintDataFromFileAndCacheIt(name(i)));
    }
    EXPECT_EQ(saver->cachedEntries(), AutoSaveManager::maxCacheEntries + 5);
    EXPECT_TRUE(saver->isPaintDataCached(name(1)));
    ASSERT_TRUE(saver->loadPaintDataFromFileAndCacheIt(name(1))); // already cached: nothing added
    EXPECT_EQ(saver->cachedEntries(), AutoSaveManager::maxCacheEntries + 5);
    EXPECT_TRUE(saver->isPaintDataCachedOrMissing(name(999))); // no file
}

} // namespace
