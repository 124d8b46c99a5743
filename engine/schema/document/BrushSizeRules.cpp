#include "BrushSizeRules.h"

#include <algorithm>
#include <cmath>

namespace orv::schema {
namespace {

// A brush record may carry spacing 0 (the editor never stores it); its
// maximum is then 0 and every ratio to it is taken as 0 instead of inf/NaN.
float ratio(float value, float maximum)
{
    if (!(maximum > 0.0f) || !std::isfinite(maximum))
        return 0.0f;
    return value / maximum;
}

float clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Lets width, maxWidth and a dual brush follow the current scale.
void applyScale(const BrushEdit& edit, float scale)
{
    Brush& brush = *edit.brush;
    brush.set_bruwscale(scale);
    brush.set_width(scale * effectiveMaxSize(brush));
    if (brush.has_dualbrush()) {
        Brush& dual = *brush.mutable_dualbrush();
        dual.set_width(effectiveMaxSize(dual) * scale);
    }
    storeCurrentSlot(edit);
}

void applyNewMaximum(const BrushEdit& edit)
{
    Brush& brush = *edit.brush;
    brush.set_maxwidth(effectiveMaxSize(brush));
    applyScale(edit, effectiveSizeScale(brush));
}

} // namespace

float effectiveMaxScale(const Brush& brush)
{
    return brush.bruwmaxscale() < kAbsentBrushScale ? 1.0f : brush.bruwmaxscale();
}

float effectiveMaxSize(const Brush& brush)
{
    const float root = std::min(10.0f, std::sqrt(std::max(0.0f, brush.spacing()) / 0.01f));
    return std::min(root, effectiveMaxScale(brush)) * 500.0f;
}

float effectiveSizeScale(const Brush& brush)
{
    if (brush.bruwscale() < kAbsentBrushScale)
        return ratio(brush.width(), effectiveMaxSize(brush));
    return brush.bruwscale();
}

float effectiveSize(const Brush& brush, const Brush* mainBrush)
{
    if (mainBrush)
        return effectiveMaxSize(brush) * effectiveSizeScale(*mainBrush);
    return effectiveSizeScale(brush) * effectiveMaxSize(brush);
}

bool resetAbsentScales(const BrushEdit& edit)
{
    Brush& brush = *edit.brush;
    bool changed = false;
    if (brush.bruwmaxscale() < kAbsentBrushScale) {
        brush.set_bruwmaxscale(1.0f);
        changed = true;
    }
    if (brush.bruwscale() < kAbsentBrushScale) {
        brush.set_bruwscale(effectiveSizeScale(brush));
        changed = true;
    }
    if (changed)
        storeCurrentSlot(edit);
    return changed;
}

void setBrushSize(const BrushEdit& edit, float size)
{
    Brush& brush = *edit.brush;
    if (brush.isassistbrush() && edit.mainBrush) {
        // The dual brush's size is the main brush's scale of the dual maximum.
        const float scale = clamp01(ratio(size, effectiveMaxSize(brush)));
        Brush& main = *edit.mainBrush;
        main.set_bruwscale(scale);
        main.set_width(scale * effectiveMaxSize(main));
        brush.set_width(scale * effectiveMaxSize(brush));
        return;
    }
    applyScale(edit, clamp01(ratio(size, effectiveMaxSize(brush))));
}

void setBrushSizeScale(const BrushEdit& edit, float size)
{
    Brush& brush = *edit.brush;
    brush.set_bruwscale(clamp01(ratio(size, effectiveMaxSize(brush))));
    storeCurrentSlot(edit);
}

void setBrushSpacing(const BrushEdit& edit, float spacing)
{
    edit.brush->set_spacing(spacing);
    applyNewMaximum(edit);
}

void setBrushMaxScale(const BrushEdit& edit, float maxScale)
{
    edit.brush->set_bruwmaxscale(maxScale);
    applyNewMaximum(edit);
}

void convertOldSpacing(const BrushEdit& edit, std::optional<float> shapeWidthRatio)
{
    Brush& brush = *edit.brush;
    if (brush.newspacecaltype())
        return;
    brush.set_newspacecaltype(true);
    if (!shapeWidthRatio)
        return;
    brush.set_spacing(std::clamp(brush.spacing() * *shapeWidthRatio, 0.01f, 10.0f));
    brush.set_dynamicspa(std::clamp(brush.dynamicspa() * *shapeWidthRatio, 0.01f, 10.0f));
    if (!edit.tool)
        return;
    if (!edit.tool->hasRecord) {
        fillAllSlots(brush, *edit.tool);
        return;
    }
    BrushDiffs::BrushDiff& toolSlots = edit.tool->record;
    toolSlots.set_brushspacing(brush.spacing());
    toolSlots.set_eraserspacing(brush.spacing());
    toolSlots.set_smearspacing(brush.spacing());
}

PressureMinimums pressureMinimums(const Brush& brush, int lineVersion)
{
    const bool percent = brush.pressusepercent() || (brush.enginever() == 1 && lineVersion > 22);
    PressureMinimums out;
    if (percent) {
        out.size = brush.width() * brush.smallwidthpercent();
        out.flow = brush.brushflow() * brush.smallbrushflowpercent();
    } else {
        out.size = std::min(brush.maxwidth(), brush.smallwidth());
        out.flow = brush.smallbrushflow();
    }
    out.opacity = brush.enginever() == 0 ? brush.alpha() * brush.smallalpha() : brush.smallalpha();
    return out;
}

PressureResponse pressureResponse(float pressFunc)
{
    const float t = pressFunc + 1.0f;
    return {clamp01(0.5f - t / 2.0f), clamp01(0.5f + t / 2.0f)};
}

} // namespace orv::schema
