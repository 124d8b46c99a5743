#include "HistoryRestore.h"

#include "ComposeHead.h"
#include "DrawModel.pb.h"
#include "HistoryRecord.h"
#include "LayerAction.pb.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

using orv::action::CanvasHistory;
using orv::action::HistoryEntry;
using orv::action::RestoreResult;
using Outcome = orv::action::RestoreResult::Outcome;

namespace {

// "5h 6h 7": entry numbers in list order, "h" after a hidden one.
std::string dump(const std::deque<HistoryEntry>& list)
{
    std::string out;
    for (const HistoryEntry& e : list)
        out += (out.empty() ? "" : " ") + std::to_string(e.number) + (e.hidden ? "h" : "");
    return out;
}

class HistoryRestore : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        draftDir = QDir(orv::test::workDir()).filePath(QString::fromUtf8(info->name()));
        cacheDir = draftDir + QStringLiteral("/undo");
        ASSERT_TRUE(QDir().mkpath(cacheDir));
        addRedoUndoAction("kept-edit");
    }

    void writeFile(const QString& relative, int bytes)
    {
        const QString path = QDir(cacheDir).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }

    bool cacheHas(const QString& name) const { return QFileInfo::exists(QDir(cacheDir).filePath(name)); }

    void addRedoUndoAction(const std::string& layerId)
    {
        AddLayerAction add;
        add.set_layerid(layerId);
        draft.add_redoundoactions()->PackFrom(add);
    }

    // A stored entry: a wrapped layer edit, or a composed-edit head with
    // members when headOf is above 0.
    ActionFragmentProto* add(google::protobuf::RepeatedPtrField<ActionFragmentProto>* list,
                             int32_t number, int64_t cacheSize = 0, int32_t headOf = 0)
    {
        ActionFragmentProto* e = list->Add();
        e->set_number(number);
        e->set_cachesize(cacheSize);
        if (headOf > 0) {
            orv::action::ComposeHeadParams head;
            head.type = AddNewTrack;
            head.closeUndoLength = headOf;
            *e->mutable_action() = *orv::action::packComposeHead(head);
        } else {
            AddLayerAction edit;
            edit.set_layerid("L" + std::to_string(number));
            PaintMsg msg;
            msg.mutable_msg()->PackFrom(edit);
            e->mutable_action()->PackFrom(msg);
        }
        return e;
    }

    ActionFragmentProtoUndoRedo4Reopen* stored() { return draft.mutable_afundoredo4reopen(); }
    auto* undoList() { return stored()->mutable_canundoactions(); }
    auto* redoList() { return stored()->mutable_undoactions(); }
    auto* otherList() { return stored()->mutable_notcanundoactions(); }

    RestoreResult restore() { return orv::action::restoreForReopen({&draft, cacheDir, &history}); }

    void expectDroppedHistory(const RestoreResult& result)
    {
        EXPECT_EQ(result.outcome, Outcome::FellBack);
        EXPECT_FALSE(result.reason.isEmpty());
        EXPECT_EQ(result.cacheBytes, 0);
        EXPECT_TRUE(history.undoList.empty());
        EXPECT_TRUE(history.redoList.empty());
        EXPECT_TRUE(history.notUndoList.empty());
        EXPECT_EQ(history.visibleCount, 0);
        EXPECT_FALSE(QFileInfo::exists(cacheDir));
        EXPECT_EQ(draft.redoundoactions_size(), 0);
        ASSERT_EQ(draft.allactions_size(), 1) << "the stored edits move to allActions";
        AddLayerAction moved;
        ASSERT_TRUE(draft.allactions(0).UnpackTo(&moved));
        EXPECT_EQ(moved.layerid(), "kept-edit");
    }

    DrawData draft;
    CanvasHistory history;
    QString draftDir;
    QString cacheDir;
};

