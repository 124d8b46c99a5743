#include "PdataBatches.h"

#include "LayerAction.pb.h"

#include <gtest/gtest.h>

namespace {

using namespace orv::schema;

google::protobuf::Any stroke(const std::string& penId)
{
    DrawLine line;
    line.set_penid(penId);
    google::protobuf::Any any;
    any.PackFrom(line);
    return any;
}

google::protobuf::Any otherEdit()
{
    google::protobuf::Any any;
    any.PackFrom(PaintMsg());
    return any;
}

void addEdits(google::protobuf::RepeatedPtrField<google::protobuf::Any>& list, int count)
{
    for (int i = 0; i < count; ++i)
        *list.Add() = i % 2 ? stroke("pen" + std::to_string(i % 3)) : otherEdit();
}

BrushData brushesFor(std::initializer_list<const char*> keys)
{
    BrushData data;
    for (const char* key : keys)
        (*data.mutable_brushinfos())[key].set_brushcount(1);
    return data;
}

TEST(PdataBatches, SizesKeepAShortTailInTheLastBatch)
{
    EXPECT_EQ(pdataBatchSizes(12000), (std::vector<int>{5000, 7000}));
    EXPECT_EQ(pdataBatchSizes(5100), (std::vector<int>{5100}));
    EXPECT_EQ(pdataBatchSizes(7499), (std::vector<int>{7499}));
    EXPECT_EQ(pdataBatchSizes(7500), (std::vector<int>{5000, 2500}));
    EXPECT_EQ(pdataBatchSizes(15000), (std::vector<int>{5000, 5000, 5000}));
    EXPECT_EQ(pdataBatchSizes(1), (std::vector<int>{1}));
    EXPECT_TRUE(pdataBatchSizes(0).empty());
}

TEST(PdataBatches, WorkingRecordBelowTheLimitOnlyFoldsItsRedoList)
{
    DrawData draft;
    addEdits(*draft.mutable_allactions(), 4000);
    addEdits(*draft.mutable_redoundoactions(), 900);
    const PdataMove move = planPdataMove(draft, BrushData(), PdataSource::WorkingFile);
    EXPECT_TRUE(move.batches.empty());
    commitPdataMove(draft, move);
    EXPECT_EQ(draft.allactions_size(), 4900);
    EXPECT_EQ(draft.redoundoactions_size(), 0);
}

TEST(PdataBatches, WorkingRecordAboveTheLimitMovesEverythingInOneBatch)
{
    DrawData draft;
    addEdits(*draft.mutable_allactions(), 4200);
    addEdits(*draft.mutable_redoundoactions(), 900);
    const PdataMove move = planPdataMove(draft, BrushData(), PdataSource::WorkingFile);
    ASSERT_EQ(move.batches.size(), 1u);
    EXPECT_EQ(move.batches[0].actions_size(), 5100);
    EXPECT_EQ(draft.allactions_size(), 4200); // planning changes nothing
    commitPdataMove(draft, move);
    EXPECT_EQ(draft.allactions_size(), 0);
    EXPECT_EQ(draft.redoundoactions_size(), 0);
}

TEST(PdataBatches, SavedUndoHistoryKeepsTheRedoList)
{
    DrawData draft;
    addEdits(*draft.mutable_allactions(), 5001);
    addEdits(*draft.mutable_redoundoactions(), 10);
    draft.mutable_afundoredo4reopen()->add_undoactions();
    const PdataMove move = planPdataMove(draft, BrushData(), PdataSource::WorkingFile);
    ASSERT_EQ(move.batches.size(), 1u);
    EXPECT_EQ(move.batches[0].actions_size(), 5001);
    commitPdataMove(draft, move);
    EXPECT_EQ(draft.redoundoactions_size(), 10);
}

TEST(PdataBatches, PaintFileMovesASingleEditAndNothingWhenEmpty)
{
    DrawData draft;
    EXPECT_TRUE(planPdataMove(draft, BrushData(), PdataSource::PaintFile).batches.empty());
    *draft.add_allactions() = stroke("a");
    const PdataMove move = planPdataMove(draft, BrushData(), PdataSource::PaintFile);
    ASSERT_EQ(move.batches.size(), 1u);
    EXPECT_EQ(move.batches[0].actions_size(), 1);
}

TEST(PdataBatches, EveryBatchCarriesTheKnownBrushesOfAllMovedStrokes)
{
    DrawData draft;
    addEdits(*draft.mutable_allactions(), 12000);
    const BrushData brushes = brushesFor({"pen0", "pen1", "unused"});
    const PdataMove move = planPdataMove(draft, brushes, PdataSource::PaintFile);
    ASSERT_EQ(move.batches.size(), 2u);
    EXPECT_EQ(move.batches[1].actions_size(), 7000);
    for (const PaintPDATA& batch : move.batches) {
        EXPECT_EQ(batch.brushinfos_size(), 2); // pen2 is missing from the map
        EXPECT_EQ(batch.brushinfos().count("pen0") + batch.brushinfos().count("pen1"), 2u);
    }
    // Edits keep their order across batches.
    EXPECT_EQ(move.batches[1].actions(0).SerializeAsString(),
              draft.allactions(5000).SerializeAsString());
}

TEST(PdataBatches, StrokesAreFoundInsideEnvelopesAndSubEditLists)
{
    FilterAction filter;
    PaintMsg inner;
    inner.mutable_msg()->PackFrom(DrawLine());
    inner.mutable_msg()->CopyFrom(stroke("deep"));
    LiquefyAction liquefy;
    *liquefy.add_allactions() = stroke("liq");
    filter.add_allactions()->PackFrom(inner);
    filter.add_allactions()->PackFrom(liquefy);
    PaintMsg envelope;
    envelope.mutable_msg()->PackFrom(filter);
    google::protobuf::Any edit;
    edit.PackFrom(envelope);

    std::vector<std::string> found;
    forEachStroke(edit, [&](const DrawLine& line) { found.push_back(line.penid()); });
    EXPECT_EQ(found, (std::vector<std::string>{"deep", "liq"}));

    LayerSelectionDeformation deformation;
    *deformation.add_allactions() = stroke("moved");
    google::protobuf::Any moved;
    moved.PackFrom(deformation);
    found.clear();
    forEachStroke(moved, [&](const DrawLine& line) { found.push_back(line.penid()); });
    EXPECT_EQ(found, (std::vector<std::string>{"moved"}));
}

} // namespace

