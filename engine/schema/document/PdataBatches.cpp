#include "PdataBatches.h"

#include "LayerAction.pb.h"
#include "RecordSchemas.h"
#include "SchemaLog.h"

#include <algorithm>
#include <set>
#include <string>

namespace orv::schema {
namespace {

using Edits = google::protobuf::RepeatedPtrField<google::protobuf::Any>;

using StrokeVisitor = std::function<void(const DrawLine&)>;

// Each packed level is parsed on its own, so the parser's depth limit does
// not bound the nesting of edits inside edits; this does.
constexpr int kMaxEditNesting = 32;

void visitStrokes(const google::protobuf::Any& edit, const StrokeVisitor& visit, int depth);

template <typename Container>
bool visitSubEdits(const google::protobuf::Any& edit, const StrokeVisitor& visit, int depth)
{
    if (!anyHolds(edit, Container::descriptor()->full_name()))
        return false;
    Container container;
    if (edit.UnpackTo(&container)) {
        for (const google::protobuf::Any& sub : container.allactions())
            visitStrokes(sub, visit, depth + 1);
    }
    return true;
}

void visitStrokes(const google::protobuf::Any& edit, const StrokeVisitor& visit, int depth)
{
    if (depth > kMaxEditNesting) {
        qCWarning(lcOrvRecords, "forEachStroke: edits nested deeper than %d levels are skipped",
                  kMaxEditNesting);
        return;
    }
    if (anyHolds(edit, DrawLine::descriptor()->full_name())) {
        DrawLine line;
        if (edit.UnpackTo(&line))
            visit(line);
        return;
    }
    if (anyHolds(edit, PaintMsg::descriptor()->full_name())) {
        PaintMsg msg;
        if (edit.UnpackTo(&msg))
            visitStrokes(msg.msg(), visit, depth + 1);
        return;
    }
    visitSubEdits<FilterAction>(edit, visit, depth) || visitSubEdits<LiquefyAction>(edit, visit, depth)
        || visitSubEdits<LayerSelectionMove>(edit, visit, depth)
        || visitSubEdits<LayerSelectionMoveV2>(edit, visit, depth)
        || visitSubEdits<LayerSelectionDeformation>(edit, visit, depth);
}

int pendingEditCount(const DrawData& record, bool foldRedoUndo)
{
    return record.allactions_size() + (foldRedoUndo ? record.redoundoactions_size() : 0);
}

// Every edit that moves, in order: allActions, then the folded redoUndoActions.
std::vector<const google::protobuf::Any*> movingEdits(const DrawData& record, bool foldRedoUndo)
{
    std::vector<const google::protobuf::Any*> out;
    out.reserve(std::size_t(pendingEditCount(record, foldRedoUndo)));
    for (const google::protobuf::Any& edit : record.allactions())
        out.push_back(&edit);
    if (foldRedoUndo) {
        for (const google::protobuf::Any& edit : record.redoundoactions())
            out.push_back(&edit);
    }
    return out;
}

} // namespace

std::vector<int> pdataBatchSizes(int count)
{
    std::vector<int> sizes;
    while (count > 0) {
        const int size = count <= kPdataLastBatchLimit ? count : kPdataBatchSize;
        sizes.push_back(size);
        count -= size;
    }
    return sizes;
}

void forEachStroke(const google::protobuf::Any& edit, const std::function<void(const DrawLine&)>& visit)
{
    visitStrokes(edit, visit, 0);
}

void collectBrushInfosOfActions(const google::protobuf::RepeatedPtrField<google::protobuf::Any>& actions,
                                const BrushData* brushData, google::protobuf::Map<std::string, BrushInfo>* out)
{
    if (!brushData || !out)
        return;
    const auto& known = brushData->brushinfos();
    for (const google::protobuf::Any& action : actions) {
        forEachStroke(action, [&](const DrawLine& line) {
            const auto it = known.find(line.penid());
            if (it != known.end())
                (*out)[line.penid()] = it->second;
        });
    }
}

bool hasSavedUndoHistory(const DrawData& record)
{
    if (!record.has_afundoredo4reopen())
        return false;
    const ActionFragmentProtoUndoRedo4Reopen& h = record.afundoredo4reopen();
    return h.canundoactions_size() > 0 || h.undoactions_size() > 0 || h.notcanundoactions_size() > 0;
}

PdataMove planPdataMove(const DrawData& record, const BrushData& brushes, PdataSource source)
{
    PdataMove move;
    move.foldRedoUndo = !hasSavedUndoHistory(record);
    const int count = pendingEditCount(record, move.foldRedoUndo);
    const int threshold = source == PdataSource::PaintFile ? 0 : kPdataBatchSize;
    if (count <= threshold)
        return move;
    const std::vector<const google::protobuf::Any*> edits = movingEdits(record, move.foldRedoUndo);
    std::size_t next = 0;
    for (int size : pdataBatchSizes(count)) {
        PaintPDATA& batch = move.batches.emplace_back();
        batch.mutable_actions()->Reserve(size);
        for (int i = 0; i < size; ++i)
            *batch.add_actions() = *edits[next++];
        // Each record carries the brushes of its own strokes, so a replay
        // draws them even after the draft's brush record lost or changed one.
        collectBrushInfosOfActions(batch.actions(), &brushes, batch.mutable_brushinfos());
    }
    return move;
}

void commitPdataMove(DrawData& record, const PdataMove& move)
{
    if (!move.batches.empty()) {
        record.clear_allactions();
        if (move.foldRedoUndo)
            record.clear_redoundoactions();
        return;
    }
    if (move.foldRedoUndo && record.redoundoactions_size() > 0) {
        for (const google::protobuf::Any& edit : record.redoundoactions())
            *record.add_allactions() = edit;
        record.clear_redoundoactions();
    }
}

} // namespace orv::schema