// Saving and reopening a draft gives back the same lists, steps and entries.
TEST_F(HistoryRestore, SavedHistorySurvivesReopening)
{
    const auto entry = [](int32_t number, int64_t bytes, int32_t headOf = 0) {
        HistoryEntry e;
        e.number = number;
        e.cacheSize = bytes;
        e.rect = {1.5f, 2.5f, 30.f, 40.f};
        if (headOf > 0) {
            orv::action::ComposeHeadParams head;
            head.closeUndoLength = headOf;
            e.action = *orv::action::packComposeHead(head);
            e.subEntries.resize(1);
        } else {
            e.action.PackFrom(AddLayerAction());
        }
        return e;
    };
    CanvasHistory live;
    live.actionIndex = 12;
    live.undoList = {entry(1, 100), entry(2, 0), entry(3, 7), entry(4, 0, 2)};
    live.undoList[1].hidden = live.undoList[2].hidden = true;
    live.redoList = {entry(9, 5)};
    live.notUndoList = {entry(8, 0)};
    live.notUndoList[0].photoFileName = QStringLiteral("0a1b.png");
    writeFile(QStringLiteral("1.dat"), 100);
    writeFile(QStringLiteral("3.0.dat"), 7);
    writeFile(QStringLiteral("9.0.0.dat"), 5);

    DrawData saved;
    orv::action::saveForReopen(&live, saved.mutable_afundoredo4reopen());
    ASSERT_TRUE(draft.ParseFromString(saved.SerializeAsString()));

    const RestoreResult result = restore();
    ASSERT_EQ(result.outcome, Outcome::Restored) << result.reason.toStdString();
    EXPECT_EQ(result.cacheBytes, 112);
    EXPECT_EQ(dump(history.undoList), "1 2h 3h 4");
    EXPECT_EQ(dump(history.redoList), "9");
    EXPECT_EQ(dump(history.notUndoList), "8");
    EXPECT_EQ(history.visibleCount, 3);
    EXPECT_EQ(history.actionIndex, 12);
    ActionFragmentProtoUndoRedo4Reopen again;
    orv::action::saveForReopen(&history, &again);
    EXPECT_EQ(again.SerializeAsString(), saved.afundoredo4reopen().SerializeAsString());
}

TEST_F(HistoryRestore, ComposedEditRestoresAsOneVisibleStep)
{
    add(undoList(), 5, 10);
    add(undoList(), 6, 20);
    add(undoList(), 7, 0, 2);
    stored()->set_actionindex(7);
    writeFile(QStringLiteral("5.dat"), 10);
    writeFile(QStringLiteral("6.0.dat"), 12);
    writeFile(QStringLiteral("6.0.0.dat"), 8);

    const RestoreResult result = restore();
    EXPECT_EQ(result.outcome, Outcome::Restored) << result.reason.toStdString();
    EXPECT_EQ(dump(history.undoList), "5h 6h 7");
    EXPECT_EQ(history.visibleCount, 1);
    EXPECT_EQ(history.actionIndex, 7) << "the next entry gets number 8";
    EXPECT_EQ(result.cacheBytes, 30);
    EXPECT_TRUE(result.canUndo);
    EXPECT_FALSE(result.canRedo);
    EXPECT_EQ(draft.redoundoactions_size(), 1) << "a restored draft keeps its lists";
}

// An entry that is not an undo step, filed while the composed edit was open,
// takes a number between the members; the members still group by place.
TEST_F(HistoryRestore, MembersAroundANumberGapStayBehindTheirHead)
{
    add(undoList(), 3);
    add(undoList(), 4);
    add(undoList(), 6);
    add(undoList(), 7, 0, 2);
    add(otherList(), 5);
    stored()->set_actionindex(7);

    ASSERT_EQ(restore().outcome, Outcome::Restored);
    EXPECT_EQ(dump(history.undoList), "3 4h 6h 7");
    EXPECT_EQ(dump(history.notUndoList), "5");
    EXPECT_EQ(history.visibleCount, 2);
}

TEST_F(HistoryRestore, RedoListHidesMembersBehindTheirHead)
{
    add(undoList(), 2);
    add(redoList(), 9);
    add(redoList(), 5);
    add(redoList(), 6);
    add(redoList(), 7, 0, 2);
    stored()->set_actionindex(9);

    const RestoreResult result = restore();
    ASSERT_EQ(result.outcome, Outcome::Restored);
    EXPECT_EQ(dump(history.redoList), "9 5h 6h 7");
    EXPECT_EQ(history.visibleCount, 3);
    EXPECT_TRUE(result.canRedo);
}

TEST_F(HistoryRestore, MemberNewerThanItsHeadIsRefused)
{
    add(undoList(), 8);
    add(undoList(), 7, 0, 1);
    writeFile(QStringLiteral("8.dat"), 0);
    expectDroppedHistory(restore());
}

