#include "HistoryRecord.h"

#include "LayerAction.pb.h"

#include <gtest/gtest.h>

#include <limits>

using orv::action::EntryRect;
using orv::action::HistoryEntry;

namespace {

HistoryEntry sampleEntry()
{
    HistoryEntry e;
    AddLayerAction add;
    add.set_layerid("L1");
    e.action.PackFrom(add);
    e.rect = {10.7f, -3.5f, 20.2f, 5.9f};
    e.preBoundRect = {0, 0, 4, 4};
    e.preBoundRectList = {{1, 1, 2, 2}, {0, 0, 0, 0}};
    e.afterBoundRectList = {{3.9f, 3.9f, 8.1f, 8.1f}};
    e.number = 12;
    e.oldNumber = 30;
    e.photoFileName = QStringLiteral("0a1b2c3d.png");
    e.preDataCount = 2;
    e.afterDataCount = 1;
    e.hasDelete = true;
    e.redoUndoType = 0;
    e.transferNumber = 5;
    e.cacheSize = int64_t(1) << 40;
    return e;
}

TEST(HistoryRecord, RectanglesAreTruncatedTowardZero)
{
    ActionFragmentProto record;
    orv::action::toProto(sampleEntry(), &record);
    EXPECT_EQ(record.rect().left(), 10);
    EXPECT_EQ(record.rect().top(), -3);
    EXPECT_EQ(record.rect().right(), 20);
    EXPECT_EQ(record.rect().bottom(), 5);

    HistoryEntry back;
    QString error;
    ASSERT_TRUE(orv::action::fromProto(record, &back, &error)) << error.toStdString();
    EXPECT_EQ(back.rect, (EntryRect{10, -3, 20, 5}));
    EXPECT_EQ(back.afterBoundRectList.at(0), (EntryRect{3, 3, 8, 8}));
}

TEST(HistoryRecord, EmptyRectanglesAreLeftOutButListsKeepEveryElement)
{
    HistoryEntry e = sampleEntry();
    e.rect = {5, 5, 5, 9};  // left equals right: empty
    ActionFragmentProto record;
    orv::action::toProto(e, &record);
    EXPECT_FALSE(record.has_rect());
    EXPECT_FALSE(record.has_afterboundrect());
    EXPECT_TRUE(record.has_preboundrect());
    EXPECT_EQ(record.preboundrectlist_size(), 2);

    HistoryEntry back;
    QString error;
    ASSERT_TRUE(orv::action::fromProto(record, &back, &error));
    EXPECT_TRUE(back.rect.isEmpty());
    EXPECT_EQ(back.preBoundRectList.size(), 2u);
    EXPECT_TRUE(back.preBoundRectList[1].isEmpty());
}

TEST(HistoryRecord, OutOfRangeEdgesSaturate)
{
    HistoryEntry e;
    // List rectangles are written whatever they hold, NaN edges included.
    e.preBoundRectList = {{-1e20f, std::numeric_limits<float>::quiet_NaN(), 1e20f, 3e9f}};
    ActionFragmentProto record;
    orv::action::toProto(e, &record);
    const AFRect& r = record.preboundrectlist(0);
    EXPECT_EQ(r.left(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(r.top(), 0);
    EXPECT_EQ(r.right(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(r.bottom(), std::numeric_limits<int32_t>::max());
}

TEST(HistoryRecord, EntryWithSubEntriesRoundTrips)
{
    HistoryEntry head = sampleEntry();
    head.subEntries = {sampleEntry(), HistoryEntry()};
    head.subEntries[0].number = 10;
    head.subEntries[0].subEntries = {sampleEntry()};
    head.subEntries[1].number = 11;

    ActionFragmentProto record;
    orv::action::toProto(head, &record);
    EXPECT_FALSE(record.subactionfragments(1).has_action()) << "an entry without edit stores none";

    HistoryEntry back;
    QString error;
    ASSERT_TRUE(orv::action::fromProto(record, &back, &error));
    ActionFragmentProto again;
    orv::action::toProto(back, &again);
    EXPECT_EQ(again.SerializeAsString(), record.SerializeAsString());
    ASSERT_EQ(back.subEntries.size(), 2u);
    EXPECT_EQ(back.subEntries[0].subEntries.size(), 1u);
    EXPECT_EQ(back.subEntries[1].number, 11);
    EXPECT_FALSE(back.subEntries[1].hasAction());
    EXPECT_EQ(back.photoFileName, QStringLiteral("0a1b2c3d.png"));
    EXPECT_EQ(back.cacheSize, int64_t(1) << 40);
    EXPECT_EQ(back.oldNumber, 30);
    EXPECT_TRUE(back.action.Is<AddLayerAction>());
}

struct BadRecordCase {
    const char* what;
    void (*spoil)(ActionFragmentProto*);
};

class HistoryRecordRefuses : public testing::TestWithParam<BadRecordCase> {};

TEST_P(HistoryRecordRefuses, ValuesNoEntryCanHold)
{
    ActionFragmentProto record;
    orv::action::toProto(sampleEntry(), &record);
    ActionFragmentProto* target = record.add_subactionfragments();
    orv::action::toProto(sampleEntry(), target);
    GetParam().spoil(target);  // in a sub-entry, so the check reaches nested records

    HistoryEntry out;
    out.number = -77;
    QString error;
    EXPECT_FALSE(orv::action::fromProto(record, &out, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(out.number, -77) << "the entry is left untouched";
}

INSTANTIATE_TEST_SUITE_P(
    HistoryRecord, HistoryRecordRefuses,
    testing::Values(
        BadRecordCase{"negative count", [](ActionFragmentProto* r) { r->set_predatacount(-1); }},
        BadRecordCase{"huge count", [](ActionFragmentProto* r) { r->set_afterdatacount(2000000000); }},
        BadRecordCase{"negative size", [](ActionFragmentProto* r) { r->set_cachesize(-5); }},
        BadRecordCase{"photo escapes", [](ActionFragmentProto* r) { r->set_photofilename("../../x.png"); }},
        BadRecordCase{"absolute photo", [](ActionFragmentProto* r) { r->set_photofilename("/tmp/x.png"); }}),
    [](const testing::TestParamInfo<BadRecordCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            c = (c == ' ') ? '_' : c;
        return name;
    });

TEST(HistoryRecord, SaveForReopenKeepsListOrderAndActionIndex)
{
    const auto numbered = [](int32_t n) {
        HistoryEntry e;
        e.number = n;
        return e;
    };
    orv::action::CanvasHistory history;
    history.actionIndex = 42;
    history.undoList = {numbered(3), numbered(4)};
    history.redoList = {numbered(9)};
    history.notUndoList = {numbered(5)};

    ActionFragmentProtoUndoRedo4Reopen stored;
    orv::action::saveForReopen(&history, &stored);
    EXPECT_EQ(stored.actionindex(), 42);
    ASSERT_EQ(stored.canundoactions_size(), 2);
    EXPECT_EQ(stored.canundoactions(0).number(), 3);
    EXPECT_EQ(stored.canundoactions(1).number(), 4);
    EXPECT_EQ(stored.undoactions(0).number(), 9);
    EXPECT_EQ(stored.notcanundoactions(0).number(), 5);

    ActionFragmentProtoUndoRedo4Reopen none;
    orv::action::saveForReopen(nullptr, &none);
    EXPECT_EQ(none.ByteSizeLong(), 0u);
}

} // namespace
