#include "BrushToolSlots.h"

namespace orv::schema {
namespace {

using Diff = BrushDiffs::BrushDiff;

// The seven quantities of one slot, as accessors of the record.
struct SlotFields {
    void (Diff::*setWidth)(float);
    void (Diff::*setOpacity)(float);
    void (Diff::*setSpacing)(float);
    void (Diff::*setFlow)(float);
    void (Diff::*setWScale)(float);
    void (Diff::*setWMaxScale)(float);
    void (Diff::*setMaxWidth)(float);
    float (Diff::*width)() const;
    float (Diff::*opacity)() const;
    float (Diff::*spacing)() const;
    float (Diff::*flow)() const;
    float (Diff::*wScale)() const;
    float (Diff::*wMaxScale)() const;
    float (Diff::*maxWidth)() const;
};

constexpr SlotFields kBrushSlot = {
    &Diff::set_brushwidth,    &Diff::set_brushopacity,   &Diff::set_brushspacing,
    &Diff::set_brushflow,     &Diff::set_brushwscale,    &Diff::set_brushwmaxscale,
    &Diff::set_brushmaxwidth, &Diff::brushwidth,         &Diff::brushopacity,
    &Diff::brushspacing,      &Diff::brushflow,          &Diff::brushwscale,
    &Diff::brushwmaxscale,    &Diff::brushmaxwidth,
};
constexpr SlotFields kEraserSlot = {
    &Diff::set_eraserwidth,    &Diff::set_eraseropacity,   &Diff::set_eraserspacing,
    &Diff::set_eraserflow,     &Diff::set_eraserwscale,    &Diff::set_eraserwmaxscale,
    &Diff::set_erasermaxwidth, &Diff::eraserwidth,         &Diff::eraseropacity,
    &Diff::eraserspacing,      &Diff::eraserflow,          &Diff::eraserwscale,
    &Diff::eraserwmaxscale,    &Diff::erasermaxwidth,
};
constexpr SlotFields kSmearSlot = {
    &Diff::set_smearwidth,    &Diff::set_smearopacity,   &Diff::set_smearspacing,
    &Diff::set_smearflow,     &Diff::set_smearwscale,    &Diff::set_smearwmaxscale,
    &Diff::set_smearmaxwidth, &Diff::smearwidth,         &Diff::smearopacity,
    &Diff::smearspacing,      &Diff::smearflow,          &Diff::smearwscale,
    &Diff::smearwmaxscale,    &Diff::smearmaxwidth,
};

void writeSlot(const Brush& brush, Diff& record, const SlotFields& slot)
{
    (record.*slot.setWidth)(brush.width());
    (record.*slot.setOpacity)(brush.alpha());
    (record.*slot.setSpacing)(brush.spacing());
    (record.*slot.setFlow)(brush.brushflow());
    (record.*slot.setWScale)(brush.bruwscale());
    (record.*slot.setWMaxScale)(brush.bruwmaxscale());
    (record.*slot.setMaxWidth)(brush.maxwidth());
}

void readSlot(const Diff& record, Brush& brush, const SlotFields& slot)
{
    brush.set_width((record.*slot.width)());
    brush.set_alpha((record.*slot.opacity)());
    brush.set_spacing((record.*slot.spacing)());
    brush.set_brushflow((record.*slot.flow)());
    brush.set_bruwscale((record.*slot.wScale)());
    brush.set_bruwmaxscale((record.*slot.wMaxScale)());
    brush.set_maxwidth((record.*slot.maxWidth)());
}

const SlotFields* slotToLoad(int toolType)
{
    switch (toolType) {
    case ToolBrush:
    case ToolBrush2:
        return &kBrushSlot;
    case ToolEraser:
        return &kEraserSlot;
    case ToolSmear:
        return &kSmearSlot;
    default:
        return nullptr;
    }
}

const SlotFields* slotToStore(int toolType)
{
    return toolType == ToolEraser2 ? &kEraserSlot : slotToLoad(toolType);
}

void ensureRecord(const Brush& brush, BrushToolState& tool)
{
    if (!tool.hasRecord)
        fillAllSlots(brush, tool);
}

} // namespace

void fillAllSlots(const Brush& brush, BrushToolState& tool)
{
    fillAllSlots(brush, tool.record);
    tool.hasRecord = true;
}

void fillAllSlots(const Brush& brush, BrushDiffs::BrushDiff& record)
{
    for (const SlotFields* slot : {&kBrushSlot, &kEraserSlot, &kSmearSlot})
        writeSlot(brush, record, *slot);
}

bool storeToolSlot(const Brush& brush, BrushDiffs::BrushDiff& record, int toolType)
{
    const SlotFields* slot = slotToStore(toolType);
    if (slot)
        writeSlot(brush, record, *slot);
    return slot != nullptr;
}

bool loadToolSlot(const BrushDiffs::BrushDiff& record, Brush& brush, int toolType)
{
    const SlotFields* slot = slotToLoad(toolType);
    if (slot)
        readSlot(record, brush, *slot);
    return slot != nullptr;
}

void prepareBrushForTool(Brush& brush, BrushToolState& tool, int toolType)
{
    tool.toolType = toolType;
    brush.set_eraser(toolType == ToolEraser);
    const SlotFields* slot = slotToLoad(toolType);
    if (!slot)
        return;
    ensureRecord(brush, tool);
    readSlot(tool.record, brush, *slot);
}

void storeCurrentSlot(const BrushEdit& edit)
{
    if (!edit.tool)
        return;
    const SlotFields* slot = slotToStore(edit.tool->toolType);
    if (!slot)
        return;
    ensureRecord(*edit.brush, *edit.tool);
    writeSlot(*edit.brush, edit.tool->record, *slot);
}

} // namespace orv::schema