namespace {

// A crafted file could nest edits without end; the search must stop, not
// run out of stack.
TEST(PdataBatches, EditsNestedBeyondTheLimitAreSkipped)
{
    google::protobuf::Any edit = stroke("bottom");
    for (int i = 0; i < 2000; ++i) {
        FilterAction filter;
        *filter.add_allactions() = edit;
        edit.PackFrom(filter);
    }
    int found = 0;
    orv::schema::forEachStroke(edit, [&](const DrawLine&) { ++found; });
    EXPECT_EQ(found, 0);

    google::protobuf::Any shallow = stroke("near");
    for (int i = 0; i < 10; ++i) {
        FilterAction filter;
        *filter.add_allactions() = shallow;
        shallow.PackFrom(filter);
    }
    orv::schema::forEachStroke(shallow, [&](const DrawLine&) { ++found; });
    EXPECT_EQ(found, 1);
}

} // namespace

namespace {

// Each record keeps the brushes of its own strokes only, found inside
// envelopes and sub-edit lists too; a pen the brush record lacks is left out.
TEST(PdataBatches, EachBatchCarriesTheBrushesOfItsOwnStrokes)
{
    DrawData draft;
    for (int i = 0; i < 5000; ++i)
        *draft.add_allactions() = stroke("early");
    PaintMsg envelope;
    FilterAction filter;
    *filter.add_allactions() = stroke("late");
    envelope.mutable_msg()->PackFrom(filter);
    for (int i = 0; i < 2600; ++i) {
        if (i == 7)
            draft.add_allactions()->PackFrom(envelope);
        else
            *draft.add_allactions() = i % 2 ? stroke("missing") : otherEdit();
    }
    const PdataMove move = planPdataMove(draft, brushesFor({"early", "late", "unused"}), PdataSource::PaintFile);
    ASSERT_EQ(move.batches.size(), 2u);
    ASSERT_EQ(move.batches[0].brushinfos_size(), 1);
    EXPECT_EQ(move.batches[0].brushinfos().count("early"), 1u);
    ASSERT_EQ(move.batches[1].brushinfos_size(), 1);
    EXPECT_EQ(move.batches[1].brushinfos().count("late"), 1u);

    google::protobuf::Map<std::string, BrushInfo> out;
    collectBrushInfosOfActions(draft.allactions(), nullptr, &out);
    EXPECT_TRUE(out.empty());
}

} // namespace
