#pragma once

// Moving a draft record's recorded edits into batches of the pixel-data file
// ("pdata.dat"), each with the brushes its strokes used.

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"

#include <functional>
#include <vector>

namespace orv::schema {

inline constexpr int kPdataBatchSize = 5000;
inline constexpr int kPdataLastBatchLimit = 7499;

// Sizes of the batches that `count` edits are cut into, in order.
std::vector<int> pdataBatchSizes(int count);

// Calls `visit` for every stroke among a packed edit: a DrawLine itself, one
// inside a PaintMsg, and those inside the sub-edit lists of filter, liquefy
// and selection move and deformation edits, down to 32 levels (deeper ones
// are skipped with a log line).
void forEachStroke(const google::protobuf::Any& edit, const std::function<void(const DrawLine&)>& visit);

// Adds to out the BrushInfo, from brushData, of every pen that a stroke
// among actions uses (strokes inside envelopes and sub-edit lists too); a
// pen brushData does not hold is left out.
void collectBrushInfosOfActions(const google::protobuf::RepeatedPtrField<google::protobuf::Any>& actions,
                                const BrushData* brushData, google::protobuf::Map<std::string, BrushInfo>* out);

// True when the record keeps a saved undo history (any of its three lists).
bool hasSavedUndoHistory(const DrawData& record);

enum class PdataSource {
    PaintFile,   // the record of "paint.dat": moves as soon as it holds an edit
    WorkingFile, // the record of "paint_as.dat": moves above 5000 edits
};

struct PdataMove {
    bool foldRedoUndo = false;       // redoUndoActions join allActions first
    std::vector<PaintPDATA> batches; // empty: nothing goes to "pdata.dat"
};

// Plans the move without changing the record.
PdataMove planPdataMove(const DrawData& record, const BrushData& brushes, PdataSource source);

// After every batch was written (or when there are none): empties the moved
// lists, or only folds redoUndoActions into allActions when nothing moved.
void commitPdataMove(DrawData& record, const PdataMove& move);

} // namespace orv::schema
