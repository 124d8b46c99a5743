#pragma once

// Per-tool slots of a library brush: one brush keeps separate size, opacity,
// spacing, flow and scale values for the pen tools, the eraser tools and the
// smudge tool.

#include "BrushModel.pb.h"

namespace orv::schema {

// Tool types of the brush library: 1 and 4 pen tools, 2 and 5 eraser tools,
// 3 the smudge tool.
enum BrushToolType : int {
    ToolNone = 0,
    ToolBrush = 1,
    ToolEraser = 2,
    ToolSmear = 3,
    ToolBrush2 = 4,
    ToolEraser2 = 5,
};

// What the brush library keeps beside a user brush.
struct BrushToolState {
    int toolType = ToolNone;
    bool hasRecord = false; // false: the stored diff was empty
    BrushDiffs::BrushDiff record;
};

// One keyed or rule-driven change of a brush.
struct BrushEdit {
    Brush* brush = nullptr;
    BrushToolState* tool = nullptr; // null: the brush keeps no tool slots
    Brush* mainBrush = nullptr;     // set when `brush` is the dual brush of it
};

// Fills all three slots from the brush's current values.
void fillAllSlots(const Brush& brush, BrushToolState& tool);
void fillAllSlots(const Brush& brush, BrushDiffs::BrushDiff& record);

// The slot of a tool type on its own record: storing writes the brush's
// values into the slot type 1/4, 2/5 or 3 stores to; loading reads the slot
// of type 1/4, 2 or 3 into the brush. False for a type without such a slot.
bool storeToolSlot(const Brush& brush, BrushDiffs::BrushDiff& record, int toolType);
bool loadToolSlot(const BrushDiffs::BrushDiff& record, Brush& brush, int toolType);

// Remembers the tool type, sets `eraser` to (type == 2) and loads the slot of
// types 1 and 4 (brush), 2 (eraser) or 3 (smear) into the brush; other types
// load nothing.
void prepareBrushForTool(Brush& brush, BrushToolState& tool, int toolType);

// Copies the brush's current values into the slot of its tool type: 1 and 4
// the brush slot, 2 and 5 the eraser slot, 3 the smear slot.
void storeCurrentSlot(const BrushEdit& edit);

} // namespace orv::schema
