// The undo history kept with the draft, restored against the undo folder,
// and the pieces of the history bounds that live in the manager: taking the
// oldest step out and forgetting cached undo data of evicted steps.
#include "manager_test_support.h"

#include "ComposeAction.pb.h"
#include "DrawModel.pb.h"
#include "EnginePaths.h"
#include "KeyActionLists.h"
#include "LayerAction.pb.h"
#include "UndoDataFiles.h"
#include "common/FileHelper.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>

namespace {

using orv::test::numbers;

class ReopenTest : public orv::test::UndoHarness {
protected:
    void SetUp() override
    {
        UndoHarness::SetUp();
        // The first number of a session empties the folder on the IO thread;
        // taken here so that the files the tests write stay.
        manager->nextActionNumber();
        drainIo();
    }
    // A step with a data file of size bytes, counted in its cacheSize.
    ActionFragment* step(int size = 10)
    {
        ClearLayerAction clear;
        clear.set_layerid("L1");
        ActionFragment* f = manager->addPackedAction(0, 1, 0, clear, nullptr, false);
        giveFile(f, size);
        return f;
    }
    ActionFragment* notUndoable(int size = 0)
    {
        auto* f = new ActionFragment(nullptr, manager->nextActionNumber(), nullptr);
        manager->addActionFragment(0, f, false, false);
        if (size > 0)
            giveFile(f, size);
        return f;
    }
    // A composed head of count filed directly over the steps before it.
    ActionFragment* head(int32_t count, int size = 4)
    {
        Action h;
        h.set_actiontype(PasteContent);
        h.set_realactioncount(count);
        auto packed = packActionToAny(h, true, {1, 0, 0});
        ActionFragment* f = manager->addAction(0, packed.get(), nullptr, false);
        giveFile(f, size);
        return f;
    }
    void giveFile(ActionFragment* f, int size)
    {
        writeDataFile(f->getDataFileName(), QByteArray(size, 'x'));
        f->cacheSize += size;
    }
    ActionFragmentProtoUndoRedo4Reopen saved()
    {
        ActionFragmentProtoUndoRedo4Reopen record;
        manager->saveUndoRedo4Reopen(0, &record);
        return record;
    }
    // The draft as stored: the record and the still undoable actions.
    DrawData draftWith(const ActionFragmentProtoUndoRedo4Reopen& record)
    {
        DrawData data;
        *data.mutable_afundoredo4reopen() = record;
        data.add_allactions()->set_type_url("type.googleapis.com/Old");
        data.add_redoundoactions()->set_type_url("type.googleapis.com/A");
        data.add_redoundoactions()->set_type_url("type.googleapis.com/B");
        return data;
    }
    // A fresh manager on the same context and folder, as after reopening.
    void reopen()
    {
        drainIo();
        context->actionManager = nullptr;
        saver.reset();
        manager = std::make_unique<ActionManager>(context);
        saver = std::make_unique<AutoSaveManager>(context->ioThread, manager.get(), undoDir);
        context->actionManager = manager.get();
        context->autoSaveManager = saver.get();
        manager->ensureCanvasKey(0);
    }
    std::string listsText(int32_t key = 0) const
    {
        const KeyActionLists* l = manager->listsOf(key);
        return QString("%1 | %2 | %3 | %4").arg(numbers(l->undo), numbers(l->redo), numbers(l->notUndoable))
            .arg(l->visibleCount).toStdString();
    }
    static QStringList typeUrls(const google::protobuf::RepeatedPtrField<google::protobuf::Any>& list)
    {
        QStringList out;
        for (const auto& a : list)
            out << QString::fromStdString(a.type_url()).section('/', -1);
        return out;
    }
};

TEST_F(ReopenTest, RestoresOrdersHiddenFlagsAndActionNumber)
{
    step();                // 2: older than the composed step, visible again
    step(), step();        // 3, 4: members
    head(2);               // 5: head over 3 and 4
    step();                // 6
    notUndoable(6);        // 7
    step();                // 8
    manager->popUndo(0);   // 8 to redo
    int bytes = 0;
    for (const QString& name : QDir(undoDir).entryList(QDir::Files))
        bytes += int(QFileInfo(QDir(undoDir).filePath(name)).size());
    const std::string before = listsText();
    ASSERT_EQ(before, "2 3h 4h 5 6 | 8 | 7 | 4");
    const int32_t number = manager->actionNumber.load();
    DrawData data = draftWith(saved());

    reopen();
    int notices = 0;
    manager->onUndoRedoChanged = [&] { ++notices; };
    manager->restoreUndoRedo4Reopen(0, &data);

    EXPECT_EQ(listsText(), before);
    EXPECT_EQ(manager->actionNumber.load(), number);
    EXPECT_EQ(orv::undo::undoCacheBytes(), bytes);
    EXPECT_EQ(notices, 1);
    // Kept as they were: the draft's actions, and every file.
    EXPECT_EQ(typeUrls(data.redoundoactions()), QStringList({"A", "B"}));
    EXPECT_EQ(QDir(undoDir).entryList(QDir::Files).size(), 7);
    // The rebuilt fragments are the new context's, so they go with it.
    const KeyActionLists* l = manager->listsOf(0);
    for (const ActionFragment* f : l->undo)
        EXPECT_TRUE(context->liveActionFragments.count(const_cast<ActionFragment*>(f)));
    EXPECT_TRUE(manager->canUndo(0));
    EXPECT_TRUE(manager->canRedo(0));
    // A new step numbers after the restored ones.
    EXPECT_EQ(manager->nextActionNumber(), number + 1);
}

TEST_F(ReopenTest, StrayFilesAreDeletedAndTheHistoryKept)
{
    step(), step();
    DrawData data = draftWith(saved());
    writeDataFile("99.dat", "stray");
    writeDataFile("99.1.0.dat", "stray too");
    writeDataFile("notes.txt", "no number");

    reopen();
    manager->restoreUndoRedo4Reopen(0, &data);

    EXPECT_EQ(listsText(), "2 3 |  |  | 2");
    EXPECT_EQ(QDir(undoDir).entryList(QDir::Files), QStringList({"2.dat", "3.dat"}));
    EXPECT_EQ(orv::undo::undoCacheBytes(), 20);
}

// A folder that does not match the recorded sizes gives the history up.
struct MismatchCase {
    const char* name;
    std::function<void(const QDir& folder)> damage;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class ReopenMismatch : public ReopenTest, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(ReopenMismatch, GivesTheHistoryUp)
{
    step(), step(), step();
    manager->popUndo(0);
    DrawData data = draftWith(saved());
    GetParam().damage(QDir(undoDir));

    reopen();
    orv::undo::setUndoCacheBytes(12345);
    manager->restoreUndoRedo4Reopen(0, &data);

    EXPECT_EQ(listsText(), " |  |  | 0");
    EXPECT_FALSE(manager->canUndo(0));
    EXPECT_FALSE(manager->canRedo(0));
    EXPECT_EQ(typeUrls(data.allactions()), QStringList({"Old", "A", "B"}));
    EXPECT_EQ(data.redoundoactions_size(), 0);
    EXPECT_FALSE(QFileInfo::exists(undoDir));
    EXPECT_EQ(orv::undo::undoCacheBytes(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ReopenMismatch,
    ::testing::Values(
        MismatchCase{"FileMissing", [](const QDir& d) { QFile::remove(d.filePath("3.dat")); }},
        MismatchCase{"FileTruncated", [](const QDir& d) { writeFile(d.filePath("4.dat"), "x"); }},
        MismatchCase{"FileInASubfolder", [](const QDir& d) {
            d.mkdir("sub");
            writeFile(d.filePath("sub/1.dat"), "left over");
        }}),
    [](const ::testing::TestParamInfo<MismatchCase>& i) { return i.param.name; });

TEST_F(ReopenTest, DraftSavedWithoutRecordLosesItsUndoFolder)
{
    step();
    DrawData data;
    data.add_redoundoactions()->set_type_url("type.googleapis.com/A");

    reopen();
    orv::undo::setUndoCacheBytes(10);
    manager->restoreUndoRedo4Reopen(0, &data);

    EXPECT_FALSE(QFileInfo::exists(undoDir));
    EXPECT_EQ(orv::undo::undoCacheBytes(), 0);
    EXPECT_EQ(data.redoundoactions_size(), 1); // nothing to give up
    EXPECT_EQ(listsText(), " |  |  | 0");
}

TEST_F(ReopenTest, KeyWithoutListsGivesUpAndSaveWritesNothing)
{
    step();
    ActionFragmentProtoUndoRedo4Reopen none;
    manager->saveUndoRedo4Reopen(5, &none);
    EXPECT_EQ(none.ByteSizeLong(), 0u);

    DrawData data = draftWith(saved());
    reopen();
    manager->restoreUndoRedo4Reopen(5, &data);
    EXPECT_EQ(typeUrls(data.allactions()), QStringList({"Old", "A", "B"}));
    EXPECT_FALSE(QFileInfo::exists(undoDir));
}

TEST_F(ReopenTest, MixedCaseUndoFolderIsFoundAndKept)
{
    orv::paths::setWorkRoot(orv::test::workDir() + "/Undo-MixedCase");
    undoDir = orv::undo::getOrCreateDraftUndoRedoDirPath("OrvinaPRO_AbCdEf");
    saver->setUndoDataDir(undoDir);
    step(), step();
    DrawData data = draftWith(saved());

    reopen();
    manager->restoreUndoRedo4Reopen(0, &data);

    EXPECT_EQ(listsText(), "2 3 |  |  | 2");
    EXPECT_TRUE(QFileInfo(QDir(undoDir).filePath("3.dat")).isFile());
    EXPECT_TRUE(undoDir.contains("OrvinaPRO_AbCdEf"));
}

// A damaged record never reaches the lists, and only the undo root is touched.
TEST_F(ReopenTest, DamagedRecordGivesUpWithoutTouchingOtherFolders)
{
    step();
    ActionFragmentProtoUndoRedo4Reopen record = saved();
    record.mutable_canundoactions(0)->set_cachesize(-5);
    DrawData data = draftWith(record);
    const QString outside = orv::test::workDir() + "/not-undo";
    QDir().mkpath(outside);

    reopen();
    saver->setUndoDataDir(outside);
    manager->restoreUndoRedo4Reopen(0, &data);

    EXPECT_EQ(listsText(), " |  |  | 0");
    EXPECT_EQ(data.redoundoactions_size(), 0);
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(ReopenTest, TakeOldestStepTakesAComposedStepAsOne)
{
    ActionFragment* first = step(3);
    ActionFragment* m1 = step(5);
    ActionFragment* m2 = step(7);
    ActionFragment* h = head(2, 11);
    step();
    KeyActionLists* l = manager->listsOf(0);
    ASSERT_EQ(listsText(), "2 3h 4h 5 6 |  |  | 3");

    EXPECT_EQ(l->takeOldestStep(), first);
    ActionFragment* composed = l->takeOldestStep();
    ASSERT_EQ(composed, h);
    EXPECT_EQ(composed->subActionFragments, std::vector<ActionFragment*>({m1, m2}));
    EXPECT_EQ(composed->cacheSize.load(), 11 + 5 + 7);
    EXPECT_EQ(listsText(), "6 |  |  | 1");
    l->takeOldestStep();
    EXPECT_EQ(l->takeOldestStep(), nullptr);
    EXPECT_EQ(l->visibleCount, 0);
}

// Evicted steps' cached data goes, written or not, so that no entry stays
// that nothing can ever read or evict; a queued write keeps its bytes.
TEST_F(ReopenTest, DroppedPaintDataLeavesTheCacheButNotTheWrite)
{
    auto gate = blockIo();
    ActionFragment* f = step();
    ASSERT_TRUE(saver->saveData_writeAsync(f, dataPath("50.dat"), QByteArray(64, 'a')));
    ASSERT_TRUE(saver->saveData_writeAsync(f, dataPath("51.dat"), QByteArray(32, 'b')));
    saver->dropPaintData({dataPath("50.dat")});
    EXPECT_FALSE(saver->isPaintDataCached(dataPath("50.dat")));
    EXPECT_TRUE(saver->isPaintDataCached(dataPath("51.dat")));
    EXPECT_EQ(saver->cachedBytes(), 32);
    gate->set_value();
    drainIo();
    EXPECT_EQ(QFileInfo(dataPath("50.dat")).size(), 64);
    EXPECT_EQ(saver->cachedEntries(), 1);
}

TEST_F(ReopenTest, DiscardedRedoStepsLeaveTheCache)
{
    auto gate = blockIo();
    ActionFragment* f = step();
    const QString after = dataPath(QString("%1.0.dat").arg(f->number));
    ASSERT_TRUE(saver->saveData_writeAsync(f, after, QByteArray(16, 'c')));
    manager->popUndo(0);
    step(); // discards the redo step
    EXPECT_FALSE(saver->isPaintDataCached(after));
    gate->set_value();
    drainIo();
    EXPECT_FALSE(QFileInfo::exists(after));
}

} // namespace