TEST_F(HistoryRestore, UnnamedDataFilesAreDeletedAndRenumberedOnesKept)
{
    add(undoList(), 30, 6)->set_oldnumber(12);
    stored()->set_actionindex(30);
    writeFile(QStringLiteral("12.0.dat"), 3);
    writeFile(QStringLiteral("12.1.dat"), 3);
    writeFile(QStringLiteral("13.0.dat"), 50);
    writeFile(QStringLiteral(".hidden"), 50);
    writeFile(QStringLiteral("junk.tmp"), 50);

    const RestoreResult result = restore();
    ASSERT_EQ(result.outcome, Outcome::Restored) << result.reason.toStdString();
    EXPECT_TRUE(cacheHas(QStringLiteral("12.0.dat")));
    EXPECT_TRUE(cacheHas(QStringLiteral("12.1.dat")));
    EXPECT_FALSE(cacheHas(QStringLiteral("13.0.dat")));
    EXPECT_FALSE(cacheHas(QStringLiteral(".hidden")));
    EXPECT_FALSE(cacheHas(QStringLiteral("junk.tmp")));
    EXPECT_EQ(result.cacheBytes, 6);
}

TEST_F(HistoryRestore, SizeMismatchDropsTheHistory)
{
    add(undoList(), 1, 4096);
    writeFile(QStringLiteral("1.dat"), 4096);
    writeFile(QStringLiteral("sub/extra.bin"), 4);  // sub-folders count too
    expectDroppedHistory(restore());
}

TEST_F(HistoryRestore, DraftWithoutStoredHistoryStartsEmpty)
{
    writeFile(QStringLiteral("1.dat"), 10);
    history.undoList.push_back(HistoryEntry{});
    const RestoreResult result = restore();
    EXPECT_EQ(result.outcome, Outcome::NoStoredHistory);
    EXPECT_FALSE(QFileInfo::exists(cacheDir));
    EXPECT_TRUE(history.undoList.empty());
    EXPECT_EQ(draft.redoundoactions_size(), 1);
    EXPECT_EQ(draft.allactions_size(), 0);
}

TEST_F(HistoryRestore, CanvasWithoutHistoryListsFallsBack)
{
    add(undoList(), 1);
    const RestoreResult result = orv::action::restoreForReopen({&draft, cacheDir, nullptr});
    EXPECT_EQ(result.outcome, Outcome::FellBack);
    EXPECT_FALSE(QFileInfo::exists(cacheDir));
    EXPECT_EQ(draft.allactions_size(), 1);
}

TEST_F(HistoryRestore, UnsafeStoredEntryDropsTheHistoryAndTouchesNothingOutside)
{
    const QString outside = draftDir + QStringLiteral("/photos/keep.png");
    QDir().mkpath(QFileInfo(outside).path());
    QFile(outside).open(QIODevice::WriteOnly);
    add(undoList(), 1);
    add(otherList(), 2)->set_photofilename("../photos/keep.png");
    expectDroppedHistory(restore());
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(HistoryRestore, CacheSizesThatOverflowAreRefused)
{
    add(undoList(), 1, std::numeric_limits<int64_t>::max());
    add(undoList(), 2, 2);
    expectDroppedHistory(restore());
}

TEST_F(HistoryRestore, ActionIndexBelowAKeptNumberIsRaised)
{
    add(undoList(), 4);
    add(redoList(), 9)->set_oldnumber(11);
    stored()->set_actionindex(3);
    ASSERT_EQ(restore().outcome, Outcome::Restored);
    EXPECT_EQ(history.actionIndex, 11);
}

TEST_F(HistoryRestore, ARelativeCacheFolderIsNeverDeleted)
{
    add(undoList(), 1);
    QFile marker(QDir::current().filePath(QStringLiteral("7.dat")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    for (const QString& dir : {QString(), QStringLiteral("undo")}) {
        const RestoreResult result = orv::action::restoreForReopen({&draft, dir, &history});
        EXPECT_EQ(result.outcome, Outcome::FellBack);
        EXPECT_TRUE(marker.exists()) << dir.toStdString();
    }
    DrawData noHistory;
    orv::action::restoreForReopen({&noHistory, QString(), &history});
    EXPECT_TRUE(marker.exists());
}

} // namespace
